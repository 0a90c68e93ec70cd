/*
 * Checks how a connection is written to JSON, read back, converted between kinds, viewed through
 * typed settings and compared. The kind runs through it all: it decides which fields are written,
 * which defaults a new connection gets and which shape its message takes. Most tests are tables
 * whose rows hold an input or an edit and the expected outcome, with SCOPED_TRACE naming the
 * failing row. Reading is strict about the structure of messages and lists but lenient about
 * settings, which stay stored as given and are only corrected when a typed view reads them.
 */
#include "ModelTestSupport.h"

#include <TrevixKit/model/Connection.h>
#include <TrevixKit/model/ConnectionEquality.h>
#include <TrevixKit/model/ConnectionSettings.h>
#include <TrevixKit/model/Coding.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace TrevixKit;
using namespace ModelTesting;

namespace {
using Format = ConnectionMessage::Format;
using Encoding = ConnectionMessage::Encoding;
using Kind = Connection::Kind;
} // namespace

TEST(Connection, NewConnectionsByKind)
{
    struct Case {
        Kind kind;
        const char* written;
    };
    // A new MQTT connection starts with the topic filter "#", and a new Socket.IO one with the
    // event "message" and one JSON argument. These are defaults of creation, not of reading, which
    // is why decoding an empty object gives other results further down.
    const Case cases[] = {
        {Kind::websocket, R"({"url":{"raw":""},"header":[],"message":{"format":"json","text":""}})"},
        {Kind::grpc, R"({"url":{"raw":""},"header":[],"message":{"format":"json","text":""}})"},
        {Kind::mqtt, R"({"url":{"raw":""},"header":[],"message":{"topic":"","format":"json","text":""},"topics":[{"filter":"#"}]})"},
        {Kind::socketio, R"({"url":{"raw":""},"header":[],"message":{"event":"message","args":[{"format":"json","text":""}]}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Connection::rawValue(c.kind)));
        Connection connection(c.kind);
        EXPECT_EQ(connection.encode(plain), json(c.written));
        // The kind is passed in separately because the written object doesn't contain it.
        EXPECT_EQ(Connection::decode(c.kind, connection.encode(plain), plain), connection);
    }
    EXPECT_EQ(Connection::kindFrom("socketio"), Kind::socketio);
    // Kind names match by exact case, and an unknown name gives no value rather than a fallback
    // kind.
    EXPECT_EQ(Connection::kindFrom("SocketIO"), std::nullopt);
    EXPECT_EQ(Connection::shortTitle(Kind::socketio), "SIO");
}

TEST(Connection, FieldsOfOtherKindsAreNotWritten)
{
    Connection connection(Kind::websocket, "ws://h");
    // These fields belong to MQTT, gRPC and Socket.IO. They can be set on a WebSocket connection
    // in memory but are lost on the way through JSON, so such a connection would not compare equal
    // after a round trip.
    connection.will = MQTTWill("t", "bye", 1, false);
    connection.service = "S";
    connection.events = {{"e", false}};
    auto back = Connection::decode(Kind::websocket, connection.encode(plain), plain);
    EXPECT_TRUE(back.will.isEmpty());
    EXPECT_EQ(back.service, "");
    EXPECT_TRUE(back.events.empty());

    Connection grpc(Kind::grpc);
    grpc.service = "S";
    grpc.method = "M";
    grpc.protoFiles = {"a.proto"};
    grpc.description = "d";
    EXPECT_EQ(Connection::decode(Kind::grpc, grpc.encode(plain), plain), grpc);
    Connection socket(Kind::socketio);
    socket.events = {{"e", false}, {"f", true}};
    socket.handshakePayload = R"({"token":1})";
    auto written = socket.encode(plain);
    // Only a switched-off event writes a flag; a switched-on one writes its name alone.
    EXPECT_EQ(*written.member("events"), json(R"([{"name":"e","disabled":true},{"name":"f"}])"));
    EXPECT_EQ(Connection::decode(Kind::socketio, written, plain), socket);
}

TEST(Connection, ChangingTheKindFitsMessages)
{
    // Two arguments go in, but a WebSocket message has room for one body. The first one supplies
    // format and text, and the second, "x", is lost together with the event and the
    // acknowledgement flag.
    Connection socket(Kind::socketio, "", {}, std::nullopt,
                      ConnectionMessage("", std::string("ev"), {MessageArgument {Format::json, "T", Encoding::hex}, MessageArgument {Format::text, "x", Encoding::hex}}, true));
    socket.setKind(Kind::websocket);
    EXPECT_EQ(socket.message.format, Format::json);
    EXPECT_EQ(socket.message.text, "T");
    EXPECT_FALSE(socket.message.event);
    EXPECT_TRUE(socket.message.args.empty());
    EXPECT_FALSE(socket.message.ack);
    // The conversion isn't undone by going back: the body "T" moves into a single argument with
    // its format and encoding, the body fields return to plain text, and the former event "ev"
    // does not reappear.
    socket.setKind(Kind::socketio);
    ASSERT_EQ(socket.message.args.size(), 1u);
    EXPECT_EQ(socket.message.args[0], (MessageArgument {Format::json, "T", Encoding::hex}));
    EXPECT_EQ(socket.message.format, Format::text);
    EXPECT_EQ(socket.message.text, "");
    EXPECT_EQ(socket.message.event, "");

    ConnectionMessage empty("", Format::xml, "", Encoding::base64);
    empty.fit(Kind::socketio);
    // With no text to carry over, the xml format and base64 encoding are dropped too, and the
    // message gets one default argument of JSON and hex.
    EXPECT_EQ(empty.args, (std::vector<MessageArgument> {{Format::json, "", Encoding::hex}}));

    ConnectionMessage mqtt("", Format::text, "p", Encoding::hex);
    mqtt.topic = "t";
    mqtt.qos = 2;
    mqtt.retain = true;
    mqtt.properties.contentType = "c";
    // Leaving MQTT clears the topic, the quality of service, the retain flag and the properties
    // together. Fitting back makes the topic present again but doesn't restore "t".
    mqtt.fit(Kind::websocket);
    EXPECT_FALSE(mqtt.topic);
    EXPECT_EQ(mqtt.qos, 0);
    EXPECT_FALSE(mqtt.retain);
    EXPECT_TRUE(mqtt.properties.isEmpty());
    mqtt.fit(Kind::mqtt);
    EXPECT_EQ(mqtt.topic, "");

    Connection same(Kind::socketio);
    // A new Socket.IO connection would have the event "message", so this edit reveals whether
    // setting the same kind wrongly applies the defaults again.
    same.message.event = "";
    auto before = same;
    same.setKind(Kind::socketio);
    EXPECT_EQ(same, before);
}

TEST(Connection, ReadsMessages)
{
    // The presence of the key decides, not its value: a null topic still makes this a message with
    // a topic. In the same way, args without an event yields an event that is present.
    auto topicNull = ConnectionMessage::decode(json(R"({"topic":null})"), plain);
    EXPECT_EQ(topicNull.topic, "");
    auto argsOnly = ConnectionMessage::decode(json(R"({"args":[]})"), plain);
    EXPECT_EQ(argsOnly.event, "");
    // With a topic, the quality of service is clamped to 0 through 2, so 7 becomes 2 and -1
    // becomes 0.
    EXPECT_EQ(ConnectionMessage::decode(json(R"({"topic":"t","qos":7})"), plain).qos, 2);
    EXPECT_EQ(ConnectionMessage::decode(json(R"({"topic":"t","qos":-1})"), plain).qos, 0);
    EXPECT_EQ(ConnectionMessage::decode(json(R"({"qos":7})"), plain).qos, 0);   // no topic: qos not read

    struct Case {
        const char* name;
        ConnectionMessage message;
        const char* written;
    };
    ConnectionMessage ack55("", std::string("e"), {}, false);
    ack55.ackTimeout = 5.5;
    ConnectionMessage ack4999 = ack55;
    ack4999.ackTimeout = 4.999;
    // Values that match a default are left out. Encoding appears only for a binary message in
    // base64: hex is implied, and for text the encoding is not written at all. Both time-outs must
    // keep their fractions, so rounding 4.999 to 5 would fail here.
    const Case cases[] = {
        {"ack time-out 5.5", ack55, R"({"event":"e","ackTimeout":5.5,"args":[]})"},
        {"ack time-out 4.999", ack4999, R"({"event":"e","ackTimeout":4.999,"args":[]})"},
        {"binary base64", ConnectionMessage("n", Format::binary, "AA==", Encoding::base64), R"({"name":"n","format":"binary","text":"AA==","encoding":"base64"})"},
        {"binary hex", ConnectionMessage("", Format::binary, "00", Encoding::hex), R"({"format":"binary","text":"00"})"},
        {"text base64", ConnectionMessage("", Format::text, "x", Encoding::base64), R"({"format":"text","text":"x"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message.encode(plain), json(c.written));
    }

    auto listened = ListenedEvent::decode(json(R"({"name":"a","disabled":false})"), plain);
    EXPECT_TRUE(listened.isEnabled);
    EXPECT_TRUE(ListenedEvent::decode(json(R"({"name":"a"})"), plain).isEnabled);

    auto described = Connection::decode(Kind::websocket, json(R"({"description":{"content":"d"}})"), plain);
    EXPECT_EQ(described.description, "d");
    // A description of the wrong type is ignored and a null header list is accepted, in contrast
    // to the wrong types further down that throw.
    EXPECT_FALSE(Connection::decode(Kind::websocket, json(R"({"description":5,"header":null})"), plain).description);
    EXPECT_TRUE(Connection::decode(Kind::mqtt, json("{}"), plain).topics.empty());   // reading adds no "#" row
    EXPECT_EQ(Connection::decode(Kind::mqtt, json("{}"), plain).message.topic, "");
    auto socket = Connection::decode(Kind::socketio, json("{}"), plain);
    EXPECT_EQ(socket.message.event, "");
    ASSERT_EQ(socket.message.args.size(), 1u);

    // One bad element is enough to reject the whole connection: the second list of messages starts
    // with a valid entry and fails on its neighbour. The last input isn't even an object.
    for (const char* bad : {R"({"message":{"format":"yaml"}})", R"({"messages":[{"format":"text"},{"encoding":"b32"}]})",
                            R"({"header":"x"})", R"({"message":{"text":3}})", R"({"settings":[]})", R"({"proto":[1]})", "[]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Connection::decode(Kind::grpc, json(bad), plain), DecodingError);
    }
}

TEST(ConnectionSettings, TypedViews)
{
    Connection connection(Kind::socketio);
    EXPECT_EQ(connection.connectionSettings(), ConnectionSettings());
    EXPECT_EQ(connection.webSocketSettings(), WebSocketSettings());
    EXPECT_EQ(connection.socketIOSettings().handshakePath, "/socket.io/");

    // Every reader returns double so that numbers, counts and booleans fit one table; a boolean
    // compares as 1 or 0.
    struct Case {
        const char* name;
        const char* key;
        JSONValue value;
        std::function<double(const Connection&)> read;
        double expected;
    };
    auto timeout = [](const Connection& c) { return c.connectionSettings().handshakeTimeout; };
    auto tries = [](const Connection& c) { return double(c.connectionSettings().reconnectTries); };
    auto delay = [](const Connection& c) { return c.connectionSettings().reconnectDelay; };
    auto size = [](const Connection& c) { return c.webSocketSettings().maxMessageSize; };
    auto bytes = [](const Connection& c) { return double(c.webSocketSettings().maxMessageBytes()); };
    auto verify = [](const Connection& c) { return double(c.connectionSettings().verifyTLS); };
    auto ping = [](const Connection& c) { return c.webSocketSettings().pingInterval; };
    // A value of the wrong type gives the default, such as 10 for the time-out or 5 for the tries,
    // while a number out of range is clamped to the nearest limit. Tries are cut to a whole
    // number, so 2.9 becomes 2. The size keeps 10000, but its byte count would be 10000 * 1048576
    // = 10485760000 and is capped at 4294967296.
    const Case cases[] = {
        {"negative time-out", "handshakeTimeout", -1, timeout, 0},
        {"huge time-out", "handshakeTimeout", 1e12, timeout, 31536000},
        {"boolean time-out", "handshakeTimeout", true, timeout, 10},
        {"null time-out", "handshakeTimeout", JSONValue(), timeout, 10},
        {"zero tries", "reconnectTries", 0, tries, 1},
        {"1.5 tries", "reconnectTries", 1.5, tries, 1},
        {"2.9 tries", "reconnectTries", 2.9, tries, 2},
        {"many tries", "reconnectTries", 1e9, tries, 10000},
        {"tries as text", "reconnectTries", "7", tries, 5},
        {"fraction delay", "reconnectDelay", 0.25, delay, 0.25},
        {"half a megabyte", "maxMessageSize", 0.5, size, 1},
        {"huge size", "maxMessageSize", 10000, size, 10000},
        {"huge size in bytes", "maxMessageSize", 10000, bytes, 4294967296.0},
        {"one megabyte", "maxMessageSize", 1, bytes, 1048576},
        {"verify as number", "verifyTLS", 0, verify, 1},
        {"verify false", "verifyTLS", false, verify, 0},
        {"ping as text", "pingInterval", "10", ping, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh connection for each row keeps one row's setting from affecting the next.
        Connection changed(Kind::websocket);
        changed.setSetting(c.value, c.key);
        EXPECT_EQ(c.read(changed), c.expected);
    }
    Connection paths(Kind::socketio);
    // Any text is accepted as a path, so only a value that isn't text, like the number 5, brings
    // the default back.
    paths.setSetting("", "handshakePath");
    EXPECT_EQ(paths.socketIOSettings().handshakePath, "");
    paths.setSetting(5, "handshakePath");
    EXPECT_EQ(paths.socketIOSettings().handshakePath, "/socket.io/");
    paths.setSetting("10", "pingInterval");
    EXPECT_EQ(*paths.settings.at("pingInterval").asString(), "10");   // kept as stored

    // NaN compares false with both limits, so ordinary range checks would let it pass; here it
    // takes the lower limit given as the second argument.
    EXPECT_EQ(ConnectionSettings::clamp(std::nan(""), 0.1), 0.1);
    EXPECT_EQ(ConnectionSettings::clamp(0.05, 0.1), 0.1);
    EXPECT_EQ(ConnectionSettings::clamp(4e7, 0), 31536000);
}

TEST(ConnectionSettings, Listens)
{
    Connection connection(Kind::socketio);
    EXPECT_TRUE(connection.listens("any"));
    connection.events = {{"a", false}, {"a", true}};
    EXPECT_FALSE(connection.listens("a"));   // the first entry decides
    connection.setSetting(false, "allEvents");
    EXPECT_FALSE(connection.listens("b"));
    // "A" is not the listed "a", so it counts as unlisted and follows allEvents, which is now off.
    EXPECT_FALSE(connection.listens("A"));
}

// Each member alone makes two connections differ; leaving out the message (or a message's
// name) leaves out only that member.
TEST(Connection, EqualityApartFromOneMemberComparesEveryOther)
{
    struct Row {
        const char* what;
        std::function<void(Connection&)> edit;
        bool sameApartFromMessage;
    };
    // Each row changes one member of a copy of base. A member added to the connection but
    // forgotten in the comparison would go unnoticed without a row of its own here. The message
    // rows expect true even for the name, because the whole message is left out; saved messages
    // still count.
    const Row rows[] = {
        {"kind", [](Connection& c) { c.setKind(Kind::mqtt); }, false},
        {"url", [](Connection& c) { c.url.setRaw("ws://127.0.0.1:2/"); }, false},
        {"headers", [](Connection& c) { c.headers.push_back(KeyValue("a", "b")); }, false},
        {"auth", [](Connection& c) { c.auth = Auth("bearer"); }, false},
        {"message text", [](Connection& c) { c.message.text += "x"; }, true},
        {"message name", [](Connection& c) { c.message.name = "named"; }, true},
        {"saved messages", [](Connection& c) { c.messages.push_back(c.message); }, false},
        {"saved message text", [](Connection& c) { c.messages[0].text = "other"; }, false},
        {"settings", [](Connection& c) { c.setSetting(JSONValue(30.0), "keepAlive"); }, false},
        {"description", [](Connection& c) { c.description = "about"; }, false},
        {"events", [](Connection& c) { c.events.push_back({"news", true}); }, false},
        {"handshake payload", [](Connection& c) { c.handshakePayload = "{}"; }, false},
        {"topics", [](Connection& c) { c.topics.push_back({"a/b", 1, true}); }, false},
        {"will", [](Connection& c) { c.will.topic = "gone"; }, false},
        {"service", [](Connection& c) { c.service = "chat.Chat"; }, false},
        {"method", [](Connection& c) { c.method = "Say"; }, false},
        {"proto files", [](Connection& c) { c.protoFiles.push_back("chat.proto"); }, false},
    };
    Connection base(Kind::websocket, "ws://127.0.0.1:1/");
    // The long text lets a later row change only its last character, which a comparison by size or
    // by beginning alone would miss.
    base.message = ConnectionMessage("", Format::json, std::string(4096, 'a'), Encoding::hex);
    // The row that edits messages[0] needs this entry to exist.
    base.messages = {ConnectionMessage("Saved", Format::text, "saved", Encoding::hex)};
    for (const auto& [what, edit, apart] : rows) {
        SCOPED_TRACE(what);
        Connection edited = base;
        edit(edited);
        EXPECT_FALSE(edited == base);
        EXPECT_EQ(sameApartFromMessage(edited, base), apart);
        // Repeats the check with the arguments swapped, since the relation has to be symmetric.
        EXPECT_EQ(sameApartFromMessage(base, edited), apart);
    }
    EXPECT_TRUE(sameApartFromMessage(base, Connection(base)));

    struct MessageRow {
        const char* what;
        std::function<void(ConnectionMessage&)> edit;
        bool sameApartFromName;
    };
    const MessageRow messageRows[] = {
        {"name", [](ConnectionMessage& m) { m.name = "other"; }, true},
        {"format", [](ConnectionMessage& m) { m.format = Format::xml; }, false},
        {"text of the same size", [](ConnectionMessage& m) { m.text.back() = 'b'; }, false},
        {"encoding", [](ConnectionMessage& m) { m.encoding = Encoding::base64; }, false},
        {"event", [](ConnectionMessage& m) { m.event = "news"; }, false},
        {"args", [](ConnectionMessage& m) { m.args.push_back({}); }, false},
        {"ack", [](ConnectionMessage& m) { m.ack = true; }, false},
        {"ack timeout", [](ConnectionMessage& m) { m.ackTimeout = 9; }, false},
        {"topic", [](ConnectionMessage& m) { m.topic = "a/b"; }, false},
        {"qos", [](ConnectionMessage& m) { m.qos = 2; }, false},
        {"retain", [](ConnectionMessage& m) { m.retain = true; }, false},
        {"properties", [](ConnectionMessage& m) { m.properties.contentType = "text/plain"; }, false},
    };
    for (const auto& [what, edit, apart] : messageRows) {
        SCOPED_TRACE(what);
        // Copies only the message, so this table exercises its comparison without the rest of the
        // connection. Even the name row must differ under ==, and match only when the name is left
        // out.
        ConnectionMessage edited = base.message;
        edit(edited);
        EXPECT_FALSE(edited == base.message);
        EXPECT_EQ(sameApartFromName(edited, base.message), apart);
    }
}
