#include <design/Readable.h>
#include <design/ScrollBars.h>

#include <cstdio>

namespace KelvorDesign {
namespace {

// The trough a shade off what it sits on, the thumb well over the mark's contrast, so smoothed
// edges and the trough's wash still leave it at 3:1.
constexpr double troughStrength = 0.06;
constexpr double thumbStrength = 0.45;
constexpr double thumbAim = minimumThumbContrast + 0.4;
constexpr double activeShare = 0.25;   // of the way from the thumb to the text colour

Color laid(Color ink, double strength, Color under)
{
    return over(Color::hex(ink.rgb(), strength), Color::hex(under.rgb()));
}

} // namespace

ScrollBarLook scrollBarLook(Color ink, Color background)
{
    const Color trough = laid(ink, troughStrength, background);
    const Color thumb = readableInk(laid(ink, thumbStrength, trough), Color::hex(ink.rgb()), {trough}, thumbAim);
    return {trough, thumb, laid(ink, activeShare, thumb)};
}

std::optional<std::string> scrollThumbFault(Color thumb, Color trough, Color ink)
{
    const auto ratio = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", value);
        return std::string(text);
    };
    const double apart = contrastRatio(thumb, trough);
    if (apart < minimumThumbContrast)
        return "thumb " + hexName(thumb) + " on its trough " + hexName(trough) + ": " + ratio(apart) + ":1 (needs "
            + ratio(minimumThumbContrast) + ":1)";
    if (contrastRatio(thumb, ink) > contrastRatio(trough, ink))
        return "thumb " + hexName(thumb) + " reads backwards: its trough " + hexName(trough) + " is nearer the text colour "
            + hexName(ink);
    return std::nullopt;
}

} // namespace KelvorDesign
