#pragma once
#include <cstdint>

// Eight bytes at a time: the scans of the parser and the writer skip ordinary text with these.
namespace KelvorJSON::jsonbytes {

inline constexpr std::uint64_t ones = 0x0101010101010101ULL;
inline constexpr std::uint64_t highs = 0x8080808080808080ULL;

// The high bit of each byte of v that equals b (exact for the lowest such byte).
inline std::uint64_t equal(std::uint64_t v, std::uint8_t b)
{
    const std::uint64_t x = v ^ (ones * b);
    return (x - ones) & ~x & highs;
}

// The high bit of each byte of v below b (b <= 0x80; exact for the lowest such byte).
inline std::uint64_t below(std::uint64_t v, std::uint8_t b)
{
    return (v - ones * b) & ~v & highs;
}

} // namespace KelvorJSON::jsonbytes
