#pragma once
// The answers of the close question, the alert shown while AppModel::closeTarget holds a tab
// with unsaved changes.
#include <memory>

namespace KelvorTrevix {

class AppModel;
class ItemTab;

enum class CloseAnswer { save, dontSave, cancel };

// Runs the answer for `tab`: Save saves it and closes it once it is clean (a tab without a
// place in a collection gets the save sheet and stays open), Don't Save closes it, Cancel
// empties closeQueue. Then the question ends here (closeTarget cleared) and
// AppModel::continueClosing() asks about the next queued tab, so the queue moves on whatever
// the window does after the answer. Main thread.
void answerCloseQuestion(AppModel&, const std::shared_ptr<ItemTab>& tab, CloseAnswer);

} // namespace KelvorTrevix
