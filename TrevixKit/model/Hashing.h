#pragma once
#include <platform/Text.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace TrevixKit::Hashing {

inline void combine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Texts hash in their canonical form, so canonically equal texts hash alike.
inline void text(std::size_t& seed, const std::string& value) { combine(seed, KelvorPlatform::textHash(value)); }

inline void text(std::size_t& seed, const std::optional<std::string>& value)
{
    combine(seed, value.has_value());
    if (value)
        text(seed, *value);
}

template<class T>
void value(std::size_t& seed, const T& value) { combine(seed, std::hash<T> {}(value)); }

template<class T>
void list(std::size_t& seed, const std::vector<T>& values)
{
    combine(seed, values.size());
    for (const auto& element : values)
        value(seed, element);
}

template<class T>
void optional(std::size_t& seed, const std::optional<T>& maybe)
{
    combine(seed, maybe.has_value());
    if (maybe)
        value(seed, *maybe);
}

// A map's entries, each hashed by hashEntry(entrySeed, key, value), so that their order plays no part.
template<class Map, class HashEntry>
void unordered(std::size_t& seed, const Map& map, HashEntry hashEntry)
{
    std::size_t sum = 0;
    for (const auto& [key, mapped] : map) {
        std::size_t entry = 0;
        hashEntry(entry, key, mapped);
        sum += entry;
    }
    combine(seed, sum);
}

} // namespace TrevixKit::Hashing
