// Operations that write a whole new collection or folder (a duplicate, an import, a folder
// carried in from another collection) killed at every file operation, then loaded as the next
// start loads: the new collection is there whole, or not at all, and nothing is left behind.
#include "WorkspaceFilesSupport.h"
#include <tests/support/UnsyncedOperations.h>

#include <TrevixKit/importing/Importer.h>
#include <TrevixKit/storage/SaveOrder.h>
#include <TrevixKit/v3/Transfer.h>
#include <platform/Files.h>
#include <platform/StagedChange.h>
#include <platform/UUID.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

using namespace TrevixKit;
using namespace TrevixKit::Testing;
namespace fs = std::filesystem;

namespace {

// Per collection name, the ids of every item it holds.
std::map<std::string, std::set<std::string>> contents(const std::vector<Collection>& collections)
{
    std::map<std::string, std::set<std::string>> result;
    for (const auto& collection : collections)
        collectIDs(collection.items, result[collection.name]);
    return result;
}

// Requests at the top, in folders and in a folder within a folder: every kind of entry a
// collection's folder holds.
Collection shop(const std::string& name, const std::string& prefix, int requests)
{
    std::vector<Item> top;
    std::vector<Item> inner;
    std::vector<Item> outer;
    for (int index = 0; index < requests; ++index) {
        auto made = request(prefix + "r" + std::to_string(index), "Request " + std::to_string(index));
        (index % 3 == 0 ? top : index % 3 == 1 ? outer : inner).push_back(std::move(made));
    }
    outer.push_back(folder(prefix + "inner", "Inner", std::move(inner)));
    top.push_back(folder(prefix + "outer", "Outer", std::move(outer)));
    return Collection(name, std::move(top), prefix + "shop");
}

// The copy a duplicate makes: new ids throughout, the name with " Copy".
Collection duplicate(const Collection& source)
{
    Collection copy = source;
    copy.id = "copy";
    copy.name = source.name + " Copy";
    for (std::size_t index = 0; index < copy.items.size(); ++index)
        copy.items[index] = source.items[index].withNewIDs();
    copy.fillSeq();
    return copy;
}

// A collection file as an import reads it.
Collection imported(int requests)
{
    std::string items;
    for (int index = 0; index < requests; ++index) {
        if (index)
            items += ",";
        items += R"({"name":"Imported )" + std::to_string(index) + R"(","request":{"method":"GET","url":"https://example.com/)"
                 + std::to_string(index) + R"("}})";
    }
    const std::string text = R"({"info":{"name":"Imported","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},)"
                             R"("item":[{"name":"All","item":[)" + items + "]}]}";
    const auto item = TrevixKit::Importer::importText(text);
    const Collection* collection = item.collection();
    if (!collection)
        throw std::runtime_error("the import gave no collection");
    return *collection;
}

using KtTest::UnsyncedOperations;

bool hasStagingLeftovers(const SpaceFolder& space)
{
    for (const auto& entry : fs::recursive_directory_iterator(space.root())) {
        if (entry.path().filename().string().starts_with(KelvorPlatform::StagedChange::stagingPrefix))
            return true;
    }
    return false;
}

// Every file of a folder by its path inside, with its bytes.
std::map<std::string, std::string> filesUnder(const fs::path& root)
{
    std::map<std::string, std::string> result;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            result[fs::relative(entry.path(), root).string()] = KelvorPlatform::FolderTree(root).readFile(fs::relative(entry.path(), root).string(), 1 << 20);
    }
    return result;
}

struct Case {
    const char* what;
    // Saved before the operation.
    std::vector<Collection> before;
    // The operation, through the store.
    std::function<void(WorkspaceFiles&)> operation;
    // Kills at every stride-th file operation, and at each of the last `tail` ones; 1: at every one.
    std::size_t stride = 1;
    std::size_t tail = 0;
    // A state between the two that is whole too (an item in both collections of a move).
    std::optional<std::map<std::string, std::set<std::string>>> between = std::nullopt;
    // A team space kept in a repository: its files, written before anything is saved, and its
    // chosen paths. The next start reads the paths the whole operation left chosen, as if they
    // had been stored just before the kill.
    std::function<void(const SpaceFolder&)> files = nullptr;
    std::optional<std::vector<std::string>> chosen = std::nullopt;
};

// Runs the operation once whole, then killed at each of its file operations in turn; after
// each kill the next start finds either the state before or the state after (or the case's whole
// state between them), never a mix, and no staging folder is left (one a kill left behind is
// removed then).
void killAtEveryStep(const Case& row)
{
    SCOPED_TRACE(row.what);
    SpaceFolder first;
    if (row.files)
        row.files(first);
    auto secrets = std::make_shared<MemorySecretStore>(SecretValues {});
    std::map<std::string, std::set<std::string>> before;
    {
        UnsyncedOperations unsynced;
        WorkspaceFiles store(first.root(), first.local(), secrets, row.chosen, unsynced);
        store.load();
        for (const auto& collection : row.before)
            store.save(collection, true);
        before = contents(store.load().collections);
    }
    const auto copyOfFirst = [&](const SpaceFolder& space) {
        fs::copy(first.root(), space.root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        if (fs::exists(first.local()))
            fs::copy(first.local(), space.local(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    };

    std::map<std::string, std::set<std::string>> after;
    std::optional<std::vector<std::string>> chosenAfter = row.chosen;
    std::size_t calls = 0;
    {
        SpaceFolder space;
        copyOfFirst(space);
        UnsyncedOperations unsynced;
        DyingOperations counting(unsynced);
        WorkspaceFiles store(space.root(), space.local(), secrets, row.chosen, counting);
        store.load();
        counting.arm(0);
        row.operation(store);
        calls = counting.calls();
        if (row.chosen)
            chosenAfter = store.chosen();
        after = contents(WorkspaceFiles(space.root(), space.local(), secrets, chosenAfter).load().collections);
    }
    ASSERT_NE(before, after);
    ASSERT_GT(calls, 5u);

    std::size_t sawBefore = 0;
    std::size_t sawAfter = 0;
    for (std::size_t k = 1; k <= calls; ++k) {
        if ((k - 1) % row.stride != 0 && k + row.tail <= calls)
            continue;
        SCOPED_TRACE("killed at call " + std::to_string(k) + " of " + std::to_string(calls));
        SpaceFolder space;
        copyOfFirst(space);
        UnsyncedOperations unsynced;
        DyingOperations dying(unsynced);
        bool killed = false;
        {
            WorkspaceFiles store(space.root(), space.local(), secrets, row.chosen, dying);
            store.load();
            dying.arm(k);
            try {
                row.operation(store);
            } catch (const Crash&) {
                killed = true;
            }
        }
        EXPECT_TRUE(killed);

        WorkspaceFiles next(space.root(), space.local(), secrets, chosenAfter);
        const auto loaded = next.load();
        const auto found = contents(loaded.collections);
        if (found == before)
            ++sawBefore;
        else if (found == after)
            ++sawAfter;
        else if (found != row.between)
            ADD_FAILURE() << "a collection is there in part";
        // A path the whole operation added to the chosen ones and that isn't there: the list
        // read as if stored ahead of the kill names what the kill never made.
        std::vector<BrokenFile> broken = loaded.broken;
        std::erase_if(broken, [&](const BrokenFile& file) {
            const bool added = chosenAfter && row.chosen && std::ranges::count(*chosenAfter, file.path)
                && !std::ranges::count(*row.chosen, file.path);
            return added && !fs::exists(space.root() / file.path);
        });
        EXPECT_TRUE(broken.empty()) << broken.front().path;
        EXPECT_FALSE(hasStagingLeftovers(space));
    }
    // Both ends were met: the kills fell before and after the one step that makes it whole.
    EXPECT_GT(sawBefore, 0u);
    EXPECT_GT(sawAfter, 0u);
}

} // namespace

TEST(WholeOrNothing, ADuplicateKilledAtAnyStepIsWholeOrAbsent)
{
    const Collection source = shop("Big", "s-", 24);
    const Collection copy = duplicate(source);
    killAtEveryStep({"a duplicate", {source}, [copy](WorkspaceFiles& store) { store.save(copy, true); }});
}

TEST(WholeOrNothing, AnImportKilledAtAnyStepIsWholeOrAbsent)
{
    const Collection collection = imported(40);
    killAtEveryStep({"an import", {shop("Big", "s-", 3)}, [collection](WorkspaceFiles& store) { store.save(collection, true); }});
}

TEST(WholeOrNothing, AnImportOfTwoThousandRequestsKilledPartWayIsWholeOrAbsent)
{
    // Every kind of step is met by the small import above; here kills spread over the writes
    // of a large one and every step of its commit.
    const Collection collection = imported(2000);
    killAtEveryStep({"an import of 2,000 requests", {}, [collection](WorkspaceFiles& store) { store.save(collection, true); }, 250, 12});
}

TEST(WholeOrNothing, ANewCollectionMadeAheadKilledAtAnyStepIsWholeOrAbsent)
{
    // A large duplicate or import has its files made in a staging folder on a worker before
    // its save, which then puts the folder in place: killed while it is made, or after, or
    // while it is put in place, the collection is there whole or not at all.
    const Collection source = shop("Big", "s-", 24);
    const Collection copy = duplicate(source);
    killAtEveryStep({"a duplicate made ahead", {source}, [copy](WorkspaceFiles& store) {
                         auto rendered = WorkspaceFiles::render(copy);
                         WorkspaceFiles::Staging staging = store.stage(rendered);
                         staging.prepare(rendered);
                         store.save(std::move(rendered), true, staging);
                     }});
}

TEST(WholeOrNothing, ANewCollectionMadeAheadIsOnlyPutInPlaceByItsSave)
{
    // Its staging folder may also be taken away meanwhile, as another start's clean-up does
    // with one it finds without a journal: the save then writes the collection itself.
    for (const bool removedMeanwhile : {false, true}) {
        SCOPED_TRACE(removedMeanwhile);
        SpaceFolder space;
        auto secrets = std::make_shared<MemorySecretStore>(SecretValues {});
        WorkspaceFiles store(space.root(), space.local(), secrets);
        store.load();
        const Collection source = shop("Big", "s-", 24);
        store.save(source, true);
        const Collection copy = duplicate(source);
        auto rendered = WorkspaceFiles::render(copy);
        WorkspaceFiles::Staging staging = store.stage(rendered);
        staging.prepare(rendered);
        // Made in a staging folder: nothing of the copy shows yet.
        EXPECT_TRUE(hasStagingLeftovers(space));
        EXPECT_FALSE(fs::exists(space.root() / "collections" / "Big Copy"));
        if (removedMeanwhile)
            KelvorPlatform::StagedChange::recover(space.root() / "collections");
        store.save(std::move(rendered), true, staging);
        EXPECT_FALSE(hasStagingLeftovers(space));
        EXPECT_EQ(contents(WorkspaceFiles(space.root(), space.local(), secrets).load().collections), contents({source, copy}));
        // The store knows the files it put in place: saving the copy again writes nothing.
        const auto before = space.snapshot();
        store.save(copy, true);
        EXPECT_EQ(space.snapshot(), before);
    }
}

TEST(WholeOrNothing, ANewCollectionMadeAheadIsSavedAsItsPlainSaveWouldBe)
{
    // The plan made on the worker holds only while none of the copy's ids has a file: one that
    // has (a request carried in under its id) is saved as the plain save saves it.
    struct Row {
        const char* what;
        bool carriesAnID;
    };
    for (const Row& row : {Row {"new ids", false}, Row {"an id that has a file", true}}) {
        SCOPED_TRACE(row.what);
        const Collection source = shop("Big", "s-", 24);
        Collection copy = duplicate(source);
        if (row.carriesAnID)
            copy.items.front() = *source.item("s-r0");
        copy.fillSeq();
        SpaceFolder ahead, plain;
        auto secrets = std::make_shared<MemorySecretStore>(SecretValues {});
        WorkspaceFiles aheadStore(ahead.root(), ahead.local(), secrets);
        WorkspaceFiles plainStore(plain.root(), plain.local(), secrets);
        for (WorkspaceFiles* store : {&aheadStore, &plainStore}) {
            store->load();
            store->save(source, true);
        }
        auto rendered = WorkspaceFiles::render(copy);
        WorkspaceFiles::Staging staging = aheadStore.stage(rendered);
        staging.prepare(rendered);
        aheadStore.save(std::move(rendered), true, staging);
        plainStore.save(copy, true);
        staging = WorkspaceFiles::Staging();   // what no save took goes with it
        EXPECT_FALSE(hasStagingLeftovers(ahead));
        EXPECT_EQ(filesUnder(ahead.root()), filesUnder(plain.root()));
        EXPECT_EQ(aheadStore.paths(), plainStore.paths());
        std::map<std::string, std::optional<std::string>> aheadKnown, plainKnown;
        for (const auto& [file, known] : aheadStore.known())
            aheadKnown[file] = known.rendered;
        for (const auto& [file, known] : plainStore.known())
            plainKnown[file] = known.rendered;
        EXPECT_EQ(aheadKnown, plainKnown);
    }
}

TEST(WholeOrNothing, AFolderCarriedInKilledAtAnyStepIsWholeOrAbsent)
{
    const Collection source = shop("Big", "s-", 12);
    const Collection target = shop("Small", "t-", 3);
    Collection landed = target;
    landed.items.push_back(source.item("s-outer")->withNewIDs());
    landed.fillSeq();
    killAtEveryStep({"a folder carried in", {source, target}, [landed](WorkspaceFiles& store) { store.save(landed, true); }});
}

TEST(WholeOrNothing, AFolderMovedBetweenCollectionsKilledAtAnyStepIsNeverLost)
{
    // The pass that follows a move writes both collections, in the order it picks: killed
    // between the two writes, the folder is in both, never in neither.
    const Collection source = shop("Big", "a-", 12);
    const Collection target = shop("Small", "b-", 3);
    Collection left = source;
    Item moved = *left.remove("a-outer");
    left.fillSeq();
    Collection landed = target;
    landed.items.push_back(std::move(moved));
    landed.fillSeq();
    const std::map<std::string, Collection> changed {{left.id, left}, {landed.id, landed}};
    auto between = contents({source, landed});
    killAtEveryStep({"a folder moved", {source, target},
                     [changed](WorkspaceFiles& store) {
                         const auto current = [&](const std::string& id) { return &changed.at(id); };
                         const auto written = [&](const std::string& id) { return SaveOrder::lastWritten(store, id); };
                         for (const auto& id : SaveOrder::gainingFirst({"a-shop", "b-shop"}, current, written))
                             store.save(changed.at(id), true);
                     },
                     1, 0, std::move(between)});
}

TEST(WholeOrNothing, ANewCollectionV3FolderKilledAtAnyStepIsWholeOrAbsent)
{
    // A new collection in a team space whose collections are folders: its definition and
    // requests appear together or not at all.
    const auto shopFolder = [](const SpaceFolder& space) {
        const std::string folder = "postman/collections/Shop";
        space.write(folder + "/.resources/definition.yaml", "$kind: collection\nname: Shop\n");
        space.write(folder + "/Ping.request.yaml", "$kind: http-request\nmethod: GET\nurl: https://shop.example/ping\norder: 1\n");
    };
    const Collection created = shop("New API", "n-", 9);
    killAtEveryStep({"a new Collection v3 folder",
                     {},
                     [created](WorkspaceFiles& store) {
                         store.noteNewCollection(created.id);
                         store.save(created, true);
                     },
                     1, 0, std::nullopt, shopFolder, std::vector<std::string> {"postman/collections/Shop"}});
}

TEST(WholeOrNothing, AnExportKilledOutsideAnySpaceLeavesNothingAfterTheNextStart)
{
    // An export builds its folder under a hidden name beside the folder chosen, which may be
    // anywhere; killed while it builds, the next start removes what it left from the list.
    SpaceFolder outside;
    const fs::path list = outside.local() / "unfinished-exports";
    const fs::path destination = outside.root() / "Big";
    const Collection big = shop("Big", "e-", 4000);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            CollectionV3::exportCollection(big, destination, std::nullopt, list);
        } catch (...) {
        }
        ::_exit(0);
    }
    // The export's hidden folder, once it holds the first of its files.
    const auto staging = [&]() -> std::optional<fs::path> {
        for (const auto& entry : fs::directory_iterator(outside.root())) {
            const std::string name = entry.path().filename().string();
            std::error_code error;
            if (name.starts_with(".kelvortrevix-copy-") && !fs::is_empty(entry.path() / ".resources", error) && !error)
                return entry.path();
        }
        return std::nullopt;
    };
    std::optional<fs::path> found;
    int status = 0;
    while (!(found = staging())) {
        ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the export ended before it could be killed";
        ::usleep(1000);
    }
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(fs::exists(*found));
    ASSERT_FALSE(fs::exists(destination));
    ASSERT_TRUE(fs::exists(list));

    // A folder of the same form that the list doesn't name is someone else's: it stays.
    const fs::path other = outside.root() / (".kelvortrevix-copy-" + KelvorPlatform::UUID::random().string());
    fs::create_directory(other);
    CollectionV3::removeUnfinishedExports(list);
    EXPECT_FALSE(fs::exists(*found));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_FALSE(fs::exists(list));
    EXPECT_FALSE(fs::exists(destination));
}

TEST(WholeOrNothing, AnExportThatEndsLeavesNothingListed)
{
    SpaceFolder outside;
    const fs::path list = outside.local() / "unfinished-exports";
    CollectionV3::exportCollection(shop("Small", "f-", 4), outside.root() / "Small", std::nullopt, list);
    EXPECT_TRUE(fs::exists(outside.root() / "Small" / ".resources" / "definition.yaml"));
    EXPECT_FALSE(fs::exists(list));
    EXPECT_FALSE(hasStagingLeftovers(outside));
}

TEST(WholeOrNothing, AFileExportKilledAtAnyStepLeavesNothingAfterTheNextStart)
{
    // A Collection v2.1 or environment export: killed at any step, the next start finds the
    // file the user chose whole (the new one, or the one that was there), and nothing beside it.
    const std::string exported(512 << 10, 'n');
    struct Row {
        const char* what;
        std::optional<std::string> before;
    };
    const Row rows[] = {{"a new file", std::nullopt}, {"over an earlier export", std::string("old")}};
    for (const auto& [what, before] : rows) {
        SCOPED_TRACE(what);
        std::size_t calls = 0;
        {
            SpaceFolder outside;
            DyingOperations counting;
            counting.arm(0);
            CollectionV3::writeExportFile(outside.root() / "Shop.postman_collection.json", exported,
                                          outside.local() / "unfinished-exports", counting);
            calls = counting.calls();
        }
        ASSERT_GT(calls, 3u);
        std::size_t sawBefore = 0, sawAfter = 0;
        for (std::size_t k = 1; k <= calls; ++k) {
            SCOPED_TRACE("killed at call " + std::to_string(k) + " of " + std::to_string(calls));
            SpaceFolder outside;
            const fs::path file = outside.root() / "Shop.postman_collection.json";
            const fs::path list = outside.local() / "unfinished-exports";
            if (before)
                outside.write("Shop.postman_collection.json", *before);
            outside.write("notes.txt", "the user's own");
            DyingOperations dying;
            dying.arm(k);
            EXPECT_THROW(CollectionV3::writeExportFile(file, exported, list, dying), Crash);

            CollectionV3::removeUnfinishedExports(list);
            std::set<std::string> left;
            for (const auto& entry : fs::directory_iterator(outside.root()))
                left.insert(entry.path().filename().string());
            const std::set<std::string> whole {"Shop.postman_collection.json", "notes.txt"};
            if (!fs::exists(file) || (before && outside.read("Shop.postman_collection.json") == *before)) {
                ++sawBefore;
                EXPECT_EQ(left, before ? whole : std::set<std::string> {"notes.txt"});
            } else {
                ++sawAfter;
                EXPECT_EQ(outside.read("Shop.postman_collection.json"), exported) << "the file is there in part";
                EXPECT_EQ(left, whole);
            }
            EXPECT_FALSE(fs::exists(list));
        }
        EXPECT_GT(sawBefore, 0u);
        EXPECT_GT(sawAfter, 0u);
    }
}
