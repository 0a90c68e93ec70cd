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
        std::vector<int> exits;
        TipPrompt::Hooks tipHooks;
        tipHooks.showPanel = [](std::function<void(bool)> finish) { finish(false); };
        TipPrompt tips(silent.harness.home.defaults(), "1.0 (1)", std::move(tipHooks));
        AppDelegate::Hooks hooks;
        hooks.exit = [&](int status) { exits.push_back(status); };
        AppDelegate delegate(model, tips, std::move(hooks));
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
