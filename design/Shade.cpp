#include <design/KelvorTheme.h>
#include <design/Shade.h>

namespace KelvorDesign {
namespace {

// The standard named colours of the desktop in their stronger form: deep enough in the light
// appearance and bright enough in the dark one that a text in any of them reads at 4.5:1 on
// the surface, the window and the text fields.
constexpr Color pick(Appearance appearance, std::uint32_t light, std::uint32_t dark)
{
    return Color::hex(appearance == Appearance::dark ? dark : light);
}

} // namespace

std::optional<Color> fixedColor(Shade shade, Appearance appearance)
{
    switch (shade) {
    case Shade::green: return pick(appearance, 0x1F7A35, 0x30DB5B);
    case Shade::orange: return pick(appearance, 0xC93400, 0xFFB340);
    case Shade::blue: return pick(appearance, 0x0040DD, 0x409CFF);
    case Shade::purple: return pick(appearance, 0x8944AB, 0xDA8FFF);
    case Shade::red: return pick(appearance, 0xD70015, 0xFF6961);
    case Shade::teal: return pick(appearance, 0x00727D, 0x5DE6FF);
    case Shade::pink: return pick(appearance, 0xD30F45, 0xFF6482);
    case Shade::cyan: return pick(appearance, 0x0071A4, 0x70D7FF);
    case Shade::indigo: return pick(appearance, 0x3634A3, 0x8E8CFF);
    case Shade::brown: return pick(appearance, 0x7F6545, 0xB59469);
    case Shade::white: return Color::hex(0xFFFFFF);
    case Shade::clear: return Color::hex(0x000000, 0.0);
    case Shade::accent: return KelvorTheme::accent.resolved(appearance);
    case Shade::primary:
    case Shade::secondary:
    case Shade::tertiary: return std::nullopt;
    }
    return std::nullopt;
}

Color bannerWash(BannerTone tone, Appearance appearance)
{
    const bool dark = appearance == Appearance::dark;
    switch (tone) {
    case BannerTone::warn: return pick(appearance, 0xFFCC00, 0xFFD60A).opacity(dark ? 0.18 : 0.22);
    case BannerTone::bad: return fixedColor(Shade::red, appearance)->opacity(dark ? 0.24 : 0.16);
    case BannerTone::ok: return fixedColor(Shade::green, appearance)->opacity(0.13);
    }
    return fixedColor(Shade::orange, appearance)->opacity(0.13);
}

double hierarchyOpacity(Shade shade)
{
    switch (shade) {
    case Shade::secondary: return 0.75;
    case Shade::tertiary: return 0.65;
    default: return 1.0;
    }
}

} // namespace KelvorDesign
