#pragma once
// Whether what a screen shows can be read: contrast between two colours, and the verdicts of
// the checks run over every screen (text that does not fit, marks that do not stand out,
// colours of the other appearance). Qt-free: the window's checks measure, these decide.
#include <design/Appearance.h>
#include <design/Color.h>
#include <design/Shade.h>

#include <optional>
#include <string>
#include <vector>

namespace KelvorDesign {

// The relative luminance of an opaque sRGB colour (0 black … 1 white).
double relativeLuminance(Color);
// (lighter + 0.05) / (darker + 0.05): 1 for the same colour, 21 for black on white.
double contrastRatio(Color, Color);

// Controls and symbols must differ from what they are drawn on by at least this much.
inline constexpr double minimumMarkContrast = 3.0;

// The colour most of the pixels have (ties: the first seen); none for no pixels.
std::optional<Color> dominantColour(const std::vector<Color>& pixels);
// The highest contrast any of the pixels has against the background (1 for none).
double strongestContrast(const std::vector<Color>& pixels, Color background);
// Why a mark (a check box, a symbol on a filled button) drawn with these pixels on this
// background cannot be seen; none when some of it stands out by minimumMarkContrast.
std::optional<std::string> markFault(const std::vector<Color>& pixels, Color background);

// Text must differ from what it is drawn on by this much; large text and a disabled control's
// title that is still meant to be read need less.
inline constexpr double minimumTextContrast = 4.5;
inline constexpr double minimumLargeTextContrast = 3.0;
// A text is large from this pixel size, or from the second one when bold.
inline constexpr double largeTextSize = 24.0;
inline constexpr double largeBoldTextSize = 18.66;
// A text field's edge (its outline or its fill) against what the field sits on.
inline constexpr double minimumEdgeContrast = 1.5;

// A text as it was drawn: the pixels of its box, its pixel size and weight, and whether its
// control is disabled.
struct DrawnText {
    std::vector<Color> pixels;
    double pixelSize = 13;
    bool bold = false;
    bool disabled = false;
};
// The contrast a text needs.
double neededTextContrast(const DrawnText&);
// Why the text cannot be read: its strongest ink against its background (the commonest colour
// in its box) is under what it needs. None when nothing is drawn but the background.
std::optional<std::string> textContrastFault(const DrawnText&);

// What a colour chosen for text aims at: minimumTextContrast with room for the lighter edges of
// small smoothed letters, which read at about nine tenths of their ink's contrast.
inline constexpr double textInkContrast = 5.2;

// The ink moved towards `strong` (the text colour) just far enough to read at `needed` on every
// one of the backgrounds: the desktop's faint grey for hints and captions, say, over the theme's
// surface and the text fields. The ink itself when it already reads; `strong` when nothing less
// does.
Color readableInk(Color ink, Color strong, const std::vector<Color>& backgrounds, double needed = minimumTextContrast);

// The ink for a text drawn on a fill of a colour of its own (a badge's green, a count's
// accent): white or the near-black, whichever stands out more.
Color inkOn(Color fill);

// A colour with an opacity laid over an opaque one: what a person sees.
Color over(Color top, Color under);

// The ink for a mark's letter or symbol drawn on a fill (a change letter on its tinted square,
// a pill's text on its wash): its own colour while that reads at textInkContrast on the fill,
// else moved towards inkOn(fill) just far enough that it does.
Color markInk(Color ink, Color fill);

// A text of a switched-off row (a header or a variable that is off): the row drawn at
// `switchedOffStrength` over what it is drawn on, as the whole row is, so it reads as off beside
// the others. An inactive text needs no text contrast: it is moved towards `strong` (the text
// colour) only as far as it still reads at inactiveTextInkContrast on every one of the
// backgrounds, far short of the live rows.
inline constexpr double switchedOffStrength = 0.55;
inline constexpr double inactiveTextInkContrast = 3.5;
Color switchedOffInk(Color ink, Color strong, const std::vector<Color>& backgrounds);
// A switched-off row reads as off when its ink stands out from the background clearly less than
// a live row's ink of the same kind in the same table does: by this ratio of their contrasts.
inline constexpr double switchedOffApart = 1.5;
// Why a switched-off row's text reads as live: its ink stands out from the background within
// switchedOffApart of the live row's.
std::optional<std::string> switchedOffFault(Color liveInk, Color offInk, Color background);

// A coloured text drawn straight on the window (a method's name in a list and in the tab
// strip): its colour moved just far enough towards the text that it reads at textInkContrast on
// the surface and on the tab strip's canvas alike.
Color inkOnSurfaces(Color ink, Appearance);

// Two fills that tell states apart by colour alone (a warning's band and an error's) must lie
// at least this far apart (the distance between their RGB values): closer, a person sees one
// colour.
inline constexpr double minimumStateDistance = 24.0;
double colourDistance(Color, Color);
// Why the fills of two states cannot be told apart: they lie closer than minimumStateDistance.
std::optional<std::string> statesApartFault(Color first, Color second);
// The wash a band or a notice lays over the surface for a state it names by a colour: orange
// takes the warning's wash, red the error's and green the good news' (see bannerWash), so
// states a person tells apart by colour alone look apart; any other colour a light wash of
// itself.
Color stateWash(Shade, Appearance);

// Why a chosen segment (a checked button among exclusive choices) cannot be told from an
// unchosen neighbour: their fills differ by less than minimumMarkContrast and the chosen one
// is not filled with the accent.
std::optional<std::string> selectionFault(Color chosen, Color unchosen, Color accent);

// Why a text field's edge does not show: none of the pixels of its border ring stands out by
// minimumEdgeContrast from the background around it.
std::optional<std::string> edgeFault(const std::vector<Color>& ring, Color background);

// Why a background is a second surface: a plain grey or white close to the theme's surface (one
// a person takes for it) without being it. The desktop's own grey beside the theme's, say.
// `roles` are colours of other roles a background may have: the text field colour that lists
// and tables are drawn on too, say.
std::optional<std::string> surfaceFault(Color background, Appearance, const std::vector<Color>& roles = {});

// Why a view drawn at a size it did not ask for fails: wider or narrower than the width it was
// registered at (a widget inside forcing it wider), or taller than asked.
std::optional<std::string> sizeFault(int askedWidth, int askedHeight, int width, int height);

// Why a view's main content is out of sight: less than `wanted` pixels of it (or all of it,
// when smaller) show.
std::optional<std::string> inSightFault(int shownHeight, int wholeHeight, int wanted);

// Why a bar (a tab bar, a section bar, the tab strip) cannot be reached whole: it is wider
// than the part of it its window shows.
std::optional<std::string> barFault(int width, int shownWidth);
// Why a bar's chosen tab is out of sight: less than all of it shows.
std::optional<std::string> chosenTabFault(int shownWidth, int wholeWidth);

// A text as a view placed it: the whole text, what it drew (the same, or elided with "…"),
// the width the whole text needs and the most the view could give it, and its tooltip.
// A view that paints the text itself (a badge, a chip, a count) says where and how large: its
// box in the view's coordinates (a scrolled view's: its viewport's), so its contrast is measured
// on what the view drew there.
struct TextBox {
    int x = 0, y = 0, width = 0, height = 0;
    double pixelSize = 13;
    bool bold = false;
};
struct PlacedText {
    std::string text;
    std::string shown;
    double needed = 0;
    double room = 0;
    std::string toolTip;
    std::optional<TextBox> box = std::nullopt;
};
// Why a bar's chosen tab is not whole: its title is cut (a tooltip does not excuse it: the
// chosen tab names the page it shows) or part of the tab is out of sight.
std::optional<std::string> chosenTabWholeFault(const PlacedText& title, int shownWidth, int wholeWidth);
// Why the text is cut: wider than its room, elided although it fits, or elided without its
// whole text as its tooltip. None when it reads in full (or elides on purpose, with the tooltip).
std::optional<std::string> textFault(const PlacedText&);

// A control as it is drawn: the commonest colour of its face and the colour of its title
// (the ink that stands out most from the face).
struct ControlLook {
    Color fill;
    Color ink;
};
// Why a disabled control reads as enabled: it keeps the coloured fill (the accent) of its
// enabled state, or its title stands out from its face about as much as the enabled one's does
// without losing its colour (a red title turned grey reads as off). A disabled control's title
// fades or greys, and its colour goes.
std::optional<std::string> disabledLookFault(const ControlLook& enabled, const ControlLook& disabled);
// Why a disabled control reads as more enabled than the others disabled beside it: its title's
// ink stands out from the window's surface by more than a fifth more than the faintest other
// disabled title's ink in the same window does (a brighter grey, taken for one to press).
// Measured on the surface, not on each face: a flat button's face is the surface itself.
std::optional<std::string> disabledAlikeFault(Color ink, Color faintestOtherInk, Color surface);
// The face of a disabled button the window draws itself (the prominent one, off): the text
// colour laid faintly over the surface, as light as the faces of the toolkit's disabled buttons,
// so the faded title stands out about as much as theirs and still reads.
Color disabledFace(Color text, Color surface, Appearance);
// How far a colour is from grey: its strongest channel less its weakest (0 … 255).
int chroma(Color);

// A text as a person sees it: the box it is drawn in, and the part of that box the window
// shows, inside every parent (a part scrolled out of a view that has a scroll bar to reach it
// counts as shown).
struct SeenText {
    std::string shown;   // as drawn: the whole text, or cut by the view with "…"
    int width = 0, height = 0;
    int seenWidth = 0, seenHeight = 0;
};
// Why a text is cut where a person cannot read on: part of its box is hidden by a parent or the
// window's edge. A text fits, wraps whole, or ends in the "…" its view put in, never hidden
// mid-word.
std::optional<std::string> cutFault(const SeenText&);

// A child as its holder lays it out: its span each way, and the span its holder shows of it
// (a pane's viewport that cannot scroll that way, or any other parent), in the same pixels.
struct PlacedChild {
    int left = 0, top = 0, right = 0, bottom = 0;
    int roomLeft = 0, roomTop = 0, roomRight = 0, roomBottom = 0;
};
// Why a child reaches past what holds it: a part of it (a field's edge, a button's end, a
// drop-down's arrow) lies outside where nothing brings it into sight.
std::optional<std::string> overflowFault(const PlacedChild&);

// A menu's header as the desktop style draws it: its title a margin in from the start, then a
// margin and a rule to a margin before the end. The width it takes: room for a rule of its own
// (`menuHeaderLeastRule`), so the rule neither runs back into the title nor past the menu's edge.
inline constexpr int menuHeaderMargin = 5;
inline constexpr int menuHeaderLeastRule = 12;
constexpr int menuHeaderWidth(int titleWidth)
{
    return titleWidth + 3 * menuHeaderMargin + menuHeaderLeastRule;
}

// Colours drawn in one appearance that belong only to the other: those of `other` that are
// not also among `own` (a colour both use, such as one that swaps roles, is no sign).
std::vector<Color> foreignColours(const std::vector<Color>& own, const std::vector<Color>& other);
// The colours the design gives an appearance: the theme's own (accent, text on the accent,
// canvas, surface, the git notice) and the named colours of Shade.
std::vector<Color> themeColours(Appearance);

// The colour that stands in `to` where `colour` stands in `from` (the light red for the dark
// red); none for a colour the design does not give `from`.
std::optional<Color> counterpart(Color colour, Appearance from, Appearance to);

// "#RRGGBB".
std::string hexName(Color);

} // namespace KelvorDesign
