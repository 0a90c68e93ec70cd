/*
 * Drives a store over a temporary workspace folder, changes the files from outside and the loaded
 * state in memory, and checks what a reload merges and what the next save writes. A Space ties
 * together the folder, an in-memory secret store, the store under test and the state it loaded,
 * which plays the application's side. The store remembers the files as it last read or wrote them,
 * and a reload weighs both sides against that base. So a test loads first, then makes its edits,
 * then reloads, and saves last. The later tests apply this to file names, to secret values held in
 * files and to requests without order numbers.
 */
#include "WorkspaceFilesSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TrevixKit;
using TrevixKit::Testing::SpaceFolder;

namespace {

// The members are initialised in the order they are declared, and each needs the ones before it:
// the store takes the folder and the secrets, and loaded is read through the store. Reordering
// them would use members not yet built.
struct Space {
    SpaceFolder folder {"workspace"};
    // Besides Dev's token there is one for the id "fresh", which the test of new files uses when
    // it writes an environment with that id.
    std::shared_ptr<MemorySecretStore> secrets =
        std::make_shared<MemorySecretStore>(SecretValues {{"dev-environment", {{"token", "stored"}}}, {"fresh", {{"token", "new"}}}});
    WorkspaceFiles store {folder.root(), folder.local(), secrets};
    WorkspaceFiles::Loaded loaded = store.load();

    Collection& orders() { return loaded.collections.at(0); }
    VariableEnvironment& dev() { return loaded.environments.at(0); }
    // Hands the current loaded state over as the application's side. The result is only returned:
    // loaded stays as it was unless a test assigns it.
    std::optional<WorkspaceFiles::Reloaded> reload(bool force = false)
    {
        return store.reload(loaded.collections, loaded.environments, loaded.globals, force);
    }
};

// Gives Dev another host and leaves out its token, so it differs from the loaded environment in
// more than one value. The host stays first, where the tests look for it.
const std::string otherDev = R"({"id": "dev-environment", "name": "Dev", "values": [{"key": "host", "value": "other"}]})";

} // namespace

TEST(WorkspaceFilesReload, QuickCheckAndForce)
{
    Space space;
    const std::string bytes = space.folder.read("collections/Orders/Item 2.json");
    // The file is written again with the bytes it had. An unforced reload must not take that for a
    // change, so it returns nothing, while a forced one returns the full reading, equal to what
    // was loaded.
    space.folder.write("collections/Orders/Item 2.json", bytes);
    EXPECT_FALSE(space.reload());
    const auto forced = space.reload(true);
    ASSERT_TRUE(forced);
    EXPECT_TRUE(forced->conflicts.empty());
    EXPECT_EQ(forced->collections, space.loaded.collections);
    EXPECT_EQ(forced->environments, space.loaded.environments);
    EXPECT_FALSE(forced->globals);
}

TEST(WorkspaceFilesReload, NewFilesOnDisk)
{
    Space space;
    // The file leaves the token empty, so the value "new" expected below can only come from the
    // secret store, looked up by the id "fresh".
    space.folder.write("environments/Fresh.json",
                       R"({"id": "fresh", "name": "Fresh", "values": [{"key": "token", "value": "", "type": "secret"}]})");
    space.folder.write("collections/Orders/Added.json", R"({"id": "added", "name": "Added", "seq": 9000})");
    const auto reloaded = space.reload();
    ASSERT_TRUE(reloaded);
    ASSERT_EQ(reloaded->environments.size(), 2u);
    EXPECT_EQ(reloaded->environments[1].values[0].value, "new");
    EXPECT_EQ(reloaded->environments[0].values[1].value, "stored");   // carried from the application
    EXPECT_TRUE(reloaded->collections[0].containsItem("added"));
    // The new reading is the base of the next save: nothing to write.
    const auto before = space.folder.snapshot();
    space.store.save(reloaded->collections[0], true);
    EXPECT_EQ(space.folder.snapshot(), before);
}

// Each row pairs what the application did to Dev with what happened to its file. A side that left
// it alone gives way to the other. If both changed it, the application's edit stays, and a
// conflict is reported unless the two agree. A deletion here gives way to a change on disk,
// without a conflict.
TEST(WorkspaceFilesReload, EnvironmentTable)
{
    struct Row {
        std::string what;
        std::function<void(Space&)> change;
        std::optional<std::string> host;   // of Dev in the result; none: gone
        // A conflict lists the collection's id (none for an environment), the id and name of what
        // was edited, and whether its file is gone from disk.
        std::vector<DiskConflict> conflicts;
    };
    auto editHere = [](Space& space) { space.dev().values[0].value = "mine"; };
    const Row rows[] = {
        {"edited here, unchanged on disk",
         [&](Space& space) {
             editHere(space);
             // Some file has to change, or the unforced reload finds the disk as the store knows
             // it and returns nothing, which would stop the row at its ASSERT_TRUE.
             space.folder.write("collections/Orders/Item 2.json", "{}");   // something else changed
         },
         "mine", {}},
        {"edited here, changed on disk alike",
         [&](Space& space) {
             editHere(space);
             // The file now has the same host as the edit, and its token is still an empty secret,
             // so the two sides agree and there is no conflict.
             space.folder.write("environments/Dev.json", R"({"id": "dev-environment", "name": "Dev", "values": [
                 {"key": "host", "value": "mine"}, {"key": "token", "value": "", "type": "secret"}]})");
         },
         "mine", {}},
        {"edited here, changed on disk otherwise",
         [&](Space& space) {
             editHere(space);
             space.folder.write("environments/Dev.json", otherDev);
         },
         "mine", {{std::nullopt, "dev-environment", "Dev", false}}},
        {"edited here, deleted on disk",
         [&](Space& space) {
             editHere(space);
             // The edit outlives the deletion: Dev stays in the result with "mine", and the
             // conflict's last field is true because there is no file left.
             std::filesystem::remove(space.folder.path("environments/Dev.json"));
         },
         "mine", {{std::nullopt, "dev-environment", "Dev", true}}},
        {"deleted here, unchanged on disk",
         [&](Space& space) {
             // To a reload, an environment deleted in the application is one missing from the list
             // it is given; its file is still on disk at this point.
             space.loaded.environments.clear();
             space.folder.write("collections/Orders/Item 2.json", "{}");
         },
         std::nullopt, {}},
        {"deleted here, changed on disk",
         [&](Space& space) {
             space.loaded.environments.clear();
             space.folder.write("environments/Dev.json", otherDev);
         },
         "other", {}},
        {"changed on disk only",
         [&](Space& space) { space.folder.write("environments/Dev.json", otherDev); },
         "other", {}},
    };
    for (const auto& [what, change, host, conflicts] : rows) {
        SCOPED_TRACE(what);
        Space space;
        change(space);
        const auto reloaded = space.reload();
        ASSERT_TRUE(reloaded);
        // Dev is looked up by id, since it may be gone from the result. Not finding it becomes
        // nullopt below, which is what a row without a host expects.
        const auto dev = std::find_if(reloaded->environments.begin(), reloaded->environments.end(),
                                      [](const VariableEnvironment& environment) { return environment.id == "dev-environment"; });
        EXPECT_EQ(dev == reloaded->environments.end() ? std::nullopt : std::optional(dev->values[0].value), host);
        EXPECT_EQ(reloaded->conflicts, conflicts);
    }
}

// Mixes every outcome in one reload: two requests and an environment changed on both sides, a
// folder changed on disk only and a request changed here only. Just the first three are conflicts,
// and the environment's comes after those of the collection.
TEST(WorkspaceFilesReload, CollectionConflictsComeFirst)
{
    Space space;
    space.orders().updateItem("item-2", [](Item& item) { item.request->method = "PUT"; });
    space.orders().updateItem("item-10", [](Item& item) { item.request->method = "PUT"; });
    space.orders().updateItem("get-user", [](Item& item) { item.request->method = "PATCH"; });
    space.dev().values[0].value = "mine";
    space.folder.write("collections/Orders/Item 2.json", R"({"id": "item-2", "name": "Item 2", "request": {"method": "POST"}})");
    // The request was edited above, so its deletion on disk is reported with true, and the edited
    // request stays in the merged collection.
    std::filesystem::remove(space.folder.path("collections/Orders/Item 10.json"));
    space.folder.write("environments/Dev.json", otherDev);
    // The folder's own name is kept in this file. The application did not touch it, so the new
    // name is taken over without a conflict.
    space.folder.write("collections/Orders/Admin/_folder.json", R"({"id": "admin-folder", "name": "Administration", "seq": 500})");

    const auto reloaded = space.reload();
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->conflicts, (std::vector<DiskConflict> {
                                       {"orders-collection", "item-10", "Item 10", true},
                                       {"orders-collection", "item-2", "Item 2", false},
                                       {std::nullopt, "dev-environment", "Dev", false},
                                   }));
    const Collection& orders = reloaded->collections.at(0);
    EXPECT_EQ(orders.item("item-2")->request->method, "PUT");
    EXPECT_EQ(orders.item("item-10")->request->method, "PUT");
    EXPECT_EQ(orders.item("admin-folder")->name, "Administration");   // changed on disk only
    EXPECT_EQ(orders.item("get-user")->request->method, "PATCH");     // changed here only

    // Saving after the reload writes the application's edits over the new base.
    space.store.save(orders, true);
    EXPECT_NE(space.folder.read("collections/Orders/Item 2.json").find("PUT"), std::string::npos);
    // The file was removed from outside, so finding it here means the save wrote it anew from the
    // request the reload had kept.
    EXPECT_TRUE(space.folder.exists("collections/Orders/Item 10.json"));
}

TEST(WorkspaceFilesReload, DiskVersions)
{
    Space space;
    // A copy, so the edits below leave the loaded collection as it was read. diskVersion gets this
    // copy and returns it with the one named item as the disk has it.
    Collection edited = space.orders();
    edited.updateItem("item-2", [](Item& item) { item.name = "Edited"; });
    edited.items.push_back(Item("Unsaved", Request()));
    edited.items.back().id = "unsaved";
    auto reverted = space.store.diskVersion("item-2", edited);
    ASSERT_TRUE(reverted);
    EXPECT_EQ(reverted->item("item-2")->name, "Item 2");
    // A request that was never saved has no state on disk to return to, so its disk version is the
    // collection without it.
    reverted = space.store.diskVersion("unsaved", edited);
    EXPECT_FALSE(reverted->containsItem("unsaved"));
    Collection never("Never", {}, "never");
    // A collection the store has neither read nor saved has no disk version, and the result is
    // empty.
    EXPECT_FALSE(space.store.diskVersion("never", never));
    // This shows the file's own content: the token is empty, although the secret store holds
    // "stored" for it.
    EXPECT_EQ(space.store.diskEnvironment("dev-environment")->values[1].value, "");
}

// What a reread checks first: a scan that shows the disk as the store knows it, its own writes
// included, has nothing to merge; any change from outside (bytes, a new file, a file gone) does.
TEST(WorkspaceFilesReload, AScanShowsWhetherAnythingButTheStoresOwnWritesChanged)
{
    struct Case {
        const char* name;
        std::function<void(Space&)> change;
        bool known;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Space&) {}, true},
        {"the store's own save", [](Space& space) {
             // The edit is made on a copy and saved through the store. The store must take its own
             // write into what it knows, or each save would look like a change from outside.
             Collection edited = space.orders();
             edited.updateItem("item-2", [](Item& item) { item.name = "Edited"; });
             space.store.save(edited, true);
         }, true},
        {"bytes from outside", [](Space& space) {
             std::string text = space.folder.read("collections/Orders/Item 2.json");
             // Replaces the first "Item 2", six characters long, with a name of the same length,
             // so the file's size stays the same and only its bytes tell the change. If the text
             // were missing, replace would throw instead of leaving the file as it was.
             text.replace(text.find("Item 2"), 6, "Theirs");
             space.folder.write("collections/Orders/Item 2.json", text);
         }, false},
        {"a new file", [](Space& space) { space.folder.write("collections/Orders/Added.json", R"({"id": "added", "name": "Added"})"); }, false},
        {"a file gone", [](Space& space) { std::filesystem::remove(space.folder.root() / "collections/Orders/Item 2.json"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Space space;
        c.change(space);
        // Nothing is loaded or merged here: the scan alone is compared with what the store
        // remembers.
        EXPECT_EQ(space.store.knowsAsScanned(space.store.scanFolders()), c.known);
    }
}

// Files named by someone else (a teammate's lower-case names) keep their names through a reread
// and the save of everything it brings; only a rename in the application renames a file.
TEST(RereadKeepsFileNames, EnvironmentFilesKeepTheNamesTheyHave)
{
    Space space;
    space.folder.write("environments/staging.json", R"({"id": "staging", "name": "Staging EU", "values": []})" "\n");
    // Removed before dev.json is written, so that one file alone carries the id "dev-environment".
    // The environment is still named "Dev", so its name and its file's name now differ in case.
    std::filesystem::remove(space.folder.path("environments/Dev.json"));
    space.folder.write("environments/dev.json", otherDev);
    // Loads again so that the store knows both lower-case files; the first load came before they
    // were written.
    space.loaded = space.store.load();
    ASSERT_EQ(space.loaded.environments.size(), 2u);

    // A change elsewhere in the space, needed for the unforced reload to return anything. The
    // environments it brings back are as they were loaded.
    space.folder.write("collections/Orders/From outside.json", R"({"id": "outside", "name": "From outside", "seq": 9000})");
    const auto reloaded = space.reload();
    ASSERT_TRUE(reloaded);
    const auto before = space.folder.snapshot();
    for (const auto& environment : reloaded->environments)
        space.store.saveEnvironment(environment, true);
    EXPECT_EQ(space.folder.snapshot(), before) << "an environment's file was renamed or written";

    // Only the name changes, and the save moves the environment from dev.json to Development.json.
    // The other environment keeps staging.json although it is named "Staging EU".
    VariableEnvironment renamed = reloaded->environments.at(0);
    renamed.name = "Development";
    space.store.saveEnvironment(renamed, true);
    EXPECT_FALSE(space.folder.exists("environments/dev.json"));
    EXPECT_TRUE(space.folder.exists("environments/Development.json"));
    EXPECT_TRUE(space.folder.exists("environments/staging.json"));
}

// An environment file that holds a secret value (a teammate committed it) keeps it: a save
// writes only what was changed in the application, a reread takes the value the file holds
// now, and a value typed here reaches the keyring alone.
TEST(RereadRewritesNothingStore, AnEnvironmentFileKeepsTheSecretValuesItHolds)
{
    // The file holds "in-file" for the same token for which the secret store holds "stored", so
    // the load shows which one wins: the file's.
    const std::string held = R"({"id": "dev-environment", "name": "Dev", "values": [
  {"key": "host", "value": "dev.example", "enabled": true},
  {"key": "token", "value": "in-file", "type": "secret", "enabled": true}
]})";
    struct Row {
        std::string what;
        std::function<void(VariableEnvironment&)> change;
        std::vector<std::string> inFile, notInFile;
        // Whether the save has a value to put into the keyring. That is so for a value typed here,
        // but not for one that stays in its file or is cleared.
        bool needsKeyring;
    };
    // Changing the held value takes "in-file" out of the file without writing "typed" there.
    // Adding a password writes its key but not its value and leaves the held token alone.
    const Row rows[] = {
        {"untouched", [](VariableEnvironment&) {}, {"in-file"}, {}, false},
        {"a plain value edited", [](VariableEnvironment& dev) { dev.values[0].value = "edited.example"; },
         {"edited.example", "in-file"}, {}, false},
        {"the held value changed", [](VariableEnvironment& dev) { dev.values[1].value = "typed"; }, {}, {"in-file", "typed"}, true},
        {"a secret value added",
         [](VariableEnvironment& dev) { dev.values.push_back(KeyValue("password", "typed", std::nullopt, true, "secret")); },
         {"in-file", "\"password\""}, {"typed"}, true},
        {"the held value cleared", [](VariableEnvironment& dev) { dev.values[1].value.clear(); }, {}, {"in-file"}, false},
    };
    for (const auto& [what, change, inFile, notInFile, needsKeyring] : rows) {
        SCOPED_TRACE(what);
        Space space;
        space.folder.write("environments/Dev.json", held);
        space.loaded = space.store.load();
        EXPECT_EQ(space.dev().values[1].value, "in-file") << "the keyring's value was taken over the file's";
        const auto before = space.folder.snapshot();
        change(space.dev());
        // Asked before the save, while the change is still pending. A value already in the file
        // does not count, so editing just the host needs no keyring.
        EXPECT_EQ(space.store.secretsNeedKeyring(space.dev()), needsKeyring);
        space.store.saveEnvironment(space.dev(), true);
        const std::string file = space.folder.read("environments/Dev.json");
        for (const auto& text : inFile)
            EXPECT_NE(file.find(text), std::string::npos) << text << " missing from " << file;
        for (const auto& text : notInFile)
            EXPECT_EQ(file.find(text), std::string::npos) << text << " in " << file;
        if (what == "untouched")
            EXPECT_EQ(space.folder.snapshot(), before) << "an untouched environment's file was written";
    }

    // A teammate's new value comes with a reread, over the one the application held.
    Space space;
    space.folder.write("environments/Dev.json", held);
    space.loaded = space.store.load();
    std::string changed = held;
    // Replaces the seven characters of "in-file", so the token is the only thing that differs from
    // what the store loaded. The application made no edit, so the reload takes the new value.
    changed.replace(changed.find("in-file"), 7, "teammates-new");
    space.folder.write("environments/Dev.json", changed);
    const auto reloaded = space.reload();
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->environments.at(0).values[1].value, "teammates-new");
    const auto before = space.folder.snapshot();
    // The reload made the new value part of the store's base, so saving it back finds no
    // difference and leaves every file alone.
    space.store.saveEnvironment(reloaded->environments.at(0), true);
    EXPECT_EQ(space.folder.snapshot(), before);
}

// The environment's rule applied to a collection's variables, with the secret store checked as
// well: after a save it also holds a copy of the value that stays in the file.
TEST(RereadRewritesNothingStore, ACollectionFileKeepsTheSecretValuesItHolds)
{
    const std::string held = R"({
    "name": "Orders",
    "id": "orders-collection",
    "variable": [
        {"key": "base", "value": "https://shop.example/api"},
        {"key": "token", "value": "in-file", "type": "secret"}
    ]
})";
    struct Row {
        std::string what;
        std::function<void(Collection&)> change;
        std::vector<std::string> inFile, notInFile;
        // The complete set of values expected under the collection's id after each save, so a
        // value left over or missing fails the row as well.
        std::map<std::string, std::string> inKeyring;
    };
    const Row rows[] = {
        {"its description edited", [](Collection& orders) { orders.description = "edited"; }, {"edited", "in-file"}, {}, {{"token", "in-file"}}},
        {"a plain value edited", [](Collection& orders) { orders.variables[0].value = "https://other.example"; },
         {"other.example", "in-file"}, {}, {{"token", "in-file"}}},
        {"a secret value added",
         [](Collection& orders) { orders.variables.push_back(KeyValue("password", "typed", std::nullopt, true, "secret")); },
         {"in-file", "\"password\""}, {"typed"}, {{"token", "in-file"}, {"password", "typed"}}},
        {"the held value changed", [](Collection& orders) { orders.variables[1].value = "typed"; }, {}, {"in-file", "typed"},
         {{"token", "typed"}}},
        {"the held value cleared", [](Collection& orders) { orders.variables[1].value.clear(); }, {}, {"in-file"}, {}},
    };
    for (const auto& [what, change, inFile, notInFile, inKeyring] : rows) {
        SCOPED_TRACE(what);
        Space space;
        space.folder.write("collections/Orders/_collection.json", held);
        space.loaded = space.store.load();
        ASSERT_EQ(space.orders().variables.at(1).value, "in-file");
        change(space.orders());
        // Saved twice: the second save starts from what the first one wrote.
        for (const char* description : {"first save", "a later edit"}) {
            SCOPED_TRACE(description);
            space.store.save(space.orders(), true);
            const std::string file = space.folder.read("collections/Orders/_collection.json");
            for (const auto& text : inFile)
                EXPECT_NE(file.find(text), std::string::npos) << text << " missing from " << file;
            for (const auto& text : notInFile)
                EXPECT_EQ(file.find(text), std::string::npos) << text << " in " << file;
            // Indexing a missing owner gives an empty map, so the cleared row passes whether the
            // save drops the owner or leaves it without values.
            EXPECT_EQ(space.secrets->load()["orders-collection"], inKeyring);
            // Gives the second save something to write. Without it the file might not be written
            // again, and the row would not show that a rewrite still keeps "in-file" and still
            // leaves out "typed".
            space.orders().variables[0].description = "later";
        }
    }

    // A value only the keyring holds never reaches the file.
    Space space;
    space.folder.write("collections/Orders/_collection.json", held);
    auto values = space.secrets->load();
    // The token has the same value in both places, while the password's value is in the secret
    // store alone. The save must tell them apart by what the file holds, not by their both being
    // secrets.
    values["orders-collection"] = {{"token", "in-file"}, {"password", "keyring-only"}};
    space.secrets->save(values);
    std::string withPassword = held;
    // Inserted at the line break before the closing bracket, right after the token's brace. The
    // new text begins with a comma, so the list stays valid JSON and now has three entries, the
    // last a password with an empty value.
    withPassword.replace(withPassword.find("\n    ]"), 0, R"(,
        {"key": "password", "value": "", "type": "secret"})");
    space.folder.write("collections/Orders/_collection.json", withPassword);
    space.loaded = space.store.load();
    space.orders().description = "edited";
    // Editing the description makes the save write the file that lists both secrets, so it must
    // put "in-file" back and leave the password's value out.
    space.store.save(space.orders(), true);
    const std::string file = space.folder.read("collections/Orders/_collection.json");
    EXPECT_NE(file.find("in-file"), std::string::npos) << file;
    EXPECT_EQ(file.find("keyring-only"), std::string::npos) << file;
}

// Files without order numbers read in name order, each numbered by its place: once a request
// leaves such a list, a reading numbers the rest otherwise than the store last wrote them. A
// reread still sees them as the files the store wrote, and still sees a change someone made.
TEST(RereadUnnumberedStore, ARequestGoneOrAddedLeavesTheOthersAsWritten)
{
    struct Row {
        std::string what;
        std::vector<std::pair<std::string, std::string>> files;   // written by someone else before the reread
        std::size_t conflicts;
        std::vector<std::string> order;   // of Alpha after the reread
    };
    // By name, "Alpha 0b" and "Alpha 0c" fall between "Alpha 0" and "Alpha 2", which gives a0, b,
    // c, a2, a3. The last row expects a conflict and ends before the order is compared, so its
    // list is empty.
    const Row rows[] = {
        {"another file changed", {{"collections/Other/Other.json", R"({"name": "Other", "id": "o", "seq": 2000})"}}, 0, {"a0", "a2", "a3"}},
        {"someone added two files before it",
         {{"collections/Alpha/Alpha 0b.json", R"({"name": "Alpha 0b", "id": "b", "request": {"method": "GET", "url": {"raw": "https://a.test/"}}})"},
          {"collections/Alpha/Alpha 0c.json", R"({"name": "Alpha 0c", "id": "c", "request": {"method": "GET", "url": {"raw": "https://a.test/"}}})"}},
         0,
         {"a0", "b", "c", "a2", "a3"}},
        {"the edited request's file changed",
         {{"collections/Alpha/Alpha 3.json", R"({"name": "Alpha 3", "id": "a3", "request": {"method": "POST", "url": {"raw": "https://a.test/"}}})"}},
         1,
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SpaceFolder folder;
        folder.write("collections/Alpha/_collection.json", R"({"name": "Alpha", "id": "c-a"})");
        // Writes four requests, a0 to a3, without "seq", so their order comes from their file
        // names alone.
        for (const char* n : {"0", "1", "2", "3"})
            folder.write(std::string("collections/Alpha/Alpha ") + n + ".json",
                         std::string(R"({"name": "Alpha )") + n + R"(", "id": "a)" + n + R"(", "request": {"method": "GET", "url": {"raw": "https://a.test/"}}})");
        folder.write("collections/Other/_collection.json", R"({"name": "Other", "id": "c-o"})");
        folder.write("collections/Other/Other.json", R"({"name": "Other", "id": "o", "seq": 1000})");
        WorkspaceFiles store(folder.root(), folder.local(), std::make_shared<MemorySecretStore>());
        auto loaded = store.load();
        Collection& alpha = loaded.collections.at(0);
        ASSERT_EQ(alpha.id, "c-a");
        // With a1 gone, a2 moves from third place to second and a3 from fourth to third, so a
        // fresh reading numbers both differently although their files did not change.
        alpha.remove("a1");
        store.save(alpha, true);
        EXPECT_FALSE(folder.exists("collections/Alpha/Alpha 1.json"));
        // Made after the save, so a3's new address exists only in memory when the reload runs. In
        // the last row its file gets another method: different fields of one request, but still
        // one conflict.
        alpha.updateItem("a3", [](Item& item) { item.request->url = RequestURL("https://edited.test/"); });
        for (const auto& [file, text] : row.files)
            folder.write(file, text);

        const auto reloaded = store.reload(loaded.collections, loaded.environments, loaded.globals, false);
        ASSERT_TRUE(reloaded);
        EXPECT_EQ(reloaded->conflicts.size(), row.conflicts);
        if (row.conflicts > 0)
            continue;
        // The edit is kept and saved into its file alone, still without a number.
        const Collection& merged = reloaded->collections.at(0);
        ASSERT_EQ(merged.id, "c-a");
        EXPECT_EQ(merged.item("a3")->request->url.raw, "https://edited.test/");
        std::vector<std::string> order;
        for (const auto& item : merged.items)
            order.push_back(item.id);
        EXPECT_EQ(order, row.order);
        // Read after the reload and before the save, so the comparison shows whether the save
        // wrote a2 merely because its place had changed.
        const std::string untouched = folder.read("collections/Alpha/Alpha 2.json");
        store.save(merged, true);
        EXPECT_EQ(folder.read("collections/Alpha/Alpha 2.json"), untouched);
        // The save writes a3 for its new address, but the number it was given by its place must
        // not get into the file.
        EXPECT_EQ(folder.read("collections/Alpha/Alpha 3.json").find("\"seq\""), std::string::npos);
        EXPECT_NE(folder.read("collections/Alpha/Alpha 3.json").find("https://edited.test/"), std::string::npos);
    }
}
