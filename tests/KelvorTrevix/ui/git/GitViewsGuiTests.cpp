// The git sheets over a real git model: a repository with a bare remote in a temporary home,
// the window's presenter showing each sheet from the model's properties.
#include "../support/GuiTesting.h"
#include "GitHome.h"

#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/ui/foundation/Foundation.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/git/ChangeRows.h>
#include <KelvorTrevix/ui/git/ChangesPanel.h>
#include <KelvorTrevix/ui/shared/ElidedLabel.h>
#include <KelvorTrevix/ui/git/ConflictsPage.h>
#include <KelvorTrevix/ui/git/GitSheets.h>
#include <KelvorTrevix/ui/git/GitToolbar.h>
#include <KelvorTrevix/ui/git/HistoryPages.h>
#include <QListWidget>
#include <KelvorTrevix/ui/git/UncommittedChangesPage.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <design/KelvorTheme.h>
#include <tests/support/SilentGitServer.h>

#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <cstdlib>
#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::TempFolder;
using Testing::waitUntil;
namespace fs = std::filesystem;

namespace {

// A main window's presenter over the git model of a team space kept in a real repository.
class GitViewsSheets : public GuiTest {
protected:
    // The order matters: the git factory goes in before the application model is built, the
    // repository is made in the folder that model uses, and the sheets are registered before the
    // git model opens the space. Each test then starts on main, level with its remote, with one
    // commit named Start.
    void SetUp() override
    {
        home = tempHome.path();
        KtTest::writeGitHome(home);
        remote = home / "remote.git";
        fs::create_directories(remote);
        KtTest::homeGit(home, remote, "init -q --bare -b main");

        // The application's own space folder is the work tree, so the application model and
        // the git model see the same items.
        TrevixKit::Item request("Get user", TrevixKit::Request("GET", "https://example.test/users"));
        // A fixed id, so that the tests can name this item in pages, panel rows and the set of
        // included changes.
        request.id = "r1";
        stage.seed(TrevixKit::Collection("Shop", {request}, "c1"));
        // Set before the first call of stage.model(), since the factory has to be in place when
        // the services are used. The assertion on git just after that call shows that the factory
        // ran.
        stage.tweak = [this](AppModel::Services& services) {
            services.makeGit = [this](AppModel& app) {
                GitModel::Options options;
                options.environment = KtTest::gitHomeEnvironment(home);
                // The fixture keeps its own reference to the model, while the application gets a
                // link to it. The tests can so drive and read the same model that the widgets
                // watch.
                git = GitModel::create(app, std::move(options));
                return std::make_shared<GitModelLink>(git);
            };
        };
        stage.model();
        ASSERT_TRUE(git);
        folder = stage.space().path;
        space = Space {"5b7e1c7a-0c1e-4d0e-9a51-8f1d2f3e4a10", folder.string(), std::nullopt};
        KtTest::homeGit(home, folder, "init -q -b main");
        KtTest::homeGit(home, folder, "add -A");
        KtTest::homeGit(home, folder, "commit -q -m Start");
        KtTest::homeGit(home, folder, "remote add origin '" + remote.string() + "'");
        // With -u, main follows origin/main, which gives git something to count commits ahead and
        // behind against.
        KtTest::homeGit(home, folder, "push -q -u origin main");

        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        stage.context().window = window.get();
        presenter = new Presenter(window.get());
        stage.context().presenter = presenter;
        registerGitSheets(*presenter, stage.context());
        window->show();
        git->open(space);
        // A state of ready is not enough for the tests that read branches, so the list of branches
        // has to be filled too.
        ASSERT_TRUE(waitUntil(stage, [&] { return git->state.get() == GitModel::State::ready && !git->branches->empty(); }));
    }

    // Waits in real time while the virtual clock moves (the model's debounced reads).
    QDialog* shown(const std::string& name)
    {
        // The result of the wait is dropped on purpose: after a timeout the next line returns
        // null, and the caller's assertion reports it. The name is compared as well, so a
        // different sheet that happens to be open is not taken for the one asked for.
        waitUntil(stage, [&] { return presenter->currentName() == name && presenter->current(); });
        return presenter->currentName() == name ? presenter->current() : nullptr;
    }

    // Finds a descendant by its object name, as a QPushButton unless another type is given. A null
    // parent or a name not found fails the test but still returns null, so a caller that goes on
    // to use the result relies on the child being there.
    template<class T = QPushButton>
    T* child(QWidget* parent, const char* name)
    {
        auto* found = parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_TRUE(found) << name;
        return found;
    }

    // The file in the space that holds a text, found by content.
    fs::path fileHolding(const std::string& text) const
    {
        // Walks the work tree and returns the first regular file with the text in it. Git's own
        // folder is skipped, so a match is a file of the space and not something git stores. With
        // no match the path is empty, which callers compare against or test with empty().
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file() || entry.path().string().find("/.git/") != std::string::npos)
                continue;
            std::ifstream in(entry.path());
            std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (content.find(text) != std::string::npos)
                return entry.path();
        }
        return {};
    }
    // Rewrites the first occurrence of a text and leaves the others. The text must be in the file:
    // find would otherwise give npos, and replace throws for a position past the end.
    void replaceInFile(const fs::path& file, const std::string& from, const std::string& to) const
    {
        std::ifstream in(file);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Closed before the same file is opened again and truncated for writing.
        in.close();
        content.replace(content.find(from), from.size(), to);
        std::ofstream(file, std::ios::trunc) << content;
    }

    // Members are destroyed in reverse order, so the window goes first, then the fixture's
    // reference to the git model, then the stage. The temporary home, declared first, outlives
    // them all, and the repository's folder with it.
    TempFolder tempHome;
    fs::path home, remote, folder;
    Space space;
    Stage stage;
    std::shared_ptr<GitModel> git;
    std::unique_ptr<QWidget> window;
    Presenter* presenter = nullptr;
};

} // namespace

TEST_F(GitViewsSheets, NewBranchShowsRefusalsThenCreatesTheBranch)
{
    // The sheet is opened as the application opens it, by setting the model's property. The
    // presenter reacts to the change, and the property stays true for as long as the sheet is
    // wanted.
    git->showsNewBranch.set(true);
    auto* sheet = shown("showsNewBranch");
    ASSERT_TRUE(sheet);
    auto* name = child<QLineEdit>(sheet, "branch.name");
    EXPECT_EQ(name->text(), "feature/");
    EXPECT_EQ(child<QLabel>(sheet, "branch.explanation")->text(),
              "Starts from main. It stays on this computer until you publish it.");

    // The untouched start is no branch name: the red line says so and the sheet stays.
    child(sheet, "branch.create")->click();
    auto* problem = child<QLabel>(sheet, "branch.problem");
    // The label exists from the start but is hidden, so the wait is for it to show and not for it
    // to be created.
    ASSERT_TRUE(waitUntil(stage, [&] { return !problem->isHidden(); }));
    EXPECT_EQ(problem->text(), "Git doesn’t accept this name. Use letters, numbers, - and /, without spaces.");
    EXPECT_TRUE(git->showsNewBranch.get());

    // The spaces around the name are dropped before the check: what is refused is main, which
    // exists, and not a name with spaces in it. The same label changes its text, so the wait
    // compares the words.
    name->setText("  main ");
    child(sheet, "branch.create")->click();
    ASSERT_TRUE(waitUntil(stage, [&] { return problem->text() == "A branch with this name already exists."; }));

    // Return in the field creates, as the button does.
    name->setText("feature/returns");
    QTest::keyClick(name, Qt::Key_Return);
    // The model's status is read from the repository, so this waits until the new branch is
    // checked out and not just until the sheet closes.
    ASSERT_TRUE(waitUntil(stage, [&] { return git->status->branch == std::optional<std::string>("feature/returns"); }));
    EXPECT_FALSE(git->showsNewBranch.get());
    EXPECT_FALSE(presenter->current());
    // Asks git itself, so the check doesn't rest on the model's own view. The newline is part of
    // git's output.
    EXPECT_EQ(KtTest::homeGit(home, folder, "branch --show-current"), "feature/returns\n");
}

TEST_F(GitViewsSheets, DeleteAlertCancelKeepsTheBranchDeleteRemovesIt)
{
    // Gives feature/old a commit that main lacks, then goes back to main, since git doesn't delete
    // the branch that is checked out.
    KtTest::homeGit(home, folder, "branch feature/old");
    KtTest::homeGit(home, folder, "checkout -q feature/old");
    std::ofstream(folder / "notes.txt") << "left here\n";
    KtTest::homeGit(home, folder, "add notes.txt");
    KtTest::homeGit(home, folder, "commit -q -m Local");
    KtTest::homeGit(home, folder, "checkout -q main");

    // The last value picks the wording of the button: true gives "Delete Anyway" here, false gives
    // "Delete" further down. The explanation is handed in ready-made by the test.
    git->deleteRequest.set(GitModel::BranchDeletion {"feature/old", "1 commit that isn’t on the server will be lost.", true});
    auto* alert = shown("deleteRequest");
    ASSERT_TRUE(alert);
    EXPECT_EQ(child(alert, "alert.deleteBranch.delete")->text(), "Delete Anyway");
    child(alert, "alert.deleteBranch.cancel")->click();
    ASSERT_TRUE(waitUntil(stage, [&] { return !presenter->current(); }));
    // Cancel has to clear the request too. The property is what shows the alert, and the second
    // half of the test sets it again to open a new one.
    EXPECT_FALSE(git->deleteRequest.get());
    // Git prints the name of a matching branch and nothing when there is none, so a text that
    // isn't empty proves that the branch is still there.
    EXPECT_NE(KtTest::homeGit(home, folder, "branch --list feature/old"), "");

    git->deleteRequest.set(GitModel::BranchDeletion {"feature/old", "It was never published.", false});
    alert = shown("deleteRequest");
    ASSERT_TRUE(alert);
    auto* remove = child(alert, "alert.deleteBranch.delete");
    EXPECT_EQ(remove->text(), "Delete");
    remove->click();
    // The notice appears when the deletion is over, so the check of the repository after it
    // doesn't run too early. On a timeout the notice that was there instead is printed.
    ASSERT_TRUE(waitUntil(stage, [&] { return git->notice.get() == std::optional<std::string>("Deleted feature/old on this computer."); }))
        << git->notice->value_or("(no notice)");
    EXPECT_EQ(KtTest::homeGit(home, folder, "branch --list feature/old"), "");
}

TEST_F(GitViewsSheets, SwitchSheetPassesTheChosenMode)
{
    KtTest::homeGit(home, folder, "branch feature/a");
    // Only the name is filled in, which is enough for the sheet and for the switch.
    TrevixKit::GitBranch target;
    target.name = "feature/a";
    git->switchRequest.set(GitModel::SwitchRequest {target, TrevixKit::SwitchMode::bring});
    auto* sheet = shown("switchRequest");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(child<QWidget>(sheet, "switch.leave"));   // on a branch both choices show
    child(sheet, "switch.cancel")->click();
    ASSERT_TRUE(waitUntil(stage, [&] { return !presenter->current(); }));
    EXPECT_FALSE(git->switchRequest.get());
    // The cancelled sheet asked for nothing: the work tree is still on main.
    EXPECT_EQ(git->status->branch, std::optional<std::string>("main"));

    // The same request once more. The cancel cleared the property, so setting it counts as a
    // change and opens a new sheet, this time to be confirmed.
    git->switchRequest.set(GitModel::SwitchRequest {target, TrevixKit::SwitchMode::bring});
    sheet = shown("switchRequest");
    ASSERT_TRUE(sheet);
    child(sheet, "switch.confirm")->click();
    ASSERT_TRUE(waitUntil(stage, [&] { return git->status->branch == std::optional<std::string>("feature/a"); }));
    EXPECT_FALSE(git->switchRequest.get());
}

TEST_F(GitViewsSheets, ProblemSheetButtonsAndReplacement)
{
    // With no output and no retry allowed, the sheet has neither of the two buttons, and OK is the
    // default. The second problem below turns each of these round.
    GitProblem first;
    first.title = "Push failed";
    first.message = "First.";
    git->problem.set(first);
    auto* sheet = shown("problem");
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->findChild<QPushButton*>("problem.output.toggle"));   // no output, no button
    EXPECT_FALSE(sheet->findChild<QPushButton*>("problem.retry"));
    EXPECT_TRUE(child(sheet, "problem.ok")->isDefault());

    // A new problem replaces the one shown, its output hidden until asked for.
    GitProblem second;
    second.kind = GitProblem::Kind::sshRefused;
    second.title = "<b>Refused</b>";
    second.message = "Second.";
    second.output = "Permission denied (publickey).";
    second.canRetry = true;
    git->problem.set(second);
    // Both problems show under the name "problem", so shown() could return the first sheet.
    // Waiting for the second message makes sure that the replacement has happened.
    ASSERT_TRUE(waitUntil(stage, [&] {
        auto* current = presenter->current();
        auto* message = current ? current->findChild<QLabel*>("problem.message") : nullptr;
        return message && message->text() == "Second.";
    }));
    // Fetched again, because the pointer from before belongs to the sheet of the first problem.
    sheet = presenter->current();
    EXPECT_EQ(child<QLabel>(sheet, "sheet.title")->textFormat(), Qt::PlainText);   // git's words, never markup
    EXPECT_TRUE(child<QWidget>(sheet, "problem.sshHint"));
    auto* output = child<QWidget>(sheet, "problem.output");
    // Output starts hidden for this problem, whose message doesn't announce it. The next test has
    // a message that does, and there the output shows at once.
    EXPECT_TRUE(output->isHidden());
    auto* toggle = child(sheet, "problem.output.toggle");
    toggle->click();
    EXPECT_FALSE(output->isHidden());
    EXPECT_EQ(toggle->text(), "Hide Git Output");
    // Where a retry is possible it takes over as the default button, so Return tries again while
    // Escape still closes.
    EXPECT_TRUE(child(sheet, "problem.retry")->isDefault());

    // Escape presses Close.
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil(stage, [&] { return !presenter->current(); }));
    EXPECT_FALSE(git->problem.get());
}

// A push the server refuses in its own words: the sheet's "Here is what git said:" is followed
// by what git said, shown at once as plain text, and the link hides it.
TEST_F(GitViewsSheets, AFailureInGitsOwnWordsShowsThemAtOnce)
{
    // An update hook runs in the receiving repository for each ref being pushed. A status other
    // than zero refuses that ref, and what the hook writes to its error stream is passed back to
    // the one who pushes.
    const fs::path hook = remote / "hooks" / "update";
    std::ofstream(hook) << "#!/bin/sh\necho 'policy: <b>every</b> commit needs a ticket number' >&2\nexit 1\n";
    // Git skips a hook that isn't executable, and the push would then succeed.
    fs::permissions(hook, fs::perms::owner_all);
    // Gives the push something to send. With main level with origin, no ref would be updated and
    // the hook wouldn't run. An empty commit is enough, as no file matters here.
    KtTest::homeGit(home, folder, "commit -q --allow-empty -m Local");
    // Starts the push and returns without waiting for it; shown() below moves the model along
    // until the problem arrives.
    KelvorPlatform::spawn(git->executor(), git->push());
    auto* sheet = shown("problem");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(child<QLabel>(sheet, "problem.message")->text(), "Nothing was lost. Here is what git said:");
    auto* output = child<QWidget>(sheet, "problem.output");
    EXPECT_TRUE(output->isVisible()) << "the sentence promises git's words: they show without a click";
    QString shownText;
    // Git's words may be spread over several labels, so their texts are joined before the search.
    // Each one has to be plain text: as rich text, the hook's <b> would turn into bold type.
    for (auto* label : output->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        shownText += label->text();
    }
    EXPECT_TRUE(shownText.contains("policy: <b>every</b> commit needs a ticket number")) << shownText.toStdString();
    auto* toggle = child(sheet, "problem.output.toggle");
    EXPECT_EQ(toggle->text(), "Hide Git Output");
    toggle->click();
    EXPECT_TRUE(output->isHidden());
    EXPECT_EQ(toggle->text(), "Show Git Output");
    child(sheet, "problem.close")->click();
    ASSERT_TRUE(waitUntil(stage, [&] { return !presenter->current(); }));
}

TEST_F(GitViewsSheets, IdentityCancelMakesNoCommitAndWritesNothing)
{
    // A snapshot of the home's .gitconfig, since that is the file the global configuration points
    // to. It is compared at the end to show that the cancelled sheet stored no name or address.
    const std::string config = KtTest::homeGit(home, folder, "config --global --list");
    git->identityRequest.set(true);
    auto* sheet = shown("identityRequest");
    ASSERT_TRUE(sheet);
    auto* commit = child(sheet, "identity.commit");
    // A name of spaces counts as empty, so the button stays off although the address is filled in.
    child<QLineEdit>(sheet, "identity.name")->setText("   ");
    child<QLineEdit>(sheet, "identity.email")->setText("ada@example.com");
    EXPECT_FALSE(commit->isEnabled());
    child<QLineEdit>(sheet, "identity.name")->setText("Ada");
    // The form asks for little: a lone @ passes as an address next to a real name.
    child<QLineEdit>(sheet, "identity.email")->setText("@");
    EXPECT_TRUE(commit->isEnabled());
    child(sheet, "identity.cancel")->click();
    ASSERT_TRUE(waitUntil(stage, [&] { return !presenter->current(); }));
    EXPECT_FALSE(git->identityRequest.get());
    EXPECT_EQ(KtTest::homeGit(home, folder, "config --global --list"), config);
}

TEST_F(GitViewsSheets, CredentialSheetRefusesALineBreakAndWaitsForTheAddSpaceSheet)
{
    // Questions are put to the credentials object directly, with no git process behind them, and
    // the callback collects the replies. An empty list therefore means that git would have
    // received nothing yet.
    auto credentials = git->credentials();
    std::vector<AskPass::Answer> replies;
    AskPass::Question question;
    // Worded as git words its prompt. The host in the sheet's title is taken from this text.
    question.prompt = "Username for 'http://127.0.0.1:8080': ";
    // Set before the question arrives, so that the prompt is waiting in the model while the other
    // sheet has the window.
    stage.model().showsAddSpace.set(true);
    credentials->handle(question, [&](AskPass::Answer answer) { replies.push_back(std::move(answer)); });
    ASSERT_TRUE(credentials->prompt.get());
    stage.settle();
    // The add-space sheet asks its clone's questions itself.
    EXPECT_EQ(presenter->currentName(), "showsAddSpace");
    stage.model().showsAddSpace.set(false);
    // The prompt was set long before. What changed is the add-space sheet going away, and that
    // alone has to bring this one up.
    auto* sheet = shown("credentials");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(child<QLabel>(sheet, "sheet.title")->text().startsWith("Sign in to 127.0.0.1"));

    auto* send = child(sheet, "signin.send");
    EXPECT_FALSE(send->isEnabled());
    child<QLineEdit>(sheet, "signin.username")->setText("ada");
    // A line break doesn't switch the button off. The refusal comes with the press: no reply is
    // sent, the red line shows, and the prompt stays open for another try.
    child<QLineEdit>(sheet, "signin.token")->setText("tok\nen");
    ASSERT_TRUE(send->isEnabled());
    send->click();
    EXPECT_TRUE(replies.empty());   // never reaches git
    EXPECT_FALSE(child<QLabel>(sheet, "credentials.refused")->isHidden());
    ASSERT_TRUE(credentials->prompt.get());

    // A window dismissal is not an answer: the sheet stays while the question waits.
    sheet->close();
    stage.settle();
    EXPECT_TRUE(credentials->prompt.get());

    child<QLineEdit>(sheet, "signin.token")->setText("token");
    send->click();
    // Both conditions are needed: the reply shows that the question was answered, and the missing
    // sheet that the answer closed it.
    ASSERT_TRUE(waitUntil(stage, [&] { return !replies.empty() && !presenter->current(); }));
    EXPECT_FALSE(credentials->prompt.get());
}

// A username with an override, as one pasted from a remote's address: the field shows it with
// its marks and git is answered with the name as it was written.
TEST_F(GitViewsSheets, ASignInNameShowsItsMarksAndReachesGitAsWritten)
{
    auto credentials = git->credentials();
    std::vector<AskPass::Answer> replies;
    AskPass::Question question;
    question.prompt = "Username for 'http://127.0.0.1:8080': ";
    credentials->handle(question, [&](AskPass::Answer answer) { replies.push_back(std::move(answer)); });
    ASSERT_TRUE(credentials->prompt.get());
    stage.settle();
    auto* sheet = shown("credentials");
    ASSERT_TRUE(sheet);
    auto* user = child<QLineEdit>(sheet, "signin.username");
    user->setText(QString::fromStdString("u\u202Egnp.exe"));
    EXPECT_EQ(user->text().toStdString(), "u\\u202Egnp.exe");
    child<QLineEdit>(sheet, "signin.token")->setText("token");
    child(sheet, "signin.send")->click();
    ASSERT_TRUE(waitUntil(stage, [&] { return !replies.empty(); }));
    // The first reply is the name. It has to be the original and not the field's text, as git
    // would otherwise sign in with a backslash and five more characters.
    EXPECT_EQ(replies.front().text, "u\u202Egnp.exe");
}

TEST_F(GitViewsSheets, ToolbarSyncPushesAndTheBranchMenuListsBranches)
{
    GitToolbar toolbar(stage.model(), git);
    toolbar.show();
    // The toolbar is built on a model that is already open, but its text may still have to catch
    // up with the counts of commits, so it is waited for.
    ASSERT_TRUE(waitUntil(stage, [&] { return toolbar.syncButton()->text() == "Up to Date"; })) << toolbar.syncButton()->text().toStdString();
    EXPECT_EQ(toolbar.syncButton()->toolTip(), QString::fromStdString("Pull and push with " + git->hostName()));

    KtTest::homeGit(home, folder, "branch feature/x");
    // Changes the one request, so that the local commit after it has content and main ends up one
    // commit ahead of origin.
    replaceInFile(fileHolding("https://example.test/users"), "https://example.test/users", "https://example.test/people");
    KtTest::homeGit(home, folder, "commit -q -am Local");
    // The branch and the commit were made by git outside the model, so the model is asked to read
    // the repository again. The read is delayed, which is why the results are waited for.
    git->scheduleRefresh();
    ASSERT_TRUE(waitUntil(stage, [&] { return toolbar.syncButton()->text() == "Push 1"; })) << toolbar.syncButton()->text().toStdString();
    ASSERT_TRUE(waitUntil(stage, [&] { return git->canSwitchBranch.get() && git->branches->size() == 2; }));
    ASSERT_TRUE(toolbar.branchButton()->isVisible());
    EXPECT_EQ(toolbar.branchButton()->text(), "main");

    // The menu isn't opened, which could block the test. Sending the signal by hand runs what is
    // connected to it, and the entries are looked up after that.
    Q_EMIT toolbar.branchMenu()->aboutToShow();
    auto* current = toolbar.branchMenu()->findChild<QAction*>("branch.main");
    ASSERT_TRUE(current);
    EXPECT_TRUE(current->isChecked());
    current->trigger();   // turning the current branch off does nothing
    EXPECT_FALSE(git->switchRequest.get());
    auto* deletion = toolbar.branchMenu()->findChild<QMenu*>("branch.delete");
    ASSERT_TRUE(deletion);
    // Of the two branches, main and feature/x, one is left to delete.
    ASSERT_EQ(deletion->actions().size(), 1);   // never the current branch
    EXPECT_EQ(deletion->actions().front()->text(), "feature/x");

    toolbar.syncButton()->click();
    // The text alone could change while the push is still finishing, so the operation has to be
    // over as well.
    ASSERT_TRUE(waitUntil(stage, [&] { return toolbar.syncButton()->text() == "Up to Date" && !git->operation.get(); }));
    // Read from the bare remote, which proves that the commit arrived there and not just that the
    // counts say so.
    EXPECT_EQ(KtTest::homeGit(home, remote, "log -1 --format=%s main"), "Local\n");
}

// The branch name shown where branches aren't switched here is a label: the mouse resting on it
// shows why (the tooltip event goes where a real one goes, to the widget under the mouse in the
// toolbar), and a press neither shows it pressed nor opens anything.
TEST_F(GitViewsSheets, TheLockedBranchShowsItsHelpAndTakesNoPress)
{
    GitToolbar toolbar(stage.model(), git);
    toolbar.resize(600, 40);
    toolbar.show();
    // A source file next to the space's own files is what makes this a repository with code, where
    // the model no longer lets branches be switched.
    std::ofstream(folder / "main.c") << "int main(void) { return 0; }\n";
    KtTest::homeGit(home, folder, "add main.c");
    KtTest::homeGit(home, folder, "commit -q -m Code");
    git->scheduleRefresh();
    // Waits for the head to have been checked too. A switch that is merely not allowed yet, before
    // the files were looked at, would otherwise pass for the answer.
    ASSERT_TRUE(waitUntil(stage, [&] { return git->checkedHead.get() && !git->canSwitchBranch.get(); }));
    QToolButton* locked = toolbar.lockedBranch();
    ASSERT_TRUE(waitUntil(stage, [&] { return locked->isVisible(); }));
    EXPECT_FALSE(toolbar.branchButton()->isVisible());
    EXPECT_EQ(locked->text(), "main");

    const QPoint at = locked->geometry().center();
    QWidget* under = toolbar.childAt(at);   // skips a widget transparent for the mouse
    if (!under)
        under = &toolbar;
    // A help event carries its position in the coordinates of the widget that receives it, so the
    // point is mapped from the toolbar to the widget found there.
    const QPoint inside = under->mapFrom(&toolbar, at);
    // Hides a tooltip that may be left from before, so that the one found below comes from this
    // event.
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, inside, under->mapToGlobal(inside));
    QApplication::sendEvent(under, &help);
    // Qt shows tooltips in a private class that has no public header. It is recognised by its
    // class name among the top-level widgets and used through QLabel, its base.
    const auto shownTip = []() -> QLabel* {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("QTipLabel") && widget->isVisible())
                return static_cast<QLabel*>(widget);
        return nullptr;
    };
    ASSERT_TRUE(Testing::waitFor([&] { return shownTip() != nullptr; }, std::chrono::seconds(2))) << "no tooltip at the lock";
    EXPECT_EQ(shownTip()->text(), "This repository has code too: switch branches in your editor.");
    QToolTip::hideText();

    QTest::mousePress(locked, Qt::LeftButton, {}, locked->rect().center());
    // Checked between press and release, as that is when an ordinary button would be drawn
    // pressed.
    EXPECT_FALSE(locked->isDown());
    QTest::mouseRelease(locked, Qt::LeftButton, {}, locked->rect().center());
    EXPECT_FALSE(locked->isDown());
    EXPECT_FALSE(git->switchRequest.get());
}

TEST_F(GitViewsSheets, ToolbarKeepsAFailureAfterItsSheetUntilARunWorks)
{
    GitToolbar toolbar(stage.model(), git);
    toolbar.show();
    ChangesPanel panel(stage.model(), git);
    panel.show();
    ASSERT_TRUE(waitUntil(stage, [&] { return toolbar.syncButton()->text() == "Up to Date"; }));
    // Points origin at a folder that doesn't exist, so the next check fails at once and without a
    // network.
    KtTest::homeGit(home, folder, "remote set-url origin '" + (home / "gone.git").string() + "'");
    // The address was changed by git behind the model, so the one the model holds is cleared. The
    // same is done below when the working address comes back.
    git->remote.set(std::nullopt);

    // The check fails: the sheet says why once, the button keeps saying it after OK.
    toolbar.syncButton()->click();
    auto* sheet = shown("problem");
    ASSERT_TRUE(sheet);
    const QString title = child<QLabel>(sheet, "sheet.title")->text();
    QTest::keyClick(sheet, Qt::Key_Escape);
    // The operation has to be over as well, since the button's text depends on it while one is
    // running.
    ASSERT_TRUE(waitUntil(stage, [&] { return !presenter->current() && !git->operation.get(); }));
    // Closing the sheet clears the problem but not the memory of the failure: the button and the
    // panel go on telling it until a run works.
    EXPECT_EQ(toolbar.syncButton()->text(), "Check Failed");
    EXPECT_EQ(toolbar.syncButton()->toolTip(), title + ". Press for the details.");
    EXPECT_TRUE(child<QLabel>(&panel, "changes.sync")->text().startsWith("· the check failed · not checked with"))
        << child<QLabel>(&panel, "changes.sync")->text().toStdString();

    // A press shows the sheet again; with the server back, Try Again works and the button follows.
    KtTest::homeGit(home, folder, "remote set-url origin '" + remote.string() + "'");
    git->remote.set(std::nullopt);
    // With a failure kept, the press brings back the same sheet instead of starting a check,
    // although the server could now be reached. The same title below shows this; the retry button
    // is what runs the check again.
    toolbar.syncButton()->click();
    sheet = shown("problem");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(child<QLabel>(sheet, "sheet.title")->text(), title);
    child(sheet, "problem.retry")->click();
    ASSERT_TRUE(waitUntil(stage, [&] { return toolbar.syncButton()->text() == "Up to Date" && !git->operation.get(); }))
        << toolbar.syncButton()->text().toStdString();
    EXPECT_FALSE(presenter->current());
}

TEST_F(GitViewsSheets, ToolbarCancelStopsAPullThatWaitsOnASilentServer)
{
    // This server accepts a connection and then says nothing, so the pull hangs until somebody
    // stops it.
    KtTest::SilentGitServer server;
    KtTest::homeGit(home, folder, "remote set-url origin " + server.url());
    GitToolbar toolbar(stage.model(), git);
    toolbar.show();
    ChangesPanel panel(stage.model(), git);
    panel.show();
    auto* cancel = toolbar.findChild<QToolButton*>("git.cancel");
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(cancel->isVisible());
    KelvorPlatform::spawn(git->executor(), git->pull());
    // The cancel comes after the server has accepted a connection. Pressed earlier, it could stop
    // the pull before git was waiting, and the test would show less than its name says.
    ASSERT_TRUE(waitUntil(stage, [&] { return server.accepted() >= 1 && cancel->isVisible(); }));
    EXPECT_FALSE(toolbar.syncButton()->isEnabled());
    cancel->click();
    // No open connection on the server's side shows that the git process let go of it, and not
    // just that the model stopped listening.
    ASSERT_TRUE(waitUntil(stage, [&] { return !git->operation.get() && server.open() == 0; }));
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_FALSE(git->problem.get()) << "a cancel reports nothing";
    // Stopped, not failed; and nothing was learned of the server.
    ASSERT_TRUE(waitUntil(stage, [&] { return toolbar.syncButton()->text() == "Not Checked"; })) << toolbar.syncButton()->text().toStdString();
    EXPECT_TRUE(toolbar.syncButton()->toolTip().endsWith("The pull was cancelled.")) << toolbar.syncButton()->toolTip().toStdString();
    EXPECT_TRUE(child<QLabel>(&panel, "changes.sync")->text().startsWith("· not checked with ")) << child<QLabel>(&panel, "changes.sync")->text().toStdString();
}

TEST_F(GitViewsSheets, ChangesPanelCommitsAndPushesTheTickedRow)
{
    ChangesPanel panel(stage.model(), git);
    panel.resize(340, 800);
    panel.show();
    auto* nothing = panel.findChild<QLabel*>("changes.nothing");
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(nothing->isHidden());

    replaceInFile(fileHolding("https://example.test/users"), "https://example.test/users", "https://example.test/people");
    git->scheduleRefresh();
    // One edited file makes one row, named by the id of the item in it and not by its file.
    ASSERT_TRUE(waitUntil(stage, [&] { return panel.rows()->rowCount() == 1; }));
    EXPECT_EQ(panel.rows()->rowAt(0)->id, "r1");
    EXPECT_TRUE(nothing->isHidden());
    // The count follows "Not Committed" after a "·"; folded under it in a narrow sidebar, it
    // begins with the number.
    auto* included = child<QLabel>(&panel, "changes.included");
    EXPECT_EQ(included->text(), "· 1 of 1 included");
    // Remembers the height at which the count stands beside its heading, to compare with its place
    // once the panel is narrow.
    const int beside = included->mapTo(&panel, QPoint()).y();
    panel.resize(150, 800);
    // The new width reaches the labels through layout events, so these are run before the text and
    // position are read. The same goes for the way back to 340.
    QApplication::processEvents();
    EXPECT_EQ(included->text(), "1 of 1 included");
    EXPECT_GT(included->mapTo(&panel, QPoint()).y(), beside);
    panel.resize(340, 800);
    QApplication::processEvents();
    EXPECT_EQ(included->text(), "· 1 of 1 included");
    auto* push = child(&panel, "commit.push");
    EXPECT_EQ(push->text(), "Commit and Push");
    EXPECT_FALSE(push->isEnabled());   // no summary yet

    // Unticking through the row's box leaves nothing to commit.
    auto* list = panel.changeList();
    const QRect rect = list->visualRect(panel.rows()->index(0));
    ASSERT_TRUE(git->included->contains("r1"));
    // The row's box is painted by the delegate and is no widget, so the click goes to the list's
    // viewport, at the centre of the rectangle that the delegate gives for the box. visualRect
    // uses the same viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ChangeRowDelegate::includeRect(rect).center());
    EXPECT_FALSE(git->included->contains("r1"));
    // The second click on the same spot puts the row back, as the commit below needs it ticked.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ChangeRowDelegate::includeRect(rect).center());
    EXPECT_TRUE(git->included->contains("r1"));

    QTest::keyClicks(child<QLineEdit>(&panel, "commit.summary"), "Point users at people");
    EXPECT_EQ(git->summary.get(), "Point users at people");
    ASSERT_TRUE(waitUntil(stage, [&] { return push->isEnabled(); }));
    // The main button is filled with the accent once it can commit.
    const QImage face = push->grab().toImage();
    // The pixel is near the left edge at half height, so that it falls on the button's fill and
    // not on its text.
    EXPECT_EQ(face.pixelColor(8, face.height() / 2).rgb(), themeColor(KelvorDesign::KelvorTheme::accent, panel.palette()).rgb());
    push->click();
    // The remote is asked until the new subject appears. This covers both halves of the button, as
    // a commit without a push would leave Start on top there.
    ASSERT_TRUE(waitUntil(stage, [&] { return KtTest::homeGit(home, remote, "log -1 --format=%s main") == "Point users at people\n"; }));
    ASSERT_TRUE(waitUntil(stage, [&] { return panel.rows()->rowCount() == 0 && !git->operation.get(); }));
    EXPECT_EQ(child<QLineEdit>(&panel, "commit.summary")->text(), "");   // the fields empty after a commit
    // Start and the new commit make at least two entries in the panel's list.
    ASSERT_TRUE(waitUntil(stage, [&] { return panel.commitList()->model()->rowCount() >= 2; }));
}

// "Move to a Secret Variable" on the panel's warning, then Commit and Push: the password's value
// is still in the URL as the user wrote it, and the commit goes to the remote.
TEST_F(GitViewsSheets, CommitAfterSecretMoveCommitsAndPushesFromThePanel)
{
    ChangesPanel panel(stage.model(), git);
    panel.resize(340, 800);
    panel.show();
    // Changed through the application model, as an edit in the window would be, and not in the
    // file. The password is also part of the URL, and the move below takes it out of the auth
    // alone.
    stage.model().changeCollection("c1", [](TrevixKit::Collection& collection) {
        collection.updateItem("r1", [](TrevixKit::Item& item) {
            item.request->url = TrevixKit::RequestURL("http://127.0.0.1:8080/basic-auth/ana/s3cr3t");
            TrevixKit::Auth auth("basic");
            auth.setValue("ana", "username");
            auth.setValue("s3cr3t", "password");
            item.request->auth = auth;
        });
    });
    ASSERT_TRUE(waitUntil(stage, [&] { return panel.findChild<QWidget*>(QStringLiteral("changes.token")) != nullptr; }));
    auto* problem = child<QLabel>(&panel, "commit.problem");
    const QString refusing = QStringLiteral("Move the token or password to a secret variable first, or choose Commit Anyway.");
    // Ticks the changed request by hand. The refusal concerns what would be committed, so it needs
    // the request among the included ones.
    git->included.modify([](auto& ids) { ids.insert("r1"); });
    ASSERT_TRUE(waitUntil(stage, [&] { return problem->isVisibleTo(&panel) && problem->text() == refusing; })) << problem->text().toStdString();
    child(&panel, "changes.token.move")->click();
    QDialog* move = shown("moveTokenTarget");
    ASSERT_TRUE(move);
    child(move, "token.move")->click();
    ASSERT_TRUE(waitUntil(stage, [&] { return !presenter->current(); }));
    // The application saves in its own time, so the files are searched again and again until the
    // reference to the variable is on disk. The git model reads the files and can't see the move
    // before that.
    ASSERT_TRUE(waitUntil(stage, [&] { return fileHolding("{{auth_password}}") != fs::path(); }));
    ASSERT_TRUE(waitUntil(stage, [&] { return panel.findChild<QWidget*>(QStringLiteral("changes.token")) == nullptr; }));
    // Nothing is left to move: the form no longer asks for it, before any summary is typed.
    ASSERT_TRUE(waitUntil(stage, [&] { return problem->text() != refusing; })) << "a stale refusal";

    QTest::keyClicks(child<QLineEdit>(&panel, "commit.summary"), "Sign in as Ana");
    auto* push = child(&panel, "commit.push");
    ASSERT_TRUE(waitUntil(stage, [&] { return push->isEnabled(); })) << git->commitProblem().value_or("");
    push->click();
    const auto pushed = [&] { return KtTest::homeGit(home, remote, "log -1 --format=%s main") == "Sign in as Ana\n"; };
    const std::string refusal = "Move the token or password to a secret variable first, or choose Commit Anyway.";
    // Ends on either outcome, so that a refused commit is reported at once with its notice and
    // doesn't use up the whole wait.
    ASSERT_TRUE(waitUntil(stage, [&] { return pushed() || git->notice.get() == std::optional<std::string>(refusal); }));
    EXPECT_TRUE(pushed()) << git->notice.get().value_or("");
    // Had the commit been refused, its warning with Commit Anyway would be on the panel.
    if (!pushed())
        EXPECT_TRUE(panel.findChild<QWidget*>(QStringLiteral("changes.token")) != nullptr) << "a refusal with no way on";
}

TEST_F(GitViewsSheets, ChangesPanelDiscardAsksThenRestoresTheFile)
{
    ChangesPanel panel(stage.model(), git);
    panel.show();
    const auto file = fileHolding("https://example.test/users");
    replaceInFile(file, "https://example.test/users", "https://example.test/people");
    git->scheduleRefresh();
    ASSERT_TRUE(waitUntil(stage, [&] { return panel.rows()->rowCount() == 1; }));
    // A copy and not a pointer into the rows, because the model may replace them while the alerts
    // are open.
    const ChangeRow row = *panel.rows()->rowAt(0);

    // Called directly, which skips the menu on the row; the alert belongs to the panel's window
    // and not to the presenter, so it is looked up there by name.
    panel.confirmDiscard(row);
    auto* alert = panel.window()->findChild<QDialog*>("alert.discard");
    ASSERT_TRUE(alert);
    EXPECT_EQ(child(alert, "alert.discard.confirm")->text(), "Discard Changes");
    child(alert, "alert.discard.cancel")->click();
    stage.settle();
    EXPECT_EQ(fileHolding("https://example.test/people"), file);   // nothing discarded

    panel.confirmDiscard(row);
    alert = nullptr;
    // The cancelled alert can still exist as a hidden child with the same name. Taking the visible
    // one makes sure that the click goes to the new alert.
    for (auto* dialog : panel.window()->findChildren<QDialog*>("alert.discard"))
        if (dialog->isVisible())
            alert = dialog;
    ASSERT_TRUE(alert);
    child(alert, "alert.discard.confirm")->click();
    ASSERT_TRUE(waitUntil(stage, [&] { return panel.rows()->rowCount() == 0 && !git->operation.get(); }));
    // The old URL is back, and in the same file: the discard restored it in place.
    EXPECT_EQ(fileHolding("https://example.test/users"), file);
}

TEST_F(GitViewsSheets, YourChangesPageShowsTheFieldThenNothingLeftAfterADiscard)
{
    replaceInFile(fileHolding("https://example.test/users"), "https://example.test/users", "https://example.test/people");
    git->scheduleRefresh();
    ASSERT_TRUE(waitUntil(stage, [&] { return git->rows->size() == 1; }));
    UncommittedChangesPage page(stage.model(), git, "r1");
    page.resize(700, 500);
    page.show();
    // The page reads the change after it is shown, so its field labels come later than the page
    // itself.
    ASSERT_TRUE(waitUntil(stage, [&] { return page.findChild<QLabel*>("field.before") != nullptr; }));
    EXPECT_EQ(child<QLabel>(&page, "page.title")->text(), "Your changes to Get user");
    EXPECT_EQ(child<QLabel>(&page, "field.before")->text(), "https://example.test/users");
    EXPECT_EQ(child<QLabel>(&page, "field.after")->text(), "https://example.test/people");
    EXPECT_TRUE(child<QLabel>(&page, "field.before")->font().strikeOut());
    // This reference points into the model's rows. It is used up before the discard, which takes
    // the row away.
    const auto& row = git->rows->front();
    ASSERT_EQ(row.kind, ChangeRow::Kind::request);
    if (row.collectionID)
        EXPECT_EQ(child(&page, "changes.open")->text(), "Open Request");
    else
        EXPECT_FALSE(page.findChild<QPushButton*>("changes.open"));   // no collection to open it in

    child(&page, "changes.discard")->click();
    QDialog* alert = nullptr;
    for (auto* dialog : page.window()->findChildren<QDialog*>("alert.discard"))
        if (dialog->isVisible())
            alert = dialog;
    ASSERT_TRUE(alert);
    child(alert, "alert.discard.confirm")->click();
    // The row goes when the model has read the restored file, and the page then swaps the field
    // for its note, which is waited for separately.
    ASSERT_TRUE(waitUntil(stage, [&] { return git->rows->empty() && !git->operation.get(); })) << git->rows->size();
    auto* note = child<QWidget>(&page, "changes.none");
    EXPECT_TRUE(waitUntil(stage, [&] { return note->isVisible(); }));
}

TEST_F(GitViewsSheets, HistoryAndCommitPagesReadTheRepository)
{
    replaceInFile(fileHolding("https://example.test/users"), "https://example.test/users", "https://example.test/people");
    // Committed by git directly and not pushed. The history below so has two commits, and the
    // newer one counts as unpushed.
    KtTest::homeGit(home, folder, "commit -q -am 'Point at people'");
    git->scheduleRefresh();
    ASSERT_TRUE(waitUntil(stage, [&] { return !git->commits->empty() && git->commits->front().summary == "Point at people"; }));

    ItemHistoryPage history(stage.model(), git, "r1");
    history.resize(900, 600);
    history.show();
    // Start, which added the request, and the commit that changed its URL.
    ASSERT_TRUE(waitUntil(stage, [&] { return history.list()->count() == 2; }));
    EXPECT_EQ(child<QLabel>(&history, "page.message")->text(),
              "2 commits changed it. The list follows renames; commits that close a pull are left out.");
    EXPECT_EQ(history.list()->currentRow(), 0);   // the newest is selected
    EXPECT_TRUE(history.list()->isVisible());
    EXPECT_FALSE(child<QLabel>(&history, "history.note")->isVisible());
    // Looks the label up on each pass, because the selected commit's changes are read after the
    // list is filled.
    ASSERT_TRUE(waitUntil(stage, [&] {
        auto* after = history.findChild<QLabel*>("field.after");
        return after && after->text() == "https://example.test/people";
    }));
    EXPECT_FALSE(history.findChild<QPushButton*>("history.showAll"));   // the commit touched one file

    CommitDetailPage page(stage.model(), git, git->commits->front().id);
    page.resize(800, 600);
    page.show();
    ASSERT_TRUE(waitUntil(stage, [&] { return page.findChild<QWidget*>("item.changes") != nullptr; }));
    EXPECT_EQ(child<QLabel>(&page, "commit.summary")->text(), "Point at people");
    EXPECT_FALSE(page.findChild<QLabel*>("commit.unpushed") == nullptr);   // not pushed yet

    CommitDetailPage missing(stage.model(), git, "0000000000000000000000000000000000000000");
    missing.show();
    // For an id that the model doesn't know, the note is there as soon as the page shows, with
    // nothing to wait for.
    EXPECT_TRUE(child<QWidget>(&missing, "commit.notFound")->isVisible());
}

// A commit that adds a whole space (120,133 request files, written with fast-import) is a list
// whose rows are painted as they come into view: the page holds a few widgets, not a card per
// item, and the chosen item's changes are read when it is chosen, down to the last row.
TEST_F(GitViewsSheets, ACommitOfAWholeSpaceListsItsItemsAndReadsTheChosenOne)
{
    const fs::path request = fileHolding("https://example.test/users");
    std::ifstream in(request);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes a valid request file out of the saved one by changing its name (8 characters) and its
    // URL (26 characters). The second position is searched for after the first replacement, so a
    // name of another length does no harm.
    auto renamed = [&](const std::string& name, const std::string& url) {
        std::string copy = text;
        copy.replace(copy.find("Get user"), 8, name);
        copy.replace(copy.find("https://example.test/users"), 26, url);
        return copy;
    };
    const std::string bulk = renamed("Bulk request", "https://example.test/bulk");
    const std::string last = renamed("Last request", "https://example.test/last");
    constexpr int items = 120133;
    // A fast-import stream: each blob gets a mark, and data is followed by the exact number of
    // bytes that git is to read. A wrong count would make git take content for commands, so the
    // size comes from the string itself.
    std::string stream = "blob\nmark :1\ndata " + std::to_string(bulk.size()) + "\n" + bulk + "\n";
    stream += "blob\nmark :2\ndata " + std::to_string(last.size()) + "\n" + last + "\n";
    // The 17 bytes are the message of 16 characters and its newline. With from, the commit builds
    // on main, so what it adds is just the files listed below.
    stream += "commit refs/heads/big\ncommitter Teammate <t@example.test> 1700000000 +0000\ndata 17\n120,000 requests\nfrom refs/heads/main\n";
    // All these paths share the blob of mark 1, which keeps the stream small. A folder takes 1000
    // files: number 999 goes to f0 and number 120131, the last, to f120.
    for (int index = 0; index < items - 1; ++index)
        stream += "M 100644 :1 collections/Big/f" + std::to_string(index / 1000) + "/r" + std::to_string(index) + ".json\n";
    // The one file with other content, which brings the total to 120133. Its folder sorts after
    // Big, so it becomes the last row.
    stream += "M 100644 :2 collections/Zz/last.json\n";
    std::ofstream(home / "big.stream") << stream;
    KtTest::homeGit(home, folder, "fast-import --quiet < '" + (home / "big.stream").string() + "'");
    TrevixKit::GitCommit big;
    // The output of rev-parse ends in a newline; the first 40 characters are the id.
    big.id = KtTest::homeGit(home, folder, "rev-parse big").substr(0, 40);
    big.author = "Teammate";
    big.summary = "120,000 requests";
    big.parents = {KtTest::homeGit(home, folder, "rev-parse main").substr(0, 40)};
    // The commit is on the branch big while main is checked out. It is therefore entered among the
    // opened commits by hand, before the page is given its id.
    git->openedCommits.modify([&](auto& map) { map[big.id] = big; });

    const auto shows = [](QWidget& page, const QString& value) {
        return std::ranges::any_of(page.findChildren<QLabel*>("field.after"), [&](QLabel* label) { return label->text() == value; });
    };
    CommitDetailPage page(stage.model(), git, big.id);
    page.resize(900, 600);
    page.show();
    QListView* list = nullptr;
    // The list is looked up again on each pass and kept in the outer variable, which the rest of
    // the test uses. The full row count shows that the whole commit was read.
    ASSERT_TRUE(waitUntil(stage, [&] {
        list = page.findChild<QListView*>("commit.items");
        return list && list->isVisible() && list->model()->rowCount() == items;
    }));
    EXPECT_EQ(child<QLabel>(&page, "commit.summary")->text(), "120,000 requests");
    EXPECT_LT(page.findChildren<QWidget*>().size(), 200);   // a list, not a card per item
    EXPECT_EQ(list->currentIndex().row(), 0);   // the first item is chosen
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Bulk request");
    // The request is new in this commit, so its address is shown together with its method. That
    // this arrives later than the list shows that the item's changes are read on their own.
    ASSERT_TRUE(waitUntil(stage, [&] { return shows(page, "GET https://example.test/bulk"); }));

    // The last row, scrolled to and chosen, shows its own changes.
    const QModelIndex end = list->model()->index(items - 1, 0);
    list->scrollTo(end);
    list->setCurrentIndex(end);
    EXPECT_EQ(end.data().toString(), "Last request");
    // Row 120132 has to be really in view after the scrolling, which is where a list with wrong
    // row heights would go astray.
    EXPECT_TRUE(list->visualRect(end).intersects(list->viewport()->rect()));
    ASSERT_TRUE(waitUntil(stage, [&] { return shows(page, "GET https://example.test/last"); }));
    // Checked again after the jump: going through the list adds no widgets for the rows passed.
    EXPECT_LT(page.findChildren<QWidget*>().size(), 200);
}

// Until there is a commit to list, the page says why where the list would be, with no empty
// list beside it: while git reads, and for an item no commit has.
TEST_F(GitViewsSheets, AHistoryWithoutCommitsShowsItsMessageInPlaceOfTheList)
{
    ItemHistoryPage history(stage.model(), git, "an-item-no-commit-has");
    history.resize(900, 600);
    history.show();
    auto* note = child<QLabel>(&history, "history.note");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "Reading the history…");
    EXPECT_FALSE(history.list()->isVisible());
    // The page can't tell that no commit has the item until git has read the history, so the first
    // message gives way to this one. The list stays hidden through both.
    ASSERT_TRUE(waitUntil(stage, [&] { return note->text() == "No commit has this item yet."; })) << note->text().toStdString();
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(history.list()->isVisible());
    EXPECT_FALSE(child<QLabel>(&history, "page.message")->isVisible()) << "the message is said once";
}

TEST_F(GitViewsSheets, ConflictsPageTakesAnEditedFieldAndFinishesThePull)
{
    const fs::path teammate = home / "teammate";
    KtTest::homeGit(home, home, "clone -q '" + remote.string() + "' '" + teammate.string() + "'");
    // The path inside the space, so that the same file can be edited in both clones.
    const auto relative = fs::relative(fileHolding("https://example.test/users"), folder);
    replaceInFile(teammate / relative, "https://example.test/users", "https://example.test/theirs");
    // The name is set for this commit alone; the address comes from the shared home.
    KtTest::homeGit(home, teammate, "-c user.name=Teammate commit -q -am 'Their URL'");
    KtTest::homeGit(home, teammate, "push -q");
    // Both sides now change the same field from the same starting value, which is a conflict that
    // git can't settle by itself.
    replaceInFile(folder / relative, "https://example.test/users", "https://example.test/mine");
    KtTest::homeGit(home, folder, "commit -q -am 'My URL'");
    git->fetch(true);
    // One commit on each side: the fetch has seen the teammate's, and mine isn't pushed. The sync
    // below therefore has to join the two and can't simply move main forward.
    ASSERT_TRUE(waitUntil(stage, [&] { return git->status->behind == 1 && git->status->ahead == 1 && !git->operation.get(); }));

    ConflictsPage page(stage.model(), git);
    page.resize(800, 700);
    page.show();
    EXPECT_TRUE(child<QWidget>(&page, "conflict.none")->isVisible());
    git->sync();
    // A pull that needs decisions is kept as a saved pull. The operation ends while it waits, so
    // having a saved pull and no operation is the state in which the page asks.
    ASSERT_TRUE(waitUntil(stage, [&] { return git->savedPull->has_value() && !git->operation.get(); }));
    ASSERT_TRUE(waitUntil(stage, [&] { return page.findChild<QWidget*>("conflict.field") != nullptr; }));
    auto* finish = child(&page, "conflict.finish");
    EXPECT_FALSE(finish->isEnabled());
    EXPECT_EQ(child<QLabel>(&page, "conflict.help")->text(), "Pick a version for each field.");

    auto* edit = page.findChild<QWidget*>("conflict.field.edit");
    ASSERT_TRUE(edit);
    // A mouse click and not click(), as the name is looked up as a plain widget.
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(waitUntil(stage, [&] { return page.findChild<QLineEdit*>("conflict.edit.text") != nullptr; }));
    auto* editor = page.findChild<QLineEdit*>("conflict.edit.text");
    EXPECT_EQ(editor->text(), "https://example.test/mine");   // the edit starts from this computer's version
    editor->setFocus();
    // Selects the text of my version, so that what is typed replaces it and isn't added to it.
    editor->selectAll();
    QTest::keyClicks(editor, "https://example.test/both");
    // The button is searched for anew instead of using the earlier pointer, since the page may
    // build its form again when a choice is made.
    ASSERT_TRUE(waitUntil(stage, [&] { auto* button = page.findChild<QPushButton*>("conflict.finish"); return button && button->isEnabled(); }));
    page.findChild<QPushButton*>("conflict.finish")->click();
    ASSERT_TRUE(waitUntil(stage, [&] { return !git->savedPull->has_value() && !git->operation.get(); }));
    EXPECT_FALSE(fileHolding("https://example.test/both").empty());
}

// A list longer than the panel copies is read in place from the git model: every row shows at
// its height, a refresh shows the new letters, and a short list again updates row by row.
TEST(GitViewsLongList, RowsAreReadInPlaceLaidOutAndRefreshed)
{
    // This test doesn't use the fixture, so it sees to the application object itself before any
    // widget is made.
    Testing::guiApp();
    Stage stage;
    GitModel::Options options;
    // Finds no git, so no process runs and nothing overwrites the state and the rows, which are
    // set by hand below.
    options.findGit = [] { return std::optional<std::filesystem::path>(); };
    auto git = GitModel::create(stage.model(), std::move(options));
    TrevixKit::GitStatus status;
    status.branch = "main";
    git->status.set(status);
    git->state.set(GitModel::State::ready);
    // Builds rows that differ in their number and share one letter. The ids depend on the number
    // alone, so two lists made here describe the same rows, and a new letter is a change and not
    // another row.
    const auto rows = [](int count, TrevixKit::GitChange::Kind letter) {
        std::vector<ChangeRow> made;
        for (int n = 0; n < count; ++n) {
            ChangeRow row;
            row.id = "r" + std::to_string(n);
            row.kind = ChangeRow::Kind::request;
            row.letter = letter;
            row.name = "Request " + std::to_string(n);
            row.place = "Shop";
            row.paths = {"collections/shop/r" + std::to_string(n) + ".json"};
            made.push_back(row);
        }
        return made;
    };
    // One thousand rows more than the panel copies, to be well on the side where the rows are read
    // in place.
    const int longCount = static_cast<int>(ChangeRowsModel::copiedRows) + 1000;
    git->rows.set(rows(longCount, TrevixKit::GitChange::Kind::added));
    ChangesPanel panel(stage.model(), git);
    panel.resize(340, 800);
    panel.show();
    stage.settle();
    auto* list = panel.changeList();
    ASSERT_EQ(panel.rows()->rowCount(), longCount);
    EXPECT_TRUE(list->uniformItemSizes());
    // The list is as tall as its rows together, plus the frame above and below, so it has no
    // scrolling of its own to do.
    EXPECT_EQ(list->height(), longCount * ChangeRowDelegate::rowHeight + 2 * list->frameWidth());
    const QModelIndex last = panel.rows()->index(longCount - 1);
    EXPECT_EQ(list->visualRect(last).top(), (longCount - 1) * ChangeRowDelegate::rowHeight);

    // A refresh that changes a letter and gives one row item lines: the row read anew, the rows
    // of two heights laid out in batches until the last is in place.
    auto changed = rows(longCount, TrevixKit::GitChange::Kind::added);
    changed[10].letter = TrevixKit::GitChange::Kind::deleted;
    TrevixKit::ItemChange item;
    item.id = "i1";
    item.name = "Inner";
    item.kind = TrevixKit::ItemChange::Kind::request;
    // Item lines make row 0 taller than the rest. The list can then no longer treat the rows as
    // equal in height and has to measure them.
    changed[0].items = {item};
    git->rows.set(changed);
    // The last row has a valid rectangle once the batches have reached it, so this waits for the
    // end of the layout.
    ASSERT_TRUE(waitUntil(stage, [&] { return list->visualRect(panel.rows()->index(longCount - 1)).isValid(); }));
    EXPECT_EQ(panel.rows()->rowAt(10)->letter, TrevixKit::GitChange::Kind::deleted);
    EXPECT_FALSE(list->uniformItemSizes());
    const int tall = ChangeRowDelegate::heightOf(changed[0]);
    EXPECT_GT(tall, ChangeRowDelegate::rowHeight);
    EXPECT_EQ(list->height(), tall + (longCount - 1) * ChangeRowDelegate::rowHeight + 2 * list->frameWidth());
    // Row 1 starts where the tall row ends, which fails if the old, equal height is still used for
    // row 0.
    EXPECT_EQ(list->visualRect(panel.rows()->index(1)).top(), tall);

    // Back to three rows, then one more: the short list grows by the new row.
    git->rows.set(rows(3, TrevixKit::GitChange::Kind::modified));
    stage.settle();
    ASSERT_EQ(panel.rows()->rowCount(), 3);
    int inserted = 0;
    // Keeps the index of the first row inserted. A list that grows by one row reports 3 here; a
    // list rebuilt from nothing wouldn't report an insertion at that place.
    QObject::connect(panel.rows(), &QAbstractItemModel::rowsInserted, &panel, [&](const QModelIndex&, int first, int) { inserted = first; });
    git->rows.set(rows(4, TrevixKit::GitChange::Kind::modified));
    stage.settle();
    EXPECT_EQ(inserted, 3);
    ASSERT_TRUE(panel.rows()->rowAt(3));
    EXPECT_EQ(panel.rows()->rowAt(3)->id, "r3");
    EXPECT_EQ(list->height(), 4 * ChangeRowDelegate::rowHeight + 2 * list->frameWidth());
}

TEST(GitViewsMoveToken, NamesAreCheckedThenTheTokenMovesIntoAVariable)
{
    Testing::guiApp();
    Stage stage;
    TrevixKit::Item request("Get user", TrevixKit::Request("GET", "https://api.example.test/users"));
    request.id = "r1";
    TrevixKit::Auth auth("bearer");
    // The bearer token to be moved. At the end, the auth holds a reference to the variable in its
    // place.
    auth.setValue("abc-token-123", "token");
    request.request->auth = auth;
    stage.seed(TrevixKit::Collection("Shop", {request}, "c1"));
    stage.seedEnvironment(TrevixKit::VariableEnvironment("Staging", {}, "e1", "environment"));
    AppModel& model = stage.model();
    QWidget window;
    stage.context().window = &window;
    auto* presenter = new Presenter(&window);
    stage.context().presenter = presenter;
    registerGitSheets(*presenter, stage.context());
    window.show();

    // Names the item by its id, which opens the sheet for it.
    model.moveTokenTarget.set(std::string("r1"));
    ASSERT_TRUE(Testing::waitFor([&] { return presenter->currentName() == "moveTokenTarget"; }));
    QDialog* sheet = presenter->current();
    auto* name = sheet->findChild<QLineEdit*>("token.name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "auth_token");
    auto* move = sheet->findChild<QPushButton*>("token.move");
    ASSERT_TRUE(move);
    EXPECT_EQ(move->text(), "Move Token");
    // Braces would break the {{name}} form in which a variable is used, so the name is refused
    // while it is being typed and the button goes off.
    name->setText("bad{name}");
    EXPECT_FALSE(move->isEnabled());
    EXPECT_EQ(sheet->findChild<QLabel*>("token.message")->text(), "A variable name can’t have { or }.");
    // The spaces are dropped: the reference checked at the end is {{auth_token}}, with none
    // inside.
    name->setText(" auth_token ");
    ASSERT_TRUE(move->isEnabled());
    move->click();
    ASSERT_TRUE(Testing::waitFor([&] { return !presenter->current(); }));
    EXPECT_FALSE(model.moveTokenTarget.get());
    const auto collection = model.collection(std::string("c1"));
    ASSERT_TRUE(collection);
    const auto* moved = collection->item("r1");
    ASSERT_TRUE(moved && moved->request && moved->request->auth);
    EXPECT_EQ(moved->request->auth->value("token"), "{{auth_token}}");
}

TEST(GitViewsChooseFiles, TicksStayInTheSheetUntilCancelDropsThem)
{
    Testing::guiApp();
    Stage stage;
    AppModel& model = stage.model();
    QWidget window;
    stage.context().window = &window;
    auto* presenter = new Presenter(&window);
    registerGitSheets(*presenter, stage.context());
    window.show();

    using TrevixKit::FoundFile;
    ChooseFilesRequest request;
    request.top = stage.home();
    // One collection and two globals files; the first of the globals files starts out ticked, as
    // listed in chosen.
    request.found = {{"a.json", FoundFile::Kind::collection, "A"},
                     {"g1.json", FoundFile::Kind::globals, "G1"},
                     {"g2.json", FoundFile::Kind::globals, "G2"}};
    request.chosen = {"a.json", "g1.json"};
    model.chooseFiles.set(request);
    ASSERT_TRUE(Testing::waitFor([&] { return presenter->currentName() == "chooseFiles"; }));
    QDialog* sheet = presenter->current();
    auto* list = sheet->findChild<QListWidget*>("chooseFiles.list");
    ASSERT_TRUE(list);
    // For these three files of two kinds this is 72 + 120 + 10 = 202 pixels.
    EXPECT_EQ(list->height(), 2 * 36 + 3 * 40 + 10);
    // Finds a row by the path kept in its data and not by its position, so rows that carry no path
    // don't matter.
    const auto item = [&](const char* path) -> QListWidgetItem* {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == path)
                return list->item(i);
        return nullptr;
    };
    // Ticking the second globals file has to untick the first by itself.
    item("g2.json")->setCheckState(Qt::Checked);
    EXPECT_EQ(item("g1.json")->checkState(), Qt::Unchecked);   // one globals file at most
    item("a.json")->setCheckState(Qt::Unchecked);
    item("g2.json")->setCheckState(Qt::Unchecked);
    // With the collection and both globals files unticked, nothing is left to open.
    EXPECT_FALSE(sheet->findChild<QPushButton*>("chooseFiles.open")->isEnabled());
    // Clears the request as a whole, so the ticks made in the sheet are gone with it.
    sheet->findChild<QPushButton*>("chooseFiles.cancel")->click();
    ASSERT_TRUE(Testing::waitFor([&] { return !presenter->current(); }));
    EXPECT_FALSE(model.chooseFiles.get());
}

TEST(GitViewsMoveToken, ABasicAuthPasswordIsCalledAPassword)
{
    Testing::guiApp();
    Stage stage;
    TrevixKit::Item request("Get user", TrevixKit::Request("GET", "https://api.example.test/users"));
    request.id = "r1";
    TrevixKit::Auth auth("basic");
    auth.setValue("ann", "username");
    // The auth type is basic, so the secret is its password. The title has to say so, where the
    // sheet for a bearer token speaks of a token.
    auth.setValue("correct-horse-battery", "password");
    request.request->auth = auth;
    stage.seed(TrevixKit::Collection("Shop", {request}, "c1"));
    AppModel& model = stage.model();
    QWidget window;
    stage.context().window = &window;
    auto* presenter = new Presenter(&window);
    stage.context().presenter = presenter;
    registerGitSheets(*presenter, stage.context());
    window.show();

    model.moveTokenTarget.set(std::string("r1"));
    ASSERT_TRUE(Testing::waitFor([&] { return presenter->currentName() == "moveTokenTarget"; }));
    QDialog* sheet = presenter->current();
    auto* title = sheet->findChild<QLabel*>("sheet.title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Move the password to a secret variable");
}

TEST_F(GitViewsSheets, APullGitCantMakeIsExplainedInItalian)
{
    // Installed before the pull, so that the problem's words are made while Italian is in force.
    ASSERT_TRUE(installTranslations(QLocale(QLocale::Italian, QLocale::Italy)));
    // The remote repository is gone: git fails, and the problem sheet says so in the chosen language.
    fs::remove_all(remote);
    KelvorPlatform::spawn(git->executor(), git->pull());
    QDialog* sheet = shown("problem");
    // English comes back before the first assertion that could end the test. A failure would
    // otherwise leave the tests after this one in Italian.
    installTranslations(QLocale(QLocale::English));
    ASSERT_TRUE(sheet);
    auto* message = child<QLabel>(sheet, "problem.message");
    ASSERT_TRUE(message);
    // Either sentence will do, because how the failure is classed depends on the words git uses:
    // the first introduces git's own text, the second asks to check the connection.
    EXPECT_TRUE(message->text() == "Non si è perso nulla. Ecco cosa ha detto git:" || message->text() == "Controlla la connessione e riprova.")
        << message->text().toStdString();
}
