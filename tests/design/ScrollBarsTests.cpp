#include <design/KelvorTheme.h>
#include <design/Readable.h>
#include <design/ScrollBars.h>

#include <gtest/gtest.h>

using namespace KelvorDesign;

TEST(ScrollBars, AThumbStandsOutFromItsTroughAndLeansToTheText)
{
    struct Row { std::uint32_t thumb, trough, ink; bool fault; };
    const Row rows[] = {
        {0xFFFFFF, 0xECECEB, 0x1E1E1E, true},    // the light thumb seen: white on a grey trough, 1.17:1
        {0x3D3D3D, 0x383838, 0xEEEEEE, true},    // the dark one seen
        {0x6F6C69, 0xE9E5DF, 0x1E1E1E, false},   // a grey thumb on a faint trough
        {0x8A8C90, 0x2E343B, 0xEEEEEE, false},   // light on dark
        {0xE9E5DF, 0x5A5754, 0x1E1E1E, true},    // far apart but backwards: the trough is the darker in light
        {0x2E343B, 0xA0A2A6, 0xEEEEEE, true},    // backwards in dark
    };
    for (const auto& row : rows)
        EXPECT_EQ(scrollThumbFault(Color::hex(row.thumb), Color::hex(row.trough), Color::hex(row.ink)).has_value(), row.fault)
            << hexName(Color::hex(row.thumb)) << " on " << hexName(Color::hex(row.trough));
}

TEST(ScrollBars, TheLookPassesOnEverySurfaceOfBothAppearances)
{
    struct Row { std::uint32_t ink, background; };
    const Row rows[] = {
        {0x1E1E1E, KelvorTheme::surface.light}, {0x1E1E1E, 0xFFFFFF},   // light: the surface and a list's field
        {0xEEEEEE, KelvorTheme::surface.dark},  {0xEEEEEE, 0x1E1E1E},   // dark
        {0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000},                     // the extremes of a desktop palette
    };
    for (const auto& row : rows) {
        const Color ink = Color::hex(row.ink), background = Color::hex(row.background);
        const ScrollBarLook look = scrollBarLook(ink, background);
        EXPECT_FALSE(scrollThumbFault(look.thumb, look.trough, ink)) << hexName(ink) << " on " << hexName(background);
        EXPECT_FALSE(scrollThumbFault(look.activeThumb, look.trough, ink)) << hexName(ink) << " on " << hexName(background);
        // The trough stays a shade of what the bar sits on, not a second thumb.
        EXPECT_LT(contrastRatio(look.trough, background), 1.3) << hexName(background);
        EXPECT_GT(contrastRatio(look.activeThumb, look.trough), contrastRatio(look.thumb, look.trough));
    }
}
