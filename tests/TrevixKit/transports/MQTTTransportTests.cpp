// The MQTT transport's protocol paths, driven through a scripted carrier on a virtual clock.
#include "MQTTTransportScript.h"

#include <TrevixKit/transports/MQTTTransport.h>
#include <platform/ManualExecutor.h>

#include <gtest/gtest.h>

// Broker packets name only the fields a case sets.
#pragma clang diagnostic ignored "-Wmissing-designated-field-initializers"

using namespace TrevixKit;
using namespace TrevixKitTests;
using KelvorPlatform::Bytes;
using KelvorPlatform::Outcome;
using Kind = MQTTPacket::Kind;
using Lines = std::vector<std::string>;
using Packets = std::vector<Bytes>;
using std::chrono::seconds;

namespace {

constexpr auto v5 = MQTT::Version::v5;
constexpr auto v311 = MQTT::Version::v311;

// Copies the characters as they are, with no terminator, so payload sizes in the tests equal the
// string lengths.
Bytes bytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

MQTTPublish message(std::string topic, std::string payload, int qos, bool retain = false)
{
    return MQTTPublish(std::move(topic), bytes(payload), qos, retain);
}

// The client ID c1 and the 60 s keep-alive return word for word in the expected "opened" lines, so
// changing them here breaks those tests. Fields not set here, such as cleanStart, keep the
// defaults of MQTTConnect.
MQTTConnect connectParameters(MQTT::Version version, std::vector<MQTTSubscription> subscriptions = {})
{
    MQTTConnect connect;
    connect.version = version;
    connect.clientID = "c1";
    connect.keepAlive = 60;
    connect.subscriptions = std::move(subscriptions);
    return connect;
}

// A publish handed to deliver, and what came of it.
struct Delivery {
    // Empty while the publish still waits for its acknowledgement. It is filled once, by the
    // completion callback in Harness::deliver.
    std::optional<Outcome<Lines>> outcome;
    bool done() const { return outcome.has_value(); }
    // Call this only when done() is true, since it reads the optional without a check. A publish
    // that failed throws its error here, which then fails the test.
    Lines lines() { return outcome->get(); }
    // Turns a failure into the sentence the user would see. A publish that succeeded gives "no
    // error", so comparing with an expected sentence fails readably instead of throwing. The same
    // precondition holds as for lines().
    std::string error()
    {
        try {
            outcome->get();
        } catch (const KelvorPlatform::Error& error) {
            return error.description();
        }
        return "no error";
    }
};

// A transport on a virtual clock with a scripted carrier per attempt.
class Harness {
public:
    // Both callbacks capture this, so a Harness must stay where it was built: a copy or move would
    // leave them writing into the old object. Transport and sink get the same executor, so nothing
    // they schedule on it runs until a test calls run() or advance().
    Harness()
    {
        // The transport calls this when it wants a carrier. The kind is noted beside the carrier,
        // so kinds[i] belongs to carriers[i], and an empty list proves that no carrier was asked
        // for.
        transport = std::make_shared<MQTTTransport>(executor, [this](MQTTTransport::CarrierKind kind) {
            kinds.push_back(kind);
            carriers.push_back(std::make_shared<ScriptedMQTTCarrier>());
            return carriers.back();
        });
        sink = TransportEventSink(executor, [this](TransportEvent event) { events.push_back(std::move(event)); });
    }

    // Passing nullopt gives a connection of kind mqtt without MQTT parameters, which is the case
    // the transport has to refuse.
    ResolvedConnection connection(std::optional<MQTTConnect> connect, std::string url = "mqtt://127.0.0.1:1883")
    {
        // The X-Token header is there to be noticed: the stream carrier must receive it, while the
        // WebSocket carrier must get the subprotocol header alone.
        ResolvedConnection resolved(Connection::Kind::mqtt, url, {{"X-Token", "t"}}, ConnectionSettings {});
        resolved.mqtt = std::move(connect);
        return resolved;
    }

    // Runs the work that is ready without moving the clock, so timeouts come only from advance().
    void run() { executor.runUntilIdle(); }
    void advance(KelvorPlatform::Duration duration) { executor.advance(duration); }
    // The newest carrier. It exists only after an open that made one; on an empty list back() is
    // undefined.
    ScriptedMQTTCarrier& carrier() { return *carriers.back(); }

    // Leaves the attempt with a carrier that has been asked to open but hasn't answered. Call
    // carrierOpens() next to play the network coming up.
    void open(MQTTConnect connect, std::string url = "mqtt://127.0.0.1:1883")
    {
        // Kept so that encoded() and connected() speak the version of this attempt. A packet built
        // for the other version can differ in its bytes, as MQTT 5 adds properties.
        version = connect.version;
        transport->open(connection(connect, std::move(url)), sink);
        run();
    }
    // Plays the network through the sink the transport gave the carrier, then lets the transport
    // react, so a test can check the result on its next line.
    void carrierSends(TransportEvent event)
    {
        carrier().events(std::move(event));
        run();
    }
    void carrierOpens() { carrierSends(TransportEvent::opened({"TCP 127.0.0.1:1883"})); }
    void brokerSends(Bytes packet) { carrierSends(TransportEvent::received(ConnectionPayload::binary(std::move(packet)))); }
    // Brings the attempt past the handshake in the order the protocol demands: carrier open,
    // CONNECT, CONNACK. Both logs are then cleared, so a test sees only what follows. With
    // subscriptions in connect, the SUBSCRIBE that follows the CONNACK is cleared too, but it
    // still holds packet identifier 1.
    void connected(Broker::Connack connack = {}, MQTTConnect connect = connectParameters(v5))
    {
        open(connect);
        carrierOpens();
        brokerSends(Broker::connack(version, connack));
        carrier().sent.clear();
        events.clear();
    }

    Bytes encoded(const MQTTPacket& packet) const { return packet.encoded(version); }

    // Starts the publish and returns without waiting for it to end. A QoS 0 message or a refusal
    // is done on return, while QoS 1 and 2 stay open until the test plays the broker's
    // acknowledgement or lets the time run out.
    std::shared_ptr<Delivery> deliver(ConnectionPayload payload)
    {
        auto delivery = std::make_shared<Delivery>();
        // The callback holds its own share of the delivery, so a test may drop the returned
        // pointer while the publish is still pending, as the identifier test does.
        KelvorPlatform::spawn(executor, transport->deliver(std::move(payload)),
                              [delivery](Outcome<Lines> outcome) { delivery->outcome.emplace(std::move(outcome)); });
        run();
        return delivery;
    }
    std::shared_ptr<Delivery> deliver(MQTTPublish publish) { return deliver(ConnectionPayload::publish(std::move(publish))); }

    void update(std::vector<MQTTSubscription> subscriptions)
    {
        KelvorPlatform::spawn(executor, transport->updateSubscriptions(std::move(subscriptions)));
        run();
    }
    // Starts the transport's close and runs it as far as it gets without time passing. It can be
    // called again, which the closing test relies on.
    void close()
    {
        KelvorPlatform::spawn(executor, transport->close());
        run();
    }

    Lines texts() const
    {
        Lines lines;
        for (const auto& event : events)
            lines.push_back(describeEvent(event));
        return lines;
    }

    // Declared before the transport and the sink, which are both built with it. Members are
    // destroyed in reverse order, so the executor outlives them.
    KelvorPlatform::ManualExecutor executor;
    std::vector<std::shared_ptr<ScriptedMQTTCarrier>> carriers;
    std::vector<MQTTTransport::CarrierKind> kinds;
    std::vector<TransportEvent> events;
    std::shared_ptr<MQTTTransport> transport;
    TransportEventSink sink;
    MQTT::Version version = v5;
};

// The fixture is itself a Harness, so a test calls open(), deliver() and the rest directly. Tests
// that need several attempts make further Harness objects, because an ended attempt reports
// nothing more.
class MQTTTransportTest : public ::testing::Test, public Harness {};

} // namespace

// --- Carrier choice ----------------------------------------------------------------------

TEST(MQTTTransportCarrier, SchemeChoosesTheCarrier)
{
    using CarrierKind = MQTTTransport::CarrierKind;
    const std::pair<std::string, CarrierKind> rows[] = {
        {"ws://127.0.0.1:9001", CarrierKind::webSocket},
        {"WSS://127.0.0.1/mqtt", CarrierKind::webSocket},   // schemes compare in lower case
        {"mqtts://127.0.0.1", CarrierKind::stream},
        {"tcp://127.0.0.1:1883", CarrierKind::stream},
        {"127.0.0.1:1883", CarrierKind::stream},            // no scheme
    };
    for (const auto& [address, kind] : rows) {
        SCOPED_TRACE(address);
        EXPECT_EQ(MQTTTransport::carrierKind(address), kind);
    }
}

TEST(MQTTTransportCarrier, WebSocketAddressGetsTheMQTTPathOnlyWithoutAPath)
{
    // The path goes in before the query, as the second row shows. Text that can't be read as an
    // address comes back unchanged.
    const std::pair<std::string, std::string> rows[] = {
        {"ws://127.0.0.1:9001", "ws://127.0.0.1:9001/mqtt"},
        {"ws://127.0.0.1:9001?x=1", "ws://127.0.0.1:9001/mqtt?x=1"},
        {"ws://127.0.0.1:9001/", "ws://127.0.0.1:9001/"},          // a lone "/" is a path
        {"wss://127.0.0.1/broker", "wss://127.0.0.1/broker"},
        {"not an address", "not an address"},
    };
    for (const auto& [address, expected] : rows) {
        SCOPED_TRACE(address);
        EXPECT_EQ(MQTTTransport::webSocketURL(address), expected);
    }
}

TEST_F(MQTTTransportTest, WebSocketCarrierGetsOnlyTheMQTTSubprotocolAndNoPing)
{
    open(connectParameters(v5), "wss://127.0.0.1:9001");
    ASSERT_EQ(kinds, std::vector {MQTTTransport::CarrierKind::webSocket});
    const auto& opened = *carrier().connection;
    EXPECT_EQ(opened.kind, Connection::Kind::websocket);
    EXPECT_EQ(opened.url, "wss://127.0.0.1:9001/mqtt");
    // The whole list is compared, so the X-Token header that connection() adds must not reach the
    // WebSocket handshake.
    EXPECT_EQ(opened.headers, (std::vector<HTTPHeader> {{"Sec-WebSocket-Protocol", "mqtt"}}));
    // An interval of zero turns the carrier's own pings off, which leaves the keep-alive to MQTT's
    // PINGREQ.
    EXPECT_EQ(opened.options.at("pingInterval"), JSONValue(0.0));
    EXPECT_EQ(opened.settings, ConnectionSettings {});
}

TEST_F(MQTTTransportTest, StreamCarrierGetsTheConnectionUnchanged)
{
    open(connectParameters(v5), "mqtts://127.0.0.1:8883");
    ASSERT_EQ(kinds, std::vector {MQTTTransport::CarrierKind::stream});
    // Compares the whole connection, including the X-Token header and the MQTT parameters, not
    // just the address.
    EXPECT_EQ(*carrier().connection, connection(connectParameters(v5), "mqtts://127.0.0.1:8883"));
}

// --- Connecting --------------------------------------------------------------------------

TEST_F(MQTTTransportTest, ConnectionWithoutMQTTParametersFailsWithoutACarrier)
{
    transport->open(connection(std::nullopt), sink);
    run();
    // Plain "failed", without the final flag that a refusal by the broker carries.
    EXPECT_EQ(texts(), Lines {"failed: This isn’t an MQTT connection."});
    EXPECT_TRUE(carriers.empty());
}

TEST_F(MQTTTransportTest, WritesConnectWhenTheCarrierOpensAndReportsOpenedOnlyAfterConnack)
{
    auto connect = connectParameters(v311);
    open(connect);
    // The carrier exists but isn't open yet, so there is nothing to write CONNECT to.
    EXPECT_TRUE(carrier().sent.empty());
    carrierOpens();
    ASSERT_EQ(carrier().sent.size(), 1u);
    EXPECT_EQ(carrier().sent[0], encoded(MQTTPacket::connect(connect)));
    // An open carrier isn't an open MQTT connection. The carrier's own detail line is held back
    // and appears first in the "opened" event once the CONNACK arrives.
    EXPECT_TRUE(events.empty());

    brokerSends(Broker::connack(v311, {}));
    EXPECT_EQ(texts(), Lines {"opened: TCP 127.0.0.1:1883 | MQTT 3.1.1 | clean start | keep alive 60 s | Client ID c1"});
    EXPECT_EQ(transport->phase(), MQTTTransport::Phase::open);
}

TEST_F(MQTTTransportTest, OpenedDetailsTellTheBrokersLimits)
{
    struct Row {
        const char* name;
        Broker::Connack connack;
        bool cleanStart;
        std::string details;
    };
    // The broker's keep-alive replaces the one asked for. It is marked as the broker's when it
    // differs: 20 against 60 gets the note, 60 against 60 doesn't, and 0 reads "off". Without a
    // clean start, the CONNACK's session flag decides between "session resumed" and "new session".
    const Row rows[] = {
        {"limits", {.maximumPacketSize = 1'000'000, .maximumQoS = 1, .retainAvailable = false}, true,
         "MQTT 5 | clean start | keep alive 60 s | Client ID c1 | largest message 1 MB | QoS 1 at most | no retained messages"},
        {"broker keep alive", {.assignedClientID = "auto-1", .serverKeepAlive = 20}, true,
         "MQTT 5 | clean start | keep alive 20 s, set by the broker | Client ID auto-1, given by the broker"},
        {"same keep alive", {.serverKeepAlive = 60}, true, "MQTT 5 | clean start | keep alive 60 s | Client ID c1"},
        {"keep alive off", {.serverKeepAlive = 0}, true, "MQTT 5 | clean start | keep alive off | Client ID c1"},
        {"resumed", {.sessionPresent = true}, false, "MQTT 5 | session resumed | keep alive 60 s | Client ID c1"},
        {"new session", {}, false, "MQTT 5 | new session | keep alive 60 s | Client ID c1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs an attempt of its own, since a transport takes one CONNACK and a second
        // one is a protocol error.
        Harness test;
        auto connect = connectParameters(v5);
        connect.cleanStart = row.cleanStart;
        test.open(connect);
        test.carrierOpens();
        test.brokerSends(Broker::connack(v5, row.connack));
        EXPECT_EQ(test.texts(), Lines {"opened: TCP 127.0.0.1:1883 | " + row.details});
    }
}

TEST_F(MQTTTransportTest, RefusedConnectEndsTheAttemptForGood)
{
    struct Row {
        MQTT::Version version;
        Broker::Connack connack;
        std::string text;
    };
    // Code 1 is how MQTT 3.1.1 rejects the protocol version, so in answer to an MQTT 5 CONNECT it
    // becomes advice to choose 3.1.1. The same code on a 3.1.1 connection gets the ordinary reason
    // text. MQTT 5 refusals also show the code in hex, then the broker's reason or the server it
    // points to.
    const Row rows[] = {
        {v5, {.code = 1}, "The broker refused the connection: it doesn’t speak MQTT 5. Choose MQTT 3.1.1 in Settings."},
        {v5, {.code = 0x87, .reasonString = "no"},
         "The broker refused the connection: " + MQTT::reasonText(0x87, v5, true) + " (0x87) · no"},
        {v5, {.code = 0x9C, .serverReference = "other:1883"},
         "The broker refused the connection: " + MQTT::reasonText(0x9C, v5, true) + " (0x9C) · use other:1883"},
        {v311, {.code = 5}, "The broker refused the connection: " + MQTT::reasonText(5, v311, true)},
        {v311, {.code = 1}, "The broker refused the connection: " + MQTT::reasonText(1, v311, true)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Harness test;
        test.open(connectParameters(row.version));
        test.carrierOpens();
        test.brokerSends(Broker::connack(row.version, row.connack));
        // Final, unlike a connection that merely drops before the CONNACK: the broker has given
        // its answer.
        EXPECT_EQ(test.texts(), Lines {"failed final: " + row.text});
        EXPECT_EQ(test.carrier().closeCount, 1);
        EXPECT_EQ(test.carrier().sent.size(), 1u);   // CONNECT only: no DISCONNECT after a refusal
    }
}

TEST_F(MQTTTransportTest, ConnectionEndingBeforeConnackHintsAtTheVersion)
{
    for (auto connectVersion : {v5, v311}) {
        Harness test;
        test.open(connectParameters(connectVersion));
        test.carrierOpens();
        // The carrier reports its own ending, so the transport has nothing left to close and
        // closeCount stays 0 below. The reason "reset by peer" is worked into the sentence between
        // the explanation and the hint.
        test.carrierSends(TransportEvent::closed({std::nullopt, "reset by peer", true, std::nullopt, {}}));
        const std::string hint = connectVersion == v5
            ? "Is this the broker’s MQTT port? A broker that only speaks MQTT 3.1.1 closes on MQTT 5: try 3.1.1 in Settings."
            : "Is this the broker’s MQTT port?";
        EXPECT_EQ(test.texts(), Lines {"failed: The connection ended before the broker answered CONNECT. reset by peer " + hint});
        EXPECT_EQ(test.carrier().closeCount, 0);
    }
}

TEST_F(MQTTTransportTest, CarrierFailuresPassThroughBeforeConnack)
{
    // Refused before anything opened: the carrier's own failure, final flag and answer kept.
    open(connectParameters(v5), "ws://127.0.0.1:9001");
    HandshakeResponse refusal {401, {}, "no"};
    // The carrier hasn't opened here, so no CONNECT went out and the text gets no hint about the
    // broker or its version.
    carrierSends(TransportEvent::failed("HTTP 401", {"detail"}, refusal, true));
    ASSERT_EQ(events.size(), 1u);
    auto& failed = std::get<TransportEvent::Failed>(events[0].value);
    EXPECT_EQ(failed.text, "HTTP 401");
    EXPECT_EQ(failed.response, refusal);
    EXPECT_TRUE(failed.final);

    // Failing while waiting for the CONNACK keeps the detail lines.
    Harness waiting;
    waiting.open(connectParameters(v311));
    waiting.carrierOpens();
    // Now CONNECT has been written, so the carrier's text is wrapped in the explanation and the
    // version hint.
    waiting.carrierSends(TransportEvent::failed("Connection reset", {"line"}));
    ASSERT_EQ(waiting.events.size(), 1u);
    auto& ended = std::get<TransportEvent::Failed>(waiting.events[0].value);
    EXPECT_EQ(ended.text, "The connection ended before the broker answered CONNECT. Connection reset Is this the broker’s MQTT port?");
    EXPECT_EQ(ended.details, Lines {"line"});
    EXPECT_FALSE(ended.final);
}

TEST_F(MQTTTransportTest, ConnectWriteFailureClosesTheCarrier)
{
    open(connectParameters(v5));
    // Set between open() and carrierOpens(): the carrier must exist first, and CONNECT is written
    // as soon as it opens.
    carrier().sendFailure = "Broken pipe";
    carrierOpens();
    EXPECT_EQ(texts(), Lines {"failed: Couldn’t send CONNECT: Broken pipe"});
    // The carrier is still open after a failed write, so the transport has to close it itself.
    EXPECT_EQ(carrier().closeCount, 1);
}

TEST_F(MQTTTransportTest, AnythingButConnackFirstBreaksTheProtocolAndStopsReading)
{
    open(connectParameters(v5));
    carrierOpens();
    // Both packets come in one chunk, and the CONNACK is a good one. If reading went on after the
    // wrong packet, an "opened" event would follow the failure.
    brokerSends(Broker::pingresp() + Broker::connack(v5, {}));
    EXPECT_EQ(texts(), Lines {"failed final: The broker broke the MQTT protocol: The broker answered CONNECT with something other than CONNACK."});
    EXPECT_EQ(carrier().closeCount, 1);
}

TEST_F(MQTTTransportTest, ConnackAndPublishInOneChunkAreBothHandledInOrder)
{
    open(connectParameters(v5));
    carrierOpens();
    // The publish has to be read under the state the CONNACK has just set. Handled a moment too
    // early, it would count as a packet other than CONNACK.
    brokerSends(Broker::connack(v5, {}) + Broker::publish(v5, std::nullopt, message("a/b", "hi", 0)));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(describeEvent(events[1]), "received a/b: hi [QoS 0]");
}

TEST_F(MQTTTransportTest, PacketsSplitAcrossChunksAreJoined)
{
    open(connectParameters(v5));
    carrierOpens();
    const Bytes connack = Broker::connack(v5, {});
    // One byte holds the packet type but not yet the length, so the transport must keep it and
    // wait without reporting anything.
    brokerSends(Bytes(connack.begin(), connack.begin() + 1));
    EXPECT_TRUE(events.empty());
    brokerSends(Bytes(connack.begin() + 1, connack.end()));
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(MQTTTransportTest, UnreadableInputEndsTheAttempt)
{
    struct Row {
        const char* name;
        std::function<void(Harness&)> act;
        std::string text;
    };
    // The third row sends only a header announcing the largest length MQTT can express,
    // 268,435,455 bytes. With the 5 header bytes that makes 268,435,460, the number in the
    // expected text. The failure comes from the header alone, without waiting for the body.
    const Row rows[] = {
        {"text frame before CONNACK", [](Harness& t) { t.carrierSends(TransportEvent::received(ConnectionPayload::text("hello"))); },
         "failed final: The server sent text: an MQTT broker sends binary messages. Is this the broker’s WebSocket address?"},
        {"packet ends too early", [](Harness& t) { t.brokerSends({0x20, 0x01, 0x00}); },
         "failed final: The broker broke the MQTT protocol: The broker sent something that isn’t MQTT: a packet ends too early."},
        {"too large", [](Harness& t) { t.brokerSends({0x30, 0xFF, 0xFF, 0xFF, 0x7F}); },
         "failed final: " + MQTTProtocolError::tooLarge(268435460).description()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Harness test;
        test.open(connectParameters(v5));
        test.carrierOpens();
        row.act(test);
        EXPECT_EQ(test.texts(), Lines {row.text});
        EXPECT_EQ(test.carrier().closeCount, 1);
    }
}

TEST_F(MQTTTransportTest, CarrierEndingAfterConnackIsALoss)
{
    connected();
    // Code 1000 is a normal WebSocket closure, yet it still counts as a loss: in MQTT only a
    // DISCONNECT from the broker ends the connection in an orderly way.
    carrierSends(TransportEvent::closed({1000, std::nullopt, false, std::nullopt, {}}));
    // After the ending nothing more is reported, not even the carrier's next events.
    carrierSends(TransportEvent::failed("late"));
    // Even a well-formed message is ignored once the loss has been reported.
    brokerSends(Broker::publish(v5, std::nullopt, message("a", "x", 0)));
    EXPECT_EQ(texts(), Lines {"lost: The broker ended the connection without a DISCONNECT."});
    EXPECT_EQ(carrier().closeCount, 0);

    Harness failing;
    failing.connected();
    failing.carrierSends(TransportEvent::failed("Connection reset by peer", {"dropped"}));
    EXPECT_EQ(failing.texts(), Lines {"lost: Connection reset by peer"});
}

TEST_F(MQTTTransportTest, CarrierNotesPassThrough)
{
    open(connectParameters(v5));
    // Sent before the carrier opens, so notes are passed on while the attempt is still connecting.
    carrierSends(TransportEvent::note(LogEntryKind::event, "Redirected"));
    EXPECT_EQ(texts(), Lines {"event: Redirected"});
}

// --- Publishing --------------------------------------------------------------------------

TEST_F(MQTTTransportTest, PublishRefusalsComeBeforeAnythingIsSent)
{
    // Before the CONNACK.
    EXPECT_EQ(deliver(ConnectionPayload::text("x"))->error(), "MQTT publishes to a topic: enter the topic and the message.");
    // The text payload above is refused for its form even while disconnected. A proper publish
    // gets past that check and fails on the missing connection.
    EXPECT_EQ(deliver(message("a", "x", 0))->error(), "Not connected.");

    // Sets every limit the following lines run into. Each refusal must leave the carrier
    // untouched, which the count at the end confirms.
    connected({.receiveMaximum = 2, .maximumPacketSize = 100, .maximumQoS = 1, .retainAvailable = false});
    EXPECT_EQ(deliver(ConnectionPayload::text("x"))->error(), "MQTT publishes to a topic: enter the topic and the message.");
    EXPECT_EQ(deliver(message("a", "x", 2))->error(), "This broker accepts QoS 1 at most.");
    EXPECT_EQ(deliver(message("a", "x", 0, true))->error(), "This broker doesn’t keep retained messages: turn off Retain.");

    // A packet of exactly the maximum goes out, one byte more does not.
    const std::string fits(100 - 2 - 2 - 1 - 1, 'x');   // header, topic, empty properties
    // fits has 94 characters. Added to them are 2 bytes of fixed header, 2 for the topic's length,
    // 1 for the topic and 1 for the empty property list, which makes 100. This checks the sum
    // before the limit itself is tested.
    ASSERT_EQ(encoded(MQTTPacket::publish(std::nullopt, message("a", fits, 0))).size(), 100u);
    EXPECT_TRUE(deliver(message("a", fits, 0))->lines().empty());
    EXPECT_EQ(deliver(message("a", fits + "x", 0))->error(), "This message is larger than the broker accepts (100 bytes).");

    // These two stay unacknowledged and so use up the receive maximum of 2.
    auto first = deliver(message("a", "1", 1));
    auto second = deliver(message("a", "2", 1));
    EXPECT_EQ(deliver(message("a", "3", 1))->error(),
              "The broker takes at most 2 messages waiting for an acknowledgement. Wait for them, then publish again.");
    EXPECT_TRUE(deliver(message("a", "4", 0))->lines().empty());   // QoS 0 never waits
    EXPECT_FALSE(first->done());
    EXPECT_FALSE(second->done());
    // The message of exactly 100 bytes, the two QoS 1 messages and the last QoS 0 one. None of the
    // refused messages was written.
    EXPECT_EQ(carrier().sent.size(), 4u);
}

TEST_F(MQTTTransportTest, QoS1WaitsForPuback)
{
    connected();
    auto published = deliver(message("a", "x", 1));
    // Without subscriptions nothing has taken an identifier yet, so the first publish gets 1.
    ASSERT_EQ(carrier().sent, Packets {encoded(MQTTPacket::publish(1, message("a", "x", 1)))});
    EXPECT_FALSE(published->done());
    // The virtual clock makes the reported time exact. The next publish is answered without
    // advancing, hence its 0 ms.
    advance(std::chrono::milliseconds(42));
    brokerSends(Broker::ack(Kind::puback, 1));
    EXPECT_EQ(published->lines(), Lines {"PUBACK after 42 ms"});

    auto unheard = deliver(message("a", "x", 1));
    // 0x10 is a success code in MQTT 5, so the publish ends well with an extra line. Codes from
    // 0x80 up, such as the 0x87 below, make it fail.
    brokerSends(Broker::ack(Kind::puback, 2, 0x10));
    EXPECT_EQ(unheard->lines(), (Lines {"PUBACK after 0 ms", "no subscribers"}));

    auto refused = deliver(message("a", "x", 1));
    brokerSends(Broker::ack(Kind::puback, 3, 0x87, "not for you"));
    EXPECT_EQ(refused->error(),
              "The broker didn’t accept the message: " + MQTT::reasonText(0x87, v5, false) + " (PUBACK 0x87) · not for you");
    // The outcome of a publish goes to whoever called deliver, not into the connection's events.
    EXPECT_TRUE(events.empty());
}

TEST_F(MQTTTransportTest, QoS2ReleasesOnPubrecAndEndsOnPubcomp)
{
    connected();
    auto published = deliver(message("a", "x", 2));
    // PUBREC is only the halfway point of QoS 2: the transport answers with PUBREL, and the
    // publish stays open until PUBCOMP.
    brokerSends(Broker::ack(Kind::pubrec, 1));
    EXPECT_EQ(carrier().sent.back(), encoded(MQTTPacket::pubrel({1, 0, std::nullopt})));
    EXPECT_FALSE(published->done());
    brokerSends(Broker::ack(Kind::pubcomp, 1));
    EXPECT_EQ(published->lines(), Lines {"PUBCOMP after 0 ms"});

    auto refused = deliver(message("a", "x", 2));
    brokerSends(Broker::ack(Kind::pubrec, 2, 0x80));
    EXPECT_EQ(refused->error(), "The broker didn’t accept the message: " + MQTT::reasonText(0x80, v5, false) + " (PUBREC 0x80)");
    // Two publishes and the one PUBREL for the first. A refusing PUBREC ends the exchange at once.
    EXPECT_EQ(carrier().sent.size(), 3u);   // no PUBREL for a refused PUBREC
}

TEST_F(MQTTTransportTest, AcknowledgementsThatNeverComeTimeOutAfter30Seconds)
{
    connected();
    auto qos1 = deliver(message("a", "x", 1));
    auto qos2 = deliver(message("a", "x", 2));
    advance(seconds(20));
    // Identifier 2 is the QoS 2 publish. This moves it on to waiting for PUBCOMP, 20 s into its
    // 30.
    brokerSends(Broker::ack(Kind::pubrec, 2));
    advance(seconds(9));
    EXPECT_FALSE(qos1->done());
    // Reaches 30 s after both publishes. Had the PUBREC restarted the wait, the QoS 2 message
    // would run until 50 s and the check of its error below would fail.
    advance(seconds(1));
    EXPECT_EQ(qos1->error(), "No PUBACK from the broker within 30 s.");
    EXPECT_EQ(qos2->error(), "No PUBCOMP from the broker within 30 s.");   // counted from the publish

    auto unanswered = deliver(message("a", "x", 2));
    // No PUBREC this time, so the error names the earlier step of the exchange.
    advance(seconds(30));
    EXPECT_EQ(unanswered->error(), "No PUBREC from the broker within 30 s.");
    brokerSends(Broker::ack(Kind::puback, 1));   // too late: dropped
    EXPECT_TRUE(events.empty());
    // A missing acknowledgement fails the publish alone, and the connection stays open.
    EXPECT_EQ(transport->phase(), MQTTTransport::Phase::open);
}

TEST_F(MQTTTransportTest, FailedWriteFailsThePublishWithTheCarriersError)
{
    connected();
    carrier().sendFailure = "Broken pipe";
    // The failed write ends the publish at once. Without that, a QoS 1 message would wait 30 s for
    // a PUBACK that can't come.
    EXPECT_EQ(deliver(message("a", "x", 1))->error(), "Broken pipe");
    EXPECT_EQ(deliver(message("a", "x", 0))->error(), "Broken pipe");
}

TEST_F(MQTTTransportTest, PacketIdentifiersCountUpWrapAndSkipThoseInUse)
{
    connected({}, connectParameters(v5, {{"s", 0}}));
    // The CONNACK's SUBSCRIBE took 1 and still waits.
    auto second = deliver(message("a", "x", 1));
    EXPECT_EQ(carrier().sent.back(), encoded(MQTTPacket::publish(2, message("a", "x", 1))));
    // The clock doesn't move during the loop, so the SUBSCRIBE and the first publish don't time
    // out and keep 1 and 2 in use. Identifiers are 16 bits wide and 0 isn't allowed, so 65,535 is
    // the last one before the count wraps.
    for (int i = 3; i <= 65535; ++i) {   // answered at once, so they free up again
        deliver(message("a", "x", 1));
        brokerSends(Broker::ack(Kind::puback, static_cast<std::uint16_t>(i)));
    }
    // After 65,535 comes 1, in use by the SUBSCRIBE, and 2, in use by the first publish.
    deliver(message("a", "x", 1));
    EXPECT_EQ(carrier().sent.back(), encoded(MQTTPacket::publish(3, message("a", "x", 1))));
    EXPECT_FALSE(second->done());
}

// --- Received publishes ----------------------------------------------------------------------

TEST_F(MQTTTransportTest, ReceivedPublishesAreReportedThenAcknowledged)
{
    connected();
    MQTTPublish incoming = message("t", "x", 1);
    incoming.contentType = "text/plain";
    brokerSends(Broker::publish(v5, 7, incoming));
    EXPECT_EQ(texts(), Lines {"received t: x [QoS 1 | Content type text/plain]"});
    // The acknowledgement repeats the broker's identifier, 7. It comes from the broker's own
    // numbering, separate from the one the transport uses for its packets.
    EXPECT_EQ(carrier().sent, Packets {encoded(MQTTPacket::puback({7, 0, std::nullopt}))});
    auto& received = std::get<TransportEvent::Received>(events[0].value);
    EXPECT_FALSE(received.label);
    EXPECT_FALSE(received.size);
}

TEST_F(MQTTTransportTest, ReceivedQoS2IsReportedOnceUntilReleased)
{
    connected();
    const Bytes publish = Broker::publish(v5, 9, message("t", "x", 2));
    const Bytes pubrec = encoded(MQTTPacket::pubrec({9, 0, std::nullopt}));
    const Bytes pubcomp = encoded(MQTTPacket::pubcomp({9, 0, std::nullopt}));
    brokerSends(publish);
    // The same identifier before its PUBREL is a repeat of the same message. It is acknowledged
    // again, since the first PUBREC may have been lost, but not reported again.
    brokerSends(publish);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(carrier().sent, (Packets {pubrec, pubrec}));
    brokerSends(Broker::ack(Kind::pubrel, 9));
    EXPECT_EQ(carrier().sent.back(), pubcomp);
    // The PUBREL has freed identifier 9, so the very same bytes are now a new message and a second
    // event appears.
    brokerSends(publish);
    EXPECT_EQ(events.size(), 2u);
    // A PUBREL for an identifier never seen is answered all the same.
    brokerSends(Broker::ack(Kind::pubrel, 300));
    EXPECT_EQ(carrier().sent.back(), encoded(MQTTPacket::pubcomp({300, 0, std::nullopt})));
}

// --- Subscriptions ----------------------------------------------------------------------------

TEST_F(MQTTTransportTest, SubackGrantsAndRefusalsAreNotedAndNotAskedAgain)
{
    // The SUBSCRIBE that follows the CONNACK takes identifier 1, which the SUBACK below answers.
    connected({}, connectParameters(v5, {{"a", 2}, {"b", 1}}));
    open(connectParameters(v5));   // a second open of the same attempt changes nothing
    // The CONNACK sent the whole wanted list at once (cleared by connected()).
    brokerSends(Broker::suback(v5, 1, {1, 0x80}));
    // Codes belong to the filters by position: 1 grants a with less than the QoS 2 asked for, 0x80
    // refuses b. The refusal is reported before the grant.
    EXPECT_EQ(texts(), (Lines {"error: Not subscribed to b: " + MQTT::reasonText(0x80, v5, false), "event: Subscribed to a (QoS 1, asked 2)"}));
    update({{"a", 2}, {"b", 1}});
    // Both filters count as answered for the QoS they were asked with. Comparing with the granted
    // QoS instead would ask for a again on every update.
    EXPECT_TRUE(carrier().sent.empty());
    // Changing the refused filter's QoS asks for it again.
    update({{"a", 2}, {"b", 0}});
    EXPECT_EQ(carrier().sent, Packets {encoded(MQTTPacket::subscribe(2, {{"b", 0}}))});
}

TEST_F(MQTTTransportTest, InitialSubscribeCarriesEveryValidWantedFilterOnce)
{
    // a/# appears twice and the first entry wins, with QoS 1. The two invalid filters are left out
    // of the SUBSCRIBE and each reported as an error, so they don't hold up the valid ones.
    open(connectParameters(v311, {{"a/#", 1}, {"bad/#/x", 0}, {"a/#", 2}, {"", 0}, {"c", 0}}));
    carrierOpens();
    carrier().sent.clear();
    brokerSends(Broker::connack(v311, {}));
    EXPECT_EQ(carrier().sent, Packets {encoded(MQTTPacket::subscribe(1, {{"a/#", 1}, {"c", 0}}))});
    // The "opened" event comes first, then one error for each invalid filter, in list order.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(describeEvent(events[1]), "error: Not subscribed to “bad/#/x”: " + *MQTTTopic::filterProblem("bad/#/x"));
    EXPECT_EQ(describeEvent(events[2]), "error: Not subscribed to “”: " + *MQTTTopic::filterProblem(""));

    // 3.1.1 names no reason; a SUBACK with too few codes refuses the rest.
    events.clear();
    // One code for two filters: the refusal covers a/#, and c, left without a code, counts as
    // refused too.
    brokerSends(Broker::suback(v311, 1, {0x80}));
    EXPECT_EQ(texts(), (Lines {"error: Not subscribed to a/#: refused by the broker", "error: Not subscribed to c: refused by the broker"}));
}

TEST_F(MQTTTransportTest, UpdatesUnsubscribeFirstAndWaitForPendingRequests)
{
    connected({}, connectParameters(v5, {{"a", 0}, {"b", 0}, {"c", 0}}));
    brokerSends(Broker::suback(v5, 1, {0, 0, 0}));
    EXPECT_EQ(texts(), Lines {"event: Subscribed to a (QoS 0), b (QoS 0), c (QoS 0)"});
    events.clear();
    carrier().sent.clear();

    update({{"d", 1}});
    // The removals go out as one packet and the additions as another, each with its own
    // identifier. The order is part of the check.
    EXPECT_EQ(carrier().sent, (Packets {encoded(MQTTPacket::unsubscribe(2, {"a", "b", "c"})),
                                            encoded(MQTTPacket::subscribe(3, {{"d", 1}}))}));
    // While requests wait, a change only records the list.
    update({{"d", 1}, {"e", 0}});
    // e isn't asked for yet, because the requests with identifiers 2 and 3 are both unanswered.
    EXPECT_EQ(carrier().sent.size(), 2u);
    brokerSends(Broker::unsuback(v5, 2, {0, 0, 0}));
    EXPECT_EQ(carrier().sent.size(), 2u);   // the SUBACK is still missing
    // The last missing answer makes the transport compare the recorded list with what it has asked
    // for. Only e is new, so it goes out with identifier 4.
    brokerSends(Broker::suback(v5, 3, {1}));
    EXPECT_EQ(carrier().sent.back(), encoded(MQTTPacket::subscribe(4, {{"e", 0}})));
    EXPECT_EQ(texts(), (Lines {"event: Unsubscribed from a, b, c", "event: Subscribed to d (QoS 1)"}));
}

TEST_F(MQTTTransportTest, UnansweredSubscriptionsAreNotedAndNotAskedAgain)
{
    connected({}, connectParameters(v5, {{"a", 1}, {"b", 0}}));
    // The keep-alive is 60 s here, so no ping can mix into this wait.
    advance(seconds(30));
    EXPECT_EQ(texts(), Lines {"error: No answer to the subscription to a, b within 30 s."});
    EXPECT_EQ(transport->phase(), MQTTTransport::Phase::open);
    update({{"a", 1}, {"b", 0}});
    // Filters without an answer count as asked, so the same list doesn't send them again.
    EXPECT_TRUE(carrier().sent.empty());
    brokerSends(Broker::suback(v5, 1, {1, 0}));   // too late: nothing happens
    EXPECT_EQ(events.size(), 1u);
}

// --- Keep-alive -------------------------------------------------------------------------------

TEST_F(MQTTTransportTest, KeepAlivePingsAfterSilenceAndEndsWhenUnanswered)
{
    auto connect = connectParameters(v5);
    connect.keepAlive = 10;
    connected({}, connect);
    const Bytes ping = encoded(MQTTPacket::pingreq());

    // Publishing every 5 s is traffic enough.
    for (int i = 0; i < 4; ++i) {
        // Each publish comes before 10 s of silence are up and starts the interval anew. Together
        // the four steps last 20 s, long enough for a ping if sending didn't count as traffic.
        advance(seconds(5));
        deliver(message("a", "x", 0));
    }
    EXPECT_EQ(std::count(carrier().sent.begin(), carrier().sent.end(), ping), 0);
    carrier().sent.clear();

    // Exactly 10 s after the last publish, the first ping is due.
    advance(seconds(10));
    EXPECT_EQ(carrier().sent, Packets {ping});
    // Answers the first ping. The second, 10 s later, is left without an answer.
    brokerSends(Broker::pingresp());
    advance(seconds(10));
    EXPECT_EQ(carrier().sent.size(), 2u);
    // Nothing is reported after 9 s. The tenth second ends the wait.
    advance(seconds(9));
    EXPECT_TRUE(events.empty());
    advance(seconds(1));
    EXPECT_EQ(texts(), Lines {"lost: No answer to the ping within 10 s."});
    // The carrier itself noticed nothing, so the transport has to close it.
    EXPECT_EQ(carrier().closeCount, 1);
}

TEST_F(MQTTTransportTest, BrokerKeepAliveDecidesTheInterval)
{
    // The client asked for 60 s, but the broker's 0 switches the keep-alive off, so a whole hour
    // passes without a ping.
    connected({.serverKeepAlive = 0});
    advance(seconds(3600));
    EXPECT_TRUE(carrier().sent.empty());

    Harness twenty;
    twenty.connected({.serverKeepAlive = 20});
    // A ping after 20 s shows the broker's value at work: with the client's own 60 s nothing would
    // have been sent yet.
    twenty.advance(seconds(20));
    EXPECT_EQ(twenty.carrier().sent, Packets {twenty.encoded(MQTTPacket::pingreq())});
}

// --- Endings ----------------------------------------------------------------------------------

TEST_F(MQTTTransportTest, BrokerDisconnectClosesWithoutReconnecting)
{
    connected();
    auto waiting = deliver(message("a", "x", 1));
    brokerSends(Broker::disconnect(0x8E, "taken over"));
    // Reported as "closed" and not as "lost", because the broker ended the connection on purpose
    // and gave its reason.
    EXPECT_EQ(texts(), Lines {"closed: " + MQTT::reasonText(0x8E, v5, false) + " (0x8E) · taken over"});
    // The publish fails as soon as the connection ends, instead of waiting out its 30 s.
    EXPECT_EQ(waiting->error(), "The connection ended before the broker acknowledged the message.");
    EXPECT_EQ(carrier().closeCount, 1);
}

TEST_F(MQTTTransportTest, SecondConnackBreaksTheProtocol)
{
    connected();
    brokerSends(Broker::connack(v5, {}));
    EXPECT_EQ(texts(), Lines {"failed final: The broker broke the MQTT protocol: The broker sent a second CONNACK."});
}

TEST_F(MQTTTransportTest, CloseSendsDisconnectThenClosesTheCarrier)
{
    connected();
    auto waiting = deliver(message("a", "x", 1));
    carrier().sent.clear();
    close();
    // The second close must do nothing: the counts below still expect one DISCONNECT and one
    // closing of the carrier.
    close();
    EXPECT_EQ(carrier().sent, Packets {encoded(MQTTPacket::disconnect({}))});
    EXPECT_EQ(carrier().closeCount, 1);
    // The DISCONNECT has to be written while the carrier is still open, so this checks the order
    // of the two steps.
    EXPECT_EQ(carrier().sendsAfterClose, 0);
    EXPECT_EQ(waiting->error(), "The connection ended before the broker acknowledged the message.");
    // The caller asked for the close, so it isn't reported back as an event. The carrier's own
    // closing afterwards stays silent as well.
    EXPECT_TRUE(events.empty());
    carrierSends(TransportEvent::closed({}));
    EXPECT_TRUE(events.empty());
}

TEST_F(MQTTTransportTest, CloseBeforeConnackSendsNoDisconnect)
{
    open(connectParameters(v5));
    carrierOpens();
    close();
    // Until the CONNACK there is no MQTT connection to take leave of, so only the carrier is
    // closed.
    EXPECT_EQ(carrier().sent.size(), 1u);   // the CONNECT only
    EXPECT_EQ(carrier().closeCount, 1);
    // A CONNACK that crosses with the close must not open the connection after all.
    brokerSends(Broker::connack(v5, {}));
    EXPECT_TRUE(events.empty());
}

TEST_F(MQTTTransportTest, CloseWhileTheCarrierOpensEndsQuietly)
{
    open(connectParameters(v5));
    close();
    EXPECT_EQ(carrier().closeCount, 1);
    // Without the close, this event would make the transport write CONNECT.
    carrierOpens();   // the carrier's late news changes nothing
    EXPECT_TRUE(carrier().sent.empty());
    EXPECT_TRUE(events.empty());
}
