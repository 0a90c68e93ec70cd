/*
 * Pins the theme's colours to exact values and checks what is derived from them. The first tests
 * resolve each dynamic colour for light and dark, then cover the fixed notice colours, the native
 * names and the choice of appearance from a lightness. The last two turn to shades and banner
 * washes, where the washes are held to contrast and distance limits instead of exact values, so a
 * wash can be retuned within those limits.
 */
#include <design/KelvorTheme.h>
#include <design/Readable.h>
#include <design/Shade.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace KelvorDesign;

TEST(KelvorTheme, DynamicColoursResolvePerAppearance)
{
    struct Row { const DynamicColor* colour; std::string_view name; std::uint32_t light, dark; };
    const Row rows[] = {
        {&KelvorTheme::accent, "KelvorAccent", 0x1B3149, 0xE2B77F},
        {&KelvorTheme::onAccent, "KelvorOnAccent", 0xF5F1EB, 0x1B3149},   // swaps with the accent
        {&KelvorTheme::canvas, "KelvorCanvas", 0xE2DDD5, 0x19212B},
        {&KelvorTheme::surface, "KelvorSurface", 0xF5F1EB, 0x252B33},
    };
    for (const auto& [colour, name, light, dark] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(colour->name, name);
        EXPECT_EQ(colour->resolved(Appearance::light), Color::hex(light));
        EXPECT_EQ(colour->resolved(Appearance::dark), Color::hex(dark));
        EXPECT_EQ(colour->resolved(Appearance::dark).alpha, 1.0);
    }
    // Text on the accent is the accent's opposite in both appearances.
    EXPECT_EQ(KelvorTheme::onAccent.resolved(Appearance::dark), KelvorTheme::accent.resolved(Appearance::light));
    // On-accent text shares the surface's light value, 0xF5F1EB, so changing either one alone
    // fails here.
    EXPECT_EQ(KelvorTheme::onAccent.resolved(Appearance::light), KelvorTheme::surface.resolved(Appearance::light));
}

TEST(KelvorTheme, ChannelsSplitFromTheValue)
{
    const Color accent = KelvorTheme::accent.resolved(Appearance::dark);
    // The bytes of 0xE2B77F in order: E2 is 226, B7 is 183 and 7F is 127.
    EXPECT_EQ(accent.red, 226);
    EXPECT_EQ(accent.green, 183);
    EXPECT_EQ(accent.blue, 127);
    EXPECT_EQ(accent.rgb(), 0xE2B77Fu);
}

TEST(KelvorTheme, NoticeColoursAreFixed)
{
    // Notice colours are compared without resolving an appearance: the fill is the light accent's
    // value at 96 % opacity.
    EXPECT_EQ(KelvorTheme::noticeFill, Color::hex(0x1B3149, 0.96));
    EXPECT_EQ(KelvorTheme::noticeText, Color::hex(0xF5F1EB, 1.0));
}

TEST(KelvorTheme, NativeFormsAreTheSameConstants)
{
    // Addresses are compared, not values, so a separate copy with equal colours would fail.
    EXPECT_EQ(&KelvorTheme::nsAccent, &KelvorTheme::accent);
    EXPECT_EQ(&KelvorTheme::nsSurface, &KelvorTheme::surface);
    EXPECT_EQ(&KelvorTheme::nsCanvas, &KelvorTheme::canvas);
}

TEST(KelvorTheme, AppearanceFromTheWindowLightness)
{
    struct Row { int lightness; Appearance appearance; };
    const Row rows[] = {
        {0, Appearance::dark},
        {127, Appearance::dark},    // last dark value
        {128, Appearance::light},   // first light value
        {255, Appearance::light},
        {-1, Appearance::light},    // no reading: the light values, as for an unknown appearance
    };
    for (const auto& [lightness, appearance] : rows) {
        SCOPED_TRACE(lightness);
        // 0 is dark but -1 is light, so a bare "below 128" check would fail the last row.
        EXPECT_EQ(appearanceForWindowLightness(lightness), appearance);
    }
}

TEST(KelvorTheme, ShadesOfTheViews)
{
    // Named colours and the accent have values; hierarchy levels follow the palette's text.
    EXPECT_EQ(fixedColor(Shade::accent, Appearance::dark), KelvorTheme::accent.resolved(Appearance::dark));
    EXPECT_EQ(fixedColor(Shade::white, Appearance::dark), Color::hex(0xFFFFFF));
    EXPECT_EQ(fixedColor(Shade::clear, Appearance::light)->alpha, 0.0);
    EXPECT_NE(fixedColor(Shade::green, Appearance::light), fixedColor(Shade::green, Appearance::dark));
    // Empty because a hierarchy level has no colour of its own; it is an opacity applied to the
    // text colour.
    EXPECT_FALSE(fixedColor(Shade::secondary, Appearance::light));
    EXPECT_LT(hierarchyOpacity(Shade::tertiary), hierarchyOpacity(Shade::secondary));
    EXPECT_LT(hierarchyOpacity(Shade::secondary), hierarchyOpacity(Shade::primary));
}

TEST(KelvorTheme, BannerWashesTellApartAndKeepTheirTextsReadable)
{
    // Each tone's wash over the surface, its symbol's colour and the text: a warning and an
    // error must not look alike (their orange and red symbols are close), and both the text
    // and the symbol read on the wash.
    const auto over = [](Color wash, Color surface) {
        const auto channel = [&](std::uint8_t top, std::uint8_t bottom) {
            // Rounds to the nearest value, since the cast alone would truncate: 255 over 0 at half
            // opacity is 127.5 and becomes 128.
            return static_cast<std::uint8_t>(std::lround(top * wash.alpha + bottom * (1 - wash.alpha)));
        };
        return Color {channel(wash.red, surface.red), channel(wash.green, surface.green), channel(wash.blue, surface.blue)};
    };
    const auto distance = [](Color a, Color b) {
        // Channel differences arrive as int, so a negative one squares correctly instead of
        // wrapping round.
        const auto squared = [](int d) { return d * d; };
        return std::sqrt(squared(a.red - b.red) + squared(a.green - b.green) + squared(a.blue - b.blue));
    };
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        const Color surface = KelvorTheme::surface.resolved(appearance);
        const Color text = appearance == Appearance::dark ? Color::hex(0xFFFFFF) : Color::hex(0x000000);
        struct Tone { BannerTone tone; Shade symbol; const char* name; };
        const Tone tones[] = {{BannerTone::warn, Shade::orange, "warn"}, {BannerTone::bad, Shade::red, "bad"}, {BannerTone::ok, Shade::green, "ok"}};
        for (const auto& [tone, symbol, name] : tones) {
            SCOPED_TRACE(name);
            // The wash is translucent, so it is laid over the surface first; contrast and distance
            // are then measured on the colour actually seen.
            const Color fill = over(bannerWash(tone, appearance), surface);
            EXPECT_GE(contrastRatio(text, fill), minimumTextContrast);
            // The dereference relies on orange, red and green having a fixed colour in both
            // appearances.
            EXPECT_GE(contrastRatio(*fixedColor(symbol, appearance), fill), minimumMarkContrast);
            EXPECT_GE(distance(fill, surface), 12) << "the wash shows on the surface";
            for (const auto& other : tones) {
                // A tone is at distance 0 from itself, so it is skipped. Between tones the limit
                // is 24, twice that against the surface: fills 12 apart in every channel are about
                // 20.8 apart, enough to show on a surface but too close for two tones.
                if (other.tone != tone)
                    EXPECT_GE(distance(fill, over(bannerWash(other.tone, appearance), surface)), 24) << "against " << other.name;
            }
        }
    }
}
