/*
 * Checks where a request tab's edits go when it is saved: back into its stored item, to the save
 * sheet when it has no place, or into a folder picked there. Each test seeds the same small
 * collection, starts a model, edits tabs and compares the tab's dirty state with the model's
 * collections. Saving on quit and saving the tabs of chosen items build on the same rules.
 */
#include "../support/ModelFixtures.h"

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::Item;

namespace {

std::shared_ptr<RequestTab> draft(std::string name)
{
    return std::make_shared<RequestTab>(std::move(name), TrevixKit::Request("POST", "https://example.test/new"),
                                        TrevixKit::ProtocolProfileBehavior(), std::vector<TrevixKit::Event> {});
}

Collection stored()
{
    // The order number 2000 and the two fields below are not touched by the test's edits, so they
    // show whether a save merges into the stored item or replaces it.
    Item request = requestItem("r-1", "Stored", "https://example.test/a", 2000);
    request.description = "kept";
    request.variables = {TrevixKit::KeyValue("v", "1")};
    return Collection("Orders", {request, folderItem("f-1", "Folder", {requestItem("r-2", "Inner", "https://example.test/b", 3000)}, 3000)},
                      "c-1");
}

} // namespace

TEST(AppModelSaveTab, SavingIntoTheStoredItem)
{
    ModelHarness harness;
    harness.seed(stored());
    AppModel& model = harness.start();
    model.openItem("r-1", "c-1");
    auto tab = model.selectedTab()->requestTab();
    tab->name().set("Renamed");
    tab->request.modify([](TrevixKit::Request& r) { r.method = "DELETE"; });

    model.saveTab(tab);
    // Saving cleans the tab and opens no sheet, because the tab already knows its item.
    EXPECT_FALSE(tab->isDirty());
    EXPECT_FALSE(model.saveTarget.get());
    const Collection saved = *model.collection("c-1");
    const Item& item = *saved.item("r-1");
    EXPECT_EQ(item.name, "Renamed");
    EXPECT_EQ(item.request->method, "DELETE");
    EXPECT_EQ(item.description, "kept");
    EXPECT_EQ(item.variables.size(), 1u);
    EXPECT_EQ(item.seq, 2000);
    // The tab is clean while its collection is dirty: the edit has reached the model, and the
    // collection still counts as having unsaved changes.
    EXPECT_TRUE(model.dirtyCollections->contains("c-1"));
}

TEST(AppModelSaveTab, ATabWithoutAPlaceGoesToTheSaveSheet)
{
    ModelHarness harness;
    harness.seed(stored());
    AppModel& model = harness.start();
    auto tab = draft("Draft");
    model.openTab(Tab::request(tab));
    const auto before = model.collections.get();

    model.saveTab(tab);
    ASSERT_TRUE(model.saveTarget.get());
    const KelvorPlatform::UUID first = model.saveTarget->value().id;
    model.saveTab(tab);
    // A second save of the same tab keeps the same target id, which is the tab's own id, so
    // repeated saves ask about one and the same tab.
    EXPECT_EQ(model.saveTarget->value().id, first);
    EXPECT_EQ(first, tab->id());
    EXPECT_EQ(model.collections.get(), before);

    // The sheet places it at the end of the folder.
    model.expanded.set({});
    model.saveTab(tab, "Create order", "c-1", std::string("f-1"));
    const Collection placed = *model.collection("c-1");
    const auto& children = *placed.item("f-1")->children;
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children.back().name, "Create order");
    // The folder's last child has order number 3000 and the new one is placed 1000 after it,
    // giving 4000.
    EXPECT_EQ(children.back().seq, 4000);
    EXPECT_EQ(tab->name().get(), "Create order");
    EXPECT_EQ(tab->collectionID().get(), "c-1");
    EXPECT_EQ(tab->itemID().get(), children.back().id);
    EXPECT_FALSE(tab->isDirty());
    // The expanded set was emptied before the save, so both ids were added by it: the collection
    // and the folder are opened to show the new item.
    EXPECT_EQ(model.expanded.get(), (std::set<std::string> {"c-1", "f-1"}));

    // Its item deleted meanwhile: the next save asks where to put it again.
    model.changeCollection("c-1", [&](Collection& c) { c.remove(children.back().id); });
    tab->request.modify([](TrevixKit::Request& r) { r.method = "PUT"; });
    // The target is cleared first, so one found after the next save must have been set by that
    // save.
    model.saveTarget.set(std::nullopt);
    model.saveTab(tab);
    EXPECT_TRUE(model.saveTarget.get());
}

TEST(AppModelSaveTab, SavingBeforeQuitting)
{
    ModelHarness harness;
    harness.seed(stored());
    AppModel& model = harness.start();
    model.openItem("r-1", "c-1");
    auto inCollection = model.selectedTab()->requestTab();
    inCollection->request.modify([](TrevixKit::Request& r) { r.method = "PATCH"; });
    auto unsaved = draft("Scratch");
    model.openTab(Tab::request(unsaved));
    model.openTab(Tab::conflicts());

    // The others are saved; the tab in no collection is selected and named, with no Save sheet.
    EXPECT_FALSE(model.saveDirtyTabsForQuit());
    EXPECT_FALSE(inCollection->isDirty());
    EXPECT_EQ(model.selectedTabID.get(), Tab::request(unsaved).id());
    EXPECT_EQ(model.errorMessage.get(), "“Scratch” isn’t in a collection yet. Save it with Ctrl+S or close its tab, then quit again.");
    EXPECT_FALSE(model.saveTarget.get());
    EXPECT_TRUE(unsaved->isDirty());
    model.errorMessage.set(std::nullopt);

    // The tab is still dirty at this point, and passing true closes it anyway, which leaves no tab
    // without a place to hold up the next attempt.
    model.closeTab(Tab::request(unsaved).id(), true);
    inCollection->name().set("Again");
    EXPECT_TRUE(model.saveDirtyTabsForQuit());
    EXPECT_EQ(model.collection("c-1")->item("r-1")->name, "Again");
}

TEST(AppModelSaveTab, SavingTheOpenTabsOfSomeItems)
{
    ModelHarness harness;
    harness.seed(stored());
    AppModel& model = harness.start();
    model.openItem("r-1", "c-1");
    model.openItem("r-2", "c-1");
    for (const auto& tab : model.tabs.get())
        tab.requestTab()->name().modify([](std::string& name) { name += " (edited)"; });
    EXPECT_TRUE(model.saveOpenTabs({}).empty());
    // Each pair is a collection id and an item id, and both must match an open tab. "other" and
    // the pair with "c-2" match none, so only the tab of r-2 is saved and named.
    EXPECT_EQ(model.saveOpenTabs({{"c-1", "r-2"}, {"c-1", "other"}, {"c-2", "r-1"}}), std::vector<std::string> {"Inner (edited)"});
    EXPECT_TRUE(model.tabs.get()[0].requestTab()->isDirty());
    EXPECT_FALSE(model.tabs.get()[1].requestTab()->isDirty());
    EXPECT_TRUE(model.saveOpenTabs({{"c-1", "r-2"}}).empty());   // clean now: not saved, not named
}
