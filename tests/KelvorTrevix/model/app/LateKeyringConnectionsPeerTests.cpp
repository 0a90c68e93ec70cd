// A live connection that needs a secret value the keyring hasn't given neither opens nor sends
// with it empty: the tab says why, and once the keyring answers the same step goes with the
// value. Against npm ws on loopback, which echoes what reaches it.
#include "../support/LateKeyring.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Connection;
using StateKind = TrevixKit::ConnectionSession::State::Kind;

namespace {

// Looks for the text anywhere within an entry. The log fills as the executor runs, so the test
// polls this through runUntil.
bool logHolds(const ConnectionTab& tab, const std::string& text)
{
    const auto& entries = tab.session()->log().entries;
    return std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.text.find(text) != std::string::npos; });
}

} // namespace

// Runs both keyring layouts with the secret in the address and in the message, each first locked
// and then unlocked on the same tab.
TEST(LateKeyringConnections, ASecretTheKeyringHoldsBackIsNeverSentEmpty)
{
    if (!KtTest::programExists("node") || !std::filesystem::exists(std::string(KT_SOURCE_DIR) + "/tests/peers/node_modules/ws")) {
        // Under CI a missing peer is a failure, so the test can't drop out unnoticed; elsewhere it
        // is skipped.
        if (KtTest::underCI())
            FAIL() << "node and the npm ws package are needed (scripts/setup.sh)";
        GTEST_SKIP() << "node or the npm ws package is missing";
    }
    const unsigned short port = KtTest::freeLoopbackPort();
    KtTest::PeerProcess server({"node", std::string(KT_SOURCE_DIR) + "/tests/peers/ws-server.js", std::to_string(port)});
    // The server starts in a process of its own, so the port has to answer before the first
    // connect. All four combinations share it.
    ASSERT_TRUE(server.waitForPort(port));
    const std::string echo = "ws://127.0.0.1:" + std::to_string(port) + "/echo";

    struct Case {
        const char* name;
        std::string url;
        std::string message;
        std::string refusal;
    };
    // The place of the secret decides which step is refused. In the address it stops the connect;
    // in the message the connection opens and only the send is held back.
    const std::vector<Case> cases {
        {"the secret in the address", echo + "?t={{q}}", "plain",
         "“q” is a secret variable whose value couldn’t be read from your keyring, so the connection wasn’t opened. "
         "Unlock your keyring, then connect again."},
        {"the secret in the message", echo, "hello {{q}}",
         "“q” is a secret variable whose value couldn’t be read from your keyring, so the message wasn’t sent. "
         "Unlock your keyring, then send again."},
    };
    for (const auto layout : {KeyringLayout::personal, KeyringLayout::teamFolder}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(layoutName(layout)) + ", " + c.name);
            ModelHarness harness;
            // Answers at first, while the space and its secret are written; it is locked only once
            // everything is stored.
            auto keyring = std::make_shared<LateKeyring>(LateKeyring::State::answering);
            seedKeyringSpace(harness, layout, "http://127.0.0.1:1", keyring);
            {
                // The collection "Shop" holds the secret variable q, its value in the keyring.
                TrevixKit::WorkspaceFiles writer(harness.space.path, harness.space.dataFolder(), keyring);
                // Adds the connection to the stored collection before the model starts, so the
                // model finds it there when it loads.
                auto loaded = writer.load();
                // front() below needs a collection to be there, and "Shop" should be the only one.
                ASSERT_EQ(loaded.collections.size(), 1u);
                auto shop = loaded.collections.front();
                Connection connection(Connection::Kind::websocket, c.url);
                connection.message.text = c.message;
                shop.items.push_back(connectionItem("ws-1", "Chat", connection));
                writer.save(shop, true);
            }
            // Has to come before start(), so that the model's first read of the secrets meets a
            // locked keyring.
            keyring->set(LateKeyring::State::locked);
            useKeyring(harness, keyring);
            AppModel& model = harness.start();
            ASSERT_FALSE(model.secretsLoaded.get());
            model.openItem("ws-1", "c1");
            const auto tab = model.selectedTab()->connectionTab();
            ASSERT_TRUE(tab);
            const bool addressNeedsIt = c.url.find("{{q}}") != std::string::npos;

            // Locked: connect, and (when the address needs nothing secret) send.
            model.connectOrSend(tab);
            if (addressNeedsIt) {
                // The refusal arrives through the executor, so the state is checked only after it
                // is logged; an idle state seen earlier would prove nothing.
                ASSERT_TRUE(harness.executor.runUntil([&] { return logHolds(*tab, c.refusal); }, 20s)) << "no refusal in the log";
                EXPECT_EQ(tab->session()->state().kind, StateKind::idle) << "a connection was opened with the secret empty";
                EXPECT_FALSE(tab->session()->resolved());
            } else {
                ASSERT_TRUE(harness.executor.runUntil([&] { return tab->session()->isOpen(); }, 20s));
                // The first call opened the connection, so this one sends. The refusal of a
                // message shows in messageProblem, not as a refused connection.
                model.connectOrSend(tab);
                ASSERT_TRUE(harness.executor.runUntil([&] { return tab->messageProblem.get().has_value(); }, 20s))
                    << "the message went without a word";
                EXPECT_EQ(*tab->messageProblem.get(), c.refusal);
                EXPECT_EQ(tab->session()->sent(), 0) << "the message went out with its secret empty";
            }

            // Unlocked: the same steps read the keyring again and go with the value.
            keyring->set(LateKeyring::State::answering);
            // One call is enough in both cases: the refused address left the session idle, so this
            // connects, while the other session is still open, so this sends.
            model.connectOrSend(tab);
            if (addressNeedsIt) {
                ASSERT_TRUE(harness.executor.runUntil([&] { return tab->session()->isOpen(); }, 20s));
                ASSERT_TRUE(tab->session()->resolved());
                // The address ended in "?t={{q}}", so the resolved one has to hold
                // "t=from-keyring".
                EXPECT_NE(tab->session()->resolved()->url.find("t=from-keyring"), std::string::npos) << tab->session()->resolved()->url;
            } else {
                ASSERT_TRUE(harness.executor.runUntil([&] { return logHolds(*tab, "hello from-keyring"); }, 20s))
                    << "the message with its secret never came back";
                // The message that went through also clears the earlier refusal from the tab.
                EXPECT_FALSE(tab->messageProblem.get());
            }
            EXPECT_TRUE(model.secretsLoaded.get());
            model.endAllConnections();
            // Closing takes turns of the executor too. Waiting here lets the session end while its
            // harness and model still exist, before the next combination builds new ones.
            ASSERT_TRUE(harness.executor.runUntil([&] { return !tab->session()->isActive(); }, 20s));
            harness.executor.runUntilIdle();
        }
    }
}
