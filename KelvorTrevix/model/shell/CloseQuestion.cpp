/*
 * Carries out the user's answer for one tab, then ends the question and moves the queue on.
 * continueClosing() comes last, so that it finds closeTarget already cleared and, after a cancel,
 * closeQueue already empty.
 */
#include <KelvorTrevix/model/shell/CloseQuestion.h>

#include <KelvorTrevix/model/app/AppModel.h>

namespace KelvorTrevix {

void answerCloseQuestion(AppModel& model, const std::shared_ptr<ItemTab>& tab, CloseAnswer answer)
{
    const auto close = [&model, &tab] {
        if (const auto id = model.tabID(*tab))
            model.closeTab(*id, true);
    };
    switch (answer) {
    case CloseAnswer::save:
        model.saveTab(tab);
        // A saveTarget that is set means the tab still waits for a place to be saved in, and a
        // dirty tab has unsaved changes: closing in either case would lose them.
        if (!model.saveTarget.get() && !tab->isDirty())
            close();
        break;
    case CloseAnswer::dontSave:
        close();
        break;
    case CloseAnswer::cancel:
        model.closeQueue.set({});
        break;
    }
    // A question about another tab, set meanwhile, stays.
    if (model.closeTarget.get() == tab)
        model.closeTarget.set(nullptr);
    model.continueClosing();
}

} // namespace KelvorTrevix
