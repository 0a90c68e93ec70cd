#include "../support/ModelFixtures.h"
#include "../support/StoreThreadHeld.h"

#include <gtest/gtest.h>
#include <platform/WorkerJobs.h>
#include <platform/WorkerPool.h>

#include <filesystem>
#include <sys/stat.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::VariableEnvironment;
namespace fs = std::filesystem;

namespace {

// The inode and modification time of a file: a rewrite through a temporary file changes both.
std::pair<ino_t, std::int64_t> identity(const fs::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return {0, 0};
    return {info.st_ino, info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
}

Collection filesUsers()
{
    return Collection("Users", {requestItem("get-user", "Get user", "https://example.test/users/1")}, "c-users");
}

Collection filesOrders()
{
    return Collection("Orders", {requestItem("list-orders", "List orders", "https://example.test/orders")}, "c-orders");
}

void renameItem(AppModel& model, const std::string& collectionID, const std::string& itemID, const std::string& name)
{
    model.changeCollection(collectionID, [&](Collection& c) { c.updateItem(itemID, [&](Item& item) { item.name = name; }); });
}

} // namespace

TEST(AppModelFiles, ABurstOfEditsIsSavedOnceAfterTheLast)
{
    ModelHarness harness;
    harness.seed(filesUsers());
    harness.seed(filesOrders());
    AppModel& model = harness.start();
    const fs::path usersFile = fs::path(harness.space.path) / harness.pathOf("get-user");
    const fs::path ordersFile = fs::path(harness.space.path) / harness.pathOf("list-orders");
    const auto ordersBefore = identity(ordersFile);
    int passes = 0;
    model.dirtyCollections.changed.connect([&] {
        if (model.dirtyCollections->empty())
            ++passes;
    });

    renameItem(model, "c-users", "get-user", "Get user 1");
    harness.advance(100ms);
    renameItem(model, "c-users", "get-user", "Get user 2");
    harness.advance(100ms);
    renameItem(model, "c-users", "get-user", "Get user 3");
    harness.advance(399ms);
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(harness.read(harness.pathOf("get-user")).find("Get user 3"), std::string::npos);
    harness.advance(1ms);
    EXPECT_EQ(passes, 1);
    EXPECT_NE(harness.read(harness.pathOf("get-user")).find("Get user 3"), std::string::npos);
    EXPECT_EQ(identity(ordersFile), ordersBefore);   // only the changed file is written
    EXPECT_TRUE(fs::exists(usersFile) || fs::exists(fs::path(harness.space.path) / harness.pathOf("get-user")));
    harness.advance(5s);
    EXPECT_EQ(passes, 1);
}

TEST(AppModelFiles, PausedFilesKeepTheMarks)
{
    ModelHarness harness;
    harness.seed(filesUsers());
    AppModel& model = harness.start();
    model.filesPaused.set(true);
    renameItem(model, "c-users", "get-user", "Renamed");
    model.deleteHistoryEntry("none");
    harness.advance(1s);
    EXPECT_EQ(model.dirtyCollections.get(), std::set<std::string> {"c-users"});
    EXPECT_TRUE(model.historyChanged.get());
    EXPECT_EQ(harness.git->refreshes, 0);
    EXPECT_EQ(harness.read(harness.pathOf("get-user")).find("Renamed"), std::string::npos);

    model.filesPaused.set(false);
    model.saveWorkspace(true);
    EXPECT_TRUE(model.dirtyCollections->empty());
    EXPECT_FALSE(model.historyChanged.get());
    EXPECT_NE(harness.read(harness.pathOf("get-user")).find("Renamed"), std::string::npos);
    EXPECT_TRUE(fs::exists(harness.space.dataFolder() / "history.json"));
}

TEST(AppModelFiles, MarksOfVanishedUnitsAreDropped)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    model.dirtyCollections.set({"gone"});
    model.dirtyEnvironments.set({"gone-too"});
    model.saveWorkspace(true);
    EXPECT_TRUE(model.dirtyCollections->empty());
    EXPECT_TRUE(model.dirtyEnvironments->empty());
    EXPECT_FALSE(model.errorMessage.get());
}

TEST(AppModelFiles, AnOutsideEditFreezesTheCollectionAndAsks)
{
    ModelHarness harness;
    harness.seed(filesUsers());
    AppModel& model = harness.start();
    const std::string path = harness.pathOf("get-user");
    renameItem(model, "c-users", "get-user", "Mine");
    // Someone else changes the same request before the save.
    std::string theirs = harness.read(path);
    theirs.replace(theirs.find("users/1"), 7, "users/2");
    harness.write(path, theirs);
    harness.advance(400ms);
    // The watcher's reread, when it saw the write in time, holds the store until it is done;
    // the save waits for it, and one of them meets the conflict.
    harness.executor.runUntil([&] { return model.diskQuestion.get().has_value(); }, 30s);

    EXPECT_TRUE(model.frozen->contains("c-users"));
    ASSERT_TRUE(model.diskQuestion.get());
    EXPECT_EQ(model.diskQuestion->value().title(), "“Mine” changed on disk");
    EXPECT_EQ(model.diskQuestion->value().message(),
              "Someone changed it outside KelvorTrevix before your change was saved. Keep yours, or use the version on disk?");
    EXPECT_NE(harness.read(path).find("users/2"), std::string::npos);   // nothing written over theirs
    EXPECT_TRUE(model.dirtyCollections->contains("c-users"));

    // A second reread asks nothing new about the same unit.
    model.reloadFromDisk(true);
    EXPECT_EQ(model.diskQuestions->size(), 1u);

    model.answerDiskQuestion(true);   // "Keep Mine"
    EXPECT_FALSE(model.frozen->contains("c-users"));
    EXPECT_FALSE(model.diskQuestion.get());
    harness.advance(400ms);
    harness.executor.runUntil([&] { return model.dirtyCollections->empty() && !model.storeBusy(); }, 30s);
    EXPECT_NE(harness.read(harness.pathOf("get-user")).find("Mine"), std::string::npos);
    EXPECT_FALSE(model.diskQuestion.get());
    EXPECT_TRUE(model.diskQuestions->empty());
}

TEST(AppModelFiles, UsingTheVersionOnDisk)
{
    ModelHarness harness;
    harness.seed(filesUsers());
    AppModel& model = harness.start();
    const std::string path = harness.pathOf("get-user");
    renameItem(model, "c-users", "get-user", "Mine");
    std::string theirs = harness.read(path);
    theirs.replace(theirs.find("Get user"), 8, "Theirs");
    harness.write(path, theirs);
    model.saveWorkspace(true);
    ASSERT_TRUE(model.diskQuestion.get());

    model.answerDiskQuestion(false);
    EXPECT_EQ(model.collection("c-users")->items.front().name, "Theirs");
    EXPECT_FALSE(model.frozen->contains("c-users"));
    harness.advance(400ms);
    EXPECT_NE(harness.read(harness.pathOf("get-user")).find("Theirs"), std::string::npos);
    EXPECT_FALSE(model.errorMessage.get());
}

TEST(AppModelFiles, OpenTabsFollowTheDisk)
{
    ModelHarness harness;
    harness.seed(Collection("Users",
                            {requestItem("clean", "Clean one", "https://example.test/a"),
                             requestItem("dirty", "Dirty one", "https://example.test/b"),
                             requestItem("deleted-clean", "Deleted clean", "https://example.test/c"),
                             requestItem("deleted-dirty", "Deleted dirty", "https://example.test/d")},
                            "c-users"));
    AppModel& model = harness.start();
    for (const char* id : {"clean", "dirty", "deleted-clean", "deleted-dirty"})
        model.openItem(id, "c-users");
    auto tabOf = [&](std::size_t index) { return model.tabs.get()[index].requestTab(); };
    auto dirty = tabOf(1);
    auto deletedDirty = tabOf(3);
    dirty->request.modify([](auto& r) { r.method = "PUT"; });
    deletedDirty->name().set("My draft");

    for (const char* id : {"clean", "dirty"}) {
        const std::string path = harness.pathOf(id);
        std::string text = harness.read(path);
        text.replace(text.find("example.test"), 12, "changed.test");
        harness.write(path, text);
    }
    const std::string cleanPath = harness.pathOf("deleted-clean");
    const std::string dirtyPath = harness.pathOf("deleted-dirty");
    fs::remove(fs::path(harness.space.path) / cleanPath);
    fs::remove(fs::path(harness.space.path) / dirtyPath);
    const auto reloads = model.reloads.get();
    model.reloadFromDisk(false);

    EXPECT_EQ(model.reloads.get(), reloads + 1);
    EXPECT_EQ(tabOf(0)->request->url.raw, "https://changed.test/a");   // clean: taken silently
    EXPECT_FALSE(tabOf(0)->isDirty());
    ASSERT_EQ(model.tabs->size(), 3u);                               // the clean deleted one closed
    EXPECT_FALSE(deletedDirty->itemID().get());
    EXPECT_FALSE(deletedDirty->collectionID().get());
    ASSERT_TRUE(model.diskQuestion.get());
    ASSERT_TRUE(model.diskQuestion->value().tabChange());
    EXPECT_EQ(model.diskQuestion->value().title(), "“Dirty one” changed on disk");
    ASSERT_GE(model.console->size(), 2u);
    EXPECT_EQ(model.console->at(model.console->size() - 2).message,
              "“My draft” was deleted on disk. Your edits are still in its tab: save it to keep them.");
    EXPECT_EQ(model.console->back().message, "Read the files changed on disk.");

    // "Keep My Edits": the tab stays dirty against the version on disk, and nothing is saved.
    model.answerDiskQuestion(true);
    EXPECT_TRUE(dirty->isDirty());
    EXPECT_EQ(dirty->request->method, "PUT");
    EXPECT_EQ(dirty->saved->request.url.raw, "https://changed.test/b");

    // Nothing changed since: no line, no save, but the count and a git refresh.
    const auto lines = model.console->size();
    const auto refreshes = harness.git->refreshes;
    model.reloadFromDisk(false);
    EXPECT_EQ(model.console->size(), lines);
    EXPECT_EQ(harness.git->refreshes, refreshes + 1);
}

// What the watcher saw is read on a worker and merged once the reading is back. A save of the
// store's own while the folders are read is read again, never taken for a change on disk that
// would undo it; the change from outside comes in all the same.
TEST(AppModelFiles, ChangesTheWatcherSawAreReadOnAWorkerAroundTheStoresOwnWrites)
{
    ModelHarness harness;
    harness.seed(Collection("Users", {requestItem("a", "A", "https://example.test/a"), requestItem("b", "B", "https://example.test/b")}, "c-users"));
    AppModel& model = harness.start();
    const std::string path = harness.pathOf("a");
    std::string text = harness.read(path);
    text.replace(text.find("example.test"), 12, "changed.test");
    harness.write(path, text);

    const auto reloads = model.reloads.get();
    model.rereadChangedFiles();
    model.rereadChangedFiles();   // seen again while the first is being read: one more reading at most
    EXPECT_EQ(model.reloads.get(), reloads);   // nothing read on this thread
    // The reading under way (or, on a quick machine, already back), then the save.
    harness.executor.runUntil([&] { return KelvorPlatform::workerJobsInFlight() > 0 || model.reloads.get() > reloads; }, 5s);
    model.changeCollection("c-users", [](Collection& c) { c.updateItem("b", [](Item& item) { item.name = "Renamed"; }); });
    model.saveWorkspace(true);
    const auto changedComesIn = [&] {
        const auto users = model.collection(std::string("c-users"));
        return users && users->item("a")->request->url.raw == "https://changed.test/a";
    };
    harness.executor.runUntil(changedComesIn, 30s);
    KelvorPlatform::waitForWorkerJobs(30s);
    harness.executor.runUntilIdle();

    const Collection users = *model.collection(std::string("c-users"));
    EXPECT_EQ(users.item("a")->request->url.raw, "https://changed.test/a");
    EXPECT_EQ(users.item("b")->name, "Renamed");
    EXPECT_NE(harness.read(harness.pathOf("b")).find("Renamed"), std::string::npos);
    EXPECT_TRUE(model.diskQuestions->empty());
}

// A batch the watcher saw just before a quit: its reread starts from the executor's queue once
// the model has gone, and must end there without touching it.
TEST(AppModelFiles, ARereadQueuedAsTheModelEndsStartsToNothing)
{
    ModelHarness harness;
    harness.seed(Collection("Users", {requestItem("a", "A", "https://example.test/a")}, "c-users"));
    AppModel& model = harness.start();
    harness.write(harness.pathOf("a"), harness.read(harness.pathOf("a")) + "\n");
    model.rereadChangedFiles();
    harness.end();
    EXPECT_EQ(harness.executor.runUntilIdle(), 0u);
}

TEST(AppModelFiles, QuestionsAreShownOneAtATimeOldestFirst)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    for (const char* unit : {"a", "b", "a", "c"})
        model.askDiskQuestion(DiskQuestion {KelvorPlatform::UUID::random(), TrevixKit::DiskConflict {std::nullopt, unit, unit, false}});
    EXPECT_EQ(model.diskQuestions->size(), 3u);
    std::vector<std::string> shown;
    while (model.diskQuestion.get()) {
        shown.push_back(model.diskQuestion->value().conflict()->unitID);
        model.answerDiskQuestion(true);
        EXPECT_FALSE(model.diskQuestion.get());   // the next one comes on the next turn
        harness.executor.runUntilIdle();
    }
    EXPECT_EQ(shown, (std::vector<std::string> {"a", "b", "c"}));
}

TEST(AppModelFiles, ScriptValuesOfLocalGlobalsGoStraightIntoTheRows)
{
    ModelHarness harness;
    harness.seedEnvironment(VariableEnvironment("Staging", {TrevixKit::KeyValue("host", "shared.test")}, "env-1", "environment"));
    AppModel& model = harness.start();
    model.globals.modify([](VariableEnvironment& g) { g.values = {TrevixKit::KeyValue("token", "old"), TrevixKit::KeyValue("gone", "x")}; });
    model.setActiveEnvironmentID("env-1");
    const AppModel::WriteBackTarget target {"personal", "env-1", std::nullopt};

    AppModel::ScopeRows before {model.globals->values, {}, model.environments->front().values};
    AppModel::ScopeRows after = before;
    after.globals = {TrevixKit::KeyValue("token", "new")};
    after.environment = {TrevixKit::KeyValue("host", "mine.test")};
    model.applyScriptVariables(before, after, target);

    EXPECT_EQ(model.globals->values, std::vector<TrevixKit::KeyValue> {TrevixKit::KeyValue("token", "new")});
    // A shared environment keeps its row; this computer keeps the script's value.
    EXPECT_EQ(model.environments->front().values.front().value, "shared.test");
    EXPECT_EQ(model.localValues->valuesFor("env-1").at("host"), "mine.test");
    EXPECT_TRUE(fs::exists(harness.space.dataFolder() / "values.json"));
    EXPECT_EQ(model.variableContext(std::nullopt).environment.front().value, "mine.test");

    // Setting the shared value again drops this computer's value.
    model.applyScriptVariables({{}, {}, {TrevixKit::KeyValue("host", "mine.test")}}, {{}, {}, {TrevixKit::KeyValue("host", "shared.test")}},
                               target);
    EXPECT_TRUE(model.localValues->valuesFor("env-1").empty());

    // A send that began in another space writes nothing.
    model.applyScriptVariables(before, after, AppModel::WriteBackTarget {"team-1", "env-1", std::nullopt});
    EXPECT_TRUE(model.localValues->valuesFor("env-1").empty());
}

TEST(AppModelFiles, InheritedAuth)
{
    ModelHarness harness;
    const TrevixKit::Auth bearer("bearer");
    const TrevixKit::Auth none("noauth");
    Item inner = folderItem("inner", "Inner", {requestItem("deep", "Deep")});
    Item outer = folderItem("outer", "Outer", {inner, requestItem("shallow", "Shallow")});
    outer.auth = none;
    Collection c("Secured", {outer, requestItem("top", "Top")}, "c-1");
    c.auth = bearer;
    harness.seed(c);
    AppModel& model = harness.start();

    const auto deep = model.effectiveAuth(std::nullopt, "c-1", "deep");
    EXPECT_EQ(deep.auth, none);   // the nearest folder's noauth ends the search
    EXPECT_EQ(deep.inheritedFrom, "Outer");
    EXPECT_EQ(model.effectiveAuth(std::nullopt, "c-1", "top").inheritedFrom, "Secured");
    EXPECT_FALSE(model.effectiveAuth(std::nullopt, "c-1", std::nullopt).auth);
    EXPECT_EQ(model.inheritedAuth("c-1", std::nullopt).auth, bearer);
    const auto own = model.effectiveAuth(bearer, "c-1", "deep");
    EXPECT_EQ(own.auth, bearer);
    EXPECT_FALSE(own.inheritedFrom);
}

namespace {

// A's address changed on disk, as a teammate's pull would change it.
void changeOnDisk(ModelHarness& harness, const std::string& id)
{
    const std::string path = harness.pathOf(id);
    std::string text = harness.read(path);
    text.replace(text.find("example.test"), 12, "changed.test");
    harness.write(path, text);
}

std::string urlOf(AppModel& model, const std::string& collectionID, const std::string& id)
{
    const auto collection = model.collection(collectionID);
    const Item* item = collection ? collection->item(id) : nullptr;
    return item && item->request ? item->request->url.raw : std::string();
}

} // namespace

// A reread reads, parses and merges on the store's thread: the window's thread shows the
// space as it was until the result is in. What the user changes meanwhile (an item renamed,
// an environment's value) is merged with what came from disk, never lost nor overwritten, and
// the save that follows writes both.
// A reread that took changes over hands the window's thread the listing of the space's files
// as well, made on the store's thread: git's change rows look every file up in it, and
// listing a big space again on the window's thread (or freeing the former listing there)
// held it for a tenth of a second.
TEST(AppModelFiles, ARereadHandsOverTheFilesListingMadeOnTheStoresThread)
{
    ModelHarness harness;
    harness.seed(Collection("Users", {requestItem("a", "A", "https://example.test/a"), requestItem("b", "B", "https://example.test/b")}, "c-users"));
    AppModel& model = harness.start();
    TrevixKit::WorkspaceFiles& store = *model.files.get();
    store.sharedUnitsByPath();   // the listing of the space as first read, to be replaced
    changeOnDisk(harness, "a");
    const auto reloads = model.reloads.get();
    model.rereadChangedFiles();
    ASSERT_TRUE(harness.executor.runUntil([&] { return model.reloads.get() > reloads && !model.storeBusy(); }, 30s));
    ASSERT_EQ(urlOf(model, "c-users", "a"), "https://changed.test/a");

    TrevixKit::WorkspaceFiles::UnitListing listing(store);
    ASSERT_TRUE(listing.units());   // whole before a single step
    EXPECT_EQ(*listing.units(), store.copy()->unitsByPath());   // as a listing made now would be
    EXPECT_EQ(listing.units()->at(harness.pathOf("b")).id, "b");
}

// A reread that finds only the store's own writes leaves the store as it was: files staged
// from it meanwhile (a large copy's, an import's) are still put in place by a rename, not all
// written again on the window's thread.
TEST(AppModelFiles, ARereadThatFindsNothingChangedLeavesTheStoreAsItWas)
{
    ModelHarness harness;
    harness.seed(Collection("Users", {requestItem("a", "A", "https://example.test/a")}, "c-users"));
    AppModel& model = harness.start();
    const auto changes = harness.store->changeCount();
    const auto reloads = model.reloads.get();
    model.rereadChangedFiles();
    ASSERT_TRUE(harness.executor.runUntil([&] { return model.reloads.get() > reloads && !model.storeBusy(); }, 30s));
    EXPECT_EQ(harness.store->changeCount(), changes);
    EXPECT_TRUE(model.dirtyCollections->empty());
}

TEST(AppModelFiles, ARereadRunsOnTheStoresThreadAndKeepsEditsMadeMeanwhile)
{
    ModelHarness harness;
    harness.seed(Collection("Users", {requestItem("a", "A", "https://example.test/a"), requestItem("b", "B", "https://example.test/b")}, "c-users"));
    harness.seedEnvironment(VariableEnvironment("Dev", {TrevixKit::KeyValue("host", "one")}, "e-dev", "environment"));
    AppModel& model = harness.start();
    changeOnDisk(harness, "a");

    StoreThreadHeld hold(model);
    const auto reloads = model.reloads.get();
    model.rereadChangedFiles();
    harness.executor.runUntilIdle();
    EXPECT_EQ(model.reloads.get(), reloads);
    EXPECT_EQ(urlOf(model, "c-users", "a"), "https://example.test/a");   // nothing taken in yet

    renameItem(model, "c-users", "b", "Renamed meanwhile");
    model.changeEnvironment("e-dev", [](VariableEnvironment& e) { e.values[0].value = "two"; });
    hold.release();
    harness.executor.runUntil([&] { return model.reloads.get() > reloads; }, 30s);
    KelvorPlatform::waitForWorkerJobs(30s);
    harness.executor.runUntilIdle();

    EXPECT_EQ(urlOf(model, "c-users", "a"), "https://changed.test/a");
    EXPECT_EQ(model.collection(std::string("c-users"))->item("b")->name, "Renamed meanwhile");
    EXPECT_EQ(model.environment("e-dev")->values.at(0).value, "two");
    EXPECT_TRUE(model.diskQuestions->empty());
    EXPECT_FALSE(model.storeBusy());

    harness.advance(AppModel::saveDelay);
    KelvorPlatform::waitForWorkerJobs(30s);
    harness.executor.runUntilIdle();
    EXPECT_NE(harness.read(harness.pathOf("a")).find("changed.test"), std::string::npos);
    EXPECT_NE(harness.read(harness.pathOf("b")).find("Renamed meanwhile"), std::string::npos);
    EXPECT_NE(harness.read(harness.pathOf("e-dev")).find("two"), std::string::npos);
}

// A save that falls due while a reread holds the store waits for it: the reread's result is in
// the model and the store before the save plans what to write, so the save neither writes the
// old version over the file that changed nor meets it as a conflict.
TEST(AppModelFiles, ASaveDueDuringARereadWaitsForItsResult)
{
    ModelHarness harness;
    harness.seed(Collection("Users", {requestItem("a", "A", "https://example.test/a"), requestItem("b", "B", "https://example.test/b")}, "c-users"));
    AppModel& model = harness.start();
    std::vector<std::string> order;
    model.reloads.changed.connect([&] { order.push_back("reread"); });
    model.dirtyCollections.changed.connect([&] {
        if (model.dirtyCollections->empty())
            order.push_back("saved");
    });
    renameItem(model, "c-users", "b", "Renamed");   // its save is due in saveDelay
    changeOnDisk(harness, "a");

    {
        StoreThreadHeld hold(model);
        model.rereadChangedFiles();
        harness.executor.advance(AppModel::saveDelay);   // the store's thread is held: nothing to wait for
        EXPECT_TRUE(order.empty());
        EXPECT_EQ(harness.read(harness.pathOf("b")).find("Renamed"), std::string::npos);   // not written yet
    }
    harness.executor.runUntil([&] { return !order.empty(); }, 30s);
    for (int pass = 0; pass < 3 && !model.dirtyCollections->empty(); ++pass) {
        harness.advance(AppModel::saveDelay);
        KelvorPlatform::waitForWorkerJobs(30s);
        harness.executor.runUntilIdle();
    }

    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "reread");
    // Saved after that reread; the watcher may report the save's own writes later still.
    EXPECT_NE(std::find(order.begin(), order.end(), "saved"), order.end()) << ::testing::PrintToString(order);
    EXPECT_EQ(urlOf(model, "c-users", "a"), "https://changed.test/a");
    EXPECT_NE(harness.read(harness.pathOf("a")).find("changed.test"), std::string::npos);
    EXPECT_NE(harness.read(harness.pathOf("b")).find("Renamed"), std::string::npos);
    EXPECT_TRUE(model.diskQuestions->empty());
    EXPECT_FALSE(model.errorMessage.get());
}

// A space switched to while a reread of the space left is under way takes nothing from it:
// the result comes back to a model that shows the other space and is dropped.
TEST(AppModelFiles, ARereadOfTheSpaceLeftIsDroppedBySwitching)
{
    ModelHarness harness;
    harness.seed(Collection("Users", {requestItem("a", "A", "https://example.test/a")}, "c-users"));
    const fs::path otherFolder = harness.home.folder("Other");
    TrevixKit::WorkspaceFiles::createSpace(otherFolder);
    {
        TrevixKit::WorkspaceFiles writer(otherFolder, harness.home.path() / "scratch", harness.secrets);
        writer.load();
        writer.save(Collection("Orders", {requestItem("o", "O", "https://example.test/o")}, "c-orders"), true);
    }
    const Space other = Space::addTeamSpace(otherFolder, std::nullopt, harness.home.defaults());
    harness.tweak = [secrets = harness.secrets](AppModel::Services& services) {
        services.makeFiles = [secrets](const Space& space) {
            return std::make_shared<TrevixKit::WorkspaceFiles>(space.path, space.dataFolder(), secrets);
        };
    };
    AppModel& model = harness.start();
    changeOnDisk(harness, "a");
    const auto reloads = model.reloads.get();
    {
        StoreThreadHeld hold(model);
        model.rereadChangedFiles();
        harness.executor.runUntilIdle();
        model.switchSpace(other);
    }
    harness.waitForSpace();
    KelvorPlatform::waitForWorkerJobs(30s);
    harness.executor.runUntilIdle();

    EXPECT_EQ(model.space->id, other.id);
    ASSERT_EQ(model.collections->size(), 1u);
    EXPECT_EQ(model.collections->front().id, "c-orders");
    EXPECT_EQ(model.reloads.get(), reloads);
    EXPECT_FALSE(model.storeBusy());
}

namespace {

std::size_t requestCount(const std::vector<Item>& items)
{
    std::size_t count = 0;
    for (const auto& item : items)
        count += item.children ? requestCount(*item.children) : 1;
    return count;
}

// The space as a fresh store reads it from disk.
TrevixKit::WorkspaceFiles::Loaded readBack(ModelHarness& harness)
{
    TrevixKit::WorkspaceFiles reader(harness.space.path, harness.home.path() / "read-back", harness.secrets);
    return reader.load();
}

const Collection* loadedCollection(const TrevixKit::WorkspaceFiles::Loaded& loaded, const std::string& id)
{
    for (const auto& collection : loaded.collections) {
        if (collection.id == id)
            return &collection;
    }
    return nullptr;
}

} // namespace

// A save pass plans and writes on the store's thread: the marks of what it writes are taken
// with their copies, so an edit made meanwhile marks its collection again and the next pass
// saves it, while what the first pass wrote is the store's own (no conflict with itself).
TEST(AppModelFiles, AnEditMadeWhileASaveIsOnTheStoresThreadIsSavedByTheNextPass)
{
    ModelHarness harness;
    harness.seed(Collection("Users", {requestItem("a", "A", "https://example.test/a"), requestItem("b", "B", "https://example.test/b")}, "c-users"));
    AppModel& model = harness.start();
    renameItem(model, "c-users", "a", "First");
    {
        StoreThreadHeld hold(model);
        harness.executor.advance(AppModel::saveDelay);   // the pass is handed to the held thread
        EXPECT_EQ(harness.read(harness.pathOf("a")).find("First"), std::string::npos);   // not written yet
        const auto unsaved = model.unsavedNames();
        EXPECT_NE(std::find(unsaved.begin(), unsaved.end(), "Users"), unsaved.end());   // a quit now would still ask
        renameItem(model, "c-users", "b", "Meanwhile");
    }
    harness.executor.runUntil([&] { return !model.storeBusy(); }, 30s);
    EXPECT_NE(harness.read(harness.pathOf("a")).find("First"), std::string::npos);
    EXPECT_EQ(harness.read(harness.pathOf("b")).find("Meanwhile"), std::string::npos);
    EXPECT_TRUE(model.dirtyCollections->contains("c-users"));   // the edit made meanwhile waits

    harness.advance(AppModel::saveDelay);
    EXPECT_NE(harness.read(harness.pathOf("a")).find("First"), std::string::npos);
    EXPECT_NE(harness.read(harness.pathOf("b")).find("Meanwhile"), std::string::npos);
    EXPECT_TRUE(model.dirtyCollections->empty());
    EXPECT_FALSE(model.errorMessage.get());
    EXPECT_TRUE(model.diskQuestions->empty());
}

// A reread asked for while a save is on the store's thread waits for the save's result: when
// it runs, the save's files are on disk and the store's own, so it takes in only the outside
// change and asks nothing.
TEST(AppModelFiles, ASaveAndARereadNeverInterleave)
{
    ModelHarness harness;
    harness.seed(Collection("Users", {requestItem("a", "A", "https://example.test/a"), requestItem("b", "B", "https://example.test/b")}, "c-users"));
    AppModel& model = harness.start();
    std::vector<std::string> seenByReread;
    // Whether the save's result was in the model (its mark gone) when the reread's came in.
    std::vector<bool> savedBefore;
    model.reloads.changed.connect([&] {
        seenByReread.push_back(harness.read(harness.pathOf("b")));
        savedBefore.push_back(!model.dirtyCollections->contains("c-users"));
    });
    renameItem(model, "c-users", "b", "Renamed");
    const auto reloads = model.reloads.get();
    {
        StoreThreadHeld hold(model);
        harness.executor.advance(AppModel::saveDelay);
        ASSERT_EQ(harness.read(harness.pathOf("b")).find("Renamed"), std::string::npos);   // the save waits for the held thread
        changeOnDisk(harness, "a");
        model.rereadChangedFiles();
        harness.executor.runUntilIdle();
        EXPECT_EQ(model.reloads.get(), reloads);   // waiting for the save's turn to end
    }
    harness.executor.runUntil([&] { return model.reloads.get() > reloads && !model.storeBusy(); }, 30s);
    KelvorPlatform::waitForWorkerJobs(30s);
    harness.executor.runUntilIdle();

    ASSERT_FALSE(seenByReread.empty());
    EXPECT_NE(seenByReread.front().find("Renamed"), std::string::npos);   // the save was whole before
    EXPECT_TRUE(savedBefore.front());   // and taken in
    EXPECT_TRUE(model.unsavedNames().empty());
    EXPECT_EQ(urlOf(model, "c-users", "a"), "https://changed.test/a");
    EXPECT_EQ(model.collection(std::string("c-users"))->item("b")->name, "Renamed");
    EXPECT_TRUE(model.diskQuestions->empty());
    EXPECT_FALSE(model.errorMessage.get());
}

// What must not wait (a quit, a switch, git) ends a pass on the store's thread first: one that
// the thread hasn't begun is run here, so the quit finds everything written.
TEST(AppModelFiles, AQuitDuringASaveOnTheStoresThreadFindsItWritten)
{
    ModelHarness harness;
    harness.seed(filesUsers());
    AppModel& model = harness.start();
    renameItem(model, "c-users", "get-user", "Mine");
    {
        StoreThreadHeld hold(model);
        harness.executor.advance(AppModel::saveDelay);
        ASSERT_EQ(harness.read(harness.pathOf("get-user")).find("Mine"), std::string::npos);   // the pass waits for the held thread
        EXPECT_TRUE(model.shouldQuit(false));
        EXPECT_NE(harness.read(harness.pathOf("get-user")).find("Mine"), std::string::npos);
        EXPECT_TRUE(model.unsavedNames().empty());
    }
    harness.executor.runUntil([&] { return !model.storeBusy(); }, 30s);
    KelvorPlatform::waitForWorkerJobs(30s);
    harness.executor.runUntilIdle();
    EXPECT_TRUE(model.dirtyCollections->empty());
    EXPECT_FALSE(model.errorMessage.get());
}

// A folder of thousands of requests moved to another collection: the pass on the store's
// thread writes both collections (the one gaining first, each large one staged and renamed in
// place), and a fresh read finds every request in exactly one of them.
TEST(AppModelFiles, AMovesTwoSavesLeaveBothCollectionsWhole)
{
    std::vector<Item> requests;
    for (int index = 0; index < 2500; ++index)
        requests.push_back(requestItem("r" + std::to_string(index), "R" + std::to_string(index), "https://example.test/" + std::to_string(index)));
    ModelHarness harness;
    harness.seed(Collection("From", {folderItem("moved", "Moved", std::move(requests)), requestItem("stays", "Stays", "https://example.test/s")}, "c-from"));
    harness.seed(Collection("To", {requestItem("there", "There", "https://example.test/t")}, "c-to"));
    AppModel& model = harness.start();
    model.moveItem("moved", "c-from", "c-to", std::nullopt, std::nullopt);
    ASSERT_FALSE(model.errorMessage.get());
    for (int pass = 0; pass < 3 && !model.dirtyCollections->empty(); ++pass)
        harness.advance(AppModel::saveDelay);
    KelvorPlatform::waitForWorkerJobs(30s);
    harness.executor.runUntilIdle();

    EXPECT_TRUE(model.dirtyCollections->empty());
    EXPECT_FALSE(model.errorMessage.get());
    const auto loaded = readBack(harness);
    EXPECT_TRUE(loaded.broken.empty());
    const Collection* from = loadedCollection(loaded, "c-from");
    const Collection* to = loadedCollection(loaded, "c-to");
    ASSERT_TRUE(from && to);
    EXPECT_EQ(requestCount(from->items), 1u);
    EXPECT_EQ(requestCount(to->items), 2501u);
    // The store knows its own writes: another edit saves without meeting them as changes.
    renameItem(model, "c-to", "there", "Still there");
    harness.advance(AppModel::saveDelay);
    EXPECT_FALSE(model.errorMessage.get());
    EXPECT_TRUE(model.diskQuestions->empty());
    EXPECT_NE(harness.read(harness.pathOf("there")).find("Still there"), std::string::npos);
}
