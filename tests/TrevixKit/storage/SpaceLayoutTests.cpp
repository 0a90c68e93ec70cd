/*
 * Tests the rules that turn collections into files and units and back, all on values in memory.
 * Names and ids come first: file names that are valid and unique within a folder, and ids derived
 * from a key. Then a collection is split into a flat map of units, each knowing its parent, and
 * put together again, even when parents are missing or form a circle. The merge tests work on such
 * maps, comparing a common base with the application's side and the disk's.
 */
#include "WorkspaceFilesSupport.h"

#include <TrevixKit/storage/SpaceLayout.h>

#include <platform/Text.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using namespace TrevixKit::Testing;

namespace {

// Four units in all: the collection "c", the folder "f" with "r1" inside, and "r2" beside the
// folder. The unit and merge tests rely on these ids.
Collection sample()
{
    Collection collection("Orders", {folder("f", "Admin", {request("r1", "Get user", 1000)}, 1000), request("r2", "List", 2000)},
                          "c");
    return collection;
}

} // namespace

TEST(SpaceLayout, StableAndUniqueIDs)
{
    const std::string id = SpaceLayout::stableID("file:collections/A/a.json");
    EXPECT_EQ(id, SpaceLayout::stableID("file:collections/A/a.json"));
    // The textual form of a UUID: 32 digits and four dashes, in lower case.
    ASSERT_EQ(id.size(), 36u);
    for (const std::size_t dash : {8u, 13u, 18u, 23u})
        EXPECT_EQ(id[dash], '-');
    EXPECT_EQ(id, KelvorPlatform::lowercased(id));

    std::unordered_set<std::string> used;
    // An empty candidate counts as none, so the id is made from the key. Each call adds its result
    // to `used`, which is why the order of these calls matters.
    EXPECT_EQ(SpaceLayout::uniqueID("", "key", used), SpaceLayout::stableID("key"));
    EXPECT_EQ(SpaceLayout::uniqueID("x", "other", used), "x");
    // A taken candidate falls back to the key; a taken key id is hashed again.
    EXPECT_EQ(SpaceLayout::uniqueID("x", "key2", used), SpaceLayout::stableID("key2"));
    EXPECT_EQ(SpaceLayout::uniqueID("x", "key", used), SpaceLayout::stableID(SpaceLayout::stableID("key")));
    // The four ids handed out: one from "key", "x", one from "key2", and the one hashed twice.
    EXPECT_EQ(used.size(), 4u);
}

TEST(SpaceLayout, SafeFileNames)
{
    struct Row {
        std::string name, safe;
    };
    // 300 letters, each an "e" followed by a combining accent: 3 bytes apiece, 900 in all.
    // Composed they take 2 bytes each, so the 200-byte limit leaves 100 letters, the text built
    // next. Cutting before composing would leave fewer.
    const std::string composed300 = [] {
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += "e\u0301";
        return text;
    }();
    const std::string composed100 = [] {
        std::string text;
        for (int i = 0; i < 100; ++i)
            text += "\u00e9";
        return text;
    }();
    // The limit never splits a character: 199 letters and a two-byte one make 201 bytes, so the
    // last goes entirely and 199 remain. Spaces at the ends are trimmed before the leading dot is
    // replaced, which is why "  .env  " becomes "_env". A name with nothing left becomes
    // "Untitled".
    const Row rows[] = {
        {"a/b", "a-b"},
        {"a\r\nb", "a-b"},             // CR LF is one character, one dash
        {"a//b", "a--b"},              // each character its own dash
        {"  .env  ", "_env"},
        {"...", "_.."},
        {"", "Untitled"},
        {"   ", "Untitled"},
        {"a\tb", "a-b"},
        {"a:b*c?\"<>|\\", "a-b-c------"},
        {"a\u2028b", "a-b"},
        {"Straße \u00c9t\u00e9", "Straße \u00c9t\u00e9"},
        {composed300, composed100},   // composed first, then cut to 200 bytes
        {std::string(199, 'x') + "\u00e9", std::string(199, 'x')},
        // Bidi controls and zero-width characters are dropped, not shown as "-": the name
        // reads in a terminal as it reads in the sidebar, less the reversal.
        {"Get user \u202Egnp.exe", "Get user gnp.exe"},
        {"a\u202Ab\u202Bc\u202Cd\u202De", "abcde"},
        {"\u2066x\u2067y\u2068z\u2069", "xyz"},
        {"left\u200Eright\u200F\u061C", "leftright"},
        {"zero\u200Bwidth\u200C\u200D\u2060\uFEFF", "zerowidth"},
        {"soft\u00ADhyphen", "softhyphen"},
        {"\u200B.env\u200B", "_env"},           // dropped before the leading dot is looked at
        {"\u202E\u200B", "Untitled"},
        {"\U0001F468\u200D\U0001F469", "\U0001F468\U0001F469"},
        {"\u05E9\u05DC\u05D5\u05DD", "\u05E9\u05DC\u05D5\u05DD"},   // right-to-left letters stay
    };
    for (const auto& [name, safe] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SpaceLayout::safeFileName(name), safe);
    }
}

TEST(SpaceLayout, FileNameStillFits)
{
    struct Row {
        std::string existing;
        bool isFolder, fits;
    };
    // A file fits when it is the plain name or the name with a number from 2 up, since the plain
    // name stands for the first. A sign before the number is accepted, as in "+5". Folders are
    // matched without the ".json" ending and requests only with it.
    const Row rows[] = {
        {"Orders.json", false, true},  {"Orders 2.json", false, true}, {"Orders 17.json", false, true},
        {"Orders 1.json", false, false}, {"Orders 0.json", false, false}, {"Orders x.json", false, false},
        {"Orders .json", false, false}, {"Orders", true, true},        {"Orders 3", true, true},
        {"Orders", false, false},      {"Orders.json", true, false},  {"Orders +5.json", false, true},
    };
    for (const auto& [existing, isFolder, fits] : rows) {
        SCOPED_TRACE(existing);
        EXPECT_EQ(SpaceLayout::fileName(existing, "Orders", isFolder), fits);
    }
}

TEST(SpaceLayout, FileNamesOfOneFolder)
{
    // Names that differ only in case clash, as they would be one file on some systems, so "a"
    // after "A" becomes "a 2.json". "_folder" is numbered because "_folder.json" is reserved for
    // the folder's settings.
    auto names = SpaceLayout::fileNames({{"1", "A", false}, {"2", "a", false}, {"3", "_folder", false}, {"4", "Orders", true}},
                                        {}, {});
    EXPECT_EQ(names["1"], "A.json");
    EXPECT_EQ(names["2"], "a 2.json");
    EXPECT_EQ(names["3"], "_folder 2.json");
    EXPECT_EQ(names["4"], "Orders");

    // A fitting current name stays, numbered ones too; a renamed item gets a new name.
    names = SpaceLayout::fileNames({{"1", "Orders", false}, {"2", "New", false}},
                                   {{"1", "Orders 3.json"}, {"2", "Old.json"}}, {});
    EXPECT_EQ(names["1"], "Orders 3.json");
    EXPECT_EQ(names["2"], "New.json");

    // An earlier entry keeps the key; the later one is numbered afresh.
    names = SpaceLayout::fileNames({{"1", "Orders", false}, {"2", "orders", false}},
                                   {{"1", "Orders.json"}, {"2", "orders.json"}}, {});
    EXPECT_EQ(names["1"], "Orders.json");
    EXPECT_EQ(names["2"], "orders 2.json");

    // Items not renamed since read keep their files whatever their names, ahead of the rest;
    // a renamed or new item still gets a name made from its own.
    names = SpaceLayout::fileNames({{"1", "Ping", false}, {"2", "B 1", false}, {"3", "Pong", false}, {"4", "b1", false}},
                                   {{"1", "ping.json"}, {"2", "b1.json"}, {"3", "old.json"}}, {}, {"1", "2"});
    EXPECT_EQ(names["1"], "ping.json");
    EXPECT_EQ(names["2"], "b1.json");
    EXPECT_EQ(names["3"], "Pong.json");
    EXPECT_EQ(names["4"], "b1 2.json");

    // Names taken by the caller (untouchable files) are avoided.
    names = SpaceLayout::fileNames({{"1", "Notes", false}}, {}, {"notes.json"});
    EXPECT_EQ(names["1"], "Notes 2.json");
}

TEST(SpaceLayout, RequestItemGetsABlankRequest)
{
    const Item item = SpaceLayout::requestItem(R"({"id": "x", "name": "Only"})");
    ASSERT_TRUE(item.request);
    EXPECT_EQ(item.request->method, "GET");
    EXPECT_TRUE(item.request->url.raw.empty());
    // A connection must not get the blank request too, or it would count as both kinds.
    const Item connection = SpaceLayout::requestItem(R"({"id": "y", "name": "Socket", "websocket": {"url": "ws://a"}})");
    EXPECT_TRUE(connection.connection);
    EXPECT_FALSE(connection.request);
    EXPECT_THROW(SpaceLayout::requestItem("[1]"), KelvorPlatform::Error);
}

TEST(SpaceLayout, ConflictMarkersAndLastComponent)
{
    // An opening and a closing marker are both needed, each followed by a space; the "======="
    // line isn't, as the fourth case shows. That case also holds a byte that isn't valid UTF-8,
    // which must not stop the search.
    EXPECT_TRUE(SpaceLayout::hasConflictMarkers("<<<<<<< HEAD\na\n=======\nb\n>>>>>>> x\n"));
    EXPECT_FALSE(SpaceLayout::hasConflictMarkers("<<<<<<< HEAD\na\n"));
    EXPECT_FALSE(SpaceLayout::hasConflictMarkers("<<<<<<<HEAD\n>>>>>>> x\n"));
    EXPECT_TRUE(SpaceLayout::hasConflictMarkers("\xff\n<<<<<<< a\n>>>>>>> b"));
    EXPECT_EQ(SpaceLayout::lastComponent("a/b/c.json"), "c.json");
    // A slash at the end is ignored, and a path that is nothing but a slash is returned as it is.
    EXPECT_EQ(SpaceLayout::lastComponent("a/b/"), "b");
    EXPECT_EQ(SpaceLayout::lastComponent("/"), "/");
}

TEST(SpaceLayoutUnits, SplitAndPutTogether)
{
    Collection collection = sample();
    const UnitMap units = SpaceLayout::units(collection);
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(units.at("c").kind, Unit::Kind::collection);
    EXPECT_EQ(units.at("f").kind, Unit::Kind::folder);
    EXPECT_EQ(units.at("f").parentID, "c");
    // The list of children is present but empty: present to mark the item as a folder, empty
    // because the children are units of their own and are found by their parentID.
    EXPECT_TRUE(units.at("f").item->children && units.at("f").item->children->empty());
    EXPECT_EQ(units.at("r1").parentID, "f");
    EXPECT_EQ(units.at("r1").data, Item(*units.at("r1").item).spaceFileData());
    EXPECT_EQ(SpaceLayout::collection(units, "c"), collection);
    // Only a collection unit can be the root, so a folder's id gives no result.
    EXPECT_EQ(SpaceLayout::collection(units, "f"), std::nullopt);

    // An empty folder is a folder unit; a collection without items is one unit.
    EXPECT_EQ(SpaceLayout::units(Collection("Empty", {folder("e", "E", {})}, "x")).at("e").kind, Unit::Kind::folder);
    EXPECT_EQ(SpaceLayout::units(Collection("Empty", {}, "x")).size(), 1u);
}

TEST(SpaceLayoutUnits, OrphansAndUnreachableUnits)
{
    UnitMap units = SpaceLayout::units(sample());
    // The map key, the unit's id and its item's id must agree, so each copy below changes all
    // three.
    Unit orphan = units.at("r2");
    orphan.id = "orphan";
    orphan.item->id = "orphan";
    orphan.item->name = "Orphan";
    orphan.parentID = "nowhere";
    units.emplace("orphan", orphan);
    Unit underRequest = orphan;
    underRequest.id = underRequest.item->id = "under";
    underRequest.parentID = "r2";   // a request is never a parent
    units.emplace("under", underRequest);
    // Each of these two folders names the other as its parent, so neither can be reached from the
    // collection.
    Unit cycleA = units.at("f");
    cycleA.id = cycleA.item->id = "ca";
    cycleA.parentID = "cb";
    Unit cycleB = cycleA;
    cycleB.id = cycleB.item->id = "cb";
    cycleB.parentID = "ca";
    units.emplace("ca", cycleA);
    units.emplace("cb", cycleB);
    const auto collection = SpaceLayout::collection(units, "c");
    ASSERT_TRUE(collection);
    // The orphan is kept at the top level because its parent doesn't exist. The unit under a
    // request and the two folders in a circle don't appear there, since their parents do exist.
    EXPECT_EQ(names(collection->items), (std::vector<std::string> {"Admin", "List", "Orphan"}));
}

TEST(SpaceLayoutUnits, OrderWithoutNumbersByName)
{
    Collection collection("C", {request("a", "Item 10"), request("b", "Item 2"), request("l", "Late", 5)}, "c");
    const auto rebuilt = SpaceLayout::collection(SpaceLayout::units(collection), "c");
    // "Item 2" comes before "Item 10" by numeric comparison, and "Late" is last even though it is
    // the only one with a number.
    EXPECT_EQ(names(rebuilt->items), (std::vector<std::string> {"Item 2", "Item 10", "Late"}));
}

TEST(SpaceLayoutUnits, SameContent)
{
    const Item a = folder("f", "F", {request("x", "X")});
    const Item b = folder("f", "F", {});
    // Children don't count, as each is compared as a unit of its own; a folder thus stays the same
    // when something inside it changes.
    EXPECT_TRUE(SpaceLayout::sameContent(a, b));
    Item c = request("r", "R", 1);
    Item d = request("r", "R", 2);
    // The order number does count here, so moving an item is a change unless the comparison that
    // ignores order is used.
    EXPECT_FALSE(SpaceLayout::sameContent(c, d));
    EXPECT_TRUE(SpaceLayout::sameContentIgnoringOrder(c, d));
}

TEST(SpaceLayoutMerge, Table)
{
    const UnitMap base = SpaceLayout::units(sample());
    // The data is written again after the rename, so that the unit's text and its item agree; a
    // merge would otherwise be given two versions of the same unit.
    auto changed = [&](const std::string& id, const std::string& name) {
        Unit unit = base.at(id);
        unit.item->name = name;
        unit.data = unit.item->spaceFileData();
        return unit;
    };
    auto without = [&](UnitMap map, const std::string& id) {
        map.erase(id);
        return map;
    };
    auto with = [&](UnitMap map, const Unit& unit) {
        map.insert_or_assign(unit.id, unit);
        return map;
    };
    struct Row {
        std::string what;
        UnitMap mine, theirs;
        std::optional<std::string> name;   // of r2 in the result; none: gone
        std::vector<SpaceLayout::Conflict> conflicts;
    };
    const Unit mineR2 = changed("r2", "Mine");
    const Unit theirR2 = changed("r2", "Theirs");
    // Only the parent differs and the data stays equal, so the merge has to look at parentID too
    // in order to see a move.
    Unit moved = base.at("r2");
    moved.parentID = "f";
    // A change beats a deletion on either side. It is a conflict only when the application holds
    // the change, and the flag in the conflict tells that the disk's side deleted the unit. When
    // both sides changed it differently, the application's version stays and the conflict is
    // reported with its name.
    const Row rows[] = {
        {"unchanged", base, base, "List", {}},
        {"changed on disk only", base, with(base, theirR2), "Theirs", {}},
        {"changed in the application only", with(base, mineR2), base, "Mine", {}},
        {"moved on disk", base, with(base, moved), "List", {}},
        {"changed here, deleted there", with(base, mineR2), without(base, "r2"), "Mine", {{"r2", "Mine", true}}},
        {"changed on both sides", with(base, mineR2), with(base, theirR2), "Mine", {{"r2", "Mine", false}}},
        {"same change on both sides", with(base, mineR2), with(base, mineR2), "Mine", {}},
        {"deleted here, changed there", without(base, "r2"), with(base, theirR2), "Theirs", {}},
        {"deleted here, unchanged there", without(base, "r2"), base, std::nullopt, {}},
        {"deleted on both sides", without(base, "r2"), without(base, "r2"), std::nullopt, {}},
    };
    for (const auto& [what, mine, theirs, name, conflicts] : rows) {
        SCOPED_TRACE(what);
        const auto [merged, found] = SpaceLayout::merge(base, mine, theirs);
        const auto unit = merged.find("r2");
        EXPECT_EQ(unit == merged.end() ? std::nullopt : std::optional(unit->second.name()), name);
        EXPECT_EQ(found, conflicts);
        if (what == "moved on disk")
            EXPECT_EQ(unit->second.parentID, "f");
    }
}

TEST(SpaceLayoutMerge, SettingsStayWhileAnythingStaysAndConflictsAreSortedByName)
{
    const UnitMap base = SpaceLayout::units(sample());
    UnitMap theirs = base;
    theirs.erase("c");
    auto [merged, conflicts] = SpaceLayout::merge(base, base, theirs);
    // By the table's rule a unit unchanged here and deleted there would go. The collection's
    // settings stay all the same, because its items are still there and need a root.
    EXPECT_TRUE(merged.contains("c"));

    // With an empty base, differing units conflict.
    UnitMap mine = base;
    // Changing the data is enough to make two units differ. "c" and "f" are equal on both sides
    // and give no conflict, although the empty base doesn't know them either.
    mine.at("r1").data += " ";
    mine.at("r2").data += " ";
    mine.at("r1").item->name = "b";
    mine.at("r2").item->name = "a";
    std::tie(merged, conflicts) = SpaceLayout::merge({}, mine, base);
    ASSERT_EQ(conflicts.size(), 2u);
    // "a" is r2 and "b" is r1, so sorting by id would give the opposite order.
    EXPECT_EQ(conflicts[0].name, "a");
    EXPECT_EQ(conflicts[1].name, "b");
}
