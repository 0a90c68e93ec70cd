// The store's secret values in a real Secret Service: scripts/with-test-session.sh gives each
// run a private session bus with a throwaway, unlocked gnome-keyring.
#include "WorkspaceFilesSupport.h"

#include <TrevixKit/execution/KeychainSecretStore.h>
#include <platform/UUID.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace TrevixKit;
using TrevixKit::Testing::SpaceFolder;
namespace fs = std::filesystem;

namespace {

// Reads each regular file below the folder whole and in binary, then searches its raw bytes, so a
// secret is found whatever the file's name or format.
bool anyFileHolds(const fs::path& folder, const std::string& text)
{
    // The recursive iterator throws on a folder that does not exist; a missing folder simply holds
    // nothing.
    if (!fs::exists(folder))
        return false;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream contents;
        contents << file.rdbuf();
        if (contents.str().find(text) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

TEST(WorkspaceFilesKeyring, SecretValuesLiveUnderTheirOwners)
{
    const char* session = std::getenv("KT_IN_TEST_SESSION");
    // Without the session variable the test fails under CI, so a badly set up run cannot pass as a
    // skip; elsewhere it skips before touching the developer's own keyring.
    if (!session || std::string_view(session) != "1") {
        if (KtTest::underCI())
            FAIL() << "keyring tests must run inside scripts/with-test-session.sh";
        GTEST_SKIP() << "run through scripts/with-test-session.sh for a throwaway keyring";
    }
    SpaceFolder space("workspace");
    auto keyring = std::make_shared<KeychainSecretStore>("com.kelvor.kelvortrevix.tests", KelvorPlatform::UUID::random().string());
    WorkspaceFiles store(space.root(), space.local(), keyring);
    auto loaded = store.load();
    ASSERT_FALSE(loaded.secretsError) << *loaded.secretsError;

    VariableEnvironment dev = loaded.environments.at(0);
    dev.values[1].value = "environment-secret-1";
    store.saveEnvironment(dev, true);
    Collection orders = loaded.collections.at(0);
    orders.variables.push_back(KeyValue("apiKey", "collection-secret-2", std::nullopt, true, "secret"));
    store.save(orders, true);
    VariableEnvironment globals = VariableEnvironment::globals({KeyValue("pw", "globals-secret-3", std::nullopt, true, "secret")});
    store.saveEnvironment(globals, true);

    // Read from the keyring directly, not through the store, to show the layout itself: first the
    // owner's id, then the variable's key.
    const SecretValues stored = keyring->load();
    EXPECT_EQ(stored.at("dev-environment").at("token"), "environment-secret-1");
    EXPECT_EQ(stored.at("orders-collection").at("apiKey"), "collection-secret-2");
    EXPECT_EQ(stored.at("globals").at("pw"), "globals-secret-3");
    for (const std::string secret : {"environment-secret-1", "collection-secret-2", "globals-secret-3"}) {
        EXPECT_FALSE(anyFileHolds(space.root(), secret)) << secret;
        EXPECT_FALSE(anyFileHolds(space.local(), secret)) << secret;
    }

    // A second store over the same folders shares only the keyring with the first. The scans above
    // found the values in no file, so here they can only have come from the keyring.
    WorkspaceFiles fresh(space.root(), space.local(), keyring);
    const auto again = fresh.load();
    EXPECT_EQ(again.environments.at(0).values[1].value, "environment-secret-1");
    EXPECT_EQ(again.collections.at(0).variables.back().value, "collection-secret-2");
    EXPECT_EQ(again.globals.values.at(0).value, "globals-secret-3");
    keyring->save({});
}

// With no keyring the space still loads, and says why its secret values are missing.
TEST(WorkspaceFilesKeyringDeathTest, NoKeyringStillLoads)
{
    // The threadsafe style runs the test binary anew for the child instead of going on from a bare
    // fork. The changed bus address stays in that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto attempt = [] {
        // Set before the secret store is made; the last argument, 1, replaces the address the
        // session already has.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvortrevix-test-bus", 1);
        SpaceFolder space("workspace");
        WorkspaceFiles store(space.root(), space.local(),
                             std::make_shared<KeychainSecretStore>("com.kelvor.kelvortrevix.tests", "no-keyring"));
        const auto loaded = store.load();
        // EXPECT_EXIT matches what the child writes to stderr, so the result is reported there.
        // Stderr is unbuffered, so _exit loses none of it.
        std::fprintf(stderr, "%zu collections; %s\n", loaded.collections.size(),
                     loaded.secretsError ? loaded.secretsError->c_str() : "no error");
        _exit(0);
    };
    EXPECT_EXIT(attempt(), testing::ExitedWithCode(0),
                "1 collections; The keyring refused the secret values: no keyring answers in this session");
}
