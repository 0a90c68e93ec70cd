#include <design/KelvorTheme.h>
#include <design/Readable.h>
#include <design/Shade.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace KelvorDesign {
namespace {

double linear(std::uint8_t channel)
{
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

bool sameRgb(Color a, Color b)
{
    return a.rgb() == b.rgb();
}

} // namespace

double relativeLuminance(Color colour)
{
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

double contrastRatio(Color a, Color b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

std::optional<Color> dominantColour(const std::vector<Color>& pixels)
{
    std::map<std::uint32_t, std::size_t> counts;
    std::optional<Color> best;
    std::size_t bestCount = 0;
    for (const Color& pixel : pixels) {
        const std::size_t count = ++counts[pixel.rgb()];
        if (count > bestCount) {
            bestCount = count;
            best = Color::hex(pixel.rgb());
        }
    }
    return best;
}

double strongestContrast(const std::vector<Color>& pixels, Color background)
{
    double strongest = 1.0;
    for (const Color& pixel : pixels)
        strongest = std::max(strongest, contrastRatio(pixel, background));
    return strongest;
}

std::optional<std::string> markFault(const std::vector<Color>& pixels, Color background)
{
    if (pixels.empty())
        return "nothing drawn";
    const double strongest = strongestContrast(pixels, background);
    if (strongest >= minimumMarkContrast)
        return std::nullopt;
    return "contrast " + number(strongest) + ":1 on " + hexName(background) + " (needs " + number(minimumMarkContrast) + ":1)";
}

std::optional<std::string> textFault(const PlacedText& placed)
{
    // A part of a pixel is rounding between measuring and drawing, not a cut.
    constexpr double tolerance = 1.0;
    if (placed.shown == placed.text) {
        if (placed.needed > placed.room + tolerance)
            return "needs " + number(placed.needed) + " px, has " + number(placed.room);
        return std::nullopt;
    }
    if (placed.needed <= placed.room + tolerance)
        return "cut to \"" + placed.shown + "\" although it fits (" + number(placed.needed) + " of " + number(placed.room) + " px)";
    if (placed.toolTip != placed.text)
        return "cut to \"" + placed.shown + "\" and its tooltip is not the whole text";
    return std::nullopt;
}

std::vector<Color> foreignColours(const std::vector<Color>& own, const std::vector<Color>& other)
{
    std::vector<Color> foreign;
    for (const Color& colour : other) {
        const auto mine = [&](Color candidate) { return sameRgb(candidate, colour); };
        if (std::none_of(own.begin(), own.end(), mine) && std::none_of(foreign.begin(), foreign.end(), mine))
            foreign.push_back(Color::hex(colour.rgb()));
    }
    return foreign;
}

std::vector<Color> themeColours(Appearance appearance)
{
    std::vector<Color> colours;
    for (const DynamicColor* colour : {&KelvorTheme::accent, &KelvorTheme::onAccent, &KelvorTheme::canvas, &KelvorTheme::surface})
        colours.push_back(colour->resolved(appearance));
    // The git notice keeps its colours in both appearances.
    colours.push_back(Color::hex(KelvorTheme::noticeFill.rgb()));
    colours.push_back(KelvorTheme::noticeText);
    for (Shade shade : {Shade::green, Shade::orange, Shade::blue, Shade::purple, Shade::red, Shade::teal, Shade::pink, Shade::cyan,
                        Shade::indigo, Shade::brown, Shade::white}) {
        if (const auto fixed = fixedColor(shade, appearance))
            colours.push_back(*fixed);
    }
    return colours;
}

std::optional<Color> counterpart(Color colour, Appearance from, Appearance to)
{
    const auto source = themeColours(from);
    const auto target = themeColours(to);
    for (std::size_t index = 0; index < source.size() && index < target.size(); ++index) {
        if (source[index].rgb() == colour.rgb())
            return target[index];
    }
    return std::nullopt;
}

std::string hexName(Color colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour.rgb()));
    return text;
}

} // namespace KelvorDesign
