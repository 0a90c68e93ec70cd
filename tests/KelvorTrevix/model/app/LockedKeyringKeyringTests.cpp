// A real gnome-keyring whose login collection is locked. Read from disk locked, as in a session
// where nobody unlocked it, a search shows none of its items: that is a locked keyring, not an
// empty one, and no send goes out with a secret emptied. Locked while the program runs, its
// items show locked and unlocking them shows the system's prompt, on an X server of the test's
// own: the model starts without raising it, and a send asks once, waiting for the answer on a
// worker while the model's thread goes on.
// Each keyring runs on a session bus of the test's own, so that locking it touches no other test.
#include "../support/LateKeyring.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <TrevixKit/execution/KeychainSecretStore.h>
#include <platform/UUID.h>
#include <tests/support/HTTPTestServer.h>
#include <tests/support/KeyringSession.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Connection;
namespace fs = std::filesystem;

namespace {

using KtTest::KeyringSession;

// Skips (fails under CI) without the programs, and when other tests share this process: the
// session bus is the process's, and libsecret keeps the connection it made first.
bool unfit(std::string& why)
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

#define SKIP_UNLESS_FIT()                                                                                                        \
    if (std::string why; unfit(why)) {                                                                                          \
        if (KtTest::underCI() && why.find("missing") != std::string::npos)                                                      \
            FAIL() << why;                                                                                                       \
        GTEST_SKIP() << why;                                                                                                     \
    }

std::shared_ptr<TrevixKit::KeychainSecretStore> testKeyring()
{
    return std::make_shared<TrevixKit::KeychainSecretStore>("com.kelvor.kelvortrevix.tests", KelvorPlatform::UUID::random().string());
}

// Adds to "Shop" a live connection of each kind whose address holds the secret {{q}}.
void addConnections(ModelHarness& harness, const std::shared_ptr<TrevixKit::SecretStore>& keyring, const KtTest::HTTPTestServer& server)
{
    TrevixKit::WorkspaceFiles writer(harness.space.path, harness.space.dataFolder(), keyring);
    auto shop = writer.load().collections.front();
    const std::string port = std::to_string(server.port());
    shop.items.push_back(connectionItem("ws-1", "Chat", Connection(Connection::Kind::websocket, "ws://127.0.0.1:" + port + "/ws?t={{q}}")));
    shop.items.push_back(connectionItem("io-1", "Events", Connection(Connection::Kind::socketio, "http://127.0.0.1:" + port + "/?t={{q}}")));
    shop.items.push_back(connectionItem("mq-1", "Topics", Connection(Connection::Kind::mqtt, "mqtt://127.0.0.1:" + port + "/{{q}}")));
    writer.save(shop, true);
}

bool logHolds(const ConnectionTab& tab, const std::string& text)
{
    const auto& entries = tab.session()->log().entries;
    return std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.text.find(text) != std::string::npos; });
}

constexpr const char* unreadSentence = "“q” is a secret variable whose value couldn’t be read from your keyring";

} // namespace

TEST(LockedKeyring, ACollectionReadLockedIsNoEmptyKeyringAndNoKindOfSendGoesOut)
{
    SKIP_UNLESS_FIT();
    ModelHarness harness;
    KeyringSession session(harness.home.folder("keyring"), false);
    ASSERT_TRUE(session.started()) << "the private keyring didn't start";
    KtTest::HTTPTestServer server;
    auto keyring = testKeyring();
    seedKeyringSpace(harness, KeyringLayout::personal, server.url(""), keyring);
    addConnections(harness, keyring, server);
    ASSERT_EQ(storedValue(keyring->load(), "c1", "q"), "from-keyring");
    ASSERT_TRUE(session.restartLocked()) << "the keyring didn't come back locked";
    // libsecret's proxies learn of the keyring's new owner on the main context.
    for (int turn = 0; turn < 50; ++turn) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(10ms);
    }

    useKeyring(harness, keyring);
    AppModel& model = harness.start();
    EXPECT_FALSE(model.secretsLoaded.get()) << "a locked keyring read as an empty one";
    ASSERT_TRUE(model.secretsProblem.get());
    EXPECT_NE(model.secretsProblem.get()->find("your keyring is locked"), std::string::npos) << *model.secretsProblem.get();
    model.setActiveEnvironmentID("env-1");

    model.openItem("r1", "c1");
    auto request = model.selectedTab()->requestTab();
    model.sendOpenTab(request);
    ASSERT_TRUE(harness.executor.runUntil([&] { return request->task.get() && request->task->value().isDone(); }, 60s));
    harness.executor.runUntilIdle();
    ASSERT_TRUE(request->state->failure()) << "the request went out with its secret empty";
    EXPECT_NE(request->state->failure()->find(unreadSentence), std::string::npos) << *request->state->failure();

    for (const char* id : {"ws-1", "io-1", "mq-1"}) {
        SCOPED_TRACE(id);
        model.openItem(id, "c1");
        const auto tab = model.selectedTab()->connectionTab();
        ASSERT_TRUE(tab);
        model.connectOrSend(tab);
        ASSERT_TRUE(harness.executor.runUntil([&] { return logHolds(*tab, unreadSentence); }, 30s))
            << "no refusal in the log";
        EXPECT_FALSE(tab->session()->resolved()) << "the connection was opened with its secret empty";
    }
    harness.executor.runUntilIdle();
    EXPECT_EQ(server.connectionCount(), 0u) << "something reached the server";
    EXPECT_FALSE(model.secretsLoaded.get());
}

TEST(LockedKeyring, TheModelStartsWithoutThePromptAndASendWaitsForItOffTheModelsThread)
{
    SKIP_UNLESS_FIT();
    ModelHarness harness;
    KeyringSession session(harness.home.folder("keyring"), true);
    ASSERT_TRUE(session.started()) << "the private keyring didn't start";
    KtTest::HTTPTestServer server;
    auto keyring = testKeyring();
    seedKeyringSpace(harness, KeyringLayout::personal, server.url(""), keyring);
    ASSERT_TRUE(session.lockDefaultCollection());
    ASSERT_FALSE(session.promptShowing());

    // A prompt up while the model is still starting is the start waiting for it: given ample
    // time to show, it is dismissed so that the test ends. Each prompt that shows is counted.
    std::atomic<bool> started = false;
    std::atomic<bool> startWaited = false;
    std::atomic<bool> promptUp = false;
    std::atomic<int> prompts = 0;
    std::atomic<bool> done = false;
    std::thread watcher([&] {
        const auto giveUp = std::chrono::steady_clock::now() + 15s;
        while (!done) {
            const bool showing = session.promptShowing();
            if (showing && !promptUp)
                ++prompts;
            promptUp = showing;
            if (showing && !started && std::chrono::steady_clock::now() > giveUp) {
                startWaited = true;
                session.dismissPrompt();
            }
            std::this_thread::sleep_for(50ms);
        }
    });
    struct Join {
        std::atomic<bool>& done;
        std::thread& thread;
        ~Join()
        {
            done = true;
            thread.join();
        }
    } join {done, watcher};

    useKeyring(harness, keyring);
    AppModel& model = harness.start();
    started = true;
    EXPECT_FALSE(startWaited) << "the model's start waited for the unlock prompt";
    EXPECT_EQ(prompts, 0) << "the start asked to unlock the keyring";
    EXPECT_FALSE(model.secretsLoaded.get());
    model.setActiveEnvironmentID("env-1");

    // A send asks once; the model's thread goes on turning while the prompt waits.
    model.openItem("r1", "c1");
    auto request = model.selectedTab()->requestTab();
    model.sendOpenTab(request);
    // The model's thread is this one: it runs what comes in while the prompt comes up.
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!promptUp && std::chrono::steady_clock::now() < until) {
        harness.executor.runUntilIdle();
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(promptUp) << "the send asked nobody to unlock the keyring";
    EXPECT_FALSE(request->task->value().isDone());
    session.dismissPrompt();
    ASSERT_TRUE(harness.executor.runUntil([&] { return request->task->value().isDone(); }, 30s));
    harness.executor.runUntilIdle();
    ASSERT_TRUE(request->state->failure()) << "the request went out with its secret empty";
    EXPECT_NE(request->state->failure()->find(unreadSentence), std::string::npos) << *request->state->failure();
    EXPECT_EQ(server.connectionCount(), 0u) << "the request reached the server";
    EXPECT_EQ(prompts, 1) << "one send, one prompt";
}
