/*
 * Checks what leaves the model and what enters it: exports to Collection v2.1, Collection v3 and
 * environment files, and imports of v3 folders, files and pasted text. An export asks a recording
 * panel that answers from a queue, so a test queues a destination, calls the model, runs the
 * executor and then compares the panel's texts with the written file. Imported collections and
 * environments are written before they are listed; notices reach the fake git object and failures
 * reach errorMessage. While git holds the files, an import is instead listed as being saved and
 * kept in a journal. Seeded data and the fake repository must be in place before start().
 */
#include "../support/SpacesFixtures.h"

#include <KelvorTrevix/model/app/KeptEdits.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/sidebar/SidebarLists.h>
#include <TrevixKit/importing/Importer.h>
#include <TrevixKit/v3/Transfer.h>
#include <platform/UUID.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Collection;
using TrevixKit::Event;
using TrevixKit::Item;
using TrevixKit::KeyValue;
using TrevixKit::VariableEnvironment;
namespace fs = std::filesystem;

namespace {

// Starts from a request item and swaps the request for a connection, so the item holds exactly one
// of the two.
Item connectionItem(std::string id, std::string name)
{
    Item item = requestItem(std::move(id), std::move(name));
    item.request.reset();
    item.connection = TrevixKit::Connection(TrevixKit::Connection::Kind::websocket, "ws://127.0.0.1:9/chat");
    return item;
}

// The store keeps no mark of an item the space can't open; the reader sets it on reading.
void markUnavailable(AppModel& model, const std::string& collectionID, const std::string& itemID)
{
    model.collections.modify([&](std::vector<Collection>& list) {
        for (auto& c : list) {
            if (c.id == collectionID)
                c.updateItem(itemID, [](Item& item) { item.unavailable = Item::Unavailable {"Kafka", "Can’t be opened here."}; });
        }
    });
}

// Wraps the model harness with panels that record what they were asked. Queued answers are used up
// one by one, and a panel without an answer counts as cancelled.
struct ExportHarness {
    ModelHarness harness;
    std::shared_ptr<RecordingPanels> panels = std::make_shared<RecordingPanels>();
    // Stays null unless a test sets it before start(), in which case the harness's usual
    // repository service is kept.
    std::shared_ptr<FakeRepository> repository;

    AppModel& start()
    {
        // The lambdas keep a pointer to this harness, so it has to stay in place for as long as
        // the model lives.
        harness.tweak = [this](AppModel::Services& services) {
            services.panels = panels;
            if (repository)
                services.repository = [this](const Space&) { return repository; };
        };
        return harness.start();
    }
    // The export calls return before their panel has been dealt with, so the tests run the
    // executor dry before they look at the results.
    void run() { harness.executor.runUntilIdle(); }
};

} // namespace

TEST(AppModelExport, ACollectionAsAV21FileWithoutItsConnections)
{
    ExportHarness exports;
    // Carries neither a request nor a connection, just the mark of a kind that can't be opened.
    Item kafka = requestItem("k-1", "Kafka topic");
    kafka.request.reset();
    kafka.unavailable = Item::Unavailable {"Kafka", "Can’t be opened here."};
    exports.harness.seed(Collection("Shop/API",
                                    {requestItem("r-1", "List orders"), connectionItem("w-1", "Chat"), connectionItem("w-2", "Feed"),
                                     folderItem("f-1", "Live", {connectionItem("w-3", "Ticks")}), kafka},
                                    "c-shop"));
    AppModel& model = exports.start();
    // The mark set on the seeded item is not stored, so it is set again on the loaded one.
    markUnavailable(model, "c-shop", "k-1");
    const fs::path destination = exports.harness.home.path() / "shop.json";
    // A single answer is queued, so the first export writes its file and the next two are
    // cancelled.
    exports.panels->saveAnswers.push_back(destination);

    model.exportCollectionV21("c-shop");
    exports.run();
    ASSERT_EQ(exports.panels->saved.size(), 1u);
    // A slash would split the file name into folders, so it becomes a dash.
    EXPECT_EQ(exports.panels->saved[0].suggestedName, "Shop-API.postman_collection.json");
    // The three are w-1, w-2 and w-3, the last one found inside the folder f-1. The unavailable
    // item is left out as well but isn't counted as a connection.
    EXPECT_EQ(exports.panels->saved[0].message, "3 connections aren’t included: Collection v2.1 has no place for connections.");
    EXPECT_TRUE(exports.panels->saved[0].canCreateFolders);
    const std::string written = exports.harness.home.read(destination);
    EXPECT_NE(written.find("List orders"), std::string::npos);
    // Looks for the names in the raw text, so a leftover at any depth of the file would be found.
    for (const char* left : {"Chat", "Feed", "Ticks", "Kafka topic"})
        EXPECT_EQ(written.find(left), std::string::npos) << left;

    // One connection has its own wording; none has no message; a cancelled panel writes nothing.
    model.changeCollection("c-shop", [](Collection& c) {
        // Removing w-2 and the folder that holds w-3 leaves w-1 as the one connection.
        c.remove("w-2");
        c.remove("f-1");
    });
    model.exportCollectionV21("c-shop");
    exports.run();
    EXPECT_EQ(exports.panels->saved[1].message, "1 connection isn’t included: Collection v2.1 has no place for connections.");
    model.changeCollection("c-shop", [](Collection& c) { c.remove("w-1"); });
    model.exportCollectionV21("c-shop");
    exports.run();
    // The unavailable item is still in the collection, but it alone gives no message.
    EXPECT_FALSE(exports.panels->saved[2].message);
    // Cancelling a panel is not an error.
    EXPECT_FALSE(model.errorMessage.get());

    // A write that fails is told.
    exports.panels->saveAnswers.push_back(exports.harness.home.path() / "no-such-folder" / "x.json");
    model.exportCollectionV21("c-shop");
    exports.run();
    EXPECT_TRUE(model.errorMessage.get());
}

TEST(AppModelExport, AnEnvironmentWithoutItsSecretValues)
{
    ExportHarness exports;
    exports.harness.seedEnvironment(VariableEnvironment(
        "Staging", {KeyValue("host", "staging.test"), KeyValue("token", "", std::nullopt, true, std::string("secret"))}, "e-1", "environment"));
    AppModel& model = exports.start();
    // The secret is seeded empty and filled in after start(), so the model really holds a value
    // when the export runs and the check for its absence means something.
    model.changeEnvironment("e-1", [](VariableEnvironment& e) { e.values[1].value = "s3cret"; });
    const fs::path destination = exports.harness.home.path() / "staging.json";
    exports.panels->saveAnswers.push_back(destination);

    model.exportEnvironment("e-1");
    exports.run();
    EXPECT_EQ(exports.panels->saved[0].suggestedName, "Staging.postman_environment.json");
    EXPECT_EQ(exports.panels->saved[0].message, "Secret values aren’t included: whoever opens the file fills in their own.");
    const std::string written = exports.harness.home.read(destination);
    EXPECT_NE(written.find("staging.test"), std::string::npos);
    // The row keeps its key, so whoever opens the file can see which value to fill in.
    EXPECT_NE(written.find("token"), std::string::npos);
    EXPECT_EQ(written.find("s3cret"), std::string::npos);

    // The globals export too; without a secret row there is no message.
    model.exportEnvironment("globals");
    exports.run();
    ASSERT_EQ(exports.panels->saved.size(), 2u);
    EXPECT_EQ(exports.panels->saved[1].suggestedName, "Globals.postman_environment.json");
    // The message depends on the rows of the exported environment, not on the kind of export.
    EXPECT_FALSE(exports.panels->saved[1].message);
}

TEST(AppModelExport, TheV3FolderPanel)
{
    ExportHarness exports;
    Collection shop("Shop", {requestItem("r-1", "List orders")}, "c-shop");
    // Secret, so the panel's message has to end with the sentence about secret values.
    shop.variables.push_back(KeyValue("token", "abc", std::nullopt, true, std::string("secret")));
    // An empty folder is enough here: its variables are what the format has no place for.
    Item withVariables = folderItem("f-1", "Admin", {});
    withVariables.variables = {KeyValue("x", "1")};
    shop.items.push_back(withVariables);
    // Variables of its own, a switched-off script and a blank one: left out, the export goes on.
    Item checked = requestItem("r-2", "Checked");
    checked.variables = {KeyValue("page", "2")};
    // This script has a body but is switched off, while the one beside it is switched on but
    // blank. The message counts the first and says nothing of the second.
    Event off(Event::Listen::test(), "pm.test('t', function () {});");
    off.isDisabled = true;
    checked.events = {off, Event(Event::Listen::prerequest(), "")};
    shop.items.push_back(checked);
    exports.harness.seed(shop);
    // A name that starts with a dot would make a hidden folder, which the suggestion has to avoid.
    exports.harness.seed(Collection(".hidden", {}, "c-hidden"));
    AppModel& model = exports.start();
    const fs::path home = exports.harness.home.path();
    // Both names are taken before the panel is asked for, so the suggestion has to count on past
    // Shop and Shop-1 to Shop-2.
    exports.harness.home.folder("Shop");
    exports.harness.home.folder("Shop-1");

    model.exportCollectionV3Folder("c-shop");
    exports.run();
    // Refers into the list of recorded panels, so it is used up before the next export adds to
    // that list.
    const auto& panel = exports.panels->saved.at(0);
    EXPECT_EQ(panel.suggestedName, "Shop-2");
    EXPECT_EQ(panel.prompt, "Export");
    EXPECT_EQ(panel.nameLabel, "Folder:");
    EXPECT_TRUE(panel.canCreateFolders);
    EXPECT_EQ(panel.message, "Name the collection’s folder and choose where it goes, such as postman/collections in a repository. "
                             "Not included, as a Collection v3 file has no place for them: the variables of 1 folder, the variables of 1 request, "
                             "1 switched-off script. "
                             "Secret values aren’t included: whoever opens the folder fills in their own.");
    ASSERT_TRUE(panel.validate);
    // validate gives the text that keeps the panel open, or nothing when the place will do.
    EXPECT_EQ(panel.validate(home / "Shop"),
              "There’s already a folder named “Shop” there. Choose another name: an export never writes over a folder.");
    // The folder doesn't exist yet, which is what an export needs.
    EXPECT_FALSE(panel.validate(home / "Shop-2"));

    model.exportCollectionV3Folder("c-hidden");
    exports.run();
    // The leading dot is replaced with a dash, and the rest of the name is kept.
    EXPECT_EQ(exports.panels->saved.at(1).suggestedName, "-hidden");

    // Exported where the user chose; a place inside another v3 folder keeps the panel open.
    exports.panels->saveAnswers.push_back(home / "exports" / "Shop");
    fs::create_directories(home / "exports");
    model.exportCollectionV3Folder("c-shop");
    exports.run();
    // This file marks a folder as a Collection v3, so its presence shows that the export went
    // through.
    EXPECT_TRUE(fs::exists(home / "exports/Shop/.resources/definition.yaml"));
    // The notice shortens the home folder to a tilde.
    EXPECT_EQ(exports.harness.git->notices.back(), "Exported to ~/exports/Shop.");
    ASSERT_TRUE(exports.panels->saved.back().validate);
    // The path itself is free, but its parent was just exported as a collection, and a folder in
    // there would be read as part of it.
    EXPECT_EQ(exports.panels->saved.back().validate(home / "exports/Shop/Inner"),
              "“Shop” is inside the Collection v3 “Shop”. Choose a folder outside it, such as postman/collections.");

    // The export's own failure goes to the alert, with no notice.
    const std::size_t notices = exports.harness.git->notices.size();
    // Calls the export directly, without the panel and its validate. The folder exists by now, so
    // the export has to refuse it by itself and give false.
    EXPECT_FALSE(KelvorPlatform::runToCompletion(exports.harness.executor, model.exportCollectionV3("c-shop", home / "exports" / "Shop")));
    EXPECT_TRUE(model.errorMessage.get());
    EXPECT_EQ(exports.harness.git->notices.size(), notices);
}

TEST(AppModelExport, WhatAKilledExportLeftOutsideAnySpaceGoesAtTheNextStart)
{
    ExportHarness exports;
    const fs::path home = exports.harness.home.path();
    // The list names folders that exports are still building. It is what lets a later start find a
    // leftover in a place that belongs to no space.
    const fs::path list = TrevixKit::CollectionV3::unfinishedExportsList();
    // A kill while an export was built in ~/exports left its hidden folder, listed.
    const fs::path left = home / "exports" / (".kelvortrevix-copy-" + KelvorPlatform::UUID::random().string());
    // Holds a subfolder, so the cleanup has to remove a whole tree and not just an empty folder.
    fs::create_directories(left / ".resources");
    // One path per line, written before start() because the cleanup is part of starting.
    exports.harness.home.write(list, left.string() + "\n");
    exports.harness.seed(Collection("Shop", {requestItem("r-1", "List orders")}, "c-shop"));

    AppModel& model = exports.start();
    // The leftover goes and so does the list, while the folder around it, which is the user's own,
    // stays.
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(fs::exists(list));
    EXPECT_TRUE(fs::exists(home / "exports"));

    // An export that ends leaves nothing listed.
    ASSERT_TRUE(KelvorPlatform::runToCompletion(exports.harness.executor, model.exportCollectionV3("c-shop", home / "exports" / "Shop")));
    EXPECT_TRUE(fs::exists(home / "exports/Shop/.resources/definition.yaml"));
    // The list is gone again once the export has ended, so a next start has nothing to remove and
    // leaves the finished folder alone.
    EXPECT_FALSE(fs::exists(list));
}

TEST(AppModelExport, ImportingV3FoldersIntoThePersonalSpace)
{
    ExportHarness exports;
    AppModel& model = exports.start();
    const fs::path home = exports.harness.home.path();
    Item kafka = requestItem("k-1", "Kafka topic");
    kafka.request.reset();
    kafka.unavailable = Item::Unavailable {"Kafka", "Can’t be opened here."};
    // Writes a real v3 folder to import from, outside the space.
    TrevixKit::CollectionV3::exportCollection(Collection("Orders", {requestItem("r-1", "List orders")}, "c-x"), home / "Orders",
                                              std::nullopt);
    // An empty folder, which nothing marks as a Collection v3.
    const fs::path plain = exports.harness.home.folder("plain");

    // One good folder and one bad one in a single call: the bad one must not keep the good one
    // out.
    model.importCollectionV3Folder({home / "Orders", plain});
    ASSERT_EQ(model.collections->size(), 1u);
    const Collection& imported = model.collections->front();
    EXPECT_EQ(imported.name, "Orders");
    // The import gets an ID of its own, so it can't clash with a collection that already has this
    // one.
    EXPECT_NE(imported.id, "c-x");
    EXPECT_TRUE(model.files.get()->fileURL(imported.id)) << "written as it was imported";
    EXPECT_TRUE(model.expanded->contains(imported.id));
    // With an error to tell, the notes follow it in the same alert after a blank line, so no
    // separate notice is shown.
    EXPECT_EQ(model.errorMessage.get(),
              "“plain” isn’t the folder of a Collection v3. Choose a folder with .resources/definition.yaml or .request.yaml files "
              "in it, such as postman/collections/Orders.\n\nImported “Orders”.");
    EXPECT_TRUE(exports.harness.git->notices.empty());

    // Without errors the notes are a notice; the panel passes its folders in order.
    model.errorMessage.set(std::nullopt);
    // One answer is a list of folders, since this panel allows several to be chosen.
    exports.panels->openAnswers.push_back({home / "Orders"});
    model.chooseCollectionV3Folders();
    exports.run();
    EXPECT_EQ(exports.panels->opened.back().message, "Choose the folder of a Collection v3, such as postman/collections/Orders in a repository.");
    EXPECT_EQ(exports.panels->opened.back().prompt, "Import");
    EXPECT_TRUE(exports.panels->opened.back().multiple);
    // Importing the same folder a second time adds another collection and leaves the first in
    // place.
    EXPECT_EQ(model.collections->size(), 2u);
    EXPECT_EQ(exports.harness.git->notices.back(), "Imported “Orders”.");
    EXPECT_FALSE(model.errorMessage.get());
    exports.harness.advance(400ms);
    EXPECT_TRUE(model.dirtyCollections->empty());
}

TEST(AppModelExport, ImportingV3FoldersIntoATeamSpace)
{
    ExportHarness exports;
    // Has to be set before start(), which hands it to the model only when it is there.
    exports.repository = std::make_shared<FakeRepository>();
    exports.repository->root = exports.harness.space.path;
    exports.repository->chosenFiles = {"a.json"};
    // Lists the same chosen file as the repository does, so the two agree before the import.
    exports.harness.space = Space {"5b7c3f1e-0000-4000-8000-000000000002", exports.harness.space.path, std::vector<std::string> {"a.json"}};
    // An entry from earlier shows below that the import adds to the seen files and doesn't replace
    // them.
    exports.harness.space.saveSeenFiles({"old.json"});
    AppModel& model = exports.start();
    const fs::path home = exports.harness.home.path();
    const fs::path root = exports.harness.space.path;
    // This collection lies outside the space, so the import has to copy it in.
    TrevixKit::CollectionV3::exportCollection(Collection("Orders", {requestItem("r-1", "List orders")}, "c-x"), home / "Orders",
                                              std::nullopt);
    fs::create_directories(root / "postman/collections");
    // This one already lies inside the space but isn't chosen, so it is added where it stands and
    // not copied.
    TrevixKit::CollectionV3::exportCollection(Collection("Users", {}, "c-u"), root / "postman/collections/Users", std::nullopt);
    const auto reloads = model.reloads.get();
    // Begins in another section, so that the switch to the collections can be waited for below.
    model.sidebarSection.set(SidebarSection::environments);

    // The second mention of Users finds it already added by the first, which gives the third
    // sentence of the notice.
    model.importCollectionV3Folder({home / "Orders", root / "postman/collections/Users", root / "postman/collections/Users"});
    EXPECT_FALSE(model.errorMessage.get());
    ASSERT_FALSE(exports.harness.git->notices.empty());
    EXPECT_EQ(exports.harness.git->notices.back(),
              "Copied “Orders” to postman/collections/Orders. Added “Users”. “Users” is already in this space.");
    EXPECT_TRUE(fs::exists(root / "postman/collections/Orders/.resources/definition.yaml"));
    // The earlier choice is kept and both folders are added to it in one call; the count at the
    // end of the test confirms there was no other.
    EXPECT_EQ(exports.repository->chosenSet.back(), (std::vector<std::string> {"a.json", "postman/collections/Orders", "postman/collections/Users"}));
    EXPECT_EQ(model.space->files, exports.repository->chosenFiles);
    // The new folders count as seen, so they aren't announced later as files somebody else added.
    EXPECT_EQ(model.space->seenFiles(), (std::set<std::string> {"old.json", "postman/collections/Orders", "postman/collections/Users"}));
    // The collections show once the reread has taken the folders in.
    ASSERT_TRUE(waitFor(exports.harness, [&] { return model.sidebarSection.get() == SidebarSection::collections; }));
    // One reread takes in the whole import, however many folders it had.
    EXPECT_EQ(model.reloads.get(), reloads + 1);

    // Already chosen: only noted.
    model.importCollectionV3Folder({root / "postman/collections/Users"});
    EXPECT_EQ(exports.harness.git->notices.back(), "“Users” is already in this space.");
    // Still one: an import that adds nothing doesn't write the choice again.
    EXPECT_EQ(exports.repository->chosenSet.size(), 1u);
}

TEST(AppModelExport, AddingImportedItems)
{
    ExportHarness exports;
    AppModel& model = exports.start();

    // A single request joins no collection. It opens in a tab of its own, which is what the next
    // checks follow.
    Item request = requestItem("r-1", "Imported request", "https://example.test/imported");
    request.events = {TrevixKit::Event(TrevixKit::Event::Listen::test(), "pm.test('x', () => {})")};
    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::RequestItem {request}});
    ASSERT_EQ(model.tabs->size(), 1u);
    const auto tab = model.tabs->front().requestTab();
    EXPECT_EQ(tab->name().get(), "Imported request");
    EXPECT_FALSE(tab->collectionID().get());
    // The test script that came with the request isn't carried into the tab.
    EXPECT_TRUE(tab->events.get().empty());
    EXPECT_EQ(model.selectedTabID.get(), model.tabs->front().id());
    EXPECT_TRUE(model.collections->empty());

    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::OpenAPI {Collection("Pets", {}, "c-pets"), {"paths./pets.get"}}});
    // A single unread part is named in full after the colon.
    EXPECT_EQ(exports.harness.git->notices.back(), "«Pets» imported, but part of the file couldn’t be read: paths./pets.get");
    // With several parts the summary gives their number and the first as an example, so four
    // become "4 parts" and "such as a".
    EXPECT_EQ(AppModel::importSummary("Pets", {"a", "b", "c", "d"}),
              "«Pets» imported, but 4 parts of the file couldn’t be read, such as a");
    // An import without unread parts has no summary, so there is nothing to tell.
    EXPECT_FALSE(AppModel::importSummary("Pets", {}));
    EXPECT_FALSE(model.dirtyCollections->contains("c-pets")) << "written as it was imported";

    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::Environment {VariableEnvironment("Dev", {}, "e-dev", "environment")}});
    // The environment was written on import, so no save is left to do, and its file is known at
    // once.
    EXPECT_FALSE(model.dirtyEnvironments->contains("e-dev"));
    EXPECT_EQ(model.sidebarSection.get(), SidebarSection::environments);
    EXPECT_TRUE(model.files.get()->fileURL("e-dev"));

    TrevixKit::CollectionV3::Imported notes;
    notes.unavailable = 2;
    notes.examples = 1;
    notes.broken = 1;
    // One sentence for each kind of loss, in a fixed order. The examples are mentioned without a
    // number; the other two sentences give theirs.
    EXPECT_EQ(AppModel::importNotes(notes),
              (std::vector<std::string> {"2 Kafka, MCP, AI or Data requests aren’t included: KelvorTrevix doesn’t have those kinds.",
                                         "Saved examples aren’t included.", "1 file couldn’t be read."}));
}

// The sidebar lists an import only once it is on disk: a kill after it shows loses nothing.
TEST(AppModelExport, AnImportIsOnDiskWhenItShows)
{
    ExportHarness exports;
    AppModel& model = exports.start();
    // Two hundred requests make many files, so listing the collection before the last one is
    // written would be noticed.
    std::vector<Item> items;
    for (int index = 0; index < 200; ++index)
        items.push_back(requestItem("i-" + std::to_string(index), "Request " + std::to_string(index)));
    // The watchers collect names instead of checking on the spot, so a failure shows everything
    // that was missing.
    std::vector<std::string> missingWhenShown;
    // Needs both a known path and an existing file, since the store could know where an item goes
    // before it is there.
    const auto onDisk = [&](const std::string& id) {
        const auto file = model.files.get()->fileURL(id);
        return file && fs::exists(*file);
    };
    // The signal calls this in the middle of the change, so the disk is looked at in the very
    // moment the list shows the import.
    boost::signals2::scoped_connection watching = model.collections.changed.connect([&] {
        for (const auto& collection : model.collections.get()) {
            if (!onDisk(collection.id))
                missingWhenShown.push_back(collection.name);
            for (const auto& item : collection.items)
                if (!onDisk(item.id))
                    missingWhenShown.push_back(item.name);
        }
    });
    boost::signals2::scoped_connection watchingEnvironments = model.environments.changed.connect([&] {
        for (const auto& environment : model.environments.get())
            if (!onDisk(environment.id))
                missingWhenShown.push_back(environment.name);
    });
    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::CollectionFile {Collection("Big", items, "c-big")}});
    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::Environment {VariableEnvironment("Dev", {}, "e-dev", "environment")}});
    // Without a listed collection the watcher would have had nothing to find, and the empty list
    // below would prove nothing.
    ASSERT_EQ(model.collections->size(), 1u);
    EXPECT_EQ(missingWhenShown, std::vector<std::string> {});

    // What the next start reads is what was shown.
    TrevixKit::WorkspaceFiles next(model.files.get()->root(), exports.harness.space.dataFolder(), exports.harness.secrets);
    const auto loaded = next.load();
    ASSERT_EQ(loaded.collections.size(), 1u);
    EXPECT_EQ(loaded.collections[0].items.size(), 200u);
    EXPECT_EQ(loaded.environments.size(), 1u);
}

// While git changes the space's files an import can't be written: it is listed as being saved,
// kept at once in the journal of edits made while git works, and done once a save pass writes it.
TEST(AppModelExport, AnImportWhileGitWorksShowsAsBeingSavedUntilItIsWritten)
{
    ExportHarness exports;
    AppModel& model = exports.start();
    std::vector<Item> items;
    for (int index = 0; index < 50; ++index)
        items.push_back(requestItem("i-" + std::to_string(index), "Request " + std::to_string(index)));
    const auto onDisk = [&](const std::string& id) {
        const auto file = model.files.get()->fileURL(id);
        return file && fs::exists(*file);
    };
    // Every time the sidebar's collections change, a listed import is on disk or being saved.
    std::vector<std::string> shownDone;
    // A collection is noted only if it is neither on disk nor labelled as being saved, for that
    // would show it as done when it isn't.
    boost::signals2::scoped_connection watching = model.collections.changed.connect([&] {
        for (const auto& collection : model.collections.get())
            if (!onDisk(collection.id) && !beingSavedLabel(model, collection.id))
                shownDone.push_back(collection.name);
    });
    // Set before the imports, as a paused space is what sends them to the journal.
    model.filesPaused.set(true);
    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::CollectionFile {Collection("Big", items, "c-big")}});
    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::Environment {VariableEnvironment("Dev", {}, "e-dev", "environment")}});
    ASSERT_EQ(model.collections->size(), 1u);
    EXPECT_EQ(shownDone, std::vector<std::string> {});
    // Collections and environments take the same way, so both IDs are held to the same checks.
    for (const std::string id : {"c-big", "e-dev"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(onDisk(id));
        const auto label = beingSavedLabel(model, id);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->caption, "Saving\u2026");
        EXPECT_EQ(label->tooltip, "Imported, not on disk yet: KelvorTrevix writes it once Git is done.");
    }
    // Kept already: a kill now loses none of it, and the next start brings it back whole.
    const KeptEdits kept = KeptEdits::decode(exports.harness.home.read(keptEditsFile(*model.files.get())));
    ASSERT_EQ(kept.collections.size(), 1u);
    // The journal holds the whole collection with its 50 requests, not just a mark that it is
    // missing.
    EXPECT_EQ(kept.collections[0].items.size(), 50u);
    ASSERT_EQ(kept.environments.size(), 1u);

    // Git is done: the save pass writes it, and it is no longer being saved.
    exports.harness.advance(400ms);
    // The clock has moved on, yet nothing was written, because the pause outlasts the save delay.
    EXPECT_TRUE(beingSavedLabel(model, "c-big")) << "still waiting for git";
    // The test clears the pause and asks for the save itself, so the next advance has a save pass
    // to run.
    model.filesPaused.set(false);
    model.scheduleSave();
    exports.harness.advance(400ms);
    for (const std::string id : {"c-big", "e-dev"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(onDisk(id));
        EXPECT_FALSE(beingSavedLabel(model, id));
    }
    // Emptied by the save that wrote both, which is what takes their labels away.
    EXPECT_TRUE(model.importsBeingSaved->empty());
    // A later edit of the written import is an edit, not a save in progress.
    model.dirtyCollections.modify([](std::set<std::string>& ids) { ids.insert("c-big"); });
    // The collection is dirty again but no longer among the imports being saved, so the label goes
    // by that list and not by the dirty set.
    EXPECT_FALSE(beingSavedLabel(model, "c-big"));
}

// One document imported again gets a name of its own, as a file does beside another of its name.
TEST(AppModelExport, ImportingADocumentAgainNamesItApart)
{
    ExportHarness exports;
    AppModel& model = exports.start();
    // Lists the collections first and the environments after them, which is the order of the names
    // compared below.
    const auto names = [&] {
        std::vector<std::string> list;
        for (const auto& collection : model.collections.get())
            list.push_back(collection.name);
        for (const auto& environment : model.environments.get())
            list.push_back(environment.name);
        return list;
    };
    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::OpenAPI {Collection("Pets", {}, "c-1"), {}}});
    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::OpenAPI {Collection("Pets", {}, "c-2"), {"x"}}});
    // The notice uses the name the collection ended up with, not the one in the document.
    EXPECT_EQ(exports.harness.git->notices.back(), "«Pets 2» imported, but part of the file couldn’t be read: x");
    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::CollectionFile {Collection("Pets", {}, "c-3")}});
    // The number goes after the whole name. "Pets 2" is taken, so this becomes "Pets 2 2" and
    // isn't counted on to "Pets 4".
    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::CollectionFile {Collection("Pets 2", {}, "c-4")}});
    // No environment is called Pets yet, so this one keeps its name although a collection has it.
    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::Environment {VariableEnvironment("Pets", {}, "e-1", "environment")}});
    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::Environment {VariableEnvironment("Pets", {}, "e-2", "environment")}});
    EXPECT_EQ(names(), (std::vector<std::string> {"Pets", "Pets 2", "Pets 3", "Pets 2 2", "Pets", "Pets 2"}))
        << "collections and environments are named apart each among their own kind";

    // A pasted request opens in a tab of its own and keeps its name.
    Item request = requestItem("r-1", "Pets", "https://example.test/pets");
    model.addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::RequestItem {request}});
    // Tabs may share a name with a collection or an environment, so nothing is added to this one.
    EXPECT_EQ(model.tabs->front().itemTab()->name().get(), "Pets");
}

// The importer's result goes to the model as it is: a pasted command opens a request tab, a
// pasted environment joins the space.
TEST(AppModelExport, ImportedItemFromTheImporter)
{
    ExportHarness exports;
    AppModel& model = exports.start();

    // The method comes from the -X option and the address from the plain argument.
    model.addImported(TrevixKit::Importer::importText("curl -X PUT https://example.test/orders/7 -H 'Accept: application/json'"));
    ASSERT_EQ(model.tabs->size(), 1u);
    const auto tab = model.tabs->front().requestTab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->request->method, "PUT");
    EXPECT_EQ(tab->request->url.raw, "https://example.test/orders/7");
    // The pasted request belongs to no collection until it is saved into one.
    EXPECT_FALSE(tab->collectionID().get());

    // Nothing but the shape of the JSON tells the importer that this is an environment, so its
    // kind is checked before the model gets it.
    const auto environment = TrevixKit::Importer::importText(
        R"({"id": "e-imported", "name": "Imported", "values": [{"key": "host", "value": "example.test", "enabled": true}]})");
    ASSERT_EQ(environment.kind(), TrevixKit::ImportedItem::Kind::environment);
    model.addImported(environment);
    ASSERT_EQ(model.environments->size(), 1u);
    EXPECT_EQ(model.environments->front().name, "Imported");
    EXPECT_EQ(model.sidebarSection.get(), SidebarSection::environments);
}
