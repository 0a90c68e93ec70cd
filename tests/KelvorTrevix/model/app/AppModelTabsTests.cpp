/*
 * Checks how the model opens, selects and closes tabs, and when it lets the application quit.
 * Closing a dirty tab without force keeps it open and puts it in closeTarget; closing all others
 * also lines up the ids of further dirty tabs in closeQueue, which answerCloseQuestion works
 * through one answer at a time. shouldQuit() weighs unsaved work together with a running git
 * operation and open disk questions, and leaves its reason in a property for the window to show.
 * The request tabs a test holds are the same objects the model holds, so an edit made through one
 * pointer is seen through the other.
 */
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/shell/CloseQuestion.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::Request;

namespace {

// Returns the ids in tab order, so comparing the result checks the order as well as which tabs are
// open.
std::vector<std::string> tabIDs(const AppModel& model)
{
    std::vector<std::string> ids;
    for (const auto& tab : model.tabs.get())
        ids.push_back(tab.id());
    return ids;
}

// The tab counts as dirty from the start because it holds a filled-in request that was never
// saved; one made from blankRequest() counts as clean. It belongs to no collection or item, so
// saving it has to ask for a place first.
std::shared_ptr<RequestTab> dirtyTab(std::string name)
{
    auto tab = std::make_shared<RequestTab>(std::move(name), Request("GET", "https://example.test/x"),
                                            TrevixKit::ProtocolProfileBehavior(), std::vector<TrevixKit::Event> {});
    return tab;
}

// Holds a request at the top, one inside a folder and an empty folder, so opening by id is tried
// at both depths and on both kinds of item.
Collection sampleCollection()
{
    return Collection("Orders",
                      {requestItem("r-1", "List orders"), folderItem("f-1", "Admin", {requestItem("r-2", "Delete order")}),
                       folderItem("f-empty", "Empty", {})},
                      "c-1");
}

// An item of a kind the application can't open, as the reader leaves it in the tree.
void addUnsupported(AppModel& model)
{
    // Starts as an ordinary request item, then loses its request and gets the text to show
    // instead. The model needs at least one collection loaded, since front() on an empty list is
    // undefined.
    Item unsupported = requestItem("u-1", "Kafka topic");
    unsupported.request.reset();
    unsupported.unavailable = Item::Unavailable {"Kafka", "Kafka requests can’t be opened here."};
    model.collections.modify([&](std::vector<Collection>& list) { list.front().items.push_back(unsupported); });
}

} // namespace

TEST(AppModelTabs, OpeningSelectsOneTabPerID)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    int told = 0;
    model.tabs.changed.connect([&] { ++told; });
    model.openTab(Tab::environment("env-1"));
    model.openTab(Tab::conflicts());
    model.openTab(Tab::environment("env-1"));
    model.openTab(Tab::folder("c-1", "f-1"));
    // A folder tab's id is made from the folder's id alone, here "folder-f-1", so the collection
    // doesn't tell the two apart and the open tab keeps "c-1".
    model.openTab(Tab::folder("c-2", "f-1"));   // same id: selects the first
    EXPECT_EQ(tabIDs(model), (std::vector<std::string> {"environment-env-1", "conflicts", "folder-f-1"}));
    EXPECT_EQ(model.selectedTabID.get(), "folder-f-1");
    EXPECT_EQ(model.tabs->back().collectionID(), "c-1");
    // Three new tabs, three notifications; the two repeated opens only move the selection.
    EXPECT_EQ(told, 3);
}

TEST(AppModelTabs, OpeningItems)
{
    ModelHarness harness;
    harness.seed(sampleCollection());
    AppModel& model = harness.start();
    addUnsupported(model);

    // This request sits inside a folder, so the lookup has to go below the top level.
    model.openItem("r-2", "c-1");
    ASSERT_EQ(model.tabs->size(), 1u);
    auto tab = model.tabs->front().requestTab();
    ASSERT_TRUE(tab);
    EXPECT_FALSE(tab->isDirty());
    EXPECT_EQ(tab->collectionID().get(), "c-1");
    EXPECT_EQ(tab->itemID().get(), "r-2");

    // Open again after an edit: the same tab is selected and keeps its edits.
    tab->name().set("Edited");
    // Moves the selection away, so that the check after the next open proves it came back.
    model.openTab(Tab::conflicts());
    model.openItem("r-2", "c-1");
    EXPECT_EQ(model.tabs->size(), 2u);
    EXPECT_EQ(model.selectedTabID.get(), model.tabs->front().id());
    EXPECT_EQ(tab->name().get(), "Edited");

    model.openItem("f-empty", "c-1");
    EXPECT_EQ(model.selectedTabID.get(), "folder-f-empty");
    // An item that can't be opened gives one notice with its own text and no tab.
    model.openItem("u-1", "c-1");
    EXPECT_EQ(harness.git->notices, std::vector<std::string> {"Kafka requests can’t be opened here."});
    // Unknown ids are ignored. The three tabs counted below are the request, the conflicts and the
    // empty folder.
    model.openItem("r-1", "no-such-collection");
    model.openItem("no-such-item", "c-1");
    EXPECT_EQ(model.tabs->size(), 3u);
}

TEST(AppModelTabs, ClosingMovesTheSelection)
{
    struct Row {
        std::string selected;
        std::string closed;
        std::optional<std::string> after;
    };
    // With a, b and c open, closing the selected b selects c, which moves into its place. Closing
    // the selected c has nothing after it and falls back to b. Closing a tab that isn't selected
    // leaves the selection alone.
    const Row rows[] = {
        {"environment-b", "environment-b", "environment-c"},
        {"environment-c", "environment-c", "environment-b"},
        {"environment-c", "environment-a", "environment-c"},
        {"environment-a", "environment-x", "environment-a"},   // not open: nothing
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.selected + " closing " + row.closed);
        ModelHarness harness;
        AppModel& model = harness.start();
        for (const char* id : {"a", "b", "c"})
            model.openTab(Tab::environment(id));
        model.selectedTabID.set(row.selected);
        model.closeTab(row.closed, false);
        EXPECT_EQ(model.selectedTabID.get(), row.after);
    }
    // Closing the only tab leaves no neighbour, so the selection becomes empty.
    ModelHarness harness;
    AppModel& model = harness.start();
    model.openTab(Tab::mock("m"));
    model.closeTab("mock-m", false);
    EXPECT_FALSE(model.selectedTabID.get());
}

TEST(AppModelTabs, DirtyTabsAskBeforeClosing)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    auto tab = dirtyTab("Draft");
    tab->task.set(TaskRef(KelvorPlatform::TaskHandle()));
    model.openTab(Tab::request(tab));
    // The id depends on the tab object, so wrapping the same tab again gives the same id.
    const std::string id = Tab::request(tab).id();
    // Leaves another tab selected, so the checks below show that asking about a tab also brings it
    // to the front.
    model.openTab(Tab::conflicts());

    model.closeTab(id, false);
    EXPECT_EQ(model.tabs->size(), 2u);
    EXPECT_EQ(model.selectedTabID.get(), id);
    EXPECT_EQ(model.closeTarget.get(), tab);
    EXPECT_EQ(model.tabID(*tab), id);
    EXPECT_EQ(model.dirtyTabs(), std::vector<std::shared_ptr<ItemTab>> {tab});

    // With force the tab closes despite its edits. Afterwards it has no id in the model, although
    // the test still holds the object.
    model.closeTab(id, true);
    EXPECT_EQ(model.tabs->size(), 1u);
    EXPECT_FALSE(model.tabID(*tab));
}

TEST(AppModelTabs, ClosingOtherTabsAsksAboutEachDirtyOne)
{
    ModelHarness harness;
    harness.seed(sampleCollection());
    AppModel& model = harness.start();
    auto first = dirtyTab("First");
    auto second = dirtyTab("Second");
    model.openTab(Tab::environment("kept"));
    model.openTab(Tab::request(first));
    model.openTab(Tab::environment("e1"));
    model.openTab(Tab::request(second));
    model.openItem("r-1", "c-1");
    auto stored = model.selectedTab()->requestTab();
    // Changing the method makes a tab that came from a stored item dirty; unlike the two drafts it
    // has a place to be saved to.
    stored->request.modify([](Request& request) { request.method = "PUT"; });
    model.openTab(Tab::mock("m1"));
    model.openTab(Tab::request(std::make_shared<RequestTab>("Clean", RequestTab::blankRequest(),
                                                             TrevixKit::ProtocolProfileBehavior(), std::vector<TrevixKit::Event> {})));

    // The clean tabs (e1, m1 and "Clean") close at once. The three dirty ones stay: the first is
    // asked about straight away, the other two wait in the queue in tab order.
    model.closeOtherTabs("environment-kept");
    const std::string storedID = Tab::request(stored).id();
    EXPECT_EQ(tabIDs(model), (std::vector<std::string> {"environment-kept", Tab::request(first).id(), Tab::request(second).id(), storedID}));
    EXPECT_EQ(model.closeTarget.get(), first);
    EXPECT_EQ(model.closeQueue.get(), (std::vector<std::string> {Tab::request(second).id(), storedID}));

    // Each answer runs while its question is still set (the window clears it only after) and
    // moves on to the next tab by itself.
    answerCloseQuestion(model, first, CloseAnswer::dontSave);
    EXPECT_EQ(model.closeTarget.get(), second);
    EXPECT_EQ(model.selectedTabID.get(), Tab::request(second).id());
    // Saving a tab without a place opens the save sheet, keeps the tab and drops the rest.
    answerCloseQuestion(model, second, CloseAnswer::save);
    EXPECT_TRUE(model.saveTarget.get());
    EXPECT_FALSE(model.closeTarget.get());
    EXPECT_TRUE(model.closeQueue->empty());
    EXPECT_EQ(tabIDs(model), (std::vector<std::string> {"environment-kept", Tab::request(second).id(), storedID}));

    // Again without the sheet: the stored tab is saved into its item and closed; Cancel on the
    // draft ends the run with it open.
    model.saveTarget.set(std::nullopt);
    model.closeOtherTabs("environment-kept");
    EXPECT_EQ(model.closeTarget.get(), second);
    answerCloseQuestion(model, second, CloseAnswer::cancel);
    EXPECT_FALSE(model.closeTarget.get());
    EXPECT_TRUE(model.closeQueue->empty());
    EXPECT_EQ(tabIDs(model), (std::vector<std::string> {"environment-kept", Tab::request(second).id(), storedID}));
    // Cancel threw the queue away, so the run has to be started again and begins once more with
    // the second tab.
    model.closeOtherTabs("environment-kept");
    answerCloseQuestion(model, second, CloseAnswer::dontSave);
    EXPECT_EQ(model.closeTarget.get(), stored);
    // This tab knows its item, so saving needs no sheet: the edit goes into "r-1" and the tab
    // closes.
    answerCloseQuestion(model, stored, CloseAnswer::save);
    EXPECT_FALSE(model.closeTarget.get());
    EXPECT_EQ(tabIDs(model), std::vector<std::string> {"environment-kept"});
    EXPECT_EQ(model.collection("c-1")->item("r-1")->request->method, "PUT");
}

TEST(AppModelTabs, QuitChecks)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    EXPECT_TRUE(model.shouldQuit());   // nothing unsaved

    auto tab = dirtyTab("Draft");
    model.openTab(Tab::request(tab));
    EXPECT_FALSE(model.shouldQuit());
    // Stops the test here if there is no question, because value() on an empty optional throws.
    ASSERT_TRUE(model.quitQuestion.get());
    EXPECT_EQ(model.quitQuestion->value().names, std::vector<std::string> {"Draft"});

    // A running fetch holds nothing back; any other git operation refuses with a message.
    harness.git->currentOperation = GitLink::Operation::pull;
    // The permission is given before the refusal to show that a refusal doesn't use it up; it is
    // still set when the pull gives way to a fetch.
    model.quitWithoutSaving.set(true);
    EXPECT_FALSE(model.shouldQuit());
    EXPECT_EQ(model.errorMessage.get(), "Git is still working. Quit again when it has finished.");
    EXPECT_TRUE(model.quitWithoutSaving.get());
    harness.git->currentOperation = GitLink::Operation::fetch;
    EXPECT_TRUE(model.shouldQuit());   // "Quit Without Saving" lets it through once
    EXPECT_FALSE(model.quitWithoutSaving.get());
    // The permission is spent, so the same unsaved draft holds the quit back again.
    EXPECT_FALSE(model.shouldQuit());

    // A disk question, even one whose alert was dismissed, refuses and is shown again.
    model.closeTab(Tab::request(tab).id(), true);
    model.askDiskQuestion(DiskQuestion {KelvorPlatform::UUID::random(), TrevixKit::DiskConflict {"c-1", "r-1", "Get user", false}});
    model.diskQuestion.set(std::nullopt);
    // Permission to drop unsaved edits doesn't cover a disk question, and it stays set for a later
    // try.
    model.quitWithoutSaving.set(true);
    EXPECT_FALSE(model.shouldQuit());
    EXPECT_TRUE(model.diskQuestion.get());
    EXPECT_TRUE(model.quitWithoutSaving.get());
}

TEST(AppModelTabs, QuitAsksAboutWhatTheSaveLeftUnwritten)
{
    ModelHarness harness;
    harness.seed(sampleCollection());
    AppModel& model = harness.start();
    // Changes the item in the model, so the save made while quitting has something to write.
    model.changeCollection("c-1", [](Collection& c) { c.updateItem("r-1", [](Item& item) { item.name = "Listing"; }); });
    // The save before quitting meets a file it can't replace.
    const std::string path = harness.pathOf("r-1");
    // A directory in place of the item's file makes writing to that path fail.
    std::filesystem::remove(std::filesystem::path(harness.space.path) / path);
    std::filesystem::create_directories(std::filesystem::path(harness.space.path) / path);
    EXPECT_FALSE(model.shouldQuit());
    // The failed save may show up as either question, so both are accepted here.
    ASSERT_TRUE(model.quitQuestion.get() || model.diskQuestion.get());
    // Clears the waiting disk questions as well as the shown one; otherwise a waiting one would be
    // shown again and hide the check on unsaved names.
    model.diskQuestions.set({});
    model.diskQuestion.set(std::nullopt);
    // If the first attempt raised only the disk question, a second one is needed to reach the
    // question about unsaved work.
    if (!model.quitQuestion.get())
        EXPECT_FALSE(model.shouldQuit());
    ASSERT_TRUE(model.quitQuestion.get());
    EXPECT_FALSE(model.quitQuestion->value().names.empty());
    // The item still can't be written, yet the permission lets the quit through.
    model.quitWithoutSaving.set(true);
    EXPECT_TRUE(model.shouldQuit());
}
