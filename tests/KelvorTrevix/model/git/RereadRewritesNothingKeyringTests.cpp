// The team space of RereadRewritesNothing on a real Secret Service: scripts/with-test-session.sh
// gives each run a private session bus with a throwaway, unlocked gnome-keyring.
#include "RereadRewritesNothing.h"

#include <platform/UUID.h>
#include <tests/support/PeerProcess.h>

#include <cstdlib>

using namespace KelvorTrevix::Testing;

TEST(RereadRewritesNothingKeyring, OutsideWriteCheckoutAndPull)
{
    const char* session = std::getenv("KT_IN_TEST_SESSION");
    if (!session || std::string_view(session) != "1") {
        if (KtTest::underCI())
            FAIL() << "keyring tests must run inside scripts/with-test-session.sh";
        GTEST_SKIP() << "run through scripts/with-test-session.sh for a throwaway keyring";
    }
    GitHarness harness;
    auto keyring = std::make_shared<TrevixKit::KeychainSecretStore>("com.kelvor.kelvortrevix.tests", KelvorPlatform::UUID::random().string());
    harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(harness.folder, harness.space.dataFolder(), keyring);
    Reread::expectRereadsRewriteNothing(harness);
    keyring->save({});
}
