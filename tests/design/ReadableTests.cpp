#include <design/KelvorTheme.h>
#include <design/Readable.h>
#include <design/Shade.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace KelvorDesign;

TEST(Readable, ContrastFollowsTheLuminanceFormula)
{
    struct Row { std::uint32_t a, b; double ratio; };
    const Row rows[] = {
        {0x000000, 0xFFFFFF, 21.0},
        {0xFFFFFF, 0x000000, 21.0},   // either order
        {0x777777, 0x777777, 1.0},
        {0x767676, 0xFFFFFF, 4.54},   // the usual grey that just passes for text
        {0x1E1E1E, 0x252B33, 1.16},   // an unticked box on the dark surface: the fault seen
        {0x1E1E1E, 0x1B3149, 1.26},   // a dark symbol on the light accent
        {0xF5F1EB, 0x1B3149, 11.80},   // the text on the accent
    };
    for (const auto& [a, b, ratio] : rows) {
        SCOPED_TRACE(hexName(Color::hex(a)) + " " + hexName(Color::hex(b)));
        EXPECT_NEAR(contrastRatio(Color::hex(a), Color::hex(b)), ratio, 0.02);
    }
}

TEST(Readable, AMarkNeedsSomePixelsThatStandOut)
{
    const Color surface = Color::hex(0x252B33);
    // A dark box with a faint outline is lost; one bright edge among the fill is enough.
    EXPECT_TRUE(markFault({Color::hex(0x1E1E1E), Color::hex(0x2C323A), surface}, surface));
    EXPECT_FALSE(markFault({Color::hex(0x1E1E1E), Color::hex(0x9A9A9A), surface}, surface));
    EXPECT_TRUE(markFault({}, surface));
    const auto fault = markFault({Color::hex(0x1E1E1E)}, Color::hex(0x1B3149));
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->find("1.3:1"), std::string::npos) << *fault;
    EXPECT_NE(fault->find("#1B3149"), std::string::npos) << *fault;
}

TEST(Readable, TheBackgroundIsTheCommonestColour)
{
    EXPECT_FALSE(dominantColour({}));
    const auto a = Color::hex(0x101010), b = Color::hex(0xEEEEEE);
    EXPECT_EQ(dominantColour({a, b, b, a, b}), b);
    EXPECT_EQ(dominantColour({a, b}), a);   // a tie goes to the first seen
    // Opacity is not part of a drawn pixel.
    EXPECT_EQ(dominantColour({Color::hex(0x101010, 0.5)})->alpha, 1.0);
}

TEST(Readable, ATextIsCutOnlyWhenItDoesNotReadInFull)
{
    struct Row { const char* why; PlacedText placed; bool cut; const char* says; };
    const Row rows[] = {
        {"fits", {"echo", "echo", 30, 208, ""}, false, ""},
        {"a part of a pixel over is rounding", {"echo", "echo", 30.6, 30, ""}, false, ""},
        {"wider than its room", {"Choose a File or Folder.", "Choose a File or Folder.", 160, 120, ""}, true, "needs 160.0 px, has 120.0"},
        {"elided although it fits", {"echo", "e…o", 30, 208, "echo"}, true, "although it fits"},
        {"elided on purpose, the tooltip whole", {"plant/area-1/humidity", "plant/…/humidity", 300, 208, "plant/area-1/humidity"}, false, ""},
        {"elided with no tooltip", {"plant/area-1/humidity", "plant/…/humidity", 300, 208, ""}, true, "tooltip"},
        {"elided with another tooltip", {"plant/area-1/humidity", "plant/…/humidity", 300, 208, "Topic"}, true, "tooltip"},
    };
    for (const auto& [why, placed, cut, says] : rows) {
        SCOPED_TRACE(why);
        const auto fault = textFault(placed);
        EXPECT_EQ(fault.has_value(), cut);
        if (fault)
            EXPECT_NE(fault->find(says), std::string::npos) << *fault;
    }
}

TEST(Readable, ForeignColoursAreTheOtherAppearancesOwn)
{
    const auto inLight = foreignColours(themeColours(Appearance::light), themeColours(Appearance::dark));
    const auto has = [](const std::vector<Color>& colours, std::uint32_t rgb) {
        return std::any_of(colours.begin(), colours.end(), [rgb](Color colour) { return colour.rgb() == rgb; });
    };
    EXPECT_TRUE(has(inLight, 0xE2B77F));    // the dark accent
    EXPECT_TRUE(has(inLight, 0x252B33));    // the dark surface
    EXPECT_TRUE(has(inLight, 0x32D74B));    // the dark green of a received message
    EXPECT_FALSE(has(inLight, 0xFFFFFF));   // white is white in both
    EXPECT_FALSE(has(inLight, 0x1B3149));   // the light accent is the dark text on the accent
    EXPECT_FALSE(has(inLight, 0xF5F1EB));   // the notice's text, in both
    const auto inDark = foreignColours(themeColours(Appearance::dark), themeColours(Appearance::light));
    EXPECT_TRUE(has(inDark, 0xE2DDD5));     // the light canvas
    EXPECT_FALSE(has(inDark, 0xE2B77F));
    // The red of one appearance stands for the red of the other.
    EXPECT_EQ(counterpart(Color::hex(0xFF453A), Appearance::dark, Appearance::light), fixedColor(Shade::red, Appearance::light));
    EXPECT_EQ(counterpart(Color::hex(0xE2B77F), Appearance::dark, Appearance::light), Color::hex(0x1B3149));
    EXPECT_FALSE(counterpart(Color::hex(0x123456), Appearance::dark, Appearance::light));
    // Each foreign colour once.
    EXPECT_EQ(foreignColours({}, {Color::hex(0x111111), Color::hex(0x111111, 0.5)}).size(), 1u);
}
