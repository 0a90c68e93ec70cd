/*
 * Folds the hashes of several values into one seed, left to right, so that the order of the fields
 * matters as well as their contents.
 */
#pragma once
// Small helpers for the std::hash specialisations of the connection types.
#include <platform/Bytes.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace TrevixKit {

inline std::size_t hashMix(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

inline std::size_t hashBytes(const KelvorPlatform::Bytes& bytes)
{
    // The view carries the length, so zero bytes inside the data count too.
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

template<class... Values>
std::size_t hashCombine(std::size_t seed, const Values&... values)
{
    ((seed = hashMix(seed, std::hash<Values>()(values))), ...);
    return seed;
}

} // namespace TrevixKit
