#pragma once
// Pages that answer window keys themselves (Ctrl+S, Ctrl+Return) so they work on their own, in
// tests and scenes. Inside a window whose menus carry the same key, Qt would find two owners and
// answer neither, so each time the page is shown its own shortcut stands down for the window's.
class QWidget;

namespace KelvorTrevix::ui {

// main thread; call once, after the page's QShortcut children exist.
void yieldShortcutsToWindowActions(QWidget* page);

} // namespace KelvorTrevix::ui
