// Rereading a team space after changes on disk, joined with unsaved edits; and putting a
// collection together from merged units in the order of the side that reordered.
#include "RepoFilesSupport.h"
#include "WorkspaceFilesSupport.h"

#include <gtest/gtest.h>

using namespace TrevixKit;
using namespace TrevixKit::Testing;

namespace {

// A space that has been read once, which is the common starting point that reloads compare with.
// The space is declared before files, so it is destroyed after it.
struct LoadedSpace {
    TeamSpace space;
    std::optional<RepoFiles> files;
    RepoFiles::Parsed parsed;

    // The files must be on disk before the space is opened and read. The read sets the version
    // that unsaved edits and later changes on disk are measured against, and files is optional
    // because it can be created only at that point.
    LoadedSpace()
    {
        space.write("orders.json", ordersJSON);
        space.write("dev.json", devJSON);
        files.emplace(space.open({"orders.json", "dev.json"}));
        files->markRead();
        parsed = files->read(files->diskSnapshot(), {});
    }
    // This and dev() hand out copies, so a test can edit them as unsaved work without changing
    // parsed. A collection named "Orders" must be there, as the result is dereferenced at once.
    Collection orders() const { return *collectionNamed(parsed.collections, "Orders"); }
    VariableEnvironment dev() const { return parsed.environments.at(0); }
    std::optional<RepoFiles::Reloaded> reload(const std::vector<Collection>& collections,
                                              const std::vector<VariableEnvironment>& environments, bool force = false)
    {
        return files->reload(collections, environments, std::nullopt, force);
    }
    // orders.json with one text replaced.
    void editOnDisk(const std::string& from, const std::string& to) const
    {
        std::string text = space.read("orders.json");
        // Replaces the first occurrence only. The text must occur in the file: otherwise find
        // gives npos and replace throws std::out_of_range.
        text.replace(text.find(from), from.size(), to);
        space.write("orders.json", text);
    }
};

} // namespace

TEST(RepoFilesReload, NothingChangedOnDisk)
{
    LoadedSpace loaded;
    const auto written = stamp(loaded.space.local() / "file-ids.json");
    Collection mine = loaded.orders();
    mine.items.at(0).name = "Edited here";
    // An edit in the application is not a change on disk, so there is nothing to reload and the
    // result is empty.
    EXPECT_FALSE(loaded.reload({mine}, {loaded.dev()}));
    EXPECT_EQ(stamp(loaded.space.local() / "file-ids.json"), written);

    // Forced, the reload joins even though the disk is unchanged, and the unsaved name must come
    // through without a conflict.
    const auto forced = loaded.reload({mine}, {loaded.dev()}, true);
    ASSERT_TRUE(forced);
    EXPECT_TRUE(forced->conflicts.empty());
    ASSERT_EQ(forced->collections.size(), 1U);
    EXPECT_EQ(forced->collections[0].items.at(0).name, "Edited here");

    // A space never read reads once to learn the disk, then finds nothing new.
    RepoFiles fresh = loaded.space.open({"orders.json", "dev.json"});
    // An object that has not read yet has nothing to compare with. Its first reload reads the
    // disk, reports no change and leaves hasRead true.
    EXPECT_FALSE(fresh.reload({}, {}, std::nullopt, false));
    EXPECT_TRUE(fresh.hasRead());
}

TEST(RepoFilesReload, OneSidedChangesJoin)
{
    LoadedSpace loaded;
    Collection mine = loaded.orders();
    mine.items.at(1).children->at(0).name = "Remove";   // Admin/Delete renamed here
    // The closing quote is part of the search text, so it matches a URL that ends in "orders" and
    // not a longer one.
    loaded.editOnDisk("https://shop.example/orders\"", "https://shop.example/v2/orders\"");   // List changed there
    const auto result = loaded.reload({mine}, {loaded.dev()});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->conflicts.empty());
    ASSERT_EQ(result->collections.size(), 1U);
    const Collection& joined = result->collections[0];
    EXPECT_EQ(names(joined.items), (std::vector<std::string> {"List", "Admin"}));
    // Each request was changed on one side only, so the joined collection takes the URL from disk
    // and the name from the unsaved edit.
    EXPECT_EQ(joined.items[0].request->url.raw, "https://shop.example/v2/orders");
    EXPECT_EQ(joined.items[1].children->at(0).name, "Remove");
    EXPECT_EQ(joined.items[0].id, mine.items[0].id);   // ids survive the reread
}

TEST(RepoFilesReload, BothSidesChangedTheSameRequest)
{
    struct Case {
        std::string name;
        bool deleteOnDisk;
    };
    for (const auto& test : std::vector<Case> {{"changed", false}, {"deleted", true}}) {
        // Each case gets a fresh space, so the edit of one is not the starting point of the next.
        LoadedSpace loaded;
        Collection mine = loaded.orders();
        mine.items.at(0).name = "List (mine)";
        if (!test.deleteOnDisk) {
            loaded.editOnDisk("https://shop.example/orders\"", "https://shop.example/theirs\"");
        } else {
            // Drop the first item from the file.
            std::string text = loaded.space.read("orders.json");
            const auto start = text.find("\t\t{\n\t\t\t\"name\": \"List\"");
            const auto end = text.find("\t\t{\n\t\t\t\"name\": \"Admin\"");
            // Cuts from the start of the List object to the start of Admin, so the comma after
            // List goes with it and the rest is still valid JSON. The search relies on the tab
            // indentation of the file.
            text.erase(start, end - start);
            loaded.space.write("orders.json", text);
        }
        const auto result = loaded.reload({mine}, {loaded.dev()});
        ASSERT_TRUE(result) << test.name;
        ASSERT_EQ(result->conflicts.size(), 1U) << test.name;
        // A conflict holds the collection id, the item id, the name on this side, and whether the
        // item was deleted on disk.
        EXPECT_EQ(result->conflicts[0], (DiskConflict {"orders-id", mine.items[0].id, "List (mine)", test.deleteOnDisk})) << test.name;
        // My version stays in place until the conflict is settled, even where the disk has deleted
        // the item.
        EXPECT_EQ(result->collections.at(0).items.at(0).name, "List (mine)") << test.name;
    }
}

TEST(RepoFilesReload, EnvironmentsJoinLeavingSecretsAside)
{
    LoadedSpace loaded;
    VariableEnvironment mine = loaded.dev();
    mine.values.at(1).value = "typed secret";   // only a secret: no change of the file's own
    std::string text = loaded.space.read("dev.json");
    text.replace(text.find("https://dev.example"), 19, "https://disk.example");
    loaded.space.write("dev.json", text);
    auto result = loaded.reload({loaded.orders()}, {mine});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->conflicts.empty());
    EXPECT_EQ(result->environments.at(0).values.at(0).value, "https://disk.example");

    // Starts from the joined result. The reload has made the disk's version the new base, so the
    // edits that follow change the same value on both sides and conflict.
    mine = result->environments.at(0);
    mine.values.at(0).value = "https://mine.example";
    text.replace(text.find("https://disk.example"), 20, "https://disk2.example");
    loaded.space.write("dev.json", text);
    result = loaded.reload({loaded.orders()}, {mine});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->conflicts.size(), 1U);
    // An environment belongs to no collection, so the first field is empty.
    EXPECT_EQ(result->conflicts[0], (DiskConflict {std::nullopt, "env-dev", "Dev", false}));
    EXPECT_EQ(result->environments.at(0).values.at(0).value, "https://mine.example");
}

TEST(RepoFilesReload, CollectionsOnlyInTheApplicationOrOnlyOnDisk)
{
    LoadedSpace loaded;
    // Its id comes from no file, so being absent on disk does not mean it was deleted there, and
    // it stays.
    const Collection created("Created here", {}, "created-id");
    loaded.space.remove("orders.json");
    auto result = loaded.reload({loaded.orders(), created}, {loaded.dev()});
    ASSERT_TRUE(result);
    // orders had no unsaved edits, so following the deletion loses nothing and needs no conflict.
    ASSERT_EQ(result->collections.size(), 1U);   // the deleted file's collection is gone
    EXPECT_EQ(result->collections[0].id, "created-id");
    EXPECT_TRUE(result->conflicts.empty());
    ASSERT_EQ(result->parsed.broken.size(), 1U);
    EXPECT_TRUE(result->parsed.broken[0].isMissing);
}

TEST(RepoFilesReload, EditsOfAVanishedFileStayAsAConflict)
{
    LoadedSpace loaded;
    Collection mine = loaded.orders();
    mine.items.at(0).name = "Unsaved";
    VariableEnvironment dev = loaded.dev();
    dev.values.at(0).value = "https://unsaved.example";
    loaded.space.remove("orders.json");
    // The file is still there but cannot be read. For unsaved edits that is the same as a
    // deletion: the environment stays and the conflict has its last field set to true.
    loaded.space.write("dev.json", "not json");
    const auto result = loaded.reload({mine}, {dev});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->collections.size(), 1U);
    EXPECT_EQ(result->collections[0].items.at(0).name, "Unsaved");
    ASSERT_EQ(result->environments.size(), 1U);
    // For a whole collection the item id equals the collection id, and the conflict carries the
    // collection's name, not that of the edited request.
    EXPECT_EQ(result->conflicts, (std::vector<DiskConflict> {{"orders-id", "orders-id", "Orders", true},
                                                             {std::nullopt, "env-dev", "Dev", true}}));
}

// ---- Putting a collection together

namespace {

struct Versions {
    std::vector<Item> base;
    std::vector<Item> mine;
    std::vector<Item> theirs;
    bool hasBase = true;
};

// Wraps the items in one folder with fixed ids, so versions built from different lists differ only
// in the children of "f".
Collection inFolder(const std::vector<Item>& children)
{
    return Collection("C", {folder("f", "F", children)}, "col");
}

// The id also serves as the name, so two versions of one request are equal and only their order
// can differ.
std::vector<Item> requests(const std::vector<std::string>& ids)
{
    std::vector<Item> result;
    for (const auto& id : ids)
        result.push_back(request(id, id));
    return result;
}

std::vector<std::string> ids(const std::vector<Item>& items)
{
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(item.id);
    return result;
}

} // namespace

TEST(RepoFilesAssembly, SiblingOrderFollowsTheSideThatReordered)
{
    struct Case {
        std::string name;
        std::vector<std::string> base, mine, theirs;
        bool hasBase;
        std::vector<std::string> expected;
    };
    // In the fourth case mine keeps a before b as in the base, so the new order b, a comes from
    // theirs; x stood after a in mine and goes after it again, giving b, a, x. In the third case x
    // and y both follow a, and mine comes first.
    const std::vector<Case> cases = {
        {"theirs moved a to the end", {"a", "b", "c"}, {"a", "b", "c"}, {"b", "c", "a"}, true, {"b", "c", "a"}},
        {"both reordered: mine wins", {"a", "b", "c"}, {"c", "b", "a"}, {"b", "c", "a"}, true, {"c", "b", "a"}},
        {"both added after a", {"a", "b"}, {"a", "x", "b"}, {"a", "y", "b"}, true, {"a", "x", "y", "b"}},
        {"theirs reordered, mine added", {"a", "b"}, {"a", "x", "b"}, {"b", "a"}, true, {"b", "a", "x"}},
        {"no base", {}, {"a", "b"}, {"a", "y", "b"}, false, {"a", "y", "b"}},
    };
    for (const auto& test : cases) {
        // The units hold the items of both sides, in the set's alphabetical order. That order must
        // not show in the result, which has to come from the lists of the two sides.
        std::set<std::string> all(test.mine.begin(), test.mine.end());
        all.insert(test.theirs.begin(), test.theirs.end());
        const UnitMap units = SpaceLayout::units(inFolder(requests(std::vector<std::string>(all.begin(), all.end()))));
        const auto base = test.hasBase ? std::optional(inFolder(requests(test.base))) : std::nullopt;
        const auto result = RepoFiles::collection(units, "col", base, inFolder(requests(test.mine)), inFolder(requests(test.theirs)));
        ASSERT_TRUE(result) << test.name;
        EXPECT_EQ(ids(*result->items.at(0).children), test.expected) << test.name;
    }
}

TEST(RepoFilesAssembly, UnitsNoSideListsAreNeverLost)
{
    const Collection mine("C", {folder("f", "F", requests({"a"})), folder("p", "P", {}), folder("q", "Q", {})}, "c");
    UnitMap units = SpaceLayout::units(mine);
    // Copied from "a", so its parent is "f". The id has to be changed in three places: the map
    // key, the unit and the item in it.
    units["z"] = units.at("a");                  // grouped under f, listed by neither side
    units["z"].id = "z";
    units["z"].item->id = "z";
    units["o2"] = units.at("a");                 // its folder is gone
    units["o2"].id = "o2";
    units["o2"].item->id = "o2";
    units["o2"].parentID = "gone";
    units["o1"] = units["o2"];
    units["o1"].id = "o1";
    units["o1"].item->id = "o1";
    // Each is now the other's parent, so neither can be reached from the top of the collection.
    units["p"].parentID = "q";                   // p and q each moved into the other
    units["q"].parentID = "p";
    const auto result = RepoFiles::collection(units, "c", mine, mine, mine);
    ASSERT_TRUE(result);
    // f keeps its place, and the units without a reachable parent follow at the top level: o1
    // before o2 although o2 was added first, then p and q.
    EXPECT_EQ(ids(result->items), (std::vector<std::string> {"f", "o1", "o2", "p", "q"}));
    EXPECT_EQ(ids(*result->items[0].children), (std::vector<std::string> {"a", "z"}));
    // items[3] is p. It is empty because q is not also put under it, so the circle is broken and
    // each folder appears once.
    EXPECT_TRUE(result->items[3].children->empty());

    // Without the unit of the collection itself there is nothing to hold the items, and the result
    // is empty.
    units.erase("c");
    EXPECT_FALSE(RepoFiles::collection(units, "c", mine, mine, mine));
}

TEST(RepoFilesAssembly, ReverseMergeKeepsNoOrderNumbers)
{
    Collection base = inFolder(requests({"a", "b"}));
    base.items[0].children->at(0).seq = 1;
    // Copied after seq was set, so the three versions passed in agree on it, and its absence from
    // the result cannot come from a difference between the sides.
    Collection theirs = base;
    theirs.items[0].children->at(1).name = "b on disk";
    // The base also stands in as my version, so the rename on disk is the only change and must
    // join without a conflict.
    const auto [joined, conflicts] = RepoFiles::mergeReloaded(base, base, theirs);
    ASSERT_TRUE(joined);
    EXPECT_TRUE(conflicts.empty());
    EXPECT_EQ(joined->items[0].children->at(1).name, "b on disk");
    // The place in the list already gives the order, and a number kept from before could
    // contradict it after a merge.
    EXPECT_FALSE(joined->items[0].children->at(0).seq);
}
