/*
 * Drives a git model through pulls, pushes, merges made in a terminal and branch switches, against
 * real repositories: the space's clone, a teammate's clone and the remote they share. A test
 * typically makes commits or edits with plain git commands, lets the model read the repository,
 * starts an operation, waits for quiet, then checks the model's values, the files, the git history
 * and the stash. The saved state of a stopped pull, held in savedPull and in pull.json in the
 * space's data folder, links most of the steps. Edits made behind the model's back count only
 * after a refresh, so a read comes between such an edit and the checks that rely on it.
 */
#include "../support/GitModelFixture.h"

#include <TrevixKit/merge/PullState.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::PullOutcome;
using TrevixKit::PullState;
namespace fs = std::filesystem;

namespace {

// The second wait lets work that the first read set off come to rest, so a test's own git commands
// do not run beside the model's. The reference points into the harness, which must outlive it.
GitModel& startedForPull(GitHarness& harness)
{
    GitModel& git = harness.startAndRead();
    EXPECT_TRUE(harness.settle());
    return git;
}

void setURL(GitHarness& harness, const fs::path& top, const std::string& relative, const std::string& url)
{
    auto text = harness.read(top / relative);
    const auto at = text.find("https://example.test/");
    // On a file without the prefix this leaves the helper before anything is written, but the
    // calling test goes on with the failure recorded.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string("https://example.test/").size(), url);
    harness.write(top / relative, text);
}

// The teammate pushes another URL of a request; the space commits its own.
std::string divergeOn(GitHarness& harness, const std::string& id)
{
    // The path is relative to the repository root, so the same string names the request in both
    // clones.
    const auto path = harness.pathOf(id);
    setURL(harness, harness.teammate, path, "https://example.test/theirs");
    harness.run(harness.teammate, {"commit", "-q", "-a", "-m", "Theirs"});
    harness.run(harness.teammate, {"push", "-q"});
    setURL(harness, harness.folder, path, "https://example.test/mine");
    // The own commit is not pushed, so after a fetch the branch is one ahead and one behind. "-a"
    // commits every changed tracked file of the clone: an edit meant to stay uncommitted has to be
    // made after this call.
    harness.run(harness.folder, {"commit", "-q", "-a", "-m", "Mine"});
    return path;
}

// The space moves into the folder "api" of a repository that also holds code ("src/app.txt"),
// in both clones; the model is then bound to it.
void useSpaceNextToCode(GitHarness& harness)
{
    const auto folder = harness.folder / "api";
    TrevixKit::WorkspaceFiles::createSpace(folder);
    // Replaced before the writer and the store are built, since both take their data folder from
    // harness.space.
    harness.space = Space {"5b1e0f3c-8d2a-4c6e-9f7b-2a3d4e5f6a7b", folder.string(), std::nullopt};
    {
        // This instance only puts the collection on disk, and the block ends it before the harness
        // gets a store of its own.
        TrevixKit::WorkspaceFiles writer(folder, harness.space.dataFolder(), harness.secrets);
        writer.load();
        writer.save(TrevixKit::Collection("Shop", {requestItem("r1", "Orders"), requestItem("r2", "Users")}, "c2"), true);
    }
    // The file lies beside "api", so git tracks it while the space does not contain it. Conflicts
    // in it are the kind a pull lists under outside.
    harness.write(harness.folder / "src" / "app.txt", "one\n");
    harness.run(harness.folder, {"add", "-A"});
    harness.run(harness.folder, {"commit", "-q", "-m", "Code"});
    // Pushed and pulled at once so that both clones start from the same commit. The teammate's
    // --ff-only would fail if they had already parted.
    harness.run(harness.folder, {"push", "-q"});
    harness.run(harness.teammate, {"pull", "-q", "--ff-only"});
    // The model must start after this, or it would be bound to the store of the old folder. The
    // tests call this helper before startedForPull for that reason.
    harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(folder, harness.space.dataFolder(), harness.secrets);
}

// Both sides change a request and the user merges in a terminal, which stops on it.
std::string mergeInATerminal(GitHarness& harness, const std::string& id)
{
    const auto path = divergeOn(harness, id);
    // The merge below names origin/main, which in this clone moves to the teammate's commit only
    // through a fetch.
    harness.run(harness.folder, {"fetch", "-q"});
    // The tool is run directly because its exit status matters here: git merge returns non-zero
    // when it stops on a conflict, and that stop is what the callers need.
    TrevixKit::GitTool plain = GitHarness::tool();
    plain.environment = GitHarness::gitEnvironment(harness.home.path());
    EXPECT_NE(plain.run({"merge", "-q", "origin/main"}, harness.folder, false, KelvorPlatform::CancelToken()).status, 0);
    return path;
}

bool conflictsTabOpen(GitHarness& harness)
{
    return std::ranges::any_of(harness.model().tabs.get(), [](const Tab& tab) { return tab.id() == "conflicts"; });
}

void refreshForPull(GitHarness& harness)
{
    // The refresh itself is run to its end, and settling then covers what the read leads to, such
    // as adopting a merge or closing a pull that git no longer shows.
    KelvorPlatform::runToCompletion(harness.executor, harness.git().refresh(false));
    ASSERT_TRUE(harness.settle());
}

// Starts what an entry started and waits until it and its reads are done.
void finish(GitHarness& harness)
{
    // The operation has to be seen first. Settling alone could succeed in the moment before it
    // begins, and the checks would then look at the old state. A call that should start nothing
    // must not be followed by this helper, as the wait would fail.
    ASSERT_TRUE(harness.waitFor([&] { return harness.git().operation.get().has_value(); }));
    ASSERT_TRUE(harness.settle());
}

std::string head(GitHarness& harness)
{
    // git ends the hash with a newline. It is cut off so that the value equals the hashes the
    // model keeps, as in resolvedInLastPull, and can be stored in a PullState.
    auto text = harness.run(harness.folder, {"rev-parse", "HEAD"});
    text.pop_back();
    return text;
}

// Waits for quiet, moving the clock on while an operation polls for a fetch to give way.
bool settleAdvancing(GitHarness& harness)
{
    // The four conditions are needed together: between two steps there may be no operation or read
    // while the gate is still held or work is posted.
    const auto quiet = [&] {
        return !harness.git().operation.get() && !harness.git().reading.get() && !harness.git().gate()->isHeld()
            && !harness.executor.hasPostedWork();
    };
    // Bounded so that a deadlock fails the test and does not hang it: 600 rounds of 100ms make at
    // most 60 seconds of waiting. The test's clock moves only after a round that did not reach
    // quiet.
    for (int step = 0; step < 600; ++step) {
        if (harness.executor.runUntil(quiet, 100ms))
            return true;
        harness.advance(GitModel::fetchPoll);
    }
    return false;
}

// Keeps the permission bits and drops the file type, so a regular file with mode 0100600 gives
// 0600. A path that cannot be read gives 0, which also fails a check for 0600 or 0700.
unsigned modeOf(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

} // namespace

// Takes one conflict through both ways out. The pull is cancelled first, which restores the
// starting commit, so the same pull can stop again and be finished with answers.
TEST(GitModelPull, StoppedPullIsSavedCancelledAndFinished)
{
    GitHarness harness;
    GitModel& git = startedForPull(harness);
    const auto path = divergeOn(harness, "r1");
    refreshForPull(harness);
    // Taken before the pull, as the commit a cancel has to return to.
    const auto mine = head(harness);

    KelvorPlatform::runToCompletion(harness.executor, git.pull());
    ASSERT_TRUE(harness.settle());
    ASSERT_TRUE(git.savedPull.get());
    // Both sides changed only r1, so exactly one file can conflict.
    ASSERT_EQ(git.savedPull.get()->conflicts.size(), 1u);
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Pull stopped on a conflict. Choose which version to keep."));
    EXPECT_EQ(harness.model().sidebarSection.get(), SidebarSection::changes);
    EXPECT_TRUE(conflictsTabOpen(harness));
    const auto file = harness.space.dataFolder() / "pull.json";
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(harness.space.dataFolder()), 0700u);
    EXPECT_EQ(PullState::decode(harness.read(file)), git.savedPull.get());
    // A stopped pull waits for the user and is not marked as in progress. The journal written with
    // encode(true) in the binding test is the other kind, which is recovered without asking.
    EXPECT_FALSE(PullState::isInProgress(harness.read(file)));
    EXPECT_EQ(git.commitProblem(), std::optional<std::string>("Finish or cancel the pull first."));
    EXPECT_FALSE(git.canDiscard());
    // The read after the operation keeps a pull of its own while git shows its merge.
    refreshForPull(harness);
    EXPECT_TRUE(git.savedPull.get());
    // Sync only shows the conflicts while a pull waits.
    harness.model().closeTab("conflicts", true);
    // The tab was closed just before, so finding it open again proves that sync showed it. That no
    // operation is set proves it did not start a second pull.
    git.sync();
    EXPECT_TRUE(conflictsTabOpen(harness));
    EXPECT_FALSE(git.operation.get());

    // Cancel: back to where the pull began.
    git.cancelPull();
    finish(harness);
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Pull cancelled. Everything is as it was before."));
    EXPECT_FALSE(git.savedPull.get());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(conflictsTabOpen(harness));
    // The pull stopped before committing its merge, so after the cancel HEAD is the space's own
    // commit and git has no merge open.
    EXPECT_EQ(head(harness), mine);
    EXPECT_FALSE(git.status->isMerging);

    // Pull again: an unanswered finish stops again with the same notice.
    KelvorPlatform::runToCompletion(harness.executor, git.pull());
    ASSERT_TRUE(harness.settle());
    ASSERT_TRUE(git.savedPull.get());
    // A copy, because savedPull is emptied when the pull finishes and the path and fields are used
    // until then.
    const auto conflict = git.savedPull.get()->conflicts.front();
    EXPECT_FALSE(git.isResolved(conflict));
    // With no choices passed in, the result lists the fields that both sides changed and that
    // still need an answer.
    const auto merge = conflict.fieldMerge({});
    ASSERT_TRUE(merge) << "a request's URL merges by field";
    ASSERT_FALSE(merge->conflicts.empty());
    const auto& field = merge->conflicts.front();
    // A precondition of the next step, which tests the rule for blank text on single-line fields.
    ASSERT_FALSE(field.isMultiline);
    // A single-line field edited to blanks is not an answer; mine is.
    git.setFieldChoice(TrevixKit::FieldChoice::edited(" \n "), field.id, conflict.path);
    EXPECT_FALSE(git.isResolved(conflict));
    // Makes another tab the selected one before the finish. The check that the conflicts tab is
    // still open afterwards depends on this.
    harness.model().openTab(Tab::history("r1"));
    for (const auto& each : merge->conflicts)
        git.setFieldChoice(TrevixKit::FieldChoice::mine(), each.id, conflict.path);
    EXPECT_TRUE(git.isResolved(conflict));
    // Passing no choice withdraws the answer for this one field, which is enough to make the whole
    // conflict unresolved again. The path keeps its entry in fieldChoices all the same.
    git.setFieldChoice(std::nullopt, field.id, conflict.path);
    EXPECT_FALSE(git.isResolved(conflict));
    EXPECT_TRUE(git.fieldChoices->contains(conflict.path));
    git.setFieldChoice(TrevixKit::FieldChoice::mine(), field.id, conflict.path);

    // Finish with another tab selected: the merge is committed with mine, the conflicts tab stays.
    git.finishPull();
    finish(harness);
    EXPECT_FALSE(git.savedPull.get());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(git.fieldChoices->empty());
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Pull finished."));
    // The history had no merge commit before, so a count of 1 means the finish committed the
    // merge, and did so once.
    EXPECT_EQ(harness.run(harness.folder, {"rev-list", "--count", "--merges", "HEAD"}), "1\n");
    EXPECT_NE(harness.read(harness.folder / path).find("example.test/mine"), std::string::npos);
    // The map leads from the request's id to the commit that resolved it, here the merge commit
    // now at HEAD.
    EXPECT_EQ(git.resolvedInLastPull.get(), (std::map<std::string, std::string> {{"r1", head(harness)}}));
    EXPECT_TRUE(conflictsTabOpen(harness));
    // The next pull forgets what the last one resolved.
    KelvorPlatform::runToCompletion(harness.executor, git.pull());
    ASSERT_TRUE(harness.settle());
    // The merge commit already contains the teammate's commit, so this pull has nothing to bring
    // in.
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Nothing new on remote.git."));
    EXPECT_TRUE(git.resolvedInLastPull->empty());
}

// The teammate changes r2 and the space has an uncommitted change in r3. The two never touch the
// same file, so the changes can be put aside and returned without a conflict.
TEST(GitModelPull, ChangesPutAsideComeBackAfterAPull)
{
    GitHarness harness;
    GitModel& git = startedForPull(harness);
    setURL(harness, harness.teammate, harness.pathOf("r2"), "https://example.test/theirs");
    harness.run(harness.teammate, {"commit", "-q", "-a", "-m", "Theirs"});
    // A commit without changes still counts: together with the one before it makes the "2 commits"
    // of the notice. Both have the same author, who is named once.
    harness.run(harness.teammate, {"commit", "-q", "--allow-empty", "-m", "More"});
    harness.run(harness.teammate, {"push", "-q"});
    setURL(harness, harness.folder, harness.pathOf("r3"), "https://example.test/local");
    refreshForPull(harness);

    KelvorPlatform::runToCompletion(harness.executor, git.pull());
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(git.notice.get(),
              std::optional<std::string>("Pulled 2 commits from Test Person. Your changes not committed are kept on top."));
    EXPECT_FALSE(git.savedPull.get());
    EXPECT_FALSE(fs::exists(harness.space.dataFolder() / "pull.json"));
    EXPECT_NE(harness.read(harness.folder / harness.pathOf("r3")).find("example.test/local"), std::string::npos);
    EXPECT_NE(harness.read(harness.folder / harness.pathOf("r2")).find("example.test/theirs"), std::string::npos);
    // An empty list shows that the changes were not only put back, but that the stash entry
    // holding them is gone too.
    EXPECT_EQ(harness.run(harness.folder, {"stash", "list"}), "");
    EXPECT_EQ(git.status->behind, 0);
}

// The branches have parted on different requests, so the pull inside the push merges cleanly and
// the push can go on.
TEST(GitModelPull, PushOfABranchThatIsBehindPullsFirst)
{
    GitHarness harness;
    GitModel& git = startedForPull(harness);
    setURL(harness, harness.teammate, harness.pathOf("r2"), "https://example.test/theirs");
    harness.run(harness.teammate, {"commit", "-q", "-a", "-m", "Theirs"});
    harness.run(harness.teammate, {"push", "-q"});
    setURL(harness, harness.folder, harness.pathOf("r3"), "https://example.test/mine");
    harness.run(harness.folder, {"commit", "-q", "-a", "-m", "Mine"});
    refreshForPull(harness);

    KelvorPlatform::runToCompletion(harness.executor, git.push());
    ASSERT_TRUE(harness.settle());
    EXPECT_FALSE(git.problem.get());
    // The two commits are the space's own "Mine" and the merge commit that the pull made on top of
    // it.
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Pushed 2 commits to remote.git."));
    EXPECT_EQ(harness.run(harness.remote, {"rev-parse", "main"}), harness.run(harness.folder, {"rev-parse", "HEAD"}));

    // A push whose pull stops pushes nothing.
    harness.run(harness.teammate, {"pull", "-q", "--ff-only"});
    // The teammate caught up just above because the push in this helper must be a fast-forward, or
    // git would reject it.
    divergeOn(harness, "r1");
    // Read after the teammate's push, so a difference later could only come from the space's own
    // push.
    const auto remoteHead = harness.run(harness.remote, {"rev-parse", "main"});
    refreshForPull(harness);
    KelvorPlatform::runToCompletion(harness.executor, git.push());
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Pull stopped on a conflict. Choose which version to keep."));
    EXPECT_EQ(harness.run(harness.remote, {"rev-parse", "main"}), remoteHead);
    EXPECT_TRUE(git.savedPull.get());
}

// The uncommitted change in the way belongs to a code file beside the space. The pull has to give
// up as a whole and leave both local changes in place.
TEST(GitModelPull, ChangedCodeFileThePullWouldOverwriteIsAProblem)
{
    GitHarness harness;
    useSpaceNextToCode(harness);
    GitModel& git = startedForPull(harness);
    harness.write(harness.teammate / "src" / "app.txt", "theirs\n");
    harness.run(harness.teammate, {"commit", "-q", "-a", "-m", "Theirs"});
    harness.run(harness.teammate, {"push", "-q"});
    harness.write(harness.folder / "src" / "app.txt", "mine, not committed\n");
    // A second change inside the space, where a pull can put changes aside. It shows that giving
    // up over the code file does not lose this one or leave it in the stash.
    setURL(harness, harness.folder, harness.pathOf("r1"), "https://example.test/local");
    refreshForPull(harness);
    const auto before = head(harness);

    KelvorPlatform::runToCompletion(harness.executor, git.pull());
    ASSERT_TRUE(harness.settle());
    ASSERT_TRUE(git.problem.get());
    EXPECT_EQ(git.problem.get()->title, "The pull would overwrite your changes");
    EXPECT_TRUE(git.problem.get()->canRetry);
    EXPECT_FALSE(git.savedPull.get());
    EXPECT_FALSE(fs::exists(harness.space.dataFolder() / "pull.json"));
    // Nothing moved: both changes are where they were.
    EXPECT_EQ(head(harness), before);
    EXPECT_EQ(harness.read(harness.folder / "src" / "app.txt"), "mine, not committed\n");
    EXPECT_NE(harness.read(harness.folder / harness.pathOf("r1")).find("example.test/local"), std::string::npos);
    EXPECT_EQ(harness.run(harness.folder, {"stash", "list"}), "");
}

// A conflict outside the space is resolved with plain git, so the model can only learn the result
// from its next read. It then tells a commit from an abort and reports each with its own notice.
TEST(GitModelPull, PullStoppedOnACodeFileIsSettledOnceGitShowsNoMerge)
{
    struct Case {
        const char* name;
        bool commit;   // the user commits the merge in a terminal; else aborts it
        const char* notice;
    };
    const Case cases[] = {
        {"committed", true, "Pull finished."},
        {"aborted", false, "Pull cancelled. Everything is as it was before."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        GitHarness harness;
        useSpaceNextToCode(harness);
        GitModel& git = startedForPull(harness);
        // Both sides commit a different text for the only line of the same file, which git cannot
        // merge by itself.
        harness.write(harness.teammate / "src" / "app.txt", "theirs\n");
        harness.run(harness.teammate, {"commit", "-q", "-a", "-m", "Theirs"});
        harness.run(harness.teammate, {"push", "-q"});
        harness.write(harness.folder / "src" / "app.txt", "mine\n");
        harness.run(harness.folder, {"commit", "-q", "-a", "-m", "Mine"});
        refreshForPull(harness);
        const auto before = head(harness);

        KelvorPlatform::runToCompletion(harness.executor, git.pull());
        ASSERT_TRUE(harness.settle());
        ASSERT_TRUE(git.savedPull.get());
        // The code file is listed by its path from the repository root, apart from the conflicts
        // that can be answered in the space.
        EXPECT_EQ(git.savedPull.get()->outside, std::vector<std::string> {"src/app.txt"});
        EXPECT_EQ(git.notice.get(),
                  std::optional<std::string>(
                      "Pull stopped on a conflict in a code file. Resolve it in your editor: KelvorTrevix finishes the pull after."));
        // Cancel and finish are the page's; Cancel works on such a pull too, so it is not tried here.
        harness.model().openTab(Tab::history("r1"));

        if (test.commit) {
            // Adding the file marks its conflict as resolved, and the commit then ends the merge.
            // --no-edit takes the message git prepared, as an editor would leave the command
            // waiting.
            harness.write(harness.folder / "src" / "app.txt", "both\n");
            harness.run(harness.folder, {"add", "src/app.txt"});
            harness.run(harness.folder, {"commit", "-q", "--no-edit"});
        } else {
            harness.run(harness.folder, {"merge", "--abort"});
        }
        // This read finds no merge open while a pull is still saved, and that combination is what
        // settles the pull.
        refreshForPull(harness);
        ASSERT_TRUE(harness.settle());
        EXPECT_EQ(git.notice.get(), std::optional<std::string>(test.notice));
        EXPECT_FALSE(git.savedPull.get());
        EXPECT_FALSE(fs::exists(harness.space.dataFolder() / "pull.json"));
        EXPECT_FALSE(conflictsTabOpen(harness));
        // Only the abort returns to the old commit; after the commit HEAD is the new merge.
        if (!test.commit)
            EXPECT_EQ(head(harness), before);
        EXPECT_FALSE(git.operation.get());
        EXPECT_FALSE(git.problem.get());
    }
}

// The merge starts after the model's first read, so it is found by a later refresh and not at
// binding. The model may show its conflicts but neither cancels nor commits it.
TEST(GitModelPull, EditorMergeIsAdoptedThenDroppedAfterAShellCommit)
{
    GitHarness harness;
    GitModel& git = startedForPull(harness);
    const auto path = mergeInATerminal(harness, "r2");
    // One choice belongs to the conflicting path and one to a path outside this merge. Adoption
    // keeps the first and drops the second, as the check on keepMine below shows.
    git.keepMine.set({{path, true}, {"gone.json", false}});
    refreshForPull(harness);
    ASSERT_TRUE(git.savedPull.get());
    // The mark is optional, and a state without it counts as a pull of the model's own.
    EXPECT_TRUE(git.savedPull.get()->byEditor.value_or(false));
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("A merge in your editor stopped on " + fs::path(path).filename().string()
                                                           + ". Choose which version to keep here, then commit the merge in your editor."));
    EXPECT_TRUE(conflictsTabOpen(harness));
    EXPECT_EQ(harness.model().sidebarSection.get(), SidebarSection::changes);
    EXPECT_EQ(git.keepMine.get(), (std::map<std::string, bool> {{path, true}}));
    EXPECT_EQ(git.commitProblem(), std::optional<std::string>("Finish the merge started in your editor first."));
    EXPECT_EQ(modeOf(harness.space.dataFolder() / "pull.json"), 0600u);
    // Cancel does nothing on a merge of the editor's; sync shows its conflicts.
    git.cancelPull();
    // Runs the executor empty instead of calling finish, which would wait for an operation that
    // must not start here.
    harness.executor.runUntilIdle();
    EXPECT_FALSE(git.operation.get());
    EXPECT_TRUE(git.savedPull.get());

    // A read at the same merge changes nothing and tells nothing again.
    git.notice.set(std::nullopt);
    // The notice was cleared first, so a notice found after this read would have to be a new one.
    refreshForPull(harness);
    EXPECT_TRUE(git.savedPull.get());
    EXPECT_FALSE(git.notice.get());

    // In a merge, --theirs takes the version of the branch being merged in. After add and commit
    // git shows no merge, and the next read lets go of the state, the choice and the file.
    harness.run(harness.folder, {"checkout", "-q", "--theirs", "--", path});
    harness.run(harness.folder, {"add", "--", path});
    harness.run(harness.folder, {"commit", "-q", "--no-edit"});
    refreshForPull(harness);
    EXPECT_FALSE(git.savedPull.get());
    EXPECT_TRUE(git.keepMine->empty());
    EXPECT_FALSE(conflictsTabOpen(harness));
    EXPECT_FALSE(fs::exists(harness.space.dataFolder() / "pull.json"));
}

TEST(GitModelPull, EditorMergeFinishedHereIsStagedForTheEditor)
{
    GitHarness harness;
    GitModel& git = startedForPull(harness);
    const auto path = mergeInATerminal(harness, "r2");
    refreshForPull(harness);
    ASSERT_TRUE(git.savedPull.get());
    const auto conflict = git.savedPull.get()->conflicts.front();
    // Counted while the merge is open, to compare after the finish: an equal count proves that no
    // commit was made here.
    const auto commits = harness.run(harness.folder, {"rev-list", "--count", "HEAD"});

    // Nothing chosen: the state stays, silently.
    git.notice.set(std::nullopt);
    // An operation does start, which is why finish can wait for it, but without an answer it ends
    // with the pull still saved.
    git.finishPull();
    finish(harness);
    ASSERT_TRUE(git.savedPull.get());
    EXPECT_FALSE(git.notice.get());

    // A file that can be merged by field needs an answer for each conflicting field; one that
    // cannot gets a single answer for the whole file, where false keeps theirs. Either way the
    // teammate's URL must end up in the file.
    if (const auto merge = conflict.fieldMerge({})) {
        for (const auto& field : merge->conflicts)
            git.setFieldChoice(TrevixKit::FieldChoice::theirs(), field.id, conflict.path);
    } else {
        git.keepMine.set({{conflict.path, false}});
    }
    git.finishPull();
    finish(harness);
    EXPECT_EQ(git.notice.get(), std::optional<std::string>(fs::path(path).filename().string()
                                                           + " resolved. Commit the merge in your editor to finish it."));
    EXPECT_FALSE(conflictsTabOpen(harness));
    // Nothing was committed; the merge is the editor's to commit, and the read leaves it alone.
    EXPECT_EQ(harness.run(harness.folder, {"rev-list", "--count", "HEAD"}), commits);
    // git still has the merge open although the model has dropped its state: the resolved file is
    // staged and only the commit is left.
    EXPECT_TRUE(git.status->isMerging);
    EXPECT_FALSE(git.savedPull.get());
    EXPECT_NE(harness.read(harness.folder / path).find("example.test/theirs"), std::string::npos);
}

// Each block builds the files on disk first and starts the model after, because pull.json is
// looked at when the model binds to the space.
TEST(GitModelPull, SavedPullIsReadAtBindingAndAJournaledOneRecovered)
{
    // A pull cut short after it put the changes aside: they come back and the journal goes.
    {
        GitHarness harness;
        const auto path = harness.folder / harness.pathOf("r3");
        setURL(harness, harness.folder, harness.pathOf("r3"), "https://example.test/local");
        const auto changed = harness.read(path);
        // From here the state of an interrupted pull is made by hand: the change lies in the
        // stash, and the journal will name both that stash and the commit the pull began on.
        harness.run(harness.folder, {"stash", "push", "-q", "-m", "KelvorTrevix: changes before a pull"});
        PullState state;
        // The entry is stored by its hash, since stash@{0} would name another entry as soon as
        // something else is stashed. The newline after the hash is cut off.
        state.stash = harness.run(harness.folder, {"rev-parse", "stash@{0}"});
        state.stash->pop_back();
        state.before = head(harness);
        harness.write(harness.space.dataFolder() / "pull.json", state.encode(true));
        GitModel& git = startedForPull(harness);
        // The recovery may go on after the first read is over, so the test waits for the journal
        // to disappear before it looks at the files.
        ASSERT_TRUE(harness.waitFor([&] { return !fs::exists(harness.space.dataFolder() / "pull.json"); }));
        ASSERT_TRUE(harness.settle());
        EXPECT_FALSE(git.savedPull.get());
        EXPECT_EQ(harness.read(path), changed);
        EXPECT_EQ(harness.run(harness.folder, {"stash", "list"}), "");
        EXPECT_FALSE(git.rows->empty());
    }
    // A file that is no saved pull is left alone.
    {
        GitHarness harness;
        // The JSON breaks off, so it cannot be decoded as a saved pull. The same bytes must be
        // there after the start: the model neither deletes nor rewrites them.
        harness.write(harness.space.dataFolder() / "pull.json", "{\"before\": 3");
        GitModel& git = startedForPull(harness);
        EXPECT_FALSE(git.savedPull.get());
        EXPECT_EQ(harness.read(harness.space.dataFolder() / "pull.json"), "{\"before\": 3");
    }
}

// Hands made-up outcomes straight to reportPull, so wording, return value and stored state can be
// checked without making a repository for each one.
TEST(GitModelPull, ReportTexts)
{
    GitHarness harness;
    GitModel& git = startedForPull(harness);
    // Builds a stop with the given number of conflicts, named R0.json, R1.json and so on, plus the
    // paths outside the space and the branch when the stop came from a switch.
    auto stopped = [](std::size_t conflicts, std::vector<std::string> outside, std::optional<std::string> switchedTo) {
        PullState state;
        state.before = "0000000000000000000000000000000000000000";
        for (std::size_t index = 0; index < conflicts; ++index) {
            TrevixKit::PullConflict conflict;
            conflict.path = "collections/Shop/R" + std::to_string(index) + ".json";
            conflict.stage = TrevixKit::PullConflict::Stage::merge;
            state.conflicts.push_back(conflict);
        }
        state.outside = std::move(outside);
        state.switchedTo = std::move(switchedTo);
        return PullOutcome::stopped(state);
    };
    struct Case {
        PullOutcome outcome;
        std::string notice;
        bool result;
    };
    // Conflicts inside and outside the space are added up: one of each reads "2 conflicts", while
    // one outside alone gets the code file text. A renamed request is shown by its file name
    // without folder and extension, so "collections/Shop/Login 2.json" reads "Login 2". Zero
    // commits give "Pull finished."
    const std::vector<Case> cases = {
        {PullOutcome::pulled({3, {"Ann", "Bo"}, {"collections/Shop/Orders.json"}, {}}),
         "Pulled 3 commits from Ann and Bo. Your changes not committed are kept on top.", true},
        {PullOutcome::pulled({1, {"Ann"}, {}, {"collections/Shop/Login 2.json", "collections/Shop/Me 2.json"}}),
         "Pulled 1 commit from Ann. A teammate added a request with the same name: yours is now “Login 2” and “Me 2”.", true},
        {PullOutcome::pulled({0, {}, {}, {}}), "Pull finished.", true},
        {PullOutcome::upToDate(), "Nothing new on remote.git.", true},
        {stopped(1, {}, std::nullopt), "Pull stopped on a conflict. Choose which version to keep.", false},
        {stopped(1, {"src/app.txt"}, std::nullopt), "Pull stopped on 2 conflicts. Choose which version to keep.", false},
        {stopped(0, {"src/app.txt"}, std::nullopt),
         "Pull stopped on a conflict in a code file. Resolve it in your editor: KelvorTrevix finishes the pull after.", false},
        {stopped(1, {}, std::string("feature")),
         "Switched to feature. Some of your changes meet changes on feature: choose which to keep.", false},
        // Names from outside: their controls as marks, a right-to-left name isolated, so the
        // words around them read as written.
        {PullOutcome::pulled({2, {"Ann\u202Eevil", "\u05E9\u05DC\u05D5\u05DD"}, {}, {"collections/Shop/Get \u202Egnp.exe 2.json"}}),
         "Pulled 2 commits from Ann\\u202Eevil and \u2068\u05E9\u05DC\u05D5\u05DD\u2069. A teammate added a request with the same "
         "name: yours is now \u201CGet \\u202Egnp.exe 2\u201D.",
         true},
        {stopped(1, {}, std::string("feat\u202Eure")),
         "Switched to feat\\u202Eure. Some of your changes meet changes on feat\\u202Eure: choose which to keep.", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.notice);
        // A choice is planted before each case, because a completed pull has to clear the choices
        // and a stopped one has to keep them.
        git.keepMine.set({{"x", true}});
        // True means the pull is complete, false that it waits for answers. A push depends on this
        // difference, as it must not go on after a stop.
        EXPECT_EQ(git.reportPull(test.outcome), test.result);
        EXPECT_EQ(git.notice.get(), std::optional<std::string>(test.notice));
        EXPECT_EQ(git.savedPull->has_value(), !test.result);
        EXPECT_EQ(fs::exists(harness.space.dataFolder() / "pull.json"), !test.result);
        EXPECT_EQ(git.keepMine->empty(), !test.result);
        // Takes the stopped state away again, so the next case does not start with a pull left
        // over from this one.
        if (!test.result)
            git.storePull(std::nullopt);
    }
}

// Walks one change through the ways of switching: left behind on feature, brought back on return,
// then carried along to main. The steps build on each other, so their order matters.
TEST(GitModelBranches, SwitchingBringsOrLeavesTheChanges)
{
    GitHarness harness;
    GitModel& git = startedForPull(harness);
    harness.run(harness.folder, {"branch", "feature"});
    refreshForPull(harness);
    ASSERT_TRUE(git.canSwitchBranch.get());
    // Looks the branch up anew at each call, as reads update the list and its leftChanges. For an
    // unknown name it records a failure and returns an empty branch, so the end iterator is never
    // dereferenced.
    auto branch = [&](const std::string& name) {
        const auto found = std::ranges::find_if(git.branches.get(), [&](const auto& each) { return each.name == name; });
        EXPECT_NE(found, git.branches->end());
        return found == git.branches->end() ? TrevixKit::GitBranch {} : *found;
    };

    // The current branch: nothing; no changes: at once.
    git.requestSwitch(branch("main"));
    EXPECT_FALSE(git.operation.get());
    git.requestSwitch(branch("feature"));
    finish(harness);
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Switched to feature."));
    EXPECT_EQ(git.status->branch, std::optional<std::string>("feature"));

    // Changes ask first; leaving them sets them aside on the branch left.
    setURL(harness, harness.folder, harness.pathOf("r1"), "https://example.test/left");
    refreshForPull(harness);
    git.requestSwitch(branch("main"));
    ASSERT_TRUE(git.switchRequest.get());
    // Bringing the changes along is the mode offered first. The request only waits for the user's
    // choice, and no operation runs until switchBranch is called.
    EXPECT_EQ(git.switchRequest.get()->mode, TrevixKit::SwitchMode::bring);
    EXPECT_EQ(git.switchRequest.get()->id(), "main");
    EXPECT_FALSE(git.operation.get());
    git.switchBranch(git.switchRequest.get()->target, TrevixKit::SwitchMode::leave);
    EXPECT_FALSE(git.switchRequest.get());
    finish(harness);
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Switched to main. Your changes wait on feature: the branch menu shows them."));
    EXPECT_TRUE(git.rows->empty());
    // One file was changed, the one of r1, so one change is counted on the branch that was left.
    EXPECT_EQ(branch("feature").leftChanges, 1);

    // Back on the branch, they return.
    git.requestSwitch(branch("feature"));
    finish(harness);
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Switched to feature. The changes you left on it are back."));
    EXPECT_NE(harness.read(harness.folder / harness.pathOf("r1")).find("example.test/left"), std::string::npos);

    // Bringing them along keeps them in the work tree.
    refreshForPull(harness);
    // Calls the switch directly with its mode and so skips the request, which was tested above.
    git.switchBranch(branch("main"), TrevixKit::SwitchMode::bring);
    finish(harness);
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Switched to main."));
    EXPECT_NE(harness.read(harness.folder / harness.pathOf("r1")).find("example.test/left"), std::string::npos);

    // An open merge: the notice, no sheet; a saved pull: nothing at all.
    harness.write(harness.folder / ".git" / "MERGE_HEAD", harness.run(harness.folder, {"rev-parse", "HEAD"}));
    // git takes a MERGE_HEAD file as the sign of an open merge. Written by hand with the hash of
    // HEAD, it gives a merge without any conflict.
    refreshForPull(harness);
    git.requestSwitch(branch("feature"));
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("A merge is still open: commit it in your editor or in a terminal first."));
    EXPECT_FALSE(git.switchRequest.get());
    fs::remove(harness.folder / ".git" / "MERGE_HEAD");
    refreshForPull(harness);
    PullState waiting;
    waiting.before = head(harness);
    // Set on the model without a read after it: a read that finds no merge open could settle this
    // pull before the request is tried.
    git.savedPull.set(waiting);
    git.requestSwitch(branch("feature"));
    EXPECT_FALSE(git.switchRequest.get());
    EXPECT_FALSE(git.operation.get());
}

// Starts a timed fetch, a pull, a scheduled read and a direct read close together, so that they
// compete for the gate. The test then checks that they took turns and that the pull still did its
// work.
TEST(GitModelPull, NoOverlappingGitAcrossFetchTicksReadsAndAPull)
{
    GitHarness harness(true);
    harness.terms->isAccepted = true;
    GitModel& git = startedForPull(harness);
    harness.run(harness.teammate, {"commit", "-q", "--allow-empty", "-m", "Teammate"});
    harness.run(harness.teammate, {"push", "-q"});
    setURL(harness, harness.folder, harness.pathOf("r1"), "https://example.test/local");
    harness.advance(300s);   // the loop's fetch starts
    // Spawned and not waited for, because the overlap is the point: running the pull to its end
    // here would leave nothing for the later reads to meet.
    KelvorPlatform::spawn(harness.executor, git.pull());
    git.scheduleRefresh();
    harness.advance(300ms);
    KelvorPlatform::spawn(harness.executor, git.refresh(false));
    auto named = KelvorPlatform::spawn(harness.executor, git.nameProblem("feature/x"));
    ASSERT_TRUE(settleAdvancing(harness));
    // Moves the clock far enough for another fetch, this time with the earlier work finished, to
    // cover the tick on a quiet model too.
    harness.advance(300s);
    ASSERT_TRUE(settleAdvancing(harness));
    EXPECT_EQ(git.status->behind, 0);
    EXPECT_NE(harness.read(harness.folder / harness.pathOf("r1")).find("example.test/local"), std::string::npos);
    // The log has to stay empty through the whole run. The harness is built with true for this
    // check, unlike in the other tests here.
    EXPECT_EQ(harness.shimLog(), "");
    (void)named;
}

TEST(GitModelPull, CancelPutsBackChangesThatMeetNewEditsAsConflicts)
{
    GitHarness harness;
    GitModel& git = startedForPull(harness);
    // Comes before the edit of r3, since the commit in this helper would otherwise take that edit
    // in and leave nothing to put aside.
    divergeOn(harness, "r1");
    const auto r3 = harness.folder / harness.pathOf("r3");
    setURL(harness, harness.folder, harness.pathOf("r3"), "https://example.test/before-the-pull");
    refreshForPull(harness);
    KelvorPlatform::runToCompletion(harness.executor, git.pull());
    ASSERT_TRUE(harness.settle());
    ASSERT_TRUE(git.savedPull.get());
    // The uncommitted change of r3 is in the stash while the pull waits on r1, so the work tree
    // shows r3 as it was committed.
    ASSERT_TRUE(git.savedPull.get()->stash);
    // While the pull waits the user edits the same request again.
    auto text = harness.read(r3);
    ASSERT_EQ(text.find("before-the-pull"), std::string::npos) << "set aside during the stop";
    // Changes the same field from the same committed text as the edit in the stash. When the
    // cancel puts the stash back, the two versions meet in one file.
    setURL(harness, harness.folder, harness.pathOf("r3"), "https://example.test/during-the-stop");

    git.cancelPull();
    finish(harness);
    EXPECT_EQ(git.notice.get(),
              std::optional<std::string>("Pull cancelled. Some of your changes meet edits you made meanwhile: choose which to keep."));
    ASSERT_TRUE(git.savedPull.get());
    // The merge itself is cancelled. What is left is a choice between two uncommitted versions, so
    // finishing only has to write a file.
    EXPECT_FALSE(git.savedPull.get()->needsMergeCommit());
    ASSERT_EQ(git.savedPull.get()->conflicts.size(), 1u);
    // The stage tells this conflict, from putting changes back, apart from one between two
    // branches, which has the stage merge.
    EXPECT_EQ(git.savedPull.get()->conflicts.front().stage, TrevixKit::PullConflict::Stage::reapply);
    EXPECT_TRUE(conflictsTabOpen(harness));
    EXPECT_EQ(PullState::decode(harness.read(harness.space.dataFolder() / "pull.json")), git.savedPull.get());
    // Reads keep it (it has conflicts left); Cancel does nothing on it.
    refreshForPull(harness);
    // Unlike a pull that is settled once git shows no merge, this state has to survive reads
    // without one, or the version in the stash would lose its way back.
    EXPECT_TRUE(git.savedPull.get());
    git.cancelPull();
    harness.executor.runUntilIdle();
    EXPECT_FALSE(git.operation.get());

    // Finishing with mine writes the version set aside; nothing is committed and the stash goes.
    const auto commits = harness.run(harness.folder, {"rev-list", "--count", "HEAD"});
    const auto conflict = git.savedPull.get()->conflicts.front();
    if (const auto merge = conflict.fieldMerge({})) {
        for (const auto& field : merge->conflicts)
            git.setFieldChoice(TrevixKit::FieldChoice::mine(), field.id, conflict.path);
    } else {
        git.keepMine.set({{conflict.path, true}});
    }
    git.finishPull();
    finish(harness);
    EXPECT_FALSE(git.savedPull.get());
    EXPECT_FALSE(fs::exists(harness.space.dataFolder() / "pull.json"));
    EXPECT_EQ(harness.run(harness.folder, {"rev-list", "--count", "HEAD"}), commits);
    // The entry was kept until the conflict was answered and is dropped only now that the chosen
    // version is in the work tree.
    EXPECT_EQ(harness.run(harness.folder, {"stash", "list"}), "");
}
