#pragma once
// A symbol drawn in one colour at any size: the window's text colour for the icon table, or a
// fixed colour for symbols on a coloured fill (a prominent button's accent), where the text
// colour would be lost.
#include <QColor>
#include <QIcon>

namespace KelvorTrevix::ui {

// The icon's shape in `colour`; disabled, at part strength.
QIcon tintedIcon(const QIcon&, const QColor& colour);

// The icon's shape in the application palette's text colour as it is at paint time (disabled
// and selected in theirs), as the icon table draws its symbols.
QIcon textTintedIcon(const QIcon&);

} // namespace KelvorTrevix::ui
