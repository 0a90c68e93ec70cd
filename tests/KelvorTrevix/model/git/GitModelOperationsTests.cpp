#include "../support/GitModelFixture.h"

#include <KelvorTrevix/model/git/GitToolbarTexts.h>
#include <KelvorTrevix/model/request/RequestTab.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::GitChange;
namespace fs = std::filesystem;

namespace {

std::set<std::string> filesOf(GitHarness& harness, const std::string& revision)
{
    const auto text = harness.run(harness.folder, {"show", "--name-only", "--format=", revision});
    std::set<std::string> files;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            files.insert(text.substr(start, end - start));
        start = end + 1;
    }
    return files;
}

void refreshOperations(GitHarness& harness)
{
    KelvorPlatform::runToCompletion(harness.executor, harness.git().refresh(false));
}

} // namespace

TEST(GitModelCommit, CommitAndPushOfTwoTickedRowsOfThree)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    harness.changeURL("r1", "https://example.test/one");
    harness.changeURL("r2", "https://example.test/two");
    harness.changeURL("r3", "https://example.test/three");
    harness.write(harness.folder / "kelvortrevix.json", harness.read(harness.folder / "kelvortrevix.json") + "\n");
    refreshOperations(harness);
    ASSERT_EQ(git.rows->size(), 4u);
    git.included.set({"r1", "r3"});
    EXPECT_FALSE(git.canCommit());   // no summary yet
    git.summary.set("  \n ");
    EXPECT_FALSE(git.canCommit());
    git.summary.set("Two requests\n");
    git.details.set("Why they changed");
    ASSERT_TRUE(git.canCommit());
    git.commit(true);
    ASSERT_TRUE(harness.waitFor([&] { return git.operation.get().has_value(); }));
    ASSERT_TRUE(harness.settle());
    EXPECT_FALSE(git.problem.get()) << git.problem.get()->title;

    EXPECT_EQ(harness.run(harness.remote, {"log", "-1", "--format=%s", "main"}), "Two requests\n");
    EXPECT_EQ(harness.run(harness.remote, {"log", "-1", "--format=%b", "main"}), "Why they changed\n\n");
    EXPECT_EQ(filesOf(harness, "HEAD"),
              (std::set<std::string> {harness.pathOf("r1"), harness.pathOf("r3"), "kelvortrevix.json"}));
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Committed on main. Pushed 1 commit to remote.git."));
    EXPECT_EQ(git.summary.get(), "");
    ASSERT_EQ(git.rows->size(), 1u);
    EXPECT_EQ(git.rows->front().id, "r2");
    EXPECT_TRUE(git.unpushed->empty());

    // A push with every commit already on the server says so, not "Pushed 0 commits".
    KelvorPlatform::runToCompletion(harness.executor, git.push());
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Nothing to push: remote.git already has every commit."));
}

TEST(GitModelCommit, ProblemsBeforeTheCommit)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    git.summary.set("Message");
    EXPECT_EQ(git.commitProblem(), std::optional<std::string>("Tick at least one change."));
    harness.changeURL("r1", "https://example.test/one");
    refreshOperations(harness);
    EXPECT_EQ(git.commitProblem(), std::nullopt);
    git.status.modify([](auto& status) { status.isMerging = true; });
    EXPECT_EQ(git.commitProblem(),
              std::optional<std::string>("A merge is still open: commit it in your editor or in a terminal first."));
    git.status.modify([](auto& status) { status.isMerging = false; });
    git.rows.modify([](auto& rows) { rows.front().letter = GitChange::Kind::conflicted; });
    EXPECT_EQ(git.commitProblem(), std::optional<std::string>("Resolve the conflict first."));
}

TEST(GitModelCommit, WrittenTokensBlockUntilAllowed)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    AppModel& app = harness.model();
    // A token written into the request in the application: the rows check warns.
    app.changeCollection("c1", [](TrevixKit::Collection& collection) {
        collection.updateItem("r1", [](TrevixKit::Item& item) {
            TrevixKit::Auth auth("bearer");
            auth.setValue("s3cr3t-token-value", "token");
            item.request->auth = auth;
        });
    });
    app.saveWorkspace(true);
    refreshOperations(harness);
    git.summary.set("Token");
    git.included.set({"r1"});
    EXPECT_EQ(git.commitProblem(),
              std::optional<std::string>("Move the token or password to a secret variable first, or choose Commit Anyway."));
    ASSERT_EQ(git.secretWarnings().count("r1"), 1u);
    git.tokensAllowed.set({"r1"});
    EXPECT_TRUE(git.canCommit());
    git.commit(false);
    ASSERT_TRUE(harness.waitFor([&] { return git.operation.get().has_value(); }));
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Committed on main. It stays on this computer until you push."));
    EXPECT_FALSE(git.tokensAllowed->contains("r1"));
}

TEST(GitModelCommit, TokenWrittenFromOutsideIsCaughtAtTheCommit)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    // Another editor writes a token into the file; the open collection knows nothing of it.
    const auto path = harness.folder / harness.pathOf("r2");
    auto text = harness.read(path);
    const auto at = text.find("\"method\"");
    ASSERT_NE(at, std::string::npos);
    text.insert(at, "\"auth\":{\"type\":\"bearer\",\"bearer\":[{\"key\":\"token\",\"value\":\"outside-token-123\",\"type\":\"string\"}]},");
    harness.write(path, text);
    // The watcher of the application model does not run here: the model keeps its version.
    refreshOperations(harness);
    ASSERT_EQ(git.rows->size(), 1u);
    git.summary.set("From outside");
    const auto head = harness.run(harness.folder, {"rev-parse", "HEAD"});
    git.commit(false);
    ASSERT_TRUE(harness.waitFor([&] { return git.operation.get().has_value(); }));
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(harness.run(harness.folder, {"rev-parse", "HEAD"}), head);
    EXPECT_EQ(git.notice.get(),
              std::optional<std::string>("Move the token or password to a secret variable first, or choose Commit Anyway."));
    EXPECT_EQ(git.summary.get(), "From outside");
}

TEST(GitModelCommit, NoIdentityAsksAndTheSavedIdentityCommits)
{
    GitHarness harness;
    harness.write(harness.home.path() / ".gitconfig", "[init]\n\tdefaultBranch = main\n");
    GitModel& git = harness.startAndRead();
    harness.changeURL("r1", "https://example.test/one");
    refreshOperations(harness);
    git.summary.set("Mine");
    git.commit(false);
    ASSERT_TRUE(harness.waitFor([&] { return git.identityRequest.get().has_value(); }));
    EXPECT_EQ(git.identityRequest.get(), std::optional<bool>(false));
    git.saveIdentity("Ada Lovelace", "ada@example.invalid");
    ASSERT_TRUE(harness.waitFor([&] { return git.operation.get().has_value(); }));
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(harness.run(harness.folder, {"log", "-1", "--format=%an <%ae>"}), "Ada Lovelace <ada@example.invalid>\n");
}

// ---- Failures ------------------------------------------------------------------------------

TEST(GitModelFailures, ProtectedBranchAndOfflineAndMergeInProgress)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    harness.write(harness.remote / "hooks" / "pre-receive", "#!/bin/sh\necho 'protected branch: main' >&2\nexit 1\n");
    fs::permissions(harness.remote / "hooks" / "pre-receive", fs::perms::owner_all);
    harness.run(harness.folder, {"commit", "-q", "--allow-empty", "-m", "Local"});
    refreshOperations(harness);
    KelvorPlatform::runToCompletion(harness.executor, git.push());
    ASSERT_TRUE(git.problem.get());
    EXPECT_EQ(git.problem.get()->kind, GitProblem::Kind::protectedBranch);
    EXPECT_EQ(git.problem.get()->title, "remote.git doesn’t accept pushes to main");
    EXPECT_FALSE(git.problem.get()->canRetry);
    EXPECT_TRUE(std::ranges::any_of(harness.model().console.get(), [](const TrevixKit::ConsoleLine& line) {
        return line.level == TrevixKit::ConsoleLine::Level::error
            && line.message.starts_with("remote.git doesn’t accept pushes to main: ");
    }));
    // Try Again after a failed push pushes again.
    git.tryAgain();
    EXPECT_FALSE(git.problem.get());
    ASSERT_TRUE(harness.waitFor([&] { return git.problem.get().has_value(); }));
    ASSERT_TRUE(harness.settle());

    // A refused connection is a notice, not a problem.
    git.problem.set(std::nullopt);
    harness.run(harness.folder, {"remote", "set-url", "origin", "http://user:pa55@127.0.0.1:9/repo.git"});
    git.remote.set(std::nullopt);
    KelvorPlatform::runToCompletion(harness.executor, git.fetchOperation(true));
    EXPECT_FALSE(git.problem.get());
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Couldn’t reach 127.0.0.1. Check the connection and try again."));
    // In the background it is a console line without the password.
    KelvorPlatform::runToCompletion(harness.executor, git.fetchOperation(false));
    ASSERT_TRUE(git.fetchProblem.get());
    EXPECT_EQ(git.fetchProblem.get()->find("pa55"), std::string::npos);
    EXPECT_NE(harness.model().console->back().message.find("Couldn’t check 127.0.0.1 for new commits: "), std::string::npos);
    EXPECT_FALSE(git.problem.get());

    // A merge open in the repository refuses a discard with its own problem.
    harness.changeURL("r1", "https://example.test/one");
    refreshOperations(harness);
    const auto head = harness.run(harness.folder, {"rev-parse", "HEAD"});
    harness.write(harness.folder / ".git" / "MERGE_HEAD", head);
    git.discard(git.rows->front());
    ASSERT_TRUE(harness.waitFor([&] { return git.operation.get().has_value(); }));
    ASSERT_TRUE(harness.settle());
    ASSERT_TRUE(git.problem.get());
    EXPECT_EQ(git.problem.get()->title, "A merge is still open");
    EXPECT_FALSE(git.canDiscard());
}

// A refusal that only git's own words explain: the problem's sentence introduces them and the
// sheet is to show them at once, so that "Here is what git said" is followed by what it said.
TEST(GitModelFailures, AFailureInGitsOwnWordsShowsThem)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    harness.write(harness.remote / "hooks" / "update", "#!/bin/sh\necho 'policy: every commit needs a ticket number' >&2\nexit 1\n");
    fs::permissions(harness.remote / "hooks" / "update", fs::perms::owner_all);
    harness.run(harness.folder, {"commit", "-q", "--allow-empty", "-m", "Local"});
    refreshOperations(harness);
    KelvorPlatform::runToCompletion(harness.executor, git.push());
    ASSERT_TRUE(git.problem.get());
    const GitProblem& problem = *git.problem.get();
    EXPECT_EQ(problem.kind, GitProblem::Kind::other);
    EXPECT_EQ(problem.title, "Git couldn’t finish");
    EXPECT_EQ(problem.message, "Nothing was lost. Here is what git said:");
    EXPECT_NE(problem.output.find("policy: every commit needs a ticket number"), std::string::npos) << problem.output;
    EXPECT_TRUE(problem.outputIntroduced);
    EXPECT_TRUE(problem.canRetry);
}

TEST(GitModelFailures, UpstreamOfAnotherNameAndNoRemote)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    harness.run(harness.folder, {"switch", "-q", "-c", "feature", "--track", "origin/main"});
    refreshOperations(harness);
    KelvorPlatform::runToCompletion(harness.executor, git.push());
    ASSERT_TRUE(git.problem.get());
    EXPECT_EQ(git.problem.get()->kind, GitProblem::Kind::upstreamName);
    EXPECT_EQ(git.problem.get()->title, "“feature” follows origin/main");
    git.publishFromProblem();
    EXPECT_FALSE(git.problem.get());
    ASSERT_TRUE(harness.waitFor([&] { return git.operation.get().has_value(); }));
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(git.notice.get(),
              std::optional<std::string>("Published feature on remote.git. Pull and Push now follow origin/feature."));
    harness.run(harness.remote, {"rev-parse", "--verify", "feature"});

    harness.run(harness.folder, {"remote", "remove", "origin"});
    git.remote.set(std::nullopt);
    KelvorPlatform::runToCompletion(harness.executor, git.push());
    ASSERT_TRUE(git.problem.get());
    EXPECT_EQ(git.problem.get()->title, "No server for this repository");
}

TEST(GitModelFailures, AFailureStaysInTheToolbarUntilAnOperationSucceeds)
{
    namespace Texts = KelvorTrevix::GitToolbarTexts;
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    const auto label = [&git] {
        const auto& failure = git.lastFailure.get();
        return Texts::syncLabel(git.operation.get(), git.status.get(), git.savedPull->has_value(), git.codeCommits.get(),
                                failure ? std::optional(failure->operation) : std::nullopt)
            .title;
    };
    const std::string remoteURL = harness.run(harness.folder, {"remote", "get-url", "origin"});
    harness.run(harness.folder, {"remote", "set-url", "origin", (harness.home.path() / "gone.git").string()});
    git.remote.set(std::nullopt);

    KelvorPlatform::runToCompletion(harness.executor, git.pull());
    ASSERT_TRUE(git.lastFailure.get());
    EXPECT_EQ(git.lastFailure.get()->operation, GitModel::Operation::pull);
    const std::string title = git.lastFailure.get()->problem.title;
    EXPECT_FALSE(title.empty());
    // The sheet is answered; the toolbar still says so, not "Up to Date".
    git.problem.set(std::nullopt);
    EXPECT_EQ(label(), "Pull Failed");

    // A check in the background that works proves nothing about the pull.
    harness.run(harness.folder, {"remote", "set-url", "origin", remoteURL.substr(0, remoteURL.find('\n'))});
    git.remote.set(std::nullopt);
    KelvorPlatform::runToCompletion(harness.executor, git.fetchOperation(false));
    EXPECT_FALSE(git.fetchProblem.get());
    EXPECT_EQ(label(), "Pull Failed");

    // A press shows the same problem again; its Try Again pulls, and the pull that works clears it.
    git.sync();
    ASSERT_TRUE(git.problem.get());
    EXPECT_EQ(git.problem.get()->title, title);
    EXPECT_TRUE(git.problem.get()->canRetry);
    git.tryAgain();
    ASSERT_TRUE(harness.waitFor([&] { return git.operation.get().has_value(); }));
    ASSERT_TRUE(harness.settle());
    EXPECT_FALSE(git.problem.get());
    EXPECT_FALSE(git.lastFailure.get());
    EXPECT_EQ(label(), "Up to Date");

    // A step that gives up without git failing (no server) counts as a failure too.
    harness.run(harness.folder, {"remote", "remove", "origin"});
    git.remote.set(std::nullopt);
    KelvorPlatform::runToCompletion(harness.executor, git.pull());
    ASSERT_TRUE(git.lastFailure.get());
    EXPECT_EQ(git.lastFailure.get()->problem.title, "No server for this repository");
    EXPECT_FALSE(git.lastFailure.get()->retry);
    // Leaving the repository forgets it.
    git.reset();
    EXPECT_FALSE(git.lastFailure.get());
}

// ---- Branches ----------------------------------------------------------------------------

TEST(GitModelBranches, NamesCreationAndDeletion)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    auto problemOf = [&](const std::string& name) {
        return KelvorPlatform::runToCompletion(harness.executor, git.nameProblem(name));
    };
    EXPECT_EQ(problemOf(" \t "), std::optional<std::string>("Type a name, for example feature/returns."));
    EXPECT_EQ(problemOf("main"), std::optional<std::string>("A branch with this name already exists."));
    EXPECT_EQ(problemOf("-x"), std::optional<std::string>("Git doesn’t accept this name. Use letters, numbers, - and /, without spaces."));
    EXPECT_EQ(problemOf("a b"), std::optional<std::string>("Git doesn’t accept this name. Use letters, numbers, - and /, without spaces."));
    EXPECT_EQ(problemOf("  feature/x  "), std::nullopt);

    git.showsNewBranch.set(true);
    git.createBranch("  feature/x  ");
    EXPECT_FALSE(git.showsNewBranch.get());
    ASSERT_TRUE(harness.waitFor([&] { return git.operation.get().has_value(); }));
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Created feature/x. It stays on this computer until you publish it."));
    EXPECT_EQ(git.status->branch, std::optional<std::string>("feature/x"));
    harness.run(harness.folder, {"commit", "-q", "--allow-empty", "-m", "One"});
    harness.run(harness.folder, {"commit", "-q", "--allow-empty", "-m", "Two"});
    harness.run(harness.folder, {"switch", "-q", "main"});
    refreshOperations(harness);

    git.requestDeletion("feature/x");
    ASSERT_TRUE(harness.waitFor([&] { return git.deleteRequest.get().has_value(); }));
    EXPECT_EQ(git.deleteRequest.get()->message, "2 commits that aren’t on remote.git will be lost.");
    EXPECT_TRUE(git.deleteRequest.get()->loses);
    git.deleteBranch("feature/x");
    EXPECT_FALSE(git.deleteRequest.get());
    ASSERT_TRUE(harness.waitFor([&] { return git.operation.get().has_value(); }));
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Deleted feature/x on this computer."));
    EXPECT_EQ(git.branches->size(), 1u);

    git.requestDeletion("main");
    ASSERT_TRUE(harness.waitFor([&] { return git.deleteRequest.get().has_value(); }));
    EXPECT_EQ(git.deleteRequest.get()->message, "remote.git still has it.");
}
