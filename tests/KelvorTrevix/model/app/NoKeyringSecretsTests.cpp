// A space opened while the keyring can't be reached loses no secret value: the personal space
// keeps each in its collection's file, a team space keeps the edit unsaved and says why, and
// both hand the values to the keyring once it answers.
#include "../support/GitModelFixture.h"

#include <TrevixKit/execution/KeychainSecretStore.h>
#include <TrevixKit/importing/ImportedItem.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::KeyValue;
using TrevixKit::VariableEnvironment;
namespace fs = std::filesystem;

namespace {

// A keyring that refuses every call until it is reached.
class RefusingKeyring final : public TrevixKit::SecretStore {
public:
    // The test and the store share one object through a shared_ptr, so setting this flag in the
    // middle of a test makes the keyring answer from the next call on.
    bool reachable = false;
    // Keyed by the id of the collection or environment, then by the variable's key, as in
    // values["c1"]["token"]. It stays empty while reachable is false, because save throws before
    // it assigns.
    TrevixKit::SecretValues values;

    // Refusing is an exception, not an empty result, so a caller can tell a keyring that can't be
    // reached from one that holds nothing.
    TrevixKit::SecretValues load() const override
    {
        if (!reachable)
            throw TrevixKit::KeychainSecretStore::KeychainError(2, "Cannot autolaunch D-Bus without X11 $DISPLAY");
        return values;
    }
    void save(const TrevixKit::SecretValues& given) override
    {
        if (!reachable)
            throw TrevixKit::KeychainSecretStore::KeychainError(2, "Cannot autolaunch D-Bus without X11 $DISPLAY");
        // The whole set is replaced, not merged: a value left out of given is gone from the
        // keyring. That is why the tests also check values no edit touched.
        values = given;
    }
};

// The last argument is the same "secret" type that shopFileWithSecret writes in its JSON, so
// variables added in memory and read from disk are of one kind.
KeyValue secretVariable(std::string key, std::string value)
{
    return KeyValue(std::move(key), std::move(value), std::nullopt, true, "secret");
}

// Collection c1 with one secret variable whose value stands in the file itself. The description is
// put into the JSON unescaped, so it must hold no double quote, backslash or line break.
std::string shopFileWithSecret(const std::string& description)
{
    return R"({"id": "c1", "name": "Shop", "description": ")" + description
         + R"(", "variable": [{"key": "token", "value": "held-in-file", "type": "secret"}]})" "\n";
}

// Whether a file of the space (its git folder aside) holds the text.
bool spaceFileHolds(const GitHarness& harness, const std::string& text)
{
    for (auto entry = fs::recursive_directory_iterator(harness.folder); entry != fs::recursive_directory_iterator(); ++entry) {
        if (entry->path().filename() == ".git") {
            // The continue skips just the entry itself; without this call the next increment would
            // still descend into the folder.
            entry.disable_recursion_pending();
            continue;
        }
        // The walk yields folders too, and only regular files can be read as text. The first match
        // ends it.
        if (entry->is_regular_file() && harness.read(entry->path()).find(text) != std::string::npos)
            return true;
    }
    return false;
}

bool consoleHolds(const AppModel& model, const std::string& text)
{
    return std::ranges::any_of(model.console.get(), [&](const TrevixKit::ConsoleLine& line) { return line.message.find(text) != std::string::npos; });
}

} // namespace

TEST(SecretsWithoutKeyring, OnlyASpaceHoldingSecretVariablesOpensWithTheKeyringProblem)
{
    for (const bool withSecret : {false, true}) {
        SCOPED_TRACE(withSecret ? "a secret variable" : "no secret variable");
        ModelHarness harness;
        harness.seed(Collection("Shop", {requestItem("r1", "Orders")}, "c1"));
        // Replaces the file seed wrote for the same collection, so the two rounds differ only in
        // whether a secret variable exists.
        if (withSecret)
            harness.write("collections/Shop/_collection.json", shopFileWithSecret("Shop's calls"));
        // The refusing store has to be in place before start, which is when the model first asks
        // for the secret values.
        harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(harness.space.path, harness.space.dataFolder(),
                                                                     std::make_shared<RefusingKeyring>());
        AppModel& model = harness.start();
        // False in both rounds, since the keyring refused either way; only secretsProblem tells
        // whether the space has something to miss.
        EXPECT_FALSE(model.secretsLoaded.get());
        EXPECT_EQ(model.secretsProblem.get().has_value(), withSecret);
    }
}

TEST(SecretsWithoutKeyring, PersonalSpaceKeepsEveryValueInItsCollectionFile)
{
    ModelHarness harness;
    harness.seed(Collection("Shop", {requestItem("r1", "Orders")}, "c1"));
    harness.write("collections/Shop/_collection.json", shopFileWithSecret("Shop's calls"));
    auto keyring = std::make_shared<RefusingKeyring>();
    harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(harness.space.path, harness.space.dataFolder(), keyring);
    AppModel& model = harness.start();
    ASSERT_FALSE(model.secretsLoaded.get());

    // An edit of the collection, a value typed in it, and a collection brought in by an import.
    model.changeCollection("c1", [](Collection& shop) {
        shop.description = "Edited";
        shop.variables.push_back(secretVariable("typed", "typed-here"));
    });
    // An import reaches the model by another path than changeCollection, and its value has never
    // been in a file or the keyring.
    Collection imported("Imported", {requestItem("i1", "One")}, "imported-id");
    imported.variables.push_back(secretVariable("apiKey", "imported-value"));
    model.addImported({TrevixKit::ImportedItem::CollectionFile {imported}});
    harness.advance(AppModel::saveDelay);
    model.saveWorkspace(true);

    const std::string shop = harness.read("collections/Shop/_collection.json");
    EXPECT_NE(shop.find("Edited"), std::string::npos);
    // No edit touched this value and the keyring never gave it, so it survives only if the save
    // carries over what the file held.
    EXPECT_NE(shop.find("held-in-file"), std::string::npos) << "the value the file held was emptied";
    EXPECT_NE(shop.find("typed-here"), std::string::npos);
    EXPECT_NE(harness.read("collections/Imported/_collection.json").find("imported-value"), std::string::npos);
    EXPECT_TRUE(model.dirtyCollections->empty()) << "nothing waits: the files hold the values";
    EXPECT_FALSE(model.errorMessage.get());
    EXPECT_TRUE(consoleHolds(model, "are kept in its file in your personal space"));

    // The keyring answers: the next save moves the values there and out of the file.
    keyring->reachable = true;
    // Nothing is left dirty at this point, so a new edit is made to give the next save a reason to
    // write the collection.
    model.changeCollection("c1", [](Collection& shop) { shop.description = "Edited again"; });
    harness.advance(AppModel::saveDelay);
    model.saveWorkspace(true);
    ASSERT_TRUE(model.secretsLoaded.get());
    EXPECT_EQ(keyring->values["c1"]["token"], "held-in-file");
    EXPECT_EQ(keyring->values["c1"]["typed"], "typed-here");
    EXPECT_EQ(harness.read("collections/Shop/_collection.json").find("-here"), std::string::npos);
}

TEST(SecretsWithoutKeyring, TeamSpaceKeepsTheEditUnsavedAndSaysWhy)
{
    GitHarness harness;
    harness.write(harness.folder / "collections/Shop/_collection.json", shopFileWithSecret("Shop's calls"));
    // Committed before the model starts, so the space opens with no pending change in this file.
    harness.run(harness.folder, {"commit", "-q", "-a", "-m", "A secret in the file"});
    auto keyring = std::make_shared<RefusingKeyring>();
    harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(harness.folder, harness.space.dataFolder(), keyring);
    harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    AppModel& model = harness.model();
    ASSERT_FALSE(model.secretsLoaded.get());
    model.errorMessage.set(std::nullopt);   // the opening's note about the keyring

    // An edit that holds no new secret value is saved, and the file keeps the value it held.
    model.changeCollection("c1", [](Collection& shop) { shop.description = "Edited"; });
    model.saveWorkspace(true);
    const fs::path file = harness.folder / "collections/Shop/_collection.json";
    EXPECT_NE(harness.read(file).find("Edited"), std::string::npos);
    EXPECT_NE(harness.read(file).find("held-in-file"), std::string::npos) << "the value the file held was emptied";
    EXPECT_TRUE(model.dirtyCollections->empty());
    EXPECT_FALSE(model.errorMessage.get());
    harness.run(harness.folder, {"commit", "-q", "-a", "-m", "Edited"});

    // A changed value, a typed one and an environment's: never in the files, kept unsaved.
    model.changeCollection("c1", [](Collection& shop) {
        // Index 0 is token, the one variable the file holds. Changing it and adding another covers
        // both a replaced value and a new one.
        shop.variables[0].value = "changed-here";
        shop.variables.push_back(secretVariable("typed", "typed-here"));
    });
    model.changeEnvironment("e1", [](VariableEnvironment& staging) { staging.values.push_back(secretVariable("password", "env-here")); });
    model.saveWorkspace(true);
    // The file keeps the old value while the model holds the new one: writing the new one would
    // share it, and blanking the old would lose the only stored copy.
    EXPECT_NE(harness.read(file).find("held-in-file"), std::string::npos) << "a changed value emptied the one the file held";
    for (const std::string secret : {"changed-here", "typed-here", "env-here"})
        EXPECT_FALSE(spaceFileHolds(harness, secret)) << secret;
    EXPECT_TRUE(model.dirtyCollections->contains("c1"));
    EXPECT_TRUE(model.dirtyEnvironments->contains("e1"));
    ASSERT_TRUE(model.errorMessage.get());
    EXPECT_NE(model.errorMessage.get()->find("The secret values of “Shop” aren’t saved"), std::string::npos) << *model.errorMessage.get();
    // One message names both the collection and the environment, so neither failure hides the
    // other.
    EXPECT_NE(model.errorMessage.get()->find("“Staging”"), std::string::npos) << *model.errorMessage.get();
    EXPECT_TRUE(consoleHolds(model, "quitting before then loses them"));
    // Checked before indexing: token and typed must both still be in the model, which is the only
    // place the new values exist until the keyring answers.
    ASSERT_TRUE(model.collections->front().variables.size() == 2);
    EXPECT_EQ(model.collections->front().variables[0].value, "changed-here");

    // Told once: the next pass says nothing new.
    model.errorMessage.set(std::nullopt);
    // The save is tried again and refused again. The collection stays dirty although no message is
    // set, so silence here doesn't mean saved.
    model.saveWorkspace(true);
    EXPECT_FALSE(model.errorMessage.get());
    EXPECT_TRUE(model.dirtyCollections->contains("c1"));

    // The keyring answers: the values go there and the edits are saved.
    keyring->reachable = true;
    // No new edit is needed, unlike in the personal space: the collection and the environment are
    // still dirty, so this save picks them up.
    model.saveWorkspace(true);
    EXPECT_TRUE(model.dirtyCollections->empty());
    EXPECT_TRUE(model.dirtyEnvironments->empty());
    EXPECT_EQ(keyring->values["c1"]["token"], "changed-here");
    EXPECT_EQ(keyring->values["c1"]["typed"], "typed-here");
    EXPECT_EQ(keyring->values["e1"]["password"], "env-here");
    EXPECT_FALSE(model.errorMessage.get());
    // Searched again after the successful save, since that is when the edited files are written:
    // they must be saved without the values.
    for (const std::string secret : {"changed-here", "typed-here", "env-here"})
        EXPECT_FALSE(spaceFileHolds(harness, secret)) << secret;
}
