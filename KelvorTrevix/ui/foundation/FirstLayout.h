#pragma once
// Showing a widget lays it out at once. Before its window's first show that is at a size the
// window never has, and the window's show lays it out again at its own.
#include <functional>

class QWidget;

namespace KelvorTrevix::ui {

// Runs `show`, which shows `page` (a stack's page going in or made current). Until the page's
// window has been shown, the page's layout is held meanwhile and waits for that show, which
// lays it out once; afterwards `show` just runs.
void showLaidOutWithWindow(QWidget* page, const std::function<void()>& show);

} // namespace KelvorTrevix::ui
