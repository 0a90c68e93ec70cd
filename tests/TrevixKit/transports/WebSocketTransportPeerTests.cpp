// The WebSocket transport against a real npm ws server (tests/peers/ws-server.js) on loopback.
#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/connections/ConnectionSession.h>
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/transports/WebSocketTransport.h>
#include <platform/IoRuntime.h>
#include <platform/ThreadExecutor.h>
#include <tests/TrevixKit/transports/WebSocketTestEvents.h>
#include <tests/support/PeerProcess.h>
#include <tests/support/TestCertificate.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

using namespace TrevixKit;
using namespace std::chrono_literals;
using KtTest::TransportEvents;
using Opened = TransportEvent::Opened;
using Received = TransportEvent::Received;
using Closed = TransportEvent::Closed;
using Failed = TransportEvent::Failed;

namespace {

// One ws server, plain or with the test certificate, for the whole test program.
struct WSPeer {
    unsigned short port = 0;
    std::unique_ptr<KtTest::PeerProcess> process;

    explicit WSPeer(bool tls)
    {
        port = KtTest::freeLoopbackPort();
        std::vector<std::string> arguments {"node", std::string(KT_SOURCE_DIR) + "/tests/peers/ws-server.js", std::to_string(port)};
        if (tls) {
            const auto& certificate = KtTest::TestCertificate::shared();
            arguments.push_back(certificate.certificateFile);
            arguments.push_back(certificate.keyFile);
        }
        process = std::make_unique<KtTest::PeerProcess>(arguments);
        if (!process->waitForPort(port))
            throw std::runtime_error("the ws server did not start");
    }
    std::string url(std::string_view path, bool tls = false) const
    {
        return std::string(tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port) + std::string(path);
    }
};

class WebSocketTransportPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!KtTest::programExists("node") || !std::filesystem::exists(std::string(KT_SOURCE_DIR) + "/tests/peers/node_modules/ws"))
            return;
        plainPeer = std::make_unique<WSPeer>(false);
        tlsPeer = std::make_unique<WSPeer>(true);
    }
    static void TearDownTestSuite()
    {
        plainPeer.reset();
        tlsPeer.reset();
    }
    void SetUp() override
    {
        if (!plainPeer) {
            if (KtTest::underCI())
                FAIL() << "node and the npm ws package are needed (scripts/setup.sh)";
            GTEST_SKIP() << "node or the npm ws package is missing";
        }
    }

    std::shared_ptr<WebSocketTransport> make() { return std::make_shared<WebSocketTransport>(runtime, client); }

    static ResolvedConnection connection(std::string url, std::map<std::string, JSONValue> options = {},
                                         std::vector<HTTPHeader> headers = {}, int attempt = 0, bool verifyTLS = true)
    {
        std::map<std::string, JSONValue> settings {{"verifyTLS", JSONValue(verifyTLS)}};
        ResolvedConnection resolved(Connection::Kind::websocket, std::move(url), std::move(headers), ConnectionSettings(settings));
        if (!options.contains("pingInterval"))
            options.emplace("pingInterval", JSONValue(0.0));
        resolved.options = std::move(options);
        resolved.attempt = attempt;
        return resolved;
    }

    void send(WebSocketTransport& transport, ConnectionPayload payload)
    {
        KelvorPlatform::blockOn(executor, transport.send(std::move(payload)));
    }
    std::string sendError(WebSocketTransport& transport, ConnectionPayload payload)
    {
        try {
            send(transport, std::move(payload));
        } catch (const KelvorPlatform::Error& error) {
            return error.description();
        }
        return "<sent>";
    }
    void close(WebSocketTransport& transport) { KelvorPlatform::blockOn(executor, transport.close()); }

    // Opens a transport on `resolved` and waits for its first event.
    std::pair<std::shared_ptr<WebSocketTransport>, std::unique_ptr<TransportEvents>> openAndWait(ResolvedConnection resolved)
    {
        auto transport = make();
        auto events = std::make_unique<TransportEvents>(executor);
        transport->open(std::move(resolved), events->sink);
        EXPECT_TRUE(events->waitFor(1));
        return {transport, std::move(events)};
    }

    // The message a fresh connection to /last-close receives: the previous closing's code and reason.
    std::string lastClose()
    {
        auto [transport, events] = openAndWait(connection(plainPeer->url("/last-close")));
        EXPECT_TRUE(events->waitFor(2));
        const auto received = events->at<Received>(1);
        close(*transport);
        return received ? received->payload.textValue() : "<nothing>";
    }

    static inline std::unique_ptr<WSPeer> plainPeer;
    static inline std::unique_ptr<WSPeer> tlsPeer;
    // The runtime outlives the client: a probe the client cancels still posts onto its strand.
    KelvorPlatform::IoRuntime runtime;
    HTTPClient client;
    KelvorPlatform::ThreadExecutor executor;
};

TEST_F(WebSocketTransportPeer, OpensEchoesBothKindsAndClosesWithoutAnEnding)
{
    auto [transport, events] = openAndWait(connection(plainPeer->url("/echo?x=1"), {}, {{"Sec-WebSocket-Protocol", "chat"}}));
    const auto opened = events->at<Opened>(0);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->details.size(), 3u);
    EXPECT_EQ(opened->details[0], "101 Switching Protocols");
    EXPECT_TRUE(opened->details[1].ends_with(" ms")) << opened->details[1];
    EXPECT_EQ(opened->details[2], "subprotocol chat");
    ASSERT_TRUE(opened->response);
    EXPECT_EQ(opened->response->status, 101);
    std::vector<std::string> names;
    for (const auto& header : opened->response->headers)
        names.push_back(header.name);
    EXPECT_EQ(names, (std::vector<std::string> {"Connection", "Sec-WebSocket-Accept", "Sec-WebSocket-Protocol", "Upgrade"}));

    send(*transport, ConnectionPayload::text("héllo"));
    send(*transport, ConnectionPayload::binary({0, 1, 255}));
    ASSERT_TRUE(events->waitFor(3));
    EXPECT_EQ(events->at<Received>(1)->payload, ConnectionPayload::text("héllo"));
    EXPECT_EQ(events->at<Received>(2)->payload, ConnectionPayload::binary({0, 1, 255}));

    close(*transport);
    EXPECT_EQ(sendError(*transport, ConnectionPayload::text("late")), "Not connected.");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(events->count(), 3u);   // no ending event after the caller's close
    EXPECT_EQ(lastClose(), "1000 ");
}

TEST_F(WebSocketTransportPeer, MessagesSentBeforeTheHandshakeEndsGoOutOnceOpen)
{
    auto transport = make();
    TransportEvents events(executor);
    transport->open(connection(plainPeer->url("/echo")), events.sink);
    send(*transport, ConnectionPayload::text("early"));
    ASSERT_TRUE(events.waitFor(2));
    ASSERT_TRUE(events.at<Opened>(0));
    EXPECT_EQ(events.at<Opened>(0)->details.size(), 2u);   // no subprotocol asked, none chosen
    EXPECT_EQ(events.at<Received>(1)->payload, ConnectionPayload::text("early"));
    close(*transport);
}

TEST_F(WebSocketTransportPeer, RefusedHandshakesCarryStatusHeadersAndTheProbedBody)
{
    struct Row {
        std::string path;
        int attempt;
        std::string text;
        bool final;
        std::optional<std::string> body;
    };
    const std::string page = "<html><body><h1>403 refused</h1></body></html>";
    const Row rows[] = {
        {"/refuse?status=403", 0, "The server refused the connection · 403 Forbidden", true, page},
        {"/refuse?status=403", 1, "The server refused the connection · 403 Forbidden", true, std::nullopt},   // no probe on a retry
        {"/redirect", 0, "The server answered with a redirect · 301 Moved Permanently", true, "moved"},       // not followed
        {"/refuse?status=408", 0, "The server refused the connection · 408 Request Timeout", false, std::nullopt},
        {"/refuse?status=429", 1, "The server refused the connection · 429 Too Many Requests", false, std::nullopt},
        {"/refuse?status=503", 1, "The server refused the connection · 503 Service Unavailable", false, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path + " attempt " + std::to_string(row.attempt));
        auto [transport, events] = openAndWait(connection(plainPeer->url(row.path), {}, {}, row.attempt));
        const auto failed = events->at<Failed>(0);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->text, row.text);
        EXPECT_EQ(failed->final, row.final);
        EXPECT_TRUE(failed->details.empty());
        ASSERT_TRUE(failed->response);
        if (row.path.starts_with("/refuse?status=403")) {
            EXPECT_EQ(failed->response->body, row.body);
            std::vector<std::string> names;
            for (const auto& header : failed->response->headers)
                names.push_back(header.name);
            EXPECT_EQ(names, (std::vector<std::string> {"Connection", "Content-Length", "Content-Type", "x-alpha", "X-Zeta"}));
        } else if (row.body) {
            EXPECT_EQ(failed->response->body, row.body);
        }
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(events->count(), 1u);
        close(*transport);
    }
}

TEST_F(WebSocketTransportPeer, LongRefusalBodiesAreCutOrCounted)
{
    auto [text, textEvents] = openAndWait(connection(plainPeer->url("/refuse?status=403&size=70000")));
    ASSERT_TRUE(textEvents->at<Failed>(0));
    EXPECT_EQ(textEvents->at<Failed>(0)->response->body, std::string(65536, 'a') + "\n…");
    auto [bytes, bytesEvents] = openAndWait(connection(plainPeer->url("/refuse?status=403&size=70000&binary=1")));
    ASSERT_TRUE(bytesEvents->at<Failed>(0));
    EXPECT_EQ(bytesEvents->at<Failed>(0)->response->body, "70000 bytes, not text");
}

TEST_F(WebSocketTransportPeer, CloseFramesGiveTheirCodeAndUTF8Reason)
{
    struct Row {
        std::string query;
        int code;
        std::optional<std::string> reason;
    };
    const Row rows[] = {
        {"code=1001&reason=going%20away", 1001, "going away"},
        {"code=4000&reason=caf%C3%A9", 4000, "café"},
        {"code=1001&hex=fffe41", 1001, std::nullopt},   // a reason that is not UTF-8 is left out
        {"code=1000", 1000, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.query);
        auto [transport, events] = openAndWait(connection(plainPeer->url("/close?" + row.query)));
        ASSERT_TRUE(events->waitFor(2));
        const auto closed = events->at<Closed>(1);
        ASSERT_TRUE(closed);
        EXPECT_EQ(closed->closure, (TransportClosure {row.code, row.reason, false, std::nullopt, {}}));
        close(*transport);
    }
}

TEST_F(WebSocketTransportPeer, AMessageAboveTheLimitEndsTheAttemptForGood)
{
    auto [fits, fitsEvents] = openAndWait(connection(plainPeer->url("/big?size=1048576"), {{"maxMessageSize", JSONValue(1.0)}}));
    ASSERT_TRUE(fitsEvents->waitFor(2));
    EXPECT_EQ(fitsEvents->at<Received>(1)->payload.binaryValue().size(), 1048576u);
    close(*fits);

    auto [tooBig, events] = openAndWait(connection(plainPeer->url("/big?size=1048577"), {{"maxMessageSize", JSONValue(1.0)}}));
    ASSERT_TRUE(events->waitFor(2));
    const auto failed = events->at<Failed>(1);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text, WebSocketTransport::tooLargeText(1));
    EXPECT_TRUE(failed->final);
    close(*tooBig);
}

TEST_F(WebSocketTransportPeer, APeerThatStopsAnsweringPingsIsLost)
{
    auto [answering, answeringEvents] = openAndWait(connection(plainPeer->url("/echo"), {{"pingInterval", JSONValue(0.5)}}));
    std::this_thread::sleep_for(1700ms);   // three pings, each answered
    EXPECT_EQ(answeringEvents->count(), 1u);
    close(*answering);

    auto [silent, events] = openAndWait(connection(plainPeer->url("/silent"), {{"pingInterval", JSONValue(0.5)}}));
    ASSERT_TRUE(events->waitFor(2));
    const auto closed = events->at<Closed>(1);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->closure, (TransportClosure {1006, "No answer to the ping within 0.5 s.", true, std::nullopt, {}}));
    close(*silent);
}

TEST_F(WebSocketTransportPeer, ADroppedSocketIsALossWithoutACloseFrame)
{
    auto [transport, events] = openAndWait(connection(plainPeer->url("/drop")));
    ASSERT_TRUE(events->waitFor(2));
    const auto closed = events->at<Closed>(1);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->closure,
              (TransportClosure {1006, "The server ended the connection without a close frame.", true, std::nullopt, {}}));
    close(*transport);
}

TEST_F(WebSocketTransportPeer, CloseGivesUpOnAServerThatNeverAnswers)
{
    auto [transport, events] = openAndWait(connection(plainPeer->url("/mute")));
    ASSERT_TRUE(events->at<Opened>(0));
    const auto start = std::chrono::steady_clock::now();
    close(*transport);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(events->count(), 1u);
}

TEST_F(WebSocketTransportPeer, CloseBeforeTheHandshakeEndsReportsNothing)
{
    auto transport = make();
    TransportEvents events(executor);
    transport->open(connection(plainPeer->url("/echo")), events.sink);
    close(*transport);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(events.count(), 0u);
    EXPECT_EQ(sendError(*transport, ConnectionPayload::text("x")), "Not connected.");
}

TEST_F(WebSocketTransportPeer, TheHandshakeCarriesTheClientsCookiesAndHeadersAndStoresNewCookies)
{
    // A cookie the HTTP client got from a plain request to the same host.
    ResolvedRequest request;
    request.method = "GET";
    request.url = "http://127.0.0.1:" + std::to_string(plainPeer->port) + "/set-cookie";
    KelvorPlatform::blockOn(executor, client.send(request));

    auto [transport, events] = openAndWait(
        connection(plainPeer->url("/headers"), {}, {{"X-Repeat", "one"}, {"X-Other", "o"}, {"X-Repeat", "two"}}));
    ASSERT_TRUE(events->waitFor(2));
    const auto raw = events->at<Received>(1)->payload.textValue();
    // Every header goes out; a repeated name keeps its values in order (Beast groups equal names).
    EXPECT_NE(raw.find(R"("X-Repeat","one","X-Repeat","two")"), std::string::npos) << raw;
    EXPECT_NE(raw.find(R"("X-Other","o")"), std::string::npos) << raw;
    EXPECT_NE(raw.find(R"("Cookie","fromhttp=1")"), std::string::npos) << raw;
    close(*transport);

    bool stored = false;
    for (const auto& cookie : client.cookies())
        stored = stored || (cookie.name == "fromws" && cookie.value == "2");
    EXPECT_TRUE(stored);
}

TEST_F(WebSocketTransportPeer, FailuresBeforeOpeningHaveTheirSentences)
{
    const auto closedPort = KtTest::freeLoopbackPort();
    struct Row {
        std::string url;
        std::string text;
    };
    const Row rows[] = {
        {"ws://127.0.0.1:" + std::to_string(closedPort) + "/", "Could not connect to the server: the connection was refused."},
        {plainPeer->url("/bad-accept"), "The server didn’t answer as a WebSocket server."},
        {plainPeer->url("/hangup"), "The connection was lost while the request was running."},
        {"ws://", "“ws://” is not a valid address."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        auto [transport, events] = openAndWait(connection(row.url));
        const auto failed = events->at<Failed>(0);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->text, row.text);
        EXPECT_FALSE(failed->final);
        EXPECT_FALSE(failed->response);
        EXPECT_EQ(sendError(*transport, ConnectionPayload::text("x")), "Not connected.");
        close(*transport);
    }
}

TEST_F(WebSocketTransportPeer, AHandshakeWithoutAnswerTimesOutFiveSecondsAfterTheSessionsTimeOut)
{
    auto transport = make();
    TransportEvents events(executor);
    auto resolved = connection(plainPeer->url("/hang"));
    resolved.settings.handshakeTimeout = 0.1;
    const auto start = std::chrono::steady_clock::now();
    transport->open(resolved, events.sink);
    ASSERT_TRUE(events.waitFor(1, 30s));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 5s);
    const auto failed = events.at<Failed>(0);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text, "The server didn’t answer in time.");
    EXPECT_FALSE(failed->final);
    close(*transport);
}

TEST_F(WebSocketTransportPeer, TLSVerificationRefusesASelfSignedServerUnlessTurnedOff)
{
    auto [verified, verifiedEvents] = openAndWait(connection(tlsPeer->url("/echo", true)));
    const auto failed = verifiedEvents->at<Failed>(0);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text, "The server’s certificate couldn’t be verified. You can turn off verification in Settings.");
    EXPECT_FALSE(failed->final);
    close(*verified);

    auto [trusting, events] = openAndWait(connection(tlsPeer->url("/echo", true), {}, {}, 0, false));
    ASSERT_TRUE(events->at<Opened>(0));
    send(*trusting, ConnectionPayload::text("secure"));
    ASSERT_TRUE(events->waitFor(2));
    EXPECT_EQ(events->at<Received>(1)->payload, ConnectionPayload::text("secure"));
    close(*trusting);
}

TEST_F(WebSocketTransportPeer, TLSRefusalIsProbedOverHTTPS)
{
    auto [transport, events] = openAndWait(connection(tlsPeer->url("/refuse?status=403", true), {}, {}, 0, false));
    const auto failed = events->at<Failed>(0);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text, "The server refused the connection · 403 Forbidden");
    ASSERT_TRUE(failed->response);
    EXPECT_EQ(failed->response->body, "<html><body><h1>403 refused</h1></body></html>");
    close(*transport);
}

} // namespace

// A whole session over the real transport: sends go into the transport's write queue while
// echoes pour in, and the log keeps both streams in order.
TEST_F(WebSocketTransportPeer, ASessionKeepsMessageOrderWhileSendsAndReceivesInterleave)
{
    constexpr int total = 3000;
    constexpr int firstBurst = 300;
    const auto numbered = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "m-%05d", i);
        return std::string(text);
    };
    std::shared_ptr<ConnectionSession> session;
    int sent = 0;
    std::promise<void> done;
    executor.post([&] {
        session = ConnectionSession::make(executor, [this](Connection::Kind) { return make(); });
        const auto sendNext = [&] {
            if (sent < total)
                EXPECT_TRUE(session->send(ConnectionPayload::text(numbered(sent++))));
        };
        session->stateChanged.connect([&, sendNext] {
            if (session->isOpen())
                for (int i = 0; i < firstBurst; ++i)
                    sendNext();
            else if (!session->isActive())
                done.set_value();
        });
        // Each echo sends one more, so sends and receives keep crossing on the wire (the
        // session tells of received messages once per burst).
        session->receivedChanged.connect([&, sendNext] {
            while (sent < total && sent < firstBurst + session->received())
                sendNext();
            if (session->received() == total)
                done.set_value();
        });
        session->connect(connection(plainPeer->url("/echo")));
    });
    ASSERT_EQ(done.get_future().wait_for(120s), std::future_status::ready);

    std::promise<void> checked;
    executor.post([&] {
        EXPECT_EQ(session->sent(), total);
        EXPECT_EQ(session->received(), total);
        int nextSent = 0;
        int nextReceived = 0;
        for (const auto& entry : session->log().entries) {
            EXPECT_NE(entry.kind, LogEntry::Kind::error) << entry.text;
            if (entry.kind == LogEntry::Kind::sent)
                EXPECT_EQ(entry.text, numbered(nextSent++));
            if (entry.kind == LogEntry::Kind::received) {
                EXPECT_EQ(entry.text, numbered(nextReceived++));
                EXPECT_LE(nextReceived, nextSent);   // no echo before its message
            }
        }
        EXPECT_EQ(nextSent, total);
        EXPECT_EQ(nextReceived, total);
        session->stateChanged.disconnect_all_slots();
        session->receivedChanged.disconnect_all_slots();
        session->disconnect();
        session.reset();
        checked.set_value();
    });
    checked.get_future().wait();
}

// Payloads a WebSocket can't carry, queued by the session, come back as its error lines.
TEST_F(WebSocketTransportPeer, QueuedPayloadsItCantCarryAreReportedWithTheirSentence)
{
    auto [transport, events] = openAndWait(connection(plainPeer->url("/echo")));
    transport->queue(ConnectionPayload::text("before"), 1);
    transport->queue(ConnectionPayload::publish(MQTTPublish("t", {}, 0, false)), 2);
    transport->queue(ConnectionPayload::text("after"), 3);
    ASSERT_TRUE(events->waitFor(4));
    std::vector<TransportEvent::Sent::Outcome> outcomes;
    std::vector<ConnectionPayload> echoes;
    for (auto& event : events->events()) {
        if (auto* sent = std::get_if<TransportEvent::Sent>(&event.value))
            outcomes.insert(outcomes.end(), sent->outcomes.begin(), sent->outcomes.end());
        else if (auto* received = std::get_if<Received>(&event.value))
            echoes.push_back(received->payload);
    }
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].ticket, 2u);
    EXPECT_EQ(outcomes[0].error, "Only MQTT connections publish to topics.");
    EXPECT_EQ(echoes, (std::vector {ConnectionPayload::text("before"), ConnectionPayload::text("after")}));
    close(*transport);
    transport->queue(ConnectionPayload::text("late"), 4);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(events->count(), 4u);   // after the caller's close nothing more is reported
}
