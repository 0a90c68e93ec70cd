#pragma once
#include <cstdint>

namespace KelvorDesign {

// An sRGB colour, 8 bits a channel, with its opacity (0 transparent … 1 opaque).
struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    double alpha = 1.0;

    // From a 24-bit value 0xRRGGBB.
    static constexpr Color hex(std::uint32_t value, double alpha = 1.0)
    {
        return {static_cast<std::uint8_t>((value >> 16) & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
                static_cast<std::uint8_t>(value & 0xFF), alpha};
    }
    constexpr std::uint32_t rgb() const { return (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | blue; }
    constexpr Color opacity(double value) const { return {red, green, blue, alpha * value}; }

    constexpr bool operator==(const Color&) const = default;
};

} // namespace KelvorDesign
