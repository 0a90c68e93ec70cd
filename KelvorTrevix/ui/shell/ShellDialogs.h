#pragma once
// The main window's questions: the window dialogs (close, quit, rename, delete, error) and the
// space alerts (disk, switch, missing folder), each shown by the window's presenter while its
// model property holds a question.
#include <KelvorTrevix/model/shell/ShellTexts.h>

#include <functional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace KelvorTrevix {
class AppDelegate;
class UpdateController;
}

namespace KelvorTrevix::ui {

class Presenter;

// An alert from the model's texts; `answers` follow its buttons, named `names` in the same order
// (objectName "alert.<name>.<button>"). The first button without a role is the default.
QDialog* shellAlert(QWidget* window, const std::string& name, const AlertText& text,
                    std::vector<std::pair<std::string, std::function<void()>>> answers);

// Registers every question of the main window in the order the window asks them. `delegate`
// answers the quit question; `updates` (optional) brings the update notice.
void registerWindowDialogs(Presenter&, AppModel&, AppDelegate&, UpdateController* updates = nullptr);

} // namespace KelvorTrevix::ui
