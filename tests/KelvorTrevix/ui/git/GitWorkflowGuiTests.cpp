// The window's git flow end to end: the real shell and main window over a team repository
// served by git's smart HTTP protocol behind Basic auth on loopback, git's questions answered
// through the built askpass program. Each step writes its pictures to screens/git/workflow.
#include "../support/GuiTesting.h"
#include "GitHome.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/TermsAcceptance.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/git/AddSpaceSheet.h>
#include <KelvorTrevix/ui/shell/MainWindow.h>
#include <KelvorTrevix/ui/shell/Shell.h>
#include <KelvorTrevix/ui/shell/ShellMenus.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/IoRuntime.h>
#include <tests/support/HTTPTestServer.h>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// Both paths start from the build directory's macro, which must expand to a string literal for the
// two literals to join. The askpass program has to be built before the flow runs, since SetUp
// hands this path to the git model.
const fs::path askPassPath = KT_BINARY_DIR "/bin/kelvortrevix-askpass";
const fs::path pictures = KT_BINARY_DIR "/screens/git/workflow";

// Holds one temporary home with everything git touches below it: the bare remote in team/api.git,
// the teammate's work tree, and later the app's clone in api and a second teammate clone in mate.
// The app reaches the remote over HTTP, while the teammate's commands use its path directly, so
// only the app has to sign in.
class GitWorkflow : public GuiTest {
protected:
    // Builds the remote with its first commit, then the server, then the app. The order matters
    // because the clone step expects a collection, an environment and an empty secret to be in the
    // repository already.
    void SetUp() override
    {
        home = tempHome.path();
        fs::create_directories(pictures);
        // No identity: the first commit asks who makes it.
        std::ofstream(home / ".gitconfig") << "[init]\n\tdefaultBranch = main\n";
        const fs::path bare = home / "team" / "api.git";
        fs::create_directories(bare);
        // The remote is bare because git by default refuses a push to a branch that is checked
        // out.
        KtTest::homeGit(home, bare, "init -q --bare -b main");
        // Pushes over smart HTTP go through git's receive-pack service. Turning it on in the
        // repository itself keeps the pushes below from depending on git's default, which looks at
        // whether the web server reports a signed-in user.
        KtTest::homeGit(home, bare, "config http.receivepack true");
        const fs::path work = home / "teammate";
        fs::create_directories(work);
        TrevixKit::WorkspaceFiles::createSpace(work);
        {
            // The block ends this object's life before "git add -A" reads the folder. Its second
            // folder, teammate-local, lies outside the work tree, so nothing written there can be
            // committed.
            TrevixKit::WorkspaceFiles files(work, home / "teammate-local", std::make_shared<TrevixKit::MemorySecretStore>());
            TrevixKit::Item request("Get user", TrevixKit::Request("GET", "http://127.0.0.1/users/1"));
            // The ids r1 and c1 are fixed because the test finds the same request and collection
            // again by them after the clone, in the app's model and in the teammate's second copy.
            request.id = "r1";
            files.save(TrevixKit::Collection("Shop", {request}, "c1"), false);
            // A secret variable with an empty value: it gives the clone's outcome its "1 secret
            // value is empty" sentence.
            files.saveEnvironment(TrevixKit::VariableEnvironment("Staging", {TrevixKit::KeyValue("token", "", std::nullopt, true, "secret")},
                                                                 "e1", "environment"),
                                  false);
        }
        KtTest::homeGit(home, work, "init -q -b main");
        KtTest::homeGit(home, work, "add -A");
        // The identity is given for this one command only. Stored in the home's .gitconfig it
        // would also serve the app's commit, and the identity sheet would have no reason to
        // appear.
        KtTest::homeGit(home, work, "-c user.name=Teammate -c user.email=teammate@example.invalid commit -q -m Start");
        KtTest::homeGit(home, work, "push -q '" + bare.string() + "' main");

        KtTest::HTTPTestServer::Options serverOptions;
        // The root is the whole temporary home, so the address /git/team/api.git leads to
        // home/team/api.git.
        serverOptions.gitRoot = home.string();
        server = std::make_unique<KtTest::HTTPTestServer>(serverOptions);
        url = server->url("/git/team/api.git");

        terms = std::make_shared<TermsAcceptance>(stage.defaults());
        // Set before the model receives the object, so the app starts with the terms already
        // accepted.
        terms->isAccepted = true;
        AppModel::Services services {stage.executor(), stage.defaults()};
        // The factory also stores the model in the fixture, which is how the tests read rows,
        // notices and operations directly. It captures the fixture, so the fixture has to outlive
        // the app model.
        services.makeGit = [this](AppModel& app) {
            GitModel::Options options;
            options.io = &io.context();
            // Sign-ins go to a store in memory that the fixture shares. It must last through the
            // whole flow, because the pushes rely on the sign-in given during the clone.
            options.signIns = keyring;
            options.askPassProgram = askPassPath;
            options.environment = KtTest::gitHomeEnvironment(home);
            git = GitModel::create(app, std::move(options));
            return std::make_shared<GitModelLink>(git);
        };
        model = std::make_unique<AppModel>(std::move(services), stage.space(), stage.files(), terms);
        ui::Shell::Options shellOptions;
        // Replaces the two effects that would leave the test: a quit must not end the test
        // process, and a link must not open a browser, though it still reports success.
        shellOptions.exit = [](int) {};
        shellOptions.openURL = [](const std::string&) { return true; };
        shell = std::make_unique<ui::Shell>(*model, stage.defaults(), std::move(shellOptions));
        shell->start();
        stage.settle();
    }
    // Takes the app down from the outside in: the shell refers to the model, so it goes first, and
    // the fixture's own reference to the git model goes after the app model. The last settle needs
    // the stage still alive to run what the teardown left in the loop.
    void TearDown() override
    {
        shell.reset();
        model.reset();
        git.reset();
        stage.settle();
    }

    // The model's clock runs at twice the real pace while a step waits: the background fetch
    // never comes in the middle of the flow.
    bool waitUntil(const std::function<bool()>& done) { return Testing::waitUntil(stage, done, Testing::StagePace::twiceReal); }
    MainWindow* window() { return shell->mainWindow(); }
    // Returns the last visible match, because findChildren also reports hidden widgets of the same
    // name. With no match, or a null parent, it records a failure and returns null without
    // stopping the test, so a caller that must not go on asserts on the pointer itself.
    template<class T = QPushButton>
    T* child(QWidget* parent, const char* name)
    {
        T* found = nullptr;
        if (parent)
            for (auto* candidate : parent->findChildren<T*>(QString::fromLatin1(name)))
                if (candidate->isVisible())
                    found = candidate;
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Settles first, so that pending layout and updates are in the picture. A picture that can't
    // be written fails the test as well.
    void picture(QWidget* widget, const char* name)
    {
        stage.settle();
        EXPECT_TRUE(widget->grab().save(QString::fromStdString((pictures / (std::string(name) + ".png")).string())));
    }

    // Declared first and so destroyed last: the git model's options hold a plain pointer to this
    // runtime's context.
    KelvorPlatform::IoRuntime io {1};
    std::shared_ptr<TrevixKit::MemorySecretStore> keyring = std::make_shared<TrevixKit::MemorySecretStore>();
    TempFolder tempHome;
    fs::path home;
    // Declared after tempHome, so the server is gone before the folder it serves is removed.
    std::unique_ptr<KtTest::HTTPTestServer> server;
    std::string url;
    Stage stage;
    std::shared_ptr<TermsAcceptance> terms;
    std::shared_ptr<GitModel> git;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ui::Shell> shell;
};

} // namespace

TEST_F(GitWorkflow, AddTheTeamSpaceChangePushAndMoveAWrittenToken)
{
    ASSERT_TRUE(waitUntil([&] { return window() && window()->isVisible(); }));
    // Filled in by the makeGit factory, so this also checks that the app asked for its git model.
    ASSERT_TRUE(git);

    // 1. Add: the menu's "Add Team Space…", the address, Clone; sign in over the sheet.
    QAction* add = shell->menus().action(MenuCommand::addTeamSpace);
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text().toStdString(), "Add Team Space…");
    add->trigger();
    ASSERT_TRUE(waitUntil([&] { return window()->presenter().currentName() == "showsAddSpace"; }));
    auto* sheet = dynamic_cast<AddSpaceSheet*>(window()->presenter().current());
    ASSERT_TRUE(sheet);
    // The clone goes into a new folder here, named after the last part of the address without
    // ".git": team/api.git becomes home/api, which the wait after Open checks.
    sheet->setParentFolder(home);
    child<QLineEdit>(sheet, "clone.address")->setText(QString::fromStdString(url));
    picture(sheet, "clone-form");
    child(sheet, "clone.start")->click();
    // The sign-in dialog is a child of the sheet and not the window's current presentation, so it
    // is searched for below the sheet. The wait's lambda writes the pointer, which is the visible
    // dialog once the wait succeeds.
    QDialog* signIn = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        signIn = sheet->findChild<QDialog*>(QStringLiteral("git.credentials.signIn"));
        return signIn && signIn->isVisible();
    }));
    EXPECT_EQ(child<QLabel>(signIn, "sheet.title")->text().toStdString(), "Sign in to " + url.substr(7, url.find('/', 7) - 7));
    child<QLineEdit>(signIn, "signin.username")->setText("git-user");
    child<QLineEdit>(signIn, "signin.token")->setText("git-password");
    picture(signIn, "sign-in");
    child(signIn, "signin.send")->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->findChild<QLabel*>(QStringLiteral("clone.outcome"))->isVisible(); }));
    EXPECT_EQ(child<QLabel>(sheet, "clone.outcome")->text().toStdString(),
              "Found 1 collection and 1 environment. 1 secret value is empty on this computer: the sidebar reminds you until you "
              "enter it.");
    picture(sheet, "cloned");
    child(sheet, "clone.open")->click();
    ASSERT_TRUE(waitUntil([&] { return fs::path(model->space->path) == home / "api"; }));
    // The branch and sync buttons are looked up again at each poll, since they may not exist right
    // after the space opens. Both texts have to be right in the same poll.
    ASSERT_TRUE(waitUntil([&] {
        auto* branch = window()->findChild<QToolButton*>(QStringLiteral("git.branch"));
        auto* sync = window()->findChild<QToolButton*>(QStringLiteral("git.sync"));
        return branch && sync && branch->text() == "main" && sync->text() == "Up to Date";
    }));

    // 2. Change and push: a new URL saved, then Commit and Push; the identity sheet asks first.
    model->changeCollection("c1", [](TrevixKit::Collection& collection) {
        collection.updateItem("r1", [](TrevixKit::Item& item) { item.request->url = TrevixKit::RequestURL("http://127.0.0.1/people/1"); });
    });
    // One request differs from the last commit, so one row is expected.
    ASSERT_TRUE(waitUntil([&] { return git->rows->size() == 1; }));
    picture(window(), "changed");
    auto* changes = window()->findChild<QAbstractButton*>(QStringLiteral("sidebar.section.changes"));
    ASSERT_TRUE(changes);
    changes->click();
    stage.settle();
    picture(window(), "changes-panel");
    auto* summary = child<QLineEdit>(window(), "commit.summary");
    ASSERT_TRUE(summary);
    // Types with key events instead of setText, so the field also sends the signals that Qt keeps
    // for edits by the user.
    QTest::keyClicks(summary, QStringLiteral("Point Get user at people"));
    stage.settle();
    auto* commitPush = child(window(), "commit.push");
    ASSERT_TRUE(commitPush);
    ASSERT_TRUE(waitUntil([&] { return commitPush->isEnabled() && git->canCommit(); }))
        << git->commitProblem().value_or("") << " included " << git->included->size() << " summary " << git->summary.get();
    commitPush->click();
    // The home has no user.name, so the commit stops here until the sheet is answered. In the
    // failure text, operation -1 means that none is running.
    ASSERT_TRUE(waitUntil([&] { return window()->presenter().currentName() == "identityRequest"; }))
        << window()->presenter().currentName() << " " << git->notice.get().value_or("") << " "
        << (git->problem.get() ? git->problem.get()->message : std::string()) << " operation "
        << (git->operation.get() ? static_cast<int>(*git->operation.get()) : -1) << " gate held " << git->gate()->isHeld()
        << " waiting " << git->gate()->waiting();
    QDialog* identity = window()->presenter().current();
    EXPECT_EQ(child<QLabel>(identity, "sheet.title")->text().toStdString(), "Who makes these commits?");
    child<QLineEdit>(identity, "identity.name")->setText(QStringLiteral("Ada Lovelace"));
    child<QLineEdit>(identity, "identity.email")->setText(QStringLiteral("ada@example.invalid"));
    picture(identity, "identity");
    child(identity, "identity.commit")->click();
    ASSERT_TRUE(waitUntil([&] {
        // The notice names the host without its port, while the sign-in title shows both.
        return git->notice.get() == std::optional<std::string>("Committed on main. Pushed 1 commit to 127.0.0.1.");
    })) << git->notice.get().value_or("");
    EXPECT_FALSE(git->credentials()->prompt.get());   // the remembered sign-in answered
    // The notice alone doesn't end the step: the next change must start with no operation running
    // and an empty list, or the later wait for one row could match an old one.
    ASSERT_TRUE(waitUntil([&] { return !git->operation.get() && git->rows->empty(); }));
    picture(window(), "pushed");
    // Prints the subject and the author's name on two lines, read from the bare repository. That
    // proves both that the push arrived and that the commit carries the name typed in the sheet.
    const std::string remote = KtTest::homeGit(home, home / "team" / "api.git", "log -1 --format=%s%n%an main");
    EXPECT_EQ(remote, "Point Get user at people\nAda Lovelace\n");

    // 4. A saved bearer token: the panel stops the commit and moves the token into a secret
    //    variable; after the push no file of the work tree or the remote holds it.
    const std::string token = "tok-3f9a1c7e2b5d8a40";
    model->changeCollection("c1", [&](TrevixKit::Collection& collection) {
        collection.updateItem("r1", [&](TrevixKit::Item& item) {
            TrevixKit::Auth auth("bearer");
            auth.setValue(token, "token");
            item.request->auth = auth;
        });
    });
    ASSERT_TRUE(waitUntil([&] { return git->rows->size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return window()->findChild<QWidget*>(QStringLiteral("changes.token")) != nullptr; }));
    stage.settle();
    bool said = false;
    for (auto* label : window()->findChild<QWidget*>(QStringLiteral("changes.token"))->findChildren<QLabel*>())
        said = said || label->text().contains(QStringLiteral("“Get user” has a token written in it."));
    EXPECT_TRUE(said);
    // The summary is typed before the button is checked, so a missing summary can't be what
    // disables it. With a changed row and a summary present, the written token is what remains.
    QTest::keyClicks(child<QLineEdit>(window(), "commit.summary"), QStringLiteral("Sign in to the users API"));
    stage.settle();
    EXPECT_FALSE(child(window(), "commit.push")->isEnabled());
    picture(window(), "token");
    child(window(), "changes.token.move")->click();
    ASSERT_TRUE(waitUntil([&] { return window()->presenter().currentName() == "moveTokenTarget"; }));
    QDialog* move = window()->presenter().current();
    picture(move, "move-token");
    child(move, "token.move")->click();
    ASSERT_TRUE(waitUntil([&] { return git->notice.get() && git->notice.get()->find("a secret variable") != std::string::npos; }))
        << git->notice.get().value_or("");
    EXPECT_EQ(*git->notice.get(), "The token is now in {{auth_token}}, a secret variable.");
    ASSERT_TRUE(waitUntil([&] { return window()->findChild<QWidget*>(QStringLiteral("changes.token")) == nullptr; }))
        << "the warning goes with the token";
    ASSERT_TRUE(waitUntil([&] { return child(window(), "commit.push")->isEnabled() && git->canCommit(); }));
    child(window(), "commit.push")->click();
    // The first push ended with the same words, but the token notice replaced them in between, so
    // a match here belongs to this push.
    ASSERT_TRUE(waitUntil([&] {
        return git->notice.get() == std::optional<std::string>("Committed on main. Pushed 1 commit to 127.0.0.1.") && !git->operation.get();
    })) << git->notice.get().value_or("");
    // Searches the raw bytes of each regular file and stops at the first hit. Git compresses its
    // objects, so the remote's history is searched through git's own output below instead.
    const auto holds = [&](const fs::path& folder) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (content.find(token) != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(holds(home / "api"));
    // The patches of all commits on main are searched, not just the newest files: a token
    // committed once and removed later would still show up in them.
    EXPECT_EQ(KtTest::homeGit(home, home / "team" / "api.git", "log -p main").find(token), std::string::npos);

    // 3. A conflict: Teammate pushes another URL and an "Accept" header; the user changes the
    //    URL too, commits only and pushes: the pull that follows stops on the conflict.
    const fs::path mate = home / "mate";
    KtTest::homeGit(home, home, "clone -q '" + (home / "team" / "api.git").string() + "' mate");
    {
        TrevixKit::WorkspaceFiles files(mate, home / "mate-local", std::make_shared<TrevixKit::MemorySecretStore>());
        auto shop = files.load().collections.at(0);
        shop.updateItem("r1", [](TrevixKit::Item& item) {
            item.request->url = TrevixKit::RequestURL("http://127.0.0.1/teammate/1");
            // Only the teammate adds this header, so it must come through the merge without a
            // question. The URL is changed on both sides and is the one field to decide.
            item.request->headers.push_back(TrevixKit::KeyValue("Accept", "application/json"));
        });
        files.save(shop, false);
    }
    KtTest::homeGit(home, mate, "-c user.name=Teammate -c user.email=teammate@example.invalid commit -q -am 'Ask for JSON'");
    KtTest::homeGit(home, mate, "push -q origin main");
    // The three versions of the URL are now people/1 in the common commit, teammate/1 on the
    // remote and mine/1 here.
    model->changeCollection("c1", [](TrevixKit::Collection& collection) {
        collection.updateItem("r1", [](TrevixKit::Item& item) { item.request->url = TrevixKit::RequestURL("http://127.0.0.1/mine/1"); });
    });
    // The request's own row: the environment the token moved into may still be listed, saved
    // after the last commit, and a commit of that alone would leave the URL out.
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::any_of(git->rows.get(), [](const auto& row) { return row.id == "r1"; }) && git->included->contains("r1");
    })) << git->rows->size() << " rows";
    stage.settle();
    QTest::keyClicks(child<QLineEdit>(window(), "commit.summary"), QStringLiteral("Use my URL"));
    stage.settle();
    auto* commitOnly = child(window(), "commit.only");
    // The button follows the model at the next loop turn; a click in between would find no commit to make.
    ASSERT_TRUE(waitUntil([&] { return commitOnly->isEnabled() && git->canCommit(); }));
    commitOnly->click();
    auto* sync = window()->findChild<QToolButton*>(QStringLiteral("git.sync"));
    // The app has not fetched the teammate's commit yet, so the button counts only the user's own
    // one and offers a push.
    ASSERT_TRUE(waitUntil([&] { return sync->text() == "Push 1" && !git->operation.get(); }))
        << sync->text().toStdString() << "; ahead " << git->status->ahead << ", behind " << git->status->behind
        << "; rows " << git->rows->size() << "; notice " << git->notice.get().value_or("none") << "; problem "
        << (git->problem.get() ? git->problem.get()->message : "none") << "; HEAD "
        << KtTest::homeGit(home, home / "api", "log --oneline -3");
    // The remote's main has a commit this clone lacks, and git refuses a push that is not a
    // fast-forward. That is what brings the pull into play.
    sync->click();
    ASSERT_TRUE(waitUntil([&] {
        return git->notice.get() == std::optional<std::string>("Pull stopped on a conflict. Choose which version to keep.");
    })) << git->notice.get().value_or("") << (git->problem.get() ? " problem: " + git->problem.get()->message : "");
    ASSERT_TRUE(waitUntil([&] { return sync->text() == "Resolve Conflict"; })) << sync->text().toStdString();
    picture(window(), "pull-stopped");

    auto* page = window()->findChild<QWidget*>(QStringLiteral("git.conflictsPage"));
    ASSERT_TRUE(page && page->isVisible());
    auto* finish = child(page, "conflict.finish");
    // Finishing stays off until the URL has a chosen version.
    EXPECT_FALSE(finish->isEnabled());
    picture(window(), "conflict");
    QTest::mouseClick(child<QWidget>(page, "conflict.field.edit"), Qt::LeftButton);
    QLineEdit* typed = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        typed = page->findChild<QLineEdit*>(QStringLiteral("conflict.edit.text"));
        return typed && typed->isVisible();
    }));
    // Selects what the field already holds, so that the typed address replaces it instead of being
    // added to it.
    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("http://127.0.0.1/agreed/1"));
    ASSERT_TRUE(waitUntil([&] { return child(page, "conflict.finish")->isEnabled(); }));
    picture(window(), "conflict-chosen");
    // Every notice, in order: one may come and go while git runs.
    std::vector<std::string> notices;
    // Connected before the click, so no notice is missed. The connection is declared after the
    // vector it fills and is therefore cut first when the test ends.
    boost::signals2::scoped_connection noticed = git->notice.changed.connect([&] {
        if (git->notice.get())
            notices.push_back(*git->notice.get());
    });
    child(page, "conflict.finish")->click();
    // Finishing a stopped pull reports the pull as finished (its commits came with the pull that stopped).
    ASSERT_TRUE(waitUntil([&] { return std::ranges::count(notices, std::string("Pull finished.")) == 1; }))
        << ::testing::PrintToString(notices)
        << git->notice.get().value_or("") << " problem: " << (git->problem.get() ? git->problem.get()->title + " / " + git->problem.get()->message + " / " + git->problem.get()->output : "")
        << " error: " << model->errorMessage.get().value_or("") << " pull: " << git->savedPull.get().has_value();
    // Two commits are ahead of the remote: the user's own and the merge that finished the pull.
    ASSERT_TRUE(waitUntil([&] { return sync->text() == "Push 2" && !git->operation.get(); })) << sync->text().toStdString();
    picture(window(), "resolved");
    sync->click();
    ASSERT_TRUE(waitUntil([&] { return git->notice.get() == std::optional<std::string>("Pushed 2 commits to 127.0.0.1."); }))
        << git->notice.get().value_or("");
    const fs::path bare = home / "team" / "api.git";
    const std::string parents = KtTest::homeGit(home, bare, "log -1 --format=%P main");
    // %P prints the parents' hashes with a space between them, so one space means two parents. A
    // rebase or a plain commit would give none.
    EXPECT_EQ(std::count(parents.begin(), parents.end(), ' '), 1) << parents;   // a merge
    const std::string merged = KtTest::homeGit(home, bare, "show 'main:collections/Shop/Get user.json'");
    // The merged file must hold the address typed on the conflict page, which neither side had,
    // together with the header from the teammate's side.
    EXPECT_NE(merged.find("http://127.0.0.1/agreed/1"), std::string::npos) << merged;
    EXPECT_NE(merged.find("application/json"), std::string::npos) << merged;
}
