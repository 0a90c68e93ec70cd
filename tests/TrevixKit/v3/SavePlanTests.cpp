/*
 * Checks how a save is planned and carried out, mostly against a real folder on disk. A typical
 * test loads the folder, edits a copy of the collection in memory, asks for a plan from the two,
 * and compares its moves, copies, writes, deletes and removals. Items keep their ids through an
 * edit, so a rename or a move is told from a delete plus a new item by id, and plan.paths is
 * looked up by id too. Many tests then apply the plan and load again: the bytes read back must
 * equal plan.files. The folder must be loaded before it is edited and planned, and planned before
 * it is applied. The helper tests at the end work on plain values and touch no disk.
 */
#include "SaveSupport.h"

#include <TrevixKit/v3/SavePlan.h>
#include <TrevixKit/v3/WriteError.h>

using namespace TrevixKit;
using namespace V3SaveTest;
using CollectionV3::Move;

namespace {

// A small collection: three requests, a folder with one request, a live request with one saved
// message in its resources folder.
std::map<std::string, std::string> shopFiles()
{
    // The top-level order keys run from 1000 to 5000 in steps of 1000, and later expectations
    // count on that: an item appended at the end gets 6000, and one put before A gets 500.
    // Changing a key here changes those numbers.
    return {
        {".resources/definition.yaml", "$kind: collection\nname: Shop\n"},
        {"A.request.yaml", httpFile("https://a.example", 1000)},
        {"B.request.yaml", httpFile("https://b.example", 2000)},
        {"C.request.yaml", httpFile("https://c.example", 3000)},
        {"Orders/.resources/definition.yaml", "$kind: collection\norder: 4000\n"},
        {"Orders/List.request.yaml", httpFile("https://shop.example/orders", 1000)},
        {"Live.request.yaml", "$kind: websocket-request\nurl: wss://live.example\nmessages: ./.resources/Live.resources/messages\norder: 5000\n"},
        {".resources/Live.resources/messages/Hello.message.yaml", "$kind: websocket-message\nname: Hello\ncontent: hi\norder: 1000\n"},
    };
}

// googletest builds a fresh fixture for each test, so a test may change or delete files in its
// folder without affecting another.
class SavePlanning : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = temp.path() / "Shop";
        writeFiles(folder, shopFiles());
    }
    // Reads the disk anew on each call, so a test that wants other starting files has to write
    // them before calling this.
    Loaded loaded() const { return load(folder); }
    std::vector<std::string> topLevelPaths(const CollectionV3::SavePlan& plan, const Collection& edited) const
    {
        std::vector<std::string> out;
        for (const auto& item : edited.items)
            out.push_back(plan.paths.at(item.id));
        return out;
    }

    // Owns the directory; its destructor deletes the tree when the test object goes away, so
    // folder is good only within the test.
    TempFolder temp;
    fs::path folder;
};

// Builds an item with an id of its own, which is what lets several requests with the same name be
// told apart in plan.paths. The default address serves tests that care about the name or position
// alone.
Item request(std::string name, std::string_view url = "https://new.example")
{
    return Item(std::move(name), Request("GET", url));
}

} // namespace

// The same collection goes in as base and as edited. The plan has no steps then, yet files and
// paths still come back full: they describe the whole folder after the save, not just the
// difference.
TEST_F(SavePlanning, UnchangedCollectionPlansNothing)
{
    const auto base = loaded();
    const auto plan = V3SaveTest::plan(base, base.collection, folder);
    EXPECT_TRUE(plan.isEmpty());
    EXPECT_EQ(plan.files, base.files);
    EXPECT_EQ(plan.paths, base.paths);
}

// A new item takes its name as file name, with -1, -2 and so on added while the name is taken.
// Taken means by a sibling, by a file on disk the collection doesn't know, or by a resources
// folder that the request would end up sharing.
TEST_F(SavePlanning, NewNamesAreUniqueIgnoringCaseAndComposition)
{
    struct Row {
        const char* why;
        std::map<std::string, std::string> before;   // files the read sees
        std::map<std::string, std::string> after;    // files that appear after the read
        std::vector<std::string> names;
        std::vector<std::string> expected;
    };
    // In the decomposed row, U+00E9 and e followed by U+0301 are different bytes for the same
    // letter, so the new name counts as taken and gets -1. The suffix goes on the spelling the
    // item came with; the name isn't recomposed.
    const Row rows[] = {
        {"three of a name, in item order", {}, {}, {"Login", "Login", "Login"},
         {"Login.request.yaml", "Login-1.request.yaml", "Login-2.request.yaml"}},
        {"beside a kept name differing in case", {{"Login.request.yaml", httpFile("https://l.example", 6000)}}, {}, {"login"},
         {"login-1.request.yaml"}},
        {"decomposed against precomposed", {{"\u00e9.request.yaml", httpFile("https://e.example", 6000)}}, {}, {"e\u0301"},
         {"e\u0301-1.request.yaml"}},
        {"an unclaimed file on disk", {}, {{"login.request.yaml", httpFile("https://l.example", 1)}}, {"Login"},
         {"Login-1.request.yaml"}},
        {"an unclaimed resources folder", {}, {{".resources/Login.resources/notes.txt", "x"}}, {"Login"},
         {"Login-1.request.yaml"}},
        {"a name with forbidden characters", {}, {}, {"a/b:c"}, {"a-b-c.request.yaml"}},
        {"a request keeps its leading dot", {}, {}, {".hidden"}, {".hidden.request.yaml"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row gets its own folder, since files left from one row would take names in the
        // next.
        TempFolder rowTemp;
        const fs::path rowFolder = rowTemp.path() / "Shop";
        writeFiles(rowFolder, shopFiles());
        writeFiles(rowFolder, row.before);
        const auto base = load(rowFolder);
        // Written after the load, so base.files doesn't hold these files. The planner can learn of
        // them just through the existence check that is made from the folder.
        writeFiles(rowFolder, row.after);
        Collection edited = base.collection;
        std::vector<std::string> ids;
        for (const auto& name : row.names) {
            edited.items.push_back(request(name));
            // The ids are kept because names can't serve as keys here: the first row adds three
            // items called Login.
            ids.push_back(edited.items.back().id);
        }
        const auto plan = V3SaveTest::plan(base, edited, rowFolder);
        std::vector<std::string> paths;
        for (const auto& id : ids)
            paths.push_back(plan.paths.at(id));
        EXPECT_EQ(paths, row.expected);
    }
}

// A leading dot is replaced for folders, .env becoming -env, whereas the request .hidden in the
// table above keeps its dot. A new folder also gets a definition file, even with no items in it.
TEST_F(SavePlanning, FolderNamesNeverStartWithADot)
{
    const auto base = loaded();
    Collection edited = base.collection;
    edited.items.push_back(Item::folder(".env"));
    const auto plan = V3SaveTest::plan(base, edited, folder);
    EXPECT_EQ(plan.paths.at(edited.items.back().id), "-env");
    EXPECT_TRUE(plan.writes.contains("-env/.resources/definition.yaml"));
}

// Each file's target is the other's present place, so neither rename can simply go first without
// overwriting a file. The plan still states both as direct moves; getting them past each other is
// left to apply(), which must leave no staging entry behind.
TEST_F(SavePlanning, SwappedNamesMoveThroughEachOther)
{
    const auto base = loaded();
    Collection edited = base.collection;
    named(edited.items, "A").name = "B";
    // Taken by index because both items are called B at this point, and named() would return the
    // first, the former A.
    edited.items[1].name = "A";   // the former B
    const auto plan = V3SaveTest::plan(base, edited, folder);
    EXPECT_EQ(plan.moves, (std::vector<Move> {{"A.request.yaml", "B.request.yaml"}, {"B.request.yaml", "A.request.yaml"}}));
    EXPECT_TRUE(plan.copies.empty());
    EXPECT_TRUE(plan.removals.empty());

    plan.apply(folder);
    EXPECT_FALSE(hasStagingLeft(folder));
    const auto after = load(folder);
    // named() wants a mutable list while after is const. The result may only be read through this
    // cast.
    EXPECT_EQ(named(const_cast<Collection&>(after.collection).items, "B").request->url.raw, "https://a.example");
    EXPECT_EQ(named(const_cast<Collection&>(after.collection).items, "A").request->url.raw, "https://b.example");
    EXPECT_EQ(after.files, plan.files);
}

// The old and new names are equal when case is ignored, so the item's own old file must not count
// as taking the name; otherwise the result would be Login-1. Order 6000 puts the item last, clear
// of the other keys.
TEST_F(SavePlanning, CaseOnlyRenameMovesTheFile)
{
    writeFile(folder / "login.request.yaml", httpFile("https://l.example", 6000));
    const auto base = loaded();
    Collection edited = base.collection;
    named(edited.items, "login").name = "Login";
    const auto plan = V3SaveTest::plan(base, edited, folder);
    EXPECT_EQ(plan.moves, (std::vector<Move> {{"login.request.yaml", "Login.request.yaml"}}));
    plan.apply(folder);
    EXPECT_TRUE(fs::exists(folder / "Login.request.yaml"));
    EXPECT_FALSE(fs::exists(folder / "login.request.yaml"));
    EXPECT_EQ(load(folder).files, plan.files);
}

TEST_F(SavePlanning, RenamedFolderMovesOnceAndItsItemsFollow)
{
    const auto base = loaded();
    Collection edited = base.collection;
    Item& orders = named(edited.items, "Orders");
    orders.name = "Sales";
    const std::string listID = orders.children->at(0).id;
    const auto plan = V3SaveTest::plan(base, edited, folder);
    EXPECT_EQ(plan.moves, (std::vector<Move> {{"Orders", "Sales"}}));
    EXPECT_EQ(plan.paths.at(listID), "Sales/List.request.yaml");
    plan.apply(folder);
    EXPECT_EQ(load(folder).files, plan.files);
    EXPECT_FALSE(fs::exists(folder / "Orders"));
}

// Orders is listed once, since its request and definition go with the folder. Live needs two
// entries, because its resources folder lies under the shared .resources and not under the
// request. That shared folder has to stay for the collection's own definition.
TEST_F(SavePlanning, RemovalsListOnlyWhatIsNotTakenAlong)
{
    const auto base = loaded();
    Collection edited = base.collection;
    Item::remove(named(edited.items, "Orders").id, edited.items);
    Item::remove(named(edited.items, "Live").id, edited.items);
    const auto plan = V3SaveTest::plan(base, edited, folder);
    EXPECT_EQ(plan.removals, (std::vector<std::string> {".resources/Live.resources", "Live.request.yaml", "Orders"}));
    plan.apply(folder);
    EXPECT_EQ(load(folder).files, plan.files);
    EXPECT_FALSE(fs::exists(folder / ".resources/Live.resources"));
    EXPECT_TRUE(fs::exists(folder / ".resources/definition.yaml"));
}

// The keys now read 3000, 1000, 2000, 4000, 5000. The longest rising chain leaves out 3000, so C
// alone is rewritten, with 500, half of the 1000 that follows it.
TEST_F(SavePlanning, ReorderingRewritesOnlyTheKeysOutOfOrder)
{
    const auto base = loaded();
    Collection edited = base.collection;
    // A, B, C, Orders, Live becomes C, A, B, Orders, Live: only C needs a new key.
    std::rotate(edited.items.begin(), edited.items.begin() + 2, edited.items.begin() + 3);
    const auto plan = V3SaveTest::plan(base, edited, folder);
    ASSERT_EQ(plan.writes.size(), 1u);
    // Comparing the full text shows that the other lines of the file come through unchanged.
    EXPECT_EQ(plan.writes.at("C.request.yaml"), "$kind: http-request\nmethod: GET\nurl: https://c.example\norder: 500\n");
    EXPECT_TRUE(plan.moves.empty());
}

// New lands between A at 1000 and B at 1001, where no whole number fits. The list is numbered
// again by thousands: A 1000, New 2000, B 3000, C 4000. A already has its number and so is not
// written.
TEST_F(SavePlanning, TooSmallAGapRenumbersTheList)
{
    // Both files replace the fixture's versions and must be in place before loaded() reads the
    // folder.
    writeFile(folder / "B.request.yaml", httpFile("https://b.example", 1001));
    writeFile(folder / "C.request.yaml", httpFile("https://c.example", 1002));
    const auto base = loaded();
    Collection edited = base.collection;
    edited.items.insert(edited.items.begin() + 1, request("New"));
    const auto plan = V3SaveTest::plan(base, edited, folder);
    EXPECT_FALSE(plan.writes.contains("A.request.yaml"));   // 1000 stays 1000
    EXPECT_NE(plan.writes.at("New.request.yaml").find("order: 2000"), std::string::npos);
    EXPECT_EQ(plan.writes.at("B.request.yaml"), httpFile("https://b.example", 3000));
    EXPECT_EQ(plan.writes.at("C.request.yaml"), httpFile("https://c.example", 4000));
}

// A arrives with key 1000, the same as List, which it now follows. The tie goes against the name
// order, so A gets 2000. B and C keep 2000 and 3000: the gap left at the front of the old list is
// not closed.
TEST_F(SavePlanning, MovedRequestJoinsItsNewSiblingsAndLeavesTheOldOnesAlone)
{
    const auto base = loaded();
    Collection edited = base.collection;
    // The removed item is put back with its id unchanged, which makes the plan a move and not a
    // removal and a new file.
    auto moved = Item::remove(named(edited.items, "A").id, edited.items);
    named(edited.items, "Orders").children->push_back(*moved);
    const auto plan = V3SaveTest::plan(base, edited, folder);
    EXPECT_EQ(plan.moves, (std::vector<Move> {{"A.request.yaml", "Orders/A.request.yaml"}}));
    EXPECT_EQ(std::vector<std::string>({"Orders/A.request.yaml"}),
              [&] {
                  std::vector<std::string> keys;
                  for (const auto& [path, bytes] : plan.writes)
                      keys.push_back(path);
                  return keys;
              }());
    EXPECT_NE(plan.writes.at("Orders/A.request.yaml").find("order: 2000"), std::string::npos);
}

// The folder takes the next key in its parent's list, 5000 + 1000 = 6000, while its children start
// their own count at 1000.
TEST_F(SavePlanning, NewFolderChildrenAreNumberedByThousands)
{
    const auto base = loaded();
    Collection edited = base.collection;
    edited.items.push_back(Item::folder("Team", {request("One"), request("Two"), request("Three")}));
    const auto plan = V3SaveTest::plan(base, edited, folder);
    EXPECT_NE(plan.writes.at("Team/.resources/definition.yaml").find("order: 6000"), std::string::npos);
    for (const auto& [name, order] : {std::pair("One", "1000"), {"Two", "2000"}, {"Three", "3000"}}) {
        SCOPED_TRACE(name);
        EXPECT_NE(plan.writes.at("Team/" + std::string(name) + ".request.yaml").find("order: " + std::string(order)), std::string::npos);
    }
    plan.apply(folder);
    const auto after = load(folder);
    EXPECT_EQ(after.files, plan.files);
    Collection reread = after.collection;
    ASSERT_EQ(named(reread.items, "Team").children->size(), 3u);
    // By name the order would be One, Three, Two. Finding Three last shows that the order keys
    // decide when the folder is read back.
    EXPECT_EQ(named(reread.items, "Team").children->at(2).name, "Three");
}

// The copy keeps the name Live, so it becomes Live-1, and its resources folder takes the same
// suffix. The messages link in the copied file has to follow, or the copy would read the saved
// messages of its source.
TEST_F(SavePlanning, DuplicateBesideItsSourceIsCopiedWithItsResourcesAndLinks)
{
    const auto base = loaded();
    Collection edited = base.collection;
    const Item& live = named(edited.items, "Live");
    Item copy = live;
    copy.id = newID();
    // Copied out before the push_back below, which may reallocate the list and leave the reference
    // live dangling.
    const std::string sourceID = live.id;
    edited.items.push_back(copy);
    // The last argument maps the new item's id to the id it was duplicated from; from it the plan
    // knows to copy files.
    const auto plan = V3SaveTest::plan(base, edited, folder, {{copy.id, sourceID}});
    EXPECT_EQ(plan.copies, (std::vector<Move> {{"Live.request.yaml", "Live-1.request.yaml"},
                                               {".resources/Live.resources", ".resources/Live-1.resources"}}));
    EXPECT_NE(plan.files.at("Live-1.request.yaml").find("messages: ./.resources/Live-1.resources/messages"), std::string::npos);
    EXPECT_EQ(plan.files.at("Live.request.yaml"), shopFiles().at("Live.request.yaml"));
    plan.apply(folder);
    const auto after = load(folder);
    EXPECT_EQ(after.files, plan.files);
    Collection reread = after.collection;
    ASSERT_EQ(reread.items.size(), 6u);
    // The message is found again only if the rewritten link leads to the copied folder.
    EXPECT_EQ(reread.items.back().connection->messages.size(), 1u);
}

// The plan names just the message file. Removing it empties messages and then Live.resources, and
// apply() clears both, stopping at .resources because definition.yaml is still in it.
TEST_F(SavePlanning, DeletedLastSavedMessageTakesItsEmptiedFoldersAlong)
{
    const auto base = loaded();
    Collection edited = base.collection;
    named(edited.items, "Live").connection->messages.clear();
    const auto plan = V3SaveTest::plan(base, edited, folder);
    EXPECT_EQ(plan.deletes, (std::vector<std::string> {".resources/Live.resources/messages/Hello.message.yaml"}));
    plan.apply(folder);
    EXPECT_FALSE(fs::exists(folder / ".resources/Live.resources"));
    EXPECT_TRUE(fs::exists(folder / ".resources/definition.yaml"));
    EXPECT_FALSE(hasStagingLeft(folder));
}

// With no definition file to begin with, editing a request must not create one. An empty
// description counts as none, so the first plan writes A alone; a real description then brings the
// definition into being.
TEST_F(SavePlanning, CollectionDefinitionIsWrittenOnlyForItsOwnFields)
{
    fs::remove(folder / ".resources/definition.yaml");
    const auto base = loaded();
    Collection edited = base.collection;
    named(edited.items, "A").request->url.setRaw("https://a.example/v2");
    edited.description = "";   // absent and empty are the same
    auto plan = V3SaveTest::plan(base, edited, folder);
    EXPECT_EQ(plan.writes.size(), 1u);
    EXPECT_EQ(plan.writes.at("A.request.yaml"), httpFile("https://a.example/v2", 1000));

    edited.description = "All of the shop";
    plan = V3SaveTest::plan(base, edited, folder);
    EXPECT_NE(plan.writes.at(".resources/definition.yaml").find("All of the shop"), std::string::npos);
}

// Loading tolerates a file that isn't valid YAML, and planning does as well while that file can
// stay as it is.
TEST_F(SavePlanning, WriterFailureStopsPlanning)
{
    writeFile(folder / "A.request.yaml", "$kind: http-request\nurl: [unclosed\n");
    const auto base = loaded();
    Collection edited = base.collection;
    // A broken file the save doesn't have to change doesn't stop it.
    named(edited.items, "B").request->url.setRaw("https://b.example/v2");
    edited.items.push_back(request("Ok"));
    EXPECT_NO_THROW(V3SaveTest::plan(base, edited, folder));

    // An existing file the patch can't edit fails the save when the save has to change it.
    writeFile(folder / "C.request.yaml", "$kind: http-request\nurl: &u https://c.example\ndescription: *u\norder: 3000\n");
    // Loaded again because C has changed on disk since base was read. A is still broken here, and
    // still not part of the edit.
    const auto second = loaded();
    Collection changed = second.collection;
    named(changed.items, "C").request->url.setRaw("https://c.example/v2");
    EXPECT_THROW(V3SaveTest::plan(second, changed, folder), CollectionV3::WriteError);
}

// Two folders sharing an id (a malformed collection): each id keeps the path named last, and
// the children of both are named and written against it, as they always were.
TEST_F(SavePlanning, FoldersSharingAnIdPlanAgainstTheLastPathNamed)
{
    const auto base = loaded();
    Collection edited = base.collection;
    // A copy, not a reference, so that it stays valid when the list grows below.
    const Item orders = named(edited.items, "Orders");
    Item archive = Item::folder("Archive", {request("List"), request("Old")});
    archive.id = orders.id;
    // Fixed ids let the children be looked up in plan.paths further down.
    archive.children->at(0).id = "archived-list";
    archive.children->at(1).id = "archived-old";
    edited.items.push_back(archive);
    const std::string ordersID = orders.id;
    const std::string listID = orders.children->at(0).id;
    const auto plan = V3SaveTest::plan(base, edited, folder);
    // The shared id ends up at Archive, so the folder on disk moves there. The request of Orders
    // keeps the path Orders/List.request.yaml and is written there afresh, since the move takes
    // its folder away. Archive's own List becomes List-1.
    EXPECT_EQ(plan.moves, (std::vector<Move> {{"Orders", "Archive"}}));
    std::vector<std::string> written;
    for (const auto& [path, bytes] : plan.writes)
        written.push_back(path);
    EXPECT_EQ(written, (std::vector<std::string> {"Archive/.resources/definition.yaml", "Archive/List-1.request.yaml",
                                                  "Archive/Old.request.yaml", "Orders/List.request.yaml"}));
    EXPECT_TRUE(plan.deletes.empty());
    EXPECT_TRUE(plan.removals.empty());
    EXPECT_EQ(plan.paths.at(ordersID), "Archive");
    EXPECT_EQ(plan.paths.at(listID), "Orders/List.request.yaml");
    EXPECT_EQ(plan.paths.at("archived-list"), "Archive/List-1.request.yaml");
    EXPECT_EQ(plan.paths.at("archived-old"), "Archive/Old.request.yaml");
    // Nine items but eight ids: A, B, C, Live, the one shared by the two folders, and the three
    // requests inside them.
    EXPECT_EQ(plan.paths.size(), 8U);
}

// The result runs parallel to the keys given: a value means the item keeps its key, nullopt that
// it needs a new one. Keeping the longest chain means the fewest files to rewrite.
TEST(SavePlanHelpers, KeptOrderKeysTakeTheLongestRisingChain)
{
    using Keys = std::vector<std::optional<double>>;
    struct Row {
        const char* why;
        Keys keys;
        std::vector<std::string> names;
        Keys expected;
    };
    // For 3000, 1000, 2000 the chain 1000, 2000 beats 3000 alone, so the first entry is dropped.
    // Equal keys both stay just where the names sort in list order, with Item 2 before Item 10.
    // For 2, 1 both chains have length one, and the one that ends first is kept.
    const Row rows[] = {
        {"in order", {1000, 2000, 3000}, {"a", "b", "c"}, {1000, 2000, 3000}},
        {"one out of place", {3000, 1000, 2000}, {"c", "a", "b"}, {std::nullopt, 1000, 2000}},
        {"ties keep names that sort first", {1000, 1000}, {"a", "b"}, {1000, 1000}},
        {"ties against the name order", {1000, 1000}, {"b", "a"}, {1000, std::nullopt}},
        {"digits compare as numbers", {1, 1}, {"Item 2", "Item 10"}, {1, 1}},
        {"nothing keyed", {std::nullopt, std::nullopt}, {"a", "b"}, {std::nullopt, std::nullopt}},
        {"earliest-ending longest chain wins", {2, 1}, {"a", "b"}, {2, std::nullopt}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(CollectionV3::keptOrderKeys(row.keys, row.names), row.expected);
    }
}

// A link is relative to the request's own folder. Going from A/Get to B/Fetch therefore changes
// Get.resources to Fetch.resources, while A and B don't appear in it. Links to elsewhere, a YAML
// null (~) and inline lists come back as they were.
TEST(SavePlanHelpers, RelinkingFollowsOnlyLinksToTheRequestsOwnResources)
{
    struct Row {
        const char* why;
        std::string file;
        std::string expected;
    };
    const Row rows[] = {
        {"dot-relative link", "messages: ./.resources/Get.resources/messages\n", "messages: ./.resources/Fetch.resources/messages\n"},
        {"plain link", "examples: .resources/Get.resources/examples\n", "examples: .resources/Fetch.resources/examples\n"},
        {"a shared folder stays", "messages: ../shared/messages\n", "messages: ../shared/messages\n"},
        {"null stays", "messages: ~\n", "messages: ~\n"},
        {"a list stays", "messages:\n  - name: x\n", "messages:\n  - name: x\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string head = "$kind: websocket-request\nurl: wss://x\n";
        EXPECT_EQ(CollectionV3::relinkingResources(head + row.file, "A/Get.request.yaml", "B/Fetch.request.yaml"), head + row.expected);
    }
}

// The value is replaced in place, so comments and spacing survive. Setting the key a file already
// has returns the same bytes, and a file without the key gets it as a new last line.
TEST(SavePlanHelpers, SettingOrderKeepsTheRestOfTheFile)
{
    const std::string file = "# kept\n$kind: http-request\nurl: https://x   # comment\norder: 1000\n";
    EXPECT_EQ(CollectionV3::settingOrder(file, 500), "# kept\n$kind: http-request\nurl: https://x   # comment\norder: 500\n");
    EXPECT_EQ(CollectionV3::settingOrder(file, 1000), file);
    EXPECT_EQ(CollectionV3::settingOrder("$kind: collection\n", 1000), "$kind: collection\norder: 1000\n");
}

// Steps inside a folder come before steps on the folder itself. If A moved to B first,
// A/x.request.yaml would no longer be at the path its move names, and A/z.request.yaml would be
// carried into B instead of removed.
TEST(SavePlanHelpers, MovesAndRemovalsGoDeepestFirst)
{
    CollectionV3::SavePlan plan;
    plan.moves = {{"A", "B"}, {"A/x.request.yaml", "B/y.request.yaml"}};
    plan.removals = {"C", "A/z.request.yaml"};
    using Entry = CollectionV3::SavePlan::MoveOrRemoval;
    // An entry without a second path is a removal. At equal depth the entries here come in path
    // order, moves and removals mixed.
    EXPECT_EQ(plan.movesAndRemovals(), (std::vector<Entry> {{"A/x.request.yaml", "B/y.request.yaml"},
                                                            {"A/z.request.yaml", std::nullopt},
                                                            {"A", "B"},
                                                            {"C", std::nullopt}}));
    // The definition has no step of its own and follows A to B. AB.request.yaml stays, because a
    // folder matches by whole path parts and not by leading letters. C/k.request.yaml goes with C.
    const CollectionV3::FolderFiles files {{"A/x.request.yaml", "x"}, {"A/z.request.yaml", "z"}, {"A/.resources/definition.yaml", "d"},
                                           {"AB.request.yaml", "ab"}, {"C/k.request.yaml", "k"}};
    EXPECT_EQ(plan.projectedFiles(files), (CollectionV3::FolderFiles {{"B/y.request.yaml", "x"}, {"B/.resources/definition.yaml", "d"},
                                                                       {"AB.request.yaml", "ab"}}));
}
