/*
 * Runs CollectionV3's history functions against real git repositories built in a sandbox, to pin
 * down which commits count as part of one item's history. A test writes files under the shop
 * folder, commits them, and keeps the ids of the commits it expects to see again. It then asks for
 * the history of an Owner and compares ids, newest first, along with the item's content before and
 * after each commit. The working tree is shared state, so the order of writes, removals and
 * commits is the scenario itself.
 */
#include "GitSandbox.h"

#include <TrevixKit/git/GitRepository.h>
#include <TrevixKit/merge/CollectionV3History.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using CollectionV3::Owner;
using KtTest::GitSandbox;
using KelvorPlatform::CancelToken;
namespace fs = std::filesystem;

namespace {

// Relative to the repository root with forward slashes, because the same text serves as a path on
// disk, as an argument to git mv and as the folder given to the history calls.
constexpr std::string_view shopFolder = "postman/collections/Shop";

class V3HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The definition is written but not committed here. The repository starts without a HEAD,
        // and the definition goes into the first commit a test makes.
        work = sandbox.makeRepository("work");
        write(".resources/definition.yaml", "$kind: collection\nname: Shop\n");
    }
    // Opens the repository anew for each call, so a test can change its own copy, such as the tool
    // path, without affecting later calls.
    GitRepository repository() { return *GitRepository::open(work, sandbox.tool(), cancel); }
    std::string commit(const std::string& message) { return sandbox.commitAll(work, message); }
    fs::path file(const std::string& relative) { return work / std::string(shopFolder) / relative; }
    void write(const std::string& relative, const std::string& text)
    {
        // Nested paths such as Admin/Get.request.yaml need their parent folders before the file
        // can be written.
        fs::create_directories(file(relative).parent_path());
        GitSandbox::write(file(relative), text);
    }
    std::vector<FileHistoryEntry> historyOf(const Owner& owner)
    {
        return CollectionV3::history(owner, shopFolder, "item-1", 100, repository(), cancel);
    }
    static std::vector<std::string> ids(const std::vector<FileHistoryEntry>& entries)
    {
        std::vector<std::string> out;
        for (const auto& entry : entries)
            out.push_back(entry.commit.id);
        return out;
    }

    GitSandbox sandbox;
    CancelToken cancel;
    fs::path work;
};

std::string request(const std::string& url, const std::string& extra = "")
{
    // The extra text follows the url line directly, so it must be whole top-level YAML lines
    // ending in a line feed.
    return "$kind: http-request\nmethod: GET\nurl: " + url + "\n" + extra;
}

// Pads a request so that it no longer resembles its three-line predecessor. With 12 headers it
// gains 25 lines, which takes it below the similarity git needs to report a rename.
std::string manyHeaders(int count)
{
    std::string text = "headers:\n";
    for (int i = 0; i < count; ++i)
        text += "  - key: X-Header-" + std::to_string(i) + "\n    value: value number " + std::to_string(i) + "\n";
    return text;
}

} // namespace

TEST_F(V3HistoryTest, NoCommitsNoLog)
{
    // git through a wrapper that notes each command it runs.
    const fs::path calls = sandbox.root() / "calls.txt";
    const fs::path wrapper = sandbox.root() / "git-wrapper";
    // "$*" logs the arguments joined by spaces on one line, while "$@" hands them on with their
    // boundaries intact. Because of exec, the caller gets git's own exit status.
    GitSandbox::write(wrapper, "#!/bin/sh\necho \"$*\" >> '" + calls.string() + "'\nexec " +
                                   repository().tool.executable.string() + " \"$@\"\n");
    fs::permissions(wrapper, fs::perms::owner_all);
    GitRepository noted = repository();
    noted.tool.executable = wrapper;
    EXPECT_TRUE(CollectionV3::history(Owner::request("Get.request.yaml"), shopFolder, "item-1", 100, noted, cancel).empty());
    const std::string ran = GitSandbox::read(calls);
    EXPECT_NE(ran.find("rev-parse -q --verify HEAD"), std::string::npos) << ran;
    // The spaces around the word keep a longer word or a path that merely contains "log" from
    // matching.
    EXPECT_EQ(ran.find(" log "), std::string::npos) << ran;
    EXPECT_TRUE(historyOf(Owner::other()).empty());
    EXPECT_EQ(CollectionV3::committedData(Owner::request("Get.request.yaml"), shopFolder, "HEAD", "item-1", repository(), cancel),
              std::nullopt);
}

TEST_F(V3HistoryTest, FollowsRenamesAndPairedEditsToTheCreatingCommit)
{
    // An older request of the same name, deleted before the item was made.
    write("Get.request.yaml", request("https://old.example/x"));
    commit("an older request");
    fs::remove(file("Get.request.yaml"));
    commit("gone");

    write("Get.request.yaml", request("https://shop.example/users"));
    const auto created = commit("create");
    write("Get.request.yaml", request("https://shop.example/users?page=1"));
    const auto edited = commit("edit");
    // Quotes and a trailing comment change the bytes but not the YAML values, so this commit must
    // be missing from the history below.
    write("Get.request.yaml", "$kind: \"http-request\"\nmethod: 'GET'\nurl: \"https://shop.example/users?page=1\"  # same\n");
    commit("layout only");
    sandbox.git(work, {"mv", std::string(shopFolder) + "/Get.request.yaml", std::string(shopFolder) + "/Fetch.request.yaml"});
    const auto renamed = commit("rename");
    // Renamed and rewritten at once: git sees a deletion and an addition.
    fs::remove(file("Fetch.request.yaml"));
    write("Pull.request.yaml", request("https://shop.example/users?page=1", manyHeaders(12)));
    // A deleted request elsewhere with the same method and URL is never paired.
    const auto pairedAway = commit("rename and edit");

    const auto history = historyOf(Owner::request("Pull.request.yaml"));
    // Seven commits give four entries: the layout commit is dropped, and the walk stops at the
    // creating commit, before the older file of the same name.
    EXPECT_EQ(ids(history), (std::vector<std::string>{pairedAway, renamed, edited, created}));
    ASSERT_EQ(history.size(), 4u);
    EXPECT_TRUE(history[0].itemBefore && history[0].itemAfter);
    // The status is still git's own view, an addition, although the entry has a before state taken
    // from the paired deletion.
    EXPECT_EQ(history[0].file.status, CommitFile::Status::added);
    EXPECT_EQ(history[1].file.status, CommitFile::Status::renamed);
    EXPECT_TRUE(history[1].itemBefore && history[1].itemAfter);
    EXPECT_FALSE(history[3].itemBefore);
    EXPECT_TRUE(history[3].itemAfter);
}

TEST_F(V3HistoryTest, DeletionInAnotherFolderIsNotPaired)
{
    write("Admin/Get.request.yaml", request("https://shop.example/users"));
    write("Admin/.resources/definition.yaml", "$kind: shopFolder\n");
    commit("create");
    fs::remove(file("Admin/Get.request.yaml"));
    // Method and URL match the request deleted in this commit, but that one lay in Admin, so the
    // new file counts as created here.
    write("Pull.request.yaml", request("https://shop.example/users", manyHeaders(12)));
    const auto added = commit("moved elsewhere and edited");
    const auto history = historyOf(Owner::request("Pull.request.yaml"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].commit.id, added);
    EXPECT_FALSE(history[0].itemBefore);
}

TEST_F(V3HistoryTest, SavedMessagesBelongToTheirRequest)
{
    write("Live.request.yaml", "$kind: websocket-request\nurl: wss://shop.example/live\n");
    const auto created = commit("create");
    // The message is tied to its request by the folder name: Live.resources goes with
    // Live.request.yaml.
    write(".resources/Live.resources/messages/Ping.message.yaml", "$kind: websocket-message\nname: Ping\ncontent: hi\n");
    const auto message = commit("a saved message");
    write("Other.request.yaml", request("https://shop.example/other"));
    commit("another request");

    const auto history = historyOf(Owner::request("Live.request.yaml"));
    EXPECT_EQ(ids(history), (std::vector<std::string>{message, created}));
    ASSERT_EQ(history.size(), 2u);
    // The request file did not change in this commit, so the difference can come only from the
    // message being part of the item's data.
    EXPECT_NE(history[0].itemBefore, history[0].itemAfter);
    auto head = CollectionV3::committedData(Owner::request("Live.request.yaml"), shopFolder, "HEAD", "item-1", repository(), cancel);
    ASSERT_TRUE(head);
    EXPECT_NE(head->find("Ping"), std::string::npos);

    // The collection's history holds only its definition's commits.
    const auto collection = historyOf(Owner::collection());
    ASSERT_EQ(collection.size(), 1u);
    EXPECT_EQ(collection[0].commit.id, created);   // the commit that made the definition
}
