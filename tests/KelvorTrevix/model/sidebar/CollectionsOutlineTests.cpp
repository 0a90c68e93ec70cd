// The collections outline without its view: the tree and its row keys, rebuilds only on a new
// fingerprint, filtering, expansion and selection, and where drops land.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/sidebar/CollectionsOutline.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::BrokenFile;
using TrevixKit::Collection;
using TrevixKit::Item;
using NodeKind = OutlineNode::Kind;

namespace {

// Built as a plain request that then loses its request part, so only the unavailable record says
// what the row is. Its second text is what opening the row hands to the user as a notice.
Item unavailableItem(std::string id, std::string name)
{
    Item item = requestItem(std::move(id), std::move(name));
    item.request.reset();
    item.unavailable = Item::Unavailable {"kafka", "Kafka requests can’t be opened here."};
    return item;
}

// The order of the children is part of the drop tests: List orders 0, Billing 1, Admin 2, Feed 3,
// Kafka topic 4, so 5 is the end. The URLs matter to the filter tests: Purge and the Kafka topic
// are the two leaves given none, so "shop" finds neither of them.
Collection shop()
{
    return Collection("Shop",
                      {requestItem("r-list", "List orders", "https://shop.test/orders"),
                       folderItem("f-billing", "Billing",
                                  {requestItem("r-receipt", "Get receipt", "https://shop.test/invoices/42"),
                                   requestItem("r-refund", "Refund", "https://shop.test/refunds")}),
                       folderItem("f-admin", "Admin", {folderItem("f-deep", "Deep", {requestItem("r-purge", "Purge")})}),
                       connectionItem("ws-feed", "Feed", TrevixKit::Connection(TrevixKit::Connection::Kind::websocket, "ws://shop.test/live")),
                       unavailableItem("u-kafka", "Kafka topic")},
                      "c-shop");
}

// The space store keeps no unreadable items of its own: the record is set once the model runs.
void markUnavailable(AppModel& model)
{
    // Replaces the whole item under its own id, so it keeps its place as the last child of Shop.
    // Call it after the harness has started, because it needs the running model.
    model.changeCollection("c-shop", [](Collection& c) {
        c.updateItem("u-kafka", [](Item& item) { item = unavailableItem("u-kafka", "Kafka topic"); });
    });
}

Collection outlineUsers()
{
    return Collection("Users", {requestItem("r-user", "Get user", "https://shop.test/users/1")}, "c-users");
}

// The parent is the id of the folder that the file lies in. With no parent the row goes to the top
// level, outside any collection.
BrokenFile brokenFile(std::string path, std::string name, BrokenFile::Kind kind, std::optional<std::string> parent)
{
    BrokenFile file;
    file.path = std::move(path);
    file.name = std::move(name);
    file.kind = kind;
    file.parentID = std::move(parent);
    return file;
}

// The rows of a tree as "name" lines, indented by depth.
std::vector<std::string> rows(const std::vector<std::shared_ptr<OutlineNode>>& nodes, std::string indent = "")
{
    // Parents come before their children, and each level passes two more spaces down. Purge lies
    // three levels below Shop, so its line starts with six spaces. Comparing these lines checks
    // names, order and nesting at once.
    std::vector<std::string> out;
    for (const auto& node : nodes) {
        out.push_back(indent + node->name);
        for (auto& line : rows(node->children, indent + "  "))
            out.push_back(std::move(line));
    }
    return out;
}

// Looks a row up by collection and row id together, since the row id alone can repeat across
// collections. The node belongs to the tree, and the result is null when the key has no row, as in
// a tree that was not filled yet.
OutlineNode* find(const OutlineTree& tree, const std::string& collectionID, const std::string& rowID)
{
    return tree.node(OutlineRowKey {collectionID, rowID});
}

} // namespace

TEST(OutlineTree, RowsKindsAndKeys)
{
    OutlineTree tree;
    // One unreadable file has a parent folder and the other has none. The first is listed after
    // Billing's readable items, the second after the last collection.
    const std::vector<BrokenFile> broken {brokenFile("Shop/Billing/Broken.json", "Broken", BrokenFile::Kind::request, "f-billing"),
                                          brokenFile("Old.json", "Old", BrokenFile::Kind::collection, std::nullopt)};
    EXPECT_EQ(tree.update({shop(), outlineUsers()}, broken, {}, "", std::nullopt), OutlineTree::Update::rebuilt);
    EXPECT_EQ(rows(tree.roots()), (std::vector<std::string> {"Shop", "  List orders", "  Billing", "    Get receipt", "    Refund",
                                                             "    Broken", "  Admin", "    Deep", "      Purge", "  Feed",
                                                             "  Kafka topic", "Users", "  Get user", "Old"}));
    // An item's row id is the item's own id, while collections and unreadable files carry a
    // prefix. The key of the top-level file has an empty collection id because no collection
    // contains it.
    const struct {
        std::string collection, row;
        NodeKind kind;
    } cases[] = {
        {"c-shop", "collection:c-shop", NodeKind::collection},
        {"c-shop", "f-billing", NodeKind::folder},
        {"c-shop", "r-list", NodeKind::request},
        {"c-shop", "ws-feed", NodeKind::request},   // a live connection is a request row
        {"c-shop", "u-kafka", NodeKind::unavailable},
        {"c-shop", "broken:Shop/Billing/Broken.json", NodeKind::broken},
        {"", "broken:Old.json", NodeKind::broken},   // an unreadable collection file at the top
    };
    for (const auto& [collection, row, kind] : cases) {
        SCOPED_TRACE(row);
        const OutlineNode* node = find(tree, collection, row);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->kind, kind);
    }
    const OutlineNode* receipt = find(tree, "c-shop", "r-receipt");
    EXPECT_EQ(receipt->parent, find(tree, "c-shop", "f-billing"));
    EXPECT_EQ(receipt->description(), "«Get receipt»");
    EXPECT_FALSE(find(tree, "c-shop", "f-billing")->item->children->size()) << "a folder's node keeps no copy of its subtree";
}

TEST(OutlineTree, RebuildsOnlyOnANewFingerprintAndKeepsNodes)
{
    OutlineTree tree;
    Collection collection = shop();
    tree.update({collection}, {}, {}, "", std::nullopt);
    // This pointer is kept through the rebuilds below and read again at the end. That works only
    // because the tree reuses the node as long as its row key exists.
    const OutlineNode* receipt = find(tree, "c-shop", "r-receipt");
    const auto first = tree.generation();

    struct Edit {
        const char* what;
        std::function<void(Collection&)> change;
        bool rebuilds;
    };
    // The edits build on one another, since the loop changes one collection throughout: the move
    // needs the item that the edit before it inserted. A URL or a header isn't drawn in a row and
    // so rebuilds nothing, while a name, a method, the set of items and their order do.
    const Edit edits[] = {
        {"a URL", [](Collection& c) { c.updateItem("r-receipt", [](Item& i) { i.request->url = TrevixKit::RequestURL("https://x.test/"); }); }, false},
        {"a header", [](Collection& c) { c.updateItem("r-list", [](Item& i) { i.request->headers.push_back({"A", "1"}); }); }, false},
        {"a name", [](Collection& c) { c.updateItem("r-receipt", [](Item& i) { i.name = "Receipt"; }); }, true},
        {"a method", [](Collection& c) { c.updateItem("r-list", [](Item& i) { i.request->method = "POST"; }); }, true},
        {"a new item", [](Collection& c) { c.insert(requestItem("r-new", "New"), std::optional<std::string>("f-admin")); }, true},
        {"a move", [](Collection& c) { c.move("r-new", Collection::Place {std::nullopt, std::nullopt}); }, true},
        {"a collection rename", [](Collection& c) { c.name = "Store"; }, true},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        const auto before = tree.generation();
        edit.change(collection);
        const auto result = tree.update({collection}, {}, {}, "", std::nullopt);
        EXPECT_EQ(result == OutlineTree::Update::rebuilt, edit.rebuilds);
        // The generation moves exactly when a rebuild is reported, so a caller can compare it to
        // learn whether the rows changed.
        EXPECT_EQ(tree.generation() != before, edit.rebuilds);
    }
    EXPECT_GT(tree.generation(), first);
    EXPECT_EQ(find(tree, "c-shop", "r-receipt"), receipt) << "a rebuild reuses the node of a row key";
    EXPECT_EQ(receipt->name, "Receipt");
    // The URL was changed by the first edit, which rebuilt nothing. The later rename caused the
    // rebuild that carried the new URL into this node, so until then a node's item can lag behind
    // the model in what rows don't show.
    EXPECT_EQ(receipt->item->request->url.raw, "https://x.test/") << "a rebuild brings the item's values up to date";

    // A new broken file is a change of what the rows show.
    const auto before = tree.generation();
    tree.update({collection}, {brokenFile("x.json", "X", BrokenFile::Kind::collection, std::nullopt)}, {}, "", std::nullopt);
    EXPECT_GT(tree.generation(), before);
}

TEST(OutlineTree, CopiesOfOneFileHaveRowsOfTheirOwn)
{
    Collection a = outlineUsers();
    Collection b = outlineUsers();
    // Only the collection's id differs. The request inside has the same id in both, so the two
    // rows are told apart by the collection half of the key alone.
    b.id = "c-copy";
    OutlineTree tree;
    tree.update({a, b}, {}, {"c-users", "c-copy"}, "", OutlineRowKey {"c-copy", "r-user"});
    OutlineNode* rowA = find(tree, "c-users", "r-user");
    OutlineNode* rowB = find(tree, "c-copy", "r-user");
    ASSERT_TRUE(rowA && rowB);
    EXPECT_NE(rowA, rowB);
    EXPECT_EQ(tree.rowToSelect(OutlineRowKey {"c-copy", "r-user"}, {"c-users", "c-copy"}), rowB)
        << "the selection takes the row in the tab's collection";
}

TEST(OutlineTree, AnIDRepeatedInOneCollectionStillShowsEveryRow)
{
    // Both requests would get the key c-d with r-x. If the second took over the first one's node,
    // a single node would hang under One and under Dupes, and its parent could be right for only
    // one of them.
    const Collection repeated("Dupes", {folderItem("f-x", "One", {requestItem("r-x", "First")}), requestItem("r-x", "Second")}, "c-d");
    OutlineTree tree;
    tree.update({repeated}, {}, {}, "", std::nullopt);
    EXPECT_EQ(rows(tree.roots()), (std::vector<std::string> {"Dupes", "  One", "    First", "  Second"}));
    const auto& top = tree.roots().front()->children;
    ASSERT_EQ(top.size(), 2u);
    // Each of the two rows points to the container it is listed in: First to the folder One,
    // Second to the collection.
    EXPECT_EQ(top[0]->children.front()->parent, top[0].get());
    EXPECT_EQ(top[1]->parent, tree.roots().front().get());
    EXPECT_NE(top[0]->children.front().get(), top[1].get());
}

TEST(OutlineFilter, NarrowsByNameAndURL)
{
    struct Case {
        const char* filter;
        std::vector<std::string> rows;
    };
    // Matching ignores case and looks at names and URLs. With "sho", Users stays although its name
    // doesn't match, because Get user has a URL on shop.test, and Admin goes with all it contains
    // because nothing in it matches.
    const Case cases[] = {
        // A request's URL, typed in capitals: its folder stays open with only that request.
        {"INVOICES", {"Shop", "  Billing", "    Get receipt"}},
        // A folder's name keeps it whole.
        {"bill", {"Shop", "  Billing", "    Get receipt", "    Refund"}},
        {"users", {"Users", "  Get user"}},
        // A collection's name alone keeps the collection without items.
        {"ARCHIVE", {"Archive"}},
        // The collection's name keeps it, the items' URLs keep them: the rest goes.
        {"sho", {"Shop", "  List orders", "  Billing", "    Get receipt", "    Refund", "  Feed", "Users", "  Get user"}},
        // A connection's URL.
        {"/live", {"Shop", "  Feed"}},
        // Deep matches keep every folder above them.
        {"purge", {"Shop", "  Admin", "    Deep", "      Purge"}},
        // Accents count.
        {"réfund", {}},
        {"nothing like it", {}},
    };
    for (const auto& [filter, expected] : cases) {
        SCOPED_TRACE(filter);
        // A new tree for each filter, so a result can't depend on the rows or nodes of the case
        // before.
        OutlineTree tree;
        // Its name matches "ARCHIVE" but its request, on old.test, does not. That makes it the
        // case of a collection that stays with no rows below it.
        const Collection archive("Archive", {requestItem("r-old", "Old", "https://old.test/")}, "c-archive");
        tree.update({shop(), outlineUsers(), archive}, {}, {}, filter, std::nullopt);
        EXPECT_EQ(rows(tree.roots()), expected);
    }
}

// Typing into the filter of a big space: a letter that leaves the same rows keeps the tree as
// it is (its nodes, its generation), a letter that changes them rebuilds it.
TEST(OutlineFilter, ATextThatLeavesTheSameRowsRebuildsNothing)
{
    struct Step {
        const char* filter;
        bool rebuilds;
    };
    // "SHOP.test" no longer matches the collection's name, yet Shop stays because items in it
    // match by their URL. What counts is the resulting set of rows, not which text kept them. The
    // order matters, as each step is compared with the tree the step before it left.
    const Step steps[] = {
        {"", true},             // the first tree
        {"sho", true},          // Admin, Deep, Purge and the Kafka topic go
        {"shop", false},        // the same rows
        {"SHOP.test", false},   // still the same rows
        {"invoices", true},     // only the receipt and its folder
        {"", true},             // cleared: every row again
    };
    OutlineTree tree;
    const Collection collection = shop();
    for (const auto& [filter, rebuilds] : steps) {
        SCOPED_TRACE(filter);
        const auto before = tree.generation();
        // Null before the first step, when the tree is still empty. It is compared only in steps
        // that rebuild nothing, and the first step rebuilds.
        const OutlineNode* billing = find(tree, "c-shop", "f-billing");
        const auto result = tree.update({collection}, {}, {}, filter, std::nullopt);
        EXPECT_EQ(result, rebuilds ? OutlineTree::Update::rebuilt : OutlineTree::Update::unchanged);
        EXPECT_EQ(tree.generation() != before, rebuilds);
        // The filter text is taken over even when the rows stay the same, so an unchanged result
        // still means that the update was applied.
        EXPECT_EQ(tree.filter(), filter);
        if (!rebuilds)
            EXPECT_EQ(find(tree, "c-shop", "f-billing"), billing);
    }

    // From no filter to one that every row matches: the same rows, now all open and folded by
    // nobody; clearing gives the stored expansion back, still without a rebuild.
    OutlineTree users;
    users.update({outlineUsers()}, {}, {}, "", std::nullopt);
    const auto first = users.generation();
    // No container is stored as open. Whatever opens below is therefore the filter's doing: "user"
    // matches, and the Users collection opens without a key in this set.
    const std::set<std::string> expanded;
    EXPECT_TRUE(users.openContainers(expanded).empty());
    EXPECT_EQ(users.update({outlineUsers()}, {}, expanded, "user", std::nullopt), OutlineTree::Update::unchanged);
    EXPECT_EQ(users.openContainers(expanded).size(), 1u);
    EXPECT_FALSE(users.canCollapse());
    EXPECT_TRUE(users.isShown(*find(users, "c-users", "r-user"), expanded));
    EXPECT_EQ(users.update({outlineUsers()}, {}, expanded, "", std::nullopt), OutlineTree::Update::unchanged);
    EXPECT_TRUE(users.openContainers(expanded).empty());
    EXPECT_TRUE(users.canCollapse());
    // Setting and clearing the filter changed which containers are open and whether they can be
    // folded, but no row. The generation alone therefore doesn't tell a view that its expansion is
    // out of date.
    EXPECT_EQ(users.generation(), first);
    // A letter that drops the only request changes the rows.
    EXPECT_EQ(users.update({outlineUsers()}, {}, expanded, "usersx", std::nullopt), OutlineTree::Update::rebuilt);
}

TEST(OutlineFilter, OpensEveryRowRefusesCollapseAndClearingRestores)
{
    ModelHarness harness;
    harness.seed(shop());
    AppModel& model = harness.start();
    model.expanded.set({"c-shop"});   // Billing closed
    OutlineTree tree;
    tree.update(model, "");
    // Reads the stored expansion at each call, so the same lambda shows the state before, during
    // and after the filter.
    auto open = [&] {
        std::vector<std::string> names;
        for (const auto* node : tree.openContainers(model.expanded.get()))
            names.push_back(node->name);
        return names;
    };
    EXPECT_EQ(open(), std::vector<std::string> {"Shop"});
    EXPECT_TRUE(tree.canCollapse());

    tree.update(model, "INVOICES");
    EXPECT_EQ(open(), (std::vector<std::string> {"Shop", "Billing"}));
    EXPECT_FALSE(tree.canCollapse());
    // Neither of these two calls may reach the model. If the second did, c-shop would leave the
    // stored set and the collection would be closed once the filter is cleared.
    tree.recordExpansion(model, *find(tree, "c-shop", "f-billing"), false);
    tree.recordExpansion(model, *find(tree, "c-shop", "collection:c-shop"), false);
    EXPECT_EQ(model.expanded.get(), std::set<std::string> {"c-shop"}) << "a filtered tree stores no expansion";
    // Billing isn't in the stored set, so the receipt shows only because the filter opens every
    // container.
    EXPECT_TRUE(tree.isShown(*find(tree, "c-shop", "r-receipt"), model.expanded.get()));

    tree.update(model, "");
    EXPECT_EQ(open(), std::vector<std::string> {"Shop"}) << "clearing the filter brings back the stored expansion";
    EXPECT_TRUE(tree.canCollapse());
    EXPECT_FALSE(tree.isShown(*find(tree, "c-shop", "r-receipt"), model.expanded.get()));

    // The user's own expansion: keys without prefixes.
    tree.recordExpansion(model, *find(tree, "c-shop", "f-billing"), true);
    // The row id is "collection:c-shop" but the stored key is plain "c-shop". Closing removes that
    // key and leaves f-billing, so Billing will be open again when the collection is.
    tree.recordExpansion(model, *find(tree, "c-shop", "collection:c-shop"), false);
    EXPECT_EQ(model.expanded.get(), std::set<std::string> {"f-billing"});
    EXPECT_TRUE(open().empty()) << "a closed collection hides its open folders";
}

TEST(OutlineTree, SelectedRowFollowsTheSelectedTab)
{
    ModelHarness harness;
    harness.seed(shop());
    AppModel& model = harness.start();
    // The Kafka row has to be unreadable before the tree is built from the model, because the last
    // part of this test opens it.
    markUnavailable(model);
    EXPECT_FALSE(selectedRowID(model));
    model.openItem("r-receipt", "c-shop");
    // The key takes its collection from the tab, not from a search for the item id, so a copy of
    // the item in another collection isn't selected by mistake.
    EXPECT_EQ(selectedRowID(model), (OutlineRowKey {"c-shop", "r-receipt"}));
    model.openTab(Tab::collection("c-shop"));
    // A collection's tab selects the collection's own row, whose id carries the prefix.
    EXPECT_EQ(selectedRowID(model), (OutlineRowKey {"c-shop", "collection:c-shop"}));
    model.openItem("f-admin", "c-shop");
    EXPECT_EQ(selectedRowID(model), (OutlineRowKey {"c-shop", "f-admin"}));
    model.openTab(Tab::environment("env-1"));
    EXPECT_FALSE(selectedRowID(model));
    model.newConnectionTab(TrevixKit::Connection::Kind::websocket);
    EXPECT_FALSE(selectedRowID(model)) << "an unsaved tab has no row";

    // The row of a tab in a closed folder isn't selected.
    model.openItem("r-receipt", "c-shop");
    OutlineTree tree;
    // Shop is open but Billing is not. The tab still names a row that exists in the tree, and
    // rowToSelect answers null because that row isn't shown. With f-billing added below, the same
    // tab gets its row.
    model.expanded.set({"c-shop"});
    tree.update(model, "");
    EXPECT_FALSE(tree.rowToSelect(selectedRowID(model), model.expanded.get()));
    model.expanded.set({"c-shop", "f-billing"});
    EXPECT_EQ(tree.rowToSelect(selectedRowID(model), model.expanded.get()), find(tree, "c-shop", "r-receipt"));

    // Opening rows.
    tree.openRow(model, *find(tree, "c-shop", "collection:c-shop"));
    EXPECT_EQ(model.selectedTabID.get(), Tab::collection("c-shop").id());
    // Opening an unavailable row shows the reason stored in the item and opens no tab, so the
    // collection's tab from the call before stays selected.
    tree.openRow(model, *find(tree, "c-shop", "u-kafka"));
    EXPECT_EQ(harness.git->notices, std::vector<std::string> {"Kafka requests can’t be opened here."});
    EXPECT_EQ(model.selectedTabID.get(), Tab::collection("c-shop").id());
}

// ---- Updates in steps -------------------------------------------------------------------------

namespace {

// 10 folders of 30 requests: a step that ends at its first look at the clock leaves work for
// more.
Collection wide()
{
    // Requests are numbered through all folders, f * 30 + r, so folder 3 holds 90 to 119. The
    // filter "item11" finds 11 requests: 11 in folder 0, and 110 to 119 in folder 3.
    std::vector<Item> folders;
    for (int f = 0; f < 10; ++f) {
        std::vector<Item> requests;
        for (int r = 0; r < 30; ++r) {
            const std::string n = std::to_string(f * 30 + r);
            requests.push_back(requestItem("r-" + n, "Request " + n, "https://wide.test/item" + n));
        }
        folders.push_back(folderItem("f-" + std::to_string(f), "Folder " + std::to_string(f), std::move(requests)));
    }
    return Collection("Wide", std::move(folders), "c-wide");
}

// A deadline that has passed before any step begins. Each step stops at its first look at the
// clock, which gives the smallest steps possible and doesn't depend on how fast the machine is.
const auto past = std::chrono::steady_clock::time_point::min();

// Steps until the update is done, checking that the shown tree stays as it was meanwhile.
OutlineTree::Update finishInSteps(OutlineTree& tree, const AppModel& model, int& steps)
{
    // The rows and the generation are recorded before the first step. Each step that answers
    // nothing must leave both as they were, since a view goes on drawing this tree between steps.
    const auto shown = rows(tree.roots());
    const auto generation = tree.generation();
    // The count includes the step that finishes, so an update done in a single step leaves 1 here.
    for (steps = 1;; ++steps) {
        if (const auto result = tree.step(model, past))
            return *result;
        EXPECT_EQ(tree.generation(), generation);
        EXPECT_EQ(rows(tree.roots()), shown) << "nothing shown changes before the last step";
    }
}

} // namespace

TEST(OutlineSteps, GiveTheTreeOfOneTurnWhateverTheFilter)
{
    ModelHarness harness;
    harness.seed(shop());
    harness.seed(wide());
    AppModel& model = harness.start();
    // This tree lives through all the filters and is updated in steps. The tree it is compared
    // with is built anew for each filter in one call.
    OutlineTree sliced;
    // From filter to filter as typed: rebuilds, a letter that leaves the same rows, nothing left.
    const char* filters[] = {"", "item1", "ITEM12", "folder 2", "folder 2", "item", "invoices", "nothing like it", ""};
    for (const char* filter : filters) {
        SCOPED_TRACE(filter);
        OutlineTree whole;
        whole.update(model.collections.get(), model.broken.get(), {}, filter, std::nullopt);
        // Works the fingerprint out a second time from the separately filtered collections. The
        // tree's own value has to agree, or an update could take changed rows for unchanged ones.
        const auto narrowed = CollectionsOutline::filteredCollections(model.collections.get(), filter);
        ASSERT_EQ(whole.fingerprint(), CollectionsOutline::fingerprint(filter, narrowed, model.broken.get()));

        const auto before = sliced.generation();
        // Has to be worked out before the update starts, while the tree still shows the previous
        // filter. The check of the generation keeps a tree that was never built from counting as
        // one with the same rows.
        const bool sameRows = sliced.generation() > 0 && rows(sliced.roots()) == rows(whole.roots());
        // An answer at once means there is nothing to do, as for the second "folder 2" in a row.
        // No answer means that the work has been set up and step has to be called until it returns
        // a result.
        if (const auto at = sliced.start(model, filter)) {
            EXPECT_EQ(*at, OutlineTree::Update::unchanged) << "the state shown needs no work";
            EXPECT_EQ(std::string(filter), sliced.filter());
            continue;
        }
        int steps = 0;
        const auto result = finishInSteps(sliced, model, steps);
        // With the deadline already past, one step can't finish this much work. A count of 1 would
        // mean that the steps don't look at the clock.
        EXPECT_GE(steps, 2);
        EXPECT_EQ(result, sameRows ? OutlineTree::Update::unchanged : OutlineTree::Update::rebuilt);
        EXPECT_EQ(sliced.generation() != before, !sameRows);
        EXPECT_FALSE(sliced.updating());
        EXPECT_EQ(rows(sliced.roots()), rows(whole.roots()));
        EXPECT_EQ(sliced.fingerprint(), whole.fingerprint());
        EXPECT_EQ(sliced.filter(), filter);
    }
}

TEST(OutlineSteps, AChangeOfTheCollectionsBetweenStepsStartsTheWorkOver)
{
    ModelHarness harness;
    harness.seed(wide());
    AppModel& model = harness.start();
    OutlineTree tree;
    tree.update(model, "");
    // Request 119 matches "item11" by its URL, so it has a row before and after the filter and its
    // node can be compared.
    OutlineNode* kept = find(tree, "c-wide", "r-119");
    ASSERT_TRUE(kept);

    EXPECT_FALSE(tree.start(model, "item11"));
    // One step is taken and left unfinished, so that the change below falls in the middle of the
    // work.
    EXPECT_FALSE(tree.step(model, past));
    // The rows found so far point into the list this change replaces.
    model.changeCollection("c-wide", [](Collection& c) {
        c.updateItem("r-119", [](Item& item) { item.name = "Renamed"; });
        c.insert(requestItem("r-new", "New", "https://wide.test/item11-new"), std::optional<std::string>("f-0"));
    });
    EXPECT_FALSE(tree.start(model, "item11")) << "the same filter goes on";
    int steps = 0;
    EXPECT_EQ(finishInSteps(tree, model, steps), OutlineTree::Update::rebuilt);

    OutlineTree whole;
    // Built in one call from the changed model, as the expected result. It contains the new
    // request, and also the renamed one, which still matches by its URL although its name no
    // longer has a number.
    whole.update(model.collections.get(), model.broken.get(), {}, "item11", std::nullopt);
    EXPECT_EQ(rows(tree.roots()), rows(whole.roots()));
    EXPECT_EQ(find(tree, "c-wide", "r-119"), kept) << "the node of a row key is kept";
    EXPECT_EQ(kept->name, "Renamed");
    ASSERT_TRUE(find(tree, "c-wide", "r-new"));

    // While a row is dragged the rows stay, and the work waits for the drag's end.
    EXPECT_FALSE(tree.start(model, "item1"));
    tree.beginDrag(*kept);
    // The step is refused because of the drag, and the tree keeps the filter it shows, not the one
    // that was started.
    EXPECT_EQ(tree.step(model, past), OutlineTree::Update::held);
    EXPECT_EQ(tree.filter(), "item11");
    // Unlike a whole update that was held, work in steps isn't finished by the end of the drag.
    // Nothing is applied here, and the steps after it bring in "item1".
    EXPECT_EQ(tree.endDrag(), OutlineTree::Update::unchanged);
    EXPECT_EQ(finishInSteps(tree, model, steps), OutlineTree::Update::rebuilt);
    EXPECT_EQ(tree.filter(), "item1");
}

// ---- Drops ------------------------------------------------------------------------------------

namespace {

// A team space in a repository where the listed collections are Collection v3 folders.
class Repository final : public RepositoryLayer {
public:
    // The ids given are the v3 collections; any other id answers false and counts as v2.1.
    explicit Repository(std::set<std::string> v3) : m_v3(std::move(v3)) {}
    bool isRepository() const override { return true; }
    bool isV3(const std::string& id) const override { return m_v3.contains(id); }

private:
    std::set<std::string> m_v3;
};

struct Dragging {
    ModelHarness harness;
    OutlineTree tree;

    AppModel& start()
    {
        // Both collections are seeded before the harness starts, and the tree is filled last, once
        // the model has the unavailable item and the expansion.
        harness.seed(shop());
        harness.seed(outlineUsers());
        AppModel& model = harness.start();
        markUnavailable(model);
        // Admin is left closed on purpose, because the cases about a collapsed folder depend on
        // it.
        model.expanded.set({"c-shop", "c-users", "f-billing"});
        tree.update(model, "");
        return model;
    }
    OutlineNode* row(const std::string& rowID, const std::string& collectionID = "c-shop")
    {
        return find(tree, collectionID, rowID);
    }
    std::string drag(const std::string& rowID, const std::string& collectionID = "c-shop")
    {
        // Begins the drag and returns the payload, as a drop needs both: the tree has to know the
        // dragged row and the payload has to name it. The row must exist and be one that can be
        // dragged, since neither result is checked for null here.
        tree.beginDrag(*row(rowID, collectionID));
        return *CollectionsOutline::dragPayload(*row(rowID, collectionID));
    }
    bool isExpanded(const OutlineNode& node) { return harness.model().expanded->contains(node.expansionKey()); }
    std::function<bool(const OutlineNode&)> expandedRule()
    {
        // The rule keeps a pointer to this fixture and reads the model at each call. It sees later
        // changes of the expansion, and must not outlive the fixture.
        return [this](const OutlineNode& node) { return isExpanded(node); };
    }
};

std::vector<std::string> ids(const std::vector<Item>& items)
{
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(item.id);
    return out;
}

} // namespace

TEST(DropPlaces, WhereAProposedPositionLands)
{
    Dragging dragging;
    AppModel& model = dragging.start();
    const std::string payload = dragging.drag("r-receipt");
    struct Case {
        const char* what;
        std::optional<std::string> proposed;   // row id in Shop; none: the top level
        int childIndex;
        bool lowerHalf;
        std::optional<std::pair<std::string, int>> lands;   // container row id and index
    };
    // A child index of -1 means the pointer is on the row itself, and for a request the half then
    // decides between before and after. Indexes count the children as they are before the move:
    // Feed is child 3, so its upper half gives 3; Admin is child 2, so just after it is also 3.
    // Before Refund is index 1 in Billing, which is where the receipt, child 0, already ends, so
    // nothing would move.
    const Case cases[] = {
        {"lower half of a request: just after it", "r-list", -1, true, std::pair<std::string, int> {"collection:c-shop", 1}},
        {"upper half of a request: just before it", "ws-feed", -1, false, std::pair<std::string, int> {"collection:c-shop", 3}},
        {"onto a collapsed folder: its end", "f-admin", -1, false, std::pair<std::string, int> {"f-admin", -1}},
        {"among a collapsed folder's children: just after it", "f-admin", 0, false, std::pair<std::string, int> {"collection:c-shop", 3}},
        {"where it already is: refused", "r-refund", -1, false, std::nullopt},
        {"its own place after its sibling: refused", "r-receipt", -1, true, std::nullopt},
        {"between top-level rows: the end of the upper collection", std::nullopt, 1, false,
         std::pair<std::string, int> {"collection:c-shop", 5}},
        {"above the first collection: refused", std::nullopt, 0, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Null stands for the top level, where the child index counts collections. Index 1 is the
        // gap below Shop and so means the end of Shop, while index 0 has no collection above it.
        OutlineNode* proposed = c.proposed ? dragging.row(*c.proposed) : nullptr;
        const auto target = dragging.tree.validateDrop(model, payload, proposed, c.childIndex, c.lowerHalf, dragging.expandedRule());
        ASSERT_EQ(target.has_value(), c.lands.has_value());
        if (target) {
            EXPECT_EQ(target->container->rowID(), c.lands->first);
            EXPECT_EQ(target->childIndex, c.lands->second);
        }
    }
}

TEST(DropPlaces, NoDropIntoARowsOwnSubtree)
{
    Dragging dragging;
    AppModel& model = dragging.start();
    // Both folders are opened so that the rows inside the dragged one are shown and can be
    // proposed as targets.
    model.expanded.modify([](auto& keys) { keys.insert({"f-admin", "f-deep"}); });
    const std::string payload = dragging.drag("f-admin");
    const auto expanded = dragging.expandedRule();
    EXPECT_FALSE(dragging.tree.validateDrop(model, payload, dragging.row("f-admin"), -1, false, expanded)) << "onto itself";
    EXPECT_FALSE(dragging.tree.validateDrop(model, payload, dragging.row("f-deep"), -1, false, expanded)) << "into its sub-folder";
    // Purge isn't a container, so the drop would land in its parent, Deep. That folder lies inside
    // the dragged Admin, so the check has to be made on the container the drop lands in and must
    // follow its parents upwards.
    EXPECT_FALSE(dragging.tree.validateDrop(model, payload, dragging.row("r-purge"), -1, true, expanded)) << "beside a row inside it";
    EXPECT_TRUE(dragging.tree.validateDrop(model, payload, dragging.row("f-billing"), -1, false, expanded)) << "into another folder";
}

TEST(DropPlaces, AcceptingMovesAndShowsTheNewState)
{
    Dragging dragging;
    AppModel& model = dragging.start();
    const std::string payload = dragging.drag("r-receipt");
    // The model changes during the drag: the tree holds still.
    model.changeCollection("c-users", [](Collection& c) { c.name = "People"; });
    // The model already says People, but the tree puts the update off, so the rows under the
    // pointer don't change while a drop is being aimed.
    EXPECT_EQ(dragging.tree.update(model, ""), OutlineTree::Update::held);
    EXPECT_EQ(dragging.row("collection:c-users", "c-users")->name, "Users");

    // Onto the lower half of "List orders": just after it, also in the saved file.
    const auto target = dragging.tree.validateDrop(model, payload, dragging.row("r-list"), -1, true, dragging.expandedRule());
    ASSERT_TRUE(target);
    // Accepting changes the model and then brings the tree up to date although the drag hasn't
    // ended. The rename held back above arrives with it, which leaves nothing waiting.
    ASSERT_TRUE(dragging.tree.acceptDrop(model, payload, target->container, target->childIndex));
    EXPECT_EQ(ids(model.collection("c-shop")->items), (std::vector<std::string> {"r-list", "r-receipt", "f-billing", "f-admin", "ws-feed", "u-kafka"}));
    EXPECT_EQ(dragging.row("r-receipt")->parent, dragging.row("collection:c-shop")) << "the tree shows the move at once";
    EXPECT_EQ(dragging.row("collection:c-users", "c-users")->name, "People");
    EXPECT_FALSE(dragging.tree.hasWaiting()) << "the held update was dropped, not kept";
    EXPECT_TRUE(dragging.tree.dragged()) << "updates wait until the session ends";
    // Saving is delayed, so the clock is moved past the delay before the files are read. A
    // separate reader then loads them from disk, so the order it finds can't come from the model's
    // memory.
    dragging.harness.advance(AppModel::saveDelay * 2);
    TrevixKit::WorkspaceFiles reader(dragging.harness.space.path, dragging.harness.space.dataFolder(), dragging.harness.secrets);
    for (const auto& collection : reader.load().collections) {
        if (collection.id == "c-shop")
            EXPECT_EQ(ids(collection.items)[1], "r-receipt");
    }

    model.changeCollection("c-users", [](Collection& c) { c.name = "Staff"; });
    // The drop was accepted, but the drag session is still open, so a new change is held again. It
    // is endDrag that applies it and reports the rebuild.
    EXPECT_EQ(dragging.tree.update(model, ""), OutlineTree::Update::held);
    EXPECT_EQ(dragging.tree.endDrag(), OutlineTree::Update::rebuilt);
    EXPECT_EQ(dragging.row("collection:c-users", "c-users")->name, "Staff");
    EXPECT_FALSE(dragging.tree.dragged());
}

TEST(DropPlaces, PayloadsThatDontNameTheDraggedRowAreRefused)
{
    Dragging dragging;
    AppModel& model = dragging.start();
    const std::string payload = dragging.drag("r-receipt");
    // A copy of all collections, compared after the loop to show that the refused drops changed
    // nothing.
    const auto before = model.collections.get();
    // A valid payload is exactly two non-empty lines, the collection id and the item id, parted by
    // one line feed. The first five cases break that form. The last two keep it but name another
    // row than the one given to beginDrag.
    const struct {
        const char* what;
        std::string payload;
    } cases[] = {
        {"no line feed", "c-shop r-receipt"},
        {"an empty item", "c-shop\n"},
        {"an empty collection", "\nr-receipt"},
        {"a third line", "c-shop\nr-receipt\nx"},
        {"a carriage return", "c-shop\r\nr-receipt"},
        {"another row than the one dragged", "c-shop\nr-list"},
        {"another collection", "c-users\nr-receipt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(dragging.tree.validateDrop(model, c.payload, dragging.row("r-list"), -1, true, dragging.expandedRule()));
        EXPECT_FALSE(dragging.tree.acceptDrop(model, c.payload, dragging.row("collection:c-shop"), 1));
    }
    EXPECT_EQ(model.collections.get(), before);

    // The item went away while it was dragged.
    model.changeCollection("c-shop", [](Collection& c) { c.remove("r-receipt"); });
    // Copied after the removal, since the removal itself changes the collections. The payload
    // still names the dragged row, so this refusal comes from the item no longer being in the
    // model.
    const auto after = model.collections.get();
    EXPECT_FALSE(dragging.tree.acceptDrop(model, payload, dragging.row("collection:c-shop"), 1));
    EXPECT_EQ(model.collections.get(), after);

    // A drag that didn't start here.
    OutlineTree other;
    // This tree shows the same rows and gets a payload of the right form, but beginDrag was never
    // called on it.
    other.update(model, "");
    EXPECT_FALSE(other.validateDrop(model, payload, find(other, "c-shop", "r-list"), -1, true, dragging.expandedRule()));

    // Rows that don't drag at all.
    EXPECT_FALSE(CollectionsOutline::dragPayload(*dragging.row("collection:c-shop")));
    // The row counts as unavailable here only because the fixture marked the item after the start.
    EXPECT_FALSE(CollectionsOutline::dragPayload(*dragging.row("u-kafka")));
    // A folder drags like a request, with its own id on the second line.
    EXPECT_EQ(CollectionsOutline::dragPayload(*dragging.row("f-billing")), "c-shop\nf-billing");
}

TEST(DropPlaces, NoDropBetweenCollectionV21AndV3InARepository)
{
    Dragging dragging;
    // Only Users is v3, so Shop counts as v2.1 and a move between the two would cross formats in
    // either direction.
    auto repository = std::make_shared<Repository>(std::set<std::string> {"c-users"});
    // The space and the services are set before start, because the model is created from them
    // there. The path is kept, so the seeded collections are still found.
    dragging.harness.space = Space {"5b7c3f1e-0000-4000-8000-0000000000bb", dragging.harness.space.path, std::vector<std::string> {}};
    dragging.harness.tweak = [repository](AppModel::Services& services) {
        services.repository = [repository](const Space&) { return repository; };
    };
    AppModel& model = dragging.start();
    const auto expanded = dragging.expandedRule();

    std::string payload = dragging.drag("r-receipt");
    EXPECT_FALSE(dragging.tree.validateDrop(model, payload, dragging.row("r-user", "c-users"), -1, true, expanded)) << "v2.1 to v3";
    // The gap at index 2 lies below Users, so it means the end of that collection. The format
    // check therefore has to look at the collection the drop lands in, as there is no proposed row
    // to go by.
    EXPECT_FALSE(dragging.tree.validateDrop(model, payload, nullptr, 2, false, expanded)) << "to the end of the v3 collection";
    EXPECT_TRUE(dragging.tree.validateDrop(model, payload, dragging.row("r-list"), -1, true, expanded)) << "inside its own file";
    // The first drag is ended before the second begins, because the tree accepts payloads only for
    // the one row it knows as dragged.
    dragging.tree.endDrag();

    payload = dragging.drag("r-user", "c-users");
    EXPECT_FALSE(dragging.tree.validateDrop(model, payload, dragging.row("r-list"), -1, true, expanded)) << "v3 to v2.1";
    // acceptDrop is called without a target from validateDrop, to show that it checks the formats
    // itself. The request then has to be still in Users, not lost halfway through a move.
    EXPECT_FALSE(dragging.tree.acceptDrop(model, payload, dragging.row("collection:c-shop"), 0));
    EXPECT_TRUE(model.collection("c-users")->containsItem("r-user"));
}
