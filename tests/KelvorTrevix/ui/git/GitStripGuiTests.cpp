// The git strip of the request and connection editors, as the window builds their pages, over a
// real git model on a repository in a temporary home.
#include "../support/GuiTesting.h"
#include "GitHome.h"

#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/foundation/Slots.h>

#include <QLabel>
#include <QVBoxLayout>

#include <cstdlib>
#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::TempFolder;
using Testing::waitUntil;
namespace fs = std::filesystem;

namespace {

// A space with a saved request and a saved WebSocket connection, committed in a repository the
// git model is not bound to yet.
class GitStrip : public GuiTest {
protected:
    void SetUp() override
    {
        home = tempHome.path();
        KtTest::writeGitHome(home);
        TrevixKit::Item request("Get user", TrevixKit::Request("GET", "https://example.test/users"));
        request.id = "r1";
        TrevixKit::Item lobby("Lobby", TrevixKit::Connection(TrevixKit::Connection::Kind::websocket, "wss://chat.example.test/socket"));
        lobby.id = "w1";
        stage.seed(TrevixKit::Collection("Shop", {request, lobby}, "c1"));
        stage.tweak = [this](AppModel::Services& services) {
            services.makeGit = [this](AppModel& app) {
                GitModel::Options options;
                options.environment = KtTest::gitHomeEnvironment(home);
                git = GitModel::create(app, std::move(options));
                return std::make_shared<GitModelLink>(git);
            };
        };
        stage.model();
        ASSERT_TRUE(git);
        const fs::path folder = stage.space().path;
        KtTest::homeGit(home, folder, "init -q -b main");
        KtTest::homeGit(home, folder, "add -A");
        KtTest::homeGit(home, folder, "commit -q -m Start");
        space = Space {"0d4c3b2a-1f0e-4d9c-8b7a-6f5e4d3c2b1a", folder.string(), std::nullopt};
        window.resize(1000, 1400);
        column = new QVBoxLayout(&window);
        stage.context().window = &window;
        stage.context().presenter = new Presenter(&window);
        window.show();
    }
    void TearDown() override
    {
        if (git)
            waitUntil(stage, [&] { return !git->gate()->isHeld(); });
    }

    // The page the window shows for the selected tab.
    QWidget* page()
    {
        const auto tab = stage.model().selectedTab();
        EXPECT_TRUE(tab);
        if (!tab)
            return nullptr;
        QWidget* shown = Slots::detailPage(stage.context(), *tab, &window);
        column->addWidget(shown, 1);
        return shown;
    }
    static QWidget* strip(QWidget* page) { return page ? page->findChild<QWidget*>(QStringLiteral("request.git")) : nullptr; }
    static bool showsLastChange(QWidget* page)
    {
        auto* found = strip(page);
        auto* text = found ? found->findChild<QLabel*>(QStringLiteral("request.git.text")) : nullptr;
        return found && found->isVisible() && text && text->text().startsWith("Last changed by Test Person");
    }

    TempFolder tempHome;
    fs::path home;
    Space space;
    Stage stage;
    std::shared_ptr<GitModel> git;
    QWidget window;
    QVBoxLayout* column = nullptr;
};

} // namespace

TEST_F(GitStrip, BothEditorsShowItOnceTheRepositoryIsReadyAndOnlyWhileItIs)
{
    // The pages open before the repository is read: no strip shows yet.
    ASSERT_NE(git->state.get(), GitModel::State::ready);
    stage.model().openItem("r1", "c1");
    QWidget* request = page();
    stage.model().openItem("w1", "c1");
    QWidget* connection = page();
    stage.model().openTab(Tab::request(std::make_shared<RequestTab>("New Request", RequestTab::blankRequest(),
                                                                    TrevixKit::ProtocolProfileBehavior(), std::vector<TrevixKit::Event>())));
    QWidget* unsaved = page();
    ASSERT_TRUE(request && connection && unsaved);
    stage.settle();
    for (QWidget* shown : {request, connection, unsaved})
        EXPECT_FALSE(strip(shown) && strip(shown)->isVisible());

    git->open(space);
    ASSERT_TRUE(waitUntil(stage, [&] { return git->state.get() == GitModel::State::ready; }));
    EXPECT_TRUE(waitUntil(stage, [&] { return showsLastChange(request); })) << "request page";
    EXPECT_TRUE(waitUntil(stage, [&] { return showsLastChange(connection); })) << "connection page";
    // A tab without an item has nothing to show.
    EXPECT_FALSE(strip(unsaved) && strip(unsaved)->isVisible());

    // The repository goes: the strips go with it.
    ASSERT_TRUE(waitUntil(stage, [&] { return !git->gate()->isHeld(); }));
    git->reset();
    stage.settle();
    for (QWidget* shown : {request, connection})
        EXPECT_FALSE(strip(shown)->isVisible());
}
