#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace TrevixKit {

// One header as a name and a value. Lists of headers keep their order and duplicates;
// names are compared case-insensitively wherever a header is looked up.
struct HTTPHeader {
    std::string name;
    std::string value;

    bool operator==(const HTTPHeader&) const = default;
};

} // namespace TrevixKit

template<> struct std::hash<TrevixKit::HTTPHeader> {
    std::size_t operator()(const TrevixKit::HTTPHeader& header) const noexcept
    {
        const std::size_t a = std::hash<std::string>{}(header.name);
        const std::size_t b = std::hash<std::string>{}(header.value);
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
