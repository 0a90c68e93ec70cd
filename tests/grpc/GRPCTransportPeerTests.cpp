// The gRPC transport against the npm gRPC server (tests/peers/grpc-server.js) on loopback.
#include "GRPCTestPeer.h"

#include <grpc/GRPCTransport.h>

#include <TrevixKit/connections/ConnectionSession.h>
#include <platform/ThreadExecutor.h>
#include <tests/TrevixKit/transports/WebSocketTestEvents.h>
#include <tests/support/HTTPTestServer.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <thread>

using namespace TrevixKit;
using namespace std::chrono_literals;
using KtTest::GRPCPeer;
using TrevixGRPC::GRPCTransport;
using KtTest::TransportEvents;
using Opened = TransportEvent::Opened;
using Received = TransportEvent::Received;
using Metadata = TransportEvent::Metadata;
using Closed = TransportEvent::Closed;
using Failed = TransportEvent::Failed;

namespace {

// Shares three servers between the tests: one plain, one with TLS, one that also wants a client
// certificate. Each test opens its own transports against them, and gets its own executor, since
// that is an ordinary member and GoogleTest makes a new fixture object for each test.
class GRPCTransportPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!GRPCPeer::available())
            return;
        plain = std::make_unique<GRPCPeer>("both", GRPCPeer::Security::plain);
        tls = std::make_unique<GRPCPeer>("both", GRPCPeer::Security::tls);
        mutual = std::make_unique<GRPCPeer>("none", GRPCPeer::Security::mutualTLS);
    }
    static void TearDownTestSuite()
    {
        plain.reset();
        tls.reset();
        mutual.reset();
    }
    void SetUp() override
    {
        // plain is null only when SetUpTestSuite found the programs missing, and then tls and
        // mutual are null too.
        if (!plain) {
            if (KtTest::underCI())
                FAIL() << "node, openssl and the npm gRPC packages are needed (scripts/setup.sh)";
            GTEST_SKIP() << "node or the npm gRPC packages are missing";
        }
    }

    // Builds a call to a method of peer.Echo. The deadline is in seconds: 0.25 shows up as 250 ms
    // in the status text, and 0 means no limit.
    static GRPCCall call(std::string method, GRPCCallKind kind, std::optional<std::string> request, double deadline = 10)
    {
        GRPCCall call;
        call.path = "/peer.Echo/" + method;
        call.kind = kind;
        // The message carries both its encoded bytes and the JSON they came from. Without a
        // request the call opens with nothing to send, as the streaming tests need when they send
        // each message themselves.
        if (request)
            call.request = GRPCMessage {KtTest::note(*request), *request};
        call.responses = KtTest::noteReader();
        call.deadline = deadline;
        return call;
    }
    // A missing call is allowed here, so that a test can see the transport refuse it. Certificates
    // are verified unless a test turns that off.
    static ResolvedConnection resolved(std::string address, std::optional<GRPCCall> call, std::vector<HTTPHeader> headers = {},
                                       bool verifyTLS = true)
    {
        ResolvedConnection connection(Connection::Kind::grpc, std::move(address), std::move(headers),
                                      ConnectionSettings({{"verifyTLS", JSONValue(verifyTLS)}}));
        connection.grpc = std::move(call);
        return connection;
    }

    // One call: its transport and the events it reports. A test may hold several at once, because
    // each has a transport and an event list of its own.
    struct Run {
        std::shared_ptr<GRPCTransport> transport = std::make_shared<GRPCTransport>();
        std::unique_ptr<TransportEvents> events;
    };
    // Returns as soon as the call is started, without waiting for an event. Callers wait with
    // waitFor for a number of events, or with waitForEnd for the last one.
    Run open(ResolvedConnection connection)
    {
        Run run;
        run.events = std::make_unique<TransportEvents>(executor);
        run.transport->open(std::move(connection), run.events->sink);
        return run;
    }
    // Waits for the closed or failed event that ends the call.
    static bool waitForEnd(const TransportEvents& events, std::chrono::seconds limit = 20s)
    {
        // The limit covers the whole wait: each round passes on only the time that is left, so a
        // long stream of events can't extend it.
        const auto until = std::chrono::steady_clock::now() + limit;
        auto& mutableEvents = const_cast<TransportEvents&>(events);
        // Looks at the events one by one in the order they came: once there are at least seen of
        // them, the one at index seen - 1 is checked. A false result means the time ran out before
        // a Closed or Failed.
        for (std::size_t seen = 1;; ++seen) {
            if (!mutableEvents.waitFor(seen, std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())))
                return false;
            const auto all = events.events();
            const auto& last = all[seen - 1].value;
            if (std::holds_alternative<Closed>(last) || std::holds_alternative<Failed>(last))
                return true;
        }
    }
    // The text of the failed event that ended a call, or what ended it instead.
    std::string failureText(ResolvedConnection connection)
    {
        // Opens a call, waits for its end and gives back one string to compare. A Failed gives its
        // bare sentence; everything else is put in angle brackets, so a call that ended in another
        // way can't pass for the expected sentence.
        auto run = open(std::move(connection));
        if (!waitForEnd(*run.events))
            return "<no end>";
        const auto all = run.events->events();
        if (const auto* failed = std::get_if<Failed>(&all.back().value)) {
            EXPECT_TRUE(failed->final);
            return failed->text;
        }
        // A closing that carries a status reads like “<closed 4 DEADLINE_EXCEEDED …>”. One without
        // a status falls back to the summary of a default GRPCStatus.
        if (const auto* closed = std::get_if<Closed>(&all.back().value))
            return "<closed " + closed->closure.status.value_or(GRPCStatus {}).summary() + ">";
        return "<other>";
    }
    // Blocks until the send is settled and gives the error's description, or “<sent>” when there
    // was none. This lets a test compare accepted and refused sends in the same way.
    std::string sendError(GRPCTransport& transport, ConnectionPayload payload)
    {
        try {
            KelvorPlatform::blockOn(executor, transport.send(std::move(payload)));
        } catch (const KelvorPlatform::Error& error) {
            return error.description();
        }
        return "<sent>";
    }
    static ConnectionPayload message(std::string json) { return ConnectionPayload::grpc({KtTest::note(json), json}); }

    static inline std::unique_ptr<GRPCPeer> plain;
    static inline std::unique_ptr<GRPCPeer> tls;
    static inline std::unique_ptr<GRPCPeer> mutual;
    // Calls are opened by the test bodies, whose local variables are destroyed before the fixture,
    // so the executor outlives the event lists that were built on it.
    KelvorPlatform::ThreadExecutor executor;
};

// Gives the value of the first header with exactly this name. The comparison is case-sensitive, so
// tests look names up in lower case. An absent header gives nullopt, which differs from a header
// with an empty value.
std::optional<std::string> header(const std::vector<HTTPHeader>& headers, std::string_view name)
{
    for (const auto& h : headers) {
        if (h.name == name)
            return h.value;
    }
    return std::nullopt;
}

} // namespace

TEST_F(GRPCTransportPeer, UnaryCallGivesItsEventsInOrder)
{
    auto run = open(resolved(plain->address(false), call("Say", GRPCCallKind::unary, R"({"text":"hi","count":2})"),
                             {{"X-Token", "abc"}, {"trace-bin", "AAEC_w"}}));
    ASSERT_TRUE(waitForEnd(*run.events));
    const auto events = run.events->events();
    // Opened, metadata, the one message and closed, at indexes 0 to 3. The count is asserted
    // first, so an extra event fails here and not as a confusing mismatch further down.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_TRUE(run.events->at<Opened>(0));
    const auto metadata = run.events->at<Metadata>(1);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(header(metadata->headers, "echo-x-token"), "abc");     // names go lower-cased
    EXPECT_EQ(header(metadata->headers, "echo-trace-bin"), "AAEC/w=="); // URL-safe in, standard Base64 out
    for (const auto& h : metadata->headers)
        EXPECT_FALSE(h.name.starts_with(':'));
    const auto received = run.events->at<Received>(2);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->payload.grpcValue().json, R"({"text":"hi","count":2})");
    EXPECT_TRUE(received->details.empty());
    const auto closed = run.events->at<Closed>(3);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->closure.status, (GRPCStatus {0, std::nullopt}));
    EXPECT_EQ(header(closed->closure.trailers, "done"), "yes");
    EXPECT_FALSE(header(closed->closure.trailers, "content-type"));
    // The server has already ended this call, and the transport was not closed by the test: the
    // refusal speaks of an ended stream, not of a call that isn't running.
    EXPECT_EQ(sendError(*run.transport, message("{}")), "The stream has ended: start the call again to send more messages.");
}

TEST_F(GRPCTransportPeer, ServerStreamGivesEachMessage)
{
    auto run = open(resolved(plain->address(false), call("Repeat", GRPCCallKind::serverStreaming, R"({"text":"n","count":3})")));
    ASSERT_TRUE(waitForEnd(*run.events));
    const auto events = run.events->events();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_TRUE(run.events->at<Metadata>(1));
    for (int n = 1; n <= 3; ++n) {
        // Message n sits at index 1 + n, after opened at 0 and metadata at 1.
        const auto received = run.events->at<Received>(1 + n);
        ASSERT_TRUE(received);
        // The peer numbers its answers: for n = 2 this expects {"text":"n 2","count":2}.
        EXPECT_EQ(received->payload.grpcValue().json, R"({"text":"n )" + std::to_string(n) + R"(","count":)" + std::to_string(n) + "}");
    }
    EXPECT_EQ(run.events->at<Closed>(5)->closure.status->code, 0);
}

// A server stream starts with its request in one batch and reads one message at a time: a long
// stream keeps its order, and the endings are those of every other call kind.
TEST_F(GRPCTransportPeer, ServerStreamsKeepOrderAndEndAsOtherCallsDo)
{
    constexpr int count = 2000;
    auto run = open(resolved(plain->address(false),
                             call("Repeat", GRPCCallKind::serverStreaming, R"({"text":"m","count":)" + std::to_string(count) + "}")));
    ASSERT_TRUE(waitForEnd(*run.events, 60s));
    // Opened, metadata, 2,000 messages and closed make 2,003 events, so the closing is at index
    // count + 2, which is 2002.
    ASSERT_EQ(run.events->count(), static_cast<std::size_t>(count + 3));
    EXPECT_TRUE(run.events->at<Metadata>(1));
    for (int n = 1; n <= count; ++n) {
        const auto received = run.events->at<Received>(1 + n);
        ASSERT_TRUE(received) << n;
        // ASSERT, not EXPECT: one lost message would shift all later ones and fill the log with up
        // to 2,000 failures.
        ASSERT_EQ(received->payload.grpcValue().json,
                  R"({"text":"m )" + std::to_string(n) + R"(","count":)" + std::to_string(n) + "}");
    }
    const auto closed = run.events->at<Closed>(count + 2);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->closure.status, (GRPCStatus {0, std::nullopt}));

    // Rejected without headers: its status and trailers, no metadata event.
    auto failing = open(resolved(plain->address(false), call("Fail", GRPCCallKind::serverStreaming, R"({"text":"gone","count":5})")));
    ASSERT_TRUE(waitForEnd(*failing.events));
    ASSERT_EQ(failing.events->count(), 2u);
    const auto failed = std::get<Closed>(failing.events->events().back().value);
    EXPECT_EQ(failed.closure.status, (GRPCStatus {5, "gone"}));
    EXPECT_EQ(header(failed.closure.trailers, "why-bin"), "AAEC/w==");

    // A call and the string failureText must give for it. The two rows end differently: a passed
    // deadline is a closing with status 4, while a refused connection is a failure with a
    // sentence.
    struct Row {
        std::string address;
        GRPCCall call;
        std::string end;
    };
    const unsigned short closedPort = KtTest::freeLoopbackPort();
    for (const auto& row : {
             Row {plain->address(false), call("Slow", GRPCCallKind::serverStreaming, R"({"count":3000})", 0.25),
                  "<closed 4 DEADLINE_EXCEEDED \u00B7 \u201CNo answer within 250 ms (Deadline in Settings).\u201D>"},
             Row {"grpc://127.0.0.1:" + std::to_string(closedPort), call("Repeat", GRPCCallKind::serverStreaming, "{}"),
                  "Nothing answers on 127.0.0.1:" + std::to_string(closedPort)
                      + ": the connection was refused. Check the address and the port."},
         }) {
        SCOPED_TRACE(row.end);
        EXPECT_EQ(failureText(resolved(row.address, row.call)), row.end);
    }

    // Closed by the caller while the server is still busy: no last event, and the call goes.
    auto slow = open(resolved(plain->address(false), call("Slow", GRPCCallKind::serverStreaming, R"({"count":3000})")));
    ASSERT_TRUE(slow.events->waitFor(1));
    // Gives the call time to reach the server, so that close has a running call to cancel.
    std::this_thread::sleep_for(300ms);
    KelvorPlatform::blockOn(executor, slow.transport->close());
    // Passes only when the wait runs out: a second event within 1.5 s would mean that the closed
    // call still reported something.
    EXPECT_FALSE(slow.events->waitFor(2, 1500ms));
    slow.transport.reset();
}

TEST_F(GRPCTransportPeer, ClientStreamSendsAndEnds)
{
    auto run = open(resolved(plain->address(false), call("Collect", GRPCCallKind::clientStreaming, std::nullopt)));
    ASSERT_TRUE(run.events->waitFor(1));
    EXPECT_EQ(sendError(*run.transport, message(R"({"text":"a"})")), "<sent>");
    EXPECT_EQ(sendError(*run.transport, message(R"({"text":"b"})")), "<sent>");
    // Refusing a payload of the wrong kind must not end the stream: the answer below joins a and b
    // and counts two messages, so this one left no trace.
    EXPECT_EQ(sendError(*run.transport, ConnectionPayload::text("x")), "A gRPC call sends protobuf messages.");
    // Ends only the sending side. The call goes on until the server has answered, which is why a
    // later send is refused while the answer still arrives afterwards.
    KelvorPlatform::blockOn(executor, run.transport->endStream());
    EXPECT_EQ(sendError(*run.transport, message(R"({"text":"c"})")),
              "The stream has ended: start the call again to send more messages.");
    ASSERT_TRUE(waitForEnd(*run.events));
    const auto received = run.events->at<Received>(2);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->payload.grpcValue().json, R"({"text":"a+b","count":2})");
    EXPECT_EQ(run.events->at<Closed>(3)->closure.status->code, 0);
}

TEST_F(GRPCTransportPeer, BidirectionalStreamEchoesAsItGoes)
{
    // The request given with the call goes out as the first message of the stream. The second
    // message is sent only after the first echo is in, so the test fails if answers are held back
    // until the client has finished.
    auto run = open(resolved(plain->address(false), call("Chat", GRPCCallKind::bidirectional, R"({"text":"first"})")));
    ASSERT_TRUE(run.events->waitFor(3));   // opened, metadata, the first answer
    EXPECT_EQ(run.events->at<Received>(2)->payload.grpcValue().json, R"({"text":"first"})");
    EXPECT_EQ(sendError(*run.transport, message(R"({"text":"second"})")), "<sent>");
    ASSERT_TRUE(run.events->waitFor(4));
    EXPECT_EQ(run.events->at<Received>(3)->payload.grpcValue().json, R"({"text":"second"})");
    KelvorPlatform::blockOn(executor, run.transport->endStream());
    ASSERT_TRUE(waitForEnd(*run.events));
    // Opened, metadata and two echoes come before it, which puts the closing at index 4.
    EXPECT_EQ(run.events->at<Closed>(4)->closure.status->code, 0);
}

// Messages queued without a task each keep their order, also those queued before the call
// exists; what can't be sent comes back as the outcome of its ticket, with the sentence.
TEST_F(GRPCTransportPeer, QueuedMessagesKeepOrderAndRefusalsComeBackWithTheirTicket)
{
    // No wait for the opened event here: queuing starts right after open returns, so early
    // messages may arrive before there is a call to carry them.
    auto run = open(resolved(plain->address(false), call("Chat", GRPCCallKind::bidirectional, std::nullopt)));
    ASSERT_TRUE(run.transport->queuesSends());
    constexpr int count = 200;
    for (int i = 0; i < count; ++i)
        run.transport->queue(message(R"({"text":"q)" + std::to_string(i) + R"("})"), static_cast<std::uint64_t>(i));
    // Tickets 900 and 901 lie outside the range 0 to 199 used by the loop, so an outcome can be
    // traced to the message that caused it.
    run.transport->queue(ConnectionPayload::text("x"), 900);
    // With 200 messages this waits for 203 events. Ending the stream only after that means every
    // echo has been asked for and returned before the late message is queued.
    ASSERT_TRUE(run.events->waitFor(count + 3, 30s));   // opened, metadata, the refusal, the echoes
    KelvorPlatform::blockOn(executor, run.transport->endStream());
    run.transport->queue(message(R"({"text":"late"})"), 901);
    ASSERT_TRUE(waitForEnd(*run.events));

    // Echoes and send outcomes may be mixed in the event list, so they are sorted into two lists
    // that each keep their own order. A Sent event can hold several outcomes, hence the insert of
    // a whole range.
    std::vector<std::string> echoes;
    std::vector<TransportEvent::Sent::Outcome> outcomes;
    for (auto& event : run.events->events()) {
        if (const auto* received = std::get_if<Received>(&event.value))
            echoes.push_back(received->payload.grpcValue().json);
        else if (const auto* sent = std::get_if<TransportEvent::Sent>(&event.value))
            outcomes.insert(outcomes.end(), sent->outcomes.begin(), sent->outcomes.end());
    }
    ASSERT_EQ(echoes.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(echoes[i], R"({"text":"q)" + std::to_string(i) + R"("})");
    // Only the two refusals are reported. The 200 messages that were sent produce no outcome, so a
    // caller can't wait for one as a sign of success.
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].ticket, 900u);
    EXPECT_EQ(outcomes[0].error, "A gRPC call sends protobuf messages.");
    EXPECT_EQ(outcomes[1].ticket, 901u);
    EXPECT_EQ(outcomes[1].error, "The stream has ended: start the call again to send more messages.");
}

TEST_F(GRPCTransportPeer, StatusesEndInClosedWithTrailers)
{
    // The peer's Fail method answers with count as the status code and text as its message, so
    // each case chooses its own status: here 5 with “no such cart”.
    auto run = open(resolved(plain->address(false), call("Fail", GRPCCallKind::unary, R"({"text":"no such cart","count":5})")));
    ASSERT_TRUE(waitForEnd(*run.events));
    // Rejected without headers: no metadata event between the opening and the end.
    ASSERT_EQ(run.events->count(), 2u);
    EXPECT_TRUE(run.events->at<Opened>(0));
    // std::get throws when the last event is of another type, so a call that ended in Failed fails
    // the test here.
    const auto closed = std::get<Closed>(run.events->events().back().value);
    EXPECT_EQ(closed.closure.status, (GRPCStatus {5, "no such cart"}));
    EXPECT_EQ(header(closed.closure.trailers, "why"), "because");
    EXPECT_EQ(header(closed.closure.trailers, "why-bin"), "AAEC/w==");
    // A status sent by the server is a regular end of the call, even when it reports an error, so
    // the connection doesn't count as lost.
    EXPECT_FALSE(closed.closure.lost);

    // UNAVAILABLE sent by the server with trailers is its status, not a connection sentence.
    auto unavailable = open(resolved(plain->address(false), call("Fail", GRPCCallKind::unary, R"({"text":"connection pool drained","count":14})")));
    ASSERT_TRUE(waitForEnd(*unavailable.events));
    EXPECT_EQ(std::get<Closed>(unavailable.events->events().back().value).closure.status,
              (GRPCStatus {14, "connection pool drained"}));
}

TEST_F(GRPCTransportPeer, DeadlineAndMessageLimits)
{
    // The deadline of 0.25 s passes while the server is still busy. The client's own time limit
    // ends the call as a closing with status 4, just like a status from the server.
    auto slow = open(resolved(plain->address(false), call("Slow", GRPCCallKind::unary, R"({"count":3000})", 0.25)));
    ASSERT_TRUE(waitForEnd(*slow.events));
    EXPECT_EQ(std::get<Closed>(slow.events->events().back().value).closure.status,
              (GRPCStatus {4, "No answer within 250 ms (Deadline in Settings)."}));

    // A deadline of 0 must mean no limit. If it were taken as zero seconds, this call would end
    // with status 4 before the server could answer.
    auto noLimit = call("Slow", GRPCCallKind::unary, R"({"count":300})", 0);
    auto unlimited = open(resolved(plain->address(false), noLimit));
    ASSERT_TRUE(waitForEnd(*unlimited.events));
    EXPECT_EQ(std::get<Closed>(unlimited.events->events().back().value).closure.status->code, 0);

    auto big = call("Big", GRPCCallKind::unary, R"({"count":2000000})");
    // The limit is 1,048,576 bytes, and the answer asked for with a count of 2,000,000 goes past
    // it. The message is not delivered cut short; the call ends with a status.
    big.maxMessageBytes = 1024 * 1024;
    auto tooBig = open(resolved(plain->address(false), big));
    ASSERT_TRUE(waitForEnd(*tooBig.events));
    EXPECT_EQ(std::get<Closed>(tooBig.events->events().back().value).closure.status->code, 8);   // RESOURCE_EXHAUSTED
}

TEST_F(GRPCTransportPeer, ClosingEndsARunningUnaryCallWithoutALastEvent)
{
    auto run = open(resolved(plain->address(false), call("Slow", GRPCCallKind::unary, R"({"count":3000})")));
    ASSERT_TRUE(run.events->waitFor(1));
    std::this_thread::sleep_for(300ms);   // most likely under way by now; either way nothing may follow
    KelvorPlatform::blockOn(executor, run.transport->close());
    EXPECT_FALSE(run.events->waitFor(2, 1500ms));
    // After close the sentence is another one than after a finished stream, because the transport
    // no longer has a call at all.
    EXPECT_EQ(sendError(*run.transport, message("{}")), "The call isn’t running.");
    run.transport.reset();   // the cancelled call outlives its transport safely

    // The next call on a fresh transport still works.
    auto next = open(resolved(plain->address(false), call("Say", GRPCCallKind::unary, R"({"text":"again"})")));
    ASSERT_TRUE(waitForEnd(*next.events));
    EXPECT_EQ(next.events->at<Received>(2)->payload.grpcValue().json, R"({"text":"again"})");
}

TEST_F(GRPCTransportPeer, UndecodableMessagesShowAsBase64)
{
    auto run = open(resolved(plain->address(false), call("Garbage", GRPCCallKind::unary, "{}")));
    ASSERT_TRUE(waitForEnd(*run.events));
    const auto received = run.events->at<Received>(2);
    ASSERT_TRUE(received);
    // The quotes belong to the expected value: bytes that can't be decoded are shown as a JSON
    // string, so the json field holds valid JSON here too. The reason goes into details, and the
    // call still ends with status 0.
    EXPECT_EQ(received->payload.grpcValue().json, "\"CgVB\"");
    ASSERT_EQ(received->details.size(), 1u);
    EXPECT_TRUE(received->details[0].starts_with("Shown as Base64: ")) << received->details[0];
    EXPECT_EQ(run.events->at<Closed>(3)->closure.status->code, 0);
}

TEST_F(GRPCTransportPeer, RefusalsBeforeAnyConnection)
{
    EXPECT_EQ(failureText(resolved(plain->address(false), std::nullopt)), "Choose a method first.");
    // The path has three parts where a service and a method are expected, so it is refused with a
    // sentence before a call is made.
    auto threeParts = call("Say", GRPCCallKind::unary, "{}");
    threeParts.path = "/peer/Echo/Say";
    EXPECT_EQ(failureText(resolved(plain->address(false), threeParts)), "“/peer/Echo/Say” isn’t a method.");
    auto noSlash = call("Say", GRPCCallKind::unary, "{}");
    noSlash.path = "peer.Echo/Say";
    // A path without its leading slash is not refused: the call runs and ends with a status. Only
    // the first seven characters, “<closed”, are compared, so the test leaves open which status
    // that is.
    EXPECT_EQ(failureText(resolved(plain->address(false), noSlash)).substr(0, 7), "<closed");
    EXPECT_EQ(failureText(resolved("ws://127.0.0.1:1", call("Say", GRPCCallKind::unary, "{}"))),
              "gRPC can’t use “ws://”. Use grpc://, grpcs://, http://, or https://.");

    // Metadata grpc++ cannot send is refused before anything connects.
    KtTest::HTTPTestServer server;
    const std::string address = "grpc://127.0.0.1:" + std::to_string(server.port());
    // The space makes this key invalid, not its capitals: names are lower-cased first, as the
    // sentence shows, and X-Token in the unary test is accepted.
    EXPECT_EQ(failureText(resolved(address, call("Say", GRPCCallKind::unary, "{}"), {{"Bad Key", "v"}})),
              "Metadata “bad key” isn’t a valid gRPC key: use lower-case letters, digits, “-”, “_” and “.”.");
    EXPECT_EQ(failureText(resolved(address, call("Say", GRPCCallKind::unary, "{}"), {{"x-line", "a\nb"}})),
              "The value of metadata “x-line” has characters gRPC can’t send: use printable ASCII, or a key ending in "
              "-bin with a Base64 value.");
    EXPECT_EQ(failureText(resolved(address, call("Say", GRPCCallKind::unary, "{}"), {{"X-Data-Bin", "a"}})),
              "Metadata “x-data-bin” ends in -bin, so its value must be Base64.");
    // Zero connections after three refused calls shows that the metadata is checked before the
    // transport connects.
    EXPECT_EQ(server.connectionCount(), 0u);
}

TEST_F(GRPCTransportPeer, ConnectionFailuresAsSentences)
{
    // Nothing listens here, so the port refuses the connection.
    const unsigned short closed = KtTest::freeLoopbackPort();
    EXPECT_EQ(failureText(resolved("grpc://127.0.0.1:" + std::to_string(closed), call("Say", GRPCCallKind::unary, "{}"))),
              "Nothing answers on 127.0.0.1:" + std::to_string(closed)
                  + ": the connection was refused. Check the address and the port.");
    // Plain gRPC to the TLS port. The next case is the reverse, TLS to the plain port; each
    // sentence has to point to the other scheme.
    EXPECT_EQ(failureText(resolved(tls->address(false), call("Say", GRPCCallKind::unary, "{}"))),
              "The server on 127.0.0.1:" + std::to_string(tls->port)
                  + " closed the connection before HTTP/2. Is it a TLS port? Then use grpcs://.");
    EXPECT_EQ(failureText(resolved(plain->address(true), call("Say", GRPCCallKind::unary, "{}"))),
              "The TLS handshake failed (wrong version number). Is this a TLS port? Plain gRPC uses grpc://.");
    // The scheme is right this time, but the certificate was signed by the test authority, which
    // the system's certificates don't include.
    EXPECT_EQ(failureText(resolved(tls->address(true), call("Say", GRPCCallKind::unary, "{}"))),
              "The server’s certificate couldn’t be verified (certificate verify failed). You can turn off "
              "verification, or set the Server name, in Settings.");
    // grpc 1.51 reports an HTTP/1.1 server that drops the HTTP/2 preface as a closed socket,
    // the same as a TLS port.
    KtTest::HTTPTestServer http1;
    EXPECT_EQ(failureText(resolved("grpc://127.0.0.1:" + std::to_string(http1.port()), call("Say", GRPCCallKind::unary, "{}"))),
              "The server on 127.0.0.1:" + std::to_string(http1.port())
                  + " closed the connection before HTTP/2. Is it a TLS port? Then use grpcs://.");
    // Verification is off, so the server's certificate can't be the cause. What remains is the
    // client certificate that this server demands and the call doesn't have.
    EXPECT_EQ(failureText(resolved(mutual->address(true), call("Say", GRPCCallKind::unary, "{}"), {}, false)),
              "The server refused this computer’s certificate (it closed the connection after the TLS handshake). "
              "Choose a client certificate in Settings.");
}

TEST_F(GRPCTransportPeer, TLSWithoutVerificationOrWithTheServerName)
{
    // The same server and address fail with verification on; turning it off is the only
    // difference.
    auto unverified = open(resolved(tls->address(true), call("Say", GRPCCallKind::unary, R"({"text":"t"})"), {}, false));
    ASSERT_TRUE(waitForEnd(*unverified.events));
    EXPECT_EQ(std::get<Closed>(unverified.events->events().back().value).closure.status->code, 0);

    // Trusting the test authority as the system store: the certificate names grpc.test and 127.0.0.1.
    const char* old = std::getenv("SSL_CERT_FILE");
    ::setenv("SSL_CERT_FILE", KtTest::GRPCCertificates::shared().authority.c_str(), 1);
    auto named = call("Say", GRPCCallKind::unary, R"({"text":"t"})");
    // The spaces around the name are deliberate: the call has to succeed with them, so they must
    // be trimmed before the name is compared with the certificate.
    named.serverName = "  grpc.test ";
    auto verified = open(resolved(tls->address(true), named));
    // The result is kept and asserted only after SSL_CERT_FILE is restored. A failing ASSERT
    // returns from the test at once, and doing that here would leave the variable set for the
    // tests that follow.
    const bool ended = waitForEnd(*verified.events);
    auto wrongName = named;
    wrongName.serverName = "other.test";
    const std::string mismatch = failureText(resolved(tls->address(true), wrongName));
    if (old)
        ::setenv("SSL_CERT_FILE", old, 1);
    else
        ::unsetenv("SSL_CERT_FILE");
    ASSERT_TRUE(ended);
    EXPECT_EQ(std::get<Closed>(verified.events->events().back().value).closure.status->code, 0);
    EXPECT_TRUE(mismatch.starts_with("The server’s certificate couldn’t be verified")) << mismatch;
}

TEST_F(GRPCTransportPeer, SendBeforeOpenAndAfterClose)
{
    // This transport was never opened. It must give the same sentence as one that was opened and
    // then closed, which the rest of the test checks.
    GRPCTransport transport;
    EXPECT_EQ(sendError(transport, message("{}")), "The call isn’t running.");

    auto run = open(resolved(plain->address(false), call("Chat", GRPCCallKind::bidirectional, std::nullopt)));
    ASSERT_TRUE(run.events->waitFor(1));
    KelvorPlatform::blockOn(executor, run.transport->close());
    EXPECT_EQ(sendError(*run.transport, message("{}")), "The call isn’t running.");
}

TEST_F(GRPCTransportPeer, ThroughASession)
{
    // The session makes its transport through this function. From here on the test touches the
    // session only in work posted to the executor, and brings results back through promises.
    auto session = ConnectionSession::make(executor, [](Connection::Kind) { return std::make_shared<GRPCTransport>(); });
    std::promise<void> ended;
    // callChanged may fire again after the status is there, and setting a promise twice throws.
    // The flag needs no lock, because it is used only in the handler.
    bool once = false;
    executor.post([&] {
        session->callChanged.connect([&] {
            if (!once && session->call() && session->call()->status) {
                once = true;
                ended.set_value();
            }
        });
        // The request goes out as the first message; together with the one sent below, it makes
        // the “a+b” and the count of 2 expected at the end.
        session->connect(resolved(plain->address(false), call("Collect", GRPCCallKind::clientStreaming, R"({"text":"a"})")));
    });
    // Wait for the call to be open, then send and end the stream from the session's thread.
    for (int tries = 0; tries < 200; ++tries) {
        // Each round asks on the executor and blocks for the answer, so the local promise outlives
        // the work that refers to it. With 200 rounds and pauses of 50 ms, the loop gives up after
        // about 10 s.
        std::promise<bool> open;
        executor.post([&] { open.set_value(session->isOpen()); });
        if (open.get_future().get())
            break;
        std::this_thread::sleep_for(50ms);
    }
    // Both calls are in one piece of work, so the end of the stream follows the message directly.
    // The other way round, the message would come after the end and be refused.
    executor.post([&] {
        session->send(message(R"({"text":"b"})"));
        session->endStream();
    });
    ASSERT_EQ(ended.get_future().wait_for(20s), std::future_status::ready);
    std::promise<ConnectionSession::CallResult> result;
    // Copies the result on the executor, so the checks below work on a copy and don't read the
    // session from the test's thread.
    executor.post([&] { result.set_value(*session->call()); });
    const auto call = result.get_future().get();
    EXPECT_EQ(call.status, (GRPCStatus {0, std::nullopt}));
    ASSERT_TRUE(call.response);
    EXPECT_EQ(call.response->json, R"({"text":"a+b","count":2})");
    std::promise<void> gone;
    // Releases the session on the executor as well and waits until that has run. The work and the
    // callChanged handler refer to local variables of this test, so neither may still be pending
    // when it returns.
    executor.post([&] {
        session.reset();
        gone.set_value();
    });
    gone.get_future().wait();
}
