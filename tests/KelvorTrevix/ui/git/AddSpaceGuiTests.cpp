// The add-space sheet cloning real repositories: git's smart HTTP protocol behind Basic auth on
// loopback (the test server's git http-backend route), and local bare repositories, with git's
// questions answered by the built askpass program through the model's answerer.
#include "../support/GuiTesting.h"
#include "GitHome.h"

#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/git/AddSpaceSheet.h>
#include <KelvorTrevix/ui/git/GitSheets.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/IoRuntime.h>
#include <tests/support/HTTPTestServer.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::TempFolder;
using Testing::waitUntil;
namespace fs = std::filesystem;

namespace {

const fs::path askPassProgram = KT_BINARY_DIR "/bin/kelvortrevix-askpass";

// A window whose presenter shows the add-space sheet over the git model of a personal space;
// a team repository "team/api.git" served over HTTP behind Basic auth.
class AddSpaceSheets : public GuiTest {
protected:
    void SetUp() override
    {
        home = tempHome.path();
        std::ofstream(home / ".gitconfig") << "[init]\n\tdefaultBranch = main\n[user]\n\tname = Teammate\n"
                                              "\temail = teammate@example.invalid\n";
        bare = home / "team" / "api.git";
        fs::create_directories(bare);
        KtTest::homeGit(home, bare, "init -q --bare -b main");
        KtTest::homeGit(home, bare, "config http.receivepack true");
        // The team's space: one collection, one environment with one secret row.
        const fs::path work = home / "work";
        fs::create_directories(work);
        TrevixKit::WorkspaceFiles::createSpace(work);
        {
            TrevixKit::WorkspaceFiles files(work, home / "work-local", std::make_shared<TrevixKit::MemorySecretStore>());
            files.save(TrevixKit::Collection("Shop", {}, "c1"), false);
            files.saveEnvironment(TrevixKit::VariableEnvironment("Staging", {TrevixKit::KeyValue("token", "", std::nullopt, true, "secret")},
                                                                 "e1", "environment"),
                                  false);
        }
        KtTest::homeGit(home, work, "init -q -b main");
        KtTest::homeGit(home, work, "add -A");
        KtTest::homeGit(home, work, "commit -q -m Start");
        KtTest::homeGit(home, work, "push -q '" + bare.string() + "' main");

        KtTest::HTTPTestServer::Options serverOptions;
        serverOptions.gitRoot = home.string();
        server = std::make_unique<KtTest::HTTPTestServer>(serverOptions);
        url = server->url("/git/team/api.git");

        parent = home / "clones";
        fs::create_directories(parent);
        stage.tweak = [this](AppModel::Services& services) {
            services.makeGit = [this](AppModel& app) {
                GitModel::Options options;
                options.io = &io.context();
                options.signIns = keyring;
                options.askPassProgram = askPassProgram;
                options.environment = KtTest::gitHomeEnvironment(home);
                git = GitModel::create(app, std::move(options));
                return std::make_shared<GitModelLink>(git);
            };
        };
        stage.model();
        ASSERT_TRUE(git);
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        stage.context().window = window.get();
        presenter = new Presenter(window.get());
        stage.context().presenter = presenter;
        registerGitSheets(*presenter, stage.context());
        window->show();
    }
    void TearDown() override
    {
        // An opened space starts its git reads; let the running one end before the model goes.
        if (git)
            waitUntil(stage, [&] { return !git->gate()->isHeld(); });
        window.reset();
        git.reset();
    }

    // The sheet, shown by the presenter, cloning into the test's folder.
    AddSpaceSheet* open()
    {
        stage.model().showsAddSpace.set(true);
        waitUntil(stage, [&] { return presenter->currentName() == "showsAddSpace" && presenter->current(); });
        auto* sheet = dynamic_cast<AddSpaceSheet*>(presenter->current());
        EXPECT_TRUE(sheet);
        if (sheet)
            sheet->setParentFolder(parent);
        return sheet;
    }
    template<class T = QPushButton>
    T* child(QWidget* parent, const char* name)
    {
        auto* found = parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_TRUE(found) << name;
        return found;
    }
    void clone(AddSpaceSheet* sheet, const std::string& address)
    {
        child<QLineEdit>(sheet, "clone.address")->setText(QString::fromStdString(address));
        auto* start = child(sheet, "clone.start");
        ASSERT_TRUE(start->isEnabled());
        start->click();
    }
    // The sign-in sheet shown over the add-space sheet (not by the window's presenter).
    QDialog* signIn(AddSpaceSheet* sheet)
    {
        QDialog* found = nullptr;
        waitUntil(stage, [&] {
            found = sheet->findChild<QDialog*>(QStringLiteral("git.credentials.signIn"));
            return found && found->isVisible();
        });
        return found;
    }
    bool backToForm(AddSpaceSheet* sheet)
    {
        return waitUntil(stage, [&] { return child<QLineEdit>(sheet, "clone.address")->isVisible(); });
    }

    KelvorPlatform::IoRuntime io {1};
    std::shared_ptr<TrevixKit::MemorySecretStore> keyring = std::make_shared<TrevixKit::MemorySecretStore>();
    TempFolder tempHome;
    fs::path home, bare, parent;
    std::unique_ptr<KtTest::HTTPTestServer> server;
    std::string url;
    Stage stage;
    std::shared_ptr<GitModel> git;
    std::unique_ptr<QWidget> window;
    Presenter* presenter = nullptr;
};

} // namespace

TEST_F(AddSpaceSheets, ClonesAfterSignInSaysWhatItFoundAndOpensTheSpace)
{
    auto* sheet = open();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(child(sheet, "clone.start")->isEnabled());   // no address yet
    child<QLineEdit>(sheet, "clone.address")->setText(QStringLiteral(" \t "));
    EXPECT_FALSE(child(sheet, "clone.start")->isEnabled());
    clone(sheet, url);
    EXPECT_TRUE(child<QLabel>(sheet, "clone.cloning")->text().startsWith("Cloning api"));

    auto* prompt = signIn(sheet);
    ASSERT_TRUE(prompt);
    // The window's presenter leaves the prompt to the add-space sheet.
    EXPECT_EQ(presenter->currentName(), "showsAddSpace");
    child<QLineEdit>(prompt, "signin.username")->setText("git-user");
    // A line break in the token is refused in the sheet and never reaches git.
    child<QLineEdit>(prompt, "signin.token")->setText("git-password\nX");
    child(prompt, "signin.send")->click();
    EXPECT_TRUE(child<QLabel>(prompt, "credentials.refused")->isVisible());
    ASSERT_TRUE(git->credentials()->prompt.get());
    child<QLineEdit>(prompt, "signin.token")->setText("git-password");
    child(prompt, "signin.send")->click();

    ASSERT_TRUE(waitUntil(stage, [&] { return child<QLabel>(sheet, "clone.outcome")->isVisible(); }));
    EXPECT_EQ(child<QLabel>(sheet, "clone.outcome")->text().toStdString(),
              "Found 1 collection and 1 environment. 1 secret value is empty on this computer: the sidebar reminds you until you "
              "enter it.");
    EXPECT_TRUE(fs::exists(parent / "api" / "kelvortrevix.json"));
    EXPECT_EQ(Space::cloneParent(stage.model().defaults()), parent);
    EXPECT_FALSE(child(sheet, "clone.close")->isVisible());
    auto* openSpace = child(sheet, "clone.open");
    ASSERT_TRUE(openSpace->isVisible());
    EXPECT_TRUE(openSpace->isDefault());
    openSpace->click();
    ASSERT_TRUE(waitUntil(stage, [&] { return fs::path(stage.model().space->path) == parent / "api"; }));
    EXPECT_FALSE(stage.model().showsAddSpace.get());

    // The next sheet starts where the last clone went.
    auto* next = open();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->parentFolder(), parent);
}

TEST_F(AddSpaceSheets, CancelsLeaveNoFolderAndNoMessage)
{
    auto* sheet = open();
    ASSERT_TRUE(sheet);
    // Cancelling the sign-in: the clone fails, quietly.
    clone(sheet, url);
    auto* prompt = signIn(sheet);
    ASSERT_TRUE(prompt);
    child(prompt, "signin.cancel")->click();
    ASSERT_TRUE(backToForm(sheet));
    EXPECT_FALSE(child<QLabel>(sheet, "clone.error")->isVisible());
    EXPECT_FALSE(fs::exists(parent / "api"));

    // Cancelling the clone while git waits for an answer.
    clone(sheet, url);
    ASSERT_TRUE(signIn(sheet));
    child(sheet, "clone.stop")->click();
    ASSERT_TRUE(backToForm(sheet));
    EXPECT_FALSE(child<QLabel>(sheet, "clone.error")->isVisible());
    EXPECT_FALSE(fs::exists(parent / "api"));
    EXPECT_TRUE(waitUntil(stage, [&] { return !git->credentials()->prompt.get(); }));
    EXPECT_EQ(Space::cloneParent(stage.model().defaults()), std::nullopt);
}

TEST_F(AddSpaceSheets, ExistingTargetsFailuresAndEmptyRepositories)
{
    auto* sheet = open();
    ASSERT_TRUE(sheet);
    // Something already at the target: refused, untouched.
    fs::create_directories(parent / "api");
    std::ofstream(parent / "api" / "theirs") << "x";
    clone(sheet, "file://" + bare.string());
    EXPECT_EQ(child<QLabel>(sheet, "clone.error")->text().toStdString(),
              "There’s already a folder called “api” there. Choose another place.");
    EXPECT_TRUE(fs::exists(parent / "api" / "theirs"));

    // Git fails: its words are shown and the half-made folder goes.
    clone(sheet, "file://" + (home / "missing.git").string());
    ASSERT_TRUE(waitUntil(stage, [&] { return child<QLabel>(sheet, "clone.error")->text().contains("missing.git"); }));
    EXPECT_FALSE(fs::exists(parent / "missing"));

    // An empty repository is set up as a team space.
    const fs::path empty = home / "empty.git";
    fs::create_directories(empty);
    KtTest::homeGit(home, empty, "init -q --bare -b main");
    clone(sheet, "file://" + empty.string());
    ASSERT_TRUE(waitUntil(stage, [&] { return child<QLabel>(sheet, "clone.outcome")->isVisible(); }));
    EXPECT_EQ(child<QLabel>(sheet, "clone.outcome")->text().toStdString(),
              "The repository is empty. KelvorTrevix sets it up as a team space: your first commit shares it.");
    EXPECT_TRUE(child(sheet, "clone.open")->isVisible());
    EXPECT_FALSE(child(sheet, "clone.chooseInside")->isVisible());
}

// A repository that holds only a README: the sheet says there is nothing to choose yet, not that
// the repository has code beside collection files.
TEST_F(AddSpaceSheets, ARepositoryWithOnlyAReadmeHasNothingToChooseYet)
{
    const fs::path readme = home / "docs";
    fs::create_directories(readme);
    KtTest::homeGit(home, readme, "init -q -b main");
    std::ofstream(readme / "README.md") << "# Docs\n";
    KtTest::homeGit(home, readme, "add -A");
    KtTest::homeGit(home, readme, "commit -q -m Start");
    auto* sheet = open();
    ASSERT_TRUE(sheet);
    clone(sheet, "file://" + readme.string());
    ASSERT_TRUE(waitUntil(stage, [&] { return child<QLabel>(sheet, "clone.outcome")->isVisible(); }));
    EXPECT_EQ(child<QLabel>(sheet, "clone.outcome")->text().toStdString(),
              "Cloned. The repository has no collection or environment files yet: choose one, or create a folder for the team space in "
              "it.");
    EXPECT_TRUE(fs::exists(parent / "docs" / "README.md"));
}

TEST_F(AddSpaceSheets, MakesMissingFoldersAndDropsAnErrorOnceTheFormChanges)
{
    auto* sheet = open();
    ASSERT_TRUE(sheet);
    // A file where the folder should be: the error shows, then goes when another folder is chosen.
    std::ofstream(home / "notes") << "x";
    sheet->setParentFolder(home / "notes");
    clone(sheet, "file://" + bare.string());
    auto* error = child<QLabel>(sheet, "clone.error");
    EXPECT_EQ(error->text().toStdString(), "Couldn’t make the folder “notes”: Not a directory");
    EXPECT_TRUE(error->isVisible());
    // A new account: no Documents folder yet; the clone makes it.
    const fs::path documents = home / "fresh" / "Documents";
    sheet->setParentFolder(documents);
    EXPECT_FALSE(error->isVisible());

    // The same error goes when the address changes too.
    sheet->setParentFolder(home / "notes");
    clone(sheet, "file://" + bare.string());
    EXPECT_TRUE(error->isVisible());
    child<QLineEdit>(sheet, "clone.address")->setText(QString::fromStdString("file://" + bare.string() + "/"));
    EXPECT_FALSE(error->isVisible());

    sheet->setParentFolder(documents);
    clone(sheet, "file://" + bare.string());
    ASSERT_TRUE(waitUntil(stage, [&] { return child<QLabel>(sheet, "clone.outcome")->isVisible(); }));
    EXPECT_TRUE(fs::exists(documents / "api" / "kelvortrevix.json"));
    EXPECT_EQ(fs::status(documents).permissions() & fs::perms::all, fs::perms::owner_all);
}
