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
    EXPECT_TRUE(has(inLight, 0x30DB5B));    // the dark green of a received message
    EXPECT_FALSE(has(inLight, 0xFFFFFF));   // white is white in both
    EXPECT_FALSE(has(inLight, 0x1B3149));   // the light accent is the dark text on the accent
    EXPECT_FALSE(has(inLight, 0xF5F1EB));   // the notice's text, in both
    const auto inDark = foreignColours(themeColours(Appearance::dark), themeColours(Appearance::light));
    EXPECT_TRUE(has(inDark, 0xE2DDD5));     // the light canvas
    EXPECT_FALSE(has(inDark, 0xE2B77F));
    // The red of one appearance stands for the red of the other.
    EXPECT_EQ(counterpart(Color::hex(0xFF6961), Appearance::dark, Appearance::light), fixedColor(Shade::red, Appearance::light));
    EXPECT_EQ(counterpart(Color::hex(0xE2B77F), Appearance::dark, Appearance::light), Color::hex(0x1B3149));
    EXPECT_FALSE(counterpart(Color::hex(0x123456), Appearance::dark, Appearance::light));
    // Each foreign colour once.
    EXPECT_EQ(foreignColours({}, {Color::hex(0x111111), Color::hex(0x111111, 0.5)}).size(), 1u);
}

TEST(Readable, TextNeedsMoreContrastThanAMarkUnlessLargeOrDisabled)
{
    const Color white = Color::hex(0xFFFFFF), grey = Color::hex(0x808080), faint = Color::hex(0x9A9A9A);
    // A box of background with a stroke of ink: the commonest colour is the background.
    const auto box = [](Color background, Color ink) { return std::vector<Color>{background, background, background, ink}; };
    struct Row { const char* why; DrawnText text; bool faint; };
    const Row rows[] = {
        {"dark text on white", {box(white, Color::hex(0x1E1E1E)), 13, false, false}, false},
        {"mid grey on white at body size", {box(white, grey), 13, false, false}, true},         // 3.9:1
        {"mid grey on white, large", {box(white, grey), 24, false, false}, false},
        {"mid grey on white, bold and nearly large", {box(white, grey), 19, true, false}, false},
        {"mid grey on white, bold but small", {box(white, grey), 13, true, false}, true},
        {"a disabled title in the desktop's grey", {box(white, faint), 13, false, true}, true},   // 2.8:1
        {"a disabled title that can still be read", {box(white, Color::hex(0x767676)), 13, false, true}, false},
        {"the disabled Commit Only seen in dark", {box(Color::hex(0x242424), Color::hex(0x1E1E1E)), 13, false, true}, true},
        {"an empty box", {box(white, white), 13, false, false}, false},
        {"nothing", {{}, 13, false, false}, false},
    };
    for (const auto& [why, text, faintText] : rows) {
        SCOPED_TRACE(why);
        const auto fault = textContrastFault(text);
        EXPECT_EQ(fault.has_value(), faintText);
        if (fault)
            EXPECT_NE(fault->find("needs"), std::string::npos) << *fault;
    }
}

TEST(Readable, AChosenSegmentDiffersByContrastOrByTheAccent)
{
    const Color accent = KelvorTheme::accent.resolved(Appearance::dark);
    EXPECT_TRUE(selectionFault(Color::hex(0x363636), Color::hex(0x434343), accent));   // the dark pressed look seen
    EXPECT_FALSE(selectionFault(accent, Color::hex(0x434343), accent));                 // filled with the accent
    EXPECT_FALSE(selectionFault(Color::hex(0xEEEEEE), Color::hex(0x303030), accent));   // far apart
    EXPECT_TRUE(selectionFault(Color::hex(0xE0E0E0), Color::hex(0xF6F5F4), accent));    // a faint shade in light
}

TEST(Readable, AFieldsEdgeShowsAgainstWhatItSitsOn)
{
    const Color surface = Color::hex(0x252B33);
    EXPECT_TRUE(edgeFault({Color::hex(0x1E1E1E), Color::hex(0x262626)}, Color::hex(0x242424)));   // the dark field seen
    EXPECT_FALSE(edgeFault({Color::hex(0x1E1E1E), Color::hex(0x5A5F66)}, surface));               // an outline that shows
    EXPECT_FALSE(edgeFault({Color::hex(0xFFFFFF), Color::hex(0xFFFFFF)}, Color::hex(0x808080)));  // the fill alone is enough
    EXPECT_TRUE(edgeFault({}, surface));
}

TEST(Readable, ABackgroundIsTheSurfaceOrClearlyAnotherRole)
{
    struct Row { std::uint32_t background; Appearance appearance; bool second; };
    const Row rows[] = {
        {0x252B33, Appearance::dark, false},
        {0x242424, Appearance::dark, true},    // the desktop's grey beside the theme's
        {0xF6F5F4, Appearance::light, true},
        {0xFFFFFF, Appearance::light, true},   // a white list under a header on the surface
        {0xF5F1EB, Appearance::light, false},
        {0x1B3149, Appearance::light, false},  // the accent: another role
        {0x19212B, Appearance::dark, false},   // the tab strip's canvas: a role of its own
        {0x1E1E1E, Appearance::dark, true},    // a near-black list under a header on the surface
        {0xF2D8D5, Appearance::light, false},  // a banner's tint: a role of its own
        {0xFBF9F7, Appearance::light, false},  // a field's wash over the surface
    };
    for (const auto& [background, appearance, second] : rows) {
        SCOPED_TRACE(hexName(Color::hex(background)));
        EXPECT_EQ(surfaceFault(Color::hex(background), appearance).has_value(), second);
    }
    // A table on the text field colour is that role, not a second surface.
    EXPECT_FALSE(surfaceFault(Color::hex(0xFFFFFF), Appearance::light, {Color::hex(0xFFFFFF)}));
    EXPECT_TRUE(surfaceFault(Color::hex(0xF6F5F4), Appearance::light, {Color::hex(0xFFFFFF)}));
}

TEST(Readable, AViewKeepsItsSizeAndItsMainContentInSight)
{
    EXPECT_FALSE(sizeFault(340, 600, 340, 600));
    EXPECT_FALSE(sizeFault(340, 600, 340, 480));   // shorter: its content fits
    const auto wider = sizeFault(340, 600, 410, 600);
    ASSERT_TRUE(wider);
    EXPECT_NE(wider->find("410x600"), std::string::npos) << *wider;
    EXPECT_TRUE(sizeFault(340, 600, 340, 700));
    EXPECT_FALSE(sizeFault(0, 0, 512, 400));        // no size asked for
    EXPECT_TRUE(inSightFault(0, 300, 60));          // scrolled out of sight
    EXPECT_TRUE(inSightFault(20, 300, 60));
    EXPECT_FALSE(inSightFault(60, 300, 60));
    EXPECT_FALSE(inSightFault(40, 40, 60));         // all of a short one
}

TEST(Readable, EveryShadeOfTextReadsOnTheSurface)
{
    const auto over = [](Color ink, double opacity, Color under) {
        const auto mix = [opacity](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a * opacity + b * (1 - opacity) + 0.5); };
        return Color{mix(ink.red, under.red), mix(ink.green, under.green), mix(ink.blue, under.blue)};
    };
    // The palettes' text colours, over the surface, the desktop's window and a text field.
    const std::pair<Appearance, std::vector<std::uint32_t>> cases[] = {
        {Appearance::light, {0x1E1E1E, 0xF5F1EB, 0xF6F5F4, 0xFFFFFF}},
        {Appearance::dark, {0xEEEEEE, 0x252B33, 0x303030, 0x1E1E1E}},
    };
    for (const auto& [appearance, colours] : cases) {
        const Color text = Color::hex(colours[0]);
        for (std::size_t index = 1; index < colours.size(); ++index) {
            const Color under = Color::hex(colours[index]);
            for (Shade shade : {Shade::green, Shade::orange, Shade::blue, Shade::purple, Shade::red, Shade::teal, Shade::pink, Shade::cyan,
                                Shade::indigo, Shade::brown, Shade::secondary, Shade::tertiary}) {
                const Color ink = fixedColor(shade, appearance).value_or(over(text, hierarchyOpacity(shade), under));
                SCOPED_TRACE(hexName(ink) + " on " + hexName(under));
                EXPECT_GE(contrastRatio(ink, under), minimumTextContrast);
            }
        }
    }
}

TEST(Readable, AFaintInkIsStrengthenedJustEnoughToRead)
{
    const Color text = Color::hex(0x1E1E1E);
    const std::vector<Color> light = {Color::hex(0xF5F1EB), Color::hex(0xFFFFFF)};
    // The desktop's hint grey reads at 3.5:1 on the surface: it moves towards the text colour
    // until it reads on both, and no further than it must.
    const Color grey = Color::hex(0x808080);
    const Color strengthened = readableInk(grey, text, light);
    for (Color under : light)
        EXPECT_GE(contrastRatio(strengthened, under), minimumTextContrast) << hexName(strengthened);
    EXPECT_LT(contrastRatio(strengthened, light[0]), minimumTextContrast + 0.3) << hexName(strengthened);
    // An ink that already reads is kept; in the dark appearance it moves towards the light text.
    EXPECT_EQ(readableInk(Color::hex(0x333333), text, light), Color::hex(0x333333));
    const Color dark = readableInk(Color::hex(0x707070), Color::hex(0xEEEEEE), {Color::hex(0x252B33), Color::hex(0x1E1E1E)});
    EXPECT_GE(contrastRatio(dark, Color::hex(0x252B33)), minimumTextContrast) << hexName(dark);
    EXPECT_GT(dark.red, 0x70);
    // Nothing reads on a background as strong as the text: the text colour itself.
    EXPECT_EQ(readableInk(grey, text, {Color::hex(0x202020)}), text);
}

TEST(Readable, ASwitchedOffRowFadesItsTextsOnlyAsFarAsTheyStillRead)
{
    // A row's text and its description's secondary ink, on the text fields and the surface of
    // each appearance: each fades as the row does, clearly apart from its live ink, yet reads as
    // inactive text does.
    const struct {
        Color text;
        std::vector<Color> backgrounds;
    } cases[] = {
        {Color::hex(0x1E1E1E), {Color::hex(0xFBF9F7), Color::hex(0xF5F1EB)}},
        {Color::hex(0xEEEEEE), {Color::hex(0x212326), Color::hex(0x252B33)}},
    };
    for (const auto& [text, backgrounds] : cases) {
        for (Color ink : {text, text.opacity(0.75)}) {
            const Color off = switchedOffInk(ink, text, backgrounds);
            const Color live = over(ink, backgrounds.front());
            SCOPED_TRACE(hexName(off) + " for " + hexName(live));
            for (Color under : backgrounds)
                EXPECT_GE(contrastRatio(off, under), minimumLargeTextContrast);
            EXPECT_FALSE(switchedOffFault(live, off, backgrounds.front())) << *switchedOffFault(live, off, backgrounds.front());
        }
    }
    // The light text at full strength fades to the row's 55 %, which still reads: not pushed back.
    EXPECT_EQ(switchedOffInk(Color::hex(0x1E1E1E), Color::hex(0x1E1E1E), {Color::hex(0xFBF9F7)}), Color::hex(0x818180));
    // A switched-off ink as strong as the live one reads as live.
    const auto fault = switchedOffFault(Color::hex(0x1E1E1E), Color::hex(0x2A2A2A), Color::hex(0xFBF9F7));
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->find("#2A2A2A"), std::string::npos) << *fault;
}

TEST(Readable, ADisabledControlFadesItsTitleAndDropsItsColour)
{
    struct Row { const char* why; ControlLook enabled, disabled; bool fault; const char* says; };
    const ControlLook accentLight{Color::hex(0x1B3149), Color::hex(0xF5F1EB)};
    const ControlLook accentDark{Color::hex(0xE2B77F), Color::hex(0x1B3149)};
    const Row rows[] = {
        {"a grey button whose title fades", {Color::hex(0xEFEFEF), Color::hex(0x1D1D1F)}, {Color::hex(0xEFEFEF), Color::hex(0x8A8A8A)}, false, ""},
        {"a grey button whose title stays", {Color::hex(0xEFEFEF), Color::hex(0x1D1D1F)}, {Color::hex(0xEFEFEF), Color::hex(0x2A2A2A)}, true, "stands out"},
        {"the accent made lighter, the title kept", accentLight, {Color::hex(0x26456A), Color::hex(0xFFFFFF)}, true, "coloured fill"},
        {"the dark accent made brighter", accentDark, {Color::hex(0xFFE0B2), Color::hex(0x1D1D1F)}, true, "coloured fill"},
        {"the accent gives way to a grey face and a faint title", accentLight, {Color::hex(0xD8D3CC), Color::hex(0x7A756E)}, false, ""},
        {"the same in dark", accentDark, {Color::hex(0x3A4049), Color::hex(0x9A9FA6)}, false, ""},
        {"a red title turned grey", {Color::hex(0xF5F5F5), Color::hex(0xD70015)}, {Color::hex(0xF5F5F5), Color::hex(0x7F7D7A)}, false, ""},
        {"a flat link on the bluish dark surface", {Color::hex(0x252B33), Color::hex(0xE2B77F)}, {Color::hex(0x252B33), Color::hex(0x8A8F96)}, false, ""},
    };
    for (const auto& [why, enabled, disabled, fault, says] : rows) {
        SCOPED_TRACE(why);
        const auto found = disabledLookFault(enabled, disabled);
        EXPECT_EQ(found.has_value(), fault) << found.value_or("");
        if (found)
            EXPECT_NE(found->find(says), std::string::npos) << *found;
    }
}

TEST(Readable, TextOnAFillOfItsOwnTakesTheInkThatReads)
{
    // The dark palette's green and red take the near-black; the accent of the light one, white.
    for (const std::uint32_t fill : {0x30DB5Bu, 0xFF6961u, 0x8E8E93u, 0x1B3149u, 0xE2B77Fu, 0x1F7A35u, 0xD70015u}) {
        SCOPED_TRACE(hexName(Color::hex(fill)));
        const Color ink = inkOn(Color::hex(fill));
        EXPECT_GE(contrastRatio(ink, Color::hex(fill)), minimumTextContrast);
    }
    EXPECT_EQ(inkOn(Color::hex(0x30DB5B)).rgb(), 0x1D1D1Fu);
    EXPECT_EQ(inkOn(Color::hex(0x1B3149)).rgb(), 0xFFFFFFu);
}

TEST(Readable, ABarAndItsChosenTabShowWhole)
{
    EXPECT_FALSE(barFault(470, 470));
    EXPECT_FALSE(barFault(471, 470));   // rounding
    const auto wide = barFault(560, 470);
    ASSERT_TRUE(wide);
    EXPECT_NE(wide->find("560 px wide, 470 px"), std::string::npos) << *wide;
    EXPECT_FALSE(chosenTabFault(120, 120));
    EXPECT_TRUE(chosenTabFault(40, 120));
    EXPECT_TRUE(chosenTabFault(0, 120));   // under the new-tab button or scrolled away
}

TEST(Readable, TheChosenTabIsWhole)
{
    struct Row { const char* why; PlacedText title; int shown, whole; bool fault; };
    const Row rows[] = {
        {"whole and in sight", {"Messages", "Messages", 62, 62}, 62, 62, false},
        {"elided, though its tooltip names it", {"Messages", "Mess\u2026", 62, 30, "Messages"}, 30, 30, true},
        {"wider than its room", {"Messages", "Messages", 62, 50}, 50, 50, true},
        {"half scrolled out of the bar", {"Messages", "Messages", 62, 62}, 31, 62, true},
        {"a pixel is rounding", {"Messages", "Messages", 62.6, 62}, 61, 62, false},
    };
    for (const auto& [why, title, shown, whole, fault] : rows) {
        SCOPED_TRACE(why);
        EXPECT_EQ(chosenTabWholeFault(title, shown, whole).has_value(), fault);
    }
}

TEST(Readable, ATextHiddenByItsParentIsCut)
{
    struct Row { const char* why; SeenText seen; bool cut; const char* says; };
    const Row rows[] = {
        {"all in sight", {"Commit and Push", 120, 24, 120, 24}, false, ""},
        {"rounding", {"Commit and Push", 120, 24, 119, 24}, false, ""},
        {"the window's edge hides its end", {"the pull failed · not checked with remote", 260, 18, 190, 18}, true, "at the right"},
        {"the tops of its first line hidden", {"Stored in this computer's keyring", 300, 36, 300, 30}, true, "at the bottom"},
        {"nothing of it in sight", {"Settings", 60, 20, 0, 0}, true, "0x0 of 60x20"},
    };
    for (const auto& [why, seen, cut, says] : rows) {
        SCOPED_TRACE(why);
        const auto fault = cutFault(seen);
        EXPECT_EQ(fault.has_value(), cut) << fault.value_or("");
        if (fault)
            EXPECT_NE(fault->find(says), std::string::npos) << *fault;
    }
}

TEST(Readable, AChildReachingPastWhatHoldsItIsNamedBySide)
{
    struct Row { const char* why; PlacedChild child; bool past; const char* says; };
    const Row rows[] = {
        {"inside", {10, 10, 200, 40, 0, 0, 230, 900}, false, ""},
        {"flush and rounding", {0, 0, 231, 900, 0, 0, 230, 900}, false, ""},
        {"a button's end past the sidebar", {10, 300, 282, 330, 0, 0, 230, 900}, true, "52 px past the right"},
        {"scrolled out at the start", {-40, 0, 100, 20, 0, 0, 230, 900}, true, "40 px past the left"},
        {"taller than its row", {0, -3, 100, 25, 0, 0, 230, 20}, true, "5 px past the bottom and 3 px past the top"},
    };
    for (const auto& [why, child, past, says] : rows) {
        SCOPED_TRACE(why);
        const auto fault = overflowFault(child);
        EXPECT_EQ(fault.has_value(), past) << fault.value_or("");
        if (fault)
            EXPECT_NE(fault->find(says), std::string::npos) << *fault;
    }
}

TEST(Readable, AMarksLetterReadsOnItsFill)
{
    // The change letters and the pill's text on their washes, and the conflict mark on its
    // solid red, in both appearances: each ink reads at the text aim, and one that already
    // reads keeps its colour.
    struct Row { const char* what; Shade ink, fill; double opacity; };
    const Row rows[] = {
        {"M", Shade::orange, Shade::orange, 0.14}, {"A", Shade::green, Shade::green, 0.14},
        {"D", Shade::red, Shade::red, 0.14},       {"!", Shade::white, Shade::red, 1.0},
    };
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        const Color surface = KelvorTheme::surface.resolved(appearance);
        for (const auto& [what, ink, fill, opacity] : rows) {
            SCOPED_TRACE(std::string(what) + (appearance == Appearance::dark ? " dark" : " light"));
            const Color shown = over(fixedColor(fill, appearance)->opacity(opacity), surface);
            const Color chosen = markInk(*fixedColor(ink, appearance), shown);
            EXPECT_GE(contrastRatio(chosen, shown), textInkContrast) << hexName(chosen) << " on " << hexName(shown);
        }
    }
    EXPECT_EQ(markInk(Color::hex(0x1D1D1F), Color::hex(0xF5F1EB)), Color::hex(0x1D1D1F));
    // A method's colour straight on the window reads on the surface and on the tab strip's canvas.
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        for (Shade shade : {Shade::green, Shade::orange, Shade::blue, Shade::purple, Shade::red, Shade::teal, Shade::pink}) {
            const Color ink = inkOnSurfaces(*fixedColor(shade, appearance), appearance);
            for (const auto& under : {KelvorTheme::surface, KelvorTheme::canvas})
                EXPECT_GE(contrastRatio(ink, under.resolved(appearance)), textInkContrast) << hexName(ink);
        }
    }
    // Laid over: the share of the top colour its opacity says.
    EXPECT_EQ(over(Color::hex(0xFFFFFF, 0.5), Color::hex(0x000000)), Color::hex(0x808080));
    EXPECT_EQ(over(Color::hex(0x123456), Color::hex(0xFFFFFF)), Color::hex(0x123456));
}

TEST(Readable, StatesToldApartByColourLieApart)
{
    const auto alike = statesApartFault(Color::hex(0xF0DECF), Color::hex(0xF2D9D6));   // orange and red at a tenth
    ASSERT_TRUE(alike);
    EXPECT_NE(alike->find("#F0DECF beside #F2D9D6"), std::string::npos) << *alike;
    EXPECT_FALSE(statesApartFault(Color::hex(0xF8EDC4), Color::hex(0xF2D2CC)));
    // The washes of a warning, an error and good news, over the surface, in both appearances.
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        const Color surface = KelvorTheme::surface.resolved(appearance);
        const Shade shades[] = {Shade::orange, Shade::red, Shade::green};
        for (Shade one : shades) {
            for (Shade other : shades) {
                if (one != other)
                    EXPECT_FALSE(statesApartFault(over(stateWash(one, appearance), surface), over(stateWash(other, appearance), surface)));
            }
        }
        EXPECT_EQ(stateWash(Shade::red, appearance), bannerWash(BannerTone::bad, appearance));
    }
}

TEST(Readable, ADisabledButtonFadesAsMuchAsTheOthers)
{
    // The faint grey titles of disabled buttons on the dark surface, and one whose title stays bright.
    const Color surface = Color::hex(0x252B33);
    EXPECT_FALSE(disabledAlikeFault(Color::hex(0x9A9C9F), Color::hex(0x8F9295), surface));
    EXPECT_FALSE(disabledAlikeFault(Color::hex(0x8F9295), Color::hex(0xC6C7C8), surface));   // fainter than the others is no fault
    const auto fault = disabledAlikeFault(Color::hex(0xC6C7C8), Color::hex(0x9A9C9F), surface);
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->find("#C6C7C8"), std::string::npos) << *fault;
    // The face drawn for a disabled prominent button: the palette's faded title (the text at part
    // strength over the surface) still reads on it, no brighter than on a toolkit face.
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        const bool dark = appearance == Appearance::dark;
        const Color surface = KelvorTheme::surface.resolved(appearance);
        const Color text = dark ? Color::hex(0xEEEEEE) : Color::hex(0x1E1E1E);
        const Color title = over(text.opacity(dark ? 0.58 : 0.55), surface);
        const Color face = disabledFace(text, surface, appearance);
        EXPECT_GE(contrastRatio(title, face), minimumLargeTextContrast) << hexName(face);
        EXPECT_LT(contrastRatio(title, face), 4.5) << hexName(face);
    }
}
