/*
 * Checks how a tree of items keeps its order, finds and moves its entries, and gets copied. The
 * helpers build items whose ids are fixed text, and sample() arranges them into one small tree
 * that most tests start from. Tests then call the collection's methods, or the static Item
 * functions on its item list, and compare the resulting ids, sequence numbers or whole
 * collections. Each test builds its own tree, but the steps inside a test share it, so later
 * expectations depend on the edits made before them.
 */
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/CollectionCopy.h>

#include <gtest/gtest.h>

using namespace TrevixKit;

namespace {
using Seqs = std::vector<std::optional<std::int64_t>>;

// Uses the same text for the constructor's first argument and the id, so tests can look an item up
// by a known id. Without a second argument the sequence number stays absent, which differs from
// having the number 0.
Item request(std::string id, std::optional<std::int64_t> seq = std::nullopt)
{
    Item item(id, Request("GET", "h"));
    // The constructor has to read id before this move, because a moved-from string has no
    // dependable content.
    item.id = std::move(id);
    item.seq = seq;
    return item;
}

// Like request(), sets a known id after construction. Called without children it yields a folder
// whose child list is present but empty, which is not the same as an item that has no child list.
Item folder(std::string id, std::vector<Item> children = {})
{
    Item item = Item::folder(id, std::move(children));
    item.id = std::move(id);
    return item;
}

// Numbers the ids r0, r1 and so on by position, so only the sequence numbers vary between cases.
std::vector<Item> withSeqs(const Seqs& seqs)
{
    std::vector<Item> items;
    for (std::size_t index = 0; index < seqs.size(); ++index)
        items.push_back(request("r" + std::to_string(index), seqs[index]));
    return items;
}

Seqs seqsOf(const std::vector<Item>& items)
{
    Seqs result;
    for (const auto& item : items)
        result.push_back(item.seq);
    return result;
}

// Returns ids despite its name. Comparing the whole vector checks the order as well as the
// membership.
std::vector<std::string> names(const std::vector<Item>& items)
{
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(item.id);
    return result;
}

// B (folder) > A (folder) > r; then top-level t and folder E (empty).
Collection sample()
{
    // Only r carries a sequence number here. The collection's name "C" and id "cid" differ on
    // purpose of the checks below, which tell the two apart.
    Collection collection("C", {folder("B", {folder("A", {request("r", 10)}), request("b2")}), request("t"), folder("E")}, "cid");
    return collection;
}
} // namespace

TEST(CollectionTree, FillSeq)
{
    const std::nullopt_t none = std::nullopt;
    struct Case {
        const char* name;
        Seqs in, out;
    };
    // A gap fills from left to right, each new number halving what remains: between 1000 and 2000
    // come 1500, then (1500 + 2000) / 2 = 1750. A gap at the front counts from 0, so 2 leaves room
    // for 1 but 1 leaves room for nothing. Where no whole number fits, the known numbers descend
    // or are negative, or adding 1000 would overflow, the entire list is renumbered from 1000 in
    // steps of 1000.
    const Case cases[] = {
        {"midpoints", {1000, none, none, 2000}, {1000, 1500, 1750, 2000}},
        {"none at all", {none, none}, {1000, 2000}},
        {"after the last", {3000, none}, {3000, 4000}},
        {"no gap before 1", {none, 1}, {1000, 2000}},
        {"gap of 2 before 2", {none, 2}, {1, 2}},
        {"no gap between equals", {1000, none, 1000}, {1000, 2000, 3000}},
        {"out of order", {2000, 1000, none}, {1000, 2000, 3000}},
        {"equal numbers are in order", {1000, 1000, none}, {1000, 1000, 2000}},
        {"complete list stays", {5000, 3000}, {5000, 3000}},
        {"negative first number", {-5, none}, {1000, 2000}},
        {"near the end of the range", {INT64_MAX - 10, none}, {1000, 2000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto items = withSeqs(c.in);
        Item::fillSeq(items);
        EXPECT_EQ(seqsOf(items), c.out);
    }
    // A complete list still fills its folders' children.
    std::vector<Item> nested {folder("F", withSeqs({none, none}))};
    // The outer list now has no gap, so it must stay at 7 while the recursion still numbers the
    // two children.
    nested[0].seq = 7;
    Item::fillSeq(nested);
    EXPECT_EQ(nested[0].seq, 7);
    EXPECT_EQ(seqsOf(*nested[0].children), (Seqs {1000, 2000}));
}

TEST(CollectionTree, LookupsAndPaths)
{
    auto collection = sample();
    // The collection's path holds just the enclosing folders, outermost first, whereas Item::path
    // below ends with the item itself. An empty result therefore means either a top-level item or
    // an unknown id.
    EXPECT_EQ(names(collection.path("r")), (std::vector<std::string> {"B", "A"}));
    EXPECT_TRUE(collection.path("t").empty());
    EXPECT_TRUE(collection.path("nope").empty());
    EXPECT_EQ(names(*Item::path("r", collection.items)), (std::vector<std::string> {"B", "A", "r"}));
    EXPECT_EQ(names(collection.requestItems()), (std::vector<std::string> {"r", "b2", "t"}));
    EXPECT_EQ(Item::ids(collection.items), (std::vector<std::string> {"B", "A", "r", "b2", "t", "E"}));
    EXPECT_EQ(Item::folderIDs(collection.items), (std::vector<std::string> {"B", "A", "E"}));

    // Duplicate ids: lookups are pre-order, removal is level first.
    Collection twins("C", {folder("F", {request("x", 1)}), request("x", 2)}, "c");
    // F comes first in pre-order, so the lookup reaches its child with number 1. Removal looks
    // through the whole top level before descending and takes number 2, leaving the nested twin in
    // place.
    EXPECT_EQ(twins.item("x")->seq, 1);
    EXPECT_EQ(twins.remove("x")->seq, 2);
    EXPECT_TRUE(twins.containsItem("x"));
}

TEST(CollectionTree, InsertAndReplace)
{
    auto collection = sample();
    collection.insert(request("n1"), std::string("t"));   // a request is no folder: top level
    collection.insert(request("n2"), std::string("missing"));
    collection.insert(request("n3"), std::string("A"));
    EXPECT_EQ(names(collection.items), (std::vector<std::string> {"B", "t", "E", "n1", "n2"}));
    EXPECT_EQ(names(*collection.item("A")->children), (std::vector<std::string> {"r", "n3"}));

    // A Place names a folder and optionally the sibling to insert before. Unlike the insertions
    // above, which fall back to the top level, this form refuses a target that doesn't fit and
    // returns false.
    EXPECT_TRUE(collection.insert(request("p1"), Collection::Place {std::string("B"), std::string("b2")}));
    EXPECT_FALSE(collection.insert(request("p2"), Collection::Place {std::string("B"), std::string("t")}));
    EXPECT_FALSE(collection.insert(request("p3"), Collection::Place {std::string("t"), std::nullopt}));
    EXPECT_EQ(names(*collection.item("B")->children), (std::vector<std::string> {"A", "p1", "b2"}));

    collection.insertAfter(request("after"), "r");
    EXPECT_EQ(names(*collection.item("A")->children), (std::vector<std::string> {"r", "after", "n3"}));
    collection.insertAfter(request("end"), "missing");
    EXPECT_EQ(collection.items.back().id, "end");

    // The replacement folder arrives with no children, so the three found afterwards (r, after,
    // n3) are those of the old A. Replacing with a request drops them.
    EXPECT_TRUE(Item::replace("A", collection.items, folder("A2")));
    EXPECT_EQ(collection.item("A2")->children->size(), 3u);   // a folder keeps the old children
    EXPECT_TRUE(Item::replace("A2", collection.items, request("plain")));
    EXPECT_FALSE(collection.item("plain")->children);
    EXPECT_FALSE(Item::replace("missing", collection.items, request("x")));
}

TEST(CollectionTree, CanPlaceIsItemAndMove)
{
    auto collection = sample();
    using Place = Collection::Place;
    struct Case {
        const char* name;
        std::optional<std::string> item;
        Place place;
        bool allowed;
    };
    // An absent folder in a Place means the top level. A folder can't go into itself or anything
    // below it, since that would cut the subtree off from the root.
    const Case cases[] = {
        {"folder into itself", "B", {"B", {}}, false},
        {"folder into its subfolder", "B", {"A", {}}, false},
        {"in front of itself", "t", {{}, "t"}, false},
        {"into a request", "t", {"r", {}}, false},
        {"before an item of another list", "t", {"B", "r"}, false},
        {"into another folder", "t", {"A", "r"}, true},
        {"without an item only the target counts", std::nullopt, {"A", {}}, true},
        {"unknown folder", std::nullopt, {"Z", {}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(collection.canPlace(c.item, c.place), c.allowed);
    }
    // An item is already at a place if it directly precedes the named sibling, or is last in the
    // list when none is named. Thus b2 matches the end of B, and A matches the spot before b2.
    EXPECT_TRUE(collection.isItem("b2", Place {"B", {}}));
    EXPECT_FALSE(collection.isItem("b2", Place {"B", "b2"}));
    EXPECT_TRUE(collection.isItem("A", Place {"B", "b2"}));
    EXPECT_TRUE(collection.isItem("t", Place {{}, "E"}));
    EXPECT_FALSE(collection.isItem("t", Place {"B", "E"}));

    // The number 5 makes the next check sharper: a move that cleared or renumbered b2 would break
    // the equality with the saved copy.
    Item::update("b2", collection.items, [](Item& item) { item.seq = 5; });
    auto unchanged = collection;
    EXPECT_FALSE(collection.move("b2", Place {"B", {}}));   // already there: nothing changes
    EXPECT_EQ(collection, unchanged);

    EXPECT_TRUE(collection.move("A", Place {{}, "t"}));
    EXPECT_EQ(names(collection.items), (std::vector<std::string> {"B", "A", "t", "E"}));
    EXPECT_FALSE(collection.item("A")->seq);
    EXPECT_EQ(collection.item("r")->seq, 10);   // descendants keep theirs
    EXPECT_FALSE(collection.move("missing", Place {}));
}

TEST(CollectionTree, CopiesAndViews)
{
    auto collection = sample();
    Item::update("B", collection.items, [](Item& item) { item.seq = 3; });
    Item copy = collection.item("B")->withNewIDs();
    auto oldIDs = Item::ids({*collection.item("B")});
    for (const auto& id : Item::ids({copy})) {
        EXPECT_EQ(std::count(oldIDs.begin(), oldIDs.end(), id), 0);
        EXPECT_EQ(id.size(), 36u);
    }
    EXPECT_FALSE(copy.seq);
    // The copied r has a new id, so it is reached by position: first child of B's copy, then first
    // child of that. Its source had number 10, which shows that numbers are cleared at every
    // depth.
    EXPECT_FALSE(Item::find(copy.children->front().children->front().id, copy.children->front().children.value())->seq);

    auto mapped = collection.mappingItemIDs({{"r", "r2"}, {"E", "E2"}});
    EXPECT_EQ(Item::ids(mapped.items), (std::vector<std::string> {"B", "A", "r2", "b2", "t", "E2"}));
    EXPECT_EQ(mapped.id, "cid");
    EXPECT_EQ(collection.mappingItemIDs({}), collection);

    Collection live("L", {folder("F", {Item("w1", Connection(Connection::Kind::websocket)), Item("w2", Connection(Connection::Kind::websocket))}),
                          request("u")}, "l");
    live.items[1].unavailable = Item::Unavailable {"kind", "message"};
    // The count covers the two removed connections, not the unavailable request, although that
    // item is missing from the view too. Folder F stays even though nothing is left in it.
    auto [view, count] = live.withoutConnections();
    EXPECT_EQ(count, 2);
    ASSERT_EQ(view.items.size(), 1u);
    EXPECT_TRUE(view.items[0].children->empty());
    EXPECT_EQ(names(live.connectionItems()).size(), 2u);
    EXPECT_TRUE(live.requestItems().empty());   // unavailable items are no request items
}

// A copy made a few items at a time (a deadline already past) equals one made at once, deep
// folders, empty folders and the collection's own settings included.
TEST(CollectionTree, ACopyInSlicesEqualsTheSource)
{
    std::vector<Item> deep;
    for (int index = 0; index < 150; ++index)
        deep.push_back(request("d" + std::to_string(index), index));
    Collection source = sample();
    source.items.push_back(folder("D", {folder("D2", std::move(deep)), folder("D3")}));
    source.auth = Auth("bearer");
    source.description = "about";
    source.variables.push_back(KeyValue("k", "v"));

    CollectionCopy copying(source);
    // Starts at 1 because the call that finally returns true never enters the loop body.
    int slices = 1;
    while (!copying.step(std::chrono::steady_clock::time_point {}))
        ++slices;
    // More than two slices proves that the work really paused; the 150 requests in D2 are there to
    // make it long enough.
    EXPECT_GT(slices, 2);
    EXPECT_TRUE(copying.whole());
    EXPECT_EQ(copying.take(), source);

    CollectionCopy atOnce(source);
    EXPECT_TRUE(atOnce.step(std::chrono::steady_clock::time_point::max()));
    EXPECT_EQ(atOnce.take(), source);
}

TEST(CollectionTree, AuthSource)
{
    auto collection = sample();
    Item::update("B", collection.items, [](Item& item) { item.auth = Auth("basic"); });
    // The search starts at the item and climbs: r and A set nothing, so B's auth applies. The
    // second value tells where it was found.
    auto source = collection.authSource("r");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->first.type, "basic");
    EXPECT_EQ(source->second, "B");
    Item::update("r", collection.items, [](Item& item) { item.request->auth = Auth::none(); });
    EXPECT_EQ(collection.authSource("r")->second, "r");   // noauth stops the search
    EXPECT_FALSE(collection.authSource("t"));
    collection.auth = Auth("bearer");
    // For the collection itself the source is its name "C", not its id "cid". An unknown item
    // finds nothing even though the collection now has an auth.
    EXPECT_EQ(collection.authSource("t")->second, "C");
    EXPECT_FALSE(collection.authSource("missing"));
}
