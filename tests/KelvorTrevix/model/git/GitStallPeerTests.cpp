// Git against servers that accept and then say nothing, on loopback: every network step can be
// cancelled and leaves the space as it was, a silent step ends after its idle limit with a
// sentence naming the remote, a question nobody can be asked is refused at once, a quit stops
// git, and edits made while a step waits on the server are saved.
#include "../support/GitModelFixture.h"

#include <KelvorTrevix/model/app/AppDelegate.h>
#include <KelvorTrevix/model/git/GitPanelTexts.h>
#include <KelvorTrevix/model/git/GitToolbarTexts.h>
#include <KelvorTrevix/model/shell/TipPrompt.h>
#include <TrevixKit/git/GitErrors.h>
#include <platform/IoRuntime.h>
#include <platform/Process.h>
#include <tests/support/SilentGitServer.h>

#include <gtest/gtest.h>

#include <thread>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const fs::path stallAskPass = KT_BINARY_DIR "/bin/kelvortrevix-askpass";

// The harness's space with its origin on a silent server, git's questions answered through the
// built askpass program.
struct SilentSpace {
    explicit SilentSpace(bool asking = false, std::chrono::milliseconds checkLimit = 1h, std::chrono::milliseconds stepLimit = 1h)
        : server(asking)
    {
        harness.run(harness.folder, {"remote", "set-url", "origin", server.url()});
        harness.options.io = &io.context();
        harness.options.signIns = keyring;
        harness.options.askPassProgram = stallAskPass;
        harness.options.checkIdleLimit = checkLimit;
        harness.options.stepIdleLimit = stepLimit;
    }
    ~SilentSpace() { harness.gitModel.reset(); }

    GitModel& start()
    {
        harness.start();
        EXPECT_TRUE(harness.waitFor([&] { return harness.git().refreshesDone.get() >= 1 && !harness.git().reading.get(); }));
        return harness.git();
    }
    // Whether the model is back at rest: no operation, nothing holding or waiting for git.
    bool atRest()
    {
        return !harness.git().operation.get() && !harness.git().gate()->isHeld() && !harness.executor.hasPostedWork();
    }
    std::string host() const { return TrevixKit::GitRepository::host(server.url()); }
    // Runs the executor until the condition, which may turn on the server's thread without any
    // work reaching the executor, holds.
    bool waitFor(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!harness.executor.runUntil(condition, 20ms)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
        }
        return true;
    }

    KelvorPlatform::IoRuntime io {1};
    std::shared_ptr<TrevixKit::MemorySecretStore> keyring = std::make_shared<TrevixKit::MemorySecretStore>();
    KtTest::SilentGitServer server;
    GitHarness harness;
};

std::string stallSentence(const std::string& host, const std::string& idle)
{
    return host + " sent nothing for " + idle + ", so KelvorTrevix stopped waiting. Nothing on this computer was changed.";
}

// A quit as the window asks for it: the tip prompt answers Not Now, and each exit is recorded.
struct QuitWatch {
    QuitWatch(AppModel& model, KelvorPlatform::UserDefaults& defaults)
        : tips(defaults, "1.0 (1)", tipHooks()), delegate(model, tips, exitHooks())
    {
    }
    static TipPrompt::Hooks tipHooks()
    {
        TipPrompt::Hooks hooks;
        hooks.showPanel = [](std::function<void(bool)> finish) { finish(false); };
        return hooks;
    }
    AppDelegate::Hooks exitHooks()
    {
        AppDelegate::Hooks hooks;
        hooks.exit = [this](int status) { exits.push_back(status); };
        return hooks;
    }
    std::vector<int> exits;
    TipPrompt tips;
    AppDelegate delegate;
};

} // namespace

TEST(GitStall, ARunEndsAfterItsIdleLimitOnlyWhileNothingComes)
{
    using KelvorPlatform::Process;
    struct Row {
        const char* script;
        bool asking;          // the run reports a question waiting outside it
        bool idledOut;
    };
    const Row rows[] = {
        {"sleep 30", false, true},
        // Output every 100 ms for 1.5 s keeps a 500 ms limit from ending it.
        {"for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do echo tick >&2; sleep 0.1; done", false, false},
        // So does a question waiting for its answer (the whole 1.5 s of silence).
        {"sleep 1.5", true, false},
    };
    for (const auto& row : rows) {
        Process::Options options;
        options.program = "/bin/sh";
        options.arguments = {"-c", row.script};
        options.idleLimit = 500ms;
        options.gracePeriod = 200ms;
        if (row.asking)
            options.isWaitingOutside = [] { return true; };
        const auto result = Process::run(options);
        EXPECT_EQ(result.idledOut, row.idledOut) << row.script;
        EXPECT_EQ(result.succeeded(), !row.idledOut) << row.script;
    }
}

TEST(GitStall, ASilentBackgroundCheckEndsAfterItsLimitNamingTheRemote)
{
    // The limit leaves room for the local git runs before the network on a loaded machine.
    SilentSpace silent(false, 3s);
    GitModel& git = silent.start();
    ASSERT_TRUE(silent.harness.settle());
    git.fetch(false);
    ASSERT_TRUE(silent.waitFor([&] { return silent.server.accepted() >= 1; }));
    ASSERT_TRUE(silent.waitFor([&] { return silent.atRest(); }));
    EXPECT_EQ(git.fetchProblem.get(), stallSentence(silent.host(), "3 seconds"));
    EXPECT_FALSE(git.lastFetch.get());
    EXPECT_FALSE(git.problem.get()) << "a check nobody asked for shows no sheet";
    // git's process group has ended: nothing holds the connection any more.
    EXPECT_TRUE(silent.waitFor([&] { return silent.server.open() == 0; }));
}

TEST(GitStall, ASilentStepTheUserAskedForEndsWithAProblemNamingTheRemote)
{
    // The limit leaves room for the pull's local git runs before the network on a loaded machine.
    SilentSpace silent(false, 1h, 3s);
    GitModel& git = silent.start();
    ASSERT_TRUE(silent.harness.settle());
    KelvorPlatform::spawn(silent.harness.executor, git.pull());
    ASSERT_TRUE(silent.waitFor([&] { return silent.server.accepted() >= 1; }));
    ASSERT_TRUE(silent.waitFor([&] { return silent.atRest(); }));
    ASSERT_TRUE(git.problem.get());
    EXPECT_EQ(git.problem.get()->title, silent.host() + " isn’t answering");
    EXPECT_EQ(git.problem.get()->message, stallSentence(silent.host(), "3 seconds"));
    EXPECT_TRUE(git.problem.get()->canRetry);
    EXPECT_FALSE(silent.harness.model().filesPaused.get());
}

TEST(GitStall, CancelEndsEveryNetworkStepAndLeavesTheSpaceAsItWas)
{
    struct Row {
        const char* name;
        std::function<void(GitModel&, KelvorPlatform::ManualExecutor&)> begin;
    };
    const Row rows[] = {
        {"fetch", [](GitModel& git, KelvorPlatform::ManualExecutor&) { git.fetch(true); }},
        {"pull", [](GitModel& git, KelvorPlatform::ManualExecutor& executor) { KelvorPlatform::spawn(executor, git.pull()); }},
        {"push", [](GitModel& git, KelvorPlatform::ManualExecutor& executor) { KelvorPlatform::spawn(executor, git.push()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SilentSpace silent;
        GitModel& git = silent.start();
        // A change not committed, which a pull would set aside and must put back.
        silent.harness.changeURL("r1", "https://changed.example.test/");
        const auto file = silent.harness.folder / silent.harness.pathOf("r1");
        const auto before = silent.harness.read(file);
        ASSERT_TRUE(silent.harness.settle());
        row.begin(git, silent.harness.executor);
        ASSERT_TRUE(silent.waitFor([&] { return silent.server.accepted() >= 1; }));
        EXPECT_TRUE(git.canCancel());
        git.cancelOperation();
        ASSERT_TRUE(silent.waitFor([&] { return silent.atRest(); }));
        EXPECT_TRUE(silent.waitFor([&] { return silent.server.open() == 0; })) << "git's process group ended";
        EXPECT_FALSE(git.problem.get()) << "a cancel reports nothing";
        EXPECT_EQ(silent.harness.read(file), before);
        EXPECT_EQ(silent.harness.run(silent.harness.folder, {"stash", "list"}), "");
        EXPECT_FALSE(silent.harness.model().filesPaused.get());
    }
}

TEST(GitStall, TheSyncButtonStopsABackgroundCheckForWhatTheUserAsks)
{
    SilentSpace silent;
    GitModel& git = silent.start();
    ASSERT_TRUE(silent.harness.settle());
    git.fetch(false);
    ASSERT_TRUE(silent.waitFor([&] { return silent.server.accepted() >= 1; }));
    EXPECT_FALSE(git.canCancel()) << "a background check has no Cancel of its own";
    git.sync();
    // The check gives way; the user's own check, which waited for it, then waits on the server
    // with a Cancel.
    ASSERT_TRUE(silent.waitFor([&] { return !git.operation.get(); }));
    silent.harness.advance(GitModel::fetchPoll);
    ASSERT_TRUE(silent.waitFor([&] { return silent.server.accepted() >= 2; }));
    EXPECT_EQ(git.operation.get(), GitModel::Operation::fetch);
    EXPECT_TRUE(git.canCancel());
    git.cancelOperation();
    ASSERT_TRUE(silent.waitFor([&] { return silent.atRest(); }));
    EXPECT_FALSE(git.problem.get());
}

TEST(GitStall, ABackgroundCheckThatGaveWayToAReadRunsAgainAfterIt)
{
    SilentSpace silent;
    GitModel& git = silent.start();
    ASSERT_TRUE(silent.harness.settle());
    git.fetch(false);
    ASSERT_TRUE(silent.waitFor([&] { return silent.server.open() >= 1; }));
    // The window asks for a request's history while the check waits on the server: the check
    // gives way, and takes its turn again once the read is done.
    bool read = false;
    KelvorPlatform::spawn(silent.harness.executor, [](GitModel& model, bool& done) -> KelvorPlatform::Task<void> {
        co_await model.history("r1");
        done = true;
    }(git, read));
    ASSERT_TRUE(silent.waitFor([&] { return read; }));
    ASSERT_TRUE(silent.waitFor([&] { return silent.server.accepted() >= 2 && silent.server.open() >= 1; }))
        << "the check that gave way never came back";
    EXPECT_EQ(git.operation.get(), GitModel::Operation::fetch);
    EXPECT_FALSE(git.fetchIsInteractive.get());
    git.stopAll();
    ASSERT_TRUE(silent.waitFor([&] { return silent.atRest() && silent.server.open() == 0; }));
}

TEST(GitStall, AnsweringAQuestionIsNotSilenceButTheSilenceAfterItIs)
{
    // The limit leaves room for git to start its helper on a loaded machine before it asks.
    SilentSpace silent(true, 1h, 2s);
    GitModel& git = silent.start();
    ASSERT_TRUE(silent.harness.settle());
    git.fetch(true);
    auto& credentials = *git.credentials();
    ASSERT_TRUE(silent.waitFor([&] { return credentials.prompt.get().has_value(); }));
    // The user takes longer than the idle limit to type the token.
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(credentials.signIn("git-user", "git-token", false));
    ASSERT_TRUE(silent.waitFor([&] { return silent.atRest(); }));
    EXPECT_GE(silent.server.authorized(), 1) << "the answer reached the server";
    ASSERT_TRUE(git.problem.get());
    EXPECT_EQ(git.problem.get()->message, stallSentence(silent.host(), "2 seconds"));
    EXPECT_EQ(git.fetchProblem.get(), stallSentence(silent.host(), "2 seconds"));
}

TEST(GitStall, AQuestionNobodyCanBeAskedIsRefusedAtOnce)
{
    // Both limits are far away: a question left waiting would hold the step until the test's
    // own time runs out.
    SilentSpace silent(true);
    GitModel& git = silent.start();
    ASSERT_TRUE(silent.harness.settle());
    git.fetch(false);
    ASSERT_TRUE(silent.waitFor([&] { return silent.atRest(); }));
    EXPECT_FALSE(git.credentials()->prompt.get());
    EXPECT_EQ(silent.server.authorized(), 0);
    EXPECT_TRUE(git.fetchProblem.get());

    // A question still shown when its step ends (here: cancelled) goes with it.
    git.fetch(true);
    ASSERT_TRUE(silent.waitFor([&] { return git.credentials()->prompt.get().has_value(); }));
    git.cancelOperation();
    ASSERT_TRUE(silent.waitFor([&] { return silent.atRest(); }));
    EXPECT_FALSE(git.credentials()->prompt.get());
    EXPECT_TRUE(git.credentials()->waiting->empty());
}

TEST(GitStall, EditsMadeWhileAPullWaitsOnTheServerAreSaved)
{
    SilentSpace silent;
    GitModel& git = silent.start();
    ASSERT_TRUE(silent.harness.settle());
    AppModel& model = silent.harness.model();
    KelvorPlatform::spawn(silent.harness.executor, git.pull());
    ASSERT_TRUE(silent.waitFor([&] { return silent.server.accepted() >= 1; }));
    model.changeCollection("c1", [](TrevixKit::Collection& collection) { collection.name = "Shop While Pulling"; });
    silent.harness.advance(AppModel::saveDelay + 10ms);
    // On disk while git still waits: a program started after a kill now reads the edit.
    EXPECT_EQ(git.operation.get(), GitModel::Operation::pull);
    auto restartedName = [&] {
        TrevixKit::WorkspaceFiles restarted(silent.harness.folder, silent.harness.space.dataFolder(),
                                            std::make_shared<TrevixKit::MemorySecretStore>());
        for (const auto& collection : restarted.load().collections) {
            if (collection.id == "c1")
                return collection.name;
        }
        return std::string();
    };
    EXPECT_EQ(restartedName(), "Shop While Pulling");
    git.cancelOperation();
    ASSERT_TRUE(silent.waitFor([&] { return silent.atRest(); }));
    EXPECT_EQ(restartedName(), "Shop While Pulling");
}

TEST(GitStall, QuittingAsksToStopGitThenQuitsOnceThePullIsUndone)
{
    struct Row {
        QuitSource source;
        bool asks;
    };
    for (const auto& row : {Row {QuitSource::menu, true}, Row {QuitSource::signal, false}}) {
        SilentSpace silent;
        GitModel& git = silent.start();
        ASSERT_TRUE(silent.harness.settle());
        AppModel& model = silent.harness.model();
        QuitWatch quit(model, silent.harness.home.defaults());
        std::vector<int>& exits = quit.exits;
        AppDelegate& delegate = quit.delegate;
        KelvorPlatform::spawn(silent.harness.executor, git.pull());
        ASSERT_TRUE(silent.waitFor([&] { return silent.server.accepted() >= 1; }));

        delegate.requestQuit(row.source);
        silent.harness.executor.runUntilIdle();
        EXPECT_EQ(delegate.stopGitQuestion.get(), row.asks);
        if (row.asks) {
            EXPECT_EQ(delegate.pendingQuit(), row.source);
            EXPECT_TRUE(exits.empty());
            EXPECT_EQ(git.operation.get(), GitModel::Operation::pull) << "asking stops nothing";
            delegate.answerStopGitQuestion(true);
        }
        ASSERT_TRUE(silent.waitFor([&] { return !exits.empty(); }));
        EXPECT_EQ(exits, std::vector<int> {0});
        EXPECT_FALSE(git.operation.get());
        EXPECT_TRUE(silent.waitFor([&] { return silent.server.open() == 0; })) << "no git is left running";
        EXPECT_EQ(model.errorMessage.get(), std::nullopt);
    }
}

TEST(GitStall, ACheckOrPullThatCameToNothingIsNeverShownAsUpToDate)
{
    const auto label = [](GitModel& git) {
        const auto& failure = git.lastFailure.get();
        return GitToolbarTexts::syncLabel(git.operation.get(), git.status.get(), git.savedPull->has_value(), git.codeCommits.get(),
                                          failure ? std::optional(failure->operation) : std::nullopt, git.fetchProblem.get().has_value())
            .title;
    };
    const auto line = [](GitModel& git) {
        const auto& failure = git.lastFailure.get();
        return GitPanelTexts::syncText(git.status.get(), git.remote.get() ? std::optional(git.remote.get()->host()) : std::nullopt,
                                       failure ? std::optional(failure->operation) : std::nullopt, git.fetchProblem.get().has_value());
    };
    {
        SCOPED_TRACE("a check whose sign-in the user cancelled");
        SilentSpace silent(true);
        GitModel& git = silent.start();
        ASSERT_TRUE(silent.harness.settle());
        git.fetchProblem.set(std::nullopt);
        ASSERT_EQ(label(git), "Up to Date");
        git.sync();
        ASSERT_TRUE(silent.waitFor([&] { return git.credentials()->prompt.get().has_value(); }));
        git.credentials()->cancel();
        ASSERT_TRUE(silent.waitFor([&] { return silent.atRest(); }));
        EXPECT_FALSE(git.problem.get()) << "a cancel reports nothing";
        EXPECT_EQ(git.fetchProblem.get(), std::optional<std::string>("The sign-in was cancelled."));
        EXPECT_EQ(label(git), "Not Checked");
        EXPECT_EQ(line(git), "not checked with " + silent.host());
    }
    {
        SCOPED_TRACE("a pull stopped with the toolbar's Cancel");
        SilentSpace silent;
        GitModel& git = silent.start();
        ASSERT_TRUE(silent.harness.settle());
        git.fetchProblem.set(std::nullopt);
        KelvorPlatform::spawn(silent.harness.executor, git.pull());
        ASSERT_TRUE(silent.waitFor([&] { return silent.server.accepted() >= 1; }));
        git.cancelOperation();
        ASSERT_TRUE(silent.waitFor([&] { return silent.atRest(); }));
        EXPECT_FALSE(git.lastFailure.get()) << "the user stopped it: nothing failed";
        EXPECT_NE(label(git), "Pull Failed");
        EXPECT_EQ(git.fetchProblem.get(), std::optional<std::string>("The pull was cancelled."));
        EXPECT_EQ(label(git), "Not Checked") << "nothing was learned of the server";
    }
    {
        SCOPED_TRACE("a pull whose sign-in the user cancelled");
        SilentSpace silent(true);
        GitModel& git = silent.start();
        ASSERT_TRUE(silent.harness.settle());
        git.fetchProblem.set(std::nullopt);
        KelvorPlatform::spawn(silent.harness.executor, git.pull());
        ASSERT_TRUE(silent.waitFor([&] { return git.credentials()->prompt.get().has_value(); }));
        git.credentials()->cancel();
        ASSERT_TRUE(silent.waitFor([&] { return silent.atRest(); }));
        EXPECT_FALSE(git.problem.get());
        EXPECT_FALSE(git.lastFailure.get());
        EXPECT_NE(label(git), "Pull Failed");
        EXPECT_EQ(label(git), "Not Checked");
        EXPECT_EQ(line(git), "not checked with " + silent.host());
    }
}

namespace {

// The sync button's title for the model's state, as the toolbar shows it.
std::string syncTitle(GitModel& git)
{
    const auto& failure = git.lastFailure.get();
    return GitToolbarTexts::syncLabel(git.operation.get(), git.status.get(), git.savedPull->has_value(), git.codeCommits.get(),
                                      failure ? std::optional(failure->operation) : std::nullopt, git.fetchProblem.get().has_value())
        .title;
}

// A teammate's commit the space knows of from an earlier fetch, its origin now silent: the sync
// button pulls. The space has a change not committed, which a pull sets aside and puts back.
struct BehindSilentSpace : SilentSpace {
    BehindSilentSpace()
    {
        harness.run(harness.teammate, {"commit", "-q", "--allow-empty", "-m", "Theirs"});
        harness.run(harness.teammate, {"push", "-q"});
        harness.run(harness.folder, {"fetch", "-q", harness.remote.string(), "+refs/heads/main:refs/remotes/origin/main"});
    }
    GitModel& startBehind()
    {
        GitModel& git = start();
        harness.changeURL("r1", "https://changed.example.test/");
        EXPECT_TRUE(harness.settle());
        EXPECT_EQ(git.status->behind, 1);
        changed = harness.read(harness.folder / harness.pathOf("r1"));
        head = harness.run(harness.folder, {"rev-parse", "HEAD"});
        return git;
    }
    // The press on the sync button while the check nobody asked for waits on the server: the
    // check gives way and the pull waits on the server in its turn.
    void pressWhileChecking(GitModel& git)
    {
        const int before = server.accepted();
        git.fetch(false);
        ASSERT_TRUE(waitFor([&] { return server.accepted() > before && server.open() >= 1; }));
        EXPECT_EQ(syncTitle(git), "Checking…");
        git.sync();
        // The pull looks again every fetchPoll until the check has given way.
        ASSERT_TRUE(waitFor([&] { return git.operation.get() != GitModel::Operation::fetch; }));
        harness.advance(GitModel::fetchPoll);
        ASSERT_TRUE(waitFor([&] { return git.operation.get() == GitModel::Operation::pull && server.accepted() > before + 1; }))
            << "the pull never reached the server";
        EXPECT_EQ(syncTitle(git), "Pulling…");
        EXPECT_TRUE(git.canCancel());
    }
    void expectAsItWas()
    {
        EXPECT_EQ(harness.read(harness.folder / harness.pathOf("r1")), changed);
        EXPECT_EQ(harness.run(harness.folder, {"stash", "list"}), "");
        EXPECT_EQ(harness.run(harness.folder, {"rev-parse", "HEAD"}), head);
        EXPECT_FALSE(fs::exists(harness.folder / ".git" / "MERGE_HEAD"));
    }

    std::string changed;
    std::string head;
};

} // namespace

TEST(CancelledPull, TheToolbarComesBackAndTheNextPressPullsAgain)
{
    BehindSilentSpace silent;
    GitModel& git = silent.startBehind();
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE("press " + std::to_string(press));
        silent.pressWhileChecking(git);
        git.cancelOperation();
        ASSERT_TRUE(silent.waitFor([&] { return silent.atRest(); })) << "the toolbar still says " << syncTitle(git);
        EXPECT_TRUE(silent.waitFor([&] { return silent.server.open() == 0; })) << "git's process group ended";
        EXPECT_EQ(syncTitle(git), "Pull 1");
        EXPECT_EQ(git.fetchProblem.get(), std::optional<std::string>("The pull was cancelled."));
        EXPECT_FALSE(git.problem.get()) << "a cancel reports nothing";
        EXPECT_FALSE(silent.harness.model().filesPaused.get());
        silent.expectAsItWas();
    }
}

TEST(CancelledPull, AQuitAfterTheCancelAndDuringTheNextPullEnds)
{
    for (const auto source : {QuitSource::menu, QuitSource::signal}) {
        SCOPED_TRACE(source == QuitSource::menu ? "menu" : "signal");
        BehindSilentSpace silent;
        GitModel& git = silent.startBehind();
        AppModel& model = silent.harness.model();
        QuitWatch quit(model, silent.harness.home.defaults());
        std::vector<int>& exits = quit.exits;
        AppDelegate& delegate = quit.delegate;

        silent.pressWhileChecking(git);
        git.cancelOperation();
        ASSERT_TRUE(silent.waitFor([&] { return silent.atRest(); }));
        // Pressed again, then quit while that pull waits on the server: git stops, the quit ends.
        silent.pressWhileChecking(git);
        delegate.requestQuit(source);
        silent.harness.executor.runUntilIdle();
        if (source == QuitSource::menu) {
            ASSERT_TRUE(delegate.stopGitQuestion.get());
            delegate.answerStopGitQuestion(true);
        }
        ASSERT_TRUE(silent.waitFor([&] { return !exits.empty(); })) << "the toolbar still says " << syncTitle(git);
        EXPECT_EQ(exits, std::vector<int> {0});
        EXPECT_TRUE(silent.waitFor([&] { return silent.server.open() == 0; })) << "no git is left running";
        EXPECT_EQ(model.errorMessage.get(), std::nullopt);
        silent.expectAsItWas();
    }
}

TEST(CancelledPull, AQuitEndsEvenWhenAGitStepNeverDoes)
{
    // A step whose worker never comes back keeps its operation for good: Stop Git and Quit, or a
    // signal, stops what it can and quits after a bounded wait.
    for (const auto source : {QuitSource::menu, QuitSource::signal}) {
        SCOPED_TRACE(source == QuitSource::menu ? "menu" : "signal");
        GitHarness harness;
        GitModel& git = harness.startAndRead();
        ASSERT_TRUE(harness.settle());
        QuitWatch quit(harness.model(), harness.home.defaults());
        std::vector<int>& exits = quit.exits;
        AppDelegate& delegate = quit.delegate;
        git.operation.set(GitModel::Operation::pull);

        delegate.requestQuit(source);
        harness.executor.runUntilIdle();
        if (source == QuitSource::menu) {
            ASSERT_TRUE(delegate.stopGitQuestion.get());
            delegate.answerStopGitQuestion(true);
            harness.executor.runUntilIdle();
        }
        EXPECT_TRUE(delegate.isStoppingGit());
        harness.advance(AppDelegate::gitStopWait - std::chrono::milliseconds(10));
        EXPECT_TRUE(exits.empty()) << "a step that ends in time is waited for";
        harness.advance(std::chrono::milliseconds(20));
        EXPECT_EQ(exits, std::vector<int> {0});
        EXPECT_EQ(harness.model().errorMessage.get(), std::nullopt) << "the quit was refused";
        git.operation.set(std::nullopt);
    }
}
