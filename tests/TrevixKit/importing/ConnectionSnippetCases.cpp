/*
 * Builds a fixed list of WebSocket, Socket.IO, MQTT and gRPC connections and renders each one with
 * the generators offered for its kind, joined into one text. Small helpers make the messages and
 * the login, snippetCases collects the cases in order, and allSnippets feeds them to the generator
 * together with the variables from snippetVariables. Nothing is kept between calls: each call
 * builds its values anew. The text follows the order of the cases and their names, so renaming,
 * moving or adding one changes the result.
 */
#include "ConnectionSnippetCases.h"

using namespace TrevixKit;
using Format = ConnectionMessage::Format;

namespace ImportTest {

namespace {

ConnectionMessage textMessage(std::string text, Format format = Format::text)
{
    return ConnectionMessage("", format, std::move(text), ConnectionMessage::Encoding::hex);
}

// The optional decides two things: whether the message asks for an acknowledgement at all, and its
// timeout. With 2.5 the flag is true and the field is overwritten; with nullopt the flag is false
// and ackTimeout keeps the value the constructor gave it.
ConnectionMessage eventMessage(std::string event, std::vector<MessageArgument> args, std::optional<double> ackTimeout)
{
    ConnectionMessage message("", std::move(event), std::move(args), ackTimeout.has_value());
    if (ackTimeout)
        message.ackTimeout = *ackTimeout;
    return message;
}

MessageArgument argument(Format format, std::string text)
{
    MessageArgument value;
    value.format = format;
    value.text = std::move(text);
    return value;
}

// Starts from textMessage, so the hex encoding is set here too and matters once the format is
// binary. The topic is assigned even when it is empty, so a case can hold a present but empty
// topic.
ConnectionMessage publishMessage(std::string topic, std::string text, int qos, bool retain, Format format = Format::text)
{
    ConnectionMessage message = textMessage(std::move(text), format);
    message.topic = std::move(topic);
    message.qos = qos;
    message.retain = retain;
    return message;
}

Auth basic(std::string user, std::string password)
{
    // setValue takes the value first and the key second. Both are strings, so a swapped pair would
    // still compile.
    Auth auth("basic");
    auth.setValue(std::move(user), "username");
    auth.setValue(std::move(password), "password");
    return auth;
}

} // namespace

VariableContext snippetVariables()
{
    VariableContext variables;
    // The quote inside the token is deliberate input: wherever {{token}} is filled in, a target
    // that wraps values in single quotes has to escape it.
    variables.environment = {KeyValue("host", "example.test"), KeyValue("token", "t0k'en")};
    return variables;
}

std::vector<SnippetCase> snippetCases()
{
    std::vector<SnippetCase> cases;
    // Takes the connection by value, so a case is a snapshot: fields such as topics or events must
    // be set on c before add is called. The context may be left out, as the cases other than two
    // gRPC ones do.
    auto add = [&](std::string name, Connection connection, ConnectionCodeContext context = {}) {
        cases.push_back({std::move(name), std::move(connection), std::move(context)});
    };

    add("ws plain", Connection(ConnectionKind::websocket, "ws://127.0.0.1:9001/chat", {}, std::nullopt, textMessage("hello 'world'")));
    {
        // Header names that differ only in case, and a protocol list with a blank entry between
        // its commas, which splits into "chat", a blank and "echo".
        Connection c(ConnectionKind::websocket, "wss://echo.test/s",
                     {KeyValue("X-A", "1"), KeyValue("x-a", "2"), KeyValue("Sec-WebSocket-Protocol", "chat, , echo")},
                     std::nullopt, textMessage("{\n  \"a\": 1\n}"), {}, {{"verifyTLS", JSONValue(false)}});
        add("ws headers, subprotocols, json over lines, verification off", c);
    }
    add("ws binary", Connection(ConnectionKind::websocket, "ws://h.test/", {}, std::nullopt, textMessage("01 ab", Format::binary)));
    add("ws lines", Connection(ConnectionKind::websocket, "ws://h.test/", {}, std::nullopt, textMessage("line1\nline2")));
    add("ws blank message, plain verification off",
        Connection(ConnectionKind::websocket, "ws://h.test/", {}, std::nullopt, textMessage(" \n "), {}, {{"verifyTLS", JSONValue(false)}}));
    // "zz" holds no hex digit, so this binary message has no bytes to decode to, unlike "01 ab"
    // above.
    add("ws bad hex", Connection(ConnectionKind::websocket, "ws://h.test/", {}, std::nullopt, textMessage("zz", Format::binary)));
    add("ws empty address", Connection(ConnectionKind::websocket, ""));

    add("sio default",
        Connection(ConnectionKind::socketio, "http://127.0.0.1:3000", {}, std::nullopt,
                   eventMessage("greet", {argument(Format::json, "{\"n\": 1.50}")}, 2.5)));
    {
        // The address already carries query items of the Socket.IO handshake next to one of its
        // own, the event name is empty, and allEvents is off so that the list of events below
        // counts.
        Connection c(ConnectionKind::socketio, "https://h.test/chat?EIO=4&transport=websocket&token=x",
                     {KeyValue("Authorization", "Bearer t"), KeyValue("authorization", "x")}, std::nullopt,
                     eventMessage("", {argument(Format::json, "1")}, std::nullopt), {},
                     {{"verifyTLS", JSONValue(false)}, {"allEvents", JSONValue(false)}, {"handshakePath", JSONValue("/io")}});
        // One name twice and one entry disabled: the names that are both enabled and distinct are
        // "a" and "b".
        c.events = {{"a", true}, {"a", true}, {"b", true}, {"off", false}};
        // The variable stands inside a JSON string. A single quote needs no escape in JSON, so the
        // payload stays valid once the token is put in.
        c.handshakePayload = "{\"token\": \"{{token}}\", \"n\": [1, true, null]}";
        add("sio namespace, payload, problem", c);
    }
    add("sio two arguments",
        Connection(ConnectionKind::socketio, "ws://h.test", {}, std::nullopt,
                   eventMessage("ev", {argument(Format::text, "hi"), argument(Format::binary, "01ab")}, 0.0005)));
    {
        // allEvents is off and the case adds no event names of its own, which leaves nothing named
        // to listen for.
        Connection c(ConnectionKind::socketio, "http://h.test", {}, std::nullopt, eventMessage("ev", {}, std::nullopt), {},
                     {{"allEvents", JSONValue(false)}});
        c.handshakePayload = "{\"a\":1}";
        add("sio no events", c);
    }

    {
        Connection c(ConnectionKind::mqtt, "mqtt://127.0.0.1:1883", {}, basic("u", "p'w"), publishMessage("t/1", "hello", 1, true));
        // Two enabled subscriptions with different QoS and one disabled; "t/1" is also the topic
        // published to.
        c.topics = {MQTTTopic {"t/1", 0, true}, MQTTTopic {"t/2", 2, true}, MQTTTopic {"off", 1, false}};
        c.message.properties.contentType = "text/plain";
        // MQTT 5 allows a user property name to repeat, so both values of "a" must survive, in
        // this order.
        c.message.properties.userProperties = {KeyValue("a", "1"), KeyValue("a", "2"), KeyValue("b", "3")};
        c.message.properties.messageExpiry = 60;
        add("mqtt v5 properties", c);
    }
    {
        Connection c(ConnectionKind::mqtt, "wss://broker.test", {}, std::nullopt, publishMessage("bin", "00 ff", 0, false, Format::binary),
                     {}, {{"version", JSONValue("3.1.1")}, {"cleanStart", JSONValue(false)}, {"clientId", JSONValue("c1")},
                          {"keepAlive", JSONValue(30)}, {"verifyTLS", JSONValue(false)}});
        c.topics = {MQTTTopic {"a/#", 1, true}};
        c.will = MQTTWill("w", "bye", 1, true);
        add("mqtt 3.1.1 websocket", c);
    }
    {
        // An IPv6 host in brackets without a port. The only topic is disabled and the publish
        // topic is empty, so there is neither a subscription nor a message to send.
        Connection c(ConnectionKind::mqtt, "mqtts://[::1]", {}, std::nullopt, publishMessage("", "", 0, false), {}, {{"verifyTLS", JSONValue(false)}});
        c.topics = {MQTTTopic {"off", 0, false}};
        add("mqtt nothing", c);
    }
    {
        // A password with an empty user name, a publish topic that is empty while its text is one
        // blank, and a client id that becomes "id-example.test" with the variables above.
        Connection c(ConnectionKind::mqtt, "mqtts://[::1]", {}, basic("", "pw"), publishMessage("", " ", 0, false), {},
                     {{"cleanStart", JSONValue(false)}, {"sessionExpiry", JSONValue(100)}, {"clientId", JSONValue("id-{{host}}")}});
        c.topics = {MQTTTopic {"x", 0, true}};
        add("mqtt problem, session expiry", c);
    }
    {
        Connection c(ConnectionKind::mqtt, "mqtt://h.test", {}, std::nullopt, publishMessage("t", "", 0, false));
        // Cleared explicitly, so the case has no subscription whatever the constructor puts there.
        c.topics.clear();
        add("mqtt send only", c);
    }

    {
        // The server name has blanks around its variable, and one proto file below has a blank in
        // its name, so trimming and quoting both show in the output.
        Connection c(ConnectionKind::grpc, "grpc://127.0.0.1:50051", {KeyValue("x-token", "{{token}}")}, std::nullopt,
                     textMessage("{\n  \"a\": 1\n}"), {},
                     {{"deadline", JSONValue(2.5)}, {"maxMessageSize", JSONValue(16)}, {"serverName", JSONValue(" {{host}} ")}});
        c.service = "pkg.S";
        c.method = "M";
        c.protoFiles = {"a.proto", "b c.proto"};
        add("grpc everything", c, {GRPCCallKind::bidirectional, "/space/proto", true});
    }
    {
        // A message of blanks only and a deadline of 0, in contrast to the filled-in case before
        // it.
        Connection c(ConnectionKind::grpc, "grpcs://[::1]", {}, std::nullopt, textMessage("   "), {},
                     {{"verifyTLS", JSONValue(false)}, {"deadline", JSONValue(0)}, {"maxMessageSize", JSONValue(5000)}});
        c.service = "S";
        c.method = "M";
        c.protoFiles = {"a.proto"};
        add("grpc secure", c, {GRPCCallKind::clientStreaming, std::nullopt, true});
    }
    {
        Connection c(ConnectionKind::grpc, "grpc://h.test");
        c.service = "S";
        add("grpc no method", c);
    }
    return cases;
}

std::string allSnippets()
{
    std::string text;
    // The vector returned here lives until the loop ends, so the references into it stay valid.
    // Login data is passed beside the connection, as nullopt for cases that have none.
    for (const auto& snippetCase : snippetCases())
        for (auto target : ConnectionCodeGeneration::generators(snippetCase.connection.kind()))
            text += "=== " + snippetCase.name + " / " + std::string(ConnectionCodeGeneration::rawValue(target)) + "\n"
                + ConnectionCodeGeneration::code(target, snippetCase.connection, snippetCase.connection.auth, snippetVariables(),
                                                 snippetCase.context)
                + "\n";
    return text;
}

} // namespace ImportTest
