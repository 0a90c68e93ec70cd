/*
 * Checks how a saved connection or message, its variables and its authorization become the values
 * a transport is given, and which sentence comes out when they can't. Nearly all the tests are
 * tables: a row holds input and expected text, and a ConnectionError is caught and compared
 * through its description, so successes and failures share one loop. The helpers build just the
 * parts of a connection, message or API key that a row needs. Nothing is opened here, and no state
 * passes from one test to another.
 */
#include <TrevixKit/connections/ConnectionBuilder.h>
#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/connections/ConnectionKindRules.h>
#include <platform/ByteCount.h>

#include <cmath>

#include <gtest/gtest.h>

using namespace TrevixKit;
using Bytes = KelvorPlatform::Bytes;

namespace {

const std::string handshakeText
    = "The handshake payload in Authorization must be a JSON object, such as { \"token\": \"\u2026\" }.";
const std::string notHex = "This isn\u2019t hexadecimal: use pairs of 0\u20139 and a\u2013f, such as 48 65 6c 6c 6f.";

// Leaves the authorization, body-like and similar positions at their empty values, so a test that
// wants authorization passes it to resolve as a separate argument.
Connection connection(ConnectionKind kind, std::string_view url, std::vector<KeyValue> headers = {},
                      std::map<std::string, JSONValue> settings = {})
{
    return Connection(kind, url, std::move(headers), std::nullopt, std::nullopt, {}, std::move(settings));
}

// Runs the callable and gives back the error's sentence for comparison. When nothing is thrown the
// result is "no failure", which matches none of the expected sentences, so a missing error fails
// the check. Exceptions of other types are let through and fail the test by themselves.
std::string failure(const std::function<void()>& build)
{
    try {
        build();
    } catch (const ConnectionError& error) {
        return error.description();
    }
    return "no failure";
}

// setValue takes the value first and the field's name second: this key is called X-Key, has the
// value k1, and goes wherever the "in" field says.
Auth apiKey(std::string in)
{
    Auth auth("apikey");
    auth.setValue("X-Key", "key");
    auth.setValue("k1", "value");
    auth.setValue(std::move(in), "in");
    return auth;
}

// Sets no topic and no body, so the event name and the arguments alone decide what the builder
// makes of it.
ConnectionMessage socketMessage(std::optional<std::string> event, std::vector<MessageArgument> args = {},
                                bool ack = false)
{
    return ConnectionMessage("m", std::move(event), std::move(args), ack);
}

} // namespace

TEST(ConnectionResolve, AddressesAndSchemes)
{
    struct Row {
        ConnectionKind kind;
        std::string_view url;
        std::string expected;   // the url, or the failure text
    };
    const Row rows[] = {
        {ConnectionKind::websocket, "   ", "Enter an address to connect to."},
        {ConnectionKind::websocket, "echo.test/a", "ws://echo.test/a"},
        {ConnectionKind::socketio, "chat.test", "http://chat.test"},
        {ConnectionKind::mqtt, "broker.test", "mqtt://broker.test"},
        {ConnectionKind::grpc, "api.test:443", "grpc://api.test:443"},
        {ConnectionKind::mqtt, "MQTTS://broker.test", "MQTTS://broker.test"},
        {ConnectionKind::websocket, "https://echo.test", "WebSocket can\u2019t use \u201Chttps://\u201D. Use ws:// or wss://."},
        {ConnectionKind::socketio, "ftp://x.test", "Socket.IO can\u2019t use \u201Cftp://\u201D. Use http://, https://, ws://, or wss://."},
        {ConnectionKind::socketio, "wss://chat.test", "wss://chat.test"},
        {ConnectionKind::mqtt, "ws://broker.test", "ws://broker.test"},
        {ConnectionKind::grpc, "https://api.test", "https://api.test"},
        {ConnectionKind::websocket, "ws://", "\u201Cws://\u201D is not a valid address."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        std::string got;
        try {
            // Only the url is compared, so a row that should fail but resolves shows its url in
            // the failed comparison.
            got = ConnectionBuilder::resolve(connection(row.kind, row.url), std::nullopt, VariableContext()).url;
        } catch (const ConnectionError& error) {
            got = error.description();
        }
        EXPECT_EQ(got, row.expected);
    }
}

TEST(ConnectionResolve, HeadersAuthorizationAndSubprotocols)
{
    VariableContext variables;
    variables.environment = {KeyValue("token", "t0k"), KeyValue("proto", "chat")};

    // WebSocket: the setting adds the header; a header row of that name (any case) wins.
    auto ws = connection(ConnectionKind::websocket, "ws://echo.test", {KeyValue("X-A", "{{token}}")},
                         {{"subprotocols", " {{proto}} "}});
    // The setting is " {{proto}} " with spaces around it: the variable is filled in and the result
    // trimmed, which leaves "chat". The added header comes after the header rows, and the
    // comparison depends on that order.
    auto resolved = ConnectionBuilder::resolve(ws, std::nullopt, variables);
    EXPECT_EQ(resolved.headers,
              (std::vector<HTTPHeader> {{"X-A", "t0k"}, {"Sec-WebSocket-Protocol", "chat"}}));
    // The row is spelled in lower case on purpose. Had the setting still added its own header
    // behind the rows, back() would be that one and not "mine".
    ws.headers.push_back(KeyValue("sec-websocket-protocol", "mine"));
    EXPECT_EQ(ConnectionBuilder::resolve(ws, std::nullopt, variables).headers.back(),
              (HTTPHeader {"sec-websocket-protocol", "mine"}));
    ws.headers.pop_back();
    // An empty setting must add no header at all, not one with an empty value. With the extra row
    // popped, X-A is the single header left.
    ws.setSetting(JSONValue(""), "subprotocols");
    EXPECT_EQ(ConnectionBuilder::resolve(ws, std::nullopt, variables).headers.size(), 1u);

    // An API key in the query goes into the address for WebSocket, into metadata for gRPC.
    EXPECT_EQ(ConnectionBuilder::resolve(ws, apiKey("query"), variables).url, "ws://echo.test?X-Key=k1");
    // gRPC header names come out in lower case, X-Token as x-token and the API key's X-Key as
    // x-key. The address stays as it was even though the key asks for the query.
    const auto grpc = ConnectionBuilder::resolve(
        connection(ConnectionKind::grpc, "grpc://api.test", {KeyValue("X-Token", "v")}), apiKey("query"), variables);
    EXPECT_EQ(grpc.url, "grpc://api.test");
    EXPECT_EQ(grpc.headers, (std::vector<HTTPHeader> {{"x-token", "v"}, {"x-key", "k1"}}));
    // gRPC takes neither the handshake time-out nor reconnecting from the usual defaults. The
    // session treats a time-out of 0 as no limit.
    EXPECT_EQ(grpc.settings.handshakeTimeout, 0);
    EXPECT_FALSE(grpc.settings.reconnect);
    EXPECT_FALSE(grpc.grpc);

    // MQTT uses neither header rows nor the authorization passed in.
    Auth bearer("bearer");
    bearer.setValue("t", "token");
    const auto mqtt = ConnectionBuilder::resolve(connection(ConnectionKind::mqtt, "mqtt://b.test", {KeyValue("X", "1")}),
                                                 bearer, variables);
    EXPECT_TRUE(mqtt.headers.empty());
    // Has to stop the test when empty, because the next line reads through the optional.
    ASSERT_TRUE(mqtt.mqtt);
    // The bearer token must not turn up as an MQTT user name.
    EXPECT_FALSE(mqtt.mqtt->username);
    EXPECT_FALSE(mqtt.handshakePayload);
    // The Socket.IO path is filled in with its default for MQTT too, so having a path says nothing
    // about the kind of connection.
    EXPECT_EQ(mqtt.handshakePath, "/socket.io/");
}

TEST(ConnectionResolve, SocketIOHandshake)
{
    auto io = connection(ConnectionKind::socketio, "http://chat.test/room");
    // The /room in the address is not used for the handshake path, which keeps its default.
    auto resolved = ConnectionBuilder::resolve(io, std::nullopt, VariableContext());
    EXPECT_EQ(resolved.handshakePath, "/socket.io/");
    EXPECT_FALSE(resolved.handshakePayload);
    EXPECT_EQ(resolved.options, io.settings);

    // The payload is parsed and written again in compact form. Line breaks and the spaces around
    // the colon go, while the space inside the string "a b" has to survive, so stripping white
    // space from the text would not do.
    io.handshakePayload = "{\n  \"token\" : \"a b\"\n}\n";
    EXPECT_EQ(ConnectionBuilder::resolve(io, std::nullopt, VariableContext()).handshakePayload, "{\"token\":\"a b\"}");
    // White space alone counts as no payload and is not reported as bad JSON.
    io.handshakePayload = " \n ";
    EXPECT_FALSE(ConnectionBuilder::resolve(io, std::nullopt, VariableContext()).handshakePayload);
    // Valid JSON is not enough: an array is turned down because the handshake needs an object.
    io.handshakePayload = "[1, 2]";
    EXPECT_EQ(failure([&] { ConnectionBuilder::resolve(io, std::nullopt, VariableContext()); }), handshakeText);
}

TEST(ConnectionKindRules, TablesAndErrorEquality)
{
    EXPECT_EQ(ConnectionKindRules::headersTitle(ConnectionKind::grpc), "Metadata");
    EXPECT_EQ(ConnectionKindRules::headersTitle(ConnectionKind::mqtt), "Headers");
    EXPECT_EQ(ConnectionError::invalidURL("a"), ConnectionError::invalidURL("a"));
    // The scheme is the same in both, so the kind must take part in the comparison for these to
    // differ.
    EXPECT_FALSE(ConnectionError::wrongScheme("a", ConnectionKind::mqtt) == ConnectionError::wrongScheme("a", ConnectionKind::grpc));
    // The text is passed on unchanged, without a prefix or a closing phrase, so callers give a
    // whole sentence.
    EXPECT_EQ(ConnectionError::invalidMessage("Whole text.").description(), "Whole text.");
}

TEST(ConnectionBytes, HexadecimalAndBase64)
{
    const Bytes hello {'H', 'e', 'l', 'l', 'o'};
    // The optional separates two outcomes that look alike: an empty Bytes means the text decodes
    // to nothing, and no value means it is rejected.
    struct Row {
        std::string_view text;
        ConnectionMessage::Encoding encoding;
        std::optional<Bytes> bytes;   // none: fails
    };
    using E = ConnectionMessage::Encoding;
    // Hexadecimal may hold spaces, tabs, line breaks and the no-break space U+00A0, and may start
    // with 0x but not 0X. An odd number of digits fails: 486 is one pair and a half. Base64 may
    // hold spaces too, but its padding is required: "SGVsbG8" has 7 characters and needs the final
    // = to make 8.
    const Row rows[] = {
        {"48 65 6c 6c 6f", E::hex, hello},
        {"0x48656C6C6F", E::hex, hello},
        {"48\n65\t6c\u00a06c 6f", E::hex, hello},
        {"0X48", E::hex, std::nullopt},
        {"486", E::hex, std::nullopt},
        {"4g", E::hex, std::nullopt},
        {"\u0664\u0668", E::hex, std::nullopt},   // other digits are no hexadecimal
        {"", E::hex, Bytes {}},
        {"SGVs bG8=", E::base64, hello},
        {"SGVsbG8!", E::base64, std::nullopt},
        {"SGVsbG8", E::base64, std::nullopt},
        {" ", E::base64, Bytes {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        if (row.bytes) {
            EXPECT_EQ(ConnectionBuilder::bytes(row.text, row.encoding), *row.bytes);
        } else {
            // Each encoding has one sentence for all its failures, so the row needs no text of its
            // own.
            EXPECT_EQ(failure([&] { ConnectionBuilder::bytes(row.text, row.encoding); }),
                      row.encoding == E::hex ? notHex : "This isn\u2019t valid Base64.");
        }
    }
}

TEST(ConnectionPayloads, ChosenByTheMessageForm)
{
    VariableContext variables;
    variables.environment = {KeyValue("name", "world")};

    // The json format does not make the builder parse the text: variables are filled in and the
    // broken JSON goes out as it is. The hex encoding has no effect here, since it counts for the
    // binary format only.
    ConnectionMessage json("m", ConnectionMessage::Format::json, "{oops {{name}}", ConnectionMessage::Encoding::hex);
    EXPECT_EQ(ConnectionBuilder::payload(json, variables), ConnectionPayload::text("{oops world"));

    ConnectionMessage binary("m", ConnectionMessage::Format::binary, "48 65", ConnectionMessage::Encoding::hex);
    EXPECT_EQ(ConnectionBuilder::payload(binary, variables), ConnectionPayload::binary({0x48, 0x65}));

    // A topic decides the form before the format is considered, so this message becomes a publish
    // although its format is set to text. Variables are filled in inside the topic as well, and
    // the label carries the result.
    auto topic = binary;
    topic.topic = "a/{{name}}";
    topic.format = ConnectionMessage::Format::text;
    const auto publish = ConnectionBuilder::payload(topic, variables);
    ASSERT_EQ(publish.kind(), ConnectionPayload::Kind::publish);
    EXPECT_EQ(publish.label(), MessageLabel::topic("a/world"));

    // With an event name and no topic the same function gives a Socket.IO event, and its label is
    // the event's name.
    const auto event = ConnectionBuilder::payload(socketMessage("ping"), variables);
    ASSERT_EQ(event.kind(), ConnectionPayload::Kind::event);
    EXPECT_EQ(event.label(), MessageLabel::event("ping"));
}

TEST(ConnectionPayloads, SocketIOEmitChecks)
{
    using F = ConnectionMessage::Format;
    // Gives every argument the hex encoding, which matters only in the binary rows.
    const auto arg = [](F format, std::string text) {
        return MessageArgument {format, std::move(text), ConnectionMessage::Encoding::hex};
    };
    struct Row {
        const char* name;
        ConnectionMessage message;
        std::string expected;   // the arguments text, or the failure
    };
    // Empty text and blank JSON arguments are left out, but a text argument of one space is a
    // value and is sent. Numbers in error texts follow the position in the editor's list: with a
    // skipped first argument, the broken second one is still "Argument 2". Reserved names are
    // matched with their case, so "Connect" passes where "connect" fails.
    const Row rows[] = {
        {"blank name", socketMessage("  "), "Enter the event\u2019s name."},
        {"reserved", socketMessage("connect"),
         "\u201Cconnect\u201D is reserved by Socket.IO: the server would close the connection. Use another name."},
        {"capital letter is fine", socketMessage("Connect"), "[]"},
        {"skipped arguments", socketMessage("e", {arg(F::text, ""), arg(F::json, "  "), arg(F::json, "{\"a\": 1}")}),
         "[{\"a\":1}]"},
        {"text and xml become strings", socketMessage("e", {arg(F::text, "hello"), arg(F::xml, "<a/>"), arg(F::text, " ")}),
         "[\"hello\",\"<a/>\",\" \"]"},
        {"bad JSON counts skipped ones", socketMessage("e", {arg(F::text, ""), arg(F::json, "{oops")}),
         "Argument 2 isn\u2019t valid JSON. Choose Text to send it as a string."},
        {"bad binary", socketMessage("e", {arg(F::binary, "zz")}), "Argument 1: " + notHex},
        {"binary", socketMessage("e", {arg(F::binary, "01 02")}), "[\"<2 bytes: 01 02>\"]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string got;
        try {
            // argumentsText puts the whole list on one line, which shows JSON made compact and
            // binary given as a byte count with a preview.
            got = SocketIO::argumentsText(ConnectionBuilder::emit(row.message, VariableContext()).arguments);
        } catch (const ConnectionError& error) {
            got = error.description();
        }
        EXPECT_EQ(got, row.expected);
    }
    // The name is trimmed before it is sent, so stray white space can't make a different event.
    EXPECT_EQ(ConnectionBuilder::emit(socketMessage(" e \n"), VariableContext()).event, "e");

    struct AckRow {
        bool ack;
        double timeout;
        std::optional<double> expected;
    };
    // When an Ack is asked for, the wait is at least 0.1 seconds: 0 is raised to it, and so is
    // NaN, which an ordinary comparison would let slip through. Without an Ack the 5 is ignored
    // and there is no time-out.
    for (const auto& [ack, timeout, expected] :
         {AckRow {true, 0, 0.1}, AckRow {true, 5, 5.0}, AckRow {false, 5, std::nullopt}, AckRow {true, std::nan(""), 0.1}}) {
        auto message = socketMessage("e", {}, ack);
        message.ackTimeout = timeout;
        EXPECT_EQ(ConnectionBuilder::emit(message, VariableContext()).ackTimeout, expected);
    }
}

TEST(ConnectionPayloads, SizesTextsAndHexPreview)
{
    // Sizes count UTF-8 bytes, not characters: é is one character and two bytes.
    EXPECT_EQ(ConnectionPayload::text("\u00e9").size(), 2);
    EXPECT_EQ(hexPreview({}), "");
    EXPECT_EQ(hexPreview({72, 101, 108}), "48 65 6c");
    // One byte more than the 65536 that the preview shows by default, so exactly one is left over
    // for the "more" part.
    Bytes big(65537, 0xAB);
    const std::string preview = hexPreview(big);
    // Each shown byte takes two digits and a space, except that the last has no space: 65536 * 3 -
    // 1 = 196607 characters before the ellipsis.
    EXPECT_EQ(preview.size(), 65536 * 3 - 1 + std::string(" \u2026 ").size() + KelvorPlatform::formatByteCount(1).size()
                                  + std::string(" more").size());
    EXPECT_EQ(preview.substr(preview.size() - 5), " more");
    EXPECT_EQ(hexPreview({1, 2, 3}, 2), "01 02 \u2026 " + KelvorPlatform::formatByteCount(1) + " more");

    // These two bytes are not valid UTF-8, so the publish is shown as hexadecimal. Its size is
    // still 2, the bytes themselves and not the digits.
    MQTTPublish binaryPublish("t", {0xFF, 0xFE}, 0, false);
    const auto publish = ConnectionPayload::publish(binaryPublish);
    EXPECT_EQ(publish.displayText(), "ff fe");
    EXPECT_TRUE(publish.displaysAsBinary());
    EXPECT_EQ(publish.size(), 2);
    // A gRPC payload carries its encoded bytes next to a readable text: the text is displayed,
    // while the size comes from the three bytes.
    EXPECT_EQ(ConnectionPayload::grpc({{1, 2, 3}, "{}"}).displayText(), "{}");
    EXPECT_EQ(ConnectionPayload::grpc({{1, 2, 3}, "{}"}).size(), 3);
    EXPECT_FALSE(ConnectionPayload::binary({1}).label());
    // The text must take part in the hash, since both payloads are of the same kind.
    EXPECT_NE(std::hash<ConnectionPayload>()(ConnectionPayload::text("a")),
              std::hash<ConnectionPayload>()(ConnectionPayload::text("b")));
}
