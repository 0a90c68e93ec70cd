/*
 * Checks how two versions of a collection file are broken down into changes of single items: first
 * on parsed collections, then on stored text, then along the commits of a real repository. The
 * JSON helpers build each version as text, and read parses one under the same path that the
 * stored-text test passes. The history tests write such texts to s/accounts.json, commit them and
 * ask for the entries of one item id. There the order of writes and commits is itself the test
 * data, since the expected entries are the commits that touched that item.
 */
#include "GitSandbox.h"

#include <TrevixKit/git/GitRepository.h>
#include <TrevixKit/merge/CollectionFileChanges.h>
#include <TrevixKit/model/CollectionFile.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using KtTest::GitSandbox;
using KelvorPlatform::CancelToken;
namespace fs = std::filesystem;

namespace {

// A Collection v2.1 file whose items are given as JSON.
std::string collectionFile(const std::string& items, const std::string& description = "")
{
    // The object is left open here: the optional description is appended after the last member,
    // and the return line supplies the closing brace.
    std::string info = R"({"name": "Accounts", "_postman_id": "c-1", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json")";
    // The text is spliced in as it is, so it has to be free of quotes and backslashes. An empty
    // one leaves the member out altogether.
    if (!description.empty())
        info += R"(, "description": ")" + description + "\"";
    return R"({"info": )" + info + R"(}, "item": [)" + items + "]}";
}

// The fixed ids let a test find the same request again after a move, a rename or an edit. Tests
// change copies through find and replace, so "Get user" and "users/1" must stay in this text:
// otherwise find gives npos and replace throws std::out_of_range.
const std::string getUser = R"({"id": "r-get", "name": "Get user", "request": {"method": "GET", "url": "https://x/users/1"}})";
const std::string listUsers = R"({"id": "r-list", "name": "List users", "request": {"method": "GET", "url": "https://x/users"}})";

// items is a ready comma-separated list of JSON objects, so a whole request or another folder can
// be passed in. An empty string gives a folder without children.
std::string folder(const std::string& id, const std::string& name, const std::string& items)
{
    return R"({"id": ")" + id + R"(", "name": ")" + name + R"(", "item": [)" + items + "]}";
}

Collection read(const std::string& text)
{
    return CollectionFile::read(text, "collections/accounts.json");
}

} // namespace

TEST(CollectionFileChanges, UnitsThatChanged)
{
    // Two absent versions are valid input and compare as equal.
    EXPECT_TRUE(CollectionFileChanges::changes(std::nullopt, std::nullopt).empty());
    // Sibling order alone is no change.
    EXPECT_TRUE(CollectionFileChanges::changes(read(collectionFile(getUser + "," + listUsers)),
                                               read(collectionFile(listUsers + "," + getUser)))
                    .empty());

    // A request moved into a folder with no other edit: the one move entry.
    const auto before = read(collectionFile(getUser + "," + folder("f-1", "Admin", "")));
    // The request text is the same, only its place differs. The folder exists on both sides and
    // gets no entry of its own although its children differ.
    const auto moved = read(collectionFile(folder("f-1", "Admin", getUser)));
    auto changes = CollectionFileChanges::changes(before, moved);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].id, "r-get");
    EXPECT_EQ(changes[0].kind, ItemChange::Kind::request);
    EXPECT_EQ(changes[0].method, "GET");
    EXPECT_FALSE(changes[0].isNew || changes[0].isGone);
    // A move is reported under the key "parent" with neither an old nor a new value, while a field
    // change such as "/name" carries both.
    EXPECT_EQ(changes[0].changes, (std::vector<FieldChange>{{"parent", "Moved", std::nullopt, std::nullopt, {}}}));

    // Moved and renamed: its field changes only.
    std::string renamed = getUser;
    renamed.replace(renamed.find("Get user"), 8, "Fetch user");
    changes = CollectionFileChanges::changes(before, read(collectionFile(folder("f-1", "Admin", renamed))));
    ASSERT_EQ(changes.size(), 1u);
    // The entry is titled with the newer name; the old one survives only as the first value of the
    // field change.
    EXPECT_EQ(changes[0].name, "Fetch user");
    EXPECT_EQ(changes[0].changes, (std::vector<FieldChange>{{"/name", "Name", "Get user", "Fetch user", {}}}));

    // A request edited inside a folder: the request only, since a folder's unit has no children.
    std::string edited = getUser;
    edited.replace(edited.find("users/1"), 7, "users/2");
    // The baseline is moved, not before: the request already sits in the folder there, which
    // leaves its url as the single difference.
    changes = CollectionFileChanges::changes(moved, read(collectionFile(folder("f-1", "Admin", edited))));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].id, "r-get");

    // The collection first, then after-items in tree order, then items gone.
    const auto wide = read(collectionFile(folder("f-2", "Empty", "") + R"(, {"id": "ws", "name": "Feed", "websocket": {"url": "wss://x"}})", "New"));
    // The description appears, a folder and a websocket item appear, and r-get disappears: 1 + 2 +
    // 1 gives the four entries.
    changes = CollectionFileChanges::changes(read(collectionFile(getUser)), wide);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].kind, ItemChange::Kind::collection);
    EXPECT_EQ(changes[0].id, wide.id);
    EXPECT_EQ(changes[0].name, "Accounts");
    EXPECT_EQ(changes[1].kind, ItemChange::Kind::folder);
    EXPECT_TRUE(changes[1].isNew);
    EXPECT_EQ(changes[2].kind, ItemChange::Kind::request);
    // A websocket item counts as a request but has no HTTP method, so the field is absent and not
    // an empty string.
    EXPECT_EQ(changes[2].method, std::nullopt);
    EXPECT_EQ(changes[3].id, "r-get");
    EXPECT_TRUE(changes[3].isGone);
    // A gone item exists only in the older version, so its name and method have to come from
    // there.
    EXPECT_EQ(changes[3].name, "Get user");
    EXPECT_EQ(changes[3].method, "GET");
}

// The two entry points treat unreadable text differently: itemChanges gives up with nullopt, while
// changesSince goes on as if nothing had been stored.
TEST(CollectionFileChanges, StoredVersions)
{
    // One unreadable side is enough. The older text parses, yet the result is nullopt and not a
    // list that shows its request as gone.
    EXPECT_EQ(CollectionFileChanges::itemChanges(collectionFile(getUser), std::string("{not json"), "collections/accounts.json",
                                                 std::nullopt),
              std::nullopt);
    // Items without stored ids are paired through the carried ids: one changed item.
    const std::string a = R"({"name": "Get user", "request": {"method": "GET", "url": "https://x/1"}})";
    // Only the method differs, and neither item has an id. Unpaired, they would come out as one
    // item gone and one new: two entries, where the test wants a single one that is not new.
    const std::string b = R"({"name": "Get user", "request": {"method": "POST", "url": "https://x/1"}})";
    auto changes = CollectionFileChanges::itemChanges(collectionFile(a), collectionFile(b), "collections/accounts.json", std::nullopt);
    ASSERT_TRUE(changes);
    ASSERT_EQ(changes->size(), 1u);
    EXPECT_FALSE((*changes)[0].isNew);
    // Unreadable stored bytes count as none: everything is new.
    const auto collection = read(collectionFile(getUser));
    auto since = CollectionFileChanges::changesSince(std::string("nope"), collection, "collections/accounts.json");
    // One entry is the collection itself, the other its only request.
    ASSERT_EQ(since.size(), 2u);
    EXPECT_TRUE(since[0].isNew && since[1].isNew);
    EXPECT_TRUE(CollectionFileChanges::changesSince(collectionFile(getUser), collection, "collections/accounts.json").empty());
}

namespace {

// The space is the subfolder s of the work tree, so history is asked for "accounts.json" while
// commits are made from the top.
class ItemHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { work = sandbox.makeRepository("work"); }
    // Opens the repository anew on each call, so nothing held by an earlier object carries over a
    // commit. The result of open is dereferenced unchecked; the tests create s before the first
    // call.
    GitRepository repository() { return *GitRepository::open(work / "s", sandbox.tool(), cancel); }
    std::string commit(const std::string& message) { return sandbox.commitAll(work, message); }
    void write(const std::string& text) { GitSandbox::write(work / "s/accounts.json", text); }

    GitSandbox sandbox;
    CancelToken cancel;
    fs::path work;
};

} // namespace

// Of four commits, the first lacks r-get and the third edits only the other request. The second
// and the fourth remain, newest first.
TEST_F(ItemHistoryTest, EntriesEndAtTheCreatingCommit)
{
    fs::create_directories(work / "s");
    write(collectionFile(listUsers));
    EXPECT_TRUE(repository().itemHistory("r-get", "accounts.json", read(collectionFile(listUsers)), 100, cancel).empty());
    commit("before the item");
    write(collectionFile(listUsers + "," + getUser));
    const auto created = commit("create");
    std::string otherEdited = listUsers;
    // The file changes in this commit while r-get keeps its text, so a history by file alone would
    // wrongly include it.
    otherEdited.replace(otherEdited.find("List users"), 10, "All users");
    write(collectionFile(otherEdited + "," + getUser));
    commit("another item");
    std::string edited = getUser;
    edited.replace(edited.find("users/1"), 7, "users/9");
    write(collectionFile(otherEdited + "," + edited));
    const auto newest = commit("edit");

    const auto current = read(collectionFile(otherEdited + "," + edited));
    const auto history = repository().itemHistory("r-get", "accounts.json", current, 100, cancel);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].commit.id, newest);
    EXPECT_TRUE(history[0].itemBefore && history[0].itemAfter);
    EXPECT_EQ(history[0].file.path, "accounts.json");
    EXPECT_EQ(history[1].commit.id, created);
    EXPECT_FALSE(history[1].itemBefore);
    // Compared byte for byte with the item as it was created: the entry must hold the url ending
    // in users/1, not the current users/9.
    EXPECT_EQ(std::string(history[1].itemAfter->begin(), history[1].itemAfter->end()),
              *CollectionFileChanges::itemData(*read(collectionFile(listUsers + "," + getUser)).item("r-get")));
}

TEST_F(ItemHistoryTest, RootCommitAndDeletedFile)
{
    const auto current = read(collectionFile(getUser));
    // No commit yet: empty, without a log run failing on the missing HEAD.
    fs::create_directories(work / "s");
    EXPECT_TRUE(repository().itemHistory("r-get", "accounts.json", current, 100, cancel).empty());
    write(collectionFile(getUser));
    const auto root = commit("root");
    auto history = repository().itemHistory("r-get", "accounts.json", current, 100, cancel);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].commit.id, root);
    EXPECT_FALSE(history[0].itemBefore);
    // A root commit has no parent to compare with, so the file counts as added and the item has no
    // earlier data.
    EXPECT_EQ(history[0].file.status, CommitFile::Status::added);

    fs::remove(work / "s/accounts.json");
    commit("delete");
    // Two commits have touched the file and current still holds the item, yet the result is empty
    // once the file is gone from both HEAD and the work tree.
    EXPECT_TRUE(repository().itemHistory("r-get", "accounts.json", current, 100, cancel).empty());
}
