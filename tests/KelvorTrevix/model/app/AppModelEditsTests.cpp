/*
 * Drives the model's edits without a window and checks what they leave in the lists, the tabs, the
 * dirty sets and, for a large copy, on disk. A test seeds the harness, calls start() to load what
 * was seeded, applies edits and then reads the model's observable fields. Edits such as a new
 * request show in the list at once and put the collection's ID in a dirty set, which empties once
 * a delayed save has run. Siblings are ordered by their seq numbers, so several tests follow how
 * these are spaced and when a whole list is renumbered.
 */
#include "../support/ModelFixtures.h"

#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/WorkerJobs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::VariableEnvironment;

namespace {

// Keeps the optional as it is, so an item without a number shows up as a mismatch instead of
// passing for zero.
std::vector<std::optional<std::int64_t>> seqs(const std::vector<Item>& items)
{
    std::vector<std::optional<std::int64_t>> result;
    for (const auto& item : items)
        result.push_back(item.seq);
    return result;
}

std::vector<std::string> names(const std::vector<Item>& items)
{
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(item.name);
    return result;
}

// The reference points into the model's own list, so it is good only until the list next changes.
// An unknown ID throws, which fails the test at once instead of comparing against some other
// collection.
const Collection& only(const AppModel& model, const std::string& id)
{
    for (const auto& c : model.collections.get()) {
        if (c.id == id)
            return c;
    }
    throw std::runtime_error("no collection " + id);
}

} // namespace

TEST(AppModelEdits, NewRequestsAreNumberedAndOpened)
{
    ModelHarness harness;
    harness.seed(Collection("Empty", {}, "c-empty"));
    harness.seed(Collection("Folders",
                            {requestItem("r-1", "Top", "https://example.test/", 1000),
                             folderItem("f-1", "In order", {requestItem("a", "A", "https://example.test/", 4000)}, 2000),
                             folderItem("f-2", "Out of order",
                                        {requestItem("b", "B", "https://example.test/", 1000),
                                         requestItem("c", "C", "https://example.test/", 2000)},
                                        3000)},
                            "c-2"));
    AppModel& model = harness.start();
    // The store reads siblings in their order; an edit elsewhere may leave them out of it.
    model.collections.modify([](std::vector<Collection>& list) {
        for (auto& c : list) {
            // Afterwards f-2 holds 3000 then 1000, so its list order and its numbers disagree.
            if (c.id == "c-2")
                c.updateItem("f-2", [](Item& folder) { (*folder.children)[0].seq = 3000, (*folder.children)[1].seq = 1000; });
        }
    });

    model.newRequest("c-empty", std::nullopt);
    // With no sibling to follow, the first item gets 1000.
    EXPECT_EQ(seqs(only(model, "c-empty").items), (std::vector<std::optional<std::int64_t>> {1000}));
    ASSERT_TRUE(model.selectedTab());
    // The tab shows the item just put into the collection, so the tab has nothing unsaved even
    // though the collection itself still waits for its save.
    EXPECT_FALSE(model.selectedTab()->requestTab()->isDirty());
    EXPECT_EQ(model.selectedTab()->requestTab()->name().get(), "New Request");
    EXPECT_TRUE(model.expanded->contains("c-empty"));

    model.newRequest("c-2", "f-1");
    // The last sibling has 4000, and a new item goes one step of 1000 after it.
    EXPECT_EQ(seqs(*only(model, "c-2").item("f-1")->children).back(), 5000);
    // A list out of order is renumbered when an item is added to it.
    model.newRequest("c-2", "f-2");
    // The last sibling has 1000 while the first has 3000, so one step after the last would give
    // 2000 and sort the new item before the first. Renumbering the whole list in its present order
    // avoids that.
    EXPECT_EQ(seqs(*only(model, "c-2").item("f-2")->children), (std::vector<std::optional<std::int64_t>> {1000, 2000, 3000}));
    // Aimed at a request, not a folder: the end of the top level.
    model.newRequest("c-2", "r-1");
    EXPECT_EQ(only(model, "c-2").items.back().name, "New Request");
    // Each of the four calls opened a tab of its own, whether it was aimed at a collection, a
    // folder or a request.
    EXPECT_EQ(model.tabs->size(), 4u);
    EXPECT_EQ(model.dirtyCollections.get(), (std::set<std::string> {"c-empty", "c-2"}));
}

TEST(AppModelEdits, DuplicatesPlaceAndNumberTheCopy)
{
    ModelHarness harness;
    // An item marked unavailable stands for a kind this application can't open. It is added after
    // start(), since the mark is set on reading and is not kept by the store.
    Item unsupported = requestItem("u", "Kafka");
    unsupported.unavailable = Item::Unavailable {"Kafka", "no"};
    harness.seed(Collection("Three",
                            {requestItem("a", "A", "https://x.test/", 1000), requestItem("b", "B", "https://x.test/", 2000),
                             requestItem("c", "C", "https://x.test/", 3000)},
                            "c-3"));
    // The numbers 1000 and 1001 leave no whole number between them, which forces the renumbering
    // checked below.
    harness.seed(Collection("Tight", {requestItem("p", "P", "https://x.test/", 1000), requestItem("q", "Q", "https://x.test/", 1001)}, "c-t"));
    AppModel& model = harness.start();
    model.collections.modify([&](std::vector<Collection>& list) {
        for (auto& c : list) {
            if (c.id == "c-t")
                c.items.push_back(unsupported);
        }
    });

    model.duplicateItem("b", "c-3");
    // The copy goes directly after its source, not at the end of the list.
    EXPECT_EQ(names(only(model, "c-3").items), (std::vector<std::string> {"A", "B", "B Copy", "C"}));
    // The copy takes the middle of its neighbours' numbers, (2000 + 3000) / 2 = 2500, so no
    // sibling has to change.
    EXPECT_EQ(seqs(only(model, "c-3").items), (std::vector<std::optional<std::int64_t>> {1000, 2000, 2500, 3000}));
    EXPECT_NE(only(model, "c-3").items[2].id, "b");

    model.duplicateItem("p", "c-t");
    EXPECT_EQ(names(only(model, "c-t").items), (std::vector<std::string> {"P", "P Copy", "Q", "Kafka"}));
    EXPECT_EQ(seqs(only(model, "c-t").items).front(), 1000);
    EXPECT_EQ(only(model, "c-t").items[1].seq, 2000);   // the list was renumbered

    // This is a copy of the list, not a reference, so the comparison below would notice any change
    // made by the two refused calls.
    const auto before = model.collections.get();
    model.duplicateItem("u", "c-t");   // an item that can't be opened
    model.duplicateItem("nope", "c-t");
    EXPECT_EQ(model.collections.get(), before);
    // Duplicating an item opens no tab, neither for the copies made above nor for the refused
    // calls.
    EXPECT_TRUE(model.tabs->empty());
}

// A copy of thousands of requests is taken, given new IDs and written on workers, and the
// list shows it only once its files are whole on disk. Whatever happens meanwhile (nothing, an
// edit of the source, a second copy, a quit), the next start finds what is listed whole, the
// source with the user's edit, and no staging folder left.
TEST(AppModelEdits, ALargeDuplicateIsListedOnlyOnceItsFilesAreWhole)
{
    // Builds 25 folders of 100 requests, 2500 in all. The IDs run on across folders: folder 3,
    // index 7 gives 3 * 100 + 7, so r307.
    std::vector<Item> folders;
    for (int folder = 0; folder < 25; ++folder) {
        std::vector<Item> requests;
        for (int index = 0; index < 100; ++index) {
            const std::string n = std::to_string(folder * 100 + index);
            requests.push_back(requestItem("r" + n, "R " + n, "https://x.test/" + n));
        }
        folders.push_back(folderItem("f" + std::to_string(folder), "F " + std::to_string(folder), std::move(requests)));
    }
    const Collection big("Big", std::move(folders), "c-big");
    // Counts one level down, which is enough for the shape built above. A top-level item without
    // children adds nothing, so a folder that was lost or cut short lowers the sum.
    const auto requestCount = [](const Collection& collection) {
        std::size_t requests = 0;
        for (const auto& folder : collection.items)
            requests += folder.children ? folder.children->size() : 0;
        return requests;
    };
    // One thing that can happen while the copy is being made. An empty function stands for the
    // quit, and listed is the number of collections expected at the end, both in the model and on
    // disk.
    struct Case {
        const char* what;
        std::function<void(AppModel&)> meanwhile;
        std::size_t listed;
    };
    const Case cases[] = {
        {"nothing", [](AppModel&) {}, 2},
        {"an edit of the source",
         [](AppModel& model) { model.changeCollection("c-big", [](Collection& c) { c.updateItem("r7", [](Item& item) { item.name = "Edited"; }); }); },
         2},
        {"a second copy", [](AppModel& model) { model.duplicateCollection("c-big"); }, 3},
        {"a quit", {}, 1},
    };
    for (const auto& [what, meanwhile, listed] : cases) {
        SCOPED_TRACE(what);
        ModelHarness harness;
        harness.seed(big);
        AppModel& model = harness.start();
        // Reads the space through a second store on the same root, as a next start would, so the
        // answer comes from the files and not from what the model holds in memory.
        const auto onDisk = [&] {
            TrevixKit::WorkspaceFiles next(model.files.get()->root(), harness.space.dataFolder(), harness.secrets);
            return next.load().collections;
        };
        // When the list first shows a copy, the copy is on disk, whole.
        std::vector<std::string> shownUnwritten;
        // The source counts as seen from the start. The insert below succeeds once for each ID, so
        // every copy is checked exactly at the change that first lists it.
        std::set<std::string> seen {"c-big"};
        boost::signals2::scoped_connection watching = model.collections.changed.connect([&] {
            std::vector<std::string> fresh;
            for (const auto& shown : model.collections.get())
                if (seen.insert(shown.id).second)
                    fresh.push_back(shown.id);
            // Loading the space reads thousands of requests, so changes that list nothing new skip
            // it.
            if (fresh.empty())
                return;
            const auto written = onDisk();
            for (const auto& id : fresh) {
                const auto found = std::find_if(written.begin(), written.end(), [&](const Collection& c) { return c.id == id; });
                if (found == written.end() || requestCount(*found) != 2500)
                    shownUnwritten.push_back(id);
            }
        });
        model.duplicateCollection("c-big");
        EXPECT_EQ(model.collections->size(), 1u);   // nothing shows before its files are made
        // Its copy under way (a worker holds it), then the step.
        harness.executor.runUntil([] { return KelvorPlatform::workerJobsInFlight() > 0; }, std::chrono::seconds(30));
        // Only the quit case has no function to call, and it needs its own ending because the
        // model is gone afterwards.
        if (!meanwhile) {
            // The window closes with the copy half-made: the next start finds the source alone.
            const auto root = model.files.get()->root();
            model.terminate();
            // The watcher reads the model and the harness, so it is cut off before the harness
            // ends.
            watching.disconnect();
            harness.end();
            // Uses the root copied before the quit, as the model can no longer be asked for it.
            TrevixKit::WorkspaceFiles next(root, harness.space.dataFolder(), harness.secrets);
            const auto loaded = next.load().collections;
            ASSERT_EQ(loaded.size(), 1u);
            EXPECT_EQ(requestCount(loaded.front()), 2500u);
            EXPECT_TRUE(shownUnwritten.empty());
            continue;
        }
        meanwhile(model);
        // All three conditions are needed. Before a finished copy is listed the dirty set may
        // already be empty, and once it is listed a worker or a save may still be busy.
        const auto settled = [&] {
            return KelvorPlatform::workerJobsInFlight() == 0 && model.dirtyCollections->empty() && model.collections->size() == listed;
        };
        // Each round moves the clock past the save delay, so a waiting save starts, then lets the
        // workers finish. The limit of six makes a copy that never settles fail the checks below
        // instead of looping forever.
        for (int round = 0; round < 6 && !settled(); ++round) {
            harness.advance(AppModel::saveDelay);
            harness.executor.runUntil(settled, std::chrono::seconds(30));
        }
        EXPECT_EQ(model.collections->size(), listed);
        EXPECT_TRUE(model.dirtyCollections->empty());
        // The streamed front() is evaluated only when the check fails, that is when the list has
        // an element.
        EXPECT_TRUE(shownUnwritten.empty()) << shownUnwritten.front();

        const auto loaded = onDisk();
        ASSERT_EQ(loaded.size(), listed);
        std::set<std::string> ids;
        for (const auto& collection : loaded) {
            SCOPED_TRACE(collection.name);
            ids.insert(collection.id);
            ASSERT_EQ(collection.items.size(), 25u);
            EXPECT_EQ(requestCount(collection), 2500u);
            // Two copies of one source both carry the name "Big Copy"; what tells them apart is
            // the ID, counted through the set below.
            EXPECT_EQ(collection.name, collection.id == "c-big" ? "Big" : "Big Copy");
            // Copies have new IDs, so r7 is looked up in the source alone. The case name is
            // compared as a string_view because two plain char pointers would compare addresses.
            if (collection.id == "c-big")
                EXPECT_EQ(collection.item("r7")->name, std::string_view(what) == "an edit of the source" ? "Edited" : "R 7");
        }
        EXPECT_EQ(ids.size(), listed);
        // Walks the whole tree, since a leftover staging folder could lie at any depth.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(model.files.get()->root()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".kelvortrevix-")) << entry.path();
    }
}

TEST(AppModelEdits, DuplicatingCollectionsEnvironmentsAndTabs)
{
    ModelHarness harness;
    // The numbers 5 and 7 are off the usual steps of 1000, which makes it visible that the copy is
    // renumbered and the source is not.
    harness.seed(Collection("Orders", {folderItem("f", "F", {requestItem("r", "R", "https://x.test/", 7)}, 5)}, "c-1"));
    harness.seedEnvironment(VariableEnvironment("Staging", {TrevixKit::KeyValue("host", "h")}, "env-1", "environment"));
    AppModel& model = harness.start();

    model.duplicateCollection("c-1");
    ASSERT_EQ(model.collections->size(), 2u);
    // Refers into the collections list, which the checks up to the environments leave unchanged.
    const Collection& copy = model.collections->back();
    EXPECT_EQ(copy.name, "Orders Copy");
    EXPECT_NE(copy.id, "c-1");
    EXPECT_NE(copy.items[0].id, "f");
    EXPECT_NE((*copy.items[0].children)[0].id, "r");
    // Each list of siblings is numbered on its own, so the folder and the request inside it both
    // start at 1000.
    EXPECT_EQ(copy.items[0].seq, 1000);
    EXPECT_EQ((*copy.items[0].children)[0].seq, 1000);
    EXPECT_EQ(only(model, "c-1").items[0].seq, 5);   // the source is unchanged

    model.duplicateEnvironment("env-1");
    model.duplicateEnvironment("globals");
    // One seeded environment plus its copy makes two: the call for the globals adds nothing.
    ASSERT_EQ(model.environments->size(), 2u);
    EXPECT_EQ(model.environments->back().name, "Staging Copy");
    EXPECT_EQ(model.environments->back().values, model.environments->front().values);

    // The tab is built by hand and never joins the model's list, so duplicateTab() has to work
    // from the tab it is given.
    auto tab = std::make_shared<RequestTab>("Draft", TrevixKit::Request("POST", "https://x.test/"), TrevixKit::ProtocolProfileBehavior(),
                                            std::vector<TrevixKit::Event> {TrevixKit::Event(TrevixKit::Event::Listen::test(), "x")});
    tab->behavior.modify([](auto& b) { b.setStrictSSL(false); });
    model.duplicateTab(*tab);
    auto duplicate = model.selectedTab()->requestTab();
    EXPECT_EQ(duplicate->name().get(), "Draft Copy");
    EXPECT_EQ(duplicate->request->method, "POST");
    // The copy takes over the name and the request, but neither the script nor the changed
    // behavior. It belongs to no stored item, so it starts out unsaved.
    EXPECT_TRUE(duplicate->events->empty());
    EXPECT_EQ(duplicate->behavior.get(), TrevixKit::ProtocolProfileBehavior());
    EXPECT_TRUE(duplicate->isDirty());
    EXPECT_FALSE(duplicate->itemID().get());
}

TEST(AppModelEdits, NewCollectionsFoldersAndEnvironments)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    // Starts in another section, so that the switch to the collections can be seen.
    model.sidebarSection.set(SidebarSection::history);
    const std::string id = model.newCollection("Payments");
    EXPECT_EQ(model.sidebarSection.get(), SidebarSection::collections);
    EXPECT_TRUE(model.expanded->contains(id));
    EXPECT_TRUE(model.tabs->empty());

    model.newFolder(id, std::nullopt);
    const Item& folder = only(model, id).items.front();
    EXPECT_TRUE(folder.isFolder());
    ASSERT_TRUE(model.renameTarget.get());
    // The target is a variant. Any other kind gives a null pointer, which the ASSERT stops before
    // it is followed.
    const auto* target = std::get_if<PendingEdit::ItemTarget>(&model.renameTarget->value().target);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->item, folder.id);
    // The new folder is left waiting to be renamed, with its present name as the text to edit.
    EXPECT_EQ(model.renameTarget->value().name, "New Folder");

    model.newEnvironment();
    EXPECT_EQ(model.sidebarSection.get(), SidebarSection::environments);
    EXPECT_EQ(model.environments->back().name, "New Environment");
    EXPECT_EQ(model.selectedTabID.get(), "environment-" + model.environments->back().id);
}

TEST(AppModelEdits, RenamesKeepTabsCleanOrDirty)
{
    ModelHarness harness;
    harness.seed(Collection("Orders", {requestItem("r-1", "One"), requestItem("r-2", "Two")}, "c-1"));
    AppModel& model = harness.start();
    model.openItem("r-1", "c-1");
    model.openItem("r-2", "c-1");
    auto clean = model.tabs.get()[0].requestTab();
    auto dirty = model.tabs.get()[1].requestTab();
    // An unsaved change of the method makes the second tab dirty before either rename.
    dirty->request.modify([](auto& r) { r.method = "PUT"; });

    model.applyRename(PendingEdit {KelvorPlatform::UUID::random(), PendingEdit::ItemTarget {"c-1", "r-1"}, "  Uno\n"});
    model.applyRename(PendingEdit {KelvorPlatform::UUID::random(), PendingEdit::ItemTarget {"c-1", "r-2"}, "Dos"});
    // The space and the line break around the typed name are trimmed.
    EXPECT_EQ(only(model, "c-1").items[0].name, "Uno");
    EXPECT_EQ(clean->name().get(), "Uno");
    EXPECT_FALSE(clean->isDirty());
    EXPECT_EQ(dirty->name().get(), "Dos");
    // The tab follows the new name, but the rename doesn't pass its unsaved PUT off as saved.
    EXPECT_TRUE(dirty->isDirty());

    const auto before = model.collections.get();
    // Only blanks are left of this name, and trimming leaves nothing, so the rename is dropped.
    model.applyRename(PendingEdit {KelvorPlatform::UUID::random(), PendingEdit::CollectionTarget {"c-1"}, " \t "});
    EXPECT_EQ(model.collections.get(), before);
    // The globals have an entry of their own in the model but are reached by ID and saved through
    // the same dirty set as the environments.
    model.applyRename(PendingEdit {KelvorPlatform::UUID::random(), PendingEdit::EnvironmentTarget {"globals"}, "Shared"});
    EXPECT_EQ(model.globals->name, "Shared");
    EXPECT_TRUE(model.dirtyEnvironments->contains("globals"));
}

TEST(AppModelEdits, ChangesForUnknownIDsAreDropped)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    model.changeCollection("nope", [](Collection& c) { c.name = "x"; });
    model.changeEnvironment("nope", [](VariableEnvironment& e) { e.name = "x"; });
    EXPECT_TRUE(model.dirtyCollections->empty());
    EXPECT_TRUE(model.dirtyEnvironments->empty());
    // A change that found nothing to edit doesn't start the delayed save either.
    EXPECT_FALSE(model.saveTask.get());
}
