// The Socket.IO transport against the npm socket.io 4 server on loopback.
#include "SocketIOTransportSupport.h"

#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/transports/SocketIOTransport.h>
#include <platform/IoRuntime.h>
#include <tests/support/PeerProcess.h>
#include <tests/support/TestCertificate.h>

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>

#include <cstdlib>
#include <thread>

using namespace TrevixKit;
using namespace SocketIOTesting;
using namespace std::chrono_literals;

namespace {

// One socket.io server process in a mode of tests/peers/socketio-server.js.
class SocketIOServer {
public:
    // Takes the port before starting the process, because the script receives it as an argument,
    // then blocks until that port answers or the wait gives up. The outcome is kept in m_ready, as
    // gtest's ASSERT macros can't be used in a constructor; each test asserts ready() before it
    // connects.
    explicit SocketIOServer(const std::string& mode, bool tls = false) : m_port(KtTest::freeLoopbackPort())
    {
        // The order is fixed: script, port, mode, then the optional --tls with certificate and
        // key. Port 40123 in mode "default" gives: node .../socketio-server.js 40123 default.
        std::vector<std::string> arguments {"node", std::string(KT_SOURCE_DIR) + "/tests/peers/socketio-server.js",
                                            std::to_string(m_port), mode};
        if (tls) {
            const auto& certificate = KtTest::TestCertificate::shared();
            arguments.insert(arguments.end(), {"--tls", certificate.certificateFile, certificate.keyFile});
        }
        m_process = std::make_unique<KtTest::PeerProcess>(arguments);
        m_ready = m_process->waitForPort(m_port);
        m_scheme = tls ? "https" : "http";
    }
    bool ready() const { return m_ready; }
    std::string url(const std::string& path = "/") const
    {
        return m_scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    unsigned short m_port;
    // Tests hold the server as a local of the test body, so it is destroyed before TearDown()
    // closes the transport.
    std::unique_ptr<KtTest::PeerProcess> m_process;
    bool m_ready = false;
    std::string m_scheme;
};

// Holds one transport at a time but one recorder for the whole test. A test that opens several
// times reads all openings from the same queue, so an event left unread by one is taken for the
// first event of the next.
class SocketIOTransportPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!KtTest::programExists("node")) {
            // A missing node fails the run under CI, where a skip could go unnoticed, and skips
            // elsewhere.
            if (KtTest::underCI())
                FAIL() << "node is not installed";
            GTEST_SKIP() << "node is not installed";
        }
    }
    void TearDown() override
    {
        // Null when the test was skipped or stopped before opening. Tests that closed the
        // transport themselves get a second close() here, so close() has to bear being repeated.
        if (transport)
            runner.run(transport->close());
    }

    // Callers change the returned value (headers, attempt, verifyTLS, payload) before opening. The
    // handshake path is separate from the URL's path.
    static ResolvedConnection connection(std::string url, std::string path = "/socket.io/")
    {
        ResolvedConnection resolved(Connection::Kind::socketio, std::move(url), {}, ConnectionSettings());
        resolved.handshakePath = std::move(path);
        return resolved;
    }

    // Opens with the scripted WebSocket, which then fails as told.
    std::optional<Failed> failedOpening(ResolvedConnection resolved, TransportEvent webSocketFailure)
    {
        carrier = std::make_shared<ScriptedCarrier>();
        // The factory captures its own copy of the pointer, so the transport gets the very carrier
        // the test scripts, and a later call that replaces the member doesn't affect it.
        transport = std::make_shared<SocketIOTransport>(runtime, client, [carrier = carrier] { return carrier; });
        transport->open(std::move(resolved), events.sink());
        // The carrier has no sink until the transport opens it, so a failure must not be pushed
        // earlier.
        if (!carrier->waitOpened())
            return std::nullopt;
        carrier->push(std::move(webSocketFailure));
        // The limit is generous because the transport may make a polling request before it
        // reports. An event of another kind is consumed as well and gives none.
        return as<Failed>(events.next(10s));
    }

    // The number of Engine.IO sessions the server holds, once it stops changing towards `expected`.
    int serverSessions(const SocketIOServer& server, int expected)
    {
        int clients = -1;
        for (int i = 0; i < 40; ++i) {
            ResolvedRequest request;
            request.method = "GET";
            request.url = server.url("/stats");
            const auto response = runner.run(client.send(request));
            const std::string body = response.bodyText();
            // Reads the number after the first colon; atoi stops at the first character that is no
            // digit. A body shaped like {"n":2} leaves "2}" and gives 2.
            clients = std::atoi(body.substr(body.find(':') + 1).c_str());
            if (clients == expected)
                break;
            std::this_thread::sleep_for(50ms);
        }
        return clients;
    }

    // The failure the scripted WebSocket ends with. When the transport explains it, this text
    // moves to the front of the details; when it doesn't, text and details come through unchanged.
    static TransportEvent webSocketFailure(std::optional<HandshakeResponse> response = std::nullopt)
    {
        return TransportEvent::failed("Could not connect to the server.", {"Connection refused"}, std::move(response), false);
    }

    // Members are destroyed in reverse order, so the fixture lets go of the transport first and of
    // the runtime last. Keep runtime and client above whatever is built from them.
    KelvorPlatform::IoRuntime runtime;
    HTTPClient client;
    std::shared_ptr<ScriptedCarrier> carrier;
    EventRecorder events;
    TaskRunner runner;
    std::shared_ptr<SocketIOTransport> transport;
};

// ---- Explaining a failed first opening through HTTP long-polling -------------------------------

TEST_F(SocketIOTransportPeerTest, AServerThatAnswersPollingPointsAtAProxyAndItsSessionIsClosed)
{
    SocketIOServer server("default");
    ASSERT_TRUE(server.ready());
    // Only the WebSocket is scripted. The polling request that looks for an explanation goes to
    // the real server.
    auto failed = failedOpening(connection(server.url()), webSocketFailure());
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text, "The Socket.IO server answers at /socket.io/, but the WebSocket connection didn\u2019t open. "
                            "A proxy may be blocking WebSockets.");
    EXPECT_EQ(failed->details, (std::vector<std::string> {"Could not connect to the server.", "Connection refused"}));
    EXPECT_FALSE(failed->final);
    EXPECT_EQ(serverSessions(server, 0), 0);   // the polling session it opened was closed again
}

TEST_F(SocketIOTransportPeerTest, APollingOnlyServerIsExplainedFromACodeZeroRefusal)
{
    SocketIOServer server("polling");
    ASSERT_TRUE(server.ready());
    // The number 0 in "code" together with status 400 is what lets a refusal through to the
    // explanation. Other answers are reported as they are, see
    // RefusalsWithAnotherAnswerAndReconnectTriesAreNotExplained.
    const HandshakeResponse refusal {400, {}, R"({"code":0,"message":"Transport unknown"})"};
    auto failed = failedOpening(connection(server.url()), webSocketFailure(refusal));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text, "This server only accepts HTTP long-polling, which this version can\u2019t use. Allow the "
                            "websocket transport on the server.");
    EXPECT_EQ(failed->details.front(), "Could not connect to the server.");
    // The explanation replaces the text only; the WebSocket's own response stays attached.
    EXPECT_EQ(failed->response, refusal);
    EXPECT_EQ(serverSessions(server, 0), 0);
}

TEST_F(SocketIOTransportPeerTest, ThePollingRequestCarriesTheConnectionsHeaders)
{
    SocketIOServer server("guarded");
    ASSERT_TRUE(server.ready());
    auto refused = failedOpening(connection(server.url()), webSocketFailure());
    ASSERT_TRUE(refused);
    // The server's message and its status are both taken from the answer to the polling request,
    // as the scripted failure carries no response.
    EXPECT_EQ(refused->text, "The server refused the handshake: Missing key (HTTP 403).");

    auto resolved = connection(server.url());
    // The header is the only difference from the refused opening, so the changed answer shows that
    // it reached the polling request.
    resolved.headers = {{"X-Key", "k1"}};
    auto admitted = failedOpening(resolved, webSocketFailure());
    ASSERT_TRUE(admitted);
    EXPECT_TRUE(admitted->text.starts_with("The Socket.IO server answers at /socket.io/")) << admitted->text;
}

TEST_F(SocketIOTransportPeerTest, NoSocketIOServerAtThePath)
{
    SocketIOServer server("default");
    ASSERT_TRUE(server.ready());
    struct Case {
        std::string path;
        std::string text;
    };
    // "/nothing" is given without its closing slash and reported as "/nothing/", so the transport
    // completes the path. The status is named for the 502 but left out in the first case.
    const Case cases[] = {
        {"/nothing", "No Socket.IO server at /nothing/ on this address. Check the address and Handshake path in Settings."},
        {"/gateway/", "No Socket.IO server at /gateway/ on this address (HTTP 502). Check the address and Handshake path in "
                      "Settings."},
    };
    for (const auto& c : cases) {
        auto failed = failedOpening(connection(server.url(), c.path), webSocketFailure());
        ASSERT_TRUE(failed) << c.path;
        EXPECT_EQ(failed->text, c.text);
        // Ends this case's transport before the next one opens on the shared recorder.
        runner.run(transport->close());
    }
}

TEST_F(SocketIOTransportPeerTest, RefusalsWithAnotherAnswerAndReconnectTriesAreNotExplained)
{
    SocketIOServer server("default");
    ASSERT_TRUE(server.ready());
    struct Case {
        std::optional<HandshakeResponse> response;
        int attempt;
    };
    // Each case misses one condition for an explanation: a status other than 400, a code other
    // than 0, a code that is the string "0" and not the number, and an attempt after the first.
    const Case cases[] = {
        {HandshakeResponse {403, {}, "Forbidden"}, 0},
        {HandshakeResponse {400, {}, R"({"code":3,"message":"Bad request"})"}, 0},
        {HandshakeResponse {400, {}, R"({"code":"0"})"}, 0},
        {std::nullopt, 1},
    };
    for (const auto& c : cases) {
        auto resolved = connection(server.url());
        resolved.attempt = c.attempt;
        auto failed = failedOpening(resolved, webSocketFailure(c.response));
        ASSERT_TRUE(failed);
        // Passed on untouched: the text is still the WebSocket's own, so the details don't repeat
        // it.
        EXPECT_EQ(failed->text, "Could not connect to the server.");
        EXPECT_EQ(failed->details, std::vector<std::string> {"Connection refused"});
        EXPECT_EQ(failed->response, c.response);
        runner.run(transport->close());
    }
    EXPECT_EQ(serverSessions(server, 0), 0);   // no polling request was made
}

TEST_F(SocketIOTransportPeerTest, TheCertificateSwitchAppliesToThePollingRequest)
{
    SocketIOServer server("default", true);
    ASSERT_TRUE(server.ready());
    // With verification on, the polling request fails on the certificate too. There is then
    // nothing to explain with, and the WebSocket's failure stands.
    auto verified = failedOpening(connection(server.url()), webSocketFailure());
    ASSERT_TRUE(verified);
    EXPECT_EQ(verified->text, "Could not connect to the server.");   // the test certificate is not trusted

    auto resolved = connection(server.url());
    resolved.settings.verifyTLS = false;
    auto unverified = failedOpening(resolved, webSocketFailure());
    ASSERT_TRUE(unverified);
    EXPECT_TRUE(unverified->text.starts_with("The Socket.IO server answers at /socket.io/")) << unverified->text;
}

TEST_F(SocketIOTransportPeerTest, ClosingDuringTheExplanationEndsTheStreamQuietly)
{
    // A server that accepts connections and never answers.
    boost::asio::io_context context;
    // Port 0 lets the system choose a free port. The acceptor listens from its construction on, so
    // the system completes incoming connections although accept() is never called, and the request
    // hangs waiting for an answer.
    boost::asio::ip::tcp::acceptor silent(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const auto port = silent.local_endpoint().port();
    carrier = std::make_shared<ScriptedCarrier>();
    transport = std::make_shared<SocketIOTransport>(runtime, client, [carrier = carrier] { return carrier; });
    transport->open(connection("http://127.0.0.1:" + std::to_string(port) + "/"), events.sink());
    ASSERT_TRUE(carrier->waitOpened());
    carrier->push(webSocketFailure());
    std::this_thread::sleep_for(200ms);   // the polling request is waiting for its answer
    // The close must come before the listener goes away: the request's failure has to reach a
    // transport that is already closed.
    runner.run(transport->close());
    silent.close();                       // the request now fails at once
    // Neither the request's failure nor the close itself may produce an event.
    EXPECT_TRUE(events.staysQuiet(500ms));
}

// ---- Over the real WebSocket -------------------------------------------------------------------

class SocketIOTransportLiveTest : public SocketIOTransportPeerTest {
protected:
    // Without a carrier factory the transport makes its own WebSocket. The first event is returned
    // whatever its kind, so callers expecting a refusal can read it as Failed.
    std::optional<TransportEvent> openLive(ResolvedConnection resolved)
    {
        transport = std::make_shared<SocketIOTransport>(runtime, client);
        transport->open(std::move(resolved), events.sink());
        return events.next(10s);
    }
    // Opens and reads the server's "handshake" event that follows the opening.
    std::optional<Opened> connectLive(ResolvedConnection resolved, std::string* handshake = nullptr)
    {
        auto opened = as<Opened>(openLive(std::move(resolved)));
        if (!opened)
            return std::nullopt;
        // The greeting must be taken off the queue here, or the test's next nextReceived() would
        // return it in place of the answer it waits for.
        auto greeting = as<Received>(events.next());
        if (!greeting || greeting->label != MessageLabel::event("handshake"))
            return std::nullopt;
        if (handshake)
            *handshake = greeting->payload.textValue();
        return opened;
    }
    // Waits until the send has finished; a send that fails throws out of run() and so fails the
    // test. The timeout is in seconds: 0.1 is reported as 100 ms. Without one, no acknowledgement
    // is asked for.
    void emit(std::string event, std::vector<SocketIOArgument> arguments, std::optional<double> ackTimeout = {})
    {
        runner.run(transport->send(ConnectionPayload::event(SocketIOEmit {std::move(event), std::move(arguments), ackTimeout})));
    }
    std::optional<Received> nextReceived() { return as<Received>(events.next()); }
};

TEST_F(SocketIOTransportLiveTest, ConnectsWithTheHandshakePayload)
{
    SocketIOServer server("default");
    ASSERT_TRUE(server.ready());
    auto resolved = connection(server.url());
    resolved.handshakePayload = R"({"token":"abc"})";
    std::string handshake;
    auto opened = connectLive(resolved, &handshake);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->details.size(), 5u);
    EXPECT_EQ(opened->details[0], "101 Switching Protocols");
    EXPECT_TRUE(opened->details[1].ends_with(" ms"));
    EXPECT_EQ(opened->details[2], "Engine.IO 4 over WebSocket");
    // "sid " is four characters long, so a greater size means that an id follows.
    EXPECT_TRUE(opened->details[3].starts_with("sid ") && opened->details[3].size() > 4);
    EXPECT_EQ(opened->details[4], "ping every 25 s");
    ASSERT_TRUE(opened->response);
    EXPECT_EQ(opened->response->status, 101);
    // The server sends back the payload it received as the event's only argument, and arguments
    // are shown as one JSON array, hence the outer brackets.
    EXPECT_EQ(handshake, R"([{"token":"abc"}])");
}

TEST_F(SocketIOTransportLiveTest, EventsAcknowledgementsAndBinaryAttachments)
{
    SocketIOServer server("default");
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(connectLive(connection(server.url())));

    // Asking for an acknowledgement makes the server answer twice: first the echoed event, then
    // the ack. The reads below depend on that order.
    emit("echo", {SocketIOArgument::makeJSON("1"), SocketIOArgument::makeJSON("\"two\"")}, 5.0);
    auto echoed = nextReceived();
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->label, MessageLabel::event("echo"));
    EXPECT_EQ(echoed->payload, ConnectionPayload::text(R"([1,"two"])"));
    EXPECT_TRUE(echoed->details.empty());
    auto ack = nextReceived();
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->label, MessageLabel::ack("echo"));
    EXPECT_EQ(ack->payload, ConnectionPayload::text(R"([1,"two"])"));
    ASSERT_EQ(ack->details.size(), 1u);
    // The measured time differs from run to run, so only the start is compared.
    EXPECT_TRUE(ack->details[0].starts_with("Ack after ")) << ack->details[0];

    emit("echo", {SocketIOArgument::makeBinary({1, 2, 3})}, 5.0);
    auto binaryEcho = nextReceived();
    ASSERT_TRUE(binaryEcho);
    // An attachment is shown in its argument's place as a JSON string with its length and bytes in
    // hex.
    EXPECT_EQ(binaryEcho->payload, ConnectionPayload::text(R"(["<3 bytes: 01 02 03>"])"));
    auto binaryAck = nextReceived();
    ASSERT_TRUE(binaryAck);
    EXPECT_EQ(binaryAck->label, MessageLabel::ack("echo"));
    EXPECT_EQ(binaryAck->payload, ConnectionPayload::text(R"(["<3 bytes: 01 02 03>"])"));

    emit("bytes", {});
    auto bytes = nextReceived();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->label, MessageLabel::event("bytes"));
    EXPECT_EQ(bytes->payload, ConnectionPayload::text(R"(["<3 bytes: 01 02 03>",{"n":1}])"));
    // The text frame as it travels: 4 is an Engine.IO message, 5 a Socket.IO binary event, and
    // "1-" announces one attachment. The reported size covers both frames: 51 bytes of text plus
    // the 3 attached bytes give 54.
    const std::string frame = R"(451-["bytes",{"_placeholder":true,"num":0},{"n":1}])";
    EXPECT_EQ(bytes->size, static_cast<std::int64_t>(frame.size() + 3));
}

// Emits queued without a task each reach the server in order, attachments and acknowledgement
// waits included; what can't be sent comes back as its ticket's sentence, and after the
// caller's close nothing more is reported.
TEST_F(SocketIOTransportLiveTest, QueuedEmitsKeepTheirOrderAndRefusalsComeBackWithTheirTicket)
{
    SocketIOServer server("default");
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(connectLive(connection(server.url())));
    ASSERT_TRUE(transport->queuesSends());
    constexpr int count = 100;
    // Multiples of 7 carry an attachment, which puts a binary frame behind the text frame. An emit
    // that slipped in between the two would break the sequence.
    const auto arguments = [](int i) {
        std::vector<SocketIOArgument> list {SocketIOArgument::makeJSON(std::to_string(i))};
        if (i % 7 == 0)
            list.push_back(SocketIOArgument::makeBinary({1, 2, 3}));
        return list;
    };
    for (int i = 0; i < count; ++i) {
        // Refused between emits 49 and 50, which must not disturb its neighbours. Ticket 999 lies
        // outside the 0 to 99 used by the emits.
        if (i == 50)
            transport->queue(ConnectionPayload::text("not an event"), 999);
        // Every tenth emit asks for an acknowledgement: 0, 10 up to 90, so ten in all, the count /
        // 10 the loop below waits for. Emits 0 and 70 have an attachment as well.
        transport->queue(ConnectionPayload::event(SocketIOEmit {"echo", arguments(i), i % 10 == 0 ? std::optional(5.0) : std::nullopt}),
                         static_cast<std::uint64_t>(i));
    }
    int nextEcho = 0;
    int acks = 0;
    std::vector<TransportEvent::Sent::Outcome> outcomes;
    // Echoes, acks and send outcomes share one stream and may interleave. Only the echoes are held
    // to an order; acks are counted and outcomes collected.
    while (nextEcho < count || acks < count / 10) {
        auto event = events.next(20s);
        ASSERT_TRUE(event) << nextEcho << " echoes, " << acks << " acks";
        if (auto* sent = std::get_if<TransportEvent::Sent>(&event->value)) {
            outcomes.insert(outcomes.end(), sent->outcomes.begin(), sent->outcomes.end());
            continue;
        }
        auto* received = std::get_if<Received>(&event->value);
        ASSERT_TRUE(received);
        if (received->label == MessageLabel::ack("echo")) {
            ++acks;
            continue;
        }
        ASSERT_EQ(received->label, MessageLabel::event("echo"));
        // Echo 7 must read [7,"<3 bytes: 01 02 03>"] and echo 8 must read [8].
        const std::string expected = nextEcho % 7 == 0 ? "[" + std::to_string(nextEcho) + R"(,"<3 bytes: 01 02 03>"])"
                                                       : "[" + std::to_string(nextEcho) + "]";
        ASSERT_EQ(received->payload, ConnectionPayload::text(expected));
        ++nextEcho;
    }
    // The refused payload is the only outcome reported; the hundred emits that were sent add none.
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].ticket, 999u);
    EXPECT_EQ(outcomes[0].error, "Socket.IO sends events: choose an event and its arguments.");

    runner.run(transport->close());
    transport->queue(ConnectionPayload::event(SocketIOEmit {"echo", arguments(1), 5.0}), 1000);
    EXPECT_TRUE(events.staysQuiet(300ms));
}

TEST_F(SocketIOTransportLiveTest, LateAcknowledgementAndTheServerAskingForOne)
{
    SocketIOServer server("default");
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(connectLive(connection(server.url())));

    // The wait of 0.1 s ends before the server answers, so the note comes first and the
    // acknowledgement after it.
    emit("late", {SocketIOArgument::makeJSON("400")}, 0.1);
    auto note = as<Note>(events.next());
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text, "No Ack for \u201Clate\u201D within 100 ms");
    auto late = nextReceived();
    ASSERT_TRUE(late);
    // The late answer still carries its event's name, so the transport has to remember the emit
    // after its wait has ended.
    EXPECT_EQ(late->label, MessageLabel::ack("late"));
    EXPECT_EQ(late->payload, ConnectionPayload::text(R"(["late"])"));
    EXPECT_EQ(late->details, std::vector<std::string> {"Arrived after the wait ended"});

    emit("ask", {});
    auto question = nextReceived();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->label, MessageLabel::event("question"));
    EXPECT_EQ(question->payload, ConnectionPayload::text(R"(["ready?"])"));
    // The detail shows that the server expects an answer. The id is not compared.
    ASSERT_EQ(question->details.size(), 1u);
    EXPECT_TRUE(question->details[0].starts_with("The server asks for an Ack (id ")) << question->details[0];
}

TEST_F(SocketIOTransportLiveTest, NamespacesAcceptedAndRefused)
{
    SocketIOServer server("default");
    ASSERT_TRUE(server.ready());
    struct Case {
        std::string path;
        std::optional<std::string> payload;
        std::optional<std::string> refusal;   // none: accepted
        std::vector<std::string> details;
    };
    // "/admin" appears with and without its token, so the payload alone decides. Data sent along
    // with a refusal becomes a detail that starts with "data: ".
    const Case cases[] = {
        {"/chat", std::nullopt, std::nullopt, {}},
        {"/admin", R"({"token":"secret"})", std::nullopt, {}},
        {"/admin", std::nullopt, "The server refused the namespace \u201C/admin\u201D: Not authorized", {R"(data: {"need":"token"})"}},
        {"/refuse", std::nullopt, "The server refused the namespace \u201C/refuse\u201D: Closed for repairs", {}},
        // The server's override shows as a mark: it can't turn its words or ours around.
        {"/refuse-reversed", std::nullopt,
         "The server refused the namespace \u201C/refuse-reversed\u201D: Closed \\u202Erof sriaper", {}},
    };
    for (const auto& c : cases) {
        // The URL's path selects the namespace, while the handshake path stays /socket.io/.
        auto resolved = connection(server.url(c.path));
        resolved.handshakePayload = c.payload;
        if (!c.refusal) {
            EXPECT_TRUE(connectLive(resolved)) << c.path;
            emit("echo", {SocketIOArgument::makeJSON("7")});
            auto echoed = nextReceived();
            ASSERT_TRUE(echoed) << c.path;
            EXPECT_EQ(echoed->payload, ConnectionPayload::text("[7]"));
        } else {
            auto failed = as<Failed>(openLive(resolved));
            ASSERT_TRUE(failed) << c.path;
            EXPECT_EQ(failed->text, *c.refusal);
            EXPECT_EQ(failed->details, c.details);
            // A refused namespace is final, unlike the WebSocket failures above that a proxy might
            // explain.
            EXPECT_TRUE(failed->final);
        }
        runner.run(transport->close());
    }
    // Covers all five cases at once: the refused connections must leave no session behind either.
    EXPECT_EQ(serverSessions(server, 0), 0);
}

TEST_F(SocketIOTransportLiveTest, TheServerDisconnectsOrDropsTheConnection)
{
    SocketIOServer server("default");
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(connectLive(connection(server.url())));
    emit("kick", {});
    auto kicked = as<Closed>(events.next());
    ASSERT_TRUE(kicked);
    EXPECT_EQ(kicked->closure.reason, "The server disconnected this client.");
    // A disconnect the server asked for is not a lost connection and has a reason. The "drop"
    // below ends the connection without one being announced and counts as lost.
    EXPECT_FALSE(kicked->closure.lost);
    runner.run(transport->close());

    ASSERT_TRUE(connectLive(connection(server.url())));
    emit("drop", {});
    auto dropped = as<Closed>(events.next());
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(dropped->closure.lost);
}

TEST_F(SocketIOTransportLiveTest, AnsweredPingsKeepTheConnection)
{
    SocketIOServer server("heartbeat");
    ASSERT_TRUE(server.ready());
    auto opened = connectLive(connection(server.url()));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->details.back(), "ping every 300 ms");
    // The server gives up on a client that does not answer within 600 ms.
    EXPECT_TRUE(events.staysQuiet(1500ms));
    emit("echo", {SocketIOArgument::makeJSON("1")});
    auto echoed = nextReceived();
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->payload, ConnectionPayload::text("[1]"));
}

TEST_F(SocketIOTransportLiveTest, MessagesAboveTheServersLimitAreRefused)
{
    SocketIOServer server("maxpayload");
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(connectLive(connection(server.url())));
    // The frame 42["echo","x..."] adds 13 bytes to the letters: 2000 of them make 2013, above the
    // limit of 1,000, while the 900 below make 913 and pass. The second emit also shows that a
    // refusal leaves the connection usable.
    const auto failure = runner.failure(transport->send(
        ConnectionPayload::event(SocketIOEmit {"echo", {SocketIOArgument::makeJSON("\"" + std::string(2000, 'x') + "\"")}, {}})));
    EXPECT_EQ(failure, "This message is larger than the server accepts (1,000 bytes per frame).");
    emit("echo", {SocketIOArgument::makeJSON("\"" + std::string(900, 'x') + "\"")});
    auto echoed = nextReceived();
    ASSERT_TRUE(echoed);
}

TEST_F(SocketIOTransportLiveTest, ClosingLeavesTheServerWithoutTheSession)
{
    SocketIOServer server("default");
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(connectLive(connection(server.url())));
    // Seeing the session counted first gives the later 0 its meaning.
    EXPECT_EQ(serverSessions(server, 1), 1);
    runner.run(transport->close());
    EXPECT_EQ(serverSessions(server, 0), 0);
    // A close the caller asked for is not reported as a Closed event.
    EXPECT_TRUE(events.staysQuiet(200ms));
}

TEST_F(SocketIOTransportLiveTest, TLSWithAndWithoutVerification)
{
    SocketIOServer server("default", true);
    ASSERT_TRUE(server.ready());
    auto resolved = connection(server.url());
    resolved.settings.verifyTLS = false;
    auto opened = connectLive(resolved);
    ASSERT_TRUE(opened);
    runner.run(transport->close());

    // Verification is on again, as connection() starts from default settings.
    auto refused = as<Failed>(openLive(connection(server.url())));
    ASSERT_TRUE(refused);   // the test certificate is not trusted, for the polling request either
    EXPECT_FALSE(refused->text.starts_with("The Socket.IO server answers")) << refused->text;
}

TEST_F(SocketIOTransportLiveTest, ARefusedWebSocketIsExplainedAndHeadersReachIt)
{
    SocketIOServer polling("polling");
    ASSERT_TRUE(polling.ready());
    auto failed = as<Failed>(openLive(connection(polling.url())));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text, "This server only accepts HTTP long-polling, which this version can\u2019t use. Allow the "
                            "websocket transport on the server.");
    // The response comes from the real WebSocket handshake here and is kept beside the
    // explanation.
    ASSERT_TRUE(failed->response);
    EXPECT_EQ(failed->response->status, 400);
    EXPECT_FALSE(failed->details.empty());
    runner.run(transport->close());

    SocketIOServer guarded("guarded");
    ASSERT_TRUE(guarded.ready());
    auto resolved = connection(guarded.url());
    // The header travels with the WebSocket handshake itself this time; the guarded server admits
    // the connection only with it.
    resolved.headers = {{"X-Key", "k1"}};
    EXPECT_TRUE(connectLive(resolved));
}

} // namespace
