// The questions whose answer throws work away, as the main window shows them: Return never
// takes the destructive answer, Escape gives up, and where only Cancel stands against the
// destructive button, Cancel comes first and is the default.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/TermsAcceptance.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/git/GitSheets.h>
#include <KelvorTrevix/ui/git/UncommittedChangesPage.h>
#include <KelvorTrevix/ui/shell/MainWindow.h>
#include <KelvorTrevix/ui/shell/Shell.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;
using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;

namespace {

// Raises questions that can throw work away and answers them by key or by closing the box, over a
// real application model and shell. The table from cases() gives each question the object names of
// its box and buttons and a function that raises it, through the model or directly on the window.
// The first test runs each row once with Return and once with Escape in the same window, so it
// clears the model's leftovers after each round. The second checks that one cancelled question
// ends a whole run of closing tabs.
class DestructiveAlerts : public Testing::GuiTest {
public:
    void SetUp() override
    {
        terms = std::make_shared<TermsAcceptance>(stage.defaults());
        // Set before the model receives the object, so the application starts with the terms
        // already accepted.
        terms->isAccepted = true;
        AppModel::Services services {stage.executor(), stage.defaults()};
        model = std::make_unique<AppModel>(std::move(services), stage.space(), stage.files(), terms);
        ui::Shell::Options options;
        // These hooks do nothing, so an exit or a link that the shell passes to them neither ends
        // the test process nor starts a browser.
        options.exit = [](int) { };
        options.openURL = [](const std::string&) { return true; };
        shell = std::make_unique<ui::Shell>(*model, stage.defaults(), std::move(options));
        shell->start();
        stage.settle();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use window()
        // without checking it for null.
        ASSERT_TRUE(Testing::waitFor([&] { return shell->mainWindow() && shell->mainWindow()->isVisible(); }, 3s));
    }

    void TearDown() override
    {
        // The shell was built on a reference to the model, so it has to go first. The stage
        // outlives both and then settles what they left behind.
        shell.reset();
        model.reset();
        stage.settle();
    }

    QWidget* window() { return shell->mainWindow(); }

    std::shared_ptr<RequestTab> changedTab(const std::string& name)
    {
        openNewRequestTab(*model);
        auto tab = model->selectedTab()->requestTab();
        tab->name().set(name);
        // This is a copy; the edit reaches the tab only through the set below.
        auto request = tab->request.get();
        request.url = TrevixKit::RequestURL("https://api.example.test/" + name);
        tab->request.set(request);
        return tab;
    }

    // The message box on screen over the main window with that object name.
    QMessageBox* shown(const QString& name)
    {
        QMessageBox* found = nullptr;
        // The name alone isn't enough, because a box answered in an earlier round may still exist
        // as a hidden child. After three seconds without a visible one the result is null, which
        // callers must check.
        Testing::waitFor([&] {
            for (auto* box : window()->findChildren<QMessageBox*>(name))
                if (box->isVisible())
                    found = box;
            return found != nullptr;
        }, 3s);
        return found;
    }

    // Declared first so that it is destroyed last, after the model and the shell built on its
    // executor, defaults and files.
    Stage stage;
    std::shared_ptr<TermsAcceptance> terms;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ui::Shell> shell;
};

// One row of the table. Where byDefault equals cancel, the test also checks the order of the
// buttons and the focus.
struct Case {
    const char* title;
    QString alert;        // the box's object name
    QString destructive;  // its destructive button
    QString cancel;
    QString byDefault;    // the button Return presses
    // Opens the question over the window.
    std::function<void(DestructiveAlerts&)> open;
};

PendingEdit deletion(PendingEdit::Target target, std::string name)
{
    PendingEdit edit;
    edit.target = std::move(target);
    edit.name = std::move(name);
    return edit;
}

std::vector<Case> cases()
{
    // Turns a function that only makes a dialog into one that shows it. The inner lambda copies
    // make because it runs long after this call has returned. open() returns at once, where exec()
    // would block before the test could press a key, and the attribute lets the dialog delete
    // itself once closed.
    const auto openOwn = [](std::function<QDialog*(QWidget*)> make) {
        return [make](DestructiveAlerts& test) {
            QDialog* dialog = make(test.window());
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        };
    };
    return {
        {"deleting an item", "alert.deleteTarget", "alert.deleteTarget.delete", "alert.deleteTarget.cancel",
         "alert.deleteTarget.cancel",
         [](DestructiveAlerts& test) { test.model->deleteTarget.set(deletion(PendingEdit::ItemTarget {"c-1", "r-1"}, "List orders")); }},
        {"deleting a collection", "alert.deleteTarget", "alert.deleteTarget.delete", "alert.deleteTarget.cancel",
         "alert.deleteTarget.cancel",
         [](DestructiveAlerts& test) { test.model->deleteTarget.set(deletion(PendingEdit::CollectionTarget {"c-1"}, "Orders")); }},
        {"deleting a branch that holds work", "alert.deleteBranch", "alert.deleteBranch.delete", "alert.deleteBranch.cancel",
         "alert.deleteBranch.cancel", openOwn([](QWidget* window) {
             return makeDeleteBranchAlert(nullptr, GitModel::BranchDeletion {"feature", "It holds 2 changes and 1 commit.", true}, window);
         })},
        {"deleting a merged branch", "alert.deleteBranch", "alert.deleteBranch.delete", "alert.deleteBranch.cancel",
         "alert.deleteBranch.cancel", openOwn([](QWidget* window) {
             // A box with no text about lost work must still lead with Cancel, like the one above.
             return makeDeleteBranchAlert(nullptr, GitModel::BranchDeletion {"merged", "", false}, window);
         })},
        {"discarding a change", "alert.discard", "alert.discard.confirm", "alert.discard.cancel", "alert.discard.cancel",
         [](DestructiveAlerts& test) {
             ChangeRow row;
             row.id = "r-1";
             row.kind = ChangeRow::Kind::request;
             row.name = "List orders";
             confirmRowDiscard(test.window(), nullptr, row);
         }},
        // Where a safe answer is the default, it stays so; the destructive one still never is.
        {"closing a changed tab", "alert.closeTarget", "alert.closeTarget.dontSave", "alert.closeTarget.cancel",
         "alert.closeTarget.save",
         [](DestructiveAlerts& test) {
             const auto tab = test.changedTab("Orders");
             test.model->closeTab(*test.model->tabID(*tab), false);
         }},
        {"quitting with changed tabs", "alert.quitQuestion", "alert.quitQuestion.quitWithoutSaving", "alert.quitQuestion.cancel",
         "alert.quitQuestion.saveAll",
         [](DestructiveAlerts& test) {
             test.changedTab("Orders");
             // The question is set directly on the model, so the box appears without a real quit
             // under way.
             test.model->quitQuestion.set(QuitQuestion {KelvorPlatform::UUID::random(), {"Orders"}});
         }},
    };
}

QPushButton* button(QMessageBox* box, const QString& name)
{
    return box->findChild<QPushButton*>(name);
}

// The key goes where the user's key would: the box's focused button, else the box.
QAbstractButton* press(QMessageBox* box, Qt::Key key)
{
    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
    // The key can close the box and so delete it; the guarded pointer then turns null and the
    // caller gets null instead of a read of freed memory.
    QPointer<QMessageBox> alive = box;
    QTest::keyClick(target, key);
    return alive ? alive->clickedButton() : nullptr;
}

} // namespace

TEST_F(DestructiveAlerts, ReturnNeverDestroysAndEscapeCancels)
{
    for (const Case& row : cases()) {
        SCOPED_TRACE(row.title);
        // The question is raised afresh for each key, since the first answer closes its box.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            row.open(*this);
            stage.settle();
            QMessageBox* box = shown(row.alert);
            ASSERT_NE(box, nullptr);
            QPushButton* destructive = button(box, row.destructive);
            QPushButton* cancel = button(box, row.cancel);
            ASSERT_TRUE(destructive && cancel);
            EXPECT_FALSE(destructive->isDefault());
            ASSERT_NE(box->defaultButton(), nullptr);
            EXPECT_EQ(box->defaultButton()->objectName(), row.byDefault);
            if (row.byDefault == row.cancel) {
                // Cancel leads the row, left of the destructive button.
                EXPECT_LT(cancel->mapTo(box, QPoint()).x(), destructive->mapTo(box, QPoint()).x());
                // A focused push button takes Return itself, so being the default isn't enough:
                // Cancel must hold the focus too.
                EXPECT_EQ(box->focusWidget(), cancel);
            }
            QAbstractButton* clicked = press(box, key);
            ASSERT_NE(clicked, nullptr);
            // Escape gives Cancel in each row, while Return follows the row: for a changed tab it
            // presses Save, for a deletion Cancel.
            EXPECT_EQ(clicked->objectName(), key == Qt::Key_Escape ? row.cancel : row.byDefault);
            stage.settle();
            EXPECT_FALSE(box->isVisible());
            // The quit and close questions' defaults save; the next row starts clean.
            model->saveTarget.set(std::nullopt);
            model->errorMessage.set(std::nullopt);
            model->closeQueue.set({});
            for (const auto& tab : model->dirtyTabs())
                model->closeTab(*model->tabID(*tab), true);
            stage.settle();
        }
    }
}

TEST_F(DestructiveAlerts, ClosingTheBoxFromTheWindowManagerAnswersCancel)
{
    auto first = changedTab("First");
    auto second = changedTab("Second");
    openNewRequestTab(*model);
    // The fresh tab is selected, so the other two, both changed, are to be closed, and the first
    // question comes up while work is still queued.
    model->closeOtherTabs(model->selectedTabID.get().value());
    stage.settle();
    QMessageBox* box = shown("alert.closeTarget");
    ASSERT_NE(box, nullptr);
    // No button is pressed here: QMessageBox answers a close event with its escape button, which
    // has to be Cancel.
    box->close();
    stage.settle();
    EXPECT_FALSE(model->closeTarget.get());
    // Cancel must drop the whole queue. If it only skipped one tab, the question for the other
    // would follow.
    EXPECT_TRUE(model->closeQueue->empty());
    // The two changed tabs and the fresh one are all still open.
    EXPECT_EQ(model->tabs->size(), 3u);
}
