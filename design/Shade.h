#pragma once
#include <design/Appearance.h>
#include <design/Color.h>

#include <optional>

namespace KelvorDesign {

// A colour as the views name it: one of the desktop's standard named colours, a level of the
// text hierarchy, or the theme's accent. Qt-free, so the models can decide colours and tables
// can test them.
enum class Shade {
    // Standard named colours.
    green, orange, blue, purple, red, teal, pink, cyan, indigo, brown, white, clear,
    // The text hierarchy: the palette's text colour at decreasing strength.
    primary, secondary, tertiary,
    // KelvorTheme::accent.
    accent,
};

// The value of a named colour or of the accent in an appearance; none for the hierarchy
// levels, which follow the toolkit palette's text colour (see hierarchyOpacity).
std::optional<Color> fixedColor(Shade, Appearance);

// The opacity a hierarchy level lays over the palette's text colour; 1 for every other shade.
double hierarchyOpacity(Shade);

// The tone of a banner: a warning, an error, or good news.
enum class BannerTone { warn, bad, ok };
// The wash a banner of a tone lays over the surface (a colour with its opacity). The symbols
// of a warning and an error, orange and red, are close: the warning's wash is a yellow and the
// error's a deeper red, so the two tell apart at a glance in both appearances.
Color bannerWash(BannerTone, Appearance);

} // namespace KelvorDesign
