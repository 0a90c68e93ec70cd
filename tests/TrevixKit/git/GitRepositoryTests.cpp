/*
 * Runs GitRepository against real repositories in a sandbox folder and checks the outcome both
 * through its own methods and by asking git directly. A test builds a state with GitSandbox, opens
 * a folder with openAt and then calls the method under test. Paths given to the repository count
 * from the opened folder, while the direct git calls run at the top of the work tree, so the same
 * file may be "a.json" in one line and "s/a.json" in the next. The tests without the fixture only
 * feed text to parsers.
 */
#include "GitSandbox.h"

#include <TrevixKit/git/GitErrors.h>
#include <TrevixKit/git/GitFailure.h>
#include <TrevixKit/git/GitRepository.h>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

using namespace TrevixKit;
using KtTest::GitSandbox;
using KelvorPlatform::CancelToken;
using Kind = GitChange::Kind;
namespace fs = std::filesystem;

namespace {

// googletest builds a new fixture object for each test, so each one starts with its own sandbox
// and a token that nothing here cancels.
class GitRepositoryTest : public ::testing::Test {
protected:
    // Throws when no repository is found, so a broken setup ends the test with the folder's name
    // instead of reading an empty optional.
    GitRepository openAt(const fs::path& folder)
    {
        auto repository = GitRepository::open(folder, sandbox.tool(), cancel);
        if (!repository)
            throw std::runtime_error("not a repository: " + folder.string());
        return *repository;
    }
    std::string text(const fs::path& file) { return GitSandbox::read(file); }

    GitSandbox sandbox;
    CancelToken cancel;
};

} // namespace

TEST_F(GitRepositoryTest, OpeningFindsTopAndPrefix)
{
    const auto work = sandbox.makeRepository("work");
    fs::create_directories(work / "team" / "api");
    auto repository = openAt(work);
    EXPECT_EQ(repository.top, work);
    // The prefix is empty at the top and ends in a slash below it ("team/api/"), so it can be put
    // straight in front of a relative path.
    EXPECT_EQ(repository.prefix, "");
    // No list means that the whole opened folder is the space. An empty list means something else,
    // as NoChosenFilesMeansNothing shows.
    EXPECT_EQ(repository.files, std::nullopt);
    EXPECT_EQ(repository.changesOutside(cancel), 0);

    repository = openAt(work / "team" / "api");
    EXPECT_EQ(repository.top, work);
    EXPECT_EQ(repository.prefix, "team/api/");
    EXPECT_EQ(repository.url("users/get.json"), work / "team/api/users/get.json");

    fs::create_directories(sandbox.root() / "plain");
    EXPECT_EQ(GitRepository::open(sandbox.root() / "plain", sandbox.tool(), cancel), std::nullopt);
    // A git that can't be started gives the same answer as a folder outside a work tree: none, not
    // an exception.
    GitTool missing = sandbox.tool();
    missing.executable = "/nonexistent/git";
    EXPECT_EQ(GitRepository::open(work, missing, cancel), std::nullopt);
}

TEST_F(GitRepositoryTest, StatusOfASpaceInsideAWorkTree)
{
    const auto work = sandbox.makeRepository("work");
    GitSandbox::write(work / "team/api/users/get.json", "{}");
    GitSandbox::write(work / "team/api/old.json", "{\"a\":1}");
    GitSandbox::write(work / "README.md", "x");
    sandbox.commitAll(work, "first");
    GitSandbox::write(work / "team/api/users/get.json", "{\"changed\":true}");
    GitSandbox::write(work / "team/api/new/deep/file.json", "{}");
    // A save caught in the middle: the temporary file is renamed over the item a moment later.
    GitSandbox::write(work / "team/api/users/.get.json.tmp-3f2a9c1e-77d0-4b1e-9a55-0c6d2e8f1b24", "{\"chang");
    GitSandbox::write(work / "README.md", "y");
    // git mv stages both sides of the rename. The status must give it as an added and a deleted
    // path, since a change has a single path and no old name.
    sandbox.git(work, {"mv", "team/api/old.json", "team/api/renamed.json"});

    const auto repository = openAt(work / "team/api");
    const auto status = repository.status(cancel);
    EXPECT_EQ(status.branch, "main");
    EXPECT_TRUE(status.head);
    EXPECT_FALSE(status.isMerging);
    // Paths have lost the "team/api/" prefix, and the half-written temporary file is not among
    // them. Comparing vectors also fixes the order.
    const std::vector<GitChange> expected = {
        {"renamed.json", Kind::added}, {"old.json", Kind::deleted}, {"users/get.json", Kind::modified},
        {"new/deep/file.json", Kind::added},   // untracked files one by one
    };
    EXPECT_EQ(status.changes, expected);
    EXPECT_EQ(repository.changesOutside(cancel), 1);   // README.md
    // The list follows the index, not the last commit: renamed.json is in it before it is
    // committed, old.json is gone, and the untracked file is missing.
    EXPECT_EQ(repository.trackedPaths(cancel), (std::vector<std::string> {"renamed.json", "users/get.json"}));
}

// The sidebar's count of other files: what git lists outside the space, an untracked folder
// once, and nothing for a folder git lists whole that holds only files of the space.
TEST_F(GitRepositoryTest, OtherFilesCount)
{
    // One chosen path is a folder and the other a single file, so both ways of belonging to the
    // space are covered.
    const std::vector<std::string> v3Files {"postman/collections/Shop", "postman/globals/workspace.globals.yaml"};
    const auto dropGlobals = [&](const fs::path& work) {
        // A pull that took the globals file out while a local edit kept it: git no longer
        // tracks it, and its folder holds nothing else.
        sandbox.git(work, {"rm", "-q", "--cached", "postman/globals/workspace.globals.yaml"});
        // Committing the removal makes the index and HEAD agree, so the file shows as plain
        // untracked and not also as a staged deletion.
        sandbox.git(work, {"commit", "-q", "-m", "drop globals"});
        GitSandbox::write(work / "postman/globals/workspace.globals.yaml", "name: Globals\nvalues: []\n");
    };
    // change runs on a work tree whose first commit is already made, and count is what
    // changesOutside must then return.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        std::optional<std::vector<std::string>> files;   // none: the space is the folder "team/api"
        std::int64_t count;
    };
    // An entry counts once, whatever it holds: an outside rename is 1 and not a deletion plus an
    // addition.
    const std::vector<Case> cases {
        {"untracked folder holding only the globals file", dropGlobals, v3Files, 0},
        {"untracked folder holding the globals file and a note",
         [&](const fs::path& work) {
             dropGlobals(work);
             // The note lies outside the space, so the folder that counted 0 in the row before now
             // counts 1.
             GitSandbox::write(work / "postman/globals/notes.txt", "x");
         },
         v3Files, 1},
        {"untracked space file in a tracked folder",
         [](const fs::path& work) { GitSandbox::write(work / "postman/collections/Shop/new.request.yaml", "name: New\n"); }, v3Files,
         0},
        {"untracked chosen collection folder",
         [](const fs::path& work) { GitSandbox::write(work / "postman/collections/Orders/.resources/definition.yaml", "name: O\n"); },
         std::vector<std::string> {"postman/collections/Shop", "postman/collections/Orders"}, 0},
        {"real outside file", [](const fs::path& work) { GitSandbox::write(work / "README.md", "changed"); }, v3Files, 1},
        {"untracked outside folder of two files",
         [](const fs::path& work) {
             // git lists the new folder as the single entry "docs/", so two files give a count of
             // 1.
             GitSandbox::write(work / "docs/a.md", "a");
             GitSandbox::write(work / "docs/b.md", "b");
         },
         v3Files, 1},
        {"outside rename", [&](const fs::path& work) { sandbox.git(work, {"mv", "README.md", "READ.md"}); }, v3Files, 1},
        {"untracked folder holding the space folder",
         [](const fs::path& work) { GitSandbox::write(work / "team/api/users/get.json", "{}"); }, std::nullopt, 0},
        {"untracked folder holding the space folder and a note",
         [](const fs::path& work) {
             GitSandbox::write(work / "team/api/users/get.json", "{}");
             // With the space inside it, "team/" is listed whole, so its contents have to be
             // looked at: the file under team/api is the space's own and the note is not.
             GitSandbox::write(work / "team/notes.txt", "x");
         },
         std::nullopt, 1},
    };
    int index = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // All rows share one sandbox, so the number keeps their repositories apart.
        const auto work = sandbox.makeRepository("other-files-" + std::to_string(index++));
        GitSandbox::write(work / "postman/collections/Shop/.resources/definition.yaml", "name: Shop\n");
        GitSandbox::write(work / "postman/globals/workspace.globals.yaml", "name: Globals\nvalues: []\n");
        GitSandbox::write(work / "README.md", "read me");
        sandbox.commitAll(work, "first");
        row.change(work);
        // git doesn't track empty folders, so the folder is made here for the rows that open it.
        // Left empty, it adds nothing to the status.
        fs::create_directories(work / "team/api");
        auto repository = openAt(row.files ? work : work / "team/api");
        // The list is set after opening, and the later calls read it from the object.
        repository.files = row.files;
        // On a mismatch the message shows git's own listing, with untracked files one by one.
        EXPECT_EQ(repository.changesOutside(cancel), row.count) << sandbox.git(work, {"status", "--porcelain", "-uall"});
    }
}

TEST_F(GitRepositoryTest, NoChosenFilesMeansNothing)
{
    const auto work = sandbox.makeRepository("work");
    GitSandbox::write(work / "a.json", "{}");
    sandbox.commitAll(work, "first");
    GitSandbox::write(work / "a.json", "{\"x\":1}");
    auto repository = openAt(work);
    // An empty list must not reach git as a command without paths, because git takes that as the
    // whole tree. No file belongs to the space here, so the edit of a.json counts as outside.
    repository.files = std::vector<std::string> {};
    EXPECT_TRUE(repository.status(cancel).changes.empty());
    EXPECT_TRUE(repository.trackedPaths(cancel).empty());
    EXPECT_TRUE(repository.log(10, "HEAD", cancel).empty());
    EXPECT_EQ(repository.changesOutside(cancel), 1);
}

TEST_F(GitRepositoryTest, ConflictedMerge)
{
    const auto work = sandbox.makeRepository("work");
    GitSandbox::write(work / "a.json", "base\n");
    sandbox.commitAll(work, "base");
    // Both branches change the same single line of the base version, so git can't merge them by
    // itself.
    sandbox.git(work, {"switch", "-q", "-c", "other"});
    GitSandbox::write(work / "a.json", "other\n");
    sandbox.commitAll(work, "other");
    sandbox.git(work, {"switch", "-q", "main"});
    GitSandbox::write(work / "a.json", "main\n");
    sandbox.commitAll(work, "main");
    // The merge stops with a nonzero status. The result is ignored, as the state it leaves behind
    // is what counts here.
    sandbox.tool().run({"merge", "other"}, work, false, cancel);

    const auto repository = openAt(work);
    const auto status = repository.status(cancel);
    EXPECT_TRUE(status.isMerging);
    EXPECT_EQ(status.changes, (std::vector<GitChange> {{"a.json", Kind::conflicted}}));
    // git itself refuses a commit of chosen paths during a merge, so the caller gets an exception
    // of its own type to act on.
    EXPECT_THROW(repository.commit("x", "", {"a.json"}, cancel), MergeInProgress);
    EXPECT_THROW(repository.discard({"a.json"}, cancel), MergeInProgress);
}

// The merge state known from the git folder (a file looked at, no git run) is git's own answer:
// in a work tree and in a linked one, with no merge, in a conflicted merge, once its conflicts are
// resolved, and with a MERGE_HEAD that names nothing. Without the git folder git is asked.
TEST_F(GitRepositoryTest, MergeStateAgreesWithGit)
{
    const auto work = sandbox.makeRepository("work");
    const auto linked = sandbox.root() / "linked";
    GitSandbox::write(work / "a.json", "base\n");
    sandbox.commitAll(work, "base");
    sandbox.git(work, {"branch", "other"});
    // A linked work tree has its own HEAD, index and MERGE_HEAD in a folder under the main .git,
    // and its own ".git" is a file that points there. Looking for work/.git/MERGE_HEAD would
    // therefore give the wrong tree's answer.
    sandbox.git(work, {"worktree", "add", "-q", linked.string(), "other"});
    GitSandbox::write(linked / "a.json", "other\n");
    sandbox.commitAll(linked, "other");
    GitSandbox::write(work / "a.json", "main\n");
    sandbox.commitAll(work, "main");
    EXPECT_EQ(openAt(work).gitDirectory, work / ".git");
    EXPECT_EQ(openAt(linked).gitDirectory, work / ".git/worktrees/linked");

    // Holds four answers against the expected one: git's own, isMerging with the git folder known,
    // the flag in the status, and isMerging again without the folder.
    const auto expectMerging = [&](const fs::path& folder, bool merging, const std::string& when) {
        SCOPED_TRACE(when + " in " + folder.filename().string());
        // With --verify git succeeds only if MERGE_HEAD can be resolved to an object name, so the
        // exit status is the answer.
        const bool gitSays = sandbox.tool().run({"rev-parse", "-q", "--verify", "MERGE_HEAD"}, folder, false, cancel).status == 0;
        EXPECT_EQ(gitSays, merging);
        auto repository = openAt(folder);
        EXPECT_EQ(repository.isMerging(cancel), merging);
        EXPECT_EQ(repository.status(cancel).isMerging, merging);
        // Without the folder there is no file to look at, which forces the path that asks git.
        repository.gitDirectory.reset();
        EXPECT_EQ(repository.isMerging(cancel), merging);
    };
    expectMerging(work, false, "no merge");
    expectMerging(linked, false, "no merge");

    sandbox.tool().run({"merge", "other"}, work, false, cancel);
    expectMerging(work, true, "conflicted");
    expectMerging(linked, false, "the other tree merging");
    GitSandbox::write(work / "a.json", "resolved\n");
    // Adding the file ends the conflict but not the merge: MERGE_HEAD stays until the merge is
    // committed or given up.
    sandbox.git(work, {"add", "a.json"});
    expectMerging(work, true, "conflicts resolved");
    // No path is conflicted any more, so the refusal has to come from the merge state and not from
    // the list of changes.
    EXPECT_THROW(openAt(work).commit("x", "", {"a.json"}, cancel), MergeInProgress);

    // The file exists but holds no object id, so a check for its existence alone would wrongly
    // report a merge.
    GitSandbox::write(work / ".git/MERGE_HEAD", "not an object id\n");
    expectMerging(work, false, "MERGE_HEAD naming nothing");
    fs::remove(work / ".git/MERGE_HEAD");
    expectMerging(work, false, "MERGE_HEAD removed");

    // The same merge the other way round: now the linked tree has the conflict and the main one
    // must stay unaffected.
    sandbox.tool().run({"merge", "main"}, linked, false, cancel);
    expectMerging(linked, true, "conflicted");
    expectMerging(work, false, "the other tree merging");
}

TEST_F(GitRepositoryTest, HistoryAndUnpushedCommits)
{
    const auto work = sandbox.makeRepository("work");
    auto repository = openAt(work);
    // git log fails on a branch without commits and on an unknown revision; both come back as an
    // empty list.
    EXPECT_TRUE(repository.log(100, "HEAD", cancel).empty());   // no commits yet
    EXPECT_TRUE(repository.log(100, "nonexistent", cancel).empty());

    GitSandbox::write(work / "s/a.json", "1");
    const auto first = sandbox.commitAll(work, "first");
    GitSandbox::write(work / "other.txt", "x");
    // This commit touches nothing under "s", so neither the history nor the unpushed set of that
    // folder may contain it.
    sandbox.commitAll(work, "outside");
    GitSandbox::write(work / "s/b.json", "2");
    const auto third = sandbox.commitAll(work, "third");

    repository = openAt(work / "s");
    const auto commits = repository.log(100, "HEAD", cancel);
    // Two of the three commits remain, the newest first.
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[0].id, third);
    EXPECT_EQ(commits[0].summary, "third");
    EXPECT_EQ(commits[0].author, "Test Person");
    EXPECT_EQ(commits[0].email, "test@example.invalid");
    // Files of a commit are named from the top of the work tree, unlike the changes in a status,
    // which drop the prefix.
    EXPECT_EQ(commits[0].files, std::vector<std::string> {"s/b.json"});
    EXPECT_EQ(commits[1].id, first);
    EXPECT_TRUE(commits[1].parents.empty());
    EXPECT_FALSE(commits[1].isMerge());
    // Without an upstream, and with no remote at all, all commits that touch the space count as
    // unpushed.
    EXPECT_EQ(repository.unpushed(std::nullopt, cancel), (std::set<std::string> {first, third}));
    EXPECT_TRUE(repository.unpushed("nowhere/main", cancel).empty());   // failure gives nothing
}

TEST(GitCommitRecords, Parsing)
{
    // A record starts with 0x1e and its fields are split by 0x1f: id, author, address, seconds,
    // parents, then the summary followed by the files. The literals are cut into pieces because a
    // hex escape takes in all hex digits after it: "\x1e" joined to "aaa" would be read as one
    // number.
    const std::string log = "\x1e" "aaa\x1f" "Ann\x1f" "ann@x\x1f" "12\x1f" "p1 p2\x1f" "Merge it\n\nf1\nf2\n"
                            "\x1e" "bbb\x1f" "Bo\x1f" "b@x\x1f" "notanumber\x1f\x1f" "root\n"
                            "\x1e" "ccc\x1f" "five\x1f" "fields\x1f" "1\x1f" "x\n"
                            "\x1e" "ddd\x1f" "a\x1f" "b\x1f" "1\x1f\x1f" "s\x1f" "seven\n"
                            "\x1e" "eee\x1f" "Cy\x1f" "c@x\x1f" "1555555555552\x1f\x1f" "far\n"
                            "\x1e" "fff\x1f" "Di\x1f" "d@x\x1f" "-9223372036854775807\x1f\x1f" "before\n";
    const auto commits = GitCommit::parseLog(log);
    // Six records go in and four come out: "ccc" has five fields and "ddd" seven, while exactly
    // six are needed. The bad date of "bbb" doesn't cost it its place, so indexes 2 and 3 below
    // are "eee" and "fff".
    ASSERT_EQ(commits.size(), 4u);
    // Dates the clock can't hold are unknown, never an overflow.
    EXPECT_EQ(commits[2].date, std::chrono::system_clock::time_point());
    // This number is one above the lowest 64-bit value. It reads as a valid integer and would
    // overflow only when scaled to the clock's finer unit.
    EXPECT_EQ(commits[3].date, std::chrono::system_clock::time_point());
    EXPECT_TRUE(commits[0].isMerge());
    EXPECT_EQ(commits[0].files, (std::vector<std::string> {"f1", "f2"}));
    EXPECT_EQ(commits[0].date, std::chrono::system_clock::time_point(std::chrono::seconds(12)));
    EXPECT_EQ(commits[1].date, std::chrono::system_clock::time_point());   // 1 January 1970
    // An empty parents field gives no parents, not one parent with an empty name.
    EXPECT_TRUE(commits[1].parents.empty());

    // Commits read again are equal by what they hold; a copy given other paths is not, and the
    // commit it was copied from keeps its own.
    const auto again = GitCommit::parseLog(log);
    EXPECT_EQ(again, commits);
    // Equal commits must have equal hashes, or unordered containers would fail to find them.
    EXPECT_EQ(std::hash<GitCommit> {}(again[0]), std::hash<GitCommit> {}(commits[0]));
    GitCommit other = commits[0];
    other.files = {"f1", "f3"};
    EXPECT_NE(other, commits[0]);
    EXPECT_EQ(commits[0].files, (std::vector<std::string> {"f1", "f2"}));
}

TEST_F(GitRepositoryTest, IdentityAndItsGlobalSetting)
{
    const auto work = sandbox.root() / "work";
    fs::create_directories(work);
    // A plain init is used because the next check needs a repository for which git knows no name
    // or address.
    sandbox.git(work, {"init", "-q"});
    const auto repository = openAt(work);
    EXPECT_EQ(repository.identity(cancel), std::nullopt);
    repository.setIdentity("Ada", "ada@example.invalid", cancel);
    EXPECT_EQ(repository.identity(cancel), (GitRepository::Identity {"Ada", "ada@example.invalid"}));
    // The identity goes to the global settings, here those in the sandbox's home folder, so it
    // holds for other repositories too.
    EXPECT_NE(text(sandbox.root() / "home/.gitconfig").find("ada@example.invalid"), std::string::npos);
    // A setting in the repository hides the global one. The blank address therefore wins over the
    // good one, and identity must not fall back.
    sandbox.git(work, {"config", "user.email", "  "});
    EXPECT_EQ(repository.identity(cancel), std::nullopt);   // a blank address is none

    // Without an identity a commit fails as an identity problem.
    sandbox.git(work, {"config", "--global", "user.useConfigOnly", "true"});
    // user.useConfigOnly stops git from making up an address out of the login and host names. With
    // the stored values gone as well, the commit has to fail.
    sandbox.git(work, {"config", "--global", "--unset", "user.name"});
    sandbox.git(work, {"config", "--global", "--unset", "user.email"});
    sandbox.git(work, {"config", "--unset", "user.email"});
    GitSandbox::write(work / "a.json", "{}");
    try {
        repository.commit("first", "", {"a.json"}, cancel);
        FAIL() << "committed without an identity";
    } catch (const GitFailure& failure) {
        EXPECT_EQ(failure.reason(), GitFailure::Reason::identity) << failure.output();
    }
}

TEST_F(GitRepositoryTest, ChoosingTheRemote)
{
    const auto work = sandbox.makeRepository("work");
    const auto repository = openAt(work);
    EXPECT_EQ(repository.remote(std::nullopt, cancel), std::nullopt);
    sandbox.git(work, {"remote", "add", "team", "git@Example.COM:team/app.git"});
    sandbox.git(work, {"remote", "add", "fork", "https://example.com/fork.git"});
    EXPECT_EQ(repository.remote(std::nullopt, cancel), std::nullopt);   // two remotes, neither origin
    // The part of the upstream before the slash names the remote: "team/main" picks "team". The
    // address comes back as it was written, capitals included.
    EXPECT_EQ(repository.remote("team/main", cancel), (GitRepository::Remote {"team", "git@Example.COM:team/app.git"}));
    sandbox.git(work, {"remote", "add", "origin", "/srv/git/x"});
    // Without an upstream, origin is taken even though there are two other remotes.
    EXPECT_EQ(repository.remote(std::nullopt, cancel)->name, "origin");
    // An upstream goes before origin.
    EXPECT_EQ(repository.remote("team/main", cancel)->name, "team");
}

TEST(GitRepositoryHost, Labels)
{
    struct Row { std::string_view url, label; };
    // A local path is labelled by its last part, with a closing slash ignored and ".git" kept. A
    // network address loses user, port and path and is put in lower case, and a few public
    // services get their usual name.
    const Row rows[] = {
        {"/Users/me/repos/app.git/", "app.git"},
        {"file:///srv/git/x", "x"},
        {"./relative/repo", "repo"},
        {"/", "/"},
        {"git@Git.Example.COM:team/app.git", "git.example.com"},
        {"https://user@Example.com:8443/team/app.git", "example.com"},
        {"https://github.com/a/b.git", "GitHub"},
        {"ssh://git@ssh.github.com:443/a/b.git", "GitHub"},   // the ssh-over-443 alias of the same service
        {"git@gitlab.com:a/b.git", "GitLab"},
        {"ssh://git@altssh.bitbucket.org:443/a/b.git", "Bitbucket"},
        {"", ""},
    };
    for (const auto& [url, label] : rows)
        EXPECT_EQ(GitRepository::host(url), label) << url;
    // Gives the bare host and no service name. The scheme is recognised in capitals too, and a
    // text without scheme or path comes back unchanged.
    EXPECT_EQ(GitRepository::networkHost("HTTPS://Example.com/x"), "example.com");
    EXPECT_EQ(GitRepository::networkHost("host-only"), "host-only");
}

TEST_F(GitRepositoryTest, PushFetchCloneAndBlobs)
{
    // A bare repository on disk plays the remote, so push, fetch and clone need no network.
    const auto bare = sandbox.makeBare("remote.git");
    const auto work = sandbox.makeRepository("work");
    GitSandbox::write(work / "s/a.json", "{\"id\":\"1\"}");
    // An empty file is committed so that empty content can be told from a missing file further
    // down.
    GitSandbox::write(work / "s/empty.json", "");
    const auto first = sandbox.commitAll(work, "first");
    sandbox.git(work, {"remote", "add", "origin", bare.string()});
    const auto repository = openAt(work / "s");
    // There is no upstream yet, but a sole remote named origin is enough for a choice.
    const auto remote = *repository.remote(std::nullopt, cancel);
    EXPECT_EQ(remote.host(), "remote.git");
    repository.push(remote, "main", false, cancel);
    EXPECT_EQ(repository.status(cancel).upstream, "origin/main");   // the first push sets the upstream
    GitSandbox::write(work / "s/a.json", "{\"id\":\"2\"}");
    sandbox.commitAll(work, "second");
    repository.push(remote, "main", true, cancel);
    repository.fetch("origin", cancel);
    // Had the second push not arrived, the branch would still be one commit ahead of origin/main.
    EXPECT_EQ(repository.status(cancel).ahead, 0);

    std::vector<std::string> progress;
    // The pieces are views, so the callback copies each into a string of its own before it
    // returns.
    GitRepository::clone(bare.string(), sandbox.root() / "copy", sandbox.tool(),
                         [&](std::string_view piece) { progress.emplace_back(piece); }, cancel);
    EXPECT_TRUE(fs::exists(sandbox.root() / "copy/s/a.json"));
    EXPECT_FALSE(progress.empty());

    // An address that looks like an option is still an address.
    EXPECT_THROW(GitRepository::clone("--upload-pack=touch /tmp/kt-pwned", sandbox.root() / "evil", sandbox.tool(), {}, cancel),
                 GitFailure);
    // If git had taken the text as an option, its touch command would have created this file.
    EXPECT_FALSE(fs::exists("/tmp/kt-pwned"));

    // The path counts from the opened folder "s". The first commit still gives id 1 although HEAD
    // already holds id 2.
    EXPECT_EQ(repository.blob(first, "a.json", cancel), KelvorPlatform::Bytes(std::string_view("{\"id\":\"1\"}").begin(),
                                                                                std::string_view("{\"id\":\"1\"}").end()));
    EXPECT_EQ(repository.blob("HEAD", "empty.json", cancel), KelvorPlatform::Bytes {});   // empty, not none
    EXPECT_EQ(repository.blob("HEAD", "missing.json", cancel), std::nullopt);
    // Many at once, in the order asked, with the same answers.
    const auto bytes = [](std::string_view text) { return KelvorPlatform::Bytes(text.begin(), text.end()); };
    // An answer is matched to its request by position alone. The missing file must hold its place
    // with none, or the answers after it would move up.
    EXPECT_EQ(repository.blobs({{first, "a.json"}, {"HEAD", "missing.json"}, {"HEAD", "empty.json"}, {"HEAD", "a.json"}}, cancel),
              (std::vector<std::optional<KelvorPlatform::Bytes>> {bytes("{\"id\":\"1\"}"), std::nullopt, KelvorPlatform::Bytes {},
                                                                  bytes("{\"id\":\"2\"}")}));
    // Many files of one revision are found through its tree's listing: the same answers.
    std::vector<std::pair<std::string, std::string>> many(100, {"HEAD", "a.json"});
    // Of the 100 requests, 98 ask for the same a.json. Index 1 is the empty file and index 99 the
    // missing one.
    many[1] = {"HEAD", "empty.json"};
    many.back() = {"HEAD", "missing.json"};
    const auto read = repository.blobs(many, cancel);
    ASSERT_EQ(read.size(), many.size());
    EXPECT_EQ(read[0], bytes("{\"id\":\"2\"}"));
    EXPECT_EQ(read[1], KelvorPlatform::Bytes {});
    // The last of the repeated requests: a path asked for many times is answered each time, not
    // only once.
    EXPECT_EQ(read[98], bytes("{\"id\":\"2\"}"));
    EXPECT_EQ(read.back(), std::nullopt);
}

TEST_F(GitRepositoryTest, CommitTakesOnlyTheTickedPaths)
{
    const auto work = sandbox.makeRepository("work");
    for (auto name : {"a", "b", "c", "d", "e"})
        GitSandbox::write(work / "s" / (std::string(name) + ".json"), "old");
    sandbox.commitAll(work, "first");
    for (auto name : {"a", "b", "c", "d", "e"})
        GitSandbox::write(work / "s" / (std::string(name) + ".json"), "new");
    sandbox.git(work, {"add", "s/c.json"});   // staged by the user: stays staged
    const auto repository = openAt(work / "s");

    // The paths are out of order and one is given twice, which must do no harm. The method returns
    // the new commit's id without the line end that rev-parse prints.
    const auto id = repository.commit("Two files", "   ", {"b.json", "a.json", "a.json"}, cancel);
    EXPECT_EQ(sandbox.git(work, {"rev-parse", "HEAD"}), id + "\n");
    EXPECT_EQ(sandbox.git(work, {"log", "-1", "--format=%s|%b"}), "Two files|\n");   // blank details add no second -m
    // c.json was staged but not ticked, so the commit can't simply take what the user's index
    // holds.
    EXPECT_EQ(sandbox.git(work, {"diff-tree", "--no-commit-id", "--name-only", "-r", "HEAD"}), "s/a.json\ns/b.json\n");
    // "M " in front means staged and " M" changed on disk only. a.json and b.json are absent
    // because their entries in the real index were moved on to the new commit; with the old
    // entries left, they would show as changed.
    EXPECT_EQ(sandbox.git(work, {"status", "--porcelain"}), "M  s/c.json\n M s/d.json\n M s/e.json\n");

    GitSandbox::write(work / "s/d.json", "newer");
    repository.commit("Summary", "Details\nmore", {"d.json"}, cancel);
    // Summary and details become two paragraphs of the message, with a blank line between them.
    EXPECT_EQ(sandbox.git(work, {"log", "-1", "--format=%B"}), "Summary\n\nDetails\nmore\n\n");
}

TEST_F(GitRepositoryTest, FirstCommitAndDeletions)
{
    const auto work = sandbox.makeRepository("work");
    GitSandbox::write(work / "a.json", "1");
    GitSandbox::write(work / "b.json", "2");
    const auto repository = openAt(work);
    // HEAD names no commit yet, so there is no earlier tree to start from.
    repository.commit("first", "", {"a.json", "b.json"}, cancel);
    EXPECT_EQ(sandbox.git(work, {"ls-tree", "--name-only", "HEAD"}), "a.json\nb.json\n");
    fs::remove(work / "a.json");
    // A ticked path that no longer exists on disk is committed as a deletion.
    repository.commit("gone", "", {"a.json"}, cancel);
    EXPECT_EQ(sandbox.git(work, {"ls-tree", "--name-only", "HEAD"}), "b.json\n");
    EXPECT_EQ(sandbox.git(work, {"status", "--porcelain"}), "");
}

TEST_F(GitRepositoryTest, CommitOfANameChangedOnlyInCase)
{
    const auto work = sandbox.makeRepository("work");
    GitSandbox::write(work / "Foo.json", "1");
    sandbox.commitAll(work, "first");
    fs::rename(work / "Foo.json", work / "foo.json");
    const auto repository = openAt(work);
    // Only the new name is passed. The commit must also take out Foo.json, or the tree would hold
    // the file under both names.
    repository.commit("rename", "", {"foo.json"}, cancel);
    EXPECT_EQ(sandbox.git(work, {"ls-tree", "--name-only", "HEAD"}), "foo.json\n");
    EXPECT_EQ(sandbox.git(work, {"status", "--porcelain"}), "");   // both names reset in the real index

    // Two files whose names differ in case both live on this disk: neither is the other's old name.
    GitSandbox::write(work / "Bar.json", "B");
    sandbox.commitAll(work, "Bar");
    GitSandbox::write(work / "bar.json", "b");
    repository.commit("bar", "", {"bar.json"}, cancel);
    // Bar.json still exists on disk, so it is kept next to bar.json. git sorts names by bytes,
    // which puts capitals first.
    EXPECT_EQ(sandbox.git(work, {"ls-tree", "--name-only", "HEAD"}), "Bar.json\nbar.json\nfoo.json\n");
}

TEST_F(GitRepositoryTest, CommitTakesAnEditOfTheSameSizeInTheSameSecondAsTheIndex)
{
    // The file and the index share one time, as when an edit follows git's last index write
    // within a second: only the index's own time tells git to look at the file again.
    const auto work = sandbox.makeRepository("work");
    GitSandbox::write(work / "a.json", "1");
    sandbox.commitAll(work, "first");
    // A time 100 seconds back can be given to both the file and the index, so the test needs no
    // waiting or lucky timing.
    const auto past = fs::last_write_time(work / "a.json") - std::chrono::seconds(100);
    fs::last_write_time(work / "a.json", past);
    // Makes the index record this past time for a.json, still with the content "1".
    sandbox.git(work, {"update-index", "--refresh"});
    // The new text is one byte long like the old one, so the size gives nothing away.
    GitSandbox::write(work / "a.json", "2");
    fs::last_write_time(work / "a.json", past);
    // When the index is no newer than the file, git doesn't rely on the recorded time and compares
    // the content. A working copy of the index with a fresh time would lose this hint, and the
    // commit could keep "1".
    fs::last_write_time(work / ".git/index", past);

    openAt(work).commit("second", "", {"a.json"}, cancel);
    EXPECT_EQ(sandbox.git(work, {"show", "HEAD:a.json"}), "2");
}

TEST_F(GitRepositoryTest, LockedIndexLeavesTheCommitAndNamesTheCommand)
{
    const auto work = sandbox.makeRepository("work");
    // The space in the name is there for the quoting in the command checked below.
    GitSandbox::write(work / "s/a b.json", "1");
    GitSandbox::write(work / "s/c.json", "1");
    sandbox.commitAll(work, "first");
    GitSandbox::write(work / "s/a b.json", "2");
    GitSandbox::write(work / "s/c.json", "2");
    // git creates this file while it writes the index and refuses to update the index as long as
    // it exists, so an empty one is enough to play another running git.
    GitSandbox::write(work / ".git/index.lock", "");
    const auto runtime = sandbox.root() / "run";
    fs::create_directories(runtime);
    // Points the runtime folder at an empty directory, where a leftover temporary file would be
    // seen at the end.
    KtTest::ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime.c_str());
    const auto repository = openAt(work / "s");
    try {
        repository.commit("locked", "", {"c.json", "a b.json"}, cancel);
        FAIL() << "no IndexNotUpdated";
    } catch (const IndexNotUpdated& error) {
        // The paths are sorted and count from the top of the work tree, although they were passed
        // in another order and relative to "s".
        EXPECT_EQ(error.paths(), (std::vector<std::string> {"s/a b.json", "s/c.json"}));
        EXPECT_NE(error.output().find("index.lock"), std::string::npos);
        // Only the path with a space is put in quotes.
        EXPECT_EQ(error.description(),
                  "The commit is made, but another program was using git, so git’s list of staged files still has the old "
                  "versions. In a terminal, run: git reset -q -- 's/a b.json' s/c.json");
    }
    fs::remove(work / ".git/index.lock");
    // The commit exists although commit threw. A caller that catches this error must not take it
    // for a failed commit and try again.
    EXPECT_EQ(sandbox.git(work, {"log", "-1", "--format=%s"}), "locked\n");
    EXPECT_TRUE(fs::is_empty(runtime));   // no temporary index left behind
}

TEST_F(GitRepositoryTest, Discard)
{
    const auto work = sandbox.makeRepository("work");
    GitSandbox::write(work / "modified.json", "1");
    GitSandbox::write(work / "deleted.json", "1");
    GitSandbox::write(work / "Foo.json", "F");
    sandbox.commitAll(work, "first");
    GitSandbox::write(work / "modified.json", "2");
    // Staged as well as edited, so discarding has to put back both the index entry and the file.
    sandbox.git(work, {"add", "modified.json"});
    fs::remove(work / "deleted.json");
    GitSandbox::write(work / "untracked.json", "u");
    GitSandbox::write(work / "staged.json", "s");
    // Staged but in no commit: there is no older version to return to, so the entry and the file
    // both have to go.
    sandbox.git(work, {"add", "staged.json"});
    fs::rename(work / "Foo.json", work / "foo.json");
    fs::create_symlink("/etc/hostname", work / "link.json");
    const auto repository = openAt(work);

    // An empty list leaves everything alone; it doesn't stand for the whole folder.
    repository.discard({}, cancel);
    EXPECT_TRUE(fs::exists(work / "untracked.json"));

    // One call takes all the kinds together. foo.json is the new name of the committed Foo.json,
    // so discarding it must bring back the old name, which isn't in the list.
    repository.discard({"modified.json", "deleted.json", "untracked.json", "staged.json", "foo.json", "link.json"}, cancel);
    EXPECT_EQ(text(work / "modified.json"), "1");
    EXPECT_EQ(text(work / "deleted.json"), "1");
    EXPECT_FALSE(fs::exists(work / "untracked.json"));
    EXPECT_FALSE(fs::exists(work / "staged.json"));
    EXPECT_FALSE(fs::exists(work / "foo.json"));
    EXPECT_EQ(text(work / "Foo.json"), "F");
    // symlink_status looks at the link itself. fs::exists on the plain path would follow it and
    // answer for the target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(work / "link.json")));   // the link goes, never its target
    EXPECT_TRUE(fs::exists("/etc/hostname"));
    // An empty status shows that index and work tree both match HEAD again.
    EXPECT_EQ(sandbox.git(work, {"status", "--porcelain"}), "");
}

TEST_F(GitRepositoryTest, DiscardInChosenFilesModeRemovesEmptiedFolders)
{
    const auto work = sandbox.makeRepository("work");
    GitSandbox::write(work / "README.md", "x");
    sandbox.commitAll(work, "first");
    GitSandbox::write(work / "api/users/get.json", "{}");
    GitSandbox::write(work / "api/keep/x.json", "{}");
    GitSandbox::write(work / "api/keep/y.json", "{}");
    auto repository = openAt(work);
    // Nothing under "api" was ever committed, so discarding these files means deleting them.
    repository.files = std::vector<std::string> {"api"};
    repository.discard({"api/users/get.json", "api/keep/x.json"}, cancel);
    EXPECT_FALSE(fs::exists(work / "api/users"));
    // The folder "keep" still holds a file, so it stays for now.
    EXPECT_TRUE(fs::exists(work / "api/keep/y.json"));
    repository.discard({"api/keep/y.json"}, cancel);
    EXPECT_TRUE(fs::exists(work / "api"));   // the chosen folder itself stays
    // Once y.json is gone, "keep" is empty and removed too. The clearing up goes no higher than
    // the chosen folder.
    EXPECT_FALSE(fs::exists(work / "api/keep"));
}

TEST_F(GitRepositoryTest, StashStepAndDrop)
{
    const auto work = sandbox.makeRepository("work");
    GitSandbox::write(work / "s/a.json", "1");
    GitSandbox::write(work / "outside.txt", "1");
    sandbox.commitAll(work, "first");
    const auto repository = openAt(work / "s");
    // None tells the caller that no stash was made, so there is nothing to restore or drop later.
    EXPECT_EQ(repository.stashChanges(cancel), std::nullopt);   // nothing to stash

    GitSandbox::write(work / "s/a.json", "2");
    GitSandbox::write(work / "s/new.json", "n");
    GitSandbox::write(work / "outside.txt", "2");
    // The new, untracked file goes into the stash as well, which is why only outside.txt is left
    // in the status.
    const auto hash = repository.stashChanges(cancel);
    ASSERT_TRUE(hash);
    EXPECT_EQ(sandbox.git(work, {"status", "--porcelain"}), " M outside.txt\n");   // only the space went
    EXPECT_EQ(sandbox.git(work, {"stash", "list", "--format=%s"}), "On main: KelvorTrevix: changes before a pull\n");

    // A second stash moves the first one from stash@{0} to stash@{1}. Dropping by position would
    // now remove the wrong one, so the entry has to be found by its hash.
    sandbox.git(work, {"stash", "push", "-q", "-m", "newer", "--", "outside.txt"});
    repository.dropStash("0000000000000000000000000000000000000000", cancel);   // not listed: nothing happens
    repository.dropStash(*hash, cancel);
    EXPECT_EQ(sandbox.git(work, {"stash", "list", "--format=%s"}), "On main: newer\n");
}
