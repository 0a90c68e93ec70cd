// A remembered git sign-in in a real Secret Service: scripts/with-test-session.sh gives each run a
// private session bus with a throwaway, unlocked gnome-keyring. git fetches over HTTP from the test
// server's git route and asks through the built askpass program.
#include "../support/GitModelFixture.h"

#include <TrevixKit/execution/KeychainSecretStore.h>
#include <platform/IoRuntime.h>
#include <tests/support/HTTPTestServer.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
namespace fs = std::filesystem;

namespace {

const fs::path keyringAskPass = KT_BINARY_DIR "/bin/kelvortrevix-askpass";

bool anyFileHolds(const fs::path& folder, const std::string& text)
{
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        std::stringstream contents;
        contents << file.rdbuf();
        if (contents.str().find(text) != std::string::npos)
            return true;
    }
    return false;
}

bool keyringHolds(const TrevixKit::SecretStore& store, const std::string& text)
{
    for (const auto& [owner, values] : store.load()) {
        for (const auto& [name, value] : values) {
            if (value == text)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(GitModelKeyring, RememberedSignInLivesOnlyInTheKeyring)
{
    const char* session = std::getenv("KT_IN_TEST_SESSION");
    if (!session || std::string_view(session) != "1") {
        if (KtTest::underCI())
            FAIL() << "keyring tests must run inside scripts/with-test-session.sh";
        GTEST_SKIP() << "run through scripts/with-test-session.sh for a throwaway keyring";
    }
    KelvorPlatform::IoRuntime io {1};
    GitHarness harness;
    KtTest::HTTPTestServer::Options serverOptions;
    serverOptions.gitRoot = harness.home.path().string();
    KtTest::HTTPTestServer server(serverOptions);
    harness.run(harness.folder, {"remote", "set-url", "origin", server.url("/git/remote.git")});
    // The application's own keyring item of remembered sign-ins.
    auto keyring = std::make_shared<TrevixKit::KeychainSecretStore>(std::string(Credentials::keyringService),
                                                                    std::string(Credentials::keyringAccount));
    keyring->save({});
    harness.options.io = &io.context();
    harness.options.signIns = keyring;
    harness.options.askPassProgram = keyringAskPass;
    harness.start();
    ASSERT_TRUE(harness.waitFor([&] { return harness.git().refreshesDone.get() >= 1 && !harness.git().reading.get(); }));
    ASSERT_TRUE(harness.settle());
    GitModel& git = harness.git();
    auto& credentials = *git.credentials();
    const std::string password = serverOptions.gitPassword;

    // Fetches until the operation ends, signing in (remembered) at every prompt; how many asked.
    auto fetch = [&] {
        int prompts = 0;
        std::optional<KelvorPlatform::UUID> answered;
        git.fetch(true);
        EXPECT_TRUE(harness.waitFor([&] {
            if (const auto& shown = credentials.prompt.get(); shown && shown->id != answered) {
                answered = shown->id;
                ++prompts;
                credentials.signIn(serverOptions.gitUser, password, true);
            }
            return !git.operation.get() && !git.gate()->isHeld() && !harness.executor.hasPostedWork();
        }));
        return prompts;
    };
    EXPECT_EQ(fetch(), 1);
    EXPECT_FALSE(git.problem.get());
    EXPECT_TRUE(git.lastFetch.get());
    EXPECT_TRUE(keyringHolds(*keyring, password));
    EXPECT_FALSE(anyFileHolds(harness.home.path(), password));
    EXPECT_FALSE(anyFileHolds(harness.space.dataFolder(), password));

    // The next fetch signs in from the keyring without asking.
    git.lastFetch.set(std::nullopt);
    EXPECT_EQ(fetch(), 0);
    EXPECT_FALSE(git.problem.get());
    EXPECT_TRUE(git.lastFetch.get());
    keyring->save({});
}
