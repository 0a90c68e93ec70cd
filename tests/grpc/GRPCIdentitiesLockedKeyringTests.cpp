// The client certificates of a locked keyring: listing them, as the Settings page does when it
// opens, asks nobody to unlock the keyring; a connection that uses one asks, the user being the
// one who connects. A keyring and an X server of the test's own, on which its prompt shows.
#include "GRPCTestPeer.h"

#include <grpc/GRPCIdentities.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <platform/Files.h>
#include <tests/support/KeyringSession.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace TrevixGRPC;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

bool unfitForLockedKeyring(std::string& why)
{
    for (const std::string program : {"dbus-run-session", "gnome-keyring-daemon", "gdbus", "Xvfb", "xdotool"}) {
        if (!KtTest::programExists(program)) {
            why = program + " is missing";
            return true;
        }
    }
    if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) {
        why = "takes the process's session bus: run it on its own, as ctest does";
        return true;
    }
    return false;
}

// Runs `work` on a thread of its own until it ends or the keyring's prompt shows; a prompt is
// dismissed, as a user would, so that the work ends. True when a prompt showed.
bool promptedWhile(const KtTest::KeyringSession& session, const std::function<void()>& work)
{
    std::atomic<bool> ended = false;
    std::thread worker([&] {
        work();
        ended = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    bool prompted = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        if (session.promptShowing()) {
            prompted = true;
            session.dismissPrompt();
        }
        std::this_thread::sleep_for(50ms);
    }
    while (!ended) {
        session.dismissPrompt();
        std::this_thread::sleep_for(50ms);
    }
    worker.join();
    return prompted;
}

} // namespace

TEST(GRPCIdentitiesLockedKeyring, ListingAsksNobodyToUnlockAndAConnectionAsks)
{
    if (std::string why; unfitForLockedKeyring(why)) {
        if (KtTest::underCI() && why.find("missing") != std::string::npos)
            FAIL() << why;
        GTEST_SKIP() << why;
    }
    const fs::path folder = fs::temp_directory_path() / ("kt-grpc-keyring-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    struct Remove {
        fs::path folder;
        ~Remove()
        {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } remove {folder};
    {
        KtTest::KeyringSession session(folder, true);
        ASSERT_TRUE(session.started()) << "the private keyring didn't start";
        const auto& certificates = KtTest::GRPCCertificates::shared();
        const auto identity = GRPCIdentities::importIdentity(
            KelvorPlatform::readFile(certificates.clientCertificate, 1 << 20) + KelvorPlatform::readFile(certificates.clientKey, 1 << 20), "",
            "Client");
        ASSERT_TRUE(session.lockDefaultCollection());
        ASSERT_FALSE(session.promptShowing());

        std::vector<GRPCIdentities::Identity> listed;
        EXPECT_FALSE(promptedWhile(session, [&] { listed = GRPCIdentities::list(); }))
            << "listing the certificates asked to unlock the keyring";
        EXPECT_EQ(listed, std::vector<GRPCIdentities::Identity> {identity}) << "a locked keyring still lists its certificates";

        // The connection's own read asks, once.
        std::optional<std::string> refused;
        EXPECT_TRUE(promptedWhile(session, [&] {
            try {
                GRPCIdentities::credentials(identity.reference);
            } catch (const KelvorPlatform::Error& error) {
                refused = error.description();
            }
        })) << "the connection asked nobody to unlock the keyring";
        ASSERT_TRUE(refused) << "a dismissed prompt gave the key anyway";
        EXPECT_NE(refused->find("your keyring is locked"), std::string::npos) << "a locked keyring is not a lost certificate: " << *refused;
    }
}
