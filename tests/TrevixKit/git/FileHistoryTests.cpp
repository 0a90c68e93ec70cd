/*
 * Follows the history of a single file, from raw git output up to whole repositories. The first
 * tests feed handmade name-status fields, log records and JSON texts to the parsers and need no
 * repository. The fixture tests then build real commits, with a rename, a side branch and a merge,
 * and compare the returned entries with the commit ids noted on the way. The space is the
 * subfolder s, so files are written under "s/" while expected paths are relative to it.
 */
#include "GitSandbox.h"

#include <TrevixKit/git/GitRepository.h>
#include <TrevixKit/git/ItemID.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using KtTest::GitSandbox;
using KelvorPlatform::CancelToken;
using Status = CommitFile::Status;
namespace fs = std::filesystem;

TEST(CommitFile, NameStatusFields)
{
    // A status is followed by one path, or by two for R and C. Taking the wrong number would shift
    // every entry after it, which is why the kinds are mixed in one list.
    const std::vector<std::string> fields = {
        "\nM", "s/a.json",                          // a leading line feed is trimmed away
        "", "R087", "s/old.json", "s/new.json",     // empty fields between entries are skipped
        "R100", "out/x.json", "s/in.json",          // renamed in from outside: no old path
        "C050", "s/a.json", "s/copy.json",          // a copy is an addition
        "D", "s/gone.json", "A", "outside.json", "T", "s/type.json",
        "M",                                         // cut short
    };
    // Six of the eight entries remain: outside.json does not start with "s/", and the last M has
    // no path. A type change (T) comes out as modified, and the number behind R or C is not kept.
    const std::vector<CommitFile> expected = {
        {Status::modified, "a.json", std::nullopt},
        {Status::renamed, "new.json", "old.json"},
        {Status::renamed, "in.json", std::nullopt},
        {Status::added, "copy.json", std::nullopt},
        {Status::deleted, "gone.json", std::nullopt},
        {Status::modified, "type.json", std::nullopt},
    };
    EXPECT_EQ(CommitFile::parseNameStatus(fields, "s/"), expected);
    // Gives the old path of a rename, and the current path where no old one is recorded, as for
    // a.json.
    EXPECT_EQ(expected[1].pathBefore(), "old.json");
    EXPECT_EQ(expected[0].pathBefore(), "a.json");
}

TEST(CommitFile, LogRecords)
{
    using namespace std::string_literals;
    // The literals are split because a hex escape takes in every hex digit that follows: "\x1eabc"
    // would be a single escape. The s suffix keeps the embedded NULs, at which a plain C string
    // would end.
    const auto bytes = "\x1e" "abc\x1f" "Ann\x1f" "a@x\x1f" "nan\x1f\x1f" "root\0\0A\0s/a.json\0A\0b.json\0"
                       "\x1e" "bad\x1f" "header\0M\0s/a.json\0"s;
    // The first record has six header fields: abc, Ann, a@x, nan, an empty one and root. The
    // second has only two and is dropped whole, together with its file entry.
    const auto records = GitRepository::logRecords(bytes, "s/");
    ASSERT_EQ(records.size(), 1u);
    // The usual number conversions accept "nan", but it names no point in time, so the date must
    // fall back to the default value.
    EXPECT_EQ(records[0].commit.date, std::chrono::system_clock::time_point());
    // The empty field means no parents, not one parent with an empty id.
    EXPECT_TRUE(records[0].commit.parents.empty());
    EXPECT_EQ(records[0].files, (std::vector<CommitFile> {{Status::added, "a.json", std::nullopt}}));
    EXPECT_EQ(records[0].commit.files, std::vector<std::string> {"s/a.json"});   // from the top, space files only
}

// Only a non-empty string directly in a top-level object counts. A nested id is ignored, and a
// number, an array or text that is not JSON gives nullopt and no exception.
TEST(ItemID, TopLevelIdText)
{
    EXPECT_EQ(itemID(R"({"id":"x1","item":{"id":"inner"}})"), "x1");
    EXPECT_EQ(itemID(R"({"id":""})"), std::nullopt);
    EXPECT_EQ(itemID(R"({"id":5})"), std::nullopt);
    EXPECT_EQ(itemID(R"(["id"])"), std::nullopt);
    EXPECT_EQ(itemID("not json"), std::nullopt);
}

namespace {

class FileHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = sandbox.makeRepository("work");
    }
    GitRepository repository() { return *GitRepository::open(work / "s", sandbox.tool(), cancel); }
    // Returns the id of the new commit, which the tests compare with the ids in the history.
    std::string commit(const std::string& message) { return sandbox.commitAll(work, message); }

    GitSandbox sandbox;
    CancelToken cancel;
    fs::path work;
};

} // namespace

TEST_F(FileHistoryTest, EmptyWithoutCommitsOrId)
{
    fs::create_directories(work / "s");
    EXPECT_TRUE(repository().history("a.json", 300, cancel).empty());
    GitSandbox::write(work / "s/a.json", R"({"name":"no id"})");
    commit("first");
    // The file is committed by now, but its JSON has no id by which to follow it.
    EXPECT_TRUE(repository().history("a.json", 300, cancel).empty());
    EXPECT_TRUE(repository().history("missing.json", 300, cancel).empty());
}

// Eight commits are made and four belong to item-1: its creation, an edit, the rename and the edit
// on the side branch.
TEST_F(FileHistoryTest, FollowsTheItemThroughRenamesByItsId)
{
    GitSandbox::write(work / "s/old.json", R"({"id":"item-1","name":"Get users","url":"https://example.com/users"})");
    GitSandbox::write(work / "s/other.json", R"({"id":"item-2"})");
    const auto created = commit("create");
    GitSandbox::write(work / "s/old.json", R"({"id":"item-1","name":"Get users","url":"https://example.com/users?x=1"})");
    const auto edited = commit("edit");
    sandbox.git(work, {"mv", "s/old.json", "s/new.json"});
    const auto renamed = commit("rename");
    GitSandbox::write(work / "s/other.json", R"({"id":"item-2","x":1})");
    commit("unrelated");
    // Another item put at the old path later does not belong to this history.
    GitSandbox::write(work / "s/old.json", R"({"id":"item-3"})");
    commit("another item at the old path");
    sandbox.git(work, {"switch", "-q", "-c", "side"});
    GitSandbox::write(work / "s/new.json", R"({"id":"item-1","name":"Side","url":"https://example.com/users?x=1"})");
    const auto side = commit("side edit");
    sandbox.git(work, {"switch", "-q", "main"});
    // Makes main diverge from side. Without this commit the merge would be a fast-forward, and
    // there would be no merge commit to leave out.
    GitSandbox::write(work / "s/other.json", R"({"id":"item-2","x":2})");
    commit("main edit");
    sandbox.git(work, {"merge", "-q", "--no-edit", "side"});

    const auto history = repository().history("new.json", 300, cancel);
    std::vector<std::string> ids;
    for (const auto& entry : history) {
        ids.push_back(entry.commit.id);
        EXPECT_FALSE(entry.hasContents());
    }
    EXPECT_EQ(ids, (std::vector<std::string> {side, renamed, edited, created}));   // no merge commit
    ASSERT_EQ(history.size(), 4u);
    // Each entry names the file as it was in that commit, so the rename shows both paths and the
    // oldest entry only old.json.
    EXPECT_EQ(history[1].file, (CommitFile {Status::renamed, "new.json", "old.json"}));
    EXPECT_EQ(history[3].file, (CommitFile {Status::added, "old.json", std::nullopt}));

    // Deleted from the work tree: the id comes from HEAD.
    fs::remove(work / "s/new.json");
    EXPECT_EQ(repository().history("new.json", 300, cancel).size(), 4u);
}

TEST_F(FileHistoryTest, ChangedFilesOfACommit)
{
    GitSandbox::write(work / "s/a.json", "{}");
    GitSandbox::write(work / "top.txt", "x");
    commit("root");
    GitSandbox::write(work / "s/a.json", R"({"x":1})");
    GitSandbox::write(work / "s/b.json", "{}");
    GitSandbox::write(work / "top.txt", "y");
    commit("second");
    const auto repo = repository();
    // The log runs newest first: commits[0] is "second" and commits[1] is the root.
    const auto commits = repo.log(10, "HEAD", cancel);
    ASSERT_EQ(commits.size(), 2u);
    // top.txt changes in both commits but lies outside s, so neither list has it.
    EXPECT_EQ(repo.changedFiles(commits[0], cancel),
              (std::vector<CommitFile> {{Status::modified, "a.json", std::nullopt}, {Status::added, "b.json", std::nullopt}}));
    EXPECT_EQ(repo.changedFiles(commits[1], cancel), (std::vector<CommitFile> {{Status::added, "a.json", std::nullopt}}));
}
