// The Socket.IO transport's protocol paths, with the test playing the server through a
// scripted carrier in place of the WebSocket.
#include "SocketIOTransportSupport.h"

#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/transports/SocketIOTransport.h>
#include <platform/IoRuntime.h>

#include <gtest/gtest.h>

#include <thread>

using namespace TrevixKit;
using namespace SocketIOTesting;
using namespace std::chrono_literals;

namespace {

// Engine.IO open packet that `reachNamespace` and `connect` use unless a test passes its own. The
// leading 0 is the packet type; the two ping values are milliseconds, so 25000 shows up later as
// "ping every 25 s" and the heartbeat window is their sum. It has no `maxPayload`, which the frame
// limit test adds.
const std::string standardOpen = R"(0{"sid":"e1","upgrades":[],"pingInterval":25000,"pingTimeout":20000})";

// Leaving `ackTimeout` empty sends an emit that wants no answer and takes no id. A value is the
// wait in seconds, so 0.5 ends in a note that speaks of 500 ms.
SocketIOEmit emitOf(std::string event, std::vector<SocketIOArgument> arguments, std::optional<double> ackTimeout = {})
{
    return SocketIOEmit {std::move(event), std::move(arguments), ackTimeout};
}

// Drives one transport from both ends. A test calls `open`, then plays the server: `openWebSocket`
// reports the carrier as open, the open packet makes the transport send its namespace connect, and
// the accept frame makes it report Opened. `connect` runs that whole path. What the transport
// writes is read from `carrier`; what it reports is read from `events`, one event at a time, so
// checking the next event also proves that nothing was reported before it.
class SocketIOTransportTest : public ::testing::Test {
protected:
    // Some tests close the transport themselves and it is closed again here, so this relies on a
    // repeated `close` being accepted. The check covers tests that stop before a transport exists.
    void TearDown() override
    {
        if (transport)
            runner.run(transport->close());
    }

    static ResolvedConnection connection(std::string url = "http://127.0.0.1:3000/",
                                         std::optional<std::string> handshakePayload = std::nullopt)
    {
        ResolvedConnection resolved(Connection::Kind::socketio, std::move(url), {}, ConnectionSettings());
        resolved.handshakePayload = std::move(handshakePayload);
        return resolved;
    }

    void open(ResolvedConnection resolved = connection())
    {
        // The factory keeps its own copy of the current `carrier` pointer. A test that loops over
        // cases has to replace `carrier` before it calls `open`, or the new transport would talk
        // through the carrier of the case before.
        transport = std::make_shared<SocketIOTransport>(runtime, client, [carrier = carrier] { return carrier; });
        transport->open(std::move(resolved), events.sink());
        // Waiting here lets the test push frames right away, with the carrier already opened by
        // the transport.
        ASSERT_TRUE(carrier->waitOpened());
    }

    void openWebSocket()
    {
        // Stands for a finished WebSocket handshake with its own two detail lines. The "5 ms" is a
        // marker: the opening test checks that the transport replaces it with its own measurement.
        carrier->push(TransportEvent::opened({"101 Switching Protocols", "5 ms"}, HandshakeResponse {101, {}, std::nullopt}));
    }

    // Opens the WebSocket and sends the open packet; waits for the namespace connect.
    std::string reachNamespace(std::string openPacket = standardOpen)
    {
        openWebSocket();
        carrier->pushText(std::move(openPacket));
        auto sent = carrier->waitForSent(1);
        // When no frame came in time the list is empty, and an empty string makes the caller's
        // comparison fail instead of reading past the end.
        return sent.empty() ? std::string() : sent[0].textValue();
    }

    // Through the namespace connect to an open connection.
    std::optional<Opened> connect(std::string openPacket = standardOpen, std::string accept = R"(40{"sid":"n1"})")
    {
        open();
        reachNamespace(std::move(openPacket));
        // In an accept frame 4 is the Engine.IO message type and 0 the Socket.IO connect type,
        // followed by optional JSON with the namespace's sid.
        carrier->pushText(std::move(accept));
        return as<Opened>(events.next());
    }

    // Gives the error sentence of a refused or failed send, and nullopt when the send succeeded.
    std::optional<std::string> sendFailure(ConnectionPayload payload) { return runner.failure(transport->send(std::move(payload))); }

    KelvorPlatform::IoRuntime runtime;
    HTTPClient client;
    std::shared_ptr<ScriptedCarrier> carrier = std::make_shared<ScriptedCarrier>();
    EventRecorder events;
    TaskRunner runner;
    // Declared last so that it is destroyed first, while the runtime, client and recorder it was
    // given still exist.
    std::shared_ptr<SocketIOTransport> transport;
};

// ---- Opening ----------------------------------------------------------------------------------

TEST_F(SocketIOTransportTest, AnAddressThatCannotBeSplitFailsWithoutOpeningAWebSocket)
{
    // Built by hand because `open` asserts that the carrier was opened, which must not happen
    // here.
    transport = std::make_shared<SocketIOTransport>(runtime, client, [carrier = carrier] { return carrier; });
    transport->open(connection("not an address"), events.sink());
    auto failed = as<Failed>(events.next());
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text, ConnectionError::invalidURL("not an address").description());
    EXPECT_TRUE(failed->details.empty());
    // Not final, unlike the failures where the server answers with the wrong protocol or refuses
    // the namespace.
    EXPECT_FALSE(failed->final);
    EXPECT_TRUE(events.staysQuiet(100ms));
    EXPECT_FALSE(carrier->wasOpened());
}

// The address is rebuilt in parts: https becomes wss, the path `/chat` is taken out and replaced
// by `/socket.io/`, the query `room=a` stays in front, and the Engine.IO parameters are appended.
// Headers and the attempt number pass through as given.
TEST_F(SocketIOTransportTest, TheWebSocketGoesToTheEngineAddressWithItsOwnPingOff)
{
    auto resolved = connection("https://127.0.0.1:3000/chat?room=a");
    resolved.headers = {{"Authorization", "Bearer x"}};
    // A value other than zero, so that the 0.0 expected below can come only from the transport's
    // own override. In Engine.IO 4 the server sends the pings, and the transport answers those
    // itself.
    resolved.options["pingInterval"] = JSONValue(30.0);
    resolved.attempt = 2;
    open(resolved);
    const auto carried = carrier->connection();
    EXPECT_EQ(carried.kind, Connection::Kind::websocket);
    EXPECT_EQ(carried.url, "wss://127.0.0.1:3000/socket.io/?room=a&EIO=4&transport=websocket");
    EXPECT_EQ(carried.options.at("pingInterval"), JSONValue(0.0));
    EXPECT_EQ(carried.headers, resolved.headers);
    EXPECT_EQ(carried.attempt, 2);
}

TEST_F(SocketIOTransportTest, OpensOnlyWhenTheNamespaceIsAcceptedWithTheOpeningLines)
{
    open();
    const std::string connectFrame = reachNamespace();
    EXPECT_EQ(connectFrame, "40");
    EXPECT_TRUE(events.staysQuiet(100ms));   // not open before the namespace answers
    carrier->pushText(R"(40{"sid":"n1"})");
    auto opened = as<Opened>(events.next());
    ASSERT_TRUE(opened);
    // Two lines stem from the WebSocket's opening and three are added: the protocol, the
    // namespace's sid and the ping interval.
    ASSERT_EQ(opened->details.size(), 5u);
    EXPECT_EQ(opened->details[0], "101 Switching Protocols");
    EXPECT_NE(opened->details[1], "5 ms");   // the whole opening, not the WebSocket's own time
    EXPECT_TRUE(opened->details[1].ends_with(" ms"));
    EXPECT_EQ(opened->details[2], "Engine.IO 4 over WebSocket");
    EXPECT_EQ(opened->details[3], "sid n1");
    // Derived from the open packet: 25000 ms gives 25 s.
    EXPECT_EQ(opened->details[4], "ping every 25 s");
    ASSERT_TRUE(opened->response);
    // The WebSocket's handshake response is kept through the later Socket.IO steps and handed on
    // with Opened.
    EXPECT_EQ(opened->response->status, 101);

    carrier->pushText(R"(40{"sid":"again"})");   // a second connect changes nothing
    EXPECT_TRUE(events.staysQuiet(100ms));
}

TEST_F(SocketIOTransportTest, ConnectFrameCarriesTheNamespaceAndHandshakePayload)
{
    struct Case {
        std::string url;
        std::optional<std::string> payload;
        std::string frame;
    };
    // The root namespace is left out of the frame. Another one is written after the type and
    // closed by a comma, which stays even when no payload follows, as in `40/admin,`.
    const Case cases[] = {
        {"http://127.0.0.1:3000/", std::nullopt, "40"},
        {"http://127.0.0.1:3000/", R"({"token":"x"})", R"(40{"token":"x"})"},
        {"http://127.0.0.1:3000/admin", R"({"token":"x"})", R"(40/admin,{"token":"x"})"},
        {"http://127.0.0.1:3000/admin", std::nullopt, "40/admin,"},
    };
    for (const auto& c : cases) {
        carrier = std::make_shared<ScriptedCarrier>();
        open(connection(c.url, c.payload));
        EXPECT_EQ(reachNamespace(), c.frame) << c.url;
        // `TearDown` reaches only the transport of the last case, so each case closes its own.
        runner.run(transport->close());
    }
}

TEST_F(SocketIOTransportTest, SidLineOnlyForAStringSid)
{
    // Neither a bare accept nor a numeric sid yields a sid line. The details then shrink from five
    // to four, with the ping line still at the end.
    for (const std::string accept : {"40", R"(40{"sid":5})"}) {
        carrier = std::make_shared<ScriptedCarrier>();
        auto opened = connect(standardOpen, accept);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->details.size(), 4u) << accept;
        EXPECT_EQ(opened->details.back(), "ping every 25 s");
        runner.run(transport->close());
    }
}

// Before the open packet a ping is answered by turning its 2 into a 3 and keeping what follows, so
// `2probe` gives `3probe`. The noop (6), close (1) and message (4) packets are skipped and don't
// count as a wrong first answer.
TEST_F(SocketIOTransportTest, PingsBeforeTheOpenPacketAreAnsweredAndOtherFramesIgnored)
{
    open();
    openWebSocket();
    carrier->pushText("2");
    carrier->pushText("2probe");
    carrier->pushText("6");
    carrier->pushText("1");
    carrier->pushText(R"(42["early"])");
    carrier->pushText(standardOpen);
    // Three frames are expected: two pongs and the namespace connect. Waiting for them comes first
    // because `sentTexts` just shows what has been written so far.
    carrier->waitForSent(3);
    EXPECT_EQ(carrier->sentTexts(), (std::vector<std::string> {"3", "3probe", "40"}));
    carrier->pushText("40");
    // The first event is Opened, so the skipped frames left no note and the early event wasn't
    // kept for later.
    EXPECT_TRUE(as<Opened>(events.next()));
}

// Covers text that is no packet, an empty frame, and open packets that lack a needed field: the
// fourth case has no `sid`, the fifth no `pingTimeout`.
TEST_F(SocketIOTransportTest, AFirstFrameThatIsNotEngineIOIsAFinalProtocolFailure)
{
    struct Case {
        std::string frame;
        std::string line;
    };
    // Longer than the quoted part may be: of these 200 characters the detail line shows the first
    // 120.
    const std::string long200(200, 'x');
    const Case cases[] = {
        {"hello", "First message: hello"},
        {long200, "First message: " + std::string(120, 'x')},
        {"", "First message: "},
        {R"(0{"upgrades":[],"pingInterval":1,"pingTimeout":1})", R"(First message: 0{"upgrades":[],"pingInterval":1,"pingTimeout":1})"},
        {R"(0{"sid":"a","pingInterval":1})", R"(First message: 0{"sid":"a","pingInterval":1})"},
    };
    for (const auto& c : cases) {
        carrier = std::make_shared<ScriptedCarrier>();
        open();
        openWebSocket();
        carrier->pushText(c.frame);
        auto failed = as<Failed>(events.next());
        ASSERT_TRUE(failed) << c.frame;
        EXPECT_EQ(failed->text, "The server didn\u2019t answer as a Socket.IO 3 or 4 server.");
        EXPECT_EQ(failed->details, std::vector<std::string> {c.line});
        // Final in contrast to a WebSocket that merely closes early, which the next test expects
        // to be not final.
        EXPECT_TRUE(failed->final);
        // The carrier is still open at this point, so the transport has to close it itself after
        // reporting the failure.
        EXPECT_TRUE(carrier->waitForCloses(1));
        runner.run(transport->close());
    }
}

TEST_F(SocketIOTransportTest, AWebSocketClosedBeforeTheOpenPacketIsAFailure)
{
    // With a reason from the close frame the details hold that one line; without one they are
    // empty rather than holding a blank line.
    for (const std::optional<std::string>& reason : {std::optional<std::string>("going away"), std::optional<std::string>()}) {
        carrier = std::make_shared<ScriptedCarrier>();
        open();
        openWebSocket();
        // The third field is the `lost` flag. The carrier reports an orderly close with code 1000,
        // yet before the open packet this becomes Failed and not Closed.
        carrier->push(TransportEvent::closed({1000, reason, false, std::nullopt, {}}));
        auto failed = as<Failed>(events.next());
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->text, "The server closed the connection before Socket.IO answered.");
        EXPECT_EQ(failed->details, reason ? std::vector<std::string> {*reason} : std::vector<std::string> {});
        EXPECT_FALSE(failed->final);
        EXPECT_TRUE(events.staysQuiet(50ms));
        runner.run(transport->close());
    }
}

// Code and reason are passed on, but the carrier's `lost` value of false becomes true: the
// WebSocket ended without a Socket.IO disconnect packet before it.
// `ServerDisconnectClosesWithoutLoss` shows the other ending.
TEST_F(SocketIOTransportTest, AWebSocketClosedAfterTheNamespaceConnectedIsALoss)
{
    ASSERT_TRUE(connect());
    carrier->push(TransportEvent::closed({1000, "bye", false, std::nullopt, {}}));
    auto closed = as<Closed>(events.next());
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->closure.code, 1000);
    EXPECT_EQ(closed->closure.reason, "bye");
    EXPECT_TRUE(closed->closure.lost);
    // After the ending event the transport reports nothing more, even if the carrier still
    // delivers a frame.
    carrier->pushText(R"(42["after"])");
    EXPECT_TRUE(events.staysQuiet(100ms));
}

TEST_F(SocketIOTransportTest, AWebSocketFailureAfterOpeningPassesUnchanged)
{
    ASSERT_TRUE(connect());
    carrier->push(TransportEvent::failed("Connection reset", {"detail"}, std::nullopt, false));
    auto failed = as<Failed>(events.next());
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text, "Connection reset");
    EXPECT_EQ(failed->details, std::vector<std::string> {"detail"});
}

TEST_F(SocketIOTransportTest, NotesOfTheWebSocketPassAndMetadataIsDropped)
{
    open();
    // Pushed before the note on purpose: the next event being the note proves that the metadata
    // was dropped and not just late.
    carrier->push(TransportEvent::metadata({{"a", "b"}}));
    carrier->push(TransportEvent::note(LogEntryKind::event, "Redirect refused"));
    auto note = as<Note>(events.next());
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text, "Redirect refused");
}

// Type 44 is the Socket.IO connect error. Its `message` becomes part of the sentence, and `data`,
// when present, becomes a detail line of compact JSON. The sentence names the root namespace as
// "/", although frames leave it out.
TEST_F(SocketIOTransportTest, NamespaceRefusalIsFinalWithTheReason)
{
    struct Case {
        std::string url;
        std::string frame;
        std::string text;
        std::vector<std::string> details;
    };
    const Case cases[] = {
        {"http://127.0.0.1:3000/", R"(44{"message":"Not authorized"})", "The server refused the namespace \u201C/\u201D: Not authorized", {}},
        {"http://127.0.0.1:3000/admin", R"(44/admin,{"message":"Not authorized","data":{"need":"token"}})",
         "The server refused the namespace \u201C/admin\u201D: Not authorized", {R"(data: {"need":"token"})"}},
    };
    for (const auto& c : cases) {
        carrier = std::make_shared<ScriptedCarrier>();
        open(connection(c.url));
        reachNamespace();
        carrier->pushText(c.frame);
        auto failed = as<Failed>(events.next());
        ASSERT_TRUE(failed) << c.frame;
        EXPECT_EQ(failed->text, c.text);
        EXPECT_EQ(failed->details, c.details);
        EXPECT_TRUE(failed->final);
        // The WebSocket itself opened with a 101 response, but the refusal doesn't carry it along.
        EXPECT_FALSE(failed->response);
        EXPECT_TRUE(carrier->waitForCloses(1));
        runner.run(transport->close());
    }
}

TEST_F(SocketIOTransportTest, UnreadableAndForeignPacketsLeaveTheConnectionOpen)
{
    ASSERT_TRUE(connect());
    // A 4 marks a message, but x is no Socket.IO packet type. This gives an error note and leaves
    // the connection open, unlike an unreadable first frame.
    carrier->pushText("4x");
    auto note = as<Note>(events.next());
    ASSERT_TRUE(note);
    EXPECT_EQ(note->kind, LogEntryKind::error);
    EXPECT_EQ(note->text, "The server sent a packet this app can\u2019t read: 4x");
    // A packet for a namespace this connection didn't join is dropped without a note; the next
    // event is the one sent to the root namespace.
    carrier->pushText(R"(42/other,["elsewhere"])");
    carrier->pushText(R"(42["here"])");
    auto received = as<Received>(events.next());
    ASSERT_TRUE(received);
    EXPECT_EQ(received->label, MessageLabel::event("here"));
}

TEST_F(SocketIOTransportTest, ServerDisconnectClosesWithoutLoss)
{
    ASSERT_TRUE(connect());
    // The 1 after the message type is Socket.IO's disconnect. Since the server announced the end,
    // the closure isn't a loss and has no WebSocket code, and the transport then closes the
    // carrier.
    carrier->pushText("41");
    auto closed = as<Closed>(events.next());
    ASSERT_TRUE(closed);
    EXPECT_FALSE(closed->closure.code);
    EXPECT_EQ(closed->closure.reason, "The server disconnected this client.");
    EXPECT_FALSE(closed->closure.lost);
    EXPECT_TRUE(carrier->waitForCloses(1));
    EXPECT_TRUE(events.staysQuiet(50ms));
}

// ---- Incoming events and acknowledgements -----------------------------------------------------

TEST_F(SocketIOTransportTest, IncomingEventsAreReportedWithTheirLabelAndSize)
{
    ASSERT_TRUE(connect());
    // Reads as message (4), event (2), ack id 7, then the array. The name moves to the label and
    // the payload keeps the other arguments, still as an array. The size counts the whole frame,
    // here 19 bytes, not the shorter payload.
    const std::string frame = R"(427["news",{"a":1}])";
    carrier->pushText(frame);
    auto received = as<Received>(events.next());
    ASSERT_TRUE(received);
    EXPECT_EQ(received->payload, ConnectionPayload::text(R"([{"a":1}])"));
    EXPECT_EQ(received->details,
              std::vector<std::string> {"The server asks for an Ack (id 7). The app shows it and doesn\u2019t answer."});
    EXPECT_EQ(received->label, MessageLabel::event("news"));
    EXPECT_EQ(received->size, static_cast<std::int64_t>(frame.size()));
    EXPECT_TRUE(carrier->sentTexts() == std::vector<std::string> {"40"});   // no acknowledgement went back
}

TEST_F(SocketIOTransportTest, EventsThatCannotBeReadGiveANote)
{
    ASSERT_TRUE(connect());
    // The first body is an object instead of an array; the second is an array without an event
    // name.
    for (const std::string frame : {R"(42{"a":1})", "42[]"}) {
        carrier->pushText(frame);
        auto note = as<Note>(events.next());
        ASSERT_TRUE(note) << frame;
        // The quoted text starts after the Engine.IO type, so `42[]` is shown as `2[]`.
        EXPECT_EQ(note->text, "The server sent a packet this app can\u2019t read: " + frame.substr(1));
    }
}

// The connect frame has been sent but not accepted. An event and an ack that arrive in between are
// dropped rather than held back until Opened.
TEST_F(SocketIOTransportTest, EventsAndAcksBeforeTheNamespaceConnectsAreDropped)
{
    open();
    reachNamespace();
    carrier->pushText(R"(42["early"])");
    carrier->pushText(R"(430["early"])");
    carrier->pushText("40");
    EXPECT_TRUE(as<Opened>(events.next()));
    EXPECT_TRUE(events.staysQuiet(100ms));
}

TEST_F(SocketIOTransportTest, BinaryEventIsReportedAfterItsLastAttachment)
{
    ASSERT_TRUE(connect());
    carrier->pushBinary({9, 9});   // no packet waiting: dropped
    // Type 5 is a binary event and `2-` announces two attachments. Each placeholder's `num` picks
    // the binary frame that fills it.
    const std::string frame = R"(452-["up",{"_placeholder":true,"num":0},{"_placeholder":true,"num":1}])";
    carrier->pushText(frame);
    carrier->pushBinary({0x0a});
    // One of two attachments is there, so the event has to wait.
    EXPECT_TRUE(events.staysQuiet(100ms));
    carrier->pushBinary({1, 2, 3});
    auto received = as<Received>(events.next());
    ASSERT_TRUE(received);
    EXPECT_EQ(received->payload, ConnectionPayload::text(R"(["<1 byte: 0a>","<3 bytes: 01 02 03>"])"));
    EXPECT_EQ(received->label, MessageLabel::event("up"));
    // Attachments count towards the size: the text frame plus 1 and 3 bytes.
    EXPECT_EQ(received->size, static_cast<std::int64_t>(frame.size() + 4));
}

// Follows an ack id through its life. Ids count up from 0, so "chat" gets 0 and "slow" gets 1. An
// answer within the wait reports its delay; after the wait a note appears, but the id is
// remembered for one late answer. From then on the id is unknown, and the label falls back to the
// number.
TEST_F(SocketIOTransportTest, AcknowledgementsInTimeLateAndUnknown)
{
    ASSERT_TRUE(connect());
    runner.run(transport->send(ConnectionPayload::event(emitOf("chat", {SocketIOArgument::makeJSON("1")}, 5.0))));
    runner.run(transport->send(ConnectionPayload::event(emitOf("slow", {}, 0.5))));
    EXPECT_EQ(carrier->sentTexts(), (std::vector<std::string> {"40", R"(420["chat",1])", R"(421["slow"])"}));

    // Gives the measured delay a lower bound that can be checked below.
    std::this_thread::sleep_for(20ms);
    carrier->pushText(R"(430["ok"])");
    auto inTime = as<Received>(events.next());
    ASSERT_TRUE(inTime);
    EXPECT_EQ(inTime->payload, ConnectionPayload::text(R"(["ok"])"));
    EXPECT_EQ(inTime->label, MessageLabel::ack("chat"));
    ASSERT_EQ(inTime->details.size(), 1u);
    const auto& line = inTime->details[0];
    ASSERT_TRUE(line.starts_with("Ack after ") && line.ends_with(" ms")) << line;
    // "Ack after " is 10 characters long, so the number starts at index 10; `stoll` stops at the
    // space before "ms".
    EXPECT_GE(std::stoll(line.substr(10)), 20);

    auto timedOut = as<Note>(events.next());
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->kind, LogEntryKind::error);
    EXPECT_EQ(timedOut->text, "No Ack for \u201Cslow\u201D within 500 ms");

    // An empty array is a valid answer without arguments.
    carrier->pushText("431[]");
    auto late = as<Received>(events.next());
    ASSERT_TRUE(late);
    EXPECT_EQ(late->details, std::vector<std::string> {"Arrived after the wait ended"});
    EXPECT_EQ(late->label, MessageLabel::ack("slow"));

    // The same frame once more: the late answer above used up id 1. Id 7 was not handed out at
    // all. Both are still reported, without details.
    carrier->pushText("431[]");
    carrier->pushText("437[2]");
    for (const char* label : {"id 1", "id 7"}) {
        auto unknown = as<Received>(events.next());
        ASSERT_TRUE(unknown);
        EXPECT_TRUE(unknown->details.empty());
        EXPECT_EQ(unknown->label, MessageLabel::ack(label));
    }
    carrier->pushText(R"(432{"not":"an array"})");   // unreadable: dropped without a note
    carrier->pushText("43[1]");                       // no id: dropped
    EXPECT_TRUE(events.staysQuiet(100ms));
}

// ---- Sending ----------------------------------------------------------------------------------

TEST_F(SocketIOTransportTest, RefusedSends)
{
    open();
    reachNamespace();
    // The WebSocket is open and the namespace connect is out, but sending stays refused until the
    // server accepts the namespace.
    EXPECT_EQ(sendFailure(ConnectionPayload::event(emitOf("chat", {}))), "Not connected.");
    carrier->pushText("40");
    ASSERT_TRUE(as<Opened>(events.next()));
    // A text payload has no event name to frame, so it is refused on an open connection too.
    EXPECT_EQ(sendFailure(ConnectionPayload::text("hi")), "Socket.IO sends events: choose an event and its arguments.");
    runner.run(transport->close());
    EXPECT_EQ(sendFailure(ConnectionPayload::event(emitOf("chat", {}))), "Not connected.");
}

// Three emits give four frames after the connect frame, because a binary argument travels on its
// own: first the text with a placeholder and the count `1-`, then the bytes. The first two emits
// ask for no ack and take no id, so the third gets 0.
TEST_F(SocketIOTransportTest, EmitsAreFramedWithIdsAndAttachments)
{
    ASSERT_TRUE(connect());
    runner.run(transport->send(ConnectionPayload::event(emitOf("chat", {SocketIOArgument::makeJSON("\"hi\"")}))));
    runner.run(transport->send(ConnectionPayload::event(emitOf("file", {SocketIOArgument::makeBinary({0xAA, 0xBB})}))));
    runner.run(transport->send(ConnectionPayload::event(emitOf("chat", {}, 1.0))));
    const auto sent = carrier->waitForSent(5);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[1], ConnectionPayload::text(R"(42["chat","hi"])"));
    EXPECT_EQ(sent[2], ConnectionPayload::text(R"(451-["file",{"_placeholder":true,"num":0}])"));
    EXPECT_EQ(sent[3], ConnectionPayload::binary({0xAA, 0xBB}));
    EXPECT_EQ(sent[4], ConnectionPayload::text(R"(420["chat"])"));
}

TEST_F(SocketIOTransportTest, FramesAboveTheServersLimitAreRefusedWithoutUsingAnId)
{
    ASSERT_TRUE(connect(R"(0{"sid":"e1","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000})"));
    // 42["e","xxx…"] is 10 bytes around the text.
    auto sized = [](std::size_t frameBytes, std::optional<double> ack = {}) {
        // Pads the text so that the frame without an ack id has exactly `frameBytes` bytes: for
        // 1000 that is 990 x's plus 10. An ack id adds its digit on top. `frameBytes` must be at
        // least 10, since the subtraction is unsigned.
        return ConnectionPayload::event(emitOf("e", {SocketIOArgument::makeJSON("\"" + std::string(frameBytes - 10, 'x') + "\"")}, ack));
    };
    const std::string refusal = "This message is larger than the server accepts (1,000 bytes per frame).";
    EXPECT_EQ(sendFailure(sized(1001, 1.0)), refusal);
    // The limit applies to each frame, attachments included. The text frame would fit, but the
    // 1001 bytes would not, and the count of three texts below shows that the text frame wasn't
    // sent alone.
    EXPECT_EQ(sendFailure(ConnectionPayload::event(emitOf("e", {SocketIOArgument::makeBinary(KelvorPlatform::Bytes(1001, 1))}))),
              refusal);
    // The limit is inclusive: exactly 1000 bytes still go out.
    EXPECT_EQ(sendFailure(sized(1000)), std::nullopt);
    runner.run(transport->send(ConnectionPayload::event(emitOf("e", {}, 1.0))));
    const auto texts = carrier->sentTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].size(), 1000u);
    EXPECT_EQ(texts[2], R"(420["e"])");   // the refused emit took no id
}

TEST_F(SocketIOTransportTest, WritesKeepTheirOrderAndAFailedWriteDropsItsAck)
{
    ASSERT_TRUE(connect());
    carrier->delayNextSend(150ms);
    // `runner` is busy in the thread below, so the second send is run by a runner of its own.
    TaskRunner other;
    std::thread first([&] { runner.run(transport->send(ConnectionPayload::event(emitOf("first", {})))); });
    ASSERT_TRUE(carrier->waitForSendCalls(2));   // the connect frame, then the first emit, still under way
    other.run(transport->send(ConnectionPayload::event(emitOf("second", {}))));
    first.join();
    EXPECT_EQ(carrier->sentTexts(), (std::vector<std::string> {"40", R"(42["first"])", R"(42["second"])"}));

    carrier->failSends(true);
    // The short ack wait of 100 ms makes the last check meaningful: if the wait had survived the
    // failed write, its note would appear within the 300 ms of silence.
    EXPECT_EQ(sendFailure(ConnectionPayload::event(emitOf("lost", {}, 0.1))), "The WebSocket is gone.");
    carrier->failSends(false);
    // A failed write must not block the queue; the next emit goes out as usual.
    runner.run(transport->send(ConnectionPayload::event(emitOf("after", {}))));
    EXPECT_EQ(carrier->sentTexts().back(), R"(42["after"])");
    EXPECT_TRUE(events.staysQuiet(300ms));   // the failed emit's wait was dropped with it
}

// ---- Heartbeat --------------------------------------------------------------------------------

TEST_F(SocketIOTransportTest, PingsKeepTheConnectionAndTheirAbsenceEndsItAsLost)
{
    // The window is interval plus timeout: 300 + 300 = 600 ms. Ten pings 100 ms apart span more
    // than one window, so the connection lasts only if each ping starts the window anew.
    ASSERT_TRUE(connect(R"(0{"sid":"e1","upgrades":[],"pingInterval":300,"pingTimeout":300})"));
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(100ms);
        carrier->pushText("2");
    }
    EXPECT_TRUE(events.staysQuiet(50ms));   // over a second open on a 600 ms window
    EXPECT_EQ(carrier->sentTexts().back(), "3");
    // No more pings are sent, so the window runs out. The transport then reports a loss without a
    // code and closes the carrier itself.
    auto closed = as<Closed>(events.next(2s));
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->closure.reason, "No ping from the server within 600 ms.");
    EXPECT_TRUE(closed->closure.lost);
    EXPECT_FALSE(closed->closure.code);
    EXPECT_TRUE(carrier->waitForCloses(1));
}

// A window of 0 + 0 ms has run out as soon as it starts. The heartbeat runs from the open packet
// on, so the connection ends here without the namespace having been accepted, and as Closed rather
// than Failed.
TEST_F(SocketIOTransportTest, AZeroHeartbeatWindowEndsTheConnectionAtOnce)
{
    open();
    openWebSocket();
    carrier->pushText(R"(0{"sid":"e1","pingInterval":0,"pingTimeout":0})");
    auto closed = as<Closed>(events.next());
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->closure.reason, "No ping from the server within 0 ms.");
}

// ---- Closing ----------------------------------------------------------------------------------

TEST_F(SocketIOTransportTest, ClosingSaysGoodbyeToAConnectedNamespaceOnly)
{
    struct Case {
        std::string url;
        bool connected;
        std::optional<std::string> goodbye;
    };
    const Case cases[] = {
        {"http://127.0.0.1:3000/", true, "41"},
        {"http://127.0.0.1:3000/admin", true, "41/admin,"},
        {"http://127.0.0.1:3000/", false, std::nullopt},
    };
    for (const auto& c : cases) {
        carrier = std::make_shared<ScriptedCarrier>();
        open(connection(c.url));
        reachNamespace();
        if (c.connected) {
            // The accept has to name the namespace that was asked for; a bare `40` speaks for the
            // root.
            carrier->pushText(c.url.ends_with("admin") ? "40/admin," : "40");
            ASSERT_TRUE(as<Opened>(events.next()));
        }
        runner.run(transport->close());
        EXPECT_EQ(carrier->closes(), 1);
        const auto texts = carrier->sentTexts();
        // Without a goodbye the connect frame must be the last text as well as the first, so the
        // fallback compares it with itself only if nothing followed it.
        EXPECT_EQ(texts.back(), c.goodbye.value_or(texts.front())) << c.url;
        carrier->pushText("41");
        EXPECT_TRUE(events.staysQuiet(50ms));   // no ending event after a close
    }
}

TEST_F(SocketIOTransportTest, CloseTwiceAtOnceAndAfterTheEnd)
{
    ASSERT_TRUE(connect());
    TaskRunner other;
    // Both closes overlap, each on its own runner. Both have to finish, while the carrier is
    // closed once.
    std::thread second([&] { other.run(transport->close()); });
    runner.run(transport->close());
    second.join();
    EXPECT_EQ(carrier->closes(), 1);

    carrier = std::make_shared<ScriptedCarrier>();
    ASSERT_TRUE(connect());
    carrier->pushText("41");
    ASSERT_TRUE(as<Closed>(events.next()));
    // The transport closes the carrier on its own after the server's disconnect. Waiting for that
    // first keeps the count below from depending on timing.
    ASSERT_TRUE(carrier->waitForCloses(1));
    runner.run(transport->close());
    EXPECT_EQ(carrier->closes(), 2);   // only the WebSocket again, no goodbye
    EXPECT_EQ(carrier->sentTexts(), std::vector<std::string> {"40"});
}

// ---- Explaining a failed opening ------------------------------------------------------------

TEST(SocketIOTransportBody, BlankOrCodeZero)
{
    struct Case {
        std::optional<std::string> body;
        bool expected;
    };
    // A missing body, an empty one and pure whitespace count as blank. In JSON just the integer 0
    // matches: the string "0" and the number 0.0 don't, nor does a body without a code or one that
    // isn't JSON.
    const Case cases[] = {
        {std::nullopt, true},
        {"", true},
        {" \n\r\t ", true},
        {R"({"code":0,"message":"Transport unknown"})", true},
        {R"({"code":"0"})", false},
        {R"({"code":0.0})", false},
        {R"({"code":3,"message":"Bad request"})", false},
        {R"({"message":"no code"})", false},
        {"<html>Bad Request</html>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SocketIOTransport::isBlankOrCodeZero(c.body), c.expected) << c.body.value_or("(none)");
}

} // namespace
