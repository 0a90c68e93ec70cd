// A personal collection whose files hold no order numbers (written by hand, by another tool or
// by an older version) reads in name order. Saving one change must keep the order the user
// sees when the space is read again: a save never lets one item jump ahead of its siblings.
#include "WorkspaceFilesSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TrevixKit;
using namespace TrevixKit::Testing;

namespace {

// Six requests and a folder of two, none with an order number.
void writeShop(const SpaceFolder& space)
{
    space.write("kelvortrevix.json", "{\n  \"format\" : 1\n}\n");
    space.write("collections/Shop/_collection.json", R"({"name": "Shop", "id": "shop"})");
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"}) {
        const std::string id = std::string("r-") + name;
        space.write(std::string("collections/Shop/") + name + ".json",
                    R"({"name": ")" + std::string(name) + R"(", "id": ")" + id
                        + R"(", "request": {"method": "GET", "url": {"raw": "http://127.0.0.1/)" + name + R"("}}})");
    }
    space.write("collections/Shop/Zed/_folder.json", R"({"name": "Zed", "id": "f-zed"})");
    for (const char* name : {"One", "Two"})
        space.write(std::string("collections/Shop/Zed/") + name + ".json",
                    R"({"name": ")" + std::string(name) + R"(", "id": "r-)" + name + R"(", "request": {"method": "GET"}})");
}

// The tree as the sidebar lists it: "Zed/One" for a folder's child.
void outline(const std::vector<Item>& items, const std::string& prefix, std::vector<std::string>& into)
{
    for (const auto& item : items) {
        into.push_back(prefix + item.name);
        if (item.children)
            outline(*item.children, prefix + item.name + "/", into);
    }
}

std::vector<std::string> outline(const Collection& collection)
{
    std::vector<std::string> lines;
    outline(collection.items, "", lines);
    return lines;
}

Collection& shop(WorkspaceFiles::Loaded& loaded)
{
    for (auto& collection : loaded.collections)
        if (collection.id == "shop")
            return collection;
    throw std::runtime_error("no Shop collection");
}

Item& named(Collection& collection, const std::string& name)
{
    Item* item = itemNamed(collection.items, name);
    if (!item)
        throw std::runtime_error("no item " + name);
    return *item;
}

} // namespace

TEST(SaveKeepsOrder, OneSaveInACollectionWithoutOrderNumbersKeepsTheOrderShown)
{
    struct Row {
        const char* name;
        std::function<void(Collection&)> change;
    };
    const Row rows[] = {
        {"an edit of one request in the middle",
         [](Collection& c) { named(c, "Charlie").request->url = RequestURL("http://127.0.0.1/changed"); }},
        {"a rename that would sort last by name",
         [](Collection& c) { named(c, "Bravo").name = "Zulu"; }},
        {"a new request added at the end",
         [](Collection& c) {
             c.items.push_back(request("r-new", "Aardvark"));
             c.fillSeq();
         }},
        {"an edit inside a folder",
         [](Collection& c) { named(c, "Two").request->url = RequestURL("http://127.0.0.1/two"); }},
        {"a request moved to the front",
         [](Collection& c) {
             auto at = std::find_if(c.items.begin(), c.items.end(), [](const Item& i) { return i.name == "Echo"; });
             Item moved = std::move(*at);
             c.items.erase(at);
             moved.seq.reset();
             c.items.insert(c.items.begin(), std::move(moved));
             c.fillSeq();
         }},
    };
    for (const auto& [name, change] : rows) {
        SCOPED_TRACE(name);
        SpaceFolder space;
        writeShop(space);
        std::vector<std::string> shown;
        {
            WorkspaceFiles store(space.root(), space.local(), std::make_shared<MemorySecretStore>());
            auto loaded = store.load();
            Collection& collection = shop(loaded);
            ASSERT_EQ(outline(collection), (std::vector<std::string> {"Alpha", "Bravo", "Charlie", "Delta", "Echo",
                                                                      "Foxtrot", "Zed", "Zed/One", "Zed/Two"}));
            change(collection);
            shown = outline(collection);
            store.save(collection, false);
        }
        WorkspaceFiles again(space.root(), space.local(), std::make_shared<MemorySecretStore>());
        auto reread = again.load();
        EXPECT_EQ(outline(shop(reread)), shown);
    }
}

// Numbering a list touches that list only: the files of other lists keep their bytes.
TEST(SaveKeepsOrder, OnlyTheListOfTheSavedItemIsNumbered)
{
    SpaceFolder space;
    writeShop(space);
    const std::string alpha = space.read("collections/Shop/Alpha.json");
    WorkspaceFiles store(space.root(), space.local(), std::make_shared<MemorySecretStore>());
    auto loaded = store.load();
    Collection& collection = shop(loaded);
    named(collection, "Two").request->url = RequestURL("http://127.0.0.1/two");
    store.save(collection, false);
    EXPECT_EQ(space.read("collections/Shop/Alpha.json"), alpha);
    EXPECT_NE(space.read("collections/Shop/Zed/One.json").find("\"seq\""), std::string::npos);

    // The next save writes the edited file alone: the list is numbered on disk now.
    CountingOperations counting(space.root());
    WorkspaceFiles next(space.root(), space.local(), std::make_shared<MemorySecretStore>(), std::nullopt, counting);
    auto reread = next.load();
    Collection& saved = shop(reread);
    named(saved, "One").request->url = RequestURL("http://127.0.0.1/one");
    next.save(saved, false);
    EXPECT_EQ(counting.contentsWritten(), 1u);
}

// A sibling changed on disk since it was read is never overwritten by the numbering.
TEST(SaveKeepsOrder, ASiblingChangedOnDiskIsNotOverwritten)
{
    SpaceFolder space;
    writeShop(space);
    WorkspaceFiles store(space.root(), space.local(), std::make_shared<MemorySecretStore>());
    auto loaded = store.load();
    Collection& collection = shop(loaded);
    const std::string outside = R"({"name": "Delta", "id": "r-Delta", "request": {"method": "POST"}})";
    space.write("collections/Shop/Delta.json", outside);
    named(collection, "Charlie").request->url = RequestURL("http://127.0.0.1/changed");
    try {
        store.save(collection, false);
    } catch (const WorkspaceFiles::ChangedOnDisk& error) {
        EXPECT_EQ(error.paths, (std::vector<std::string> {"collections/Shop/Delta.json"}));
    }
    EXPECT_EQ(space.read("collections/Shop/Delta.json"), outside);
}
