// Connection tabs of the application model against real peers on loopback: npm ws for
// WebSocket and mosquitto for MQTT, through the model's own transports.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <tests/support/MosquittoPeer.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::Connection;
using TrevixKit::Item;
using Kind = TrevixKit::Connection::Kind;
using StateKind = TrevixKit::ConnectionSession::State::Kind;

namespace {

// Real peers answer in their own time, so a wait runs the executor until the condition holds, with
// 20 seconds as the limit. The result has to be checked, because a false value means the condition
// was not met.
bool waitFor(ModelHarness& harness, const std::function<bool()>& done)
{
    return harness.executor.runUntil(done, std::chrono::seconds(20));
}

// Connects, sends the composed message, waits for `replies` messages and disconnects.
void roundTrip(ModelHarness& harness, AppModel& model, const std::shared_ptr<ConnectionTab>& tab, int replies)
{
    // The same call serves twice: here the session is not open, so it connects, and once the
    // session is open the second call sends the composed message.
    model.connectOrSend(tab);
    // A failed ASSERT returns from this helper only, so the calling test goes on to its own
    // checks.
    ASSERT_TRUE(waitFor(harness, [&] { return tab->session()->isOpen(); }));
    model.connectOrSend(tab);
    // A message that could not be composed would never be answered, so this stops with the reason
    // instead of running into the wait's time limit.
    ASSERT_FALSE(tab->messageProblem.get()) << *tab->messageProblem.get();
    ASSERT_TRUE(waitFor(harness, [&] { return tab->session()->received() >= replies; }));
    model.endAllConnections();
    ASSERT_TRUE(waitFor(harness, [&] { return tab->session()->state().kind == StateKind::closed; }));
    // Reaching the closed state is not the end of the work: what is still queued runs here, before
    // the caller counts console lines and history entries.
    harness.executor.runUntilIdle();
}

} // namespace

TEST(AppModelConnectionsPeer, AWebSocketTabLogsItsOpeningAndEndingAndKeepsOneHistoryEntryPerConnection)
{
    if (!KtTest::programExists("node") || !std::filesystem::exists(std::string(KT_SOURCE_DIR) + "/tests/peers/node_modules/ws")) {
        // Under CI a missing peer fails the test, so the coverage cannot drop out unnoticed. FAIL
        // returns, so the skip below is reached only on other machines.
        if (KtTest::underCI())
            FAIL() << "node and the npm ws package are needed (scripts/setup.sh)";
        GTEST_SKIP() << "node or the npm ws package is missing";
    }
    const unsigned short port = KtTest::freeLoopbackPort();
    KtTest::PeerProcess server({"node", std::string(KT_SOURCE_DIR) + "/tests/peers/ws-server.js", std::to_string(port)});
    // Connecting before the server listens would be refused, so the test holds here until the port
    // answers.
    ASSERT_TRUE(server.waitForPort(port));

    ModelHarness harness;
    const std::string address = "ws://127.0.0.1:" + std::to_string(port) + "/echo";
    Connection connection(Kind::websocket, address);
    // The placeholder is filled from the collection's variables, so with who set to world the text
    // sent is "hello world".
    connection.message.text = "hello {{who}}";
    Collection live("Live", {connectionItem("ws-1", "Chat", connection)}, "c-1");
    live.variables = {TrevixKit::KeyValue("who", "world")};
    harness.seed(live);
    AppModel& model = harness.start();
    model.openItem("ws-1", "c-1");
    const auto tab = model.selectedTab()->connectionTab();
    ASSERT_TRUE(tab);

    // The second round reuses the same tab and session. Each round adds two console lines, the
    // opening and the ending: indexes 0 and 1 in round 1, then 2 and 3 in round 2.
    for (std::size_t round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        roundTrip(harness, model, tab, 1);
        ASSERT_EQ(model.console->size(), 2 * round);
        EXPECT_EQ(model.console.get()[2 * round - 2].message, "WebSocket “Chat” connected to " + address);
        EXPECT_TRUE(model.console.get()[2 * round - 1].message.starts_with("WebSocket “Chat” " + address + " · Closed by you"))
            << model.console->back().message;
        ASSERT_EQ(model.history->size(), round);
        EXPECT_EQ(model.history->front().name, "Chat");
        // Two messages are the one sent and its echo.
        EXPECT_EQ(model.history->front().messages, 2);
    }
    const auto& entries = tab->session()->log().entries;
    const bool echoed = std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.text.find("hello world") != std::string::npos; });
    EXPECT_TRUE(echoed) << "the composed message is sent with the collection's variables";
    EXPECT_TRUE(model.historyChanged.get());
}

TEST(AppModelConnectionsPeer, AnMQTTTabPublishesThroughTheBroker)
{
    if (!KtTest::MosquittoPeer::available()) {
        if (KtTest::underCI())
            FAIL() << "mosquitto is needed (scripts/setup.sh)";
        GTEST_SKIP() << "mosquitto is missing";
    }
    KtTest::MosquittoPeer broker;
    ModelHarness harness;
    AppModel& model = harness.start();
    model.newConnectionTab(Kind::mqtt);
    const auto tab = model.selectedTab()->connectionTab();
    tab->editConnection([&](Connection& c) {
        // The port is known only once the broker runs, so the address is put together here and not
        // in a stored collection.
        c.url = TrevixKit::RequestURL("mqtt://127.0.0.1:" + std::to_string(broker.port()));
        // The tab subscribes to the topic it publishes to, so the broker hands "ping" back and
        // that is the single reply the round trip waits for.
        c.topics = {TrevixKit::MQTTTopic {"kt/test"}};
        c.message.topic = "kt/test";
        c.message.text = "ping";
    });
    roundTrip(harness, model, tab, 1);
    ASSERT_EQ(model.history->size(), 1u);
    EXPECT_EQ(model.history->front().name, "mqtt://127.0.0.1:" + std::to_string(broker.port())) << "an unsaved tab's entry";
    EXPECT_EQ(model.console->size(), 2u);
    EXPECT_FALSE(model.hasActiveConnections());
}
