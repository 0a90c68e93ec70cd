#pragma once
// The window's colours: the desktop's palette with the theme's surface as the window colour,
// so every window, sheet and pane is drawn on one surface, not on the desktop's grey in some
// places and the theme's in others.
#include <QPalette>

class QApplication;

namespace KelvorTrevix::ui {

// The desktop's palette with the window colour (and the colour of panes drawn on it) taken
// from the theme's surface of the desktop's appearance, told by its text colour.
QPalette themedPalette(const QPalette& desktop);

// Sets the themed palette on the application and keeps it themed when the desktop changes
// between light and dark.
void followThemedPalette(QApplication&);

} // namespace KelvorTrevix::ui
