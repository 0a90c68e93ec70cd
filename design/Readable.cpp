/*
 * Works out colours that read on given backgrounds and judges drawn ones. The judging functions
 * take measured pixels, sizes or texts and return nothing when the look passes, or a sentence with
 * the figures when it does not. The contrast checks rest on contrastRatio(), which sees only red,
 * green and blue, so a translucent colour has to be laid on its background with over() before it
 * is measured. The ink functions meet in readableInk(), which moves an ink towards a stronger one
 * until it reads. No state is kept between calls.
 */
#include <design/KelvorTheme.h>
#include <design/Readable.h>
#include <design/Shade.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace KelvorDesign {
namespace {

// Undoes the sRGB transfer curve: 0 gives 0 and 255 gives 1. Channels up to 10 (10 / 255 = 0.039)
// take the straight piece, those from 11 the power curve.
double linear(std::uint8_t channel)
{
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// One decimal, for messages only. The checks compare unrounded values, so a ratio of 4.46 that
// misses a limit of 4.5 is still printed as 4.5.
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

// Symmetric, from 1 for equal colours to 21 for black and white (1.05 / 0.05). The 0.05 also keeps
// the division defined when the darker colour is black. Opacity is ignored.
double contrastRatio(Color a, Color b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Tries 101 mixes from `ink` to `strong` and returns the first that reaches `needed` on all the
// backgrounds, so the hue moves no further than it must. The result is opaque. With no backgrounds
// the first try passes and gives back the ink's own red, green and blue.
Color readableInk(Color ink, Color strong, const std::vector<Color>& backgrounds, double needed)
{
    const auto reads = [&](Color candidate) {
        return std::all_of(backgrounds.begin(), backgrounds.end(),
                           [&](Color under) { return contrastRatio(candidate, under) >= needed; });
    };
    const auto mix = [](std::uint8_t from, std::uint8_t to, double share) {
        // The difference is taken as int, so a channel can fall as well as rise: from 27 to 245 at
        // share 0.5 gives 136, and the way back gives the same.
        return static_cast<std::uint8_t>(std::lround(from + (to - from) * share));
    };
    for (int step = 0; step <= 100; ++step) {
        const double share = step / 100.0;
        const Color candidate {mix(ink.red, strong.red, share), mix(ink.green, strong.green, share), mix(ink.blue, strong.blue, share)};
        if (reads(candidate))
            return candidate;
    }
    // Reached only after `strong` itself, the mix at step 100, missed `needed` on some background.
    // The caller gets the strongest ink there is, without a promise that it reads.
    return Color::hex(strong.rgb());
}

// Picks whichever of white and near-black contrasts more with the fill; a tie goes to white.
Color inkOn(Color fill)
{
    const Color white = Color::hex(0xFFFFFF), dark = Color::hex(0x1D1D1F);
    return contrastRatio(white, fill) >= contrastRatio(dark, fill) ? white : dark;
}

// Lays a translucent colour on one taken as opaque: the alpha of `under` plays no part and the
// result has alpha 1. Black at 0.12 over a channel of 245 gives 245 * 0.88 = 215.6, so 216.
Color over(Color top, Color under)
{
    const auto channel = [&](std::uint8_t above, std::uint8_t below) {
        return static_cast<std::uint8_t>(std::lround(above * top.alpha + below * (1 - top.alpha)));
    };
    return {channel(top.red, under.red), channel(top.green, under.green), channel(top.blue, under.blue)};
}

// The ink's opacity is dropped first, because the contrast is measured on the bare channels. An
// ink that already reads on the fill keeps its colour; another moves towards the white or
// near-black that inkOn() picks for that fill.
Color markInk(Color ink, Color fill)
{
    const Color opaque = Color::hex(ink.rgb());
    if (contrastRatio(opaque, fill) >= textInkContrast)
        return opaque;
    return readableInk(opaque, inkOn(fill), {fill}, textInkContrast);
}

Color switchedOffInk(Color ink, Color strong, const std::vector<Color>& backgrounds)
{
    // front() below needs at least one background. Without one the ink comes back untouched, its
    // opacity included.
    if (backgrounds.empty())
        return ink;
    const Color live = over(ink, backgrounds.front());
    // The fade is flattened onto the first background, since readableInk() would overlook an
    // alpha. If the faded ink falls below the limit on one of the backgrounds, it is strengthened
    // towards `strong` again.
    return readableInk(over(live.opacity(switchedOffStrength), backgrounds.front()), strong, backgrounds, inactiveTextInkContrast);
}

std::optional<std::string> switchedOffFault(Color liveInk, Color offInk, Color background)
{
    const double live = contrastRatio(liveInk, background);
    const double off = contrastRatio(offInk, background);
    // The limit is a ratio of two contrasts, not a difference. Both inks must already be
    // flattened, as their alpha is not looked at.
    if (live >= off * switchedOffApart)
        return std::nullopt;
    return "switched off, its ink " + hexName(offInk) + " stands out " + number(off) + ":1 where a live row's " + hexName(liveInk)
        + " stands out " + number(live) + ":1 (needs " + number(switchedOffApart) + " times less)";
}

Color inkOnSurfaces(Color ink, Appearance appearance)
{
    const Color surface = KelvorTheme::surface.resolved(appearance), canvas = KelvorTheme::canvas.resolved(appearance);
    // The stronger ink is chosen for the surface alone, but the result is tested on the canvas
    // too, so one ink serves the tab strip and the windows.
    return readableInk(Color::hex(ink.rgb()), inkOn(surface), {surface, canvas}, textInkContrast);
}

// Straight-line distance in RGB, from 0 to about 441.7 between black and white. Unlike the
// contrast ratio it tells apart two hues of equal luminance.
double colourDistance(Color a, Color b)
{
    const auto squared = [](int difference) { return double(difference) * difference; };
    return std::sqrt(squared(a.red - b.red) + squared(a.green - b.green) + squared(a.blue - b.blue));
}

std::optional<std::string> statesApartFault(Color first, Color second)
{
    const double distance = colourDistance(first, second);
    if (distance >= minimumStateDistance)
        return std::nullopt;
    return hexName(first) + " beside " + hexName(second) + " lie " + number(distance) + " apart (needs " + number(minimumStateDistance) + ")";
}

Color stateWash(Shade shade, Appearance appearance)
{
    switch (shade) {
    case Shade::orange: return bannerWash(BannerTone::warn, appearance);
    case Shade::red: return bannerWash(BannerTone::bad, appearance);
    case Shade::green: return bannerWash(BannerTone::ok, appearance);
    default: break;
    }
    const auto colour = fixedColor(shade, appearance);
    // A shade without a fixed colour gives a wash of alpha 0, which over() turns into the plain
    // background. Its channels are black, so it must not be compared by rgb().
    return colour ? colour->opacity(0.12) : Color::hex(0x000000, 0.0);
}

std::optional<Color> dominantColour(const std::vector<Color>& pixels)
{
    std::unordered_map<std::uint32_t, std::size_t> counts;
    std::optional<Color> best;
    std::size_t bestCount = 0;
    for (const Color& pixel : pixels) {
        const std::size_t count = ++counts[pixel.rgb()];
        // Strictly greater, so among equal counts the colour that reached the count first stays:
        // A, B, B, A gives B. No pixels give no colour.
        if (count > bestCount) {
            bestCount = count;
            best = Color::hex(pixel.rgb());
        }
    }
    return best;
}

double strongestContrast(const std::vector<Color>& pixels, Color background)
{
    // 1.0 is the lowest ratio possible, so it is also the answer for an empty list.
    double strongest = 1.0;
    for (const Color& pixel : pixels)
        strongest = std::max(strongest, contrastRatio(pixel, background));
    return strongest;
}

std::optional<std::string> markFault(const std::vector<Color>& pixels, Color background)
{
    // Asked first, as an empty list would otherwise be reported as a contrast of 1.0:1.
    if (pixels.empty())
        return "nothing drawn";
    const double strongest = strongestContrast(pixels, background);
    if (strongest >= minimumMarkContrast)
        return std::nullopt;
    return "contrast " + number(strongest) + ":1 on " + hexName(background) + " (needs " + number(minimumMarkContrast) + ":1)";
}

double neededTextContrast(const DrawnText& text)
{
    // Bold text counts as large from a size limit of its own. Large and disabled texts share the
    // lower contrast limit.
    const bool large = text.pixelSize >= largeTextSize || (text.bold && text.pixelSize >= largeBoldTextSize);
    return large || text.disabled ? minimumLargeTextContrast : minimumTextContrast;
}

std::optional<std::string> textContrastFault(const DrawnText& text)
{
    // The background is not passed in but taken as the most frequent colour, so the pixels must
    // hold more of it than of any single ink colour.
    const auto background = dominantColour(text.pixels);
    if (!background)
        return std::nullopt;
    const double strongest = strongestContrast(text.pixels, *background);
    const double needed = neededTextContrast(text);
    // Only the background drawn: an empty box, not an unreadable text.
    if (strongest < 1.05 || strongest >= needed)
        return std::nullopt;
    return "text contrast " + number(strongest) + ":1 on " + hexName(*background) + " (needs " + number(needed) + ":1)";
}

std::optional<std::string> selectionFault(Color chosen, Color unchosen, Color accent)
{
    // The accent marks a choice by itself and passes whatever its contrast with the unchosen
    // colour.
    if (sameRgb(chosen, accent))
        return std::nullopt;
    const double ratio = contrastRatio(chosen, unchosen);
    if (ratio >= minimumMarkContrast)
        return std::nullopt;
    return "chosen " + hexName(chosen) + " beside unchosen " + hexName(unchosen) + ": " + number(ratio) + ":1 (needs "
        + number(minimumMarkContrast) + ":1 or the accent)";
}

std::optional<std::string> edgeFault(const std::vector<Color>& ring, Color background)
{
    const double strongest = strongestContrast(ring, background);
    if (strongest >= minimumEdgeContrast)
        return std::nullopt;
    return "edge " + number(strongest) + ":1 on " + hexName(background) + " (needs " + number(minimumEdgeContrast) + ":1)";
}

std::optional<std::string> surfaceFault(Color background, Appearance appearance, const std::vector<Color>& roles)
{
    const Color surface = KelvorTheme::surface.resolved(appearance);
    // The tab strip's canvas is a role of its own, a shade off on purpose.
    if (sameRgb(background, surface) || sameRgb(background, KelvorTheme::canvas.resolved(appearance)))
        return std::nullopt;
    if (std::any_of(roles.begin(), roles.end(), [background](Color role) { return sameRgb(role, background); }))
        return std::nullopt;
    // Closer than this a person sees one grey a shade off the other: two surfaces. A tinted
    // background (a banner, a highlighted row, a field washed over the surface) is a role of its
    // own; the second surface is the toolkit's plain grey or white.
    constexpr double sameLook = 1.2;
    constexpr int plainGrey = 3;
    const int chroma = std::max({background.red, background.green, background.blue}) - std::min({background.red, background.green, background.blue});
    // A fault needs both a near match and a grey. White beside the light surface 0xF5F1EB has a
    // ratio of about 1.13 and a chroma of 0, so it is reported.
    if (contrastRatio(background, surface) >= sameLook || chroma > plainGrey)
        return std::nullopt;
    return "background " + hexName(background) + " beside the surface " + hexName(surface);
}

std::optional<std::string> sizeFault(int askedWidth, int askedHeight, int width, int height)
{
    const auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
    // The width must match exactly, while the height is only an upper bound. Zero or less means
    // not asked: 400x900 passes for an asked 400x0.
    if ((askedWidth > 0 && width != askedWidth) || (askedHeight > 0 && height > askedHeight))
        return "drawn at " + size(width, height) + ", asked for " + size(askedWidth, askedHeight);
    return std::nullopt;
}

std::optional<std::string> inSightFault(int shownHeight, int wholeHeight, int wanted)
{
    // A thing smaller than `wanted` need only be seen whole: with 120 wanted of a height of 80, 80
    // is enough.
    const int needed = std::min(wanted, wholeHeight);
    if (shownHeight >= needed)
        return std::nullopt;
    return std::to_string(shownHeight) + " px of " + std::to_string(wholeHeight) + " in sight (needs " + std::to_string(needed) + ")";
}

std::optional<std::string> barFault(int width, int shownWidth)
{
    // A pixel is rounding, not a part out of reach.
    if (width <= shownWidth + 1)
        return std::nullopt;
    return std::to_string(width) + " px wide, " + std::to_string(shownWidth) + " px of it in the window";
}

std::optional<std::string> chosenTabFault(int shownWidth, int wholeWidth)
{
    if (wholeWidth <= shownWidth + 1)
        return std::nullopt;
    return "the chosen tab shows " + std::to_string(std::max(0, shownWidth)) + " px of " + std::to_string(wholeWidth);
}

// Stricter than textFault(): a shortened title is a fault even with a full tooltip. The text is
// checked before the tab's place, so the first cause found is the one reported.
std::optional<std::string> chosenTabWholeFault(const PlacedText& title, int shownWidth, int wholeWidth)
{
    if (title.shown != title.text)
        return "the chosen tab reads \"" + title.shown + "\" of \"" + title.text + "\"";
    if (title.needed > title.room + 1.0)
        return "the chosen tab's title needs " + number(title.needed) + " px, has " + number(title.room);
    return chosenTabFault(shownWidth, wholeWidth);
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
    // From here the text is shortened. That passes only if the full text lacks the room and the
    // tooltip carries it whole.
    if (placed.needed <= placed.room + tolerance)
        return "cut to \"" + placed.shown + "\" although it fits (" + number(placed.needed) + " of " + number(placed.room) + " px)";
    if (placed.toolTip != placed.text)
        return "cut to \"" + placed.shown + "\" and its tooltip is not the whole text";
    return std::nullopt;
}

int chroma(Color colour)
{
    return std::max({colour.red, colour.green, colour.blue}) - std::min({colour.red, colour.green, colour.blue});
}

std::optional<std::string> disabledLookFault(const ControlLook& enabled, const ControlLook& disabled)
{
    // A title that keeps more than this share of its contrast still reads as one to press.
    constexpr double fadedShare = 0.7;
    // From this chroma a colour is a hue of its own (the accent, a red title), not one of the
    // near-greys of the surfaces.
    constexpr int coloured = 30;
    // A colour is kept if at least half its chroma is left. The light accent 0x1B3149 has 73 - 27
    // = 46, so a disabled fill of chroma 23 still counts as coloured and one of 22 does not.
    const auto keepsColour = [](Color from, Color to) { return chroma(from) >= coloured && chroma(to) * 2 >= chroma(from); };
    if (keepsColour(enabled.fill, disabled.fill))
        return "disabled, it keeps the coloured fill " + hexName(disabled.fill) + " of its enabled state " + hexName(enabled.fill);
    const double enabledContrast = contrastRatio(enabled.ink, enabled.fill);
    const double disabledContrast = contrastRatio(disabled.ink, disabled.fill);
    // A red title that turns grey reads as off even where its contrast hardly drops.
    const bool greyed = chroma(enabled.ink) >= coloured && !keepsColour(enabled.ink, disabled.ink);
    // With an enabled contrast of 10:1, a disabled one above 7:1 is a fault unless the title lost
    // its hue.
    if (disabledContrast > enabledContrast * fadedShare && !greyed)
        return "disabled, its title stands out " + number(disabledContrast) + ":1 from its face as the enabled one's " + number(enabledContrast)
            + ":1 does (" + hexName(disabled.ink) + " on " + hexName(disabled.fill) + ")";
    return std::nullopt;
}

std::optional<std::string> disabledAlikeFault(Color ink, Color faintestOtherInk, Color surface)
{
    constexpr double alike = 1.2;
    const double own = contrastRatio(ink, surface);
    const double other = contrastRatio(faintestOtherInk, surface);
    // One-sided: only an ink that stands out more than the other is reported, never a fainter one.
    if (own <= other * alike)
        return std::nullopt;
    return "disabled, its title's ink " + hexName(ink) + " stands out " + number(own) + ":1 from the surface where another disabled one's "
        + hexName(faintestOtherInk) + " stands out " + number(other) + ":1";
}

Color disabledFace(Color text, Color surface, Appearance appearance)
{
    // Both colours lose their own opacity, so the face is an opaque tint of the surface: 12 % of
    // the text colour in dark, 8 % in light.
    return over(Color::hex(text.rgb(), appearance == Appearance::dark ? 0.12 : 0.08), Color::hex(surface.rgb()));
}

std::optional<std::string> cutFault(const SeenText& text)
{
    // A pixel is rounding between laying out and drawing.
    constexpr int tolerance = 1;
    // 99 of 100 px seen passes, 98 does not.
    const bool wide = text.seenWidth < text.width - tolerance;
    const bool tall = text.seenHeight < text.height - tolerance;
    if (!wide && !tall)
        return std::nullopt;
    const std::string where = wide && tall ? "at the right and the bottom" : wide ? "at the right" : "at the bottom";
    return "hidden " + where + ": " + std::to_string(std::max(0, text.seenWidth)) + "x" + std::to_string(std::max(0, text.seenHeight))
        + " of " + std::to_string(text.width) + "x" + std::to_string(text.height) + " px in sight, without \u2026";
}

std::optional<std::string> overflowFault(const PlacedChild& child)
{
    // A pixel is rounding between laying out and drawing.
    constexpr int tolerance = 1;
    std::vector<std::string> sides;
    const auto past = [&](int by, const char* side) {
        if (by > tolerance)
            sides.push_back(std::to_string(by) + " px past the " + side);
    };
    // Each difference is ordered so that it is positive when the child lies outside its room on
    // that side; a child inside gives zero or less.
    past(child.right - child.roomRight, "right");
    past(child.roomLeft - child.left, "left");
    past(child.bottom - child.roomBottom, "bottom");
    past(child.roomTop - child.top, "top");
    if (sides.empty())
        return std::nullopt;
    std::string out = "reaches ";
    for (std::size_t index = 0; index < sides.size(); ++index)
        out += (index == 0 ? "" : index + 1 == sides.size() ? " and " : ", ") + sides[index];
    return out;
}

// Lists each colour of `other` that `own` lacks once, opaque and in order of first appearance.
// Opacity does not make two colours differ.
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

// The order is part of the contract: counterpart() pairs the lists of two appearances by index, so
// both must hold the same roles at the same places, and fixedColor() must know the same shades in
// both.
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
        // The first match wins where roles share a value: light 0x1B3149 is the accent as well as
        // the notice fill, and from light to dark it gives the accent's 0xE2B77F.
        if (source[index].rgb() == colour.rgb())
            return target[index];
    }
    return std::nullopt;
}

std::string hexName(Color colour)
{
    // Room for exactly "#", six digits and the closing null; rgb() never exceeds 24 bits. The
    // opacity is not shown.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour.rgb()));
    return text;
}

} // namespace KelvorDesign
