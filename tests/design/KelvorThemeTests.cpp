#include <design/KelvorTheme.h>
#include <design/Shade.h>

#include <gtest/gtest.h>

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
    EXPECT_EQ(KelvorTheme::onAccent.resolved(Appearance::light), KelvorTheme::surface.resolved(Appearance::light));
}

TEST(KelvorTheme, ChannelsSplitFromTheValue)
{
    const Color accent = KelvorTheme::accent.resolved(Appearance::dark);
    EXPECT_EQ(accent.red, 226);
    EXPECT_EQ(accent.green, 183);
    EXPECT_EQ(accent.blue, 127);
    EXPECT_EQ(accent.rgb(), 0xE2B77Fu);
}

TEST(KelvorTheme, NoticeColoursAreFixed)
{
    EXPECT_EQ(KelvorTheme::noticeFill, Color::hex(0x1B3149, 0.96));
    EXPECT_EQ(KelvorTheme::noticeText, Color::hex(0xF5F1EB, 1.0));
}

TEST(KelvorTheme, NativeFormsAreTheSameConstants)
{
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
    EXPECT_FALSE(fixedColor(Shade::secondary, Appearance::light));
    EXPECT_LT(hierarchyOpacity(Shade::tertiary), hierarchyOpacity(Shade::secondary));
    EXPECT_LT(hierarchyOpacity(Shade::secondary), hierarchyOpacity(Shade::primary));
}
