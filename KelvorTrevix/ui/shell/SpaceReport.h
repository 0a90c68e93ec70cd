#pragma once
// For the window benchmark: with KT_REPORT_SPACE naming a file, what the window holds of the open
// space is written there as it changes, so a run ends when the window shows a result rather
// than when the disk has it. One line, saved over the file:
//   space <id> collections <n> requests <n> named <n> commit <n> oldest <x> <y> changes <n>
// "named" counts the items called KT_REPORT_SPACE_NAME; "commit" is the number of rows the
// shown commit page lists (-1 without one); "oldest" where, in the window, the Changes panel
// shows the oldest commit it lists (-1 -1 when it shows none); "changes" how many change rows
// the sidebar's Changes button counts (0 when it shows no badge).
class QWidget;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

// Does nothing unless KT_REPORT_SPACE is set.
void reportSpaceIfAsked(AppModel& model, QWidget* window);

} // namespace KelvorTrevix::ui
