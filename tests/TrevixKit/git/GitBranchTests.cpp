/*
 * Checks what the repository object reports about branches and what it does to them. Apart from
 * the parser test, each test starts from one commit on main, brings about a state with plain git
 * commands and reads it back through GitRepository. Stashes are tied to a branch by their message,
 * "left on" and the branch name, and both the branch list and the deletion of a branch rely on
 * that link.
 */
#include "GitSandbox.h"

#include <TrevixKit/git/GitRepository.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using KtTest::GitSandbox;
using KelvorPlatform::CancelToken;
namespace fs = std::filesystem;

// The pair is ahead, then behind, and a side that is not mentioned is 0. A number that cannot be
// read also gives 0 instead of an exception, so "gone" and an empty text look the same as a branch
// level with its upstream.
TEST(GitBranch, TrackText)
{
    using Counts = std::pair<std::int64_t, std::int64_t>;
    EXPECT_EQ(GitBranch::parseTrack("ahead 2, behind 3"), (Counts {2, 3}));
    EXPECT_EQ(GitBranch::parseTrack("behind 1"), (Counts {0, 1}));
    EXPECT_EQ(GitBranch::parseTrack("gone"), (Counts {0, 0}));
    EXPECT_EQ(GitBranch::parseTrack(""), (Counts {0, 0}));
    EXPECT_EQ(GitBranch::parseTrack("ahead x"), (Counts {0, 0}));
}

namespace {

class GitBranchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = sandbox.makeRepository("work");
        // Git needs a first commit before it can push, branch or stash, which the tests go on to
        // do.
        GitSandbox::write(work / "collections/a.json", "1");
        sandbox.commitAll(work, "first");
    }
    GitRepository repository() { return *GitRepository::open(work, sandbox.tool(), cancel); }

    GitSandbox sandbox;
    CancelToken cancel;
    fs::path work;
};

} // namespace

TEST_F(GitBranchTest, ListWithUpstreamsAndRemoteOnlyRows)
{
    const auto bare = sandbox.makeBare("remote.git");
    sandbox.git(work, {"remote", "add", "origin", bare.string()});
    sandbox.git(work, {"push", "-q", "-u", "origin", "main"});
    // One remote branch for each case: shared gets a local namesake without an upstream,
    // tracked-elsewhere is followed under a different local name, and only-remote has no local
    // counterpart.
    sandbox.git(work, {"push", "-q", "origin", "main:shared", "main:tracked-elsewhere", "main:only-remote"});
    sandbox.git(work, {"fetch", "-q", "origin"});
    // Creates origin/HEAD, a pointer to another branch that must not turn into a row.
    sandbox.git(work, {"remote", "set-head", "origin", "main"});
    // Starts from the local HEAD and not from origin/shared, so git sets no upstream for it.
    sandbox.git(work, {"branch", "shared"});
    sandbox.git(work, {"branch", "--track", "local-name", "origin/tracked-elsewhere"});
    // Committed after the push, which puts main exactly one commit ahead of origin/main.
    GitSandbox::write(work / "collections/b.json", "2");
    sandbox.commitAll(work, "ahead");

    const auto repository = this->repository();
    const auto withoutRemote = repository.branches(std::nullopt, cancel);
    // The local branches alone: local-name, main and shared.
    EXPECT_EQ(withoutRemote.size(), 3u);
    const auto rows = repository.branches(GitRepository::Remote {"origin", bare.string()}, cancel);
    // Local rows come first, ordered by name, and the remote-only row follows them.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "local-name");
    EXPECT_EQ(rows[0].upstream, "origin/tracked-elsewhere");
    EXPECT_EQ(rows[1].name, "main");
    EXPECT_TRUE(rows[1].isCurrent);
    EXPECT_EQ(rows[1].upstream, "origin/main");
    EXPECT_EQ(rows[1].ahead, 1);
    EXPECT_EQ(rows[2].name, "shared");
    EXPECT_EQ(rows[2].upstream, std::nullopt);   // no upstream: absent, not empty
    EXPECT_EQ(rows[3].name, "only-remote");
    EXPECT_TRUE(rows[3].isRemoteOnly);
    EXPECT_EQ(rows[3].id(), "remote/only-remote");   // HEAD, shared and tracked-elsewhere give no row
}

TEST_F(GitBranchTest, LeftChangesCountTheNewestStashOfEachBranch)
{
    GitSandbox::write(work / "collections/a.json", "changed");
    // The older stash of main holds one file. It must not be counted: adding it to the newer one
    // would give 6.
    sandbox.git(work, {"stash", "push", "-q", "-m", "KelvorTrevix: left on main"});
    for (auto name : {"m1", "m2", "m3"})
        GitSandbox::write(work / "collections" / (std::string(name) + ".json"), "x");
    sandbox.git(work, {"add", "collections"});
    // The three files have to be committed first, so that the next writes count as changes to
    // tracked files and not as new ones.
    sandbox.commitAll(work, "three");
    for (auto name : {"m1", "m2", "m3"})
        GitSandbox::write(work / "collections" / (std::string(name) + ".json"), "y");
    GitSandbox::write(work / "collections/u1.json", "u");
    GitSandbox::write(work / "collections/u2.json", "u");
    // Git keeps untracked files in a commit of their own inside the stash, so counting only the
    // changes to tracked files would give 3 and not 5.
    sandbox.git(work, {"stash", "push", "-q", "--include-untracked", "-m", "KelvorTrevix: left on main"});
    GitSandbox::write(work / "collections/a.json", "pull");
    // The newest stash of all, also made on main, but its message is a different one, so it must
    // neither count nor hide the one before it.
    sandbox.git(work, {"stash", "push", "-q", "-m", "KelvorTrevix: changes before a pull"});

    const auto repository = this->repository();
    const auto map = repository.stashEntries(cancel);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at("main").files, 5);   // three modified and two untracked files, of the newer stash
    EXPECT_EQ(repository.branches(std::nullopt, cancel).front().leftChanges, 5);
}

TEST_F(GitBranchTest, SpaceOnlyRepository)
{
    // Besides the space's own files, a readme, a licence and git or system files at the top do not
    // count as foreign.
    for (auto path : {"kelvortrevix.json", "environments/e.json", "README.md", "LICENSE", ".gitignore", ".github/workflows/x.yml",
                      ".DS_Store"})
        GitSandbox::write(work / path, "x");
    sandbox.commitAll(work, "space files");
    auto repository = this->repository();
    EXPECT_TRUE(repository.tracksOnlySpaceFiles(cancel));
    repository.files = std::vector<std::string> {"collections"};
    EXPECT_FALSE(repository.tracksOnlySpaceFiles(cancel));   // chosen files: false without git
    // Has to be undone before the next check, which would otherwise be false whatever the
    // repository holds.
    repository.files.reset();
    GitSandbox::write(work / "docs/readme.md", "x");
    sandbox.commitAll(work, "docs");
    EXPECT_FALSE(repository.tracksOnlySpaceFiles(cancel));   // README counts only at the top

    // With the space in a subfolder, a collection file at the top is outside it.
    const auto nested = sandbox.makeRepository("nested");
    GitSandbox::write(nested / "space/collections/a.json", "x");
    GitSandbox::write(nested / "README.md", "x");
    sandbox.commitAll(nested, "nested");
    const auto inSubfolder = *GitRepository::open(nested / "space", sandbox.tool(), cancel);
    // The README lies above the space, at the top of the repository, and is still accepted.
    EXPECT_TRUE(inSubfolder.tracksOnlySpaceFiles(cancel));
    // The fixture's repository holds this very path and passes, because its space is the top
    // folder. Here the space is a subfolder.
    GitSandbox::write(nested / "collections/a.json", "x");
    sandbox.commitAll(nested, "top");
    EXPECT_FALSE(inSubfolder.tracksOnlySpaceFiles(cancel));
}

TEST_F(GitBranchTest, NamesCreationAndDeletion)
{
    // One object serves the whole test while the branch changes under it, so status has to ask git
    // again and not rely on what open found.
    const auto repository = this->repository();
    // An empty name, a leading dash, a space and two dots in a row are refused; a slash inside the
    // name is allowed.
    EXPECT_FALSE(repository.isValidBranchName("", cancel));
    EXPECT_FALSE(repository.isValidBranchName("-x", cancel));
    EXPECT_FALSE(repository.isValidBranchName("a b", cancel));
    EXPECT_FALSE(repository.isValidBranchName("a..b", cancel));
    EXPECT_TRUE(repository.isValidBranchName("feature/x", cancel));

    // Stays uncommitted on purpose: createBranch also switches to the new branch and has to carry
    // this edit along.
    GitSandbox::write(work / "collections/a.json", "uncommitted");
    repository.createBranch("feature", cancel);
    EXPECT_EQ(repository.status(cancel).branch, "feature");
    EXPECT_EQ(GitSandbox::read(work / "collections/a.json"), "uncommitted");
    // The message makes this the stash left on feature. It also takes the edit out of the work
    // tree, so the next commit holds f.json only.
    sandbox.git(work, {"stash", "push", "-q", "-m", "KelvorTrevix: left on feature"});
    GitSandbox::write(work / "collections/f.json", "f");
    sandbox.commitAll(work, "on feature");
    // Git refuses to delete the branch that is checked out.
    sandbox.git(work, {"switch", "-q", "main"});

    // feature has one commit that main lacks and one stash with a single file. The losses must be
    // asked for first, since the deletion removes both.
    EXPECT_EQ(repository.deletionLosses("feature", cancel), (DeletionLosses {1, 1, false}));
    repository.deleteBranch("feature", cancel);   // unmerged commits: deleted all the same
    EXPECT_EQ(sandbox.git(work, {"branch", "--list", "feature"}), "");
    EXPECT_EQ(sandbox.git(work, {"stash", "list"}), "");   // its left changes went with it
}
