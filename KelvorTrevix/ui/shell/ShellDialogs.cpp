/*
 * Turns the pending questions and notices of the model, the quit delegate and the updater into
 * dialogs over a window. registerWindowDialogs ties each observed value to a builder in the
 * Presenter. Builders usually take their wording as an AlertText and hand it to shellAlert, which
 * joins its buttons to answers by position; the rename question builds its own dialog because it
 * needs a text field. An answer then calls back into the model or the delegate, both held by
 * reference, so they must outlive the registered builders and any dialog still open.
 */
#include <KelvorTrevix/ui/shell/ShellDialogs.h>

#include <KelvorTrevix/model/app/AppDelegate.h>
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/Space.h>
#include <KelvorTrevix/model/shell/CloseQuestion.h>
#include <KelvorTrevix/model/shell/UpdateController.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace KelvorTrevix::ui {
namespace {

using ModelRole = KelvorTrevix::AlertButton::Role;

// The rename alert: a name field under the title; Return renames, Escape cancels.
QDialog* renameDialog(QWidget* window, AppModel& model, const PendingEdit& edit)
{
    const AlertText text = renameAlert(model.renameNote(edit));
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("alert.renameTarget"));
    dialog->setWindowTitle(QString::fromStdString(text.title));
    dialog->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(10);
    auto* title = new QLabel(QString::fromStdString(text.title), dialog);
    // QLabel guesses the format by default, so a text with tags in it would be drawn as rich text;
    // plain text shows it literally.
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    if (!text.message.empty()) {
        auto* note = new QLabel(QString::fromStdString(text.message), dialog);
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    // The name as it came, perhaps from a teammate's file: its invisible and bidi characters
    // show as marks, and those the user leaves alone are kept.
    auto exact = std::make_shared<std::string>(edit.name);
    auto* field = new QLineEdit(dialog);
    // The string is shared by the field's helpers and the accept handler, so it lives as long as
    // any of them. The field's visible text may contain marks, which is why the rename reads this
    // string and not field->text().
    showMarked(field, *exact);
    followEveryChange(field, exact);
    copyExactText(field, [exact] { return *exact; });
    field->setObjectName(QStringLiteral("alert.renameTarget.name"));
    field->setPlaceholderText(QString::fromStdString(renamePlaceholder()));
    field->setMinimumWidth(280);
    field->selectAll();
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    // Button 0 of the rename text must be the renaming one and button 1 the cancelling one; at()
    // throws if the text has fewer.
    QPushButton* rename = buttons->addButton(QString::fromStdString(text.buttons.at(0).title), QDialogButtonBox::AcceptRole);
    rename->setObjectName(QStringLiteral("alert.renameTarget.rename"));
    rename->setDefault(true);
    QPushButton* cancel = buttons->addButton(QString::fromStdString(text.buttons.at(1).title), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("alert.renameTarget.cancel"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, exact, &model] {
        // The target is read again at the moment of accepting. If it has been cleared meanwhile,
        // nothing is renamed and the dialog just closes; otherwise only its name is replaced
        // before it is applied.
        if (auto target = model.renameTarget.get()) {
            target->name = *exact;
            model.applyRename(*target);
        }
        dialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return dialog;
}

} // namespace

// Answer i belongs to button i of the text, and nothing checks that they match: reordering the
// buttons in a text without reordering the answers puts an action under the wrong title. Surplus
// answers are ignored. With three buttons and two answers, the third button is named "button2" and
// gets no action.
QDialog* shellAlert(QWidget* window, const std::string& name, const AlertText& text,
                    std::vector<std::pair<std::string, std::function<void()>>> answers)
{
    std::vector<ui::AlertButton> buttons;
    bool defaultTaken = false;
    for (std::size_t index = 0; index < text.buttons.size(); ++index) {
        const auto& button = text.buttons[index];
        ui::AlertButton made;
        made.name = index < answers.size() ? answers[index].first : "button" + std::to_string(index);
        made.text = QString::fromStdString(button.title);
        if (index < answers.size())
            made.answer = answers[index].second;
        switch (button.role) {
        case ModelRole::none:
            made.role = ui::AlertButton::Role::accept;
            // Only the first button without a special role becomes the default. For the roles
            // none, none, cancel the flags are true for the first and untouched or false for the
            // rest; a text with only destructive and cancel buttons gets no default here.
            made.isDefault = !defaultTaken;
            defaultTaken = true;
            break;
        case ModelRole::destructive:
            made.role = ui::AlertButton::Role::destructive;
            break;
        case ModelRole::cancel:
            made.role = ui::AlertButton::Role::cancel;
            break;
        }
        buttons.push_back(std::move(made));
    }
    return makeAlert(window, name, QString::fromStdString(text.title), QString::fromStdString(text.message), std::move(buttons));
}

void registerWindowDialogs(Presenter& presenter, AppModel& model, AppDelegate& delegate, UpdateController* updates)
{
    // Window dialogs.
    presenter.add<ItemTab>("closeTarget", model.closeTarget, [&model](const std::shared_ptr<ItemTab>& tab, QWidget* window) {
        // Makes one handler per choice: answer(CloseAnswer::save) returns a function that later
        // calls answerCloseQuestion with save. Each handler holds the tab's shared pointer, so the
        // tab stays alive until the alert lets go of it.
        const auto answer = [&model, tab](CloseAnswer answer) { return [&model, tab, answer] { answerCloseQuestion(model, tab, answer); }; };
        return shellAlert(window, "closeTarget", closeAlert(tab->name().get()),
                          {{"save", answer(CloseAnswer::save)},
                           {"dontSave", answer(CloseAnswer::dontSave)},
                           {"cancel", answer(CloseAnswer::cancel)}});
    });
    // Cancel also reports to the delegate here, instead of having an empty answer, so the delegate
    // hears of each of the three choices.
    presenter.add<QuitQuestion>("quitQuestion", model.quitQuestion, [&delegate](const QuitQuestion& question, QWidget* window) {
        return shellAlert(window, "quitQuestion", quitAlert(question),
                          {{"saveAll", [&delegate] { delegate.answerQuitQuestion(QuitAnswer::saveAll); }},
                           {"quitWithoutSaving", [&delegate] { delegate.answerQuitQuestion(QuitAnswer::quitWithoutSaving); }},
                           {"cancel", [&delegate] { delegate.answerQuitQuestion(QuitAnswer::cancel); }}});
    });
    // Cancel comes first and is the default: Return never stops git.
    presenter.add("stopGitQuestion", delegate.stopGitQuestion, [&delegate](QWidget* window) {
        // Calls makeAlert directly because shellAlert never makes a cancel button the default. The
        // text must list cancel first and stop second.
        const AlertText text = stopGitAlert();
        return makeAlert(window, "stopGitQuestion", QString::fromStdString(text.title), QString::fromStdString(text.message),
                         {{"cancel", QString::fromStdString(text.buttons.at(0).title), ui::AlertButton::Role::cancel,
                           [&delegate] { delegate.answerStopGitQuestion(false); }, true},
                          {"stop", QString::fromStdString(text.buttons.at(1).title), ui::AlertButton::Role::destructive,
                           [&delegate] { delegate.answerStopGitQuestion(true); }}});
    });
    presenter.add<PendingEdit>("renameTarget", model.renameTarget, [&model](const PendingEdit& edit, QWidget* window) {
        return renameDialog(window, model, edit);
    });
    presenter.add<PendingEdit>("deleteTarget", model.deleteTarget, [&model](const PendingEdit& edit, QWidget* window) {
        const AlertText text = deleteAlert(edit, model.space.get().files.has_value(), model.deleteNote(edit));
        std::vector<std::pair<std::string, std::function<void()>>> answers;
        // Answers are derived from the text's own buttons, so they stay in step with its order:
        // destructive then cancel gives "delete", "cancel". Every button whose role is not cancel
        // deletes, so an additional choice needs its own branch. The edit is copied, so the item
        // deleted is the one the alert asked about.
        for (const auto& button : text.buttons) {
            if (button.role == ModelRole::cancel)
                answers.push_back({"cancel", {}});
            else
                answers.push_back({"delete", [&model, edit] { model.applyDelete(edit); }});
        }
        return shellAlert(window, "deleteTarget", text, std::move(answers));
    });
    presenter.add<std::string>("errorMessage", model.errorMessage, [](const std::string& message, QWidget* window) {
        return shellAlert(window, "errorMessage", errorAlert(message), {{"ok", {}}});
    });

    // Space alerts.
    presenter.add<DiskQuestion>("diskQuestion", model.diskQuestion, [&model](const DiskQuestion& question, QWidget* window) {
        // True keeps the version in the tab, false takes the one on disk. The question is not
        // handed back, so the model answers from its own state.
        return shellAlert(window, "diskQuestion", diskAlert(question),
                          {{"keep", [&model] { model.answerDiskQuestion(true); }},
                           {"useDisk", [&model] { model.answerDiskQuestion(false); }}});
    });
    presenter.add<Space>("switchTarget", model.switchTarget, [&model](const Space& target, QWidget* window) {
        // The flag given to openSpace is the only difference between the two answers: true for
        // save, false for not saving. An empty answer leaves the cancel button without a call into
        // the model.
        return shellAlert(window, "switchTarget", switchSpaceAlert(target),
                          {{"save", [&model, target] { model.openSpace(target, true); }},
                           {"dontSave", [&model, target] { model.openSpace(target, false); }},
                           {"cancel", {}}});
    });
    presenter.add<Space>("missingSpace", model.missingSpace, [&model](const Space& missing, QWidget* window) {
        return shellAlert(window, "missingSpace", missingSpaceAlert(missing),
                          {{"locate", [&model, missing] { model.locateSpaceFolder(missing); }},
                           {"remove",
                            [&model, missing] {
                                // Compared when the button is pressed, not when the alert is
                                // built, so a space that has become the current one by then stays
                                // in the list.
                                if (missing == model.space.get())
                                    return;
                                // The stored list changes first, because the next line reads it
                                // back to publish teamSpaces; in the opposite order observers
                                // would still be given the removed space.
                                Space::removeTeamSpace(missing.id, model.defaults());
                                model.teamSpaces.set(Space::teamSpaces(model.defaults()));
                            }},
                           {"cancel", {}}});
    });

    // The updater is optional: with a null pointer no notice is registered, and the other dialogs
    // work the same.
    if (updates) {
        presenter.add<std::string>("updateNotice", updates->notice, [](const std::string& notice, QWidget* window) {
            // Borrows the error alert's buttons, so a change to their number or order also affects
            // this notice; its single answer goes with the first of them.
            return shellAlert(window, "updateNotice", AlertText {UpdateController::noticeTitle(), notice, errorAlert("").buttons},
                              {{"ok", {}}});
        });
    }
}

} // namespace KelvorTrevix::ui
