// The application's side of launch, reopening, the terms gate and quitting, on a real model
// in a private home with virtual time: every quit source enters one coordinator, the model's
// checks come first, the tip panel only for the menu's Quit, and live connections get at most
// three seconds to close.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/app/AppDelegate.h>
#include <KelvorTrevix/model/app/FrontWindow.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/shell/TipPrompt.h>
#include <TrevixKit/connections/ConnectionTransport.h>
#include <platform/Log.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::Connection;
using TrevixKit::Request;
using TrevixKit::TransportEvent;
using Kind = TrevixKit::Connection::Kind;
using StateKind = TrevixKit::ConnectionSession::State::Kind;
using namespace std::chrono_literals;

namespace {

// A transport the test plays the server of; its closes wait until the test lets them end.
class HeldTransport final : public TrevixKit::ConnectionTransport {
public:
    // Nothing is reported from here, so a connection stays unopened until the test sends an event
    // through the kept sink.
    void open(TrevixKit::ResolvedConnection, TrevixKit::TransportEventSink events) override { sink = std::move(events); }
    KelvorPlatform::Task<void> send(TrevixKit::ConnectionPayload) override { co_return; }
    KelvorPlatform::Task<void> close() override
    {
        // Each close suspends on a resolver of its own, so a transport counts as closing until
        // finishCloses calls it.
        co_await KelvorPlatform::fromCallback<void>([this](KelvorPlatform::Resolver<void> done) { waiting.push_back(std::move(done)); });
    }
    void finishCloses()
    {
        // The list is emptied before the first resolver runs, so a close begun by a resumed task
        // lands in the fresh list and not in the one being walked.
        for (const auto& done : std::exchange(waiting, {}))
            done();
    }

    // Empty until the model calls open, so the executor has to run before a test may call it.
    TrevixKit::TransportEventSink sink;
    std::vector<KelvorPlatform::Resolver<void>> waiting;
};

// A request tab tied to no collection item. The quit checks count it as unsaved, which is how the
// tests below bring up the quit question.
std::shared_ptr<RequestTab> unsavedTab(std::string name)
{
    return std::make_shared<RequestTab>(std::move(name), Request("GET", "https://example.test/x"),
                                        TrevixKit::ProtocolProfileBehavior(), std::vector<TrevixKit::Event> {});
}

// The model with a delegate whose window records what it is asked to do.
struct Shell {
    // Declared first and so destroyed last: the tips and the delegate below use its model and its
    // defaults.
    ModelHarness harness;
    std::vector<std::string> logged;
    bool termsVisible = false;
    int mainShown = 0;
    int termsShown = 0;
    int activations = 0;
    int relaunches = 0;
    // One entry for each call of the exit hook, so the size shows whether a quit ended the process
    // twice.
    std::vector<int> exits;
    // Entries stay after they are answered, so the size counts the panels shown in all. Calling
    // one with true presses its button, with false Not Now.
    std::vector<std::function<void(bool)>> panels;   // tip panels on screen
    std::vector<std::string> opened;                 // addresses given to the browser
    int panelsClosed = 0;
    // In the order of connecting: index 0 belongs to the first connect call, index 1 to the
    // second.
    std::vector<std::shared_ptr<HeldTransport>> transports;
    std::unique_ptr<TipPrompt> tips;
    std::unique_ptr<AppDelegate> delegate;

    explicit Shell(bool accepted = true)
    {
        // Set before the model and the delegate are made, so neither sees the terms change during
        // set-up.
        harness.terms->isAccepted = accepted;
        // The addresses are never dialled, because the factory set below hands out held transports
        // instead.
        harness.seed(Collection("Feeds",
                                {connectionItem("ws-1", "Prices", Connection(Kind::websocket, "ws://127.0.0.1:9/prices")),
                                 connectionItem("ws-2", "Trades", Connection(Kind::websocket, "ws://127.0.0.1:9/trades"))},
                                "c-feeds"));
        // The sink is shared by the whole process and captures this object, so only one Shell may
        // live at a time and the destructor has to take the sink away.
        KelvorPlatform::setLogSink([this](KelvorPlatform::LogLevel, std::string_view line) { logged.emplace_back(line); });
        AppModel& model = harness.start();
        // A new transport for each connection. The second reference kept here lets a test finish
        // the close whatever the model has let go of.
        model.connectionTransport.set([this](Kind) {
            transports.push_back(std::make_shared<HeldTransport>());
            return transports.back();
        });
        // The version text matters: once the page has been opened it is what the defaults
        // remember.
        tips = std::make_unique<TipPrompt>(harness.home.defaults(), "1.2 (34)",
                                           TipPrompt::Hooks {
                                               .showPanel = [this](std::function<void(bool)> finish) { panels.push_back(std::move(finish)); },
                                               .openURL = [this](const std::string& url) { opened.push_back(url); },
                                               .closePanel = [this] { ++panelsClosed; },
                                           });
        // The hooks only record. Since exit returns here, a test can go on after a quit and ask
        // for another one.
        delegate = std::make_unique<AppDelegate>(model, *tips,
                                                 AppDelegate::Hooks {
                                                     .showMainWindow = [this] { ++mainShown; },
                                                     .isTermsWindowVisible = [this] { return termsVisible; },
                                                     .showTermsWindow = [this] { ++termsShown; },
                                                     .becameActive = [this] { ++activations; },
                                                     .relaunch = [this] { ++relaunches; },
                                                     .exit = [this](int status) { exits.push_back(status); },
                                                 });
    }
    ~Shell()
    {
        // The delegate goes first, so none of its hooks is called while the held closes are
        // finished below.
        delegate.reset();
        harness.executor.runUntilIdle();
        // Ends the closes a test left open, so no task stays suspended. A transport with no
        // waiting close is unaffected.
        for (const auto& transport : transports)
            transport->finishCloses();
        // Lets the resumed closes run to their end while the harness and the log sink still exist.
        harness.executor.runUntilIdle();
        KelvorPlatform::setLogSink({});
    }
    AppModel& model() { return harness.model(); }
    // Runs the window's thread, and waits for what it left to the store's thread (a quit's save).
    void run()
    {
        harness.executor.runUntilIdle();
        // Idle on this executor is not enough, as a save can still be running on the store's
        // thread.
        harness.executor.runUntil([this] { return !model().storeBusy(); });
        // A finished save can post work back here, so a second pass comes before the test looks at
        // the outcome.
        harness.executor.runUntilIdle();
    }
    // Compares whole lines after adding the [app] prefix, so a line that merely begins with the
    // text does not match.
    bool logs(std::string_view line) const { return std::find(logged.begin(), logged.end(), "[app] " + std::string(line)) != logged.end(); }

    // Opens an item of the seeded collection and brings its connection to the open state, playing
    // the server's part.
    std::shared_ptr<ConnectionTab> connect(const std::string& itemID)
    {
        model().openItem(itemID, "c-feeds");
        auto tab = model().selectedTab()->connectionTab();
        model().connect(tab);
        // The model has to create and open its transport first: the next line needs both the new
        // entry and its sink.
        run();
        transports.back()->sink(TransportEvent::opened({}));
        run();
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_EQ(tab->session()->state().kind, StateKind::open);
        return tab;
    }
};

} // namespace

TEST(AppDelegate, EverySourceEndsTheProcessAndOnlyTheMenuOffersTheTip)
{
    // What a source should lead to: a tip panel before the exit, and a relaunch along with it.
    struct Row {
        QuitSource source;
        bool panel;
        bool relaunch;
    };
    const Row rows[] = {
        {QuitSource::menu, true, false},
        {QuitSource::windowClose, false, false},
        {QuitSource::signal, false, false},
        {QuitSource::logout, false, false},
        {QuitSource::relaunch, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.source));
        // Each row needs a new Shell, since a quit that went through takes no further request.
        Shell shell;
        // Leaves one collection with an unwritten change, so the check on dirtyCollections below
        // proves that the quit saved it.
        shell.model().changeCollection("c-feeds", [](Collection& c) { c.name = "Market feeds"; });
        shell.delegate->requestQuit(row.source);
        shell.run();
        if (row.panel) {
            // Fatal on failure, because front() on an empty list is undefined.
            ASSERT_EQ(shell.panels.size(), 1u);
            EXPECT_TRUE(shell.exits.empty()) << "the quit waits for the panel";
            shell.panels.front()(false);
            shell.run();
        }
        EXPECT_EQ(shell.panels.size(), row.panel ? 1u : 0u);
        EXPECT_EQ(shell.exits, std::vector<int> {0});
        // Only the relaunch row expects 1. The others exit with the same status 0 but start
        // nothing again.
        EXPECT_EQ(shell.relaunches, row.relaunch ? 1 : 0);
        EXPECT_TRUE(shell.model().dirtyCollections->empty()) << "terminating wrote what was pending";
        EXPECT_TRUE(shell.opened.empty()) << "Not Now opens nothing";
        // A quit on its way out takes no second request.
        shell.delegate->requestQuit(QuitSource::menu);
        shell.run();
        EXPECT_EQ(shell.exits.size(), 1u);
    }
}

TEST(AppDelegate, TheTipPanelNeedsAcceptedTermsAndItsButtonOpensThePage)
{
    {
        // The menu is the one source that offers the tip, so an empty panel list here can only
        // come from the terms.
        Shell shell(false);
        shell.delegate->requestQuit(QuitSource::menu);
        shell.run();
        EXPECT_TRUE(shell.panels.empty()) << "no panel before the terms are accepted";
        EXPECT_EQ(shell.exits.size(), 1u);
    }
    Shell shell;
    shell.delegate->requestQuit(QuitSource::menu);
    shell.run();
    ASSERT_EQ(shell.panels.size(), 1u);
    shell.panels.front()(true);
    shell.run();
    EXPECT_EQ(shell.opened, std::vector<std::string> {std::string(TipPrompt::tipPageURL)});
    // The version is stored when the page is opened, under the same text that was given to
    // TipPrompt.
    EXPECT_EQ(shell.harness.home.defaults().stringValue("tipPageOpenedVersion"), "1.2 (34)");
    EXPECT_EQ(shell.exits.size(), 1u);
}

TEST(AppDelegate, UnsavedTabsAskOnceAndTheAnswerDecides)
{
    Shell shell;
    AppModel& model = shell.model();
    model.openTab(Tab::request(unsavedTab("A")));
    model.openTab(Tab::request(unsavedTab("B")));

    // A signal quit asks about unsaved tabs too. It is only the tip panel that it passes by.
    shell.delegate->requestQuit(QuitSource::signal);
    shell.run();
    // The question has to exist before its value is read, so a failure stops the test here.
    ASSERT_TRUE(model.quitQuestion.get());
    EXPECT_EQ(model.quitQuestion->value().names, (std::vector<std::string> {"A", "B"}));
    EXPECT_EQ(shell.mainShown, 1);
    EXPECT_EQ(shell.delegate->pendingQuit(), QuitSource::signal);
    // The id tells one question from the next: the same id means it was kept, a new one that the
    // user is asked afresh.
    const auto asked = model.quitQuestion->value().id;
    // Another request while the question is up is answered by the same question.
    shell.delegate->requestQuit(QuitSource::windowClose);
    EXPECT_EQ(model.quitQuestion->value().id, asked);

    shell.delegate->answerQuitQuestion(QuitAnswer::cancel);
    shell.run();
    EXPECT_FALSE(model.quitQuestion.get());
    EXPECT_FALSE(shell.delegate->pendingQuit());
    EXPECT_TRUE(shell.exits.empty());
    // Cancel leaves both tabs open and unsaved, which is why the later quit has something to ask.
    EXPECT_EQ(model.tabs->size(), 2u);

    // A later quit asks again; Quit Without Saving then lets it through, without the tip panel
    // even when the menu asked.
    shell.delegate->requestQuit(QuitSource::menu);
    // Checked without a run in between: the question is up by the time requestQuit returns.
    ASSERT_TRUE(model.quitQuestion.get());
    EXPECT_NE(model.quitQuestion->value().id, asked);
    shell.delegate->answerQuitQuestion(QuitAnswer::quitWithoutSaving);
    shell.run();
    EXPECT_TRUE(shell.panels.empty());
    EXPECT_EQ(shell.exits, std::vector<int> {0});
}

TEST(AppDelegate, ALogoutIsHeldOnlyWhileTheQuitWaitsForTheUser)
{
    {
        Shell shell;
        // The call is more than a query. It starts a logout quit by itself, which is why an exit
        // follows although nothing here calls requestQuit.
        EXPECT_FALSE(shell.delegate->holdsSessionEnd()) << "nothing to ask: the logout goes on";
        shell.run();
        EXPECT_EQ(shell.exits, std::vector<int> {0});
        EXPECT_FALSE(shell.delegate->holdsSessionEnd()) << "a quit on its way out holds nothing";
    }
    Shell shell;
    AppModel& model = shell.model();
    model.openTab(Tab::request(unsavedTab("A")));
    // The unsaved tab brings up the question, and the logout is held for as long as that waits.
    EXPECT_TRUE(shell.delegate->holdsSessionEnd());
    shell.run();
    ASSERT_TRUE(model.quitQuestion.get());
    EXPECT_EQ(shell.delegate->pendingQuit(), QuitSource::logout);
    EXPECT_EQ(shell.mainShown, 1) << "the window comes forward with the question";
    EXPECT_TRUE(shell.exits.empty());
    // The session manager asks again while the question is up: still held, asked once.
    const auto asked = model.quitQuestion->value().id;
    // The unchanged id below shows that asking again neither replaces the question nor starts a
    // second quit.
    EXPECT_TRUE(shell.delegate->holdsSessionEnd());
    EXPECT_EQ(model.quitQuestion->value().id, asked);
    // The user's answer ends the held quit; the next logout goes through.
    shell.delegate->answerQuitQuestion(QuitAnswer::quitWithoutSaving);
    shell.run();
    EXPECT_EQ(shell.exits, std::vector<int> {0});
    // With the exit already recorded the answer is false, so a repeated logout is not held up.
    EXPECT_FALSE(shell.delegate->holdsSessionEnd());
}

// Save All saves the tabs of items; a tab in no collection is selected and named, and the quit
// is given up until the person saves or closes it and quits again.
TEST(AppDelegate, SaveAllWithATabInNoCollectionNamesItAndStays)
{
    Shell shell;
    AppModel& model = shell.model();
    model.openTab(Tab::request(unsavedTab("Draft")));
    // A relaunch is used so that the test can also see it dropped together with its quit.
    shell.delegate->requestQuit(QuitSource::relaunch);
    ASSERT_TRUE(model.quitQuestion.get());
    shell.delegate->answerQuitQuestion(QuitAnswer::saveAll);
    shell.run();
    EXPECT_FALSE(model.quitQuestion.get());
    EXPECT_FALSE(model.saveTarget.get()) << "no Save sheet";
    EXPECT_EQ(model.errorMessage.get(), "“Draft” isn’t in a collection yet. Save it with Ctrl+S or close its tab, then quit again.");
    // The tab named in the message is also the selected one, so the user lands on what has to be
    // saved.
    EXPECT_EQ(model.selectedTabID.get(), model.tabs->front().id());
    EXPECT_TRUE(shell.exits.empty());
    EXPECT_FALSE(shell.delegate->pendingQuit());
    // Giving up the quit gives up the relaunch, and the windowClose quit further down does not
    // bring it back.
    EXPECT_EQ(shell.relaunches, 0);
    // Closed, the next quit has nothing to ask and goes.
    model.errorMessage.set(std::nullopt);
    model.closeTab(model.tabs->front().id(), true);
    // With the tab closed this quit raises no question, and the exit comes without any answer from
    // the test.
    shell.delegate->requestQuit(QuitSource::windowClose);
    shell.run();
    EXPECT_EQ(shell.exits, std::vector<int> {0});
}

// The tip panel stands inside the quit: what changed behind it is decided on again when it is
// answered, with no second panel.
TEST(TipPanelQuit, TheQuitIsDecidedAgainWhenThePanelIsAnswered)
{
    Shell shell;
    AppModel& model = shell.model();
    shell.delegate->requestQuit(QuitSource::menu);
    shell.run();
    ASSERT_EQ(shell.panels.size(), 1u);
    EXPECT_TRUE(shell.delegate->isOfferingTip());
    // Opened after the first round of checks had passed, so only a second round can notice it.
    model.openTab(Tab::request(unsavedTab("Edited meanwhile")));
    shell.delegate->requestQuit(QuitSource::menu);
    EXPECT_EQ(shell.panels.size(), 1u) << "a quit while the panel is up is the same quit";
    // Not Now does not exit directly. The checks run again, find the new tab and put up the quit
    // question.
    shell.panels.front()(false);
    shell.run();
    EXPECT_TRUE(shell.exits.empty()) << "the edit made meanwhile is asked about";
    ASSERT_TRUE(model.quitQuestion.get());
    EXPECT_EQ(model.quitQuestion->value().names, std::vector<std::string> {"Edited meanwhile"});
    shell.delegate->answerQuitQuestion(QuitAnswer::quitWithoutSaving);
    shell.run();
    // Still the one panel from before: answering the quit question does not offer the tip again.
    EXPECT_EQ(shell.panels.size(), 1u);
    EXPECT_EQ(shell.exits, std::vector<int> {0});
}

// A signal has nobody to answer the panel: it takes the panel away and quits as a signal does.
TEST(TipPanelQuit, ASignalTakesThePanelAwayAndQuits)
{
    Shell shell;
    shell.delegate->requestQuit(QuitSource::menu);
    shell.run();
    ASSERT_EQ(shell.panels.size(), 1u);
    shell.delegate->requestQuit(QuitSource::signal);
    // The panel is closed within requestQuit itself, before the executor runs.
    EXPECT_EQ(shell.panelsClosed, 1);
    shell.panels.front()(false);   // the closed panel answers Not Now
    shell.run();
    // The signal and the late panel answer both reach the same quit, and together they give one
    // exit, not two.
    EXPECT_EQ(shell.exits, std::vector<int> {0});
    EXPECT_TRUE(shell.opened.empty());
}

TEST(AppDelegate, ARelaunchGoesAheadOnlyWhenItsQuitEnds)
{
    {
        // Git at work is asked about first; Cancel gives the quit and its relaunch up.
        Shell shell;
        // A push is the kind of git work that a quit must ask about. The fetch in the next block
        // is not.
        shell.harness.git->currentOperation = GitLink::Operation::push;
        shell.delegate->requestQuit(QuitSource::relaunch);
        shell.run();
        EXPECT_TRUE(shell.delegate->stopGitQuestion.get());
        EXPECT_EQ(shell.delegate->pendingQuit(), QuitSource::relaunch);
        EXPECT_TRUE(shell.exits.empty());
        // False is Cancel here: the question and the pending quit are both gone as soon as the
        // call returns.
        shell.delegate->answerStopGitQuestion(false);
        EXPECT_FALSE(shell.delegate->stopGitQuestion.get());
        EXPECT_FALSE(shell.delegate->pendingQuit());
        // With the operation over, the next quit has no git question to stop at.
        shell.harness.git->currentOperation.reset();
        shell.delegate->requestQuit(QuitSource::windowClose);
        shell.run();
        EXPECT_EQ(shell.exits.size(), 1u);
        EXPECT_EQ(shell.relaunches, 0) << "the relaunch was given up with its quit";
    }
    {
        // A running fetch holds nothing; the question's answer carries the relaunch through.
        Shell shell;
        shell.harness.git->currentOperation = GitLink::Operation::fetch;
        shell.model().openTab(Tab::request(unsavedTab("A")));
        shell.delegate->requestQuit(QuitSource::relaunch);
        // The pending source stays relaunch while the tab question is up, and the answer then ends
        // that same quit with its relaunch.
        EXPECT_EQ(shell.delegate->pendingQuit(), QuitSource::relaunch);
        shell.delegate->answerQuitQuestion(QuitAnswer::quitWithoutSaving);
        shell.run();
        EXPECT_EQ(shell.relaunches, 1);
        EXPECT_EQ(shell.exits.size(), 1u);
        EXPECT_TRUE(shell.logs("Relaunch asked"));
    }
    {
        Shell shell;
        shell.model().openTab(Tab::request(unsavedTab("A")));
        shell.delegate->requestQuit(QuitSource::relaunch);
        shell.delegate->answerQuitQuestion(QuitAnswer::cancel);
        // Tab A is still open after the Cancel. This flag lets the next quit pass without asking
        // about it, so the exit is reached with no further answer.
        shell.model().quitWithoutSaving.set(true);
        shell.delegate->requestQuit(QuitSource::windowClose);
        shell.run();
        EXPECT_EQ(shell.exits.size(), 1u);
        EXPECT_EQ(shell.relaunches, 0) << "Cancel gave the relaunch up";
    }
}

TEST(AppDelegate, ADiskQuestionStopsTheQuitBeforeAnythingElse)
{
    Shell shell;
    AppModel& model = shell.model();
    // An unsaved tab would raise the quit question by itself, so its absence below shows that the
    // disk question is looked at first.
    model.openTab(Tab::request(unsavedTab("A")));
    model.askDiskQuestion(DiskQuestion {KelvorPlatform::UUID::random(), TrevixKit::DiskConflict {"c-1", "r-1", "Get user", false}});
    // Clears only the question on show. The model still holds it as waiting, and the quit brings
    // it back.
    model.diskQuestion.set(std::nullopt);
    shell.delegate->requestQuit(QuitSource::menu);
    shell.run();
    EXPECT_TRUE(model.diskQuestion.get()) << "the waiting question is shown again";
    EXPECT_FALSE(model.quitQuestion.get());
    EXPECT_TRUE(shell.panels.empty());
    // The window is brought forward once, so that the question can be seen.
    EXPECT_EQ(shell.mainShown, 1);
    EXPECT_TRUE(shell.exits.empty());
}

TEST(AppDelegate, TheQuitWaitsForClosingTransports)
{
    Shell shell;
    shell.connect("ws-1");
    shell.connect("ws-2");
    // A window close offers no tip panel, so the transports are the only thing that can hold this
    // quit.
    shell.delegate->requestQuit(QuitSource::windowClose);
    shell.run();
    // The quit is past its questions at this point and cannot be mistaken for one that was given
    // up.
    EXPECT_TRUE(shell.delegate->isQuitting());
    EXPECT_TRUE(shell.exits.empty()) << "both transports are still closing";
    // Ends one of two closes. The quit goes on waiting, because it needs both.
    shell.transports[0]->finishCloses();
    shell.run();
    EXPECT_TRUE(shell.exits.empty());
    shell.transports[1]->finishCloses();
    shell.run();
    EXPECT_EQ(shell.exits, std::vector<int> {0});
    // Lines with this prefix report transports that ran out of time, and here both closed before
    // the limit.
    EXPECT_EQ(std::count_if(shell.logged.begin(), shell.logged.end(), [](const std::string& line) { return line.starts_with("[app] Quit:"); }),
              0);
    // Nothing is left waiting on the clock once the closes ended in time.
    shell.harness.advance(10s);
    // Ten seconds is well past the limit of three, so a timer left running would have shown up as
    // a second exit.
    EXPECT_EQ(shell.exits.size(), 1u);
}

TEST(AppDelegate, APeerThatNeverClosesStopsTheWaitAtThreeSeconds)
{
    Shell shell;
    shell.connect("ws-1");
    shell.connect("ws-2");
    shell.delegate->requestQuit(QuitSource::signal);
    shell.run();
    // One of the two closes in time, so the log line at the end has to count 1 and not 2.
    shell.transports[0]->finishCloses();
    shell.run();
    // 2999 ms is one short of the limit. The next millisecond makes 3000 and lets the quit go
    // although a close is still waiting.
    shell.harness.advance(2999ms);
    EXPECT_TRUE(shell.exits.empty());
    shell.harness.advance(1ms);
    EXPECT_EQ(shell.exits, std::vector<int> {0});
    EXPECT_TRUE(shell.logs("Quit: 1 transport did not finish closing within 3 s"));
}

TEST(AppDelegate, LaunchBeforeAcceptanceWaitsAndShowsTheTerms)
{
    {
        Shell shell(false);
        // Git is ready from the start, so the only thing that keeps it from fetching is the terms.
        shell.harness.git->currentState = GitLink::State::ready;
        shell.delegate->didFinishLaunching("en", AppLanguage::italian);
        EXPECT_TRUE(shell.logs("Launch: language en, choice it"));
        EXPECT_TRUE(shell.logs("Terms of use 2026-12-02 not accepted yet: git and the AI apps wait"));
        // The check on the terms window falls at exactly 1000 ms: nothing at 999, shown one
        // millisecond later.
        shell.harness.advance(999ms);
        EXPECT_EQ(shell.termsShown, 0);
        shell.harness.advance(1ms);
        EXPECT_EQ(shell.termsShown, 1) << "the terms window was not on screen after a second";

        // Accepting starts git through the model.
        EXPECT_EQ(shell.harness.git->fetches, 0);
        // The fetch is counted without running the executor, so git is started within the accept
        // call.
        shell.harness.terms->accept(std::chrono::system_clock::now());
        EXPECT_EQ(shell.harness.git->fetches, 1);
        EXPECT_TRUE(shell.harness.git->backgroundFetch);
        EXPECT_TRUE(shell.logs("Terms of use 2026-12-02 accepted"));
    }
    {
        Shell shell(false);
        // The check after a second still takes place, but finds the window on screen and shows
        // nothing.
        shell.termsVisible = true;
        shell.delegate->didFinishLaunching("it", AppLanguage::system);
        shell.harness.advance(2s);
        EXPECT_EQ(shell.termsShown, 0) << "a visible terms window is left alone";
    }
    {
        Shell shell(true);
        shell.delegate->didFinishLaunching("en", AppLanguage::system);
        shell.harness.advance(2s);
        EXPECT_EQ(shell.termsShown, 0);
        EXPECT_FALSE(shell.logs("Terms of use 2026-12-02 not accepted yet: git and the AI apps wait"));
        // With the terms already accepted nothing is left to wait for, so no callback is
        // installed.
        EXPECT_FALSE(shell.harness.terms->onAccept);
    }
}

TEST(AppDelegate, ActivationReopenAndTheWindowGateFollowTheTerms)
{
    for (const bool accepted : {false, true}) {
        SCOPED_TRACE(accepted);
        Shell shell(accepted);
        // The window is told of the activation in either case. Only the terms window depends on
        // acceptance.
        shell.delegate->didBecomeActive();
        EXPECT_EQ(shell.termsShown, accepted ? 0 : 1);
        EXPECT_EQ(shell.activations, 1);
        shell.termsVisible = true;
        // With the terms window visible, becoming active does not show it again, so the count
        // stays at 1 before acceptance.
        shell.delegate->didBecomeActive();
        EXPECT_EQ(shell.termsShown, accepted ? 0 : 1);

        // Reopen: before acceptance the terms window, whether or not it is visible.
        EXPECT_EQ(shell.delegate->shouldHandleReopen(true), accepted);
        EXPECT_EQ(shell.delegate->shouldHandleReopen(false), accepted);
        // Before acceptance each of the two reopen calls shows the terms: 1 from the activation
        // plus 2 makes 3.
        EXPECT_EQ(shell.termsShown, accepted ? 0 : 3);
        // After acceptance only the call with false, for no visible window, shows the main one.
        EXPECT_EQ(shell.mainShown, accepted ? 1 : 0) << "the main window only when none is visible";

        // The gate: only the terms window before acceptance.
        for (const char* window : {"main", "console", "settings"}) {
            SCOPED_TRACE(window);
            EXPECT_EQ(shell.delegate->mayOpenWindow(window), accepted);
        }
        EXPECT_TRUE(shell.delegate->mayOpenWindow("terms"));
        EXPECT_EQ(shell.logs("A window opened before the terms of use are accepted: closed, terms shown"), !accepted);
        // The three refused windows each show the terms once more, 3 + 3 = 6. Opening the terms
        // window itself adds nothing.
        EXPECT_EQ(shell.termsShown, accepted ? 0 : 6);
    }
}

TEST(AppDelegate, FrontWindowFollowsTheWindowThatBecameActive)
{
    FrontWindow front;
    EXPECT_TRUE(front.isMain.get()) << "before any window has become active";
    int changes = 0;
    front.isMain.changed.connect([&] { ++changes; });
    // Main comes first on purpose: it repeats the starting value and must not be reported.
    const std::pair<std::optional<std::string>, bool> steps[] = {
        {"main", true}, {"console", false}, {std::nullopt, false}, {"main", true}, {"terms", false}, {"", false},
    };
    for (const auto& [window, isMain] : steps) {
        front.windowBecameActive(window);
        EXPECT_EQ(front.isMain.get(), isMain) << window.value_or("(none)");
    }
    // Of the six steps, console, the second main and terms change the value. The other three leave
    // it as it was.
    EXPECT_EQ(changes, 3) << "told only of changes";
}
