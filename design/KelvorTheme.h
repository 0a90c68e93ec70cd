#pragma once
#include <design/Appearance.h>
#include <design/Color.h>

#include <cstdint>
#include <string_view>

namespace KelvorDesign {

// A named colour with one value for the light and one for the dark appearance. Views resolve
// it each time they paint, so a change of appearance needs no rebuilt widget.
struct DynamicColor {
    std::string_view name;
    std::uint32_t light = 0;   // 0xRRGGBB
    std::uint32_t dark = 0;

    constexpr Color resolved(Appearance appearance) const
    {
        return Color::hex(appearance == Appearance::dark ? dark : light);
    }
};

constexpr DynamicColor dynamicColor(std::string_view name, std::uint32_t light, std::uint32_t dark)
{
    return {name, light, dark};
}

// The application's identity colours. Constants of static storage: every read of a member
// is the same object, safe from any thread.
namespace KelvorTheme {

// The accent: tint of controls and fill of prominent buttons.
inline constexpr DynamicColor accent = dynamicColor("KelvorAccent", 0x1B3149, 0xE2B77F);
// Text and symbols drawn on the accent; swaps with it between the appearances.
inline constexpr DynamicColor onAccent = dynamicColor("KelvorOnAccent", 0xF5F1EB, 0x1B3149);
// The background of the tab strip.
inline constexpr DynamicColor canvas = dynamicColor("KelvorCanvas", 0xE2DDD5, 0x19212B);
// The background of windows, sheets and the detail area.
inline constexpr DynamicColor surface = dynamicColor("KelvorSurface", 0xF5F1EB, 0x252B33);

// One toolkit draws every view here, so the native and the declarative forms of a colour
// are the same constant.
inline constexpr const DynamicColor& nsAccent = accent;
inline constexpr const DynamicColor& nsSurface = surface;
inline constexpr const DynamicColor& nsCanvas = canvas;

// The git notice keeps its colours in both appearances; its fill is 96 % opaque.
inline constexpr Color noticeFill = Color::hex(0x1B3149, 0.96);
inline constexpr Color noticeText = Color::hex(0xF5F1EB);

} // namespace KelvorTheme
} // namespace KelvorDesign
