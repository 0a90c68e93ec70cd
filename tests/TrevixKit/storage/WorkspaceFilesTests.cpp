/*
 * Runs WorkspaceFiles against real directories and checks both what it returns and what it leaves
 * on disk. A typical test loads the space, which gives the store a base to compare with, edits the
 * loaded copy, saves it and then looks at paths, file text or an earlier snapshot. Changes made
 * behind the store's back go through SpaceFolder or std::filesystem. A second WorkspaceFiles over
 * the same folders and secrets shows what a later start would read. The last tests cover listings
 * taken in slices and saves whose file is written in advance.
 */
#include "WorkspaceFilesSupport.h"

#include <TrevixKit/model/JSONValue.h>
#include <platform/Files.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace TrevixKit;
using namespace TrevixKit::Testing;
namespace fs = std::filesystem;

namespace {

// Seeds one secret, the token of dev-environment, which tests expect back as values[1] of the
// first loaded environment. The store is built but not loaded, so a test that needs the content
// calls load itself.
class WorkspaceFilesTest : public ::testing::Test {
protected:
    explicit WorkspaceFilesTest(std::string fixture = "workspace")
        : space(fixture)
        , secrets(std::make_shared<MemorySecretStore>(SecretValues {{"dev-environment", {{"token", "s3cret"}}}}))
        , store(space.root(), space.local(), secrets)
    {
    }

    // The result points into loaded. Calls such as orders(store.load()) therefore have to copy it
    // within the same expression; a reference kept from one would dangle once the temporary is
    // gone.
    const Collection& orders(const WorkspaceFiles::Loaded& loaded)
    {
        for (const auto& collection : loaded.collections) {
            if (collection.id == "orders-collection")
                return collection;
        }
        throw std::runtime_error("no Orders collection");
    }

    // Only ChangedOnDisk is turned into text; another exception goes on to fail the test. A save
    // that wrongly succeeds gives "saved", which then shows up in the failed comparison.
    static std::string changedText(const std::function<void()>& save)
    {
        try {
            save();
        } catch (const WorkspaceFiles::ChangedOnDisk& error) {
            return error.description();
        }
        return "saved";
    }

    // Declared before the store, which is built from the space's paths and the secrets.
    // Destruction runs the other way, so the store is gone before its directory is deleted.
    SpaceFolder space;
    std::shared_ptr<MemorySecretStore> secrets;
    WorkspaceFiles store;
};

// The same store and seeded secret over a space without files, for tests that write all the
// content themselves.
class EmptySpaceTest : public WorkspaceFilesTest {
protected:
    EmptySpaceTest() : WorkspaceFilesTest("") {}
};

} // namespace

// Each row gets a fresh folder. Hidden entries don't count, so .git and .DS_Store alone still read
// as empty, while notes.txt makes the folder other. Once the marker file is there, only a whole
// number above 2 changes the answer: 3 gives newerFormat(3), but "3" as text, 2.5, -7, a list or
// broken JSON all stay workspace.
TEST(WorkspaceFilesFolder, FolderStates)
{
    using State = WorkspaceFiles::FolderState;
    struct Row {
        std::string what;
        std::map<std::string, std::string> files;
        State state;
    };
    const Row rows[] = {
        {"hidden entries only", {{".git/config", ""}, {".DS_Store", ""}}, {State::Kind::empty}},
        {"another file", {{".git/config", ""}, {"notes.txt", ""}}, {State::Kind::other}},
        {"format 2", {{"kelvortrevix.json", R"({"format": 2})"}}, {State::Kind::workspace}},
        {"format 3", {{"kelvortrevix.json", R"({"format": 3})"}}, State::newerFormat(3)},
        {"format as text", {{"kelvortrevix.json", R"({"format": "3"})"}}, {State::Kind::workspace}},
        {"fractional format", {{"kelvortrevix.json", R"({"format": 2.5})"}}, {State::Kind::workspace}},
        {"no format", {{"kelvortrevix.json", "{}"}}, {State::Kind::workspace}},
        {"a list", {{"kelvortrevix.json", "[]"}}, {State::Kind::workspace}},
        {"not JSON", {{"kelvortrevix.json", "{"}}, {State::Kind::workspace}},
        {"negative", {{"kelvortrevix.json", R"({"format": -7})"}}, {State::Kind::workspace}},
    };
    for (const auto& [what, files, state] : rows) {
        SCOPED_TRACE(what);
        SpaceFolder folder;
        for (const auto& [path, text] : files)
            folder.write(path, text);
        EXPECT_EQ(WorkspaceFiles::folderState(folder.root()), state);
    }
    SpaceFolder folder;
    // A path that does not exist reads as an empty folder instead of raising an error.
    EXPECT_EQ(WorkspaceFiles::folderState(folder.root() / "missing"), State {State::Kind::empty});
    // The number found is part of the state, so two newer formats do not compare equal.
    EXPECT_NE(State::newerFormat(3), State::newerFormat(4));
}

// createSpace makes the missing parent folders and writes a marker with format 1. Called on a
// folder that already has a marker, it leaves that file as it is.
TEST(WorkspaceFilesFolder, CreateSpace)
{
    SpaceFolder folder;
    const fs::path nested = folder.root() / "a" / "b";
    WorkspaceFiles::createSpace(nested);
    EXPECT_EQ(folder.read("a/b/kelvortrevix.json"), "{\n  \"format\" : 1\n}\n");
    // The uneven spacing and the extra key would show if the marker were parsed and written again,
    // even with the same format.
    folder.write("a/b/kelvortrevix.json", R"({"format":2, "x": 1})");
    WorkspaceFiles::createSpace(nested);
    EXPECT_EQ(folder.read("a/b/kelvortrevix.json"), R"({"format":2, "x": 1})");
}

// The path decides the kind of a unit and the text can only supply its id. Without text, or with
// an empty id in it, the id is derived from the path, so it stays the same from one call to the
// next.
TEST(WorkspaceFilesFolder, UnitOfAPathAndNameKey)
{
    using Kind = WorkspaceFiles::FileUnit::Kind;
    const std::string empty = R"({"id": ""})";
    const std::string withID = R"({"id": "x"})";
    EXPECT_EQ(WorkspaceFiles::unit("environments/dev.json", nullptr),
              (WorkspaceFiles::FileUnit {Kind::environment, SpaceLayout::stableID("environments/dev.json"), std::nullopt}));
    EXPECT_EQ(WorkspaceFiles::unit("environments/dev.json", &empty).id, SpaceLayout::stableID("environments/dev.json"));
    EXPECT_EQ(WorkspaceFiles::unit("collections/A/a.json", &withID).id, "x");
    // A file of kind other is known by its path, even when its text holds an id.
    EXPECT_EQ(WorkspaceFiles::unit("README.md", &withID), (WorkspaceFiles::FileUnit {Kind::other, "README.md", std::nullopt}));
    // The folder file's name is matched with its exact case: with a capital F this is an ordinary
    // request.
    EXPECT_EQ(WorkspaceFiles::unit("collections/A/_Folder.json", nullptr).kind, Kind::request);
    // The key ignores letter case and the way an accent is encoded: one é is a single code point,
    // the other an E followed by a combining accent.
    EXPECT_EQ(WorkspaceFiles::nameKey("Caf\u00e9"), WorkspaceFiles::nameKey("CAFE\u0301"));
}

TEST(WorkspaceFilesFolder, ChangedOnDiskSentence)
{
    // Paths are joined in the order given. Later tests compare whole sentences, so a change of
    // wording here reaches them too.
    EXPECT_EQ(WorkspaceFiles::ChangedOnDisk({"a.json", "b/c.json"}).description(),
              "Some files changed on disk while KelvorTrevix was saving: a.json, b/c.json.");
}

TEST_F(WorkspaceFilesTest, LoadsTheHandWrittenSpace)
{
    const auto loaded = store.load();
    ASSERT_EQ(loaded.collections.size(), 1u);
    const Collection& collection = orders(loaded);
    // Numbers inside names count as numbers: compared as plain text, "Item 10" would come before
    // "Item 2".
    EXPECT_EQ(names(collection.items), (std::vector<std::string> {"Admin", "Item 2", "Item 10"}));
    EXPECT_EQ(names(*collection.items[0].children), std::vector<std::string> {"Get user"});

    std::vector<std::pair<std::string, std::string>> broken;
    for (const auto& row : loaded.broken)
        broken.emplace_back(row.path, row.message());
    // Rows come in path order. A collection whose own file can't be read gives one row for its
    // folder, and the files inside it get none.
    EXPECT_EQ(broken, (std::vector<std::pair<std::string, std::string>> {
                          {"collections/Broken", "Isn\u2019t a valid KelvorTrevix file."},
                          {"collections/Orders/broken.json", "Isn\u2019t a valid KelvorTrevix file."},
                          {"collections/Orders/conflicted.json", "Has conflict markers from git. Fix it in a text editor."},
                          {"environments/bad.json", "Isn\u2019t a valid KelvorTrevix file."},
                      }));
    // This set is wider than the broken rows: it also names the files inside the broken collection
    // and notes.md, which is no error but does not belong to the store.
    EXPECT_EQ(store.untouchable(), (std::set<std::string> {
                                       "collections/Broken", "collections/Broken/_collection.json",
                                       "collections/Broken/inside.json", "collections/Orders/Admin/notes.md",
                                       "collections/Orders/broken.json", "collections/Orders/conflicted.json",
                                       "environments/bad.json"}));

    ASSERT_EQ(loaded.environments.size(), 1u);
    // The text comes from the secret store; FailingSecretStore loads the same value as empty.
    EXPECT_EQ(loaded.environments[0].values[1].value, "s3cret");
    // SpaceFolder only names the local folder and does not create it, so this is what load gives
    // when no globals have been saved.
    EXPECT_EQ(loaded.globals, VariableEnvironment("Globals", {}, "globals", "globals"));
    EXPECT_FALSE(loaded.secretsError);

    // The same files give the same ids.
    WorkspaceFiles again(space.root(), space.local(), secrets);
    EXPECT_EQ(again.load().collections, loaded.collections);
    // A folder item answers with its directory, not with the _folder.json inside it.
    EXPECT_EQ(store.fileURL("admin-folder"), space.root() / "collections/Orders/Admin");
}

// The real file system, whose first write waits until it is let through.
class GatedOperations final : public KelvorPlatform::FileOperations {
public:
    // The flag is checked under the mutex before sleeping, so a write that arrived before this
    // call is not missed.
    void waitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_held; });
    }
    // The gate stays open from here on: only writes that arrive before this call wait, and later
    // ones pass straight through.
    void letThrough()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    Status status(const fs::path& path) override { return m_real.status(path); }
    std::vector<std::string> list(const fs::path& folder) override { return m_real.list(folder); }
    void makeFolder(const fs::path& path) override { m_real.makeFolder(path); }
    void writeNewFile(const fs::path& path, std::string_view bytes, mode_t mode) override
    {
        {
            // Announces the write first and then waits. The wait gives the mutex up, which lets
            // waitUntilHeld see m_held and letThrough set m_open.
            std::unique_lock lock(m_mutex);
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        }
        // The mutex is released by now, so the real write does not run under it.
        m_real.writeNewFile(path, bytes, mode);
    }
    std::string readFile(const fs::path& path, std::size_t maxBytes) override { return m_real.readFile(path, maxBytes); }
    void append(const fs::path& path, std::string_view bytes) override { m_real.append(path, bytes); }
    void copyEntry(const fs::path& from, const fs::path& to) override { m_real.copyEntry(from, to); }
    void move(const fs::path& from, const fs::path& to) override { m_real.move(from, to); }
    void replace(const fs::path& from, const fs::path& to) override { m_real.replace(from, to); }
    void link(const fs::path& from, const fs::path& to) override { m_real.link(from, to); }
    void setMode(const fs::path& path, mode_t mode) override { m_real.setMode(path, mode); }
    void removeTree(const fs::path& path) override { m_real.removeTree(path); }
    void syncFolder(const fs::path& folder) override { m_real.syncFolder(folder); }

private:
    KelvorPlatform::FileOperations& m_real = KelvorPlatform::FileOperations::system();
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_open = false;
};

// The answer has two levels: an empty outer optional means the store was busy, and an empty inner
// one means it looked and knows no such id.
TEST_F(WorkspaceFilesTest, ALookupThatMustNotWaitAnswersNoneWhileAnotherThreadHoldsTheStore)
{
    using Answer = std::optional<std::optional<fs::path>>;
    // in_place keeps the outer optional filled even when path is empty; otherwise "unknown id"
    // could be mistaken for "busy".
    const auto answered = [](std::optional<fs::path> path) { return Answer(std::in_place, std::move(path)); };
    GatedOperations gated;
    WorkspaceFiles held(space.root(), space.local(), secrets, std::nullopt, gated);
    Collection edited = orders(held.load());
    EXPECT_EQ(held.fileURLUnlessBusy("admin-folder"), answered(space.root() / "collections/Orders/Admin"));

    // The new name gives the save something to write. A save that never reached writeNewFile would
    // leave waitUntilHeld blocked for good.
    edited.name = "Orders renamed";
    // The thread reads edited by reference, so this thread leaves it alone until the join.
    std::thread saving([&] { held.save(edited, true); });
    gated.waitUntilHeld();   // the save holds the store while it writes
    EXPECT_EQ(held.fileURLUnlessBusy("admin-folder"), std::nullopt);
    // The gate has to open before the join, since the saving thread can't finish while its write
    // is held.
    gated.letThrough();
    saving.join();
    // The folder's path follows its collection's new directory as soon as the save is done,
    // without another load.
    EXPECT_EQ(held.fileURLUnlessBusy("admin-folder"), answered(space.root() / "collections/Orders renamed/Admin"));
    EXPECT_EQ(held.fileURLUnlessBusy("no-such-id"), answered(std::nullopt));
}

TEST_F(WorkspaceFilesTest, SavingUnchangedTouchesNothing)
{
    const auto loaded = store.load();
    // The snapshot holds inodes and change times, so even a rewrite with identical bytes would
    // show up.
    const auto before = space.snapshot();
    store.save(orders(loaded), true);
    store.saveEnvironment(loaded.environments[0], true);
    EXPECT_EQ(space.snapshot(), before);
}

TEST_F(WorkspaceFilesTest, RenamesAndSwapsLeaveNoTemporaryNames)
{
    Collection collection = orders(store.load());
    // Despite its name this is the whole tuple of inode, change time and size. Comparing it later
    // proves that the file was neither replaced nor rewritten.
    const auto inode = space.snapshot().at("collections/Orders/Admin/Get user.json");

    // Two requests swap names; the folder is renamed; the collection changes case only.
    collection.items[1].name = "Item 10";
    // Each of the two requests now wants the path the other still holds, so neither can simply be
    // renamed into place first.
    collection.items[2].name = "Item 2";
    collection.items[0].name = "Staff";
    collection.name = "orders";
    store.save(collection, true);

    EXPECT_FALSE(space.hasMoveLeftovers());
    EXPECT_TRUE(space.exists("collections/orders/_collection.json"));
    EXPECT_FALSE(space.exists("collections/Orders"));
    // The ids tell the contents apart: the file now called Item 10 must hold the request whose id
    // is item-2, and the other way round.
    EXPECT_NE(space.read("collections/orders/Item 10.json").find("\"item-2\""), std::string::npos);
    EXPECT_NE(space.read("collections/orders/Item 2.json").find("\"item-10\""), std::string::npos);
    // The folder moved whole: its unchanged request was not written again.
    EXPECT_EQ(space.snapshot().at("collections/orders/Staff/Get user.json"), inode);
    // A file the store doesn't own travels along when its folder is renamed.
    EXPECT_TRUE(space.exists("collections/orders/Staff/notes.md"));

    // Saved again, nothing moves or changes.
    const auto after = space.snapshot();
    store.save(collection, true);
    EXPECT_EQ(space.snapshot(), after);
}

TEST_F(EmptySpaceTest, FoldersSwapNames)
{
    store.load();
    Collection collection("C", {Item::folder("A", {request("a", "in A")}), Item::folder("B", {request("b", "in B")})}, "c");
    // The ids stay with the folders while the names change hands, and that is how a swap differs
    // from an edit of both.
    collection.items[0].id = "fa";
    collection.items[1].id = "fb";
    store.save(collection, true);
    EXPECT_TRUE(space.exists("collections/C/A/in A.json"));
    // Folder fa goes from A to B and takes its request along, so "in A.json" must end up under B,
    // and "in B.json" under A.
    std::swap(collection.items[0].name, collection.items[1].name);
    store.save(collection, true);
    EXPECT_FALSE(space.hasMoveLeftovers());
    EXPECT_TRUE(space.exists("collections/C/B/in A.json"));
    EXPECT_TRUE(space.exists("collections/C/A/in B.json"));
}

TEST_F(WorkspaceFilesTest, MovesBetweenCollections)
{
    Collection source = orders(store.load());
    Collection target("Other", {}, "other");
    // Saved while still empty, so that the later save changes a collection the store already
    // knows.
    store.save(target, true);
    const auto inode = space.snapshot().at("collections/Orders/Item 2.json");

    // The item moves; the collection it enters is saved first.
    auto moved = source.remove("item-2");
    target.items.push_back(*moved);
    // While the item is briefly in both collections as the store sees them, saving the one it
    // enters must take the file out of the old folder.
    store.save(target, true);
    EXPECT_FALSE(space.exists("collections/Orders/Item 2.json"));
    // The same inode shows a move, not a copy and a delete. Only the inode is compared because
    // renaming a file may alter its change time.
    EXPECT_EQ(std::get<0>(space.snapshot().at("collections/Other/Item 2.json")), std::get<0>(inode));
    // The source no longer lists the item, but its save must not delete the file that now belongs
    // to the other collection.
    store.save(source, true);
    EXPECT_TRUE(space.exists("collections/Other/Item 2.json"));
    EXPECT_FALSE(space.hasMoveLeftovers());

    WorkspaceFiles fresh(space.root(), space.local(), secrets);
    const auto reloaded = fresh.load();
    ASSERT_EQ(reloaded.collections.size(), 2u);
    EXPECT_EQ(names(reloaded.collections[1].items), std::vector<std::string> {"Item 2"});
}

// One file is edited and another deleted outside, and the pending save touches both. It has to
// name both in one error and stop before its first change, not halfway through.
TEST_F(WorkspaceFilesTest, OutsideEditsStopTheSaveBeforeAnyChange)
{
    Collection collection = orders(store.load());
    space.write("collections/Orders/Item 2.json", R"({"name": "Edited elsewhere"})");
    std::filesystem::remove(space.path("collections/Orders/Item 10.json"));
    collection.items[1].name = "Renamed";
    collection.items[2].request->method = "POST";
    // Taken after the outside edits, so that a difference can only come from the save itself.
    const auto before = space.snapshot();
    // Paths are listed in plain text order, which puts Item 10 before Item 2, unlike the order of
    // loaded items.
    EXPECT_EQ(changedText([&] { store.save(collection, true); }),
              "Some files changed on disk while KelvorTrevix was saving: collections/Orders/Item 10.json, "
              "collections/Orders/Item 2.json.");
    EXPECT_EQ(space.snapshot(), before);
}

// The store has never seen New.json, yet the new request would be written to that very path. The
// save reports the file and leaves its text alone.
TEST_F(WorkspaceFilesTest, ANewFileInTheWayIsNotReplaced)
{
    Collection collection = orders(store.load());
    space.write("collections/Orders/New.json", "mine");
    collection.items.push_back(request("new", "New"));
    EXPECT_EQ(changedText([&] { store.save(collection, true); }),
              "Some files changed on disk while KelvorTrevix was saving: collections/Orders/New.json.");
    EXPECT_EQ(space.read("collections/Orders/New.json"), "mine");
}

TEST_F(WorkspaceFilesTest, ALinkedFolderFailsTheSave)
{
    Collection collection = orders(store.load());
    // A second temporary space serves as the place outside. Admin moves there and a link takes its
    // old place, so the old paths still resolve.
    SpaceFolder elsewhere;
    std::filesystem::rename(space.path("collections/Orders/Admin"), elsewhere.path("Admin"));
    std::filesystem::create_directory_symlink(elsewhere.path("Admin"), space.path("collections/Orders/Admin"));
    collection.items[0].children->front().request->method = "DELETE";
    // The edited request lies behind the link. A save that followed it would change a file outside
    // the space, and this snapshot would show it.
    const auto before = elsewhere.snapshot();
    EXPECT_THROW(store.save(collection, true), KelvorPlatform::Error);
    EXPECT_EQ(elsewhere.snapshot(), before);
}

TEST_F(WorkspaceFilesTest, DeletedFolderGoesUnlessSomethingUnknownStays)
{
    Collection collection = orders(store.load());
    collection.remove("admin-folder");
    store.save(collection, true);
    EXPECT_FALSE(space.exists("collections/Orders/Admin/_folder.json"));
    EXPECT_FALSE(space.exists("collections/Orders/Admin/Get user.json"));
    EXPECT_TRUE(space.exists("collections/Orders/Admin/notes.md"));

    std::filesystem::remove(space.path("collections/Orders/Admin/notes.md"));
    collection.items.push_back(Item::folder("Temp", {request("t", "T")}));
    collection.items.back().id = "temp";
    store.save(collection, true);
    collection.remove("temp");
    // Written after the store's own save, so the store meets a file it did not put there when it
    // clears the folder.
    space.write("collections/Orders/Temp/.DS_Store", "");
    store.save(collection, true);
    EXPECT_FALSE(space.exists("collections/Orders/Temp"));
}

// A collection with a live connection needs format 2, so saving one rewrites the marker. A marker
// that already holds a higher number, here 7, is not lowered.
TEST_F(WorkspaceFilesTest, LiveConnectionRaisesTheMarker)
{
    Collection collection = orders(store.load());
    Item socket("Socket", Connection(Connection::Kind::websocket, "ws://localhost:1"));
    socket.id = "socket";
    collection.items.push_back(socket);
    store.save(collection, true);
    EXPECT_EQ(space.read("kelvortrevix.json"), "{\n  \"format\" : 2\n}\n");
    space.write("kelvortrevix.json", R"({"format": 7})");
    // The rename makes this a save with real work to do; an unchanged one would leave the marker
    // alone in any case.
    collection.items.back().name = "Socket 2";
    store.save(collection, true);
    EXPECT_EQ(space.read("kelvortrevix.json"), R"({"format": 7})");
}

TEST_F(WorkspaceFilesTest, RemovingACollection)
{
    const auto loaded = store.load();
    std::filesystem::remove(space.path("collections/Orders/Item 2.json"));
    // A file that has gone missing stops the removal just as it stops a save, and the check comes
    // before the first deletion: _collection.json is still there.
    EXPECT_EQ(changedText([&] { store.removeCollection("orders-collection"); }),
              "Some files changed on disk while KelvorTrevix was saving: collections/Orders/Item 2.json.");
    EXPECT_TRUE(space.exists("collections/Orders/_collection.json"));

    // Takes the disk as it now is for the new base, so the missing file no longer counts as a
    // change and the removal goes through.
    store.reload(loaded.collections, loaded.environments, loaded.globals, true);
    store.removeCollection("orders-collection");
    // Files the store does not own stay, and keep their folders.
    EXPECT_FALSE(space.exists("collections/Orders/_collection.json"));
    EXPECT_TRUE(space.exists("collections/Orders/broken.json"));
    EXPECT_TRUE(space.exists("collections/Orders/Admin/notes.md"));
    EXPECT_FALSE(space.exists("collections/Orders/Admin/Get user.json"));
    EXPECT_TRUE(store.base().empty());
    // Removing an id the store does not know does nothing and raises no error.
    store.removeCollection("nothing");
}

TEST_F(WorkspaceFilesTest, SecretCollectionVariablesLiveInTheStore)
{
    Collection collection = orders(store.load());
    collection.variables.push_back(KeyValue("apiKey", "k-123", std::nullopt, true, "secret"));
    store.save(collection, true);
    EXPECT_EQ(secrets->load().at("orders-collection").at("apiKey"), "k-123");
    // The variable itself stays in the file, but its text must not appear there.
    EXPECT_EQ(space.read("collections/Orders/_collection.json").find("k-123"), std::string::npos);

    WorkspaceFiles fresh(space.root(), space.local(), secrets);
    // A new store over the same folders puts the value back from the secrets.
    EXPECT_EQ(orders(fresh.load()).variables.back().value, "k-123");

    // In the personal space, a value the file still holds loads, and its next save moves it to
    // the store (a team folder's file keeps it: RereadRewritesNothingStore).
    const std::string settings = space.read("collections/Orders/_collection.json");
    std::string clear = settings;
    // The twelve characters replaced are the quoted key, the spaced colon and the two quotes of
    // the empty value.
    clear.replace(clear.find(R"("value" : "")"), 12, R"("value" : "in-file")");
    space.write("collections/Orders/_collection.json", clear);
    WorkspaceFiles third(space.root(), space.local(), secrets);
    // Set before the load, so that it already applies when the file's own value is read.
    third.keepSecretsInOwnFiles(true);
    Collection read = orders(third.load());
    // The secret store still holds k-123 at this point, so the value in the file wins over it.
    EXPECT_EQ(read.variables.back().value, "in-file");
    third.save(read, true);
    // After the save the file is back to its earlier text byte for byte, with the value emptied
    // again.
    EXPECT_EQ(space.read("collections/Orders/_collection.json"), settings);
    EXPECT_EQ(secrets->load().at("orders-collection").at("apiKey"), "in-file");

    third.removeCollection("orders-collection");
    // Removing a collection clears its secrets too, so none are left behind for an id that no
    // longer exists.
    EXPECT_FALSE(secrets->load().contains("orders-collection"));
}

TEST_F(WorkspaceFilesTest, EnvironmentsGlobalsHistoryAndLocalValues)
{
    const auto loaded = store.load();
    VariableEnvironment dev = loaded.environments[0];
    dev.name = "dev";   // a change of letter case only
    dev.values[1].value = "changed";
    store.saveEnvironment(dev, true);
    EXPECT_TRUE(space.exists("environments/dev.json"));
    EXPECT_FALSE(space.exists("environments/Dev.json"));
    EXPECT_FALSE(space.hasMoveLeftovers());
    // Only the secret store gets the new token; the file is renamed without the text leaking into
    // it.
    EXPECT_EQ(space.read("environments/dev.json").find("changed"), std::string::npos);
    EXPECT_EQ(secrets->load().at("dev-environment").at("token"), "changed");

    // Edited elsewhere: not saved.
    space.write("environments/dev.json", R"({"id": "dev-environment", "name": "dev", "values": []})");
    dev.values[0].value = "x";
    // The outside edit keeps the same id and name, so the store has to compare contents, not just
    // paths, to notice it.
    EXPECT_EQ(changedText([&] { store.saveEnvironment(dev, true); }),
              "Some files changed on disk while KelvorTrevix was saving: environments/dev.json.");

    VariableEnvironment globals = VariableEnvironment::globals({KeyValue("url", "https://a/b"), KeyValue("pw", "p", std::nullopt, true, "secret")});
    store.saveEnvironment(globals, true);
    const std::string globalsText = KelvorPlatform::readFile(space.local() / "globals.json", 1 << 20);
    // Globals are written to the local folder and not into the space, which the missing
    // globals.json below confirms.
    EXPECT_NE(globalsText.find("https://a/b"), std::string::npos);
    EXPECT_NE(globalsText.back(), '\n');
    // Searched with its quotes, because the bare letter p also occurs in the key pw and in https.
    EXPECT_EQ(globalsText.find("\"p\""), std::string::npos);
    EXPECT_EQ(secrets->load().at("globals").at("pw"), "p");
    EXPECT_FALSE(space.exists("globals.json"));

    HistoryEntry entry("Get", Request("GET", "https://a/b"), 200, 0.5, std::chrono::system_clock::from_time_t(1700000000));
    store.saveHistory({entry});
    const std::string history = KelvorPlatform::readFile(space.local() / "history.json", 1 << 20);
    // 1700000000 seconds after the epoch is 22:13:20 UTC on 14 November 2023, written without
    // fractions.
    EXPECT_NE(history.find(R"("date":"2023-11-14T22:13:20Z")"), std::string::npos);
    // Slashes are escaped and the whole history sits on one line, whereas values.json ends with a
    // newline.
    EXPECT_NE(history.find(R"(https:\/\/a\/b)"), std::string::npos);
    EXPECT_EQ(history.find('\n'), std::string::npos);

    LocalValues values;
    values.setValues({{"b", "2"}, {"a", "1"}}, "owner");
    store.saveLocalValues(values);
    EXPECT_EQ(KelvorPlatform::readFile(space.local() / "values.json", 1 << 20).back(), '\n');
    struct stat info {};
    ::stat((space.local() / "values.json").c_str(), &info);
    // The mask drops the file type bits; what remains must be reading and writing for the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    WorkspaceFiles fresh(space.root(), space.local(), secrets);
    const auto again = fresh.load();
    // The fresh store joins the two halves again: pw comes from the secrets, the rest of the
    // globals from the file.
    EXPECT_EQ(again.globals.values[1].value, "p");
    EXPECT_EQ(again.history, std::vector<HistoryEntry> {entry});
    EXPECT_EQ(again.localValues, values);

    store.reload({}, {dev}, globals, false);   // takes the file as it is now on disk
    store.removeEnvironment("dev-environment");
    EXPECT_FALSE(space.exists("environments/dev.json"));
    // As with a collection, the environment's secrets go when it does.
    EXPECT_FALSE(secrets->load().contains("dev-environment"));
}

TEST_F(WorkspaceFilesTest, ExportsHoldNoConnectionsOrSecrets)
{
    Collection collection("C", {request("r", "R"), Item("S", Connection(Connection::Kind::mqtt, "mqtt://a"))}, "c");
    const auto exported = JSONValue::parse(WorkspaceFiles::exportCollectionData(collection));
    // Two items go in and one comes out: the MQTT connection is left out of the export.
    EXPECT_EQ(exported.member("item")->asArray()->size(), 1u);
    const std::string environment = WorkspaceFiles::exportEnvironmentData(
        VariableEnvironment("E", {KeyValue("t", "secret-value", std::nullopt, true, "secret")}, "e", "environment"));
    EXPECT_EQ(environment.find("secret-value"), std::string::npos);
    EXPECT_NE(environment.find("_postman_exported_using"), std::string::npos);
}

TEST_F(WorkspaceFilesTest, LeftoverOfAStoppedMoveIsShownAndLeftAlone)
{
    space.write("collections/Orders/.kelvortrevix-move-1234", "{}");
    // A parked folder that still holds a readable collection file, unlike the single leftover file
    // above.
    space.write("collections/.kelvortrevix-move-5678/_collection.json", R"({"name": "Parked"})");
    const auto loaded = store.load();
    const auto row = std::find_if(loaded.broken.begin(), loaded.broken.end(),
                                  [](const BrokenFile& file) { return file.path == "collections/Orders/.kelvortrevix-move-1234"; });
    // Has to stop the test here, since the next line reads through row.
    ASSERT_NE(row, loaded.broken.end());
    EXPECT_EQ(row->message(), BrokenFile::leftoverHint());
    EXPECT_TRUE(store.untouchable().contains("collections/Orders/.kelvortrevix-move-1234"));
    // The two are Orders and Parked; the fixture's broken collection is not among them.
    EXPECT_EQ(loaded.collections.size(), 2u);   // the parked folder's files are read
}

TEST_F(WorkspaceFilesTest, FailingSecretStore)
{
    // Throws on loading as well as on saving. The load of the space must still succeed, with the
    // failure noted in secretsError and the secret value left empty.
    class Failing final : public SecretStore {
    public:
        SecretValues load() const override { throw WorkspaceFiles::ChangedOnDisk({"keyring"}); }
        void save(const SecretValues&) override { throw WorkspaceFiles::ChangedOnDisk({"keyring"}); }
    };
    WorkspaceFiles failing(space.root(), space.local(), std::make_shared<Failing>());
    const auto loaded = failing.load();
    EXPECT_TRUE(loaded.secretsError);
    EXPECT_EQ(loaded.environments[0].values[1].value, "");
    ASSERT_EQ(loaded.collections.size(), 1u);
}

TEST_F(EmptySpaceTest, LargeSpaceLoadsWholeAndKeepsItsBase)
{
    // Enough files that they are read, decoded and kept on several threads.
    space.write("collections/Big/_collection.json", R"({"id": "big", "name": "Big"})");
    for (int folderIndex = 0; folderIndex < 3; ++folderIndex) {
        const std::string folderPath = "collections/Big/F" + std::to_string(folderIndex);
        // The id is pieced together from two raw strings, so the first folder's file reads {"id":
        // "f0"}.
        space.write(folderPath + "/_folder.json", R"({"id": "f)" + std::to_string(folderIndex) + R"("})");
        for (int index = 0; index < 40; ++index) {
            const std::string id = "r" + std::to_string(folderIndex) + "-" + std::to_string(index);
            // Order numbers run from 1000 to 40000 in steps of 1000, so the children must come
            // back in the order of index, whichever thread read them.
            space.write(folderPath + "/" + id + ".json", request(id, id, (index + 1) * 1000).spaceFileData());
        }
    }
    space.write("collections/Big/F1/broken.json", "{");
    const auto loaded = store.load();
    ASSERT_EQ(loaded.collections.size(), 1u);
    const Collection& big = loaded.collections[0];
    ASSERT_EQ(big.items.size(), 3u);
    for (int folderIndex = 0; folderIndex < 3; ++folderIndex) {
        const auto& children = *big.items[folderIndex].children;
        ASSERT_EQ(children.size(), 40u);
        for (int index = 0; index < 40; ++index)
            EXPECT_EQ(children[index].id, "r" + std::to_string(folderIndex) + "-" + std::to_string(index));
    }
    // The one bad file gives one row and costs F1 none of its 40 requests.
    ASSERT_EQ(loaded.broken.size(), 1u);
    EXPECT_EQ(loaded.broken[0].path, "collections/Big/F1/broken.json");
    // The base keeps the collection as it was loaded, and the unchanged save below relies on that
    // to write nothing.
    EXPECT_EQ(store.base().at("big"), big);

    const auto before = space.snapshot();
    store.save(big, true);
    EXPECT_EQ(space.snapshot(), before);
    // Nothing on disk or in the lists passed in differs from the base, so reload answers false.
    EXPECT_FALSE(store.reload(loaded.collections, loaded.environments, loaded.globals, false));
}

TEST_F(WorkspaceFilesTest, UnitListingInSlicesStartsAgainWhenASaveComesBetween)
{
    const auto loaded = store.load();
    const auto whole = store.unitsByPath();
    ASSERT_TRUE(whole.contains("collections/Orders/Item 2.json"));

    // Any slice size lists the same units (a save of nothing new still makes the listing
    // again).
    for (const std::size_t budget : {std::size_t(1), std::size_t(3), std::size_t(1000)}) {
        // Discards the listing the store has kept. Without this save the listing could be handed
        // over whole, and a budget of 1 would finish in a single step.
        store.save(orders(loaded), true);
        WorkspaceFiles::UnitListing listing(store);
        std::size_t steps = 1;
        while (!listing.step(budget))
            ++steps;
        EXPECT_EQ(*listing.units(), whole) << budget;
        // More than one step is needed exactly when the budget is smaller than the number of
        // units, so 1000 finishes at once.
        EXPECT_EQ(steps > 1, budget < whole.size()) << budget;
    }

    // The listing of an unchanged store is kept as it is; a save makes a new one and leaves
    // the old one as it was.
    const auto kept = store.sharedUnitsByPath();
    // Compares pointers, not contents: a second call must hand out the same object.
    EXPECT_EQ(store.sharedUnitsByPath().get(), kept.get());
    {
        WorkspaceFiles::UnitListing listing(store);
        // Even a budget of 0 is enough here, because a kept listing is taken over without walking
        // a single item.
        EXPECT_TRUE(listing.step(0));
        EXPECT_EQ(listing.units().get(), kept.get());
    }

    // A save between two slices replaces the items walked so far: the listing starts again
    // and holds the saved collection as it now is.
    store.save(orders(loaded), true);
    WorkspaceFiles::UnitListing listing(store);
    // Two slices of one unit each leave the walk unfinished, so the save below falls in the middle
    // of it.
    ASSERT_FALSE(listing.step(1));
    ASSERT_FALSE(listing.step(1));
    Collection changed = orders(loaded);
    // One item goes and twenty come, so a listing that mixed old and new items would differ from a
    // fresh one.
    std::erase_if(changed.items, [](const Item& item) { return item.name == "Item 2"; });
    for (int index = 0; index < 20; ++index)
        changed.items.push_back(request("added-" + std::to_string(index), "Added " + std::to_string(index)));
    store.save(changed, true);
    while (!listing.step(1)) {
    }
    // One save came between, so there is one restart; the slices after it carry on without
    // another.
    EXPECT_EQ(listing.restarts(), 1u);
    const auto after = store.unitsByPath();
    EXPECT_EQ(*listing.units(), after);
    EXPECT_TRUE(after.contains("collections/Orders/Added 19.json"));
    EXPECT_FALSE(after.contains("collections/Orders/Item 2.json"));
    EXPECT_NE(store.sharedUnitsByPath().get(), kept.get());
    // Whoever still holds the earlier listing sees the old units, since the save made a new object
    // instead of changing this one.
    EXPECT_EQ(*kept, whole);
}

namespace {

// The first temporary file below the root, or the one made for `file`.
std::optional<fs::path> temporaryFile(const fs::path& root, const std::string& file = {})
{
    // For "collections/Orders/Item 2.json" the prefix is ".Item 2.json.tmp-". Without a file the
    // prefix is empty and matches any name, so only the ".tmp-" test below counts.
    const std::string prefix = file.empty() ? std::string() : "." + fs::path(file).filename().string() + ".tmp-";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp-") != std::string::npos && name.starts_with(prefix))
            return entry.path();
    }
    return std::nullopt;
}

bool hasTemporaryFiles(const fs::path& root)
{
    return temporaryFile(root).has_value();
}

// Gives 0 when the path can't be read, and a link's own number, not its target's.
ino_t inode(const fs::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

} // namespace

// A large body's save made ahead: its file written under a temporary name and the file on disk
// compared before the save, which then only renames. What happens between the two decides
// whether the save may use it.
TEST_F(WorkspaceFilesTest, SaveMadeAheadOnlyWhileNothingChangedBetween)
{
    // What happens after the file is written ahead: nothing, an edit by another program, another
    // save through the same store, or no save at all.
    enum class Between { nothing, outsideEdit, storeSaved, dropped };
    for (const Between between : {Between::nothing, Between::outsideEdit, Between::storeSaved, Between::dropped}) {
        SCOPED_TRACE(static_cast<int>(between));
        SpaceFolder folder("workspace");
        // A large body already on disk, then a store that reads it afresh: its first save
        // needs the base's renderings, which the staging makes.
        Collection collection = [&] {
            WorkspaceFiles writer(folder.root(), folder.local(), secrets);
            Collection read = orders(writer.load());
            // 100 KiB of one letter. The base holds a's, the staged version b's and the save in
            // between c's, so the file shows which version won.
            read.items[2].request->body.raw = std::string(100 * 1024, 'a');
            writer.save(read, true);
            return read;
        }();
        WorkspaceFiles fresh(folder.root(), folder.local(), secrets);
        collection = orders(fresh.load());
        const std::string file = fresh.paths().at(collection.items[2].id);
        collection.items[2].request->body.raw = std::string(100 * 1024, 'b');

        // Rendered from a copy that stays in collection, because the saves below move rendered
        // away and the final checks still need the items.
        auto rendered = WorkspaceFiles::render(collection);
        // The fixture's files hold no order numbers, and a save that keeps the order keeps them so.
        Item bare = *rendered.units.at(collection.items[2].id).item;
        // Rendering the item by itself would include its order number, which the saved file
        // doesn't have, so it is cleared before the expected text is made.
        bare.seq.reset();
        const std::string expected = bare.spaceFileData();
        std::optional<WorkspaceFiles::Staging> staging = fresh.stage(rendered);
        // This step puts the temporary file on disk, as the next line checks; the real file keeps
        // its old text until the save.
        staging->prepare(rendered);
        EXPECT_TRUE(hasTemporaryFiles(folder.root()));
        switch (between) {
        case Between::nothing: {
            // The file written ahead is the one put in place.
            const auto temporary = temporaryFile(folder.root(), file);
            ASSERT_TRUE(temporary);
            // Noted before the save, because a rename keeps the inode. Finding the same number at
            // the final path proves that the file was not written a second time.
            const ino_t ahead = inode(*temporary);
            fresh.save(std::move(rendered), true, *staging);
            EXPECT_EQ(folder.read(file), expected);
            EXPECT_EQ(inode(folder.path(file)), ahead);
            break;
        }
        case Between::outsideEdit:
            folder.write(file, R"({"name": "Edited elsewhere"})");
            // The comparison made ahead is out of date by now, so the save has to notice the edit
            // itself and leave the other text in place.
            EXPECT_EQ(changedText([&] { fresh.save(std::move(rendered), true, *staging); }),
                      "Some files changed on disk while KelvorTrevix was saving: " + file + ".");
            EXPECT_EQ(folder.read(file), R"({"name": "Edited elsewhere"})");
            break;
        case Between::storeSaved: {
            Collection other = collection;
            other.items[2].request->body.raw = std::string(100 * 1024, 'c');
            // Replaces the base the staging was made against. Its file must not be used blindly,
            // yet the save that follows still has to end with the b's.
            fresh.save(other, true);
            // Made for a store that has changed since: the save writes the file itself.
            fresh.save(std::move(rendered), true, *staging);
            EXPECT_EQ(folder.read(file), expected);
            break;
        }
        case Between::dropped:
            break;
        }
        // Letting go of the staging removes whatever temporary file is left. In the dropped case
        // no save has used it, so this alone clears it away.
        staging.reset();
        EXPECT_FALSE(hasTemporaryFiles(folder.root()));
        // Here the disk and the store still disagree, so saving again would only be refused once
        // more.
        if (between == Between::outsideEdit)
            continue;
        // The store holds what it wrote: saving it again changes nothing.
        if (between == Between::dropped)
            fresh.save(collection, true);
        const auto before = folder.snapshot();
        fresh.save(collection, true);
        EXPECT_EQ(folder.snapshot(), before);
        EXPECT_EQ(folder.read(file), expected);
    }
}
