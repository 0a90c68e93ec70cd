// Saving while the keyring can't be reached loses no secret value: the personal space's
// collection file keeps every one until the keyring answers, a team space's files keep those
// they already held and never take a new one, and the store says which collections must wait.
#include "RepoFilesSupport.h"
#include "WorkspaceFilesSupport.h"

#include <TrevixKit/execution/KeychainSecretStore.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace TrevixKit;
using namespace TrevixKit::Testing;

namespace {

// A keyring that refuses every call until it is reached.
class RefusingKeyring final : public SecretStore {
public:
    bool reachable = false;
    SecretValues values;

    SecretValues load() const override
    {
        if (!reachable)
            throw KeychainSecretStore::KeychainError(2, "Cannot autolaunch D-Bus without X11 $DISPLAY");
        return values;
    }
    void save(const SecretValues& given) override
    {
        if (!reachable)
            throw KeychainSecretStore::KeychainError(2, "Cannot autolaunch D-Bus without X11 $DISPLAY");
        values = given;
    }
};

const std::string ordersWithSecret = R"({
    "name": "Orders",
    "id": "orders-collection",
    "variable": [
        {"key": "base", "value": "https://shop.example/api"},
        {"key": "token", "value": "held-in-file", "type": "secret"}
    ]
}
)";

// The value of the row of that key, or "<missing>".
std::string valueOfKey(const std::vector<KeyValue>& rows, const std::string& key)
{
    for (const auto& row : rows)
        if (row.key == key)
            return row.value;
    return "<missing>";
}

const std::vector<KeyValue>& variablesOf(const std::vector<Collection>& collections, const std::string& id)
{
    static const std::vector<KeyValue> none;
    for (const auto& collection : collections)
        if (collection.id == id)
            return collection.variables;
    return none;
}

// The workspace fixture whose Orders collection file holds one secret value, opened with a
// keyring that refuses.
struct SpaceWithSecret {
    SpaceFolder folder {"workspace"};
    std::shared_ptr<RefusingKeyring> keyring = std::make_shared<RefusingKeyring>();
    WorkspaceFiles store {folder.root(), folder.local(), keyring};
    WorkspaceFiles::Loaded loaded;

    explicit SpaceWithSecret(bool personal)
    {
        folder.write("collections/Orders/_collection.json", ordersWithSecret);
        store.keepSecretsInOwnFiles(personal);
        loaded = store.load();
    }
    Collection orders() const { return loaded.collections.at(0); }
    std::string ordersFile() const { return folder.read("collections/Orders/_collection.json"); }
};

} // namespace

TEST(SecretsWithoutKeyring, PersonalCollectionKeepsItsValuesInItsFile)
{
    SpaceWithSecret space(true);
    ASSERT_TRUE(space.loaded.secretsError);
    ASSERT_EQ(valueOfKey(space.orders().variables, "token"), "held-in-file");

    // An edit elsewhere in the collection: the value its file held stays there.
    Collection orders = space.orders();
    orders.items.push_back(request("added", "Added"));
    EXPECT_FALSE(space.store.secretsNeedKeyring(orders));
    space.store.save(orders, false);
    EXPECT_NE(space.ordersFile().find("held-in-file"), std::string::npos);

    // A value typed in the application, and a collection brought in by an import.
    orders.variables.push_back(secretRow("typed", "typed-here"));
    EXPECT_FALSE(space.store.secretsNeedKeyring(orders));
    space.store.save(orders, false);
    Collection imported("Imported", {request("i1", "One")}, "imported-id");
    imported.variables.push_back(secretRow("apiKey", "imported-value"));
    space.store.save(imported, false);
    EXPECT_NE(space.ordersFile().find("typed-here"), std::string::npos);
    EXPECT_NE(space.folder.read("collections/Imported/_collection.json").find("imported-value"), std::string::npos);

    // A relaunch, still without the keyring, reads every value back.
    WorkspaceFiles again(space.folder.root(), space.folder.local(), space.keyring);
    auto reread = again.load();
    ASSERT_EQ(reread.collections.size(), 2u);
    EXPECT_EQ(valueOfKey(variablesOf(reread.collections, "orders-collection"), "token"), "held-in-file");
    EXPECT_EQ(valueOfKey(variablesOf(reread.collections, "orders-collection"), "typed"), "typed-here");
    EXPECT_EQ(valueOfKey(variablesOf(reread.collections, "imported-id"), "apiKey"), "imported-value");

    // Once the keyring answers, the next save moves them there and out of the file.
    space.keyring->reachable = true;
    WorkspaceFiles reached(space.folder.root(), space.folder.local(), space.keyring);
    reached.keepSecretsInOwnFiles(true);
    reread = reached.load();
    ASSERT_FALSE(reread.secretsError);
    const auto rereadOrders = std::find_if(reread.collections.begin(), reread.collections.end(),
                                           [](const Collection& c) { return c.id == "orders-collection"; });
    ASSERT_NE(rereadOrders, reread.collections.end());
    reached.save(*rereadOrders, true);
    EXPECT_EQ(space.keyring->values.at("orders-collection").at("token"), "held-in-file");
    EXPECT_EQ(space.keyring->values.at("orders-collection").at("typed"), "typed-here");
    EXPECT_EQ(space.ordersFile().find("held-in-file"), std::string::npos);
    EXPECT_EQ(space.ordersFile().find("typed-here"), std::string::npos);
}

TEST(SecretsWithoutKeyring, TeamFolderKeepsWhatItsFileHeldAndTakesNothingNew)
{
    SpaceWithSecret space(false);
    Collection orders = space.orders();
    orders.description = "Edited";
    EXPECT_FALSE(space.store.secretsNeedKeyring(orders));
    space.store.save(orders, false);
    EXPECT_NE(space.ordersFile().find("held-in-file"), std::string::npos) << "a value the file held was emptied";
    EXPECT_NE(space.ordersFile().find("Edited"), std::string::npos);

    // Typed values, or a changed one, need the keyring: the file keeps what it held, no more.
    const struct {
        const char* name;
        std::function<void(Collection&)> change;
    } cases[] = {
        {"new row", [](Collection& c) { c.variables.push_back(secretRow("typed", "typed-here")); }},
        {"changed value", [](Collection& c) { c.variables[1].value = "typed-here"; }},
    };
    for (const auto& [name, change] : cases) {
        Collection edited = space.store.base().at("orders-collection");
        change(edited);
        EXPECT_TRUE(space.store.secretsNeedKeyring(edited)) << name;
        space.store.save(edited, false);
        EXPECT_EQ(space.ordersFile().find("typed-here"), std::string::npos) << name;
        EXPECT_NE(space.ordersFile().find("held-in-file"), std::string::npos) << name;
    }
    // A value cleared here is cleared in the file: that loses nothing the user keeps.
    Collection cleared = space.store.base().at("orders-collection");
    cleared.variables[1].value.clear();
    EXPECT_FALSE(space.store.secretsNeedKeyring(cleared));
    space.store.save(cleared, false);
    EXPECT_EQ(space.ordersFile().find("held-in-file"), std::string::npos);

    Collection imported("Imported", {request("i1", "One")}, "imported-id");
    imported.variables.push_back(secretRow("apiKey", "imported-value"));
    EXPECT_TRUE(space.store.secretsNeedKeyring(imported));
}

TEST(SecretsWithoutKeyring, RepositoryCollectionNeedsTheKeyringForANewValue)
{
    TeamSpace team;
    std::string orders = ordersJSON;
    const auto at = orders.find("\"item\"");
    ASSERT_NE(at, std::string::npos);
    orders.insert(at, R"("variable": [{"key": "token", "value": "held-in-file", "type": "secret"}],)" "\n\t");
    team.write("orders.json", orders);
    team.commitAll();
    auto keyring = std::make_shared<RefusingKeyring>();
    WorkspaceFiles store(team.root(), team.local(), keyring, std::vector<std::string> {"orders.json"});
    const auto loaded = store.load();
    ASSERT_TRUE(loaded.secretsError);
    Collection collection = *collectionNamed(loaded.collections, "Orders");
    ASSERT_EQ(valueOfKey(collection.variables, "token"), "held-in-file");

    collection.description = "Edited";
    EXPECT_FALSE(store.secretsNeedKeyring(collection));
    store.save(collection, false);
    EXPECT_NE(team.read("orders.json").find("held-in-file"), std::string::npos);

    collection.variables.push_back(secretRow("typed", "typed-here"));
    collection.variables[0].value = "changed-here";
    EXPECT_TRUE(store.secretsNeedKeyring(collection));
    store.save(collection, false);
    const std::string file = team.read("orders.json");
    EXPECT_NE(file.find("held-in-file"), std::string::npos) << "a changed value emptied the value the file held";
    EXPECT_EQ(file.find("changed-here"), std::string::npos);
    EXPECT_EQ(file.find("typed-here"), std::string::npos);
    EXPECT_TRUE(store.secretsNeedKeyring(collection)) << "the values still wait for the keyring";
}

// The real keyring-less session: no bus answers. Runs in a fresh process so that the bus
// address is read before anything connects.
TEST(SecretsWithoutKeyringDeathTest, NoBusKeepsThePersonalValueInItsFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto attempt = [] {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvortrevix-test-bus", 1);
        SpaceFolder folder("workspace");
        WorkspaceFiles store(folder.root(), folder.local(),
                             std::make_shared<KeychainSecretStore>("com.kelvor.kelvortrevix.tests", "no-keyring"));
        store.keepSecretsInOwnFiles(true);
        auto loaded = store.load();
        Collection orders = loaded.collections.at(0);
        orders.variables.push_back(secretRow("typed", "typed-here"));
        store.save(orders, false);
        const bool kept = folder.read("collections/Orders/_collection.json").find("typed-here") != std::string::npos;
        std::fprintf(stderr, "%s; %s\n", loaded.secretsError ? "keyring failed" : "keyring answered", kept ? "kept" : "lost");
        _exit(0);
    };
    EXPECT_EXIT(attempt(), testing::ExitedWithCode(0), "keyring failed; kept");
}
