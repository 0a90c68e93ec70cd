// Which item a path of a Collection v3 folder belongs to, renames from git's status, items
// carried between collections, and one unit taken back from disk.
#include "RepoFilesSupport.h"
#include "WorkspaceFilesSupport.h"

#include <TrevixKit/git/GitStatus.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace TrevixKit;
using namespace TrevixKit::Testing;
using FileUnit = WorkspaceFiles::FileUnit;

namespace {

// Rebuilds the id expected for an item of a collection folder: a stable id over "v3:", the folder,
// a NUL byte and the item's path. The NUL comes from std::string(1, '\0') because a "\0" literal
// would append nothing, and it keeps the folder apart from the path. A folder's path ends in a
// slash ("Users/"), a request's is its file name.
std::string v3ID(const std::string& folder, const std::string& itemPath)
{
    return SpaceLayout::stableID("v3:" + folder + std::string(1, '\0') + itemPath);
}

// git's own view of the work tree's changes, untracked files one by one.
std::vector<GitChange> gitChanges(const TeamSpace& space)
{
    // With -z git ends each record with NUL and leaves paths unquoted, so names with spaces such
    // as "Get user" arrive whole. Without --untracked-files=all a new folder would be listed as
    // one entry, and its files could not be paired one by one.
    const std::string output = space.git({"status", "--porcelain=v2", "-z", "--branch", "--untracked-files=all"});
    std::vector<std::string> fields;
    std::string field;
    for (const char c : output) {
        // A field is stored when its NUL arrives, so text after the last NUL would be dropped; -z
        // output ends in one.
        if (c == '\0') {
            fields.push_back(field);
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    return GitStatus::parse(fields, "").changes;
}

} // namespace

TEST(RepoFilesLookups, PathsInsideCollectionFolders)
{
    TeamSpace space;
    space.write("orders.json", ordersJSON);
    space.writeShop("Shop");
    fs::create_directories(space.local());
    // Maps a folder to its former item paths and their ids. The old path below therefore resolves
    // to "moved-id" instead of an id derived from the path.
    KtTest::GitSandbox::write(space.local() / "former-paths.json", R"({"Shop": {"Users/Old name.request.yaml": "moved-id"}})");
    RepoFiles files = space.open({"orders.json", "Shop"});
    // The same lookup succeeds further down, once units() has run, so the order of these calls
    // matters.
    EXPECT_FALSE(files.v3Owner(SpaceLayout::stableID("file:Shop")));   // no read on demand

    // Eight paths go in and six come out. orders.json is chosen but is no collection folder, and
    // "elsewhere/Shop/..." has Shop only further along, so a path is matched from the root of the
    // space and not by a folder name inside it.
    const auto units = files.units({"Shop/.resources/definition.yaml", "Shop/Users/.resources/definition.yaml",
                                    "Shop/Users/.resources/Get user.resources/messages/hello.yaml",
                                    "Shop/Users/New.request.yaml", "Shop/Users/Old name.request.yaml", "Shop/notes.md",
                                    "orders.json", "elsewhere/Shop/Ping.request.yaml"});
    const std::string shop = SpaceLayout::stableID("file:Shop");
    // The message file under "Users/.resources/Get user.resources/" counts as part of this
    // request: its owner is found by leaving out ".resources" and putting ".request.yaml" in place
    // of ".resources" at the end of the name.
    const std::string getUser = v3ID("Shop", "Users/Get user.request.yaml");
    // Each unit holds its kind, its own id and the id of its collection; for the collection itself
    // the two ids are equal. A file that belongs to no item, like notes.md, has its own path as
    // id.
    const std::map<std::string, FileUnit> expected = {
        {"Shop/.resources/definition.yaml", {FileUnit::Kind::collection, shop, shop}},
        {"Shop/Users/.resources/definition.yaml", {FileUnit::Kind::folder, v3ID("Shop", "Users/"), shop}},
        {"Shop/Users/.resources/Get user.resources/messages/hello.yaml", {FileUnit::Kind::request, getUser, shop}},
        {"Shop/Users/New.request.yaml", {FileUnit::Kind::request, v3ID("Shop", "Users/New.request.yaml"), shop}},
        {"Shop/Users/Old name.request.yaml", {FileUnit::Kind::request, "moved-id", shop}},
        {"Shop/notes.md", {FileUnit::Kind::other, "Shop/notes.md", shop}},
    };
    EXPECT_EQ(units, expected);

    EXPECT_TRUE(files.hasV3Folder());
    EXPECT_EQ(files.v3Owner(shop), std::pair(std::string("Shop"), CollectionV3::Owner::collection()));
    EXPECT_EQ(files.v3Owner(v3ID("Shop", "Users/")), std::pair(std::string("Shop"), CollectionV3::Owner::folder("Users/")));
    EXPECT_EQ(files.v3Owner(getUser), std::pair(std::string("Shop"), CollectionV3::Owner::request("Users/Get user.request.yaml")));
    // The id form of an item in a JSON file: file path, NUL, item name. The left side must be a
    // std::string for the '\0' to be appended as a character. v3Owner gives nothing for it, since
    // it answers for collection folders.
    const std::string listID = SpaceLayout::stableID(std::string("file:orders.json") + '\0' + "List");
    EXPECT_FALSE(files.v3Owner(listID));
    EXPECT_FALSE(space.open({"orders.json", "env.yaml"}).hasV3Folder());
}

TEST(RepoFilesLookups, RenamesFromGitStatusPairItemFilesAndResources)
{
    TeamSpace space;
    space.writeShop("Shop");
    space.write("Shop/Users/.resources/Get user.resources/a.yaml", "a\n");
    // The old paths must be committed, or git would have nothing to report as deleted after the
    // renames below.
    space.commitAll();
    RepoFiles files = space.open({"Shop"});
    const std::string getUser = v3ID("Shop", "Users/Get user.request.yaml");
    // As a save that renamed the request would leave them: the new path known, the old one former.
    fs::rename(space.root() / "Shop/Users/Get user.request.yaml", space.root() / "Shop/Users/Fetch user.request.yaml");
    // Both renames happen in the work tree with nothing staged, so git reports deleted old paths
    // and untracked new ones, not renames. The pairing has to come from the two local maps.
    fs::rename(space.root() / "Shop/Users/.resources/Get user.resources", space.root() / "Shop/Users/.resources/Fetch user.resources");
    // A file with no earlier version: it must not show up among the renames.
    space.write("Shop/Users/.resources/Fetch user.resources/b.yaml", "b\n");
    fs::create_directories(space.local());
    // The former path and, in ids.json, the new path lead to the same id, which is what ties them
    // together. The id is still the one derived from the old name, as an id outlives a rename.
    KtTest::GitSandbox::write(space.local() / "former-paths.json", R"({"Shop": {"Users/Get user.request.yaml": ")" + getUser + R"("}})");
    KtTest::GitSandbox::write(space.local() / "ids.json", R"({"Shop": {"Users/Fetch user.request.yaml": ")" + getUser + R"("}})");
    files = space.open({"Shop"});

    const auto renamed = files.renamedFiles(gitChanges(space));
    // Keys are new paths, values old ones. a.yaml is paired because its request was renamed and
    // the rest of its path stayed the same.
    EXPECT_EQ(renamed, (RepoFiles::StringMap {
                           {"Shop/Users/Fetch user.request.yaml", "Shop/Users/Get user.request.yaml"},
                           {"Shop/Users/.resources/Fetch user.resources/a.yaml", "Shop/Users/.resources/Get user.resources/a.yaml"},
                       }));
}

TEST(RepoFilesCarries, AnItemMovedBetweenFilesKeepsItsUnknownMembersOnce)
{
    TeamSpace space;
    space.write("orders.json", ordersJSON);
    space.write("other.json", R"({"info": {"_postman_id": "other-id", "name": "Other", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}, "item": []})"
                              "\n");
    RepoFiles files = space.open({"orders.json", "other.json"});
    files.markRead();
    const auto parsed = files.read(files.diskSnapshot(), {});
    Collection orders = *collectionNamed(parsed.collections, "Orders");
    Collection other = *collectionNamed(parsed.collections, "Other");
    // A copy, not a reference, because the item is erased from orders further down and is still
    // needed to build the moved one.
    const Item list = orders.items.at(0);

    // Moved twice before a save: one carry, under the id it has now.
    files.carryMovedItem(list.id, "orders-id", {{list.id, "moved-1"}});
    // The second argument is the collection the item leaves, the map leads from old ids to new
    // ones. This call finds the carry kept under "moved-1" and files it under "moved-2", renaming
    // the item inside its base too, instead of adding a second carry.
    files.carryMovedItem("moved-1", "other-id", {{"moved-1", "moved-2"}});
    EXPECT_EQ(files.carries().size(), 1U);
    ASSERT_TRUE(files.carries().contains("moved-2"));
    EXPECT_TRUE(files.carries().at("moved-2").base.containsItem("moved-2"));

    Item moved = list;
    moved.id = "moved-2";
    other.items.push_back(moved);
    orders.items.erase(orders.items.begin());
    // Orders is saved first, so the note is gone from orders.json before other.json is written. It
    // can reach other.json only from what was kept in memory.
    files.save(orders);
    files.save(other);
    EXPECT_TRUE(files.carries().empty());
    const std::string written = space.read("other.json");
    EXPECT_NE(written.find("\"x-team-note\""), std::string::npos) << written;
    // First and last position being equal means the note occurs once. Both would also be equal if
    // it were absent, which the check before rules out.
    EXPECT_EQ(written.find("\"x-team-note\""), written.rfind("\"x-team-note\""));
    EXPECT_EQ(space.read("orders.json").find("x-team-note"), std::string::npos);
}

TEST(RepoFilesCarries, CollectionFolderItemsCarryTheirFilesFromDisk)
{
    TeamSpace space;
    space.writeShop("Shop");
    space.write("Shop/Users/.resources/Get user.resources/messages/hello.yaml", "text: hi\n");
    RepoFiles files = space.open({"Shop"});
    files.markRead();
    files.read(files.diskSnapshot(), {});
    // Saved by another tool after the read.
    space.write("Shop/Users/.resources/Get user.resources/messages/later.yaml", "text: later\n");
    const std::string shop = SpaceLayout::stableID("file:Shop");
    const std::string getUser = v3ID("Shop", "Users/Get user.request.yaml");
    // An empty id map means the item keeps its id, so the carry is found under getUser.
    files.carryMovedItem(getUser, shop, {});
    const auto& carry = files.v3Carries().at(getUser);
    // The folder inside the collection that held the item; for an item at the top, like Users
    // below, it is empty.
    EXPECT_EQ(carry.dir, "Users");
    std::set<std::string> paths;
    for (const auto& [path, bytes] : carry.files)
        paths.insert(path);
    // later.yaml was written after the read, so its presence shows that the carry takes its files
    // from disk at the time of the call.
    EXPECT_EQ(paths, (std::set<std::string> {"Users/Get user.request.yaml", "Users/.resources/Get user.resources/messages/hello.yaml",
                                             "Users/.resources/Get user.resources/messages/later.yaml"}));

    const std::string users = v3ID("Shop", "Users/");
    // Moving a folder gives new ids to the folder and to the request in it, so the map names both.
    files.carryMovedItem(users, shop, {{users, "new-users"}, {getUser, "new-get"}});
    const auto& folderCarry = files.v3Carries().at("new-users");
    EXPECT_EQ(folderCarry.dir, "");
    EXPECT_EQ(folderCarry.item.id, "new-users");
    // From new id to old path. A folder is written here without the closing slash that its id is
    // derived from.
    EXPECT_EQ(folderCarry.paths, (RepoFiles::StringMap {{"new-get", "Users/Get user.request.yaml"}, {"new-users", "Users"}}));
    EXPECT_TRUE(folderCarry.files.contains("Users/.resources/definition.yaml"));
}

TEST(RepoFilesCarries, ReadingAFolderNeverFollowsLinks)
{
    TeamSpace space;
    const fs::path outside = space.sandbox().root() / "outside";
    KtTest::GitSandbox::write(outside / "secret.txt", "outside\n");
    space.write("folder/.hidden/a.txt", "a\n");
    // Both links have a real target, so they are left out for being links and not for being
    // broken. The hidden folder beside them is read like any other.
    fs::create_directory_symlink(outside, space.root() / "folder/link");
    fs::create_symlink(outside / "secret.txt", space.root() / "folder/file-link");
    const auto files = RepoFiles::readFolder(space.root() / "folder");
    EXPECT_EQ(files, (CollectionV3::FolderFiles {{".hidden/a.txt", "a\n"}}));
    EXPECT_TRUE(RepoFiles::readFolder(space.root() / "missing").empty());
    // A path matches when it equals the prefix or continues it after a slash: "A" and "A/x" are
    // kept, "AB/y" is not. The optional last argument names a second prefix, which brings in
    // "R/z".
    EXPECT_EQ(RepoFiles::filesUnder({{"A/x", "1"}, {"A", "2"}, {"AB/y", "3"}, {"R/z", "4"}}, "A", std::string("R")),
              (CollectionV3::FolderFiles {{"A/x", "1"}, {"A", "2"}, {"R/z", "4"}}));
}

TEST(RepoFilesDiskVersions, OneUnitTakenBackFromDisk)
{
    // Both versions use the id "c" and share "f" and "a", since units are matched by id and not by
    // name. "gone-here" exists only on disk, "new" and "only-mine" only in mine.
    Collection disk("Disk name", {folder("f", "F on disk", {request("a", "A on disk")}), request("gone-here", "Deleted here")}, "c");
    disk.description = "from disk";
    Collection mine("My name", {folder("f", "F renamed", {request("a", "A"), request("new", "New here")}), request("only-mine", "Mine")}, "c");

    // The collection's own id takes back its name and description and leaves the items alone.
    const Collection settings = RepoFiles::revertingUnit("c", mine, disk);
    EXPECT_EQ(settings.name, "Disk name");
    EXPECT_EQ(settings.description, "from disk");
    EXPECT_EQ(settings.items, mine.items);

    // A folder takes back its own fields, not its children: "A" does not become "A on disk", and
    // "New here" stays.
    const Collection folderBack = RepoFiles::revertingUnit("f", mine, disk);
    EXPECT_EQ(folderBack.items[0].name, "F on disk");
    EXPECT_EQ(names(*folderBack.items[0].children), (std::vector<std::string> {"A", "New here"}));

    // A unit that exists only on disk is put back, here at the end of the top level. In the next
    // case "a" returns into "f", the parent it has on disk.
    const Collection restored = RepoFiles::revertingUnit("gone-here", mine, disk);
    EXPECT_EQ(names(restored.items), (std::vector<std::string> {"F renamed", "Mine", "Deleted here"}));
    const Collection nested = RepoFiles::revertingUnit("a", Collection("My name", {folder("f", "F", {})}, "c"), disk);
    EXPECT_EQ(names(*nested.items[0].children), (std::vector<std::string> {"A on disk"}));

    // A unit the disk does not have is taken out, as going back to the disk's version means it is
    // absent.
    const Collection removed = RepoFiles::revertingUnit("only-mine", mine, disk);
    EXPECT_EQ(names(removed.items), (std::vector<std::string> {"F renamed"}));
}
