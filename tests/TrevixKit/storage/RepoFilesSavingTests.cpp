// Saving a team space's Collection v2.1 files, environment files and globals in place, and
// creating new ones, checked with git in the work tree.
#include "RepoFilesSupport.h"

#include <TrevixKit/storage/WorkspaceFiles.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace TrevixKit;
using namespace TrevixKit::Testing;

namespace {

// A committed space with orders.json and dev.json, read once.
struct SavedSpace {
    // Declared before the store, so it is destroyed after it.
    TeamSpace space;
    // Optional because the store is opened in the constructor's body, once the files it reads have
    // been written.
    std::optional<RepoFiles> files;
    // The result of the single read. Saves do not refresh it, so orders() and dev() keep returning
    // the state before any edit.
    RepoFiles::Parsed parsed;

    explicit SavedSpace(std::vector<std::string> chosen = {"orders.json", "dev.json"})
    {
        space.write("orders.json", ordersJSON);
        space.write("dev.json", devJSON);
        // With everything committed, git status and git diff in the tests show just what happened
        // after this point.
        space.commitAll();
        files.emplace(space.open(std::move(chosen)));
        files->markRead();
        parsed = files->read(files->diskSnapshot(), {});
    }
    // Returns a copy that a test may edit freely. It dereferences without a check, so orders.json
    // must be among the chosen files and readable.
    Collection orders() const { return *collectionNamed(parsed.collections, "Orders"); }
    VariableEnvironment dev() const { return parsed.environments.at(0); }
};

} // namespace

TEST(RepoFilesSaving, OneFieldChangesOneLineAndTheIdOutlivesTheRelaunch)
{
    SavedSpace saved;
    Collection orders = saved.orders();
    const std::string listID = orders.items.at(0).id;
    // The default id of an item comes from the file's path and the item's name, with a zero
    // character between them. The parts are joined as std::string because a plain literal would
    // end at that zero.
    EXPECT_EQ(listID, SpaceLayout::stableID(std::string("file:orders.json") + '\0' + "List"));

    // Compares the file's stamp as well as its git status: rewriting identical bytes would leave
    // the status empty and still count as touching the file.
    const auto before = stamp(saved.space.root() / "orders.json");
    saved.files->save(orders);   // unchanged: nothing touched
    EXPECT_EQ(stamp(saved.space.root() / "orders.json"), before);
    EXPECT_EQ(saved.space.git({"status", "--porcelain"}), "");

    orders.items.at(0).name = "List all";
    saved.files->save(orders);
    // One line added and one removed, so the rename did not reformat the rest of the file. The
    // check below adds that a key of the team's own survives.
    EXPECT_EQ(saved.space.git({"diff", "--numstat"}), "1\t1\torders.json\n");
    EXPECT_NE(saved.space.read("orders.json").find("\"x-team-note\": \"keep me\""), std::string::npos);
    // The new name would lead to another default id, so the old one is stored by path and then by
    // name: orders.json, "List all", listID. The relaunch below depends on this entry.
    EXPECT_EQ(saved.files->remembered().at("orders.json").at("List all"), listID);

    RepoFiles relaunched = saved.space.open({"orders.json", "dev.json"});
    const auto parsed = relaunched.read(relaunched.diskSnapshot(), {});
    EXPECT_EQ(collectionNamed(parsed.collections, "Orders")->items.at(0).id, listID);
}

TEST(RepoFilesSaving, DefaultIdsLeaveNoEntryInTheIdFile)
{
    SavedSpace saved;
    Collection orders = saved.orders();
    orders.items.at(0).name = "Renamed";
    saved.files->save(orders);
    EXPECT_TRUE(saved.files->remembered().contains("orders.json"));
    // Under its first name the item's default id equals the id it has, so the stored entry is no
    // longer needed and goes, along with the path that held it.
    orders.items.at(0).name = "List";
    saved.files->save(orders);
    EXPECT_FALSE(saved.files->remembered().contains("orders.json"));
    // The file stays, holding an empty object.
    EXPECT_EQ(KtTest::GitSandbox::read(saved.space.local() / "ids.json"), "{}");
}

TEST(RepoFilesSaving, AFileEditedOutsideIsNeverOverwritten)
{
    SavedSpace saved;
    // Cuts the last two characters and closes the object again after one more key. This relies on
    // ordersJSON ending in a closing brace and a newline.
    const std::string outside = ordersJSON.substr(0, ordersJSON.size() - 2) + ", \"x\": 1}\n";
    saved.space.write("orders.json", outside);
    // These are the contents from before the outside edit, so saving them would lose the "x" key.
    Collection orders = saved.orders();
    orders.items.at(0).name = "Mine";
    try {
        saved.files->save(orders);
        FAIL() << "saved over a changed file";
    } catch (const RepoFiles::ChangedOnDisk& error) {
        EXPECT_EQ(error.path, "orders.json");
        EXPECT_EQ(error.description(), "Some files changed on disk while KelvorTrevix was saving: orders.json.");
    }
    EXPECT_EQ(saved.space.read("orders.json"), outside);
    // The refused save leaves the store's record at the bytes it read, not at the outside edit.
    EXPECT_EQ(saved.files->known().at("orders.json").disk, ordersJSON);
}

TEST(RepoFilesSaving, NewSecretValuesReachNoFile)
{
    SavedSpace saved;
    Collection orders = saved.orders();
    // Three routes are tried in turn: a patch of an existing collection, a collection file created
    // by the save, and an environment.
    orders.variables.push_back(secretRow("apiKey", "typed-in-app"));
    saved.files->save(orders);

    Collection fresh("Payments", {}, "payments-id");
    fresh.variables.push_back(secretRow("card", "4111-typed"));
    saved.files->save(fresh);

    VariableEnvironment dev = saved.dev();
    dev.values.at(1).value = "token-typed";
    // An ordinary value changes too, so dev.json really is rewritten. Otherwise the missing token
    // could simply mean that nothing was saved.
    dev.values.at(0).value = "https://dev2.example";
    saved.files->saveEnvironment(dev);

    // The Payments file is not committed, hence --untracked. With -c git prints a count of
    // matching lines per file, so orders.json:1 means the apiKey row was written although its
    // value was not.
    const std::string found = saved.space.git({"grep", "--untracked", "-c", "-e", "apiKey", "-e", "card", "-e", "token"});
    EXPECT_NE(found.find("orders.json:1"), std::string::npos) << found;   // the rows are there
    for (const std::string value : {"typed-in-app", "4111-typed", "token-typed"}) {
        for (const std::string file : {"orders.json", "collections/Payments.collection.json", "dev.json"})
            EXPECT_EQ(saved.space.read(file).find(value), std::string::npos) << value << " in " << file;
    }
    EXPECT_NE(saved.space.read("dev.json").find("dev2.example"), std::string::npos);
}

TEST(RepoFilesSaving, NewCollectionFilesAreNamedBesideTheChosenFiles)
{
    // The two team paths are chosen but not on disk, which leaves orders.json as the one that can
    // decide the folder.
    SavedSpace saved({"team/x.json", "team/orders 3.collection.json", "orders.json"});
    saved.space.write("team/Orders.collection.json", "{}");
    Collection first("Orders", {}, "new-1");
    // The first JSON file holding a collection decides the folder: orders.json, at the top.
    saved.files->save(first);
    EXPECT_TRUE(saved.space.exists("Orders.collection.json"));
    EXPECT_EQ(saved.files->chosen().back(), "Orders.collection.json");
    EXPECT_EQ(saved.files->paths().at("new-1"), "Orders.collection.json");
    first.name = "Orders renamed";
    saved.files->save(first);   // now a patch of its own file
    EXPECT_NE(saved.space.read("Orders.collection.json").find("Orders renamed"), std::string::npos);
    // The collection has another name by now, but its file keeps the one it was created with, so
    // "Orders" is still taken at the top and the number 2 comes next.
    EXPECT_EQ(saved.files->newFilePath("Orders", BrokenFile::Kind::collection), "Orders 2.collection.json");

    TeamSpace other;
    other.write("team/Orders.collection.json", "{}");
    // Neither chosen path exists on disk here, so no file can be seen to hold a collection and the
    // folder of the chosen JSON paths is used.
    RepoFiles team = other.open({"team/x.json", "team/orders 3.collection.json"});
    EXPECT_EQ(team.newFilePath("Orders", BrokenFile::Kind::collection), "team/Orders 2.collection.json");
    other.write("team/Orders 2.collection.json", "{}");
    // "orders 3" is chosen (other letter case, not on disk): taken too.
    EXPECT_EQ(team.newFilePath("Orders", BrokenFile::Kind::collection), "team/Orders 4.collection.json");
    // With no JSON file chosen there is no folder to follow, and the path falls back to
    // collections.
    EXPECT_EQ(other.open({"env.yaml"}).newFilePath("Orders", BrokenFile::Kind::collection), "collections/Orders.collection.json");
}

TEST(RepoFilesSaving, NewFilesNeverReplaceAnEntry)
{
    SavedSpace saved;
    // The entry in the way is not even JSON: any existing file blocks the path, whatever it holds.
    saved.space.write("taken.json", "mine\n");
    EXPECT_THROW(saved.files->createCollectionFile(Collection("X", {}, "x"), "taken.json"), RepoFiles::ChangedOnDisk);
    EXPECT_THROW(saved.files->createEnvironmentFile(VariableEnvironment("E", {}, "e", "environment"), "taken.json"),
                 RepoFiles::ChangedOnDisk);
    EXPECT_EQ(saved.space.read("taken.json"), "mine\n");
    const fs::path outside = saved.space.sandbox().root() / "outside";
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, saved.space.root() / "linked");
    EXPECT_THROW(saved.files->createCollectionFile(Collection("X", {}, "x"), "linked/x.json"), KelvorPlatform::FileError);
    EXPECT_TRUE(fs::is_empty(outside));
    // The failed creations added nothing to the chosen paths, which are still the two from the
    // constructor.
    EXPECT_EQ(saved.files->chosen().size(), 2U);
}

TEST(RepoFilesSaving, AnIdOwnedByAnUnreadableFileIsWrittenNowhere)
{
    SavedSpace saved;
    // The first store has already read the file in its good state. The second one, opened below,
    // meets it broken.
    saved.space.write("orders.json", "not json");
    RepoFiles files = saved.space.open({"orders.json", "dev.json"});
    files.markRead();
    files.read(files.diskSnapshot(), {});
    // The broken file can no longer tell its id, so the store must know from elsewhere that this
    // path owns it.
    EXPECT_TRUE(files.hasFile("orders-id"));
    files.save(saved.orders());
    // The one entry is the test's own edit. A replacement file created for the collection would
    // appear as a second, untracked line.
    EXPECT_EQ(saved.space.git({"status", "--porcelain"}), " M orders.json\n");
}

TEST(RepoFilesEnvironments, SavingEditsInPlaceAndKeepsStoredSecrets)
{
    SavedSpace saved;
    VariableEnvironment dev = saved.dev();
    const auto before = stamp(saved.space.root() / "dev.json");
    saved.files->saveEnvironment(dev);
    EXPECT_EQ(stamp(saved.space.root() / "dev.json"), before);

    dev.values.at(0).value = "https://other.example";
    saved.files->saveEnvironment(dev);
    EXPECT_EQ(saved.space.git({"diff", "--numstat"}), "1\t1\tdev.json\n");

    // YAML: a secret equal to the file's stays; a name-less file keeps having no name.
    TeamSpace space;
    // The file has no name key, so the name "Staging" comes from the file name. The final
    // comparison is of the whole text, so a name line added by the save would fail it, as would a
    // lost "kept".
    space.write("postman/environments/Staging.environment.yaml",
                "values:\n  - key: base\n    value: https://staging.example\n  - key: token\n    value: kept\n    type: secret\n");
    RepoFiles files = space.open({"postman/environments/Staging.environment.yaml"});
    const auto parsed = files.read(files.diskSnapshot(), {});
    files.markRead();
    VariableEnvironment staging = parsed.environments.at(0);
    EXPECT_EQ(staging.name, "Staging");
    staging.values.at(0).value = "https://staging2.example";
    files.saveEnvironment(staging);
    EXPECT_EQ(space.read("postman/environments/Staging.environment.yaml"),
              "values:\n  - key: base\n    value: https://staging2.example\n  - key: token\n    value: kept\n    type: secret\n");
}

TEST(RepoFilesEnvironments, GlobalsAreWrittenOnlyIntoAChosenGlobalsFile)
{
    TeamSpace space;
    space.write("postman/globals/workspace.globals.yaml", "values:\n  - key: region\n    value: eu\n");
    RepoFiles files = space.open({"postman/globals/workspace.globals.yaml"});
    files.markRead();
    // Has to be a copy: the parsed result is a temporary that is gone at the end of this
    // statement.
    auto globals = *files.read(files.diskSnapshot(), {}).globals;
    EXPECT_EQ(globals.name, "Globals");
    globals.values.at(0).value = "us";
    files.saveEnvironment(globals);
    EXPECT_EQ(space.read("postman/globals/workspace.globals.yaml"), "values:\n  - key: region\n    value: us\n");

    TeamSpace without;
    RepoFiles none = without.open({"orders.json"});
    // The same globals go to a store with no globals file chosen. The save does nothing and throws
    // nothing, and it does not create the postman folder.
    none.saveEnvironment(globals);
    EXPECT_FALSE(without.exists("postman"));
    EXPECT_EQ(without.git({"status", "--porcelain"}), "");
}

TEST(RepoFilesEnvironments, NewEnvironmentPaths)
{
    struct Case {
        std::vector<std::string> chosen;
        std::string expected;
    };
    // YAML files and Collection v3 folders decide by their path alone, as none of them exists on
    // disk in this test. "Shop" has no postman folder above it, so the default one at the top is
    // used; envs/qa.environment.yaml passes its own folder on, even with "Shop" chosen beside it.
    const std::vector<Case> cases = {
        {{}, "collections/Staging.environment.json"},
        {{"a/orders.json", "envs/dev.json"}, "envs/Staging.environment.json"},   // beside the environment
        {{"a/orders.json", "b/other.json"}, "a/Staging.environment.json"},     // nothing holds one: the first
        {{"team/postman/collections/Shop"}, "team/postman/environments/Staging.environment.yaml"},
        {{"Shop", "x/postman/globals/workspace.globals.yaml"}, "x/postman/environments/Staging.environment.yaml"},
        {{"Shop"}, "postman/environments/Staging.environment.yaml"},
        {{"envs/qa.environment.yaml", "Shop"}, "envs/Staging.environment.yaml"},
        {{"qa.environment.yaml"}, "Staging.environment.yaml"},
    };
    for (const auto& test : cases) {
        TeamSpace space;
        // The JSON files do exist, because their names do not tell which of them holds an
        // environment. In the second case a/orders.json comes first, yet envs/dev.json decides.
        space.write("a/orders.json", ordersJSON);
        space.write("b/other.json", ordersJSON);
        space.write("envs/dev.json", devJSON);
        RepoFiles files = space.open(test.chosen);
        files.markRead();
        files.read(files.diskSnapshot(), {});
        EXPECT_EQ(files.newFilePath("Staging", BrokenFile::Kind::environment), test.expected)
            << (test.chosen.empty() ? "nothing" : test.chosen.front());
    }
}

TEST(RepoFilesEnvironments, NewEnvironmentFilesAreNumberedAndCarryNoSecrets)
{
    TeamSpace space;
    space.writeShop("team/postman/collections/Shop");
    RepoFiles files = space.open({"team/postman/collections/Shop"});
    VariableEnvironment staging("Staging", {KeyValue("base", "https://s.example"), secretRow("token", "typed")}, "st-1", "environment");
    files.saveEnvironment(staging);
    // The same name under another id is another environment, not an edit of the first, so the save
    // makes a second file. YAML environments are numbered "-1", where the JSON collections above
    // get " 2".
    staging.id = "st-2";
    files.saveEnvironment(staging);
    EXPECT_TRUE(space.exists("team/postman/environments/Staging.environment.yaml"));
    EXPECT_TRUE(space.exists("team/postman/environments/Staging-1.environment.yaml"));
    EXPECT_EQ(space.read("team/postman/environments/Staging-1.environment.yaml").find("typed"), std::string::npos);
    EXPECT_EQ(files.paths().at("st-2"), "team/postman/environments/Staging-1.environment.yaml");

    RepoFiles relaunched = space.open(files.chosen());
    const auto parsed = relaunched.read(relaunched.diskSnapshot(), {});
    // Asserted, not expected, because the next line indexes the second element.
    ASSERT_EQ(parsed.environments.size(), 2U);
    // The numbered file still reads as "Staging", so the name comes from its contents and the
    // number stays a matter of the file name.
    EXPECT_EQ(parsed.environments[1].name, "Staging");
}

TEST(RepoFilesEnvironments, ForgettingKeepsTheFileAndItsRememberedIds)
{
    SavedSpace saved;
    Collection orders = saved.orders();
    // The rename is what makes the store keep an entry for this file; with default ids there would
    // be none to check at the end.
    orders.items.at(0).name = "Renamed";
    saved.files->save(orders);
    saved.files->forget("orders-id");
    // An id the store does not know is ignored without an error.
    saved.files->forget("unknown");
    EXPECT_EQ(saved.files->chosen(), std::vector<std::string> {"dev.json"});
    EXPECT_FALSE(saved.files->paths().contains("orders-id"));
    EXPECT_FALSE(saved.files->known().contains("orders.json"));
    EXPECT_TRUE(saved.space.exists("orders.json"));
    // The entry outlives the forgetting, so the renamed request's id is still on record if the
    // file is chosen again.
    EXPECT_TRUE(saved.files->remembered().contains("orders.json"));
    EXPECT_FALSE(saved.files->hasFile("orders-id"));
}
