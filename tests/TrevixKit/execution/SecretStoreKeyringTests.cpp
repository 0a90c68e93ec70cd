// The keyring store against a real Secret Service: scripts/with-test-session.sh gives each
// run a private session bus with a throwaway, unlocked gnome-keyring.
#include <TrevixKit/execution/KeychainSecretStore.h>
#include <TrevixKit/model/JSONReader.h>
#include <platform/UUID.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <thread>

using namespace TrevixKit;
using KeychainError = KeychainSecretStore::KeychainError;

namespace {

// A plain copy of one keyring item, holding no libsecret references, so tests can inspect it after
// the library's objects are released.
struct RawItem {
    std::string label;
    std::string secret;
    std::map<std::string, std::string> attributes;
};

// The caller owns the returned table and must unref it. Both destroy functions are g_free, so
// every name and value goes in as its own g_strdup copy.
GHashTable* attributeTable(const std::map<std::string, std::string>& attributes)
{
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    for (const auto& [name, value] : attributes)
        g_hash_table_insert(table, g_strdup(name.c_str()), g_strdup(value.c_str()));
    return table;
}

// Every item with these attributes, read past the store under test.
std::vector<RawItem> rawItems(const std::map<std::string, std::string>& attributes)
{
    GHashTable* table = attributeTable(attributes);
    GError* error = nullptr;
    // SECRET_SEARCH_ALL matters here: without it the search stops at the first match, and a
    // duplicate item would go unnoticed by the tests that expect exactly one. LOAD_SECRETS fetches
    // the values along with the items.
    GList* items = secret_service_search_sync(
        nullptr, nullptr, table, SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
        nullptr, &error);
    g_hash_table_unref(table);
    if (error) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return {};
    }
    std::vector<RawItem> result;
    for (GList* node = items; node; node = node->next) {
        SecretItem* item = SECRET_ITEM(node->data);
        RawItem raw;
        gchar* label = secret_item_get_label(item);
        // The label is a copy to release with g_free. Building a std::string from a null pointer
        // is undefined, hence the fallback.
        raw.label = label ? label : "";
        g_free(label);
        if (SecretValue* value = secret_item_get_secret(item)) {
            gsize length = 0;
            const gchar* data = secret_value_get(value, &length);
            // Assigning by length keeps the exact bytes, including any zero byte. An item without
            // a loaded secret leaves the string empty.
            raw.secret.assign(data, length);
            secret_value_unref(value);
        }
        GHashTable* itemAttributes = secret_item_get_attributes(item);
        GHashTableIter iter;
        gpointer key, value;
        g_hash_table_iter_init(&iter, itemAttributes);
        while (g_hash_table_iter_next(&iter, &key, &value))
            raw.attributes[static_cast<const char*>(key)] = static_cast<const char*>(value);
        g_hash_table_unref(itemAttributes);
        result.push_back(std::move(raw));
    }
    g_list_free_full(items, g_object_unref);
    return result;
}

// Replaces an item's secret behind the store's back. It returns void because the ASSERT macros
// need that; a failed one leaves only this helper, and the calling test goes on.
void overwriteSecret(const std::map<std::string, std::string>& attributes, const std::string& data)
{
    GHashTable* table = attributeTable(attributes);
    GError* error = nullptr;
    GList* items = secret_service_search_sync(nullptr, nullptr, table, SECRET_SEARCH_UNLOCK, nullptr, &error);
    g_hash_table_unref(table);
    ASSERT_EQ(error, nullptr);
    ASSERT_NE(items, nullptr);
    SecretValue* value = secret_value_new(data.data(), gssize(data.size()), "text/plain");
    secret_item_set_secret_sync(SECRET_ITEM(items->data), value, nullptr, &error);
    secret_value_unref(value);
    // Released before the last assertion, which would otherwise return early and leak the list.
    g_list_free_full(items, g_object_unref);
    ASSERT_EQ(error, nullptr);
}

// Each test gets its own random service name, which is the attribute that keeps its items apart
// and lets the clean-up find them whatever their account.
class KeychainSecretStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Never touch the keyring of the person running the tests.
        const char* session = std::getenv("KT_IN_TEST_SESSION");
        // The null check comes first because a string_view must not be built from a null pointer.
        // Under CI a missing session fails, so the tests can't drop out unnoticed; elsewhere they
        // are skipped.
        if (!session || std::string_view(session) != "1") {
            if (KtTest::underCI())
                FAIL() << "keyring tests must run inside scripts/with-test-session.sh";
            GTEST_SKIP() << "run through scripts/with-test-session.sh for a throwaway keyring";
        }
        // Loading an account that was never saved gives an empty map when a keyring answers, so a
        // KeychainError here means that none does.
        try {
            (void)KeychainSecretStore(m_service, "probe").load();
        } catch (const KeychainError& error) {
            if (KtTest::underCI())
                FAIL() << "no keyring answers: " << error.description();
            GTEST_SKIP() << "no keyring answers: " << error.description();
        }
    }

    void TearDown() override
    {
        // Matching on the service alone removes the items of every account, for example both
        // "first" and "second". Errors are discarded, so a failed clean-up doesn't fail the test.
        GHashTable* table = attributeTable({{"service", m_service}});
        secret_service_clear_sync(nullptr, nullptr, table, nullptr, nullptr);
        g_hash_table_unref(table);
    }

    std::vector<RawItem> items(const std::string& account) const
    {
        return rawItems({{"service", m_service}, {"account", account}});
    }

    // One service per test, so tests running side by side never meet.
    const std::string m_service = "com.kelvor.kelvortrevix.tests." + KelvorPlatform::UUID::random().string();
};

} // namespace

// With no item present, saving an empty map must not create one; over an existing item it is
// written as "{}" instead.
TEST_F(KeychainSecretStoreTest, NothingStoredCreatesNothing)
{
    KeychainSecretStore store(m_service, "space");
    EXPECT_EQ(store.load(), SecretValues {});
    store.save({});
    EXPECT_EQ(store.load(), SecretValues {});
    EXPECT_TRUE(items("space").empty());
}

TEST_F(KeychainSecretStoreTest, SavedValuesComeBackFromOneItem)
{
    KeychainSecretStore store(m_service, "space-1");
    const SecretValues secrets = {{"o", {{"b", "2"}, {"a", "1"}}}, {"env", {{"token", "t\u00f6ken \"x\""}}}};
    store.save(secrets);
    EXPECT_EQ(store.load(), secrets);

    auto stored = items("space-1");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].secret, R"({"env":{"token":"t)" "\u00f6" R"(ken \"x\""},"o":{"a":"1","b":"2"}})");
    EXPECT_EQ(stored[0].label, m_service + " (space-1)");
    EXPECT_EQ(stored[0].attributes["description"], "Secret variable values");

    // A second save updates the same item.
    store.save({{"o", {{"a", "changed"}}}});
    EXPECT_EQ(store.load(), (SecretValues {{"o", {{"a", "changed"}}}}));
    stored = items("space-1");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].secret, R"({"o":{"a":"changed"}})");
}

TEST_F(KeychainSecretStoreTest, EmptyMapOverAnItemKeepsTheItem)
{
    KeychainSecretStore store(m_service, "space");
    store.save({{"o", {{"a", "1"}}}});
    store.save({});
    EXPECT_EQ(store.load(), SecretValues {});
    const auto stored = items("space");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].secret, "{}");
}

TEST_F(KeychainSecretStoreTest, AccountsAreSeparate)
{
    KeychainSecretStore first(m_service, "first");
    KeychainSecretStore second(m_service, "second");
    first.save({{"o", {{"a", "one"}}}});
    second.save({{"o", {{"a", "two"}}}});
    // Saving the first account again, after the second exists, shows that an update finds its item
    // by account and not just by service.
    first.save({{"o", {{"a", "uno"}}}});
    EXPECT_EQ(first.load(), (SecretValues {{"o", {{"a", "uno"}}}}));
    EXPECT_EQ(second.load(), (SecretValues {{"o", {{"a", "two"}}}}));
    EXPECT_EQ(KeychainSecretStore(m_service + ".other", "first").load(), SecretValues {});
}

// Two kinds of bad data: "not json" fails in the JSON reader, while the second text is valid JSON
// with an array where a map of names to values belongs. The final check shows that a failed load
// doesn't rewrite the item.
TEST_F(KeychainSecretStoreTest, UnreadableDataFailsAndStaysUntouched)
{
    KeychainSecretStore store(m_service, "space");
    store.save({{"o", {{"a", "1"}}}});
    overwriteSecret({{"service", m_service}, {"account", "space"}}, "not json");
    EXPECT_THROW((void)store.load(), JSONReadError);
    overwriteSecret({{"service", m_service}, {"account", "space"}}, R"({"o":["a"]})");
    EXPECT_THROW((void)store.load(), KelvorPlatform::Error);
    EXPECT_EQ(items("space").at(0).secret, R"({"o":["a"]})");
}

TEST_F(KeychainSecretStoreTest, UsableFromSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // Sized before use and written by index, so each thread touches only its own string and no
    // lock is needed.
    std::vector<std::string> failures(6);
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([this, i, &failures] {
            // An exception that leaves a thread's function ends the whole process, so errors are
            // turned into text for the main thread to check.
            try {
                KeychainSecretStore store(m_service, "thread-" + std::to_string(i));
                for (int n = 0; n < 5; ++n) {
                    const SecretValues secrets = {{"o", {{"n", std::to_string(n)}}}};
                    store.save(secrets);
                    // The value differs in each round, so reading back the map of round 2 in round
                    // 3 would count as a failure.
                    if (store.load() != secrets)
                        failures[std::size_t(i)] = "read back another map";
                }
            } catch (const KelvorPlatform::Error& error) {
                failures[std::size_t(i)] = error.description();
            }
        });
    // Every thread must be joined before the failures are read; until then they may still be
    // written.
    for (auto& thread : threads)
        thread.join();
    for (const auto& failure : failures)
        EXPECT_EQ(failure, "");
}
