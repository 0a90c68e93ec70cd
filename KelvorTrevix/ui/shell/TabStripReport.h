#pragma once
// For the whole-flow tests: with KT_REPORT_TAB_STRIP naming a file, where the chosen tab lies in
// the tab strip is written there after each change (and, last on the line, the chosen tab's
// id), so a test reads what a person sees without reading pixels.
class QWidget;

namespace KelvorTrevix::ui {

// Watches the tab strip of `window` when KT_REPORT_TAB_STRIP is set; does nothing otherwise.
void reportTabStripIfAsked(QWidget* window);

} // namespace KelvorTrevix::ui
