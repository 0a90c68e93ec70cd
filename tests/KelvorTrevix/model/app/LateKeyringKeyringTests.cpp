// A real gnome-keyring whose login collection is locked (the unlock prompt can't show, as when
// the user dismisses it): the opening says so plainly, a send that needs a secret refuses and
// nothing reaches the server, and an edit that needs no secret is saved. The keyring runs on a
// session bus of the test's own, so that locking it touches no other test.
#include "../support/LateKeyring.h"

#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <TrevixKit/execution/KeychainSecretStore.h>
#include <platform/UUID.h>
#include <tests/support/HTTPTestServer.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A D-Bus session with an unlocked gnome-keyring of its own, made this process's session bus.
// No display reaches it, so an unlock prompt fails at once instead of waiting for a user.
class PrivateLockableKeyring {
public:
    explicit PrivateLockableKeyring(const fs::path& folder)
        : m_folder(folder)
        , m_session({"bash", "-c", script, "kt-keyring", folder.string()})
    {
        const fs::path address = folder / "address";
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!fs::exists(address) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);   // the script renames the file in place once the keyring is on the bus
        std::ifstream in(address);
        std::getline(in, m_address);
        if (!m_address.empty())
            ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
    }
    bool started() const { return !m_address.empty(); }
    // Locks the collection the store writes to; true when the keyring said it did.
    bool lockDefaultCollection() const
    {
        const std::string command = "gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
                                    "--method org.freedesktop.Secret.Service.Lock \"['/org/freedesktop/secrets/aliases/default']\" "
                                    ">/dev/null";
        return std::system(command.c_str()) == 0;
    }

private:
    static constexpr const char* script = R"(
        dir="$1"
        export HOME="$dir" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/run"
        unset DISPLAY WAYLAND_DISPLAY
        mkdir -p "$dir/run" && chmod 700 "$dir/run"
        exec dbus-run-session -- bash -c '
            printf "kt-test\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || exit 1
            printf "%s\n" "$DBUS_SESSION_BUS_ADDRESS" > "$0/address.new" && mv "$0/address.new" "$0/address"
            exec sleep infinity' "$dir"
    )";
    fs::path m_folder;
    KtTest::PeerProcess m_session;
    std::string m_address;
};

bool missingKeyringPrograms(std::string& which)
{
    for (const std::string program : {"dbus-run-session", "gnome-keyring-daemon", "gdbus"}) {
        if (!KtTest::programExists(program)) {
            which = program;
            return true;
        }
    }
    return false;
}

} // namespace

TEST(LateKeyringLocked, ALockedKeyringIsSaidPlainlyAndNothingGoesOutWithoutItsSecrets)
{
    if (std::string which; missingKeyringPrograms(which)) {
        if (KtTest::underCI())
            FAIL() << which << " is missing";
        GTEST_SKIP() << which << " is missing";
    }
    // The session bus is the process's: another test in this process may have asked the keyring
    // on its own bus already, and libsecret keeps that connection.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1)
        GTEST_SKIP() << "takes the process's session bus: run it on its own, as ctest does";

    ModelHarness harness;
    PrivateLockableKeyring session(harness.home.folder("keyring"));
    ASSERT_TRUE(session.started()) << "the private keyring didn't start";
    KtTest::HTTPTestServer server;
    auto keyring = std::make_shared<TrevixKit::KeychainSecretStore>("com.kelvor.kelvortrevix.tests", KelvorPlatform::UUID::random().string());
    seedKeyringSpace(harness, KeyringLayout::personal, server.url(""), keyring);
    ASSERT_EQ(storedValue(keyring->load(), "c1", "q"), "from-keyring");
    ASSERT_TRUE(session.lockDefaultCollection());

    useKeyring(harness, keyring);
    AppModel& model = harness.start();
    ASSERT_FALSE(model.secretsLoaded.get());
    ASSERT_TRUE(model.secretsProblem.get());
    showOpeningProblems(model);
    ASSERT_TRUE(model.errorMessage.get());
    EXPECT_EQ(*model.errorMessage.get(),
              "Secret values couldn’t be read from your keyring, so secret variables are empty for now. "
              "The keyring refused the secret values: your keyring is locked. Unlock it, then try again.");
    model.errorMessage.set(std::nullopt);

    model.setActiveEnvironmentID("env-1");
    model.openItem("r1", "c1");
    auto tab = model.selectedTab()->requestTab();
    model.sendOpenTab(tab);
    ASSERT_TRUE(harness.executor.runUntil([&] { return tab->task.get() && tab->task->value().isDone(); }, 60s));
    harness.executor.runUntilIdle();
    ASSERT_TRUE(tab->state->failure()) << "the request went out with its secrets empty";
    EXPECT_NE(tab->state->failure()->find("“q” is a secret variable whose value couldn’t be read from your keyring"), std::string::npos)
        << *tab->state->failure();
    EXPECT_EQ(server.connectionCount(), 0u) << "a request reached the server";

    // An edit that needs no secret is saved, and nothing stays unsaved.
    model.changeCollection("c1", [](TrevixKit::Collection& shop) { shop.description = "Edited"; });
    harness.advance(AppModel::saveDelay);
    EXPECT_NE(harness.read("collections/Shop/_collection.json").find("Edited"), std::string::npos);
    EXPECT_TRUE(model.unsavedNames().empty());
    EXPECT_FALSE(model.errorMessage.get()) << *model.errorMessage.get();
}
