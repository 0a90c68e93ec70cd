// The store of a team space kept in git: loading, rereading and saving hand the space files to
// the repository files while secret values go to the keyring and globals, history and local
// values stay in the local folder. Checked against real work trees with git.
#include "RepoFilesSupport.h"
#include "WorkspaceFilesSupport.h"

#include <TrevixKit/storage/RepoFiles.h>

#include <gtest/gtest.h>

#include <system_error>

namespace fs = std::filesystem;
using namespace TrevixKit;
using namespace TrevixKit::Testing;

namespace {

// Written with forward slashes and relative to the work tree, because the tests use the same text
// as a chosen path, as a file to read and as the tail of a keyring scope.
constexpr const char* globalsFile = "postman/globals/workspace.globals.yaml";

// Gives null when no row has that key. The pointer goes into the vector passed in, so it is good
// for as long as that vector lives and is not resized.
const KeyValue* row(const std::vector<KeyValue>& rows, const std::string& key)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const KeyValue& r) { return r.key == key; });
    return found == rows.end() ? nullptr : &*found;
}

// A committed team space with a Collection v2.1 file, an environment, a Collection v3 folder
// and the globals file, and a store opened on it (a new store is a relaunch).
struct Team {
    // Declared first so that it is destroyed last: the store below is gone before the work tree it
    // was opened on.
    TeamSpace space;
    // Shared by each store that relaunch() opens, so a value one store saves is there for the next
    // to load, as a real keyring would have it.
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    // Read by relaunch() alone, so a test that changes the list must call relaunch() for it to
    // count. Its order matters as well, since chosen() is compared with it as a whole.
    std::vector<std::string> chosen {"orders.json", "dev.json", "postman/collections/Shop", globalsFile};
    std::unique_ptr<WorkspaceFiles> files;
    WorkspaceFiles::Loaded loaded;

    // Everything is committed before the store opens, so status() starts out empty and whatever it
    // prints later comes from the test itself.
    Team()
    {
        space.write("orders.json", ordersJSON);
        space.write("dev.json", devJSON);
        space.writeShop("postman/collections/Shop");
        space.write(globalsFile, globalsYAML);
        space.commitAll();
        relaunch();
    }
    // Nothing held in memory passes from the old store to the new one. What survives is the work
    // tree, the local folder and the secrets, and that is how a test proves that a value was
    // really stored.
    void relaunch()
    {
        files = std::make_unique<WorkspaceFiles>(space.root(), space.local(), secrets, chosen);
        loaded = files->load();
    }
    // Gives a copy, so a test can edit it without touching loaded. The name must be among the
    // loaded collections, since the result of the lookup is dereferenced at once.
    Collection collection(const std::string& name) const { return *collectionNamed(loaded.collections, name); }
    // Untracked files are listed along with changed ones, so an empty text means that a save
    // neither altered a file nor left a new one behind.
    std::string status() const { return space.git({"status", "--porcelain"}); }
    // Whether any file of the work tree, tracked or not, holds the text (git grep fails when
    // nothing matches, so the files are read here).
    bool repositoryHolds(const std::string& text) const
    {
        // Git's own folder is passed over. The text is looked for in the raw contents, so it
        // should be one that JSON and YAML write without escapes, as the plain words and hyphens
        // of the test secrets are.
        for (const auto& entry : fs::recursive_directory_iterator(space.root())) {
            if (entry.is_regular_file() && entry.path().string().find("/.git/") == std::string::npos
                && KtTest::GitSandbox::read(entry.path()).find(text) != std::string::npos)
                return true;
        }
        return false;
    }
};

} // namespace

TEST(WorkspaceFilesRepository, LoadReadsTheChosenFilesAndKeepsLocalStateOnThisComputer)
{
    Team team;
    // Written before the relaunch: the repository's globals file wins over the local one.
    fs::create_directories(team.space.local());
    KtTest::GitSandbox::write(team.space.local() / "globals.json", R"({"id":"x","name":"Local","values":[]})");
    // The second entry is a decoy: region is a plain row in the globals file, so the stored text
    // must not replace the file's value, and eu is expected further down.
    team.secrets->save({{"env-dev", {{"token", "dev-secret"}}},
                        {std::string("globals:file:") + globalsFile, {{"region", "unused: not secret"}}}});
    // Team has already loaded once in its constructor. This second load is the first to see the
    // local globals and the keyring entries written above.
    team.relaunch();

    EXPECT_TRUE(team.files->isRepository());
    EXPECT_TRUE(team.files->hasGlobalsFile());
    EXPECT_FALSE(team.files->hasRead());   // the repository keeps its own reading
    EXPECT_EQ(team.files->chosen(), team.chosen);
    // These stop the test if a collection is absent, before team.collection() dereferences the
    // same lookup below.
    ASSERT_TRUE(collectionNamed(team.loaded.collections, "Orders"));
    ASSERT_TRUE(collectionNamed(team.loaded.collections, "Shop"));
    ASSERT_EQ(team.loaded.environments.size(), 1U);
    // The row comes from dev.json and its value from the keyring scope env-dev; the load puts the
    // two together.
    EXPECT_EQ(row(team.loaded.environments[0].values, "token")->value, "dev-secret");
    EXPECT_EQ(team.loaded.globals.name, "Team globals");
    EXPECT_EQ(row(team.loaded.globals.values, "region")->value, "eu");
    EXPECT_TRUE(team.loaded.broken.empty());
    EXPECT_FALSE(team.loaded.secretsError);

    const std::string ordersID = team.collection("Orders").id;
    EXPECT_EQ(team.files->path(ordersID), "orders.json");
    EXPECT_EQ(team.files->fileURL(ordersID), team.space.root() / "orders.json");
    EXPECT_EQ(team.files->fileURL("env-dev"), team.space.root() / "dev.json");
    // An id the store doesn't know gives an empty result, not a path that merely doesn't exist.
    EXPECT_EQ(team.files->fileURL("no-such-id"), std::nullopt);
    const auto units = team.files->unitsByPath();
    // Keys are paths relative to the root. For a file that holds one whole environment or
    // collection, both ids of the unit are that one's id.
    EXPECT_EQ(units.at("dev.json"), (WorkspaceFiles::FileUnit {WorkspaceFiles::FileUnit::Kind::environment, "env-dev", "env-dev"}));
    EXPECT_EQ(units.at("orders.json"), (WorkspaceFiles::FileUnit {WorkspaceFiles::FileUnit::Kind::collection, ordersID, ordersID}));

    // With a globals file chosen, the id globals is mapped to a scope that includes the file's
    // path, which keeps its secrets apart from those of local globals. The match is exact: Globals
    // with a capital passes through unchanged, like other ids.
    EXPECT_EQ(team.files->secretScope("globals"), std::string("globals:file:") + globalsFile);
    EXPECT_EQ(team.files->secretScope("Globals"), "Globals");
    EXPECT_EQ(team.files->secretScope("env-dev"), "env-dev");
    EXPECT_TRUE(team.files->isV3(team.collection("Shop").id));
    EXPECT_FALSE(team.files->isV3(ordersID));
    EXPECT_TRUE(team.files->hasV3Folder());
    // Asked with the id of an item, not of the collection, to show that the owner is found from a
    // request inside the folder.
    EXPECT_TRUE(team.files->v3Owner(team.collection("Shop").items.at(0).id));
}

TEST(WorkspaceFilesRepository, WithoutAGlobalsFileTheGlobalsStayInTheLocalFolder)
{
    Team team;
    // The globals file is still in the work tree, merely not chosen. The choice decides where
    // globals live, not the file's presence.
    team.chosen = {"orders.json", "dev.json"};
    team.relaunch();
    EXPECT_FALSE(team.files->hasGlobalsFile());
    EXPECT_EQ(team.files->secretScope("globals"), "globals");

    VariableEnvironment globals = team.loaded.globals;
    // One row of each sort: zone has to come back from the local folder, while key has to go
    // through the keyring under the plain scope globals.
    globals.values = {KeyValue("zone", "north"), secretRow("key", "local-secret")};
    team.files->saveEnvironment(globals, true);
    // The globals were saved, yet the work tree shows no change.
    EXPECT_EQ(team.status(), "");
    EXPECT_EQ(team.secrets->load().at("globals").at("key"), "local-secret");
    team.relaunch();
    EXPECT_EQ(row(team.loaded.globals.values, "zone")->value, "north");
    EXPECT_EQ(row(team.loaded.globals.values, "key")->value, "local-secret");
}

TEST(WorkspaceFilesRepository, GlobalsWhoseFileIsGoneFailToSaveUntilItIsBack)
{
    Team team;
    VariableEnvironment globals = team.loaded.globals;
    const std::string committed = team.space.read(globalsFile);
    // A pull or a branch switch takes the file away while the application holds the globals.
    fs::remove(team.space.root() / globalsFile);
    // The last argument forces a reading. The result isn't needed here; the call is made so that
    // the store learns the file is gone.
    ASSERT_TRUE(team.files->reload(team.loaded.collections, team.loaded.environments, globals, true));
    // The two answers differ on purpose: the file is still chosen, so the globals belong to the
    // repository, but there is no path to write to. The save below has to fail in this state and
    // not fall back to the local folder.
    ASSERT_TRUE(team.files->hasGlobalsFile());
    ASSERT_FALSE(team.files->path("globals"));

    globals.values.push_back(KeyValue("zone", "north"));
    EXPECT_THROW(team.files->saveEnvironment(globals, true), KelvorPlatform::Error) << "a save with nowhere to write says so";
    EXPECT_FALSE(fs::exists(team.space.root() / globalsFile)) << "no globals file is made up";
    EXPECT_FALSE(fs::exists(team.space.local() / "globals.json")) << "the team's globals don't move to this computer";

    team.space.write(globalsFile, committed);
    // The store has to read the file again before it can save to it. The globals in hand still
    // have the zone row added earlier, so the edit refused before is written now.
    ASSERT_TRUE(team.files->reload(team.loaded.collections, team.loaded.environments, globals, true));
    team.files->saveEnvironment(globals, true);
    EXPECT_NE(team.space.read(globalsFile).find("north"), std::string::npos);
}

TEST(WorkspaceFilesRepository, SavesChangeOneLineAndSecretValuesReachOnlyTheKeyring)
{
    Team team;
    Collection orders = team.collection("Orders");
    team.files->save(orders, true);   // unchanged: nothing touched
    EXPECT_EQ(team.status(), "");

    orders.items.at(0).name = "List all";
    // The row is marked secret, so a single save has to split the collection: the new name goes to
    // orders.json and the value to the keyring under the collection's id.
    orders.variables.push_back(secretRow("apiKey", "orders-secret"));
    team.files->save(orders, true);
    EXPECT_FALSE(team.repositoryHolds("orders-secret"));
    EXPECT_EQ(team.secrets->load().at(orders.id).at("apiKey"), "orders-secret");

    Collection shop = team.collection("Shop");
    shop.variables.push_back(secretRow("shopKey", "shop-secret"));
    team.files->save(shop, true);
    EXPECT_FALSE(team.repositoryHolds("shop-secret"));

    VariableEnvironment dev = team.loaded.environments.at(0);
    // The environment already has a token row, so its value is filled in where it stands; a pushed
    // row would be a second one with the same key.
    for (auto& value : dev.values)
        if (value.key == "token")
            value.value = "dev-secret";
    team.files->saveEnvironment(dev, true);
    EXPECT_FALSE(team.repositoryHolds("dev-secret"));
    EXPECT_EQ(team.secrets->load().at("env-dev").at("token"), "dev-secret");

    VariableEnvironment globals = team.loaded.globals;
    globals.values.push_back(secretRow("globalKey", "globals-secret"));
    team.files->saveEnvironment(globals, true);
    EXPECT_FALSE(team.repositoryHolds("globals-secret"));
    // The scope is the one secretScope gives for a chosen globals file, not plain globals.
    EXPECT_EQ(team.secrets->load().at(std::string("globals:file:") + globalsFile).at("globalKey"), "globals-secret");
    EXPECT_FALSE(fs::exists(team.space.local() / "globals.json"));

    // A new store has to join the halves again: the name List all can come from nowhere but the
    // file, and each secret value from nowhere but the keyring, as the checks above found none in
    // the work tree.
    team.relaunch();
    const Collection reread = team.collection("Orders");
    EXPECT_EQ(reread.items.at(0).name, "List all");
    EXPECT_EQ(row(reread.variables, "apiKey")->value, "orders-secret");
    EXPECT_EQ(row(team.collection("Shop").variables, "shopKey")->value, "shop-secret");
    EXPECT_EQ(row(team.loaded.environments.at(0).values, "token")->value, "dev-secret");
    EXPECT_EQ(row(team.loaded.globals.values, "globalKey")->value, "globals-secret");
}

TEST(WorkspaceFilesRepository, ChangesOnDiskAndKeyringFailuresStopTheSaveBeforeTheRepository)
{
    Team team;
    Collection orders = team.collection("Orders");
    orders.items.at(0).name = "List all";
    // The last two characters of the text give way to an added key and a new closing brace,
    // standing for an edit by another program that the store has not read.
    const std::string outside = ordersJSON.substr(0, ordersJSON.size() - 2) + "\n,\"x\": 1}\n";
    team.space.write("orders.json", outside);
    // Caught by hand because the paths and the message are checked too, which EXPECT_THROW would
    // not allow.
    try {
        team.files->save(orders, true);
        FAIL() << "saved over a file changed on disk";
    } catch (const WorkspaceFiles::ChangedOnDisk& changed) {
        EXPECT_EQ(changed.paths, std::vector<std::string> {"orders.json"});
        EXPECT_EQ(changed.description(), "Some files changed on disk while KelvorTrevix was saving: orders.json.");
    }
    // The refused save left the other program's text exactly as it was.
    EXPECT_EQ(team.space.read("orders.json"), outside);

    // A new file where one already is.
    Collection created("Made", {request("m1", "One")}, "made-id");
    // The ids are new to the store, so it is the occupied path that is refused. A new file must
    // not replace one that is already there.
    EXPECT_THROW(team.files->saveNew(created, "orders.json"), WorkspaceFiles::ChangedOnDisk);
    VariableEnvironment fresh("Fresh", {KeyValue("a", "1")}, "fresh-id", "environment");
    EXPECT_THROW(team.files->saveNewEnvironment(fresh, "dev.json"), WorkspaceFiles::ChangedOnDisk);

    // A keyring that can't be read. It throws a type the test can name, so the expectation below
    // can tell that the failure reached the caller.
    struct BrokenKeyring final : SecretStore {
        SecretValues load() const override { throw WorkspaceFiles::ChangedOnDisk({"keyring"}); }
        void save(const SecretValues&) override {}
    };
    WorkspaceFiles locked(team.space.root(), team.space.local(), std::make_shared<BrokenKeyring>(), team.chosen);
    const auto loaded = locked.load();
    // Loading doesn't fail with the keyring: the error is reported in the result and the
    // collections are still there to use.
    ASSERT_TRUE(loaded.secretsError);
    Collection shop = *collectionNamed(loaded.collections, "Shop");
    shop.name = "Shop renamed";
    // The same collection is saved without trouble below once the keyring is left out, so this
    // exception comes from the keyring. The empty status after it shows that the keyring is dealt
    // with before any file in the folder is written.
    EXPECT_THROW(locked.save(shop, true), WorkspaceFiles::ChangedOnDisk);
    // Limited to postman because this test has itself changed orders.json, which would show up in
    // a full status.
    EXPECT_EQ(team.space.git({"status", "--porcelain", "--", "postman"}), "");
    locked.save(shop, false);   // the keyring not read: the repository still saves
    EXPECT_NE(team.space.git({"status", "--porcelain", "--", "postman"}), "");
}

TEST(WorkspaceFilesRepository, NewFilesAndRemovalsKeepTheRepositoryFilesAndDropSecrets)
{
    Team team;
    Collection created("Made", {request("m1", "One")}, "made-id");
    created.variables.push_back(secretRow("madeKey", "made-secret"));
    team.files->saveNew(created, "made.json");
    EXPECT_TRUE(team.space.exists("made.json"));
    EXPECT_FALSE(team.repositoryHolds("made-secret"));
    EXPECT_EQ(team.files->path("made-id"), "made.json");

    VariableEnvironment fresh("Fresh", {secretRow("freshKey", "fresh-secret")}, "fresh-id", "environment");
    team.files->saveNewEnvironment(fresh, "fresh.json");
    EXPECT_TRUE(team.space.exists("fresh.json"));
    EXPECT_FALSE(team.repositoryHolds("fresh-secret"));
    EXPECT_EQ(team.secrets->load().at("fresh-id").at("freshKey"), "fresh-secret");

    // Removing takes the collection or environment out of the store and its values out of the
    // keyring. The files stay, since they belong to the repository and may be in use by others.
    team.files->removeCollection("made-id");
    team.files->removeEnvironment("fresh-id");
    EXPECT_TRUE(team.space.exists("made.json"));
    EXPECT_TRUE(team.space.exists("fresh.json"));
    EXPECT_FALSE(team.files->path("made-id"));
    EXPECT_FALSE(team.files->path("fresh-id"));
    EXPECT_FALSE(team.secrets->load().contains("made-id"));
    EXPECT_FALSE(team.secrets->load().contains("fresh-id"));
    const auto chosen = team.files->chosen();
    // The path has to leave the choice as well: the file is still on disk, so a chosen path would
    // bring the environment back at the next load.
    EXPECT_EQ(std::count(chosen.begin(), chosen.end(), "fresh.json"), 0);
}

TEST(WorkspaceFilesRepository, ReloadCarriesSecretValuesAndReportsConflicts)
{
    Team team;
    team.secrets->save({{"env-dev", {{"token", "stored-token"}}}});
    team.relaunch();
    const std::vector<Collection> collections = team.loaded.collections;
    std::vector<VariableEnvironment> environments = team.loaded.environments;
    // Nothing has changed on disk, so an unforced reload gives no result at all; the forced one
    // reads anyway and takes the token from the keyring.
    EXPECT_FALSE(team.files->reload(collections, environments, team.loaded.globals, false));
    const auto forced = team.files->reload(collections, environments, team.loaded.globals, true);
    ASSERT_TRUE(forced);
    EXPECT_TRUE(forced->conflicts.empty());
    EXPECT_EQ(row(forced->environments.at(0).values, "token")->value, "stored-token");

    // A teammate's change to the environment; the application holds an unsaved token.
    for (auto& value : environments.at(0).values)
        if (value.key == "token")
            value.value = "typed-token";
    std::string changed = devJSON;
    changed.replace(changed.find("https://dev.example"), 19, "https://dev2.example");
    team.space.write("dev.json", changed);
    std::vector<Collection> edited = collections;
    auto orders = std::find_if(edited.begin(), edited.end(), [](const Collection& c) { return c.name == "Orders"; });
    // This value exists in the application alone, neither in the keyring nor in a file, so a
    // reload that took it from elsewhere would lose it.
    orders->variables.push_back(secretRow("apiKey", "held-in-app"));
    const auto reloaded = team.files->reload(edited, environments, team.loaded.globals, false);
    ASSERT_TRUE(reloaded);
    ASSERT_EQ(reloaded->environments.size(), 1U);
    // Host comes from the changed file, token from the application. For token there are three
    // candidates: empty in the file, stored-token in the keyring and typed-token in hand; the one
    // in hand wins.
    EXPECT_EQ(row(reloaded->environments[0].values, "host")->value, "https://dev2.example");
    EXPECT_EQ(row(reloaded->environments[0].values, "token")->value, "typed-token");
    EXPECT_TRUE(reloaded->broken.empty());

    // Edited in the application and changed on disk: the application's version stays, asked about.
    Collection mine = *collectionNamed(reloaded->collections, "Orders");
    mine.items.at(0).name = "Mine";
    std::string theirs = team.space.read("orders.json");
    // 6 counts the quotes around List. The request now has three names: List when last read, Mine
    // in the application and Theirs on disk, which makes it a conflict and not a change on one
    // side.
    theirs.replace(theirs.find("\"List\""), 6, "\"Theirs\"");
    team.space.write("orders.json", theirs);
    const auto asked = team.files->reload({mine}, reloaded->environments, team.loaded.globals, false);
    ASSERT_TRUE(asked);
    ASSERT_EQ(asked->conflicts.size(), 1U);
    EXPECT_EQ(asked->conflicts[0].collectionID, mine.id);
    EXPECT_EQ(collectionNamed(asked->collections, "Orders")->items.at(0).name, "Mine");
    EXPECT_EQ(row(collectionNamed(asked->collections, "Orders")->variables, "apiKey")->value, "held-in-app");

    // The disk's version of that request, the keyring's values kept in hand.
    const auto disk = team.files->diskVersion(mine.items.at(0).id, *collectionNamed(asked->collections, "Orders"));
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->items.at(0).name, "Theirs");
    EXPECT_EQ(row(disk->variables, "apiKey")->value, "held-in-app");
    // A collection the store never read has no version on disk to offer.
    EXPECT_FALSE(team.files->diskVersion("x", Collection("Never", {}, "never-read")));
    const auto environment = team.files->diskEnvironment("env-dev");
    ASSERT_TRUE(environment);
    // Unlike diskVersion above, this gives the file's rows as they stand: token is empty although
    // the keyring and the application both hold a value.
    EXPECT_EQ(row(environment->values, "token")->value, "");
}

TEST(WorkspaceFilesRepository, ApplicationNotesReachTheRepositoryFiles)
{
    Team team;
    // A new collection in a space with a Collection v3 folder becomes a folder.
    team.files->noteNewCollection("new-id");
    team.files->save(Collection("New API", {request("n1", "First")}, "new-id"), true);
    EXPECT_TRUE(team.space.exists("postman/collections/New API/First.request.yaml"));
    EXPECT_TRUE(team.files->isV3("new-id"));

    // A copy of the Collection v3 collection is made from its folder.
    const Collection shop = team.collection("Shop");
    Collection copy = shop;
    copy.id = "copy-id";
    copy.name = "Shop Copy";
    std::map<std::string, std::string> pairs;
    for (auto& item : copy.items) {
        // The old id is read before withNewIDs() replaces it. Pairs run from new id to old, so
        // that each copied request can be traced to the one it was made from.
        const std::string old = item.id;
        item = item.withNewIDs();
        pairs[item.id] = old;
    }
    team.files->noteCollectionCopy("copy-id", shop.id, pairs);
    team.files->save(copy, true);
    EXPECT_TRUE(team.space.exists("postman/collections/Shop Copy/Ping.request.yaml"));

    // A request moved from the Collection v2.1 file keeps its unknown keys in its new file.
    Collection orders = team.collection("Orders");
    const Item moved = orders.items.at(0);
    // No file is written here. The check is that the repository holds what it carries under the id
    // of the moved item, ready for a later save.
    team.files->carryMovedItem(moved.id, orders.id, "made-id", {});
    ASSERT_TRUE(team.files->repository()->carries().contains(moved.id));

    const auto units = team.files->itemsByPath({"postman/collections/Shop/Ping.request.yaml", "orders.json"});
    ASSERT_TRUE(units.contains("postman/collections/Shop/Ping.request.yaml"));
    EXPECT_EQ(units.at("postman/collections/Shop/Ping.request.yaml").kind, WorkspaceFiles::FileUnit::Kind::request);
}

TEST(WorkspaceFilesRepository, ImportsAFolderIntoTheRepositoryOnly)
{
    Team team;
    const fs::path outside = team.space.sandbox().root() / "outside" / "Billing";
    // The folder lies in the sandbox but outside the work tree, so the import has to copy it in.
    // The path it returns is relative to the work tree.
    KtTest::GitSandbox::write(outside / ".resources/definition.yaml", "$kind: collection\nname: Billing\n");
    KtTest::GitSandbox::write(outside / "Pay.request.yaml", "$kind: http-request\nmethod: POST\nurl: https://pay.example\n");
    const auto [path, copied] = team.files->importV3Folder(outside);
    EXPECT_TRUE(copied);
    EXPECT_TRUE(team.space.exists(path + "/Pay.request.yaml"));

    SpaceFolder personal;
    WorkspaceFiles files(personal.root(), personal.local(), std::make_shared<MemorySecretStore>());
    try {
        files.importV3Folder(outside);
        FAIL() << "imported into a personal workspace";
    } catch (const std::system_error& error) {
        // The code is compared with a portable condition, so the test doesn't depend on the
        // platform's own error number.
        EXPECT_EQ(error.code(), std::errc::operation_not_supported);
    }
}

TEST(WorkspaceFilesRepository, APersonalWorkspaceAnswersAsOneWithoutARepository)
{
    SpaceFolder personal;
    WorkspaceFiles files(personal.root(), personal.local(), std::make_shared<MemorySecretStore>());
    // Without a repository there is nothing to choose from: the call is accepted and chosen()
    // stays empty.
    files.setChosen({"a.json"});
    EXPECT_FALSE(files.isRepository());
    EXPECT_EQ(files.repository(), nullptr);
    EXPECT_TRUE(files.chosen().empty());
    EXPECT_FALSE(files.hasGlobalsFile());
    EXPECT_FALSE(files.path("x"));
    EXPECT_TRUE(files.itemsByPath({"collections/a.json"}).empty());
    EXPECT_FALSE(files.v3Owner("x"));
    EXPECT_TRUE(files.renamedFiles({}).empty());
    EXPECT_FALSE(files.hasV3Folder());
    EXPECT_FALSE(files.isV3("x"));
    Collection collection("C", {}, "c");
    collection.variables.push_back(secretRow("k", ""));
    const std::map<std::string, std::string> stored {{"k", "v"}};
    // Its collections keep their secret values in the keyring too: read late, they take them.
    EXPECT_EQ(files.withStoredSecrets(collection, &stored).variables.at(0).value, "v");
    // These have nothing to act on in a personal workspace. The test is that they return quietly,
    // as an exception would fail it.
    files.noteNewCollection("c");
    files.carryMovedItem("i", "a", "b", {});
    files.storeV3Secrets(collection);
}


TEST(WorkspaceFilesRepository, AStagedV3SaveIsTakenOnlyForTheStoreAndCollectionItWasPlannedFor)
{
    // A Collection v3 save planned and prepared ahead is committed as it was made only while
    // the store is as it was and the save is of the very rendering it was planned from, with
    // the same reach of the keyring; otherwise the save is made whole from what it is given.
    const std::string ping = "postman/collections/Shop/Ping.request.yaml";
    // The function between runs after the staging is prepared and before the save. Taken tells
    // whether the save should use the prepared files, and url is what the request file must hold
    // afterwards in either case.
    struct Case {
        std::string name;
        std::function<void(WorkspaceFiles&, Team&, WorkspaceFiles::Rendered&)> between;
        bool withSecrets;
        bool taken;
        std::string url;
    };
    const std::vector<Case> cases {
        {"nothing between", [](WorkspaceFiles&, Team&, WorkspaceFiles::Rendered&) {}, true, true, "https://shop.example/health"},
        {"the store reread",
         [](WorkspaceFiles& store, Team& team, WorkspaceFiles::Rendered&) {
             store.reload(team.loaded.collections, team.loaded.environments, team.loaded.globals, true);
         },
         true, false, "https://shop.example/health"},
        {"an item duplicated in the store",
         [](WorkspaceFiles& store, Team&, WorkspaceFiles::Rendered& rendered) {
             // The copy's id belongs to no item. The call is there to change the store's state,
             // which is enough for the staging to be set aside although the rendering is the same.
             store.addPendingCopies({{"no-such-copy", rendered.collection.items.at(0).id}}, rendered.collection.id);
         },
         true, false, "https://shop.example/health"},
        {"another rendering of the collection",
         [](WorkspaceFiles&, Team&, WorkspaceFiles::Rendered& rendered) {
             Collection later = rendered.collection;
             itemNamed(later.items, "Ping")->request->url.setRaw("https://shop.example/later");
             // Replaces the rendering that the save will be given. The staging was planned from
             // the earlier one, so its prepared health address must not reach the file.
             rendered = WorkspaceFiles::Rendered {std::move(later), {}};
         },
         true, false, "https://shop.example/later"},
        {"a save without the keyring", [](WorkspaceFiles&, Team&, WorkspaceFiles::Rendered&) {}, false, false,
         "https://shop.example/health"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A new space for each case, so that the diff below counts from a fresh commit and no case
        // sees another's files.
        Team team;
        // Declared before the store that is given it, so it outlives that store.
        CountingOperations counting(team.space.root() / "postman/collections/Shop");
        WorkspaceFiles store(team.space.root(), team.space.local(), team.secrets, team.chosen, counting);
        store.load();
        Collection shop = team.collection("Shop");
        itemNamed(shop.items, "Ping")->request->url.setRaw("https://shop.example/health");
        WorkspaceFiles::Rendered rendered {std::move(shop), {}};
        {
            // Planned with the keyring in reach. The last case saves with false and so must not
            // take this staging, though nothing else differs. The block ends the staging before
            // the work tree is searched for leftovers.
            WorkspaceFiles::Staging staging = store.stage(rendered, true);
            staging.prepare(rendered);
            test.between(store, team, rendered);
            // Drops what prepare() wrote, so the count covers the save alone: zero means that the
            // prepared contents were put in place without being written again.
            counting.written.clear();
            store.save(std::move(rendered), test.withSecrets, staging);
            EXPECT_EQ(counting.contentsWritten() == 0, test.taken);
        }
        // The newline makes the address match to the end of its line, so a longer one would not
        // pass.
        EXPECT_NE(team.space.read(ping).find("url: " + test.url + "\n"), std::string::npos);
        // One line added, one removed, in one tracked file: taken or not, the save changes the
        // address and nothing else.
        EXPECT_EQ(team.space.git({"diff", "--numstat"}), "1\t1\t" + ping + "\n");
        // Git diff says nothing of untracked files, so the folders are walked for temporary files
        // that a staging, used or set aside, might have left.
        for (const auto& entry : fs::recursive_directory_iterator(team.space.root()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".kelvortrevix-")) << entry.path();
    }
}
