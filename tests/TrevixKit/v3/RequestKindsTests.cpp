/*
 * Parses small YAML documents, reads each as a request item and checks which fields come out. A
 * document's $kind decides where its data lands: in a request, in a connection, or in an
 * "unavailable" note for kinds that can't be opened. Most of the checks concern translation, where
 * a setting is renamed, rescaled or clamped, or an entry of the wrong shape is dropped instead of
 * failing the read. The last test also counts how often the reader asks its caller for saved
 * messages.
 */
#include "V3Support.h"

#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/YAMLMapping.h>

using namespace TrevixKit;
using V3Test::yaml;

namespace {

// The name argument stands in for the file's name and shows up in the result only when the
// document has no usable name of its own.
Item item(std::string_view text, std::string_view name = "File")
{
    return CollectionV3::requestItem(yaml(text), name);
}

} // namespace

TEST(V3Requests, KindsNamesAndDescriptions)
{
    // Without a $kind the document reads as an HTTP request. An empty name is a name and is kept,
    // so "File" must not replace it.
    auto http = item("name: ''\nmethod: post\ndescription: About\nurl: https://h.io\n");
    ASSERT_TRUE(http.request);
    EXPECT_EQ(http.name, "");
    EXPECT_EQ(http.request->method, "POST");
    EXPECT_EQ(http.description, "About");
    EXPECT_EQ(http.request->description, "About");
    EXPECT_FALSE(http.id.empty());

    // A tilde is YAML's null, so unlike '' it counts as no name and the fallback is used. The
    // missing method becomes GET.
    auto fallback = item("name: ~\n", "Get user");
    EXPECT_EQ(fallback.name, "Get user");
    EXPECT_EQ(fallback.request->method, "GET");

    // For a connection the description lives on the connection alone; an HTTP request has it on
    // both the item and the request.
    auto webSocket = item("$kind: websocket-request\ndescription: Live\nurl: wss://h.io\n");
    ASSERT_TRUE(webSocket.connection);
    EXPECT_EQ(webSocket.connection->kind(), Connection::Kind::websocket);
    EXPECT_EQ(webSocket.connection->description, "Live");
    EXPECT_EQ(webSocket.description, std::nullopt);

    struct Row { std::string_view kind; std::string word; };
    // Some kinds have a display word of their own. Any other loses a "-request" ending, so
    // "foo-request" gives "foo", while "widget" has none to lose. "HTTP-REQUEST" stays whole
    // because kinds are matched by exact case.
    const Row unsupported[] = {
        {"kafka-request", "Kafka"},
        {"mcp-request", "MCP"},
        {"llm-request", "AI"},
        {"data-request", "Data"},
        {"foo-request", "foo"},
        {"widget", "widget"},
        {"HTTP-REQUEST", "HTTP-REQUEST"},
    };
    for (const auto& [kind, word] : unsupported) {
        SCOPED_TRACE(std::string(kind));
        auto read = item("$kind: " + std::string(kind) + "\ndescription: d\nscripts:\n  - type: afterResponse\n    code: t()\n");
        ASSERT_TRUE(read.unavailable);
        EXPECT_EQ(read.unavailable->kind, word);
        EXPECT_EQ(read.unavailable->message,
                  word + " requests aren\u2019t supported. The file stays as it is: it moves or goes away only with its folder.");
        // The empty id sets these items apart from readable ones, which get an id. Their
        // description and scripts are still read.
        EXPECT_EQ(read.id, "");
        EXPECT_FALSE(read.request);
        EXPECT_FALSE(read.connection);
        EXPECT_FALSE(read.children);
        EXPECT_EQ(read.description, "d");
        EXPECT_EQ(read.events.size(), 1u);
    }
}

TEST(V3Requests, HTTPRequest)
{
    auto read = item(
        "$kind: http-request\n"
        "url: https://h.io/users/:id\n"
        "method: patch\n"
        "headers:\n  - key: Accept\n    value: application/json\n"
        "pathVariables:\n  - key: id\n    value: '7'\n"
        "queryParams:\n  q: search\n"
        "body:\n  type: json\n  content: '{}'\n"
        "auth:\n  type: basic\n  credentials:\n    username: ann\n"
        "settings:\n  followRedirects: false\n  timeout: 30\n  label: text\n  strictSSL: 'false'\n  nested: {a: 1}\n"
        "scripts:\n  - type: beforeRequest\n    code: pre()\n");
    ASSERT_TRUE(read.request);
    const Request& request = *read.request;
    EXPECT_EQ(request.method, "PATCH");
    // Query parameters listed apart are joined onto the raw URL, while :id stays as a placeholder
    // with its value held in pathVariables.
    EXPECT_EQ(request.url.raw, "https://h.io/users/:id?q=search");
    EXPECT_EQ(request.url.pathVariables.at(0).value, "7");
    EXPECT_EQ(request.headers.at(0).key, "Accept");
    EXPECT_EQ(request.body.raw, "{}");
    EXPECT_EQ(request.auth->type, "basic");
    // Only settings with a real boolean or number survive. The text, the nested map and the quoted
    // 'false', which is a string in YAML, are dropped.
    const std::map<std::string, JSONValue> behavior = {{"followRedirects", false}, {"timeout", 30}};
    EXPECT_EQ(read.behavior.values, behavior);
    ASSERT_EQ(read.events.size(), 1u);
    EXPECT_EQ(read.events[0].listen.rawValue, "prerequest");
}

TEST(V3Requests, GraphQLRequest)
{
    auto read = item("$kind: graphql-request\nurl: https://h.io/gql?op=me\nmethod: GET\nqueryParams:\n  extra: x\n"
                     "query: '{ me { id } }'\nvariables: '{\"a\": 1}'\nbody:\n  type: json\n  content: ignored\n");
    ASSERT_TRUE(read.request);
    // GraphQL goes out as POST whatever the document says, here GET.
    EXPECT_EQ(read.request->method, "POST");
    EXPECT_EQ(read.request->url.raw, "https://h.io/gql?op=me");
    // The one entry comes from the URL itself. For this kind the queryParams key is not read, so
    // "extra" must not appear, and neither must the body's content.
    ASSERT_EQ(read.request->url.query.size(), 1u);
    EXPECT_EQ(read.request->url.query[0].key, "op");
    EXPECT_EQ(read.request->body.mode, RequestBody::Mode::graphql);
    EXPECT_EQ(read.request->body.graphQLQuery, "{ me { id } }");
    EXPECT_EQ(read.request->body.graphQLVariables, "{\"a\": 1}");
    EXPECT_EQ(read.request->body.raw, "");
}

TEST(V3Requests, WebSocketAndSocketIO)
{
    auto ws = item("$kind: websocket-request\nurl: wss://h.io/live\nqueryParams:\n  token: abc\nheaders:\n  X-A: b\n"
                   "settings:\n  handshakeTimeout: 2500\n  retryCount: 0\n  maxPayload: 1048576\n  strictSSL: 'no'\n"
                   "scripts:\n  - type: beforeInvoke\n    code: x()\n  - type: beforeRequest\n    code: y()\n");
    const Connection& webSocket = *ws.connection;
    EXPECT_EQ(webSocket.url.raw, "wss://h.io/live?token=abc");
    EXPECT_EQ(webSocket.headers.at(0).value, "b");
    // Units and names change on the way in: 2500 ms becomes 2.5 s, 1048576 bytes becomes 1 MiB,
    // and a retryCount of 0 turns reconnecting off. The string 'no' counts as false here, though
    // an HTTP request drops a quoted boolean.
    const std::map<std::string, JSONValue> settings = {
        {"handshakeTimeout", 2.5}, {"reconnect", false}, {"maxMessageSize", 1}, {"verifyTLS", false}};
    EXPECT_EQ(webSocket.settings, settings);
    ASSERT_EQ(ws.events.size(), 1u);   // gRPC script types are dropped outside gRPC
    EXPECT_EQ(ws.events[0].listen.rawValue, "prerequest");
    EXPECT_TRUE(webSocket.messages.empty());
    EXPECT_EQ(webSocket.message.format, ConnectionMessage::Format::json);
    EXPECT_EQ(webSocket.message.event, std::nullopt);

    auto io = item("$kind: socket.io-request\nurl: https://h.io\nsettings:\n  path: /io/\n  retryCount: 4\n"
                   "events:\n  - name: joined\n  - name: left\n    subscribeOnConnect: false\n  - name: ''\n  - subscribeOnConnect: true\n  - scalar\n");
    const Connection& socketIO = *io.connection;
    EXPECT_EQ(socketIO.kind(), Connection::Kind::socketio);
    // Of the five entries, two have a usable name. The empty name, the entry without one and the
    // bare scalar are skipped, and subscribeOnConnect is true when absent.
    ASSERT_EQ(socketIO.events.size(), 2u);
    EXPECT_EQ(socketIO.events[0], (ListenedEvent {"joined", true}));
    EXPECT_EQ(socketIO.events[1], (ListenedEvent {"left", false}));
    const std::map<std::string, JSONValue> ioSettings = {{"handshakePath", "/io/"}, {"reconnectTries", 4}};
    EXPECT_EQ(socketIO.settings, ioSettings);
    EXPECT_EQ(socketIO.message.event, std::optional<std::string>("message"));   // the kind's default composed message
}

TEST(V3Requests, MQTT)
{
    auto read = item("$kind: mqtt-request\nurl: mqtt://broker:1883\nclientId: me\nversion: 4\nheaders:\n  X: y\n"
                     "settings:\n  cleanSession: false\n  keepAlive: 30\n  autoReconnect: false\n  connectionTimeout: 5000\n"
                     "properties:\n  sessionExpiryInterval: 60\n"
                     "topics:\n  - name: a/#\n    qos: 5\n  - name: b\n    qos: -1\n    subscribe: false\n  - name: c\n    qos: 1.9\n  - name: d\n    qos: high\n  - qos: 1\n"
                     "lastWill:\n  topic: bye\n  payload: gone\n  qos: 1\n  retain: true\n");
    const Connection& mqtt = *read.connection;
    EXPECT_EQ(mqtt.url.raw, "mqtt://broker:1883");
    EXPECT_TRUE(mqtt.headers.empty());
    // QoS is held to 0 through 2 and loses its fraction: 5 gives 2, -1 gives 0, 1.9 gives 1, and a
    // word gives 0. The topic without a name is dropped.
    const std::vector<MQTTTopic> topics = {{"a/#", 2, true}, {"b", 0, false}, {"c", 1, true}, {"d", 0, true}};
    EXPECT_EQ(mqtt.topics, topics);
    EXPECT_EQ(mqtt.will, MQTTWill("bye", "gone", 1, true));
    // Protocol level 4 is MQTT 3.1.1, hence the string. The timeout goes from 5000 ms to 5 s, and
    // sessionExpiry comes from properties, not from settings.
    const std::map<std::string, JSONValue> settings = {
        {"clientId", "me"}, {"version", "3.1.1"}, {"cleanStart", false}, {"keepAlive", 30},
        {"reconnect", false}, {"handshakeTimeout", 5}, {"sessionExpiry", 60}};
    EXPECT_EQ(mqtt.settings, settings);
    EXPECT_EQ(mqtt.message.topic, std::optional<std::string>(""));

    auto plain = item("$kind: mqtt-request\nlastWill: nope\n");
    EXPECT_TRUE(plain.connection->topics.empty());   // no topics key: no topics
    EXPECT_EQ(plain.connection->will, MQTTWill());
}

TEST(V3Requests, GRPC)
{
    auto read = item("$kind: grpc-request\nurl: '  localhost:50051 '\nsettings:\n  secureConnection: true\n  serverNameOverride: api\n"
                     "metadata:\n  authorization: token\nmethodPath: /pkg.Greeter/SayHello\nmessage:\n  content: '{\"name\": \"x\"}'\n"
                     "scripts:\n  - type: beforeInvoke\n    code: a()\n  - type: onIncomingMessage\n    code: b()\n  - type: beforeRequest\n    code: c()\n");
    const Connection& grpc = *read.connection;
    EXPECT_EQ(grpc.kind(), Connection::Kind::grpc);
    // The blanks around the address are trimmed before the scheme is added, and secureConnection
    // picks grpcs over grpc.
    EXPECT_EQ(grpc.url.raw, "grpcs://localhost:50051");
    EXPECT_EQ(grpc.headers.at(0).key, "authorization");
    EXPECT_EQ(grpc.service, "pkg.Greeter");
    EXPECT_EQ(grpc.method, "SayHello");
    EXPECT_EQ(grpc.message, ConnectionMessage("", ConnectionMessage::Format::json, "{\"name\": \"x\"}", ConnectionMessage::Encoding::hex));
    EXPECT_EQ(grpc.settings.at("serverName"), JSONValue("api"));
    // The reverse of the WebSocket case: gRPC keeps its own script types and drops beforeRequest.
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(read.events[0].listen.rawValue, "beforeInvoke");
    EXPECT_EQ(read.events[1].listen.rawValue, "onIncomingMessage");

    struct Path { std::string_view path; std::string service, method; };
    // One leading slash is dropped, then the last slash or dot parts service from method. "//a/b"
    // therefore keeps a slash in "/a", and a path with no separator fills in neither field.
    const Path paths[] = {
        {"/pkg.Greeter/SayHello", "pkg.Greeter", "SayHello"},
        {"pkg.Greeter.SayHello", "pkg.Greeter", "SayHello"},
        {"SayHello", "", ""},
        {"//a/b", "/a", "b"},
    };
    for (const auto& [path, service, method] : paths) {
        SCOPED_TRACE(std::string(path));
        // Copied by value because the item is a temporary that ends with this statement; a
        // reference into it would dangle.
        auto connection = *item("$kind: grpc-request\nmethodPath: '" + std::string(path) + "'\n").connection;
        EXPECT_EQ(connection.service, service);
        EXPECT_EQ(connection.method, method);
    }

    struct Address { std::string_view url; bool secure; std::string expected; };
    // A scheme is added only where none is written and the address doesn't start with a
    // {{variable}}, which may bring its own. A blank address stays empty instead of becoming a
    // bare scheme.
    const Address addresses[] = {
        {"localhost:50051", true, "grpcs://localhost:50051"},
        {"localhost:50051", false, "grpc://localhost:50051"},
        {"\t{{host}}:1 ", true, "{{host}}:1"},
        {"http://h:1", true, "http://h:1"},
        {"   ", true, ""},
        {"\nh:1", false, "grpc://\nh:1"},   // line breaks are not trimmed
    };
    for (const auto& [url, secure, expected] : addresses)
        EXPECT_EQ(YAMLMapping::grpcAddress(url, secure), expected);
}

TEST(V3Requests, SavedMessagesAreAskedForOnlyByLiveConnections)
{
    // The supplier captures this counter by reference, so the checks see whether the reader called
    // it, not just what it returned.
    int calls = 0;
    auto supplier = [&] {
        ++calls;
        return std::vector<SavedMessage> {{yaml("content: hi\ncontentType: json\n"), "Hello"}};
    };
    auto ws = CollectionV3::requestItem(yaml("$kind: websocket-request\n"), "W", supplier);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(ws.connection->messages.size(), 1u);
    EXPECT_EQ(ws.connection->messages[0].name, "Hello");
    EXPECT_EQ(ws.connection->messages[0].format, ConnectionMessage::Format::json);

    // gRPC reads as a connection too, yet its messages are not asked for. The count must stay at
    // the 1 left by the WebSocket item.
    for (std::string_view kind : {"http-request", "graphql-request", "grpc-request", "kafka-request"})
        CollectionV3::requestItem(yaml("$kind: " + std::string(kind) + "\n"), "X", supplier);
    EXPECT_EQ(calls, 1);
}
