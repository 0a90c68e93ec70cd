// The settings window's General pane on a real model in a private home: its sections and
// texts, the stored settings, the language choice with its relaunch row, and the note that
// live connections and mocks end with a relaunch.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/model/shell/GeneralSettings.h>
#include <TrevixKit/connections/ConnectionTransport.h>
#include <platform/UserDefaults.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Connection;
using TrevixKit::TransportEvent;
namespace fs = std::filesystem;

namespace {

// A transport whose server the test plays.
class PlayedTransport final : public TrevixKit::ConnectionTransport {
public:
    // Only keeps the sink and reports nothing, so a connection stays in the connecting state until
    // the test itself sends an event.
    void open(TrevixKit::ResolvedConnection, TrevixKit::TransportEventSink events) override { sink = std::move(events); }
    // Sending and closing finish at once without an event, so whatever the model learns from the
    // transport comes from the test's own calls to the sink.
    KelvorPlatform::Task<void> send(TrevixKit::ConnectionPayload) override { co_return; }
    KelvorPlatform::Task<void> close() override { co_return; }
    // Set by open(). The test may use it only after connect() has been called and the executor has
    // run.
    TrevixKit::TransportEventSink sink;
};

} // namespace

TEST(GeneralSettings, SectionsChoicesAndFolderTitles)
{
    using S = SettingsSection;
    // The flag adds the updates section just before application. The lists are compared in order,
    // so moving a section fails here too.
    EXPECT_EQ(generalSections(false), (std::vector<S> {S::language, S::requests, S::history, S::data, S::application}));
    EXPECT_EQ(generalSections(true), (std::vector<S> {S::language, S::requests, S::history, S::data, S::updates, S::application}));

    EXPECT_EQ(languageChoices(), (std::vector<LanguageChoice> {{AppLanguage::system, "Same as Linux"},
                                                               {AppLanguage::english, "English"},
                                                               {AppLanguage::italian, "Italiano"}}));
    // The thousands separator is only in the text; the limit itself is the number 1000.
    EXPECT_EQ(historyLimitChoices(),
              (std::vector<HistoryLimitChoice> {{50, "50 requests"}, {200, "200 requests"}, {1000, "1,000 requests"}}));

    // The id "personal" gives a fixed title. Any other space is titled with the last part of its
    // path, so "/home/u/work/api" becomes “api”.
    Space personal;
    personal.id = "personal";
    personal.path = "/home/u/KelvorTrevix";
    EXPECT_EQ(spaceFolderTitle(personal), "Personal space folder");
    Space team;
    team.id = "0b1c6f0e-3f49-4a0e-8d4e-3b0f2f1f9a11";
    team.path = "/home/u/work/api";
    EXPECT_EQ(spaceFolderTitle(team), "“api” folder");

    // The Linux words for the Mac's facilities.
    const GeneralSettingsTexts texts = generalSettingsTexts();
    EXPECT_EQ(texts.showFolder, "Show in File Manager");
    // Nothing looks for updates on Linux, so the Updates footer promises no check of its own.
    EXPECT_EQ(texts.updatesFooter, "KelvorTrevix doesn’t look for updates by itself and sends nothing to check for them: "
                                   "new versions come from your system’s package manager.");
    // Separate from the full sentence above, so that this still holds if the sentence is reworded.
    EXPECT_EQ(texts.updatesFooter.find("a day"), std::string::npos);
}

// The Data footer says where the globals are: on this computer, unless the space's repository has
// its own globals file among the files it shares.
TEST(GeneralSettings, TheDataFooterFollowsTheSpaceLayout)
{
    // The two footers differ only in where they place the globals. History and secret values stay
    // off the shared files in both.
    const std::string local = "Each request is a file of its own in the space folder, so a team can share it with git. Globals and "
                              "history stay on this computer, and secret values stay in your keyring. Export makes a Collection "
                              "v2.1 file.";
    const std::string shared = "Each request and the globals are files in the space folder, so a team can share them with git. "
                               "History stays on this computer, and secret values stay in your keyring. Export makes a Collection "
                               "v2.1 file.";
    struct Case {
        const char* name;
        std::vector<std::string> chosen;   // none: the personal space
        bool team;
        std::string footer;
    };
    const std::vector<Case> cases {
        {"personal space", {}, false, local},
        // The folder holds a globals file, but the space doesn't share it.
        {"team space without its globals file", {"postman/collections/Shop"}, true, local},
        {"team space sharing its globals", {"postman/collections/Shop", "postman/globals/workspace.globals.yaml"}, true, shared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The harness is new for each case, because its space and store can only be swapped before
        // the model starts.
        ModelHarness harness;
        if (c.team) {
            // Both team cases write the same two files. Only the list of chosen files differs, so
            // the footer has to follow that list and not what lies on the disk.
            const fs::path root = harness.home.folder("team");
            harness.home.write(root / "postman/collections/Shop/.resources/definition.yaml", "$kind: collection\nname: Shop\n");
            harness.home.write(root / "postman/globals/workspace.globals.yaml", "values:\n  - key: region\n    value: eu\n");
            harness.space = Space {"7d1c5e0e-0000-4000-8000-000000000002", root.string(), c.chosen};
            // The store is built from the same root, data folder and file list as the space. If
            // they differed, the model would read one layout while the space described another.
            harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(root, harness.space.dataFolder(), harness.secrets, harness.space.files);
        }
        AppModel& model = harness.start();
        GeneralSettings settings(model, "en", {"en"});
        EXPECT_EQ(settings.dataFooter(), c.footer);
    }
    // The free function only picks the text from a yes or no; the pane's method above works out
    // that answer from the space.
    EXPECT_EQ(dataFooter(false), local);
    EXPECT_EQ(dataFooter(true), shared);
}

TEST(GeneralSettings, TheStoredTabFallsBackToGeneral)
{
    AppHome home;
    auto& defaults = home.defaults();
    // Nothing is stored yet. The second argument says whether the window has an AI pane.
    EXPECT_EQ(settingsTab(defaults, true), "general");
    defaults.setString(settingsTabKey, "ai");
    EXPECT_EQ(settingsTab(defaults, true), "ai");
    EXPECT_EQ(settingsTab(defaults, false), "general");   // no AI pane in this window
    defaults.setString(settingsTabKey, "other");
    EXPECT_EQ(settingsTab(defaults, true), "general");
}

TEST(GeneralSettings, SettingsAreStoredAtOnceWithTheirDefaults)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    // The pane is told which language the interface runs in and which languages the system
    // prefers, so a test doesn't depend on the desktop it runs on.
    GeneralSettings pane(model, "en", {"en-US"});
    auto& defaults = harness.home.defaults();
    EXPECT_EQ(pane.timeout(), 0);
    EXPECT_TRUE(pane.followRedirects());
    EXPECT_TRUE(pane.verifyTLS());
    EXPECT_EQ(pane.historyLimit(), 200);

    // The request pages show the application's values: each write of one tells them.
    std::vector<TrevixKit::RequestSettings> told;
    // Takes a snapshot of all client settings at each signal, so the order and content of the
    // signals can be checked afterwards.
    model.clientSettingsChanged.connect([&] { told.push_back(model.clientSettings()); });
    pane.setTimeout(2.5);
    pane.setFollowRedirects(false);
    pane.setVerifyTLS(false);
    pane.setHistoryLimit(50);
    // Four writes but three signals. This is an assertion that stops the test, because the lines
    // below index into the list.
    ASSERT_EQ(told.size(), 3u) << "the history limit is no client setting";
    EXPECT_EQ(told[0].timeout, 2.5);
    // The first snapshot has the new timeout but still the old redirect setting: each setter tells
    // its change at once, and they are not gathered into one signal.
    EXPECT_TRUE(told[0].followRedirects);
    EXPECT_FALSE(told[1].followRedirects);
    EXPECT_TRUE(told[1].verifyTLS);
    EXPECT_FALSE(told[2].verifyTLS);
    EXPECT_EQ(defaults.numberValue("requestTimeoutSeconds"), 2.5);
    EXPECT_EQ(defaults.boolValue("followRedirects"), false);
    EXPECT_EQ(defaults.boolValue("verifySSL"), false);
    EXPECT_EQ(defaults.integerValue("historyLimit"), 50);
    // Another file reading the same defaults sees them: nothing waits for a Save.
    KelvorPlatform::UserDefaults reread(defaults.file(), KelvorPlatform::UserDefaults::Access::readOnly);
    // The history limit is in the file too, although it raised no signal: storing a setting and
    // telling the request pages about it are separate things.
    EXPECT_EQ(reread.integerValue("historyLimit"), 50);
    EXPECT_EQ(reread.boolValue("verifySSL"), false);
}

TEST(GeneralSettings, TheLanguageIsStoredAndTheRelaunchRowFollowsTheRunningTexts)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    auto& defaults = harness.home.defaults();
    struct Row {
        const char* name;
        std::vector<std::string> system;
        std::string running;
        AppLanguage choice;
        bool relaunch;
    };
    // A relaunch is needed when the language the choice leads to differs from the running one. The
    // system choice is first resolved: "it-IT" gives Italian, which differs from a running "en",
    // while "de-DE" has no texts here and gives English, which doesn't.
    const Row rows[] = {
        {"English in an English interface", {"en-US"}, "en", AppLanguage::english, false},
        {"Italian in an English interface", {"en-US"}, "en", AppLanguage::italian, true},
        {"the system's English", {"en-US"}, "en", AppLanguage::system, false},
        {"a German desktop falls back to English", {"de-DE"}, "en", AppLanguage::system, false},
        {"the system's Italian while English runs", {"it-IT"}, "en", AppLanguage::system, true},
        {"English while Italian runs", {"it-IT"}, "it", AppLanguage::english, true},
        {"Italian while Italian runs", {"en-US"}, "it", AppLanguage::italian, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The panes share one model and one defaults file, so each row starts from the choice the
        // last one stored and must replace it.
        GeneralSettings pane(model, row.running, row.system);
        pane.chooseLanguage(row.choice);
        EXPECT_EQ(pane.needsRelaunch(), row.relaunch);
        EXPECT_EQ(storedLanguage(defaults), row.choice);
    }

    GeneralSettings pane(model, "en", {"en-US"});
    pane.chooseLanguage(AppLanguage::italian);
    // The choice is stored as a list with a single language in it.
    EXPECT_EQ(defaults.stringListValue("AppleLanguages"), (std::vector<std::string> {"it"}));
    // A pane made later starts from the stored choice.
    EXPECT_EQ(GeneralSettings(model, "en", {"en-US"}).language.get(), AppLanguage::italian);
    // There is a single line because no connection or mock is running; the line about those is
    // added only when one is.
    EXPECT_EQ(pane.relaunchLines(), (std::vector<std::string> {"KelvorTrevix changes language when it relaunches."}));
    pane.chooseLanguage(AppLanguage::system);
    // Choosing the system's language removes the key instead of storing a value, and
    // storedLanguage() reads a missing key as that same choice.
    EXPECT_FALSE(defaults.contains("AppleLanguages"));
    EXPECT_FALSE(pane.needsRelaunch());
}

TEST(GeneralSettings, AnUnwritableDefaultsFileBecomesTheErrorMessage)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    // The pane is made while the defaults file can still be reached, so what fails below is the
    // writing and not the start.
    GeneralSettings pane(model, "en", {"en-US"});
    // The defaults file's folder turns into a file: no write can land.
    const fs::path folder = harness.home.defaults().file().parent_path();
    fs::remove_all(folder);
    std::ofstream(folder) << "in the way";
    pane.chooseLanguage(AppLanguage::italian);
    // Stops the test if there is no message, since the next line looks inside the optional.
    ASSERT_TRUE(model.errorMessage.get());
    EXPECT_FALSE(model.errorMessage.get()->empty());
    // Cleared so that the second failing write has to set the message itself.
    model.errorMessage.set(std::nullopt);
    pane.setHistoryLimit(1000);
    EXPECT_TRUE(model.errorMessage.get());
}

TEST(GeneralSettings, WorkRunningFollowsConnectionsAndMocks)
{
    ModelHarness harness;
    std::shared_ptr<SpaceMocks> mocks;
    // The mocks need the executor from the model's services, so they are made in this hook and a
    // second pointer is kept for the test. It stays null until start() has run the hook.
    harness.tweak = [&mocks](AppModel::Services& services) {
        mocks = std::make_shared<SpaceMocks>(services.executor);
        services.mocks = mocks;
    };
    harness.seed(TrevixKit::Collection(
        "Feeds", {connectionItem("ws-1", "Prices", Connection(Connection::Kind::websocket, "ws://127.0.0.1:9/prices"))}, "c-feeds"));
    AppModel& model = harness.start();
    std::shared_ptr<PlayedTransport> transport;
    // The model asks this factory for a transport when it connects. Keeping the pointer lets the
    // test play the server, and it is null until then.
    model.connectionTransport.set([&transport](Connection::Kind) {
        transport = std::make_shared<PlayedTransport>();
        return transport;
    });
    // Made before there is any work, so the later changes show that workRunning follows the model
    // and is not just read once.
    GeneralSettings pane(model, "en", {"en-US"});
    EXPECT_FALSE(pane.workRunning.get());

    // Connecting already counts; the note goes when the connection ends.
    model.openItem("ws-1", "c-feeds");
    auto tab = model.selectedTab()->connectionTab();
    model.connect(tab);
    // Runs the queued steps of connecting. The transport has not reported anything yet, so the
    // next check sees a connection still on its way.
    harness.executor.runUntilIdle();
    EXPECT_TRUE(pane.workRunning.get());
    // The server's answer is played by hand; the executor must run again before its effect can be
    // read.
    transport->sink(TransportEvent::opened({}));
    harness.executor.runUntilIdle();
    EXPECT_TRUE(pane.workRunning.get());
    EXPECT_EQ(pane.relaunchLines(), (std::vector<std::string> {"KelvorTrevix changes language when it relaunches.",
                                                                "Open connections close and running mocks stop."}));
    tab->session()->disconnect();
    harness.executor.runUntilIdle();
    EXPECT_FALSE(pane.workRunning.get());

    // A mock that runs, made after the pane.
    const fs::path file = fs::path(harness.space.path) / "petstore.yaml";
    // The mock works on a copy inside the space folder, so the fixture in the source tree is left
    // alone.
    fs::copy_file(fs::path(KT_SOURCE_DIR) / "tests/fixtures/mock/petstore.yaml", file);
    auto item = mocks->createMock(model, file, "Pets", KtTest::freeLoopbackPort());
    // Starting a mock is a task that does nothing by itself; the harness's executor is driven here
    // until it has finished.
    KelvorPlatform::runToCompletion(harness.executor, mocks->startMock(model, item));
    ASSERT_TRUE(item->state->isRunning()) << item->startProblem->value_or("");
    EXPECT_TRUE(pane.workRunning.get());
    KelvorPlatform::runToCompletion(harness.executor, mocks->stopMock(item));
    EXPECT_FALSE(pane.workRunning.get());
    // Closed while the executor can still run the task, since the harness goes away at the end of
    // the test.
    KelvorPlatform::runToCompletion(harness.executor, item->close());
}

TEST(GeneralSettings, ClearHistoryAndTheSpaceFolder)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    GeneralSettings pane(model, "en", {"en-US"});
    EXPECT_FALSE(pane.canClearHistory());
    // Added after the pane was made, so canClearHistory() has to look at the model's history each
    // time and can't keep its first answer.
    model.addHistoryEntry(TrevixKit::HistoryEntry("Get user", TrevixKit::Request("GET", "https://example.test/u"), 200, 0.1,
                                                  std::chrono::system_clock::now()));
    EXPECT_TRUE(pane.canClearHistory());
    model.clearHistory();
    EXPECT_FALSE(pane.canClearHistory());

    EXPECT_EQ(pane.spaceFolder(), fs::path(harness.space.path));
    // A folder that went away is made again before it is shown.
    fs::remove_all(harness.space.path);
    EXPECT_EQ(pane.prepareSpaceFolderReveal(), fs::path(harness.space.path));
    EXPECT_TRUE(fs::is_directory(harness.space.path));
}
