// The store's jobs on its own thread, through the model's real paths: what they write is read
// back from disk as the model shows it, what the window's thread wrote meanwhile stays the
// store's own, and the window's reads of the store answer while a job works. The saves a quit,
// a switch and an export wait for run there too, the window going on meanwhile.
#include "../support/ModelFixtures.h"
#include "../support/StoreGate.h"
#include "../support/StoreThreadHeld.h"

#include <KelvorTrevix/model/app/AppDelegate.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shell/TipPrompt.h>

#include <TrevixKit/importing/ImportedItem.h>
#include <TrevixKit/storage/SaveOrder.h>
#include <gtest/gtest.h>
#include <platform/Task.h>
#include <platform/WorkerJobs.h>
#include <tests/support/UnsyncedOperations.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::WorkspaceFiles;
namespace fs = std::filesystem;

namespace StoreThreadTesting {

std::string requestFile(const std::string& name)
{
    return R"({"name": ")" + name + R"(", "id": "r-)" + name + R"(", "request": {"method": "GET", "url": {"raw": "http://127.0.0.1/)"
        + name + R"("}}})";
}

// A collection written by hand: its files hold no order numbers, so it reads in name order.
void writeTeam(ModelHarness& harness)
{
    harness.write("collections/Team/_collection.json", R"({"name": "Team", "id": "team"})");
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta"})
        harness.write(std::string("collections/Team/") + name + ".json", requestFile(name));
}

std::vector<std::string> names(const std::vector<Item>& items)
{
    std::vector<std::string> shown;
    for (const auto& item : items)
        shown.push_back(item.name);
    return shown;
}

WorkspaceFiles::Loaded readBack(ModelHarness& harness)
{
    WorkspaceFiles next(harness.space.path, harness.space.dataFolder(), harness.secrets);
    return next.load();
}

const Collection* loaded(const WorkspaceFiles::Loaded& read, const std::string& id)
{
    for (const auto& collection : read.collections)
        if (collection.id == id)
            return &collection;
    return nullptr;
}

void editBravo(AppModel& model, const std::function<void(Item&)>& change)
{
    model.changeCollection("team", [&](Collection& c) { c.updateItem("r-Bravo", change); });
}

Collection bigCollection(const std::string& name, const std::string& id, const std::string& prefix)
{
    std::vector<Item> folders;
    for (int folder = 0; folder < 25; ++folder) {
        std::vector<Item> requests;
        for (int index = 0; index < 100; ++index) {
            const std::string n = std::to_string(folder * 100 + index);
            requests.push_back(requestItem(prefix + n, "R " + n, "https://x.test/" + n));
        }
        folders.push_back(folderItem(prefix + "f" + std::to_string(folder), "F " + std::to_string(folder), std::move(requests)));
    }
    return Collection(name, std::move(folders), id);
}

std::size_t requests(const Collection& collection)
{
    std::size_t count = 0;
    for (const auto& folder : collection.items)
        count += folder.children ? folder.children->size() : 0;
    return count;
}

// Written without syncing each file: thousands of synced files only slow the test down.
void seedQuickly(ModelHarness& harness, const Collection& collection)
{
    KtTest::UnsyncedOperations unsynced;
    WorkspaceFiles writer(harness.space.path, harness.space.dataFolder(), harness.secrets, std::nullopt, unsynced);
    writer.load();
    writer.save(collection, true);
}

Collection users()
{
    return Collection("Users", {requestItem("get-user", "Get user", "https://example.test/users/1")}, "c-users");
}

void renameUser(AppModel& model, const std::string& name)
{
    model.changeCollection("c-users", [&](Collection& c) { c.updateItem("get-user", [&](Item& item) { item.name = name; }); });
}

// The store as the gate's: every file operation of its copies goes through it too.
void gateStore(ModelHarness& harness, StoreGate& gate)
{
    harness.store = std::make_shared<WorkspaceFiles>(harness.space.path, harness.space.dataFolder(), harness.secrets, std::nullopt, gate);
}

// Runs the window's thread until `done`, its store work included.
bool settle(ModelHarness& harness, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        harness.executor.runUntilIdle();
        if (done() && KelvorPlatform::workerJobsInFlight() == 0 && !harness.model().storeBusy()) {
            harness.executor.runUntilIdle();
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// A later edit of the user's own write is saved without a question about it.
void expectOwnWritesKnown(ModelHarness& harness)
{
    AppModel& model = harness.model();
    renameUser(model, "Mine again");
    harness.advance(AppModel::saveDelay);
    KelvorPlatform::waitForWorkerJobs(30s);
    harness.executor.runUntilIdle();
    EXPECT_TRUE(model.diskQuestions->empty());
    EXPECT_FALSE(model.diskQuestion.get());
    EXPECT_TRUE(model.frozen->empty());
    EXPECT_FALSE(model.errorMessage.get());
    EXPECT_TRUE(model.dirtyCollections->empty());
    EXPECT_NE(harness.read(harness.pathOf("get-user")).find("Mine again"), std::string::npos);
}

KelvorPlatform::Task<void> importInto(AppModel& model, TrevixKit::ImportedItem imported)
{
    model.addImported(co_await model.prepareImported(std::move(imported)));
}

bool stagingLeft(const fs::path& root)
{
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename().string().starts_with(".kelvortrevix-"))
            return true;
    return false;
}


// A collection whose files hold no order numbers keeps the order the model shows through the
// delayed save pass on the store's thread, after a reread there too: an edit writes its file
// alone, a rename that keeps its place too, and the next reading lists what the model listed.
TEST(StoreThreadOrder, TheDelayedPassKeepsTheOrderOfACollectionWithoutNumbers)
{
    struct Case {
        const char* what;
        bool rereadFirst;
        std::function<void(Item&)> change;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"an edit", false, [](Item& item) { item.request->url = TrevixKit::RequestURL("http://127.0.0.1/edited"); },
         {"Alpha", "Bravo", "Charlie", "Delta"}},
        {"a rename that sorts elsewhere", false, [](Item& item) { item.name = "Zulu"; }, {"Alpha", "Zulu", "Charlie", "Delta"}},
        {"a rename in place", false, [](Item& item) { item.name = "Bravo 2"; }, {"Alpha", "Bravo 2", "Charlie", "Delta"}},
        {"an edit after a reread", true, [](Item& item) { item.request->url = TrevixKit::RequestURL("http://127.0.0.1/edited"); },
         {"Alpha", "Bravo", "Charlie", "Delta"}},
    };
    for (const auto& [what, rereadFirst, change, shown] : cases) {
        SCOPED_TRACE(what);
        ModelHarness harness;
        writeTeam(harness);
        AppModel& model = harness.start();
        ASSERT_EQ(names(model.collection(std::string("team"))->items), (std::vector<std::string> {"Alpha", "Bravo", "Charlie", "Delta"}));
        if (rereadFirst) {
            harness.write("collections/Team/Delta.json", requestFile("Delta").replace(0, 1, "{\"description\": \"outside\", "));
            const auto reloads = model.reloads.get();
            model.rereadChangedFiles();
            ASSERT_TRUE(settle(harness, [&] { return model.reloads.get() > reloads; }));
        }
        editBravo(model, change);
        harness.advance(AppModel::saveDelay);
        KelvorPlatform::waitForWorkerJobs(30s);
        harness.executor.runUntilIdle();
        EXPECT_TRUE(model.dirtyCollections->empty());
        EXPECT_EQ(names(model.collection(std::string("team"))->items), shown);
        // A file that keeps its place keeps no number; a rename that sorts elsewhere numbers its list.
        for (const char* name : {"Alpha", "Charlie"})
            if (shown[1] != "Zulu")
                EXPECT_EQ(harness.read(std::string("collections/Team/") + name + ".json").find("\"seq\""), std::string::npos) << name;

        const auto read = readBack(harness);
        const Collection* team = loaded(read, "team");
        ASSERT_TRUE(team);
        EXPECT_EQ(names(team->items), shown);
    }
}

// A save the window's thread makes while a large copy is placed on the store's thread (a quit,
// git, a kept edit) stays the store's own: the copy's result, taken in after it, keeps what that
// save wrote, so the next edit is saved without asking whether the user's own file "changed on
// disk".
TEST(StoreThreadDuplicate, ASaveMadeWhileALargeCopyIsPlacedStaysTheStoresOwn)
{
    ModelHarness harness;
    seedQuickly(harness, bigCollection("Big", "c-big", "r"));
    harness.seed(users());
    StoreGate gate(fs::path(harness.space.path) / "collections/Big Copy");
    gateStore(harness, gate);
    AppModel& model = harness.start();

    model.duplicateCollection("c-big");
    ASSERT_TRUE(gate.runUntilReached([&] { harness.executor.runUntilIdle(); }));
    renameUser(model, "Mine");
    model.saveWorkspace(true);
    EXPECT_NE(harness.read(harness.pathOf("get-user")).find("Mine"), std::string::npos);
    gate.release();
    ASSERT_TRUE(settle(harness, [&] { return model.collections->size() == 3; }));

    expectOwnWritesKnown(harness);
    const auto read = readBack(harness);
    ASSERT_EQ(read.collections.size(), 3u);
    for (const auto& collection : read.collections)
        if (collection.id != "c-users")
            EXPECT_EQ(requests(collection), 2500u) << collection.name;
    EXPECT_FALSE(stagingLeft(harness.space.path));
}

// A large import is put in place on a copy of the store: while the store's thread places it,
// the window's thread reads the store at once (an item's file, the listing git's change rows
// use) and finds it as it was, and a save made then stays the store's own.
TEST(StoreThreadImport, ALargeImportIsPlacedOnACopyWhileTheWindowReadsTheStore)
{
    ModelHarness harness;
    harness.seed(users());
    StoreGate gate(fs::path(harness.space.path) / "collections/Big");
    gateStore(harness, gate);
    AppModel& model = harness.start();
    const auto listedBefore = model.files.get()->unitsByPath();

    KelvorPlatform::spawn(harness.executor, importInto(model, TrevixKit::ImportedItem {TrevixKit::ImportedItem::CollectionFile {bigCollection("Big", "c-big", "r")}}));
    ASSERT_TRUE(gate.runUntilReached([&] { harness.executor.runUntilIdle(); }));
    WorkspaceFiles& store = *model.files.get();
    const auto answer = store.fileURLUnlessBusy("get-user");
    if (!answer) {
        gate.release();
        settle(harness, [&] { return model.collections->size() == 2; });
        FAIL() << "the window's read of the store waited for the import";
    }
    EXPECT_EQ(*answer, fs::path(harness.space.path) / harness.pathOf("get-user"));
    const auto imported = store.fileURLUnlessBusy("r7");
    ASSERT_TRUE(imported);
    EXPECT_FALSE(*imported);   // not the store's until the import's result is taken in
    WorkspaceFiles::UnitListing listing(store);
    ASSERT_TRUE(listing.step(std::numeric_limits<std::size_t>::max()));
    EXPECT_EQ(*listing.units(), listedBefore);
    renameUser(model, "Mine");
    model.saveWorkspace(true);
    gate.release();
    ASSERT_TRUE(settle(harness, [&] { return model.collections->size() == 2; }));

    EXPECT_TRUE(model.dirtyCollections->empty());
    EXPECT_TRUE(model.importsBeingSaved->empty());
    expectOwnWritesKnown(harness);
    const auto read = readBack(harness);
    const Collection* big = loaded(read, "c-big");
    ASSERT_TRUE(big);
    EXPECT_EQ(requests(*big), 2500u);
    EXPECT_TRUE(model.files.get()->fileURL("r7"));
    EXPECT_FALSE(stagingLeft(harness.space.path));
}

// The real file system without the syncs, whose store's thread, once a job's new folder is
// in place on disk and before its job hands anything back, waits until the window's thread has
// made `rounds` rounds of reads since. It waits on relaxed counts, which order nothing: to
// ThreadSanitizer the two threads stay as unordered as the program leaves them. A round that
// finds the store busy lets it go on at once; a window's thread stuck waiting for the store
// makes no round, and lets it go on only at a limit.
class PlacementWatched final : public KtTest::UnsyncedOperations {
public:
    static constexpr std::size_t rounds = 20;
    explicit PlacementWatched(Path folder) : m_folder(std::move(folder)) {}

    // The window's thread: a round of reads answered, or one that found the store busy.
    void answered() { m_answered.fetch_add(1, std::memory_order_relaxed); }
    void foundBusy() { m_busy.fetch_add(1, std::memory_order_relaxed); }
    bool reached() const { return m_reached.load(std::memory_order_relaxed); }
    // Whether the window's reads answered, `rounds` times, while the store's thread was there.
    bool answeredMeanwhile() const { return m_answeredMeanwhile.load(std::memory_order_relaxed); }

    Status status(const Path& path) override
    {
        const Status found = KtTest::UnsyncedOperations::status(path);
        if (path == m_folder && found.type == Status::Type::folder && !m_reached.exchange(true, std::memory_order_relaxed))
            watch();
        return found;
    }

private:
    void watch()
    {
        const std::size_t answered = m_answered.load(std::memory_order_relaxed);
        const std::size_t busy = m_busy.load(std::memory_order_relaxed);
        const auto answeredEnough = [&] { return m_answered.load(std::memory_order_relaxed) >= answered + rounds; };
        // Only a window's thread stuck on the store's lock (the fault) reaches the limit.
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (!answeredEnough() && m_busy.load(std::memory_order_relaxed) == busy && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(100us);
        m_answeredMeanwhile.store(answeredEnough(), std::memory_order_relaxed);
    }

    Path m_folder;
    std::atomic<std::size_t> m_answered = 0, m_busy = 0;
    std::atomic<bool> m_reached = false, m_answeredMeanwhile = false;
};

// What a round of the window's reads found wrong, if anything: the store as it was before the
// job, its listing made a slice at a time as git's change rows make it.
std::optional<std::string> readRound(AppModel& model, WorkspaceFiles& store, const std::optional<std::optional<fs::path>>& file,
                                     const fs::path& userFile, const WorkspaceFiles::Units& listedBefore, std::size_t collections)
{
    if (file && *file != userFile)
        return "an item's file";
    WorkspaceFiles::UnitListing listing(store);
    while (!listing.step(64)) {
    }
    if (*listing.units() != listedBefore)
        return "git's listing changed before the job's result was taken in";
    if (store.base().size() != collections || TrevixKit::SaveOrder::lastWritten(store, "c-new"))
        return "the collections as written changed before the job's result was taken in";
    const auto onDisk = store.diskVersion("get-user", *model.collection(std::string("c-users")));
    if (!onDisk || onDisk->items.size() != 1 || onDisk->items.front().name != "Get user")
        return "the disk's version of an item";
    return std::nullopt;
}

const Collection* named(const std::vector<Collection>& collections, const std::string& name)
{
    const auto found = std::find_if(collections.begin(), collections.end(), [&](const Collection& c) { return c.name == name; });
    return found == collections.end() ? nullptr : &*found;
}

// While the store's thread places a large import or copy, the window's thread reads the store at
// will, as git's change rows and the sidebar do, round after round until the job's result is in,
// nothing ordering its reads after the job's writes or before them (so ThreadSanitizer,
// scripts/tsan.sh, reports any write of the live store there): each read answers, none waiting
// for the job even with the new folder already in place on disk, and finds the store as it was.
// Once in, the new collection is the model's and on disk, whole, in its own files, which the
// store's listing and lookups find; its next edit is saved without a question, and nothing is
// left staged.
TEST(StoreThreadImport, TheWindowReadsTheStoreAtWillWhileALargeCollectionIsPlaced)
{
    struct Case {
        const char* what;
        bool seedBig;
        std::string made;   // the new collection's name
        std::function<void(ModelHarness&)> start;
    };
    const Case cases[] = {
        {"an import", false, "Big",
         [](ModelHarness& harness) {
             const Collection big = bigCollection("Big", "c-new", "r");
             ASSERT_TRUE(AppModel::isLargeCollection(big));
             KelvorPlatform::spawn(harness.executor,
                                   importInto(harness.model(), TrevixKit::ImportedItem {TrevixKit::ImportedItem::CollectionFile {big}}));
         }},
        {"a copy", true, "Big Copy", [](ModelHarness& harness) { harness.model().duplicateCollection("c-big"); }},
    };
    for (const auto& [what, seedBig, made, start] : cases) {
        SCOPED_TRACE(what);
        std::unique_ptr<PlacementWatched> watching;   // outlives the harness's store
        ModelHarness harness;
        harness.seed(users());
        if (seedBig)
            seedQuickly(harness, bigCollection("Big", "c-big", "r"));
        watching = std::make_unique<PlacementWatched>(fs::path(harness.space.path) / "collections" / made);
        PlacementWatched& watched = *watching;
        harness.store = std::make_shared<WorkspaceFiles>(harness.space.path, harness.space.dataFolder(), harness.secrets, std::nullopt, watched);
        AppModel& model = harness.start();
        const fs::path userFile = fs::path(harness.space.path) / harness.pathOf("get-user");
        const auto listedBefore = model.files.get()->unitsByPath();
        const std::size_t before = model.collections->size();
        ASSERT_EQ(model.files.get()->base().size(), before);

        start(harness);
        std::optional<std::string> wrong;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!wrong && model.collections->size() == before && std::chrono::steady_clock::now() < deadline) {
            harness.executor.runUntilIdle();   // the job's steps on this thread, and its result
            if (model.collections->size() != before)
                break;
            WorkspaceFiles& store = *model.files.get();
            // The sidebar's menus and git's history ask for an item's file without waiting; git's
            // change rows list the store's files whatever that answered.
            const auto file = store.fileURLUnlessBusy("get-user");
            if (!file)
                watched.foundBusy();
            wrong = readRound(model, store, file, userFile, listedBefore, before);
            if (!wrong && file)
                watched.answered();
        }
        ASSERT_FALSE(wrong) << "the window's thread read " << *wrong;
        ASSERT_EQ(model.collections->size(), before + 1) << "the job never came back";
        EXPECT_TRUE(watched.reached()) << "placed without its folder put in place on the store's thread";
        EXPECT_TRUE(watched.answeredMeanwhile()) << "the window's reads of the store waited while the job placed its files";
        KelvorPlatform::waitForWorkerJobs(30s);
        ASSERT_TRUE(harness.executor.runUntil([&] { return !model.storeBusy(); }));
        harness.executor.runUntilIdle();

        // Written ahead, whole: nothing waits for the save pass.
        const Collection* shown = named(model.collections.get(), made);
        ASSERT_TRUE(shown);
        EXPECT_EQ(requests(*shown), 2500u);
        EXPECT_TRUE(model.dirtyCollections->empty());
        EXPECT_TRUE(model.importsBeingSaved->empty());
        const auto read = readBack(harness);
        const Collection* onDisk = named(read.collections, made);
        ASSERT_TRUE(onDisk);
        EXPECT_EQ(requests(*onDisk), 2500u);
        EXPECT_TRUE(read.broken.empty());

        // The store's listing (git's change rows) and lookups (the sidebar's menus) find its files.
        const std::string collectionID = shown->id;
        const std::string id = shown->items.front().children->at(7).id;
        WorkspaceFiles& store = *model.files.get();
        const auto file = store.fileURL(id);
        ASSERT_TRUE(file);
        EXPECT_TRUE(fs::is_regular_file(*file));
        const auto listed = store.unitsByPath();
        const auto unit = listed.find(file->lexically_relative(harness.space.path).string());
        ASSERT_NE(unit, listed.end());
        EXPECT_EQ(unit->second, (WorkspaceFiles::FileUnit {WorkspaceFiles::FileUnit::Kind::request, id, collectionID}));

        // The store's record of its files is the disk's: an edit of one is saved without a question.
        model.changeCollection(collectionID, [&](Collection& c) { c.updateItem(id, [](Item& item) { item.name = "Seventh"; }); });
        harness.advance(AppModel::saveDelay);
        KelvorPlatform::waitForWorkerJobs(30s);
        harness.executor.runUntilIdle();
        EXPECT_TRUE(model.diskQuestions->empty());
        EXPECT_FALSE(model.diskQuestion.get());
        EXPECT_FALSE(model.errorMessage.get());
        EXPECT_TRUE(model.dirtyCollections->empty());
        EXPECT_NE(harness.read(harness.pathOf(id)).find("Seventh"), std::string::npos);
        EXPECT_FALSE(stagingLeft(harness.space.path));
    }
}

std::string userName(const std::string& file)
{
    const auto at = file.find("\"name\"");
    return at == std::string::npos ? std::string() : file.substr(at, file.find(',', at) - at);
}

// What the user wrote is on disk as the model shows it, and nothing asked about it.
void expectSavedWithoutAQuestion(ModelHarness& harness, const std::string& name)
{
    AppModel& model = harness.model();
    EXPECT_NE(harness.read(harness.pathOf("get-user")).find(name), std::string::npos) << userName(harness.read(harness.pathOf("get-user")));
    EXPECT_TRUE(model.dirtyCollections->empty());
    EXPECT_TRUE(model.diskQuestions->empty());
    EXPECT_FALSE(model.diskQuestion.get());
    EXPECT_FALSE(model.quitQuestion.get());
    EXPECT_FALSE(model.errorMessage.get()) << *model.errorMessage.get();
}

// The quit's save runs on the store's thread, whether an edit waits for its pass or a delayed
// pass was already handed there: held, nothing is written by the window's thread and the quit
// waits, while the window reads the store and takes an edit, and a second quit is the same
// quit; once let go, both edits are on disk, the process ends once, and nothing was asked.
TEST(StoreThreadQuit, TheQuitsSaveRunsOnTheStoresThreadWhileTheWindowGoesOn)
{
    for (const bool passUnderWay : {false, true}) {
        SCOPED_TRACE(passUnderWay ? "a delayed pass under way" : "an edit waiting for its pass");
        ModelHarness harness;
        harness.seed(users());
        AppModel& model = harness.start();
        TipPrompt tips(harness.home.defaults(), "1.0", TipPrompt::Hooks {[](auto) {}, [](const std::string&) {}, [] {}});
        std::vector<int> exits;
        AppDelegate delegate(model, tips, AppDelegate::Hooks {.exit = [&exits](int status) { exits.push_back(status); }});

        renameUser(model, "Mine");
        auto hold = std::make_unique<StoreThreadHeld>(model);
        if (passUnderWay) {
            harness.executor.advance(AppModel::saveDelay);   // its job waits behind the hold
            harness.executor.runUntilIdle();
        }
        delegate.requestQuit(QuitSource::windowClose);
        harness.executor.runUntilIdle();
        EXPECT_TRUE(exits.empty());
        EXPECT_EQ(harness.read(harness.pathOf("get-user")).find("Mine"), std::string::npos) << "saved by the window's thread";
        const auto answer = model.files.get()->fileURLUnlessBusy("get-user");
        EXPECT_TRUE(answer && *answer) << "the window's read of the store waited";
        renameUser(model, "Mine later");
        EXPECT_EQ(model.collection(std::string("c-users"))->items.front().name, "Mine later");
        delegate.requestQuit(QuitSource::menu);
        harness.executor.runUntilIdle();
        EXPECT_TRUE(exits.empty());

        hold.reset();
        ASSERT_TRUE(harness.executor.runUntil([&] { return !exits.empty(); }));
        harness.executor.runUntilIdle();
        EXPECT_EQ(exits, std::vector<int> {0});
        expectSavedWithoutAQuestion(harness, "Mine later");
        const auto read = readBack(harness);
        const Collection* found = loaded(read, "c-users");
        ASSERT_TRUE(found);
        EXPECT_EQ(found->items.front().name, "Mine later");
    }
}

// The session's end can't wait for the quit's save: a logout asked while it runs decides the
// quit at once, what is left saved then, and the process ends once, with nothing asked.
TEST(StoreThreadQuit, ALogoutWhileTheQuitSavesIsDecidedAtOnceAndEndsOnce)
{
    ModelHarness harness;
    harness.seed(users());
    AppModel& model = harness.start();
    TipPrompt tips(harness.home.defaults(), "1.0", TipPrompt::Hooks {[](auto) {}, [](const std::string&) {}, [] {}});
    std::vector<int> exits;
    AppDelegate delegate(model, tips, AppDelegate::Hooks {.exit = [&exits](int status) { exits.push_back(status); }});

    renameUser(model, "Mine");
    auto hold = std::make_unique<StoreThreadHeld>(model);
    delegate.requestQuit(QuitSource::windowClose);
    harness.executor.runUntilIdle();
    ASSERT_TRUE(exits.empty());
    renameUser(model, "Mine later");
    EXPECT_FALSE(delegate.holdsSessionEnd()) << "the logout goes on";
    harness.executor.runUntilIdle();
    EXPECT_EQ(exits, std::vector<int> {0});
    EXPECT_NE(harness.read(harness.pathOf("get-user")).find("Mine later"), std::string::npos);

    hold.reset();
    KelvorPlatform::waitForWorkerJobs(30s);
    ASSERT_TRUE(harness.executor.runUntil([&] { return !model.storeBusy(); }));
    harness.executor.runUntilIdle();
    EXPECT_EQ(exits, std::vector<int> {0}) << "ended once";
    expectSavedWithoutAQuestion(harness, "Mine later");
}

// A switch's save runs on the store's thread: held, nothing is written by the window's thread
// and the space stays open, taking an edit; what the window asks meanwhile decides where the
// switch goes once the save is in: to the latest space asked for, nowhere when the open space
// is asked for again, and nowhere with a question when a tab of a saved item was edited. The
// old space's files hold every edit, and nothing was asked about them.
TEST(StoreThreadSwitch, TheSwitchsSaveRunsOnTheStoresThreadAndWhatCameMeanwhileDecides)
{
    struct Case {
        const char* what;
        std::function<void(AppModel&, const Space& team, const Space& other)> meanwhile;
        bool toOther, stays, asks;
    };
    const Case cases[] = {
        {"nothing", [](AppModel&, const Space&, const Space&) {}, false, false, false},
        {"another space asked for", [](AppModel& model, const Space&, const Space& other) { model.switchSpace(other); }, true, false, false},
        {"the open space asked for again", [](AppModel& model, const Space&, const Space&) { model.switchSpace(Space::personal()); }, false, true, false},
        {"a saved item's tab edited",
         [](AppModel& model, const Space&, const Space&) {
             model.openItem("get-user", "c-users");
             model.tabs->back().itemTab()->name().set("Edited in its tab");
         },
         false, true, true},
    };
    for (const auto& [what, meanwhile, toOther, stays, asks] : cases) {
        SCOPED_TRACE(what);
        ModelHarness harness;
        harness.tweak = [&harness](AppModel::Services& services) {
            auto secrets = harness.secrets;
            services.makeFiles = [secrets](const Space& space) { return std::make_shared<WorkspaceFiles>(space.path, space.dataFolder(), secrets); };
        };
        harness.seed(users());
        const auto teamSpace = [&harness](const std::string& name) {
            const fs::path folder = harness.home.folder(name);
            WorkspaceFiles::createSpace(folder);
            return Space::addTeamSpace(folder, std::nullopt, harness.home.defaults());
        };
        const Space team = teamSpace("Team");
        const Space other = teamSpace("Other");
        AppModel& model = harness.start();
        const std::size_t opened = harness.git->opened.size();

        renameUser(model, "Mine");
        auto hold = std::make_unique<StoreThreadHeld>(model);
        model.switchSpace(team);
        harness.executor.runUntilIdle();
        EXPECT_EQ(model.space->id, Space::personalID);
        EXPECT_EQ(harness.read(harness.pathOf("get-user")).find("Mine"), std::string::npos) << "saved by the window's thread";
        renameUser(model, "Mine later");
        EXPECT_EQ(model.collection(std::string("c-users"))->items.front().name, "Mine later");
        meanwhile(model, team, other);
        harness.executor.runUntilIdle();
        EXPECT_EQ(model.space->id, Space::personalID);

        hold.reset();
        ASSERT_TRUE(harness.executor.runUntil([&] { return !model.switchingTo.get() && !model.storeBusy(); }));
        harness.waitForSpace();
        const Space expected = stays ? Space::personal() : toOther ? other : team;
        EXPECT_EQ(model.space->id, expected.id);
        EXPECT_EQ(std::vector<std::string>(harness.git->opened.begin() + static_cast<std::ptrdiff_t>(opened), harness.git->opened.end()),
                  stays ? std::vector<std::string> {} : std::vector<std::string> {expected.id})
            << "opened once, and only the space it went to";
        EXPECT_EQ(model.switchTarget.get(), asks ? std::optional<Space>(team) : std::nullopt);
        EXPECT_NE(harness.read(harness.pathOf("get-user")).find("Mine later"), std::string::npos);
        EXPECT_TRUE(model.diskQuestions->empty());
        EXPECT_FALSE(model.errorMessage.get());
        if (stays)
            expectSavedWithoutAQuestion(harness, "Mine later");
    }
}

// A Collection v3 export saves what is pending first, on the store's thread: held, nothing is
// written by the window's thread and nothing exported yet; once let go, the space's file holds
// the edit and the export is made.
TEST(StoreThreadExport, TheExportsSaveRunsOnTheStoresThread)
{
    ModelHarness harness;
    harness.seed(users());
    AppModel& model = harness.start();
    const fs::path destination = harness.home.folder("exports") / "Users";
    renameUser(model, "Mine");
    auto exported = std::make_shared<std::optional<bool>>();
    {
        StoreThreadHeld hold(model);
        KelvorPlatform::spawn(harness.executor, model.exportCollectionV3("c-users", destination),
                              [exported](KelvorPlatform::Outcome<bool> outcome) { *exported = outcome.get(); });
        harness.executor.runUntilIdle();
        EXPECT_FALSE(exported->has_value());
        EXPECT_EQ(harness.read(harness.pathOf("get-user")).find("Mine"), std::string::npos) << "saved by the window's thread";
    }
    ASSERT_TRUE(harness.executor.runUntil([&] { return exported->has_value(); }));
    EXPECT_TRUE(**exported);
    expectSavedWithoutAQuestion(harness, "Mine");
    EXPECT_TRUE(fs::exists(destination / ".resources/definition.yaml"));
}

} // namespace StoreThreadTesting
