// The repository store: its local maps, recognising files, and full reads with stable ids.
#include "RepoFilesSupport.h"

#include <TrevixKit/model/Collection.h>
#include <platform/Files.h>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace TrevixKit;
using namespace TrevixKit::Testing;

namespace {

// Finds the entry for one path, or nullptr when the path was not reported. The pointer leads into
// the caller's list, so it is valid only as long as that list is left unchanged.
const BrokenFile* brokenAt(const std::vector<BrokenFile>& broken, const std::string& path)
{
    for (const auto& file : broken)
        if (file.path == path)
            return &file;
    return nullptr;
}

} // namespace

TEST(RepoFilesLocalMaps, MissingOrDamagedFilesLeaveEmptyMapsAndAReadRepairsThem)
{
    TeamSpace space;
    {
        const RepoFiles empty = space.open({"orders.json"});
        EXPECT_TRUE(empty.fileIDs().empty());
        EXPECT_TRUE(empty.remembered().empty());
        EXPECT_FALSE(empty.baseCollection("orders-id"));   // nothing read before a read
    }
    fs::create_directories(space.local());
    // Both files are valid JSON of the wrong shape: an array where an object is needed, and a
    // number where an id string is needed. Each must leave its map empty instead of failing the
    // open.
    KtTest::GitSandbox::write(space.local() / "file-ids.json", R"(["orders.json"])");
    KtTest::GitSandbox::write(space.local() / "ids.json", R"({"orders.json": {"List": 3}})");
    space.write("orders.json", ordersJSON);
    RepoFiles files = space.open({"orders.json"});
    EXPECT_TRUE(files.fileIDs().empty());
    EXPECT_TRUE(files.remembered().empty());
    // The read gives orders.json its id and writes file-ids.json again, replacing the damaged
    // content.
    files.read(files.diskSnapshot(), {});
    EXPECT_EQ(KtTest::GitSandbox::read(space.local() / "file-ids.json"), R"({"orders.json":"orders-id"})");
}

TEST(RepoFilesLocalMaps, BaseLookupsTellCollectionsFromEnvironments)
{
    TeamSpace space;
    space.write("orders.json", ordersJSON);
    space.write("dev.json", devJSON);
    RepoFiles files = space.open({"orders.json", "dev.json"});
    files.read(files.diskSnapshot(), {});
    // An id of the other kind gives nothing, so a caller can ask both lookups to learn what an id
    // belongs to.
    EXPECT_FALSE(files.baseCollection("env-dev"));
    ASSERT_TRUE(files.baseEnvironment("env-dev"));
    EXPECT_EQ(files.baseEnvironment("env-dev")->name, "Dev");
    ASSERT_TRUE(files.baseCollection("orders-id"));
    EXPECT_EQ(files.baseCollection("orders-id")->name, "Orders");
    // A path that was not read has no contents; for one that was, the text comes back exactly as
    // it is on disk.
    EXPECT_FALSE(files.contents("missing.json"));
    EXPECT_EQ(files.contents("dev.json"), devJSON);
}

TEST(RepoFilesRecognition, CollectionFolders)
{
    // A folder counts as a collection when it holds a request file outside ".resources", or a
    // definition in the ".resources" at its own top. A request-like name inside ".resources" is
    // not enough, and "Users/.resources/definition.yaml" speaks for the subfolder Users, not for
    // the folder being tested.
    const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
        {{"Users/Get user.request.yaml"}, true},
        {{".resources/definition.yaml"}, true},
        {{".resources/x.request.yaml"}, false},
        {{"Users/.resources/definition.yaml"}, false},
        {{"notes.md", "a.yaml"}, false},
    };
    for (const auto& [paths, expected] : cases)
        EXPECT_EQ(RepoFiles::isV3Folder(paths), expected) << paths.front();
}

TEST(RepoFilesRecognition, NewCollectionFolderNames)
{
    TeamSpace space;
    // This folder is on disk but not chosen, while "my api" below is chosen but not written.
    // Between them they show that a new name must be free in both places.
    space.write("postman/collections/Untitled/.resources/definition.yaml", "$kind: collection\n");
    struct Case {
        std::string name;
        std::optional<std::string> near;
        std::string expected;
    };
    // Without a neighbour the folder goes into "postman/collections"; with one it goes beside it,
    // so "api" at the top gives "Shop" and "team/postman/collections/Old" gives
    // "team/postman/collections/Shop". A leading dot becomes a dash, an empty name becomes
    // "Untitled", and a taken name gets "-1".
    const std::vector<Case> cases = {
        {"My API", std::nullopt, "postman/collections/My API-1"},   // "my api" is chosen: case is ignored
        {".hidden", std::nullopt, "postman/collections/-hidden"},
        {"", std::nullopt, "postman/collections/Untitled-1"},         // "Untitled" exists on disk
        {"Shop", std::string("api"), "Shop"},                          // beside a top-level folder
        {"Shop", std::string("team/postman/collections/Old"), "team/postman/collections/Shop"},
    };
    const RepoFiles files = space.open({"postman/collections/my api"});
    for (const auto& test : cases)
        EXPECT_EQ(files.newV3FolderPath(test.name, test.near), test.expected) << test.name;
}

TEST(RepoFilesRecognition, OnlyTheFirstGlobalsPathIsTheGlobals)
{
    TeamSpace space;
    space.write("postman/globals/workspace.globals.yaml", globalsYAML);
    space.write("team/postman/globals/workspace.globals.yaml", globalsYAML);
    // orders.json is chosen but was not written, which is why it is expected as missing at the
    // end.
    RepoFiles files = space.open({"orders.json", "postman/globals/workspace.globals.yaml", "team/postman/globals/workspace.globals.yaml"});
    EXPECT_EQ(files.globalsPath(), "postman/globals/workspace.globals.yaml");
    const auto parsed = files.read(files.diskSnapshot(), {});
    ASSERT_TRUE(parsed.globals);
    // The globals have a fixed id, not one derived from their path.
    EXPECT_EQ(parsed.globals->id, "globals");
    EXPECT_EQ(parsed.globals->name, "Team globals");
    // The second globals file is passed over without being reported as broken.
    EXPECT_FALSE(brokenAt(parsed.broken, "team/postman/globals/workspace.globals.yaml"));
    EXPECT_TRUE(brokenAt(parsed.broken, "orders.json")->isMissing);
}

TEST(RepoFilesRecognition, ListHelpers)
{
    Unit a;
    a.id = "a";
    Unit b;
    b.id = "b";
    b.parentID = "f";
    Unit c;
    c.id = "c";
    c.parentID = "f";
    // Units without a parent are grouped under the empty string, so "a" is found at "".
    const auto grouped = RepoFiles::unitsByParent({c, a, b});
    ASSERT_EQ(grouped.at("f").size(), 2U);
    EXPECT_EQ(grouped.at("f")[0].id, "c");   // input order kept
    EXPECT_EQ(grouped.at("").front().id, "a");

    // The second argument names the ids that are folders. Their paths get a closing slash, so "A"
    // becomes "A/", while the request's path stays as it is.
    const auto paths = RepoFiles::itemFilePaths({{"r", "A/r.request.yaml"}, {"f", "A"}}, {"f"});
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), (std::set<std::string> {"A/", "A/r.request.yaml"}));
    // Only keys found in the second map change: "old" becomes "new", "same" stays, and the values
    // are untouched.
    const auto renamed = RepoFiles::renamingKeys({{"old", "x"}, {"same", "y"}}, {{"old", "new"}});
    EXPECT_EQ(renamed, (std::vector<std::pair<std::string, std::string>> {{"new", "x"}, {"same", "y"}}));
}

TEST(RepoFilesReading, CopiedFilesGetTheirOwnIdsThatLastAcrossLaunches)
{
    TeamSpace space;
    space.write("a/orders.json", ordersJSON);
    space.write("b/orders copy.json", ordersJSON);   // same _postman_id
    const std::vector<std::string> chosen = {"a/orders.json", "b/orders copy.json"};
    std::string copyID;
    {
        // The inner scope ends this object before the relaunch, so the second one can know the ids
        // only from what was left on disk.
        RepoFiles files = space.open(chosen);
        const auto parsed = files.read(files.diskSnapshot(), {});
        ASSERT_EQ(parsed.collections.size(), 2U);
        EXPECT_EQ(parsed.collections[0].id, "orders-id");
        copyID = parsed.collections[1].id;
        // The first path chosen keeps the id written in the file. The copy holds the same id, so
        // it gets one derived from its path.
        EXPECT_EQ(copyID, SpaceLayout::stableID("file:b/orders copy.json"));
    }
    // Relaunch with the copy chosen first: each file keeps the id it had.
    RepoFiles files = space.open({"b/orders copy.json", "a/orders.json"});
    // Without the remembered ids the copy, now first in the list, would take "orders-id" and the
    // two collections would swap identities.
    const auto parsed = files.read(files.diskSnapshot(), {});
    ASSERT_EQ(parsed.collections.size(), 2U);
    EXPECT_EQ(parsed.collections[0].id, copyID);
    EXPECT_EQ(parsed.collections[1].id, "orders-id");
}

TEST(RepoFilesReading, TwoPathsHintedTheSameIdAndAMissingFileKeepsItsId)
{
    TeamSpace space;
    fs::create_directories(space.local());
    // One id is remembered for two paths, though two open files must not share an id.
    KtTest::GitSandbox::write(space.local() / "file-ids.json", R"({"one.json": "shared", "two.json": "shared"})");
    space.write("one.json", devJSON);
    space.write("two.json", devJSON);
    {
        RepoFiles files = space.open({"one.json", "two.json"});
        const auto parsed = files.read(files.diskSnapshot(), {});
        ASSERT_EQ(parsed.environments.size(), 2U);
        // The remembered id wins over the one inside the file, "env-dev". The first path gets
        // "shared"; the second finds it taken and falls back to an id derived from its path.
        EXPECT_EQ(parsed.environments[0].id, "shared");
        EXPECT_EQ(parsed.environments[1].id, SpaceLayout::stableID("file:two.json"));
    }
    space.remove("two.json");
    RepoFiles files = space.open({"one.json", "two.json"});
    auto parsed = files.read(files.diskSnapshot(), {});
    const BrokenFile* missing = brokenAt(parsed.broken, "two.json");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->isMissing);
    // With the file gone there is no content to judge by, and the kind is given as collection
    // although the file held an environment.
    EXPECT_EQ(missing->kind, BrokenFile::Kind::collection);
    // The path is still chosen, so its id stays on record while the file is away and is there
    // again when the file returns.
    EXPECT_EQ(files.fileIDs().at("two.json"), SpaceLayout::stableID("file:two.json"));
    space.write("two.json", devJSON);
    // This replaces the list that missing points into, so missing must not be used from here on.
    parsed = files.read(files.diskSnapshot(), {});
    EXPECT_EQ(parsed.environments.at(1).id, SpaceLayout::stableID("file:two.json"));
}

TEST(RepoFilesReading, AFileNoLongerChosenLeavesTheIdFile)
{
    TeamSpace space;
    space.write("orders.json", ordersJSON);
    space.write("dev.json", devJSON);
    {
        RepoFiles files = space.open({"orders.json", "dev.json"});
        files.read(files.diskSnapshot(), {});
        EXPECT_EQ(files.fileIDs().size(), 2U);
    }
    RepoFiles files = space.open({"orders.json"});
    files.read(files.diskSnapshot(), {});
    // dev.json is still on disk. Its entry goes because the path is no longer chosen, so the id
    // file follows the choice and not the disk.
    EXPECT_EQ(KtTest::GitSandbox::read(space.local() / "file-ids.json"), R"({"orders.json":"orders-id"})");
}

TEST(RepoFilesReading, ReadingTwiceWithoutChangesWritesTheIdFileOnce)
{
    TeamSpace space;
    space.write("orders.json", ordersJSON);
    space.writeShop("postman/collections/Shop");
    RepoFiles files = space.open({"orders.json", "postman/collections/Shop"});
    const auto first = files.read(files.diskSnapshot(), {});
    const auto written = stamp(space.local() / "file-ids.json");
    const auto second = files.read(files.diskSnapshot(), {});
    // The second read finds the same ids and leaves the file alone, so reading does not by itself
    // cause a write.
    EXPECT_EQ(stamp(space.local() / "file-ids.json"), written);
    ASSERT_EQ(first.collections.size(), 2U);
    ASSERT_EQ(second.collections.size(), 2U);
    // Whole collections are compared, so the ids of the items must be the same in both reads too.
    EXPECT_EQ(first.collections, second.collections);
    EXPECT_TRUE(files.v3().contains(second.collections[1].id));
}

TEST(RepoFilesReading, BrokenFilesByKind)
{
    TeamSpace space;
    // The schema marks this file as a collection, so the number 5 in place of an item makes it a
    // broken collection and not a file of unknown kind.
    space.write("old.json", R"({"info": {"name": "Old", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}, "item": [5]})");
    // It has an info object like a collection, but no schema in it. The rows with keys decide, and
    // it is read as an environment.
    space.write("info-values.json", R"({"info": {"name": "x"}, "name": "Shared", "values": [{"key": "a", "value": "1"}]})");
    space.write("note.json", "<<<<<<< HEAD\n{}\n=======\n[]\n>>>>>>> theirs\n");
    // The YAML cannot be parsed, so the kind has to come from the file name, and "Environment"
    // with a capital E still counts.
    space.write("envs/Orders.Environment.yaml", "values: [unclosed\n");
    space.write("empty-folder/readme.md", "no collection here\n");
    RepoFiles files = space.open({"old.json", "info-values.json", "note.json", "envs/Orders.Environment.yaml", "empty-folder"});
    const auto parsed = files.read(files.diskSnapshot(), {});

    const BrokenFile* old = brokenAt(parsed.broken, "old.json");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->kind, BrokenFile::Kind::collection);
    ASSERT_TRUE(old->problem);
    // The message uses the typographic apostrophe, so the search text must have it too; a plain
    // one would not match.
    EXPECT_NE(old->problem->find("can\u2019t be read"), std::string::npos) << *old->problem;

    ASSERT_EQ(parsed.environments.size(), 1U);   // info without a schema, rows with keys
    EXPECT_EQ(parsed.environments[0].name, "Shared");

    const BrokenFile* note = brokenAt(parsed.broken, "note.json");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->hasConflictMarkers);
    // A broken file is named after its file name without the last ending: "note.json" gives
    // "note", and "Orders.Environment.yaml" below gives "Orders.Environment".
    EXPECT_EQ(note->name, "note");

    const BrokenFile* environment = brokenAt(parsed.broken, "envs/Orders.Environment.yaml");
    ASSERT_TRUE(environment);
    EXPECT_EQ(environment->kind, BrokenFile::Kind::environment);
    EXPECT_EQ(environment->name, "Orders.Environment");

    const BrokenFile* folder = brokenAt(parsed.broken, "empty-folder");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->name, "empty-folder");
    // The folder exists but has nothing that makes it a collection, which is reported differently
    // from a path that is gone.
    EXPECT_FALSE(folder->isMissing);
    // Of the five chosen paths only info-values.json could be read.
    EXPECT_EQ(files.known().size(), 1U);   // broken paths keep no entry
}

TEST(RepoFilesReading, RememberedIdsReachV3ItemsTheirPathsAndBrokenFiles)
{
    TeamSpace space;
    space.writeShop("Shop");
    // The bracket left open makes this one request unreadable; the rest of the folder must still
    // load.
    space.write("Shop/Users/Broken.request.yaml", "$kind: http-request\nurl: [unclosed\n");
    fs::create_directories(space.local());
    // Keys are paths inside the collection folder, and the one for a folder ends in a slash.
    KtTest::GitSandbox::write(space.local() / "ids.json",
                              R"({"Shop": {"Users/": "users-id", "Users/Get user.request.yaml": "get-user-id"}})");
    RepoFiles files = space.open({"Shop"});
    const auto parsed = files.read(files.diskSnapshot(), {});
    ASSERT_EQ(parsed.collections.size(), 1U);
    const Collection& shop = parsed.collections[0];
    EXPECT_EQ(shop.id, SpaceLayout::stableID("file:Shop"));
    const Item* users = shop.item("users-id");
    ASSERT_TRUE(users);
    ASSERT_TRUE(users->children);
    EXPECT_TRUE(shop.item("get-user-id"));
    // Leads the other way, from id to path, and gives the folder as "Users" without the slash that
    // its key in ids.json has.
    const auto& itemPaths = files.known().at("Shop").itemPaths;
    EXPECT_EQ(itemPaths.at("users-id"), "Users");
    EXPECT_EQ(itemPaths.at("get-user-id"), "Users/Get user.request.yaml");
    const BrokenFile* broken = brokenAt(parsed.broken, "Shop/Users/Broken.request.yaml");
    ASSERT_TRUE(broken);
    // A broken request still names its parent and its collection, with the remembered id of Users
    // and not a derived one, so it can be shown where it belongs.
    EXPECT_EQ(broken->parentID, "users-id");
    EXPECT_EQ(broken->collectionID, shop.id);
}

TEST(RepoFilesReading, LinksAreNeverFollowed)
{
    TeamSpace space;
    const fs::path outside = space.sandbox().root() / "outside";
    KtTest::GitSandbox::write(outside / "orders.json", ordersJSON);
    KtTest::GitSandbox::write(outside / "Shop/Ping.request.yaml", "$kind: http-request\nurl: https://x\n");
    // A link in the middle of a path: "linked/orders.json" ends in a regular file, but the way to
    // it goes through a linked folder. The next link is itself the last part of the path.
    fs::create_directory_symlink(outside, space.root() / "linked");
    fs::create_symlink(outside / "orders.json", space.root() / "orders.json");
    space.write("Shop/Ping.request.yaml", "$kind: http-request\nurl: https://shop.example/ping\n");
    fs::create_symlink(outside / "orders.json", space.root() / "Shop/Linked.request.yaml");

    RepoFiles files = space.open({"orders.json", "linked/orders.json", "linked/Shop", "Shop"});
    const auto parsed = files.read(files.diskSnapshot(), {});
    ASSERT_EQ(parsed.collections.size(), 1U);   // only the real folder
    EXPECT_EQ(parsed.collections[0].items.size(), 1U);
    for (const std::string path : {"orders.json", "linked/orders.json", "linked/Shop"}) {
        const BrokenFile* broken = brokenAt(parsed.broken, path);
        ASSERT_TRUE(broken) << path;
        // The targets exist, so these paths are refused and not reported as missing.
        EXPECT_FALSE(broken->isMissing) << path;
        ASSERT_TRUE(broken->problem) << path;
        EXPECT_NE(broken->problem->find("leads outside"), std::string::npos) << *broken->problem;
    }
    // A link inside a chosen folder is reported under its own path, and the folder around it is
    // still read with its one real request.
    EXPECT_TRUE(brokenAt(parsed.broken, "Shop/Linked.request.yaml"));
}

TEST(RepoFilesReading, ACopyOfAFolderThatAKillCutShortIsRemovedWhenTheSpaceIsRead)
{
    TeamSpace space;
    space.write("postman/collections/Shop/.resources/definition.yaml", "$kind: collection\n");
    // Where a copy of Shop was being built beside it when the process was killed; and a
    // folder of the same look that is not ours (no id after the prefix) stays.
    const std::string cut = "postman/collections/.kelvortrevix-copy-0d7bd4a6-3c52-4e2b-9a43-5f9f2c1f3b10";
    space.write(cut + "/.resources/definition.yaml", "$kind: collection\n");
    space.write("postman/collections/.kelvortrevix-copy-mine/notes.txt", "kept\n");
    // Only Shop is chosen. The leftover copy is found because it lies beside it, in the same
    // parent folder.
    RepoFiles files = space.open({"postman/collections/Shop"});
    const auto parsed = files.read(files.diskSnapshot(), {});
    EXPECT_EQ(parsed.collections.size(), 1U);
    EXPECT_FALSE(fs::exists(space.root() / cut));
    EXPECT_TRUE(fs::exists(space.root() / "postman/collections/.kelvortrevix-copy-mine/notes.txt"));
}

// A reread tidies nothing: it may run on the store's thread while a save of this process, made
// at once on the window's thread, builds a new folder or a copy beside the chosen one.
TEST(RepoFilesReading, ARereadLeavesACopyUnderWayBesideAChosenFolder)
{
    TeamSpace space;
    space.write("postman/collections/Shop/.resources/definition.yaml", "$kind: collection\n");
    RepoFiles files = space.open({"postman/collections/Shop"});
    files.markRead();
    files.read(files.diskSnapshot(), {});
    // Created after the first read, because a full read would have removed a folder of this name.
    const std::string building = "postman/collections/.kelvortrevix-copy-0d7bd4a6-3c52-4e2b-9a43-5f9f2c1f3b10";
    space.write(building + "/.resources/definition.yaml", "$kind: collection\n");
    // The last argument forces the reload. Nothing chosen has changed on disk, so without it the
    // call could return early and the check below would prove little.
    files.reload({}, {}, std::nullopt, true);
    EXPECT_TRUE(fs::exists(space.root() / building / ".resources/definition.yaml"));
}
