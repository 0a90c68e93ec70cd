#pragma once
// A sheet or an alert over a window is drawn on the window's own surface: without an edge of
// its own it reads as part of the window (its buttons as the sidebar's, the window's texts as cut
// by it). Once installed, every dialog that belongs to a window draws a ring in the text colour
// at part strength along its border, above its children, in both appearances.
class QApplication;

namespace KelvorTrevix::ui {

// Installs the application-wide filter that gives every window's dialog its edge. Once, at start.
void drawSheetEdges(QApplication&);

} // namespace KelvorTrevix::ui
