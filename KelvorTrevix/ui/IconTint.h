#pragma once
// A symbol drawn in one fixed colour at any size, for symbols on a coloured fill (a prominent
// button's accent), where the window's text colour that the icon table uses would be lost.
#include <QColor>
#include <QIcon>

namespace KelvorTrevix::ui {

// The icon's shape in `colour`; disabled, at part strength.
QIcon tintedIcon(const QIcon&, const QColor& colour);

} // namespace KelvorTrevix::ui
