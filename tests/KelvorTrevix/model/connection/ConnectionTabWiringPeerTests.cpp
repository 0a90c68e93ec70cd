// A wired WebSocket tab against a real npm ws server on loopback: one console line when it
// opens, one when it ends, one history entry per connection, secret values masked.
#include <KelvorTrevix/model/connection/ConnectionTabWiring.h>

#include <TrevixKit/connections/ConnectionBuilder.h>
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/transports/WebSocketTransport.h>
#include <platform/IoRuntime.h>
#include <platform/ManualExecutor.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace KelvorTrevix;
using TrevixKit::Connection;
using Level = TrevixKit::ConsoleLine::Level;
using State = TrevixKit::ConnectionSession::State;

namespace {

// Gives the tab a real WebSocket transport and records the console lines and history entries it
// writes; the remaining callbacks answer with nothing. It keeps plain references, so the runtime
// and the client must outlive it.
class Host final : public ConnectionTabHost {
public:
    Host(KelvorPlatform::IoRuntime& runtime, TrevixKit::HTTPClient& client) : m_runtime(runtime), m_client(client) {}

    std::shared_ptr<TrevixKit::ConnectionTransport> connectionTransport(Connection::Kind) override
    {
        // The requested kind is ignored, so this host suits WebSocket tabs alone.
        return std::make_shared<TrevixKit::WebSocketTransport>(m_runtime, m_client);
    }
    bool isV3(const std::string&) override { return false; }
    const TrevixKit::ConnectionMessage* storedConnectionMessage(const std::string&, const std::string&) override
    {
        return nullptr;
    }
    void saveConnectionMessage(const TrevixKit::ConnectionMessage&, const std::string&, const std::string&) override {}
    void composedMessageChanged(const std::shared_ptr<ConnectionTab>&) override {}
    // Returns the member as it stands at the call, so a test has to fill in the variables before
    // it connects.
    TrevixKit::VariableContext variableContext(const std::optional<std::string>&) override { return variables; }
    void log(Level level, std::string text) override { lines.push_back({level, std::move(text)}); }
    void addHistoryEntry(TrevixKit::HistoryEntry entry) override { history.push_back(std::move(entry)); }
    void grpcMessageReceived(const TrevixKit::GRPCMessage&, std::int64_t, ConnectionTab&) override {}
    void grpcCallEnded(ConnectionTab&, TrevixKit::ConnectionSession::CallResult, TrevixKit::ConnectionEnding) override {}

    TrevixKit::VariableContext variables;
    std::vector<ConnectionConsoleLine> lines;
    std::vector<TrevixKit::HistoryEntry> history;

private:
    KelvorPlatform::IoRuntime& m_runtime;
    TrevixKit::HTTPClient& m_client;
};

class ConnectionTabWiringPeer : public ::testing::Test {
protected:
    // Starts one echo server for the whole suite. A null server afterwards means it could not be
    // started; this function just returns, and SetUp decides for each test whether that is a skip
    // or a failure.
    static void SetUpTestSuite()
    {
        if (!KtTest::programExists("node") || !std::filesystem::exists(std::string(KT_SOURCE_DIR) + "/tests/peers/node_modules/ws"))
            return;
        port = KtTest::freeLoopbackPort();
        server = std::make_unique<KtTest::PeerProcess>(std::vector<std::string> {
            "node", std::string(KT_SOURCE_DIR) + "/tests/peers/ws-server.js", std::to_string(port)});
        // A process that never opens its port is dropped, so it is handled like a missing one
        // instead of letting every test run into its timeout.
        if (!server->waitForPort(port))
            server.reset();
    }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override
    {
        if (!server) {
            // On CI a missing peer fails the test, because a skip there could go unnoticed; on a
            // developer's machine it is just skipped.
            if (KtTest::underCI())
                FAIL() << "node and the npm ws package are needed (scripts/setup.sh)";
            GTEST_SKIP() << "node or the npm ws package is missing";
        }
    }

    // Resolves with the host's variables and connects, as the application model does.
    void connect(ConnectionTab& tab)
    {
        auto resolved = TrevixKit::ConnectionBuilder::resolve(tab.connection().get(), std::nullopt, host->variables);
        // Keeps the unresolved connection, with its {{...}} placeholders, while the session gets
        // the resolved copy. It is set before connecting so that it is in place when the first
        // event arrives.
        tab.connectedWith.set(tab.connection().get());
        tab.session()->connect(std::move(resolved));
    }
    // Runs the executor's queued work on the test's own thread until the condition holds or 20
    // seconds pass; callers assert the result so a timeout stops the test.
    bool waitFor(const std::function<bool()>& done) { return executor.runUntil(done, std::chrono::seconds(20)); }

    // The port and the server are static because the suite's static setup fills them once; the
    // members below are new for each test.
    static inline unsigned short port = 0;
    static inline std::unique_ptr<KtTest::PeerProcess> server;
    KelvorPlatform::IoRuntime runtime;
    TrevixKit::HTTPClient client;
    KelvorPlatform::ManualExecutor executor;
    // Declared last because it refers to the runtime and the client, and is therefore released
    // before them.
    std::shared_ptr<Host> host = std::make_shared<Host>(runtime, client);
};

} // namespace

TEST_F(ConnectionTabWiringPeer, OneOpenLineOneEndLineAndOneHistoryEntryPerConnection)
{
    TrevixKit::KeyValue token("token", "s3cret-t0ken-value");
    // Marks the value as secret, which is what makes the console show {{token}} in place of the
    // resolved text.
    token.type = "secret";
    host->variables.environment = {token};
    const std::string address = "ws://127.0.0.1:" + std::to_string(port) + "/echo";
    auto tab = makeConnectionTab(executor, host, "Chat", Connection(Connection::Kind::websocket, address + "?token={{token}}"), {});

    // The second round reuses the same tab, so a callback wired twice or a counter left over from
    // round one would show up in the totals.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        connect(*tab);
        ASSERT_TRUE(waitFor([&] { return tab->session()->isOpen(); }));
        ASSERT_TRUE(tab->session()->send(TrevixKit::ConnectionPayload::text("hello")));
        ASSERT_TRUE(waitFor([&] { return tab->session()->received() == 1; }));
        tab->session()->disconnect();
        ASSERT_TRUE(waitFor([&] { return tab->session()->state().kind == State::Kind::closed; }));
        // Runs whatever is still queued once the state reads closed, so that a late or duplicate
        // line is counted too.
        executor.runUntilIdle();

        ASSERT_EQ(host->lines.size(), 2u * round);
        // Each round adds a pair: round 1 reads indices 0 and 1, round 2 reads 2 and 3.
        const auto& opened = host->lines[2 * round - 2];
        const auto& ended = host->lines[2 * round - 1];
        EXPECT_EQ(opened, (ConnectionConsoleLine {Level::network, "WebSocket \u201CChat\u201D connected to " + address + "?token={{token}}"}))
            << "the secret value stays masked";
        EXPECT_EQ(ended.level, Level::network);
        // The start and the end of the line are checked apart because the duration between them
        // varies from run to run.
        EXPECT_TRUE(ended.text.starts_with("WebSocket \u201CChat\u201D " + address + "?token={{token}} \u00B7 Closed by you")) << ended.text;
        // One message sent and its echo received make two.
        EXPECT_TRUE(ended.text.ends_with(" \u00B7 2 messages")) << ended.text;
        ASSERT_EQ(host->history.size(), static_cast<std::size_t>(round));
        EXPECT_EQ(host->history.front().messages, 2);
        EXPECT_EQ(host->history.front().outcome, "Closed by you");
        EXPECT_FALSE(host->history.front().failed);
    }
    for (const auto& line : host->lines)
        EXPECT_EQ(line.text.find("s3cret"), std::string::npos) << line.text;
}

TEST_F(ConnectionTabWiringPeer, AConnectionClosedByTheServerEndsOnce)
{
    const std::string address = "ws://127.0.0.1:" + std::to_string(port) + "/close?code=4001&reason=gone";
    auto tab = makeConnectionTab(executor, host, "Closer", Connection(Connection::Kind::websocket, address), {});
    // With reconnecting off, the server's close brings the session to closed rather than to
    // another attempt, which the wait below depends on.
    tab->editConnection([](Connection& c) { c.setSetting(TrevixKit::JSONValue(false), "reconnect"); });
    connect(*tab);
    ASSERT_TRUE(waitFor([&] { return tab->session()->state().kind == State::Kind::closed; }));
    executor.runUntilIdle();
    ASSERT_EQ(host->history.size(), 1u);
    ASSERT_EQ(host->lines.size(), 2u);
    // Index 0 is the opening line and index 1 the ending, which has to carry the server's close
    // code.
    EXPECT_TRUE(host->lines[1].text.find("4001") != std::string::npos) << host->lines[1].text;
    EXPECT_EQ(host->history[0].name, address) << "an unsaved tab's entry is named after its address";
}
