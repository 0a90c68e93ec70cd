#include <design/KelvorTheme.h>
#include <design/Shade.h>

namespace KelvorDesign {
namespace {

// The standard named colours of the desktop, each a little brighter in the dark appearance
// so it keeps its contrast on a dark surface.
constexpr Color pick(Appearance appearance, std::uint32_t light, std::uint32_t dark)
{
    return Color::hex(appearance == Appearance::dark ? dark : light);
}

} // namespace

std::optional<Color> fixedColor(Shade shade, Appearance appearance)
{
    switch (shade) {
    case Shade::green: return pick(appearance, 0x28CD41, 0x32D74B);
    case Shade::orange: return pick(appearance, 0xFF9500, 0xFF9F0A);
    case Shade::blue: return pick(appearance, 0x007AFF, 0x0A84FF);
    case Shade::purple: return pick(appearance, 0xAF52DE, 0xBF5AF2);
    case Shade::red: return pick(appearance, 0xFF3B30, 0xFF453A);
    case Shade::teal: return pick(appearance, 0x30B0C7, 0x40C8E0);
    case Shade::pink: return pick(appearance, 0xFF2D55, 0xFF375F);
    case Shade::cyan: return pick(appearance, 0x32ADE6, 0x64D2FF);
    case Shade::indigo: return pick(appearance, 0x5856D6, 0x5E5CE6);
    case Shade::brown: return pick(appearance, 0xA2845E, 0xAC8E68);
    case Shade::white: return Color::hex(0xFFFFFF);
    case Shade::clear: return Color::hex(0x000000, 0.0);
    case Shade::accent: return KelvorTheme::accent.resolved(appearance);
    case Shade::primary:
    case Shade::secondary:
    case Shade::tertiary: return std::nullopt;
    }
    return std::nullopt;
}

double hierarchyOpacity(Shade shade)
{
    switch (shade) {
    case Shade::secondary: return 0.6;
    case Shade::tertiary: return 0.35;
    default: return 1.0;
    }
}

} // namespace KelvorDesign
