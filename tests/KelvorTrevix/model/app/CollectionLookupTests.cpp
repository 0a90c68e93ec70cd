#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/app/CollectionLookup.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::Item;

TEST(CollectionLookup, FindsTheModelsOwnCollection)
{
    ModelHarness harness;
    harness.seed(Collection("First", {requestItem("a", "A")}, "c-1"));
    harness.seed(Collection("Second", {requestItem("b", "B")}, "c-2"));
    AppModel& model = harness.start();
    ASSERT_EQ(model.collections->size(), 2u);
    // The very element the model holds, not a copy of it.
    for (const auto& held : model.collections.get()) {
        SCOPED_TRACE(held.id);
        EXPECT_EQ(findCollection(model, held.id), &held);
    }
    EXPECT_EQ(findCollection(model, "c-gone"), nullptr);
    EXPECT_EQ(findCollection(model, ""), nullptr);
}

TEST(CollectionLookup, EnclosingFoldersAndRequestCounts)
{
    Item unreadable = requestItem("odd", "Odd");
    unreadable.request.reset();
    unreadable.unavailable = Item::Unavailable {"kafka", "Can’t be opened."};
    const std::vector<Item> items {
        folderItem("outer", "Outer",
                   {folderItem("inner", "Inner", {requestItem("deep", "Deep"), requestItem("deep-2", "Deep 2")}), requestItem("shallow", "Shallow"),
                    connectionItem("live", "Live", TrevixKit::Connection(TrevixKit::Connection::Kind::websocket, "ws://example.test/")), unreadable}),
        folderItem("empty", "Empty", {}),
        // An id written in another normalization names the same item, as Item::find has it.
        requestItem("caf\u00e9", "Top"),
    };
    struct Row {
        const char* itemID;
        std::vector<std::string> folders;   // ids, top level first
    };
    const Row rows[] = {
        {"deep", {"outer", "inner"}},   // the item itself is not among them
        {"inner", {"outer"}},           // a folder's own chain
        {"outer", {}},                  // at the top level
        {"cafe\u0301", {}},             // found under canonical equality, at the top level
        {"gone", {}},                   // not in the list
    };
    for (const auto& [itemID, folders] : rows) {
        SCOPED_TRACE(itemID);
        std::vector<std::string> found;
        for (const Item* folder : enclosingFolders(items, itemID)) {
            found.push_back(folder->id);
            // Pointers into the list, not copies.
            EXPECT_EQ(Item::find(folder->id, items), folder);
        }
        EXPECT_EQ(found, folders);
    }
    // Connections and items that can't be opened are no requests; sub-folders count.
    EXPECT_EQ(requestCount(items), 4);
    EXPECT_EQ(requestCount(*items.front().children), 3);
    EXPECT_EQ(requestCount(*items[1].children), 0);
    EXPECT_EQ(requestCount({}), 0);
}
