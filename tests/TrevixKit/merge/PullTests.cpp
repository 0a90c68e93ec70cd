/*
 * Drives the pull operations of a GitRepository against real git clones and checks what is left on
 * disk afterwards. Most of the tests build a PullRepos, let B push, give A local edits, then run a
 * pull and compare the outcome, the work tree, the stash and the merge state. A pull that stops on
 * a conflict returns a state, which later tests finish, cancel, or encode and decode first. States
 * journaled on the way land in a shared vector for pulls run in this process. Pulls meant to be
 * killed run in a forked child and journal to a file instead, which the parent decodes and
 * recovers from.
 */
#include "PullSupport.h"

#include <TrevixKit/git/GitErrors.h>
#include <TrevixKit/git/GitFailure.h>
#include <TrevixKit/merge/PullEngine.h>
#include <TrevixKit/merge/PullState.h>
#include <platform/CancelToken.h>
#include <platform/Files.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace TrevixKit;
using KelvorPlatform::CancelToken;
using KtTest::PullRepos;
using KtTest::request;
using KtTest::login;
using KtTest::users;
namespace fs = std::filesystem;

namespace {

// The files both clones start from. The map is returned by value, so a test can add an entry
// before it builds its repositories, as the one with the oversized request does.
std::map<std::string, std::string> startFiles()
{
    return {
        {"collections/API/_collection.json", "{\n  \"id\": \"c1\",\n  \"name\": \"API\"\n}\n"},
        {login, request("Login", "r-login", "POST", "https://x/login")},
        {users, request("Users", "r-users", "GET", "https://x/users")},
    };
}

// Filled by the callback from journal() and shared by all tests in this process. A forked child
// would fill its own copy, which the parent never sees, so the tests that kill a pull write their
// states to a file.
std::vector<PullState> journaled;

// Clears the vector when it is called, not when the first state arrives. Calling it in the
// argument list of pull() therefore drops what an earlier pull or loop pass recorded, and an empty
// vector afterwards means that this pull journaled nothing.
GitRepository::PullJournal journal()
{
    journaled.clear();
    return [](const PullState& state) { journaled.push_back(state); };
}

// One hash per line, each ending in a newline. Comparing the whole text with a hash plus "\n" thus
// proves both that this stash exists and that there is no second one.
std::string stashList(const PullRepos& repos)
{
    return repos.git(repos.a(), {"stash", "list", "--format=%H"});
}

// Git keeps MERGE_HEAD while a merge is open, so the exit status answers the question. It goes
// through gitStatus() because git() would fail the test when the ref is absent, which is an
// expected answer here.
bool mergeHead(const PullRepos& repos)
{
    return repos.gitStatus(repos.a(), {"rev-parse", "-q", "--verify", "MERGE_HEAD"}) == 0;
}

} // namespace

// ---- clean pulls

TEST(Pull, NothingIncomingIsUpToDateWithoutAStash)
{
    PullRepos repos(startFiles());
    // A tracked edit and an untracked file give the pull something it could stash. With a clean
    // work tree the test could not tell a skipped stash from an empty one.
    PullRepos::write(repos.a(), {{users, request("Users", "r-users", "GET", "https://x/people")}, {"new.txt", "local"}});
    const auto before = repos.snapshot();
    const auto outcome = repos.repository().pull("origin/main", {}, journal(), CancelToken());
    EXPECT_EQ(outcome.kind, PullOutcome::Kind::upToDate);
    // The first state is journaled just before the stash, so an empty journal shows that the pull
    // returned before it got that far.
    EXPECT_TRUE(journaled.empty());
    EXPECT_EQ(repos.snapshot(), before);
}

TEST(Pull, CleanPullsPutLocalChangesBackByteForByte)
{
    struct Case {
        const char* name;
        bool localCommit;   // A committed too: a real merge instead of a fast-forward
    };
    for (const auto& test : {Case{"fast-forward", false}, Case{"merge", true}}) {
        SCOPED_TRACE(test.name);
        PullRepos repos(startFiles());
        if (test.localCommit) {
            PullRepos::write(repos.a(), {{"collections/API/Other.json", request("Other", "r-other", "GET", "https://x/o")}});
            repos.commit(repos.a(), "Other request");
        }
        repos.bPushes({{login, request("Login", "r-login", "POST", "https://x/v2/login")}}, "Login v2");
        // Renames the author in B's clone for one commit. The three commits are by Bob, Bea and
        // Bob, so the report must count 3 commits but give two names, with Bob listed once.
        repos.git(repos.b(), {"config", "user.name", "Bea"});
        repos.bPushes({{"collections/API/Health.json", request("Health", "r-h", "GET", "https://x/health")}}, "Health");
        repos.git(repos.b(), {"config", "user.name", "Bob"});
        repos.bPushes({{"collections/API/Health.json", request("Health", "r-h", "HEAD", "https://x/health")}}, "Health by HEAD");

        const std::string editedUsers = request("Users", "r-users", "GET", "https://x/users", "Lists users");
        const std::string untracked = request("Draft", "r-draft", "GET", "https://x/draft");
        PullRepos::write(repos.a(), {{users, editedUsers}, {"collections/API/Draft.json", untracked}});

        const auto outcome = repos.repository().pull("origin/main", {}, journal(), CancelToken());
        ASSERT_EQ(outcome.kind, PullOutcome::Kind::pulled);
        // A's own commit in the "merge" case is not incoming and must not be counted, so both
        // cases expect 3.
        EXPECT_EQ(outcome.report.commits, 3);
        EXPECT_EQ(outcome.report.authors, (std::vector<std::string>{"Bob", "Bea"}));
        EXPECT_EQ(outcome.report.kept, (std::vector<std::string>{"collections/API/Draft.json", users}));
        EXPECT_TRUE(outcome.report.keptBoth.empty());
        EXPECT_EQ(PullRepos::read(repos.a() / users), editedUsers);
        EXPECT_EQ(PullRepos::read(repos.a() / "collections/API/Draft.json"), untracked);
        EXPECT_EQ(PullRepos::read(repos.a() / login), request("Login", "r-login", "POST", "https://x/v2/login"));
        EXPECT_EQ(stashList(repos), "");
        EXPECT_FALSE(mergeHead(repos));
        // Journaled just before the stash (with the stash top it expects), then with its hash.
        ASSERT_EQ(journaled.size(), 2u);
        // The two fields take turns: before the stash its hash is unknown and the expected top is
        // recorded, afterwards the hash is set and the top is cleared. A recovery can thus tell
        // from the state which side of the stash the pull had reached.
        EXPECT_EQ(journaled[0].stash, std::nullopt);
        EXPECT_EQ(journaled[0].stashTop, "");
        EXPECT_TRUE(journaled[1].stash.has_value());
        EXPECT_EQ(journaled[1].stashTop, std::nullopt);
        // The merge is committed with two parents; a fast-forward takes B's commit.
        EXPECT_EQ(repos.gitStatus(repos.a(), {"rev-parse", "-q", "--verify", "HEAD^2"}) == 0, test.localCommit);
        EXPECT_EQ(repos.git(repos.a(), {"status", "--porcelain"}), " M " + users + "\n?? collections/API/Draft.json\n");
    }
}

TEST(Pull, BothChangedDifferentFieldsIsMergedAndCommitted)
{
    PullRepos repos(startFiles());
    PullRepos::write(repos.a(), {{login, request("Login", "r-login", "PUT", "https://x/login")}});
    repos.commit(repos.a(), "Login by PUT");
    // Adjacent lines: git leaves the file unmerged, the field merge takes both.
    repos.bPushes({{login, request("Login", "r-login", "POST", "https://x/login", "Signs in")}}, "Describe login");
    const auto outcome = repos.repository().pull("origin/main", {}, journal(), CancelToken());
    ASSERT_EQ(outcome.kind, PullOutcome::Kind::pulled);
    const auto merged = PullRepos::read(repos.a() / login).value_or("");
    // "PUT" comes from A's commit and "Signs in" from B's. Finding both shows that neither version
    // simply replaced the other.
    EXPECT_NE(merged.find("\"PUT\""), std::string::npos);
    EXPECT_NE(merged.find("Signs in"), std::string::npos);
    EXPECT_FALSE(mergeHead(repos));
    // An empty status means that the merged file was staged and committed, not just written to the
    // work tree.
    EXPECT_EQ(repos.git(repos.a(), {"status", "--porcelain"}), "");
    // HEAD^2 resolves only when HEAD has a second parent, so B's history was joined by a real
    // merge commit.
    EXPECT_EQ(repos.gitStatus(repos.a(), {"rev-parse", "-q", "--verify", "HEAD^2"}), 0);
}

// ---- a stopped pull, its saved form, finishing and cancelling

namespace {

// Same field (the URL) changed in A's commit and B's, with a local edit elsewhere in A.
struct StoppedPull {
    PullRepos repos{startFiles()};
    // Taken after the local edit and before the pull, so it holds A's committed login and the
    // uncommitted note in Users. Cancelling has to lead back to exactly this.
    PullRepos::Snapshot beforePull;
    PullOutcome outcome;
    std::string mine = request("Login", "r-login", "POST", "https://x/a-login");
    std::string theirs = request("Login", "r-login", "POST", "https://x/b-login");
    std::string localUsers = request("Users", "r-users", "GET", "https://x/users", "Local note");

    // The order matters: A commits before B's push is fetched, so the histories diverge and a
    // merge is needed. The edit to Users comes last and stays uncommitted, so it has to travel
    // through the stash.
    StoppedPull()
    {
        PullRepos::write(repos.a(), {{login, mine}});
        repos.commit(repos.a(), "A's login");
        repos.bPushes({{login, theirs}}, "B's login");
        PullRepos::write(repos.a(), {{users, localUsers}});
        beforePull = repos.snapshot();
        outcome = repos.repository().pull("origin/main", {}, journal(), CancelToken());
    }
};

} // namespace

TEST(Pull, SameFieldStopsWithOneConflictAndTheGoldenSavedState)
{
    StoppedPull pull;
    ASSERT_EQ(pull.outcome.kind, PullOutcome::Kind::stopped);
    const auto& state = pull.outcome.state;
    ASSERT_EQ(state.conflicts.size(), 1u);
    const auto& conflict = state.conflicts[0];
    EXPECT_EQ(conflict.path, login);
    EXPECT_EQ(conflict.stage, PullConflict::Stage::merge);
    EXPECT_EQ(conflict.byField, true);
    EXPECT_EQ(conflict.mine, pull.mine);
    EXPECT_EQ(conflict.theirs, pull.theirs);
    EXPECT_EQ(conflict.theirAuthor, "Bob");
    EXPECT_EQ(conflict.theirSummary, "B's login");
    const auto merge = conflict.fieldMerge();
    ASSERT_TRUE(merge);
    // Name, id and method are the same on both sides, which leaves the URL as the single field to
    // decide.
    ASSERT_EQ(merge->conflicts.size(), 1u);
    EXPECT_TRUE(mergeHead(pull.repos));
    // Dereferencing state.stash relies on the stopped state carrying the hash. Finishing and
    // cancelling both need it to put the local edit back.
    EXPECT_EQ(stashList(pull.repos), *state.stash + "\n");
    // The local edit waits in the stash.
    EXPECT_EQ(PullRepos::read(pull.repos.a() / users), request("Users", "r-users", "GET", "https://x/users"));

    // The saved form is compared byte for byte, hashes included. That works because the
    // repositories use fixed dates and their own config, so the same steps give the same hashes. A
    // change to the encoding, to the start files or to the steps in StoppedPull therefore also
    // changes this fixture. Decoding the fixture checks the other direction.
    const auto golden = PullRepos::read(fs::path(KT_SOURCE_DIR) / "tests/fixtures/merge/pull-stopped.json");
    ASSERT_TRUE(golden);
    EXPECT_EQ(state.encode(), *golden);
    EXPECT_EQ(PullState::decode(*golden), state);
    // The journal saw the state before the stash and before the merge.
    ASSERT_EQ(journaled.size(), 2u);
    // The second state was journaled before the merge ran, so it knows the stash but no conflicts
    // yet. The conflicts appear in the state that pull() returns.
    EXPECT_TRUE(journaled[1].conflicts.empty());
    EXPECT_EQ(journaled[1].stash, state.stash);
    // encode(true) writes the in-progress mark that isInProgress() looks for. The child processes
    // further down save their journal in this form, and the stopped state without the argument.
    EXPECT_TRUE(PullState::isInProgress(journaled[1].encode(true)));
    EXPECT_EQ(state.stashTop, std::nullopt);
}

TEST(Pull, FinishingMakesATwoParentMergeAndPutsTheChangesBack)
{
    struct Case {
        const char* name;
        PullResolution resolution;
        std::string expectedURL;
    };
    // Each answer leads to a different URL, so the committed text shows which one was applied. The
    // third names the field by its path inside the JSON and gives a value that neither side had.
    const std::vector<Case> cases = {
        {"theirs", PullResolution::theirs(), "https://x/b-login"},
        {"mine", PullResolution::mine(), "https://x/a-login"},
        {"fields", PullResolution::fields({{"/request/url/address", FieldChoice::edited("https://x/both")}}), "https://x/both"},
    };
    for (const auto& test : cases) {
        // The second pass sends the state through its saved form. A member that the encoding lost
        // but finishing needs would show up there and not in the first pass.
        for (const bool reread : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + (reread ? " (decoded)" : ""));
            StoppedPull pull;
            ASSERT_EQ(pull.outcome.kind, PullOutcome::Kind::stopped);
            auto state = pull.outcome.state;
            if (reread)
                state = PullState::decode(state.encode()).value();
            auto repository = pull.repos.repository();   // a fresh record, as after a restart
            // No answer: nothing changes.
            const auto unanswered = repository.finishPull(state, {}, CancelToken());
            // The answered call below runs on the same repository and state, so an unanswered one
            // has to leave the merge open and the stash in place.
            ASSERT_EQ(unanswered.kind, PullOutcome::Kind::stopped);
            EXPECT_EQ(unanswered.state, state);

            const auto outcome = repository.finishPull(state, {{login, test.resolution}}, CancelToken());
            ASSERT_EQ(outcome.kind, PullOutcome::Kind::pulled);
            // Finishing reports no incoming commits, but it does list the files it put back from
            // the stash, since that happens in this call.
            EXPECT_EQ(outcome.report.commits, 0);
            EXPECT_EQ(outcome.report.kept, (std::vector<std::string>{users}));
            EXPECT_FALSE(mergeHead(pull.repos));
            EXPECT_EQ(pull.repos.gitStatus(pull.repos.a(), {"rev-parse", "-q", "--verify", "HEAD^2"}), 0);
            // Read from HEAD and not from the work tree, so the answer is proved to be in the
            // merge commit.
            const auto committed = pull.repos.git(pull.repos.a(), {"show", "HEAD:" + login});
            EXPECT_NE(committed.find(test.expectedURL), std::string::npos) << committed;
            EXPECT_EQ(PullRepos::read(pull.repos.a() / users), pull.localUsers);
            EXPECT_EQ(stashList(pull.repos), "");
        }
    }
}

TEST(Pull, CancellingRestoresEverything)
{
    for (const bool reread : {false, true}) {
        SCOPED_TRACE(reread ? "decoded" : "as returned");
        StoppedPull pull;
        ASSERT_EQ(pull.outcome.kind, PullOutcome::Kind::stopped);
        auto state = pull.outcome.state;
        if (reread)
            state = PullState::decode(state.encode()).value();
        // The same empty result is expected in the next test, where nothing is undone, so it does
        // not prove a restore. The snapshot comparison does.
        EXPECT_EQ(pull.repos.repository().cancelPull(state, CancelToken()), std::nullopt);
        EXPECT_EQ(pull.repos.snapshot(), pull.beforePull);
    }
}

TEST(Pull, ByEditorAndReapplyStatesCancelWithoutGit)
{
    // Both states below are altered copies of one stopped pull whose merge is really open.
    // MERGE_HEAD serves as the witness: a cancel that aborted the merge would remove it.
    StoppedPull pull;
    auto editor = pull.outcome.state;
    editor.byEditor = true;
    EXPECT_EQ(pull.repos.repository().cancelPull(editor, CancelToken()), std::nullopt);
    EXPECT_TRUE(mergeHead(pull.repos));
    auto reapply = pull.outcome.state;
    // A conflict at the reapply stage arises while local changes are put back, after the merge
    // itself is done. There is no merge commit left to make, so cancelling must leave both the
    // merge state and the stash alone.
    reapply.conflicts[0].stage = PullConflict::Stage::reapply;
    EXPECT_FALSE(reapply.needsMergeCommit());
    EXPECT_EQ(pull.repos.repository().cancelPull(reapply, CancelToken()), std::nullopt);
    EXPECT_TRUE(mergeHead(pull.repos));
    EXPECT_NE(stashList(pull.repos), "");
}

// ---- merge units in a pull

TEST(Pull, RenamedInBEditedInAIsMergedAtBsPath)
{
    PullRepos repos(startFiles());
    const std::string renamed = "collections/API/Sign in.json";
    // B renames the request (its file follows the name) and changes nothing else.
    repos.bPushes({{login, std::nullopt}, {renamed, request("Sign in", "r-login", "POST", "https://x/login")}}, "Rename");
    // A edits the request at its old path while B has moved it. The id "r-login" is the same in
    // both files, and the result has to be one file at B's path with A's description in it.
    PullRepos::write(repos.a(), {{login, request("Login", "r-login", "POST", "https://x/login", "Local")}});
    repos.commit(repos.a(), "Describe");
    const auto outcome = repos.repository().pull("origin/main", {}, journal(), CancelToken());
    // The message looks at conflicts[0] only when the list is not empty, because a failure of
    // another kind may come without conflicts.
    ASSERT_EQ(outcome.kind, PullOutcome::Kind::pulled) << (outcome.state.conflicts.empty() ? "" : outcome.state.conflicts[0].path);
    EXPECT_FALSE(fs::exists(repos.a() / login));
    const auto merged = PullRepos::read(repos.a() / renamed).value_or("");
    EXPECT_NE(merged.find("Sign in"), std::string::npos);
    EXPECT_NE(merged.find("Local"), std::string::npos);
}

TEST(Pull, DeletedOnOneSideEditedOnTheOtherIsAConflictWithThatSideAbsent)
{
    struct Case {
        const char* name;
        bool aDeletes;
    };
    for (const auto& test : {Case{"deleted here", true}, Case{"deleted there", false}}) {
        SCOPED_TRACE(test.name);
        PullRepos repos(startFiles());
        const std::string edited = request("Users", "r-users", "GET", "https://x/users", "Edited");
        // An empty optional tells write() to remove the file, so a deletion and an edit have the
        // same type and can be swapped between the two sides.
        const std::map<std::string, std::optional<std::string>> deletion{{users, std::nullopt}};
        const std::map<std::string, std::optional<std::string>> edit{{users, edited}};
        PullRepos::write(repos.a(), test.aDeletes ? deletion : edit);
        repos.commit(repos.a(), "A");
        repos.bPushes(test.aDeletes ? edit : deletion, "B");
        const auto outcome = repos.repository().pull("origin/main", {}, journal(), CancelToken());
        ASSERT_EQ(outcome.kind, PullOutcome::Kind::stopped);
        ASSERT_EQ(outcome.state.conflicts.size(), 1u);
        const auto& conflict = outcome.state.conflicts[0];
        EXPECT_EQ(conflict.path, users);
        // With aDeletes true, A commits the deletion and B pushes the edit: `mine` is absent and
        // `theirs` holds a text. With false it is the other way round.
        EXPECT_EQ(conflict.mine.has_value(), !test.aDeletes);
        EXPECT_EQ(conflict.theirs.has_value(), test.aDeletes);
        // The file was in the common start, so the base is present. This is what separates a
        // deletion on one side from a file that one side added.
        EXPECT_TRUE(conflict.base.has_value());
    }
}

TEST(Pull, BothAddedLoginKeepsBoth)
{
    PullRepos repos(startFiles());
    const std::string path = "collections/API/Sign/Login.json";
    const std::string ours = request("Login", "r-mine", "POST", "https://x/mine");
    const std::string theirs = request("Login", "r-theirs", "POST", "https://x/theirs");
    // The differing ids make these two separate requests that share a path, so they are not merged
    // by field. "login 2.json" differs from "Login 2.json" only in case, yet it must count as
    // taken, which makes 3 the first free number.
    PullRepos::write(repos.a(), {{path, ours}, {"collections/API/Sign/login 2.json", "taken"}});
    repos.commit(repos.a(), "Mine");
    repos.bPushes({{path, theirs}}, "Theirs");
    const auto outcome = repos.repository().pull("origin/main", {}, journal(), CancelToken());
    ASSERT_EQ(outcome.kind, PullOutcome::Kind::pulled);
    EXPECT_EQ(outcome.report.keptBoth, (std::vector<std::string>{"collections/API/Sign/Login 3.json"}));
    // The incoming file keeps the shared path and A's own file moves to the new name, so A matches
    // what the teammate sees at that path.
    EXPECT_EQ(PullRepos::read(repos.a() / path), theirs);
    EXPECT_EQ(PullRepos::read(repos.a() / "collections/API/Sign/Login 3.json"), ours);
    EXPECT_EQ(repos.git(repos.a(), {"status", "--porcelain"}), "");
}

// ---- failures keep the work tree as it was

TEST(Pull, UntrackedFileInTheWayFailsWithGitsMergeFailure)
{
    PullRepos repos({{"space/" + login, request("Login", "r-login", "POST", "https://x/login")}, {"README", "r\n"}}, "space/");
    repos.bPushes({{"notes.txt", "B's notes\n"}, {"space/" + login, request("Login", "r-login", "PUT", "https://x/login")}}, "Notes");
    // notes.txt lies outside "space/" and must not be stashed, so it stays where B's file would be
    // written and git refuses the merge. Users.json lies inside the space, so the pull has a local
    // change to put back after that failure.
    PullRepos::write(repos.a(), {{"notes.txt", "my notes\n"}, {"space/" + users, request("Users", "r-users", "GET", "https://x/u")}});
    const auto before = repos.snapshot();
    try {
        repos.repository().pull("origin/main", {}, journal(), CancelToken());
        FAIL() << "the pull went through";
    } catch (const GitFailure& failure) {
        EXPECT_EQ(failure.arguments(), (std::vector<std::string>{"merge", "origin/main"}));
        // Git's own wording is matched because the failure has to pass on the output of the merge,
        // not a general message.
        EXPECT_NE(failure.output().find("untracked working tree files would be overwritten"), std::string::npos) << failure.output();
    }
    EXPECT_EQ(repos.snapshot(), before);
}

TEST(Pull, CancellingDuringTheMergeUndoesThePull)
{
    PullRepos repos(startFiles());
    repos.bPushes({{login, request("Login", "r-login", "POST", "https://x/b")}}, "B");
    PullRepos::write(repos.a(), {{users, request("Users", "r-users", "GET", "https://x/u", "Local")}, {"draft.txt", "d"}});
    const auto before = repos.snapshot();
    const auto marker = repos.root() / "merge-started";
    // The shim creates the marker and then sleeps before running git, which gives the test a
    // window in which the pull is known to be at its merge.
    const auto repository = repos.repository(repos.slowTool("merge", marker));
    CancelToken cancel;
    // An exception that leaves a thread's function ends the whole process, so it is carried over
    // and rethrown on the test's thread. Reading it is sound only after join().
    std::exception_ptr error;
    std::thread puller([&] {
        try {
            // No journal is passed, so the second thread does not touch the shared `journaled`.
            repository.pull("origin/main", {}, {}, cancel);
        } catch (...) {
            error = std::current_exception();
        }
    });
    // Waits at most 1200 times 50 ms, that is 60 seconds of sleeping.
    for (int waited = 0; waited < 1200 && !fs::exists(marker); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // An EXPECT and not an ASSERT: returning here would destroy a thread that has not been joined,
    // which terminates the process.
    EXPECT_TRUE(fs::exists(marker));
    cancel.cancel();
    puller.join();
    // Rethrowing an empty exception_ptr is undefined, so the test has to stop here if the pull
    // ended without an exception.
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), KelvorPlatform::CancellationError);
    EXPECT_EQ(repos.snapshot(), before);
}

TEST(Pull, RefusedWriteThroughALinkedFolderKeepsTheChangesInTheStash)
{
    PullRepos repos(startFiles());
    const auto outside = repos.root() / "outside";
    fs::create_directories(outside);
    // B turns the folder A writes into into a link to a folder outside the work tree.
    repos.write(repos.b(), {{"collections/Linked/a.json", std::nullopt}});
    fs::create_directories(repos.b() / "collections");
    fs::create_directory_symlink(outside, repos.b() / "collections/Linked");
    // The change list is empty because the link already lies in B's work tree, and committing
    // takes everything in the clone.
    repos.bPushes({}, "Link");
    // The pull stashes this untracked file, and the merge then puts B's link where its folder was.
    // Writing the file back by its path would follow the link into `outside`.
    PullRepos::write(repos.a(), {{"collections/Linked/Mine.json", request("Mine", "r-m", "GET", "https://x/m")}});
    try {
        repos.repository().pull("origin/main", {}, journal(), CancelToken());
        FAIL() << "the pull went through";
    } catch (const PullChangesKept& kept) {
        EXPECT_EQ(stashList(repos), kept.stash() + "\n");
        // Git stores a stash's untracked files in a third parent commit, hence ^3. The tracked
        // edit in the next test is read from the stash commit itself.
        EXPECT_EQ(repos.git(repos.a(), {"show", kept.stash() + "^3:collections/Linked/Mine.json"}),
                  request("Mine", "r-m", "GET", "https://x/m"));
        EXPECT_NE(kept.description().find("git stash list in a terminal"), std::string::npos);
    }
    // Refusing is not enough: nothing may have been written through the link before the refusal.
    EXPECT_TRUE(fs::is_empty(outside));
}

// A request past the merge limit, changed here and by the teammate: never offered as deleted
// (choosing "theirs" would delete it), the put-back stops naming it and the stash is kept.
TEST(Pull, RequestTooLargeToMergeStopsWithTheStashKept)
{
    const std::string big = "collections/API/Big.json";
    // 64 * 1048576 + 1024 = 67109888 bytes, so the description alone takes each version of the
    // request past 64 MiB.
    const std::string body((64u << 20) + 1024, 'a');
    auto files = startFiles();
    files[big] = request("Big", "r-big", "POST", "https://x/big", body);
    PullRepos repos(files);
    const std::string theirs = request("Big", "r-big", "POST", "https://x/b-big", body);
    repos.bPushes({{big, theirs}}, "B's big");
    const std::string mine = request("Big", "r-big", "PUT", "https://x/big", body);
    // Left uncommitted, so the merge goes through as a fast-forward and the clash comes only when
    // the stash is put back.
    PullRepos::write(repos.a(), {{big, mine}});
    try {
        const auto outcome = repos.repository().pull("origin/main", {}, journal(), CancelToken());
        FAIL() << "the pull went through: " << static_cast<int>(outcome.kind);
    } catch (const PullChangesKept& kept) {
        EXPECT_EQ(stashList(repos), kept.stash() + "\n");
        EXPECT_NE(kept.output().find("“collections/API/Big.json” is too large to merge"), std::string::npos) << kept.output();
        // Compared inside EXPECT_TRUE, as in the check below, so that a failure does not print two
        // texts of over 64 MiB.
        EXPECT_TRUE(repos.git(repos.a(), {"show", kept.stash() + ":" + big}) == mine);
    }
    // The work tree holds B's version and HEAD equals origin/main: the pull itself is kept, and
    // A's edit remains in the stash.
    EXPECT_TRUE(PullRepos::read(repos.a() / big) == theirs);
    EXPECT_EQ(repos.trimmed(repos.a(), {"rev-parse", "HEAD"}), repos.trimmed(repos.a(), {"rev-parse", "origin/main"}));
}

namespace {

// Runs the pull in a child process whose git shim kills it at a command; the journal's bytes.
std::string crashedPull(const PullRepos& repos, const GitTool& tool)
{
    const auto saved = repos.root() / "pull.json";
    const auto repository = repos.repository(tool);
    // The shim kills the process that started git, so the pull needs a process of its own or the
    // test run would die with it.
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            repository.pull("origin/main", {}, [&](const PullState& state) {
                // The atomic write means that the parent finds a complete state, however soon
                // after it the child is killed.
                KelvorPlatform::writeFileAtomically(saved, state.encode(true));
            }, CancelToken());
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that gets to the end leaves through _exit(0), whether the pull returned or threw, so
    // death by a signal proves that the kill point was reached.
    EXPECT_TRUE(WIFSIGNALED(status)) << "the pull was not killed";
    return PullRepos::read(saved).value_or("");
}

} // namespace

TEST(Pull, RecoveringACrashedPull)
{
    struct Case {
        const char* command;
        bool after;
        PullOutcome::Kind expected;
    };
    const std::vector<Case> cases = {
        {"merge", true, PullOutcome::Kind::upToDate},    // merge open: aborted
        {"merge", false, PullOutcome::Kind::upToDate},   // never merged
        {"commit", false, PullOutcome::Kind::upToDate},  // merged, never committed
        {"commit", true, PullOutcome::Kind::pulled},     // committed, changes never put back
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.command) + (test.after ? " after" : " before"));
        PullRepos repos(startFiles());
        PullRepos::write(repos.a(), {{login, request("Login", "r-login", "PUT", "https://x/login")}});
        repos.commit(repos.a(), "A");
        // Both sides change the same request in different fields, so git leaves it unmerged and
        // the application has to merge it and run the commit itself. That gives the "commit" cases
        // a run to be killed at.
        repos.bPushes({{login, request("Login", "r-login", "POST", "https://x/login", "B")}}, "B");
        const std::string local = request("Users", "r-users", "GET", "https://x/u", "Local");
        PullRepos::write(repos.a(), {{users, local}, {"draft.txt", "d"}});
        const auto before = repos.snapshot();
        const auto saved = crashedPull(repos, repos.crashingTool(test.command, test.after));
        // If the child died before it journaled, `saved` is empty text and the test stops here
        // instead of recovering from nothing.
        ASSERT_TRUE(PullState::isInProgress(saved)) << saved;
        const auto state = PullState::decode(saved);
        ASSERT_TRUE(state);
        const auto outcome = repos.repository().recoverPull(*state, CancelToken());
        EXPECT_EQ(outcome.kind, test.expected);
        // A recovery that rolls the pull back reports upToDate, and then the work tree, status and
        // stash must be as they were before the pull.
        if (test.expected == PullOutcome::Kind::upToDate) {
            EXPECT_EQ(repos.snapshot(), before);
        } else {
            // Unlike finishPull(), a recovery that completes the pull reports the incoming commits
            // and their authors.
            EXPECT_EQ(outcome.report.commits, 1);
            EXPECT_EQ(outcome.report.authors, (std::vector<std::string>{"Bob"}));
            EXPECT_EQ(PullRepos::read(repos.a() / users), local);
            EXPECT_EQ(PullRepos::read(repos.a() / "draft.txt"), "d");
            EXPECT_EQ(stashList(repos), "");
            EXPECT_FALSE(mergeHead(repos));
        }
    }
}

// Something other than a file where the stash's edit goes back: a recovery never takes it for a
// missing file, and names the stash the changes are kept in.
TEST(Pull, RecoveryThatCantPutBackNamesTheKeptStash)
{
    PullRepos repos(startFiles());
    PullRepos::write(repos.a(), {{users, request("Users", "r-users", "GET", "https://x/u", "Local")}});
    const auto repository = repos.repository();
    const auto stash = repository.stashChanges(CancelToken());
    ASSERT_TRUE(stash);
    // A folder now stands where the stashed edit has to go. The path exists but cannot be read as
    // a file, which must not be mistaken for a deleted one.
    fs::remove(repos.a() / users);
    fs::create_directory(repos.a() / users);
    // Built by hand to look like a pull that died between its stash and its merge: the stash is
    // known, HEAD is still at `before` and no merge is open.
    PullState state;
    state.stash = stash;
    state.before = repos.trimmed(repos.a(), {"rev-parse", "HEAD"});
    try {
        const auto outcome = repository.recoverPull(state, CancelToken());
        FAIL() << "recovered: " << static_cast<int>(outcome.kind);
    } catch (const PullChangesKept& kept) {
        EXPECT_EQ(kept.stash(), *stash);
        EXPECT_EQ(kept.output(), "“collections/API/Users.json” couldn’t be read, so it couldn’t be merged.");
    }
    EXPECT_EQ(stashList(repos), *stash + "\n");
    EXPECT_TRUE(fs::is_directory(repos.a() / users));
}

namespace {

// Runs the pull in a child process under `tool`, saving "pull.json" as the git model does: each
// journaled state marked in progress, then the returned state (stopped) or no file. Whether the
// child was killed on the way.
bool pullInChild(const PullRepos& repos, const GitTool& tool, const fs::path& saved)
{
    // Opened here with plain git: the shim counts the pull's runs only.
    auto repository = repos.repository();
    repository.tool = tool;
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            const auto outcome = repository.pull("origin/main", {}, [&](const PullState& state) {
                KelvorPlatform::writeFileAtomically(saved, state.encode(true));
            }, CancelToken());
            // Afterwards the file tells how the pull ended: unmarked for a stopped pull, gone for
            // one that finished or threw. A file still marked in progress is left when the child
            // was killed after its first journal entry.
            if (outcome.kind == PullOutcome::Kind::stopped)
                KelvorPlatform::writeFileAtomically(saved, outcome.state.encode());
            else
                fs::remove(saved);
        } catch (...) {
            fs::remove(saved);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

std::string lastLine(const std::optional<std::string>& text)
{
    // Strips the final newlines first, as the last line would otherwise be empty. "a\nb\n" gives
    // "b". With no newline left, rfind() returns npos, and adding 1 wraps to 0, so the whole text
    // is returned.
    auto lines = text.value_or("");
    while (!lines.empty() && lines.back() == '\n')
        lines.pop_back();
    return lines.substr(lines.rfind('\n') + 1);
}

} // namespace

// Killed before and after each git run of a pull that stashes, merges, commits and puts back;
// the next start recovers a journal marked in progress. No row may leave the local edit or the
// untracked file out of the work tree, or in a stash.
TEST(Pull, KilledAtAnyGitRunAndRecoveredAtTheNextStart)
{
    const std::string local = request("Users", "r-users", "GET", "https://x/u", "Local");
    const std::string orders = request("Orders", "r-orders", "GET", "https://x/orders");
    int rows = 0;
    // The number of git runs is not fixed here. The loop goes on until `run` is beyond the last
    // one and the child ends unharmed: for a pull of 12 runs, pass 13 ends it.
    for (int run = 1;; ++run) {
        bool ended = false;
        for (const bool after : {false, true}) {
            PullRepos repos(startFiles());
            PullRepos::write(repos.a(), {{login, request("Login", "r-login", "PUT", "https://x/login")}});
            const auto mine = repos.commit(repos.a(), "A");
            // B adds a new file that A has not touched, so nothing can conflict. Histories still
            // diverge, because A has a commit of its own.
            repos.bPushes({{"collections/API/Orders.json", orders}}, "B");
            const auto theirs = repos.trimmed(repos.a(), {"rev-parse", "origin/main"});
            PullRepos::write(repos.a(), {{users, local}, {"draft.txt", "d"}});
            const auto before = repos.snapshot();
            const auto saved = repos.root() / "pull.json";
            const bool killed = pullInChild(repos, repos.killingTool(run, after), saved);
            if (!killed) {
                ended = true;
                // Leaves the inner loop only, which is why `ended` is checked again after it.
                break;
            }
            ++rows;
            SCOPED_TRACE("run " + std::to_string(run) + " (" + lastLine(PullRepos::read(repos.runLog())) + ") " +
                         (after ? "after" : "before"));

            // The next start: a journal still marked in progress is recovered.
            const auto bytes = PullRepos::read(saved);
            // Stays empty when the child died before the first journal entry. Nothing is recovered
            // then, and the checks below must hold on the repository as it was left.
            std::optional<PullOutcome> outcome;
            if (bytes && PullState::isInProgress(*bytes)) {
                const auto state = PullState::decode(*bytes);
                ASSERT_TRUE(state) << *bytes;
                outcome = repos.repository().recoverPull(*state, CancelToken());
                EXPECT_NE(outcome->kind, PullOutcome::Kind::stopped);
            }
            EXPECT_EQ(PullRepos::read(repos.a() / users), local);
            EXPECT_EQ(PullRepos::read(repos.a() / "draft.txt"), "d");
            EXPECT_EQ(stashList(repos), "");
            EXPECT_FALSE(mergeHead(repos));
            const auto head = repos.trimmed(repos.a(), {"rev-parse", "HEAD"});
            // There are two valid ends, told apart by HEAD: still at A's commit, with everything
            // as before the pull, or at a merge commit whose parents are A's commit and B's, in
            // that order.
            if (head == mine) {
                EXPECT_EQ(repos.snapshot(), before);
            } else {
                EXPECT_EQ(repos.trimmed(repos.a(), {"rev-parse", "HEAD^1"}), mine);
                EXPECT_EQ(repos.trimmed(repos.a(), {"rev-parse", "HEAD^2"}), theirs);
                EXPECT_EQ(PullRepos::read(repos.a() / "collections/API/Orders.json"), orders);
                EXPECT_EQ(repos.git(repos.a(), {"status", "--porcelain"}), " M " + users + "\n?? draft.txt\n");
                // A finished merge that was recovered has to be reported as pulled, so that the
                // user learns of the incoming commits.
                if (outcome)
                    EXPECT_EQ(outcome->kind, PullOutcome::Kind::pulled);
            }
        }
        if (ended)
            break;
    }
    // Every run of such a pull was a kill point, from the first read to the dropped stash.
    EXPECT_GT(rows, 20);
}

// ---- an open merge begun outside the application

TEST(Pull, MergeStateOfATerminalMergeWritesNothing)
{
    PullRepos repos(startFiles());
    PullRepos::write(repos.a(), {{login, request("Login", "r-login", "PUT", "https://x/login")}});
    repos.commit(repos.a(), "A");
    repos.bPushes({{login, request("Login", "r-login", "POST", "https://x/login", "B")}}, "B");
    // The merge has to fail here, since the conflict it leaves open is what the test is about.
    EXPECT_NE(repos.gitStatus(repos.a(), {"merge", "-q", "origin/main"}), 0);
    // Taken with the merge already open, so it includes the unmerged entry and the conflicted
    // file. Reading the merge state must change neither.
    const auto before = repos.snapshot();
    const auto state = repos.repository().mergeState(CancelToken());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->byEditor, true);
    EXPECT_EQ(state->stash, std::nullopt);
    EXPECT_EQ(state->before, repos.trimmed(repos.a(), {"rev-parse", "HEAD"}));
    ASSERT_EQ(state->conflicts.size(), 1u);
    EXPECT_EQ(state->conflicts[0].path, login);
    EXPECT_EQ(state->conflicts[0].byField, true);
    EXPECT_EQ(state->conflicts[0].theirAuthor, "Bob");
    EXPECT_EQ(repos.snapshot(), before);

    // Answered in the application: written and staged, never committed.
    const auto outcome = repos.repository().finishPull(*state, {{login, PullResolution::theirs()}}, CancelToken());
    EXPECT_EQ(outcome.kind, PullOutcome::Kind::pulled);
    // The merge was begun elsewhere, so its commit is left to whoever began it, and MERGE_HEAD
    // stays.
    EXPECT_TRUE(mergeHead(repos));
    // No state is given although the merge is still open, because no conflict is left to answer.
    // An empty result therefore does not mean that there is no MERGE_HEAD.
    EXPECT_EQ(repos.repository().mergeState(CancelToken()), std::nullopt);
}

TEST(Pull, NoMergeNoState)
{
    PullRepos repos(startFiles());
    EXPECT_EQ(repos.repository().mergeState(CancelToken()), std::nullopt);
}
