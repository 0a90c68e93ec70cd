#pragma once
// The theme's Qt-free colours resolved against a widget's palette. Views call these while they
// paint, so a palette change (light to dark) repaints them without any rebuilt widget.
#include <design/KelvorTheme.h>
#include <design/Shade.h>

#include <QColor>
#include <QFont>
#include <QPalette>

namespace KelvorTrevix::ui {

// Dark when the palette's window colour has a lightness under 128.
KelvorDesign::Appearance appearanceOf(const QPalette&);

QColor qColor(KelvorDesign::Color);
QColor themeColor(const KelvorDesign::DynamicColor&, const QPalette&);
// A named colour, the accent, or a level of the text hierarchy over the palette's text colour.
QColor shadeColor(KelvorDesign::Shade, const QPalette&);
// The background of text fields and the thin lines between areas.
QColor textBackgroundColor(const QPalette&);
QColor separatorColor(const QPalette&);
// A coloured text on a wash of colour (a status chip, a badge, a struck-out old value): the ink
// made just deep enough (light) or bright enough (dark) to read on the wash, whether the wash
// lies over the window or over a text field.
QColor inkOnWash(const QColor& ink, const QColor& wash, const QPalette&);
// A coloured text drawn straight on the window (a count, a method's name): its colour made to
// read on the surface and the tab strip's canvas.
QColor readableOnSurfaces(const QColor& ink, const QPalette&);
// A text of a switched-off row: faded, yet just strong enough to read on the text fields and
// the window.
QColor switchedOffInk(const QColor& ink, const QPalette&);

// The interface font at a size in logical pixels (the sizes the design gives), HiDPI-safe.
QFont systemFont(qreal size, QFont::Weight = QFont::Normal, bool monospaced = false);
// Named sizes of the interface font.
QFont captionFont();    // 10
QFont calloutFont();    // 12
QFont headlineFont();   // 13, bold

} // namespace KelvorTrevix::ui
