/*
 * Turns the parsed YAML root of a request file into an Item. CollectionV3::requestItem() is the
 * way in: it reads the name and kind, hands the root to the reader for that kind, then fills in
 * the description and scripts. HTTP and GraphQL readers build a Request, the WebSocket, Socket.IO,
 * MQTT and gRPC readers build a Connection on top of baseConnection(), and other kinds give an
 * Item marked unavailable. Missing text fields become empty text instead of errors, and no state
 * is kept between calls.
 */
#include <TrevixKit/v3/YAMLMapping.h>

#include <platform/Text.h>
#include <platform/Translate.h>

#include <cmath>

namespace TrevixKit {

namespace YAMLMapping {

namespace {

// When string() gives nothing the result is empty text, so callers can't tell a missing field from
// an empty one.
std::string textOf(const YAML& value)
{
    return value.string().value_or("");
}

// For kinds whose URL has no separate query or path variable rows; the others go through
// requestURL().
RequestURL rawURL(std::string_view text)
{
    RequestURL url;
    url.setRaw(text);
    return url;
}

// The defaults every connection read from a file starts from: nothing but the kind's
// composed message, and the settings the file holds.
Connection baseConnection(Connection::Kind kind, const YAML& root)
{
    Connection connection(kind);
    // mqtt() appends the file's topics to this list, so a topic left here would appear beside
    // them.
    connection.topics.clear();
    connection.settings = CollectionV3::settings(kind, [&](const std::vector<std::string>& path, CollectionV3::SettingConversion conversion) {
        return CollectionV3::settingValue(root, path, conversion);
    });
    return connection;
}

std::vector<ConnectionMessage> readMessages(const std::vector<SavedMessage>& saved, Connection::Kind kind)
{
    std::vector<ConnectionMessage> result;
    result.reserve(saved.size());
    // The loop variable hides the function of the same name, so the call has to be qualified.
    // Order and count follow the saved list.
    for (const auto& message : saved)
        result.push_back(YAMLMapping::message(message, kind));
    return result;
}

} // namespace

Request httpRequest(const YAML& root)
{
    Request request;
    // "get" becomes "GET". The default covers only a method without text: an empty string stays
    // empty.
    request.method = KelvorPlatform::uppercased(root["method"].string().value_or("GET"));
    request.headers = rows(root["headers"]);
    request.body = body(root["body"]);
    request.auth = auth(root["auth"]);
    request.url = requestURL(textOf(root["url"]), root["queryParams"], root["pathVariables"]);
    return request;
}

// Keeps only settings whose JSON form is a boolean or a number: of a true, a 5 and a list, the
// first two stay and the list is dropped.
std::map<std::string, JSONValue> behavior(const YAML& settings)
{
    std::map<std::string, JSONValue> result;
    for (auto& [key, value] : settings.entries()) {
        JSONValue json = value.json();
        if (json.isBool() || json.isNumber())
            result[key] = std::move(json);
    }
    return result;
}

// The method is POST whatever the file says, and the variables stay as text, not parsed here.
Request graphQLRequest(const YAML& root)
{
    Request request;
    request.method = "POST";
    request.headers = rows(root["headers"]);
    request.auth = auth(root["auth"]);
    request.body.mode = RequestBody::Mode::graphql;
    request.body.graphQLQuery = textOf(root["query"]);
    request.body.graphQLVariables = textOf(root["variables"]);
    request.url = rawURL(textOf(root["url"]));
    return request;
}

// A WebSocket or Socket.IO connection: its headers, auth and URL with query parameters.
Connection webConnection(Connection::Kind kind, const YAML& root)
{
    Connection connection = baseConnection(kind, root);
    connection.headers = rows(root["headers"]);
    connection.auth = auth(root["auth"]);
    // The empty YAML takes the place of the path variables, which these kinds don't read.
    connection.url = requestURL(textOf(root["url"]), root["queryParams"], YAML());
    return connection;
}

Connection webSocket(const YAML& root, const std::vector<SavedMessage>& messages)
{
    Connection connection = webConnection(Connection::Kind::websocket, root);
    connection.messages = readMessages(messages, Connection::Kind::websocket);
    return connection;
}

Connection socketIO(const YAML& root, const std::vector<SavedMessage>& messages)
{
    Connection connection = webConnection(Connection::Kind::socketio, root);
    for (const YAML& item : root["events"].items()) {
        // A list entry that is not a map, or has no name, is skipped without failing the whole
        // file.
        const auto name = item["name"].string();
        if (!item.isMapping() || !name || name->empty())
            continue;
        // Only an explicit false turns this off: a missing value is an empty optional, which
        // compares unequal to false.
        connection.events.push_back({*name, item["subscribeOnConnect"].boolValue() != false});
    }
    connection.messages = readMessages(messages, Connection::Kind::socketio);
    return connection;
}

Connection mqtt(const YAML& root, const std::vector<SavedMessage>& messages)
{
    Connection connection = baseConnection(Connection::Kind::mqtt, root);
    connection.url = rawURL(textOf(root["url"]));
    connection.auth = auth(root["auth"]);
    for (const YAML& item : root["topics"].items()) {
        const auto name = item["name"].string();
        if (!item.isMapping() || !name || name->empty())
            continue;
        // As with Socket.IO events, a topic without a subscribe value counts as subscribed.
        connection.topics.push_back({*name, qos(item["qos"]), item["subscribe"].boolValue() != false});
    }
    // Without a lastWill map the connection keeps the will it was constructed with.
    if (const YAML lastWill = root["lastWill"]; lastWill.isMapping())
        connection.will = will(lastWill);
    connection.messages = readMessages(messages, Connection::Kind::mqtt);
    return connection;
}

// Retain works the other way round from subscribe: only an explicit true sets it, so a missing
// value means false.
MQTTWill will(const YAML& value)
{
    return MQTTWill(textOf(value["topic"]), textOf(value["payload"]), qos(value["qos"]), value["retain"].boolValue() == true);
}

Connection grpc(const YAML& root)
{
    const bool secure = root["settings"]["secureConnection"].boolValue() == true;
    Connection connection = baseConnection(Connection::Kind::grpc, root);
    connection.url = rawURL(grpcAddress(textOf(root["url"]), secure));
    connection.headers = rows(root["metadata"]);
    connection.auth = auth(root["auth"]);

    std::string methodPath = textOf(root["methodPath"]);
    if (!methodPath.empty() && methodPath.front() == '/')
        methodPath.erase(0, 1);
    // The slash is tried first because package names hold dots too. "/pkg.Greeter/SayHello" loses
    // its leading slash and splits into "pkg.Greeter" and "SayHello"; "pkg.Greeter.SayHello" has
    // no slash and splits at its last dot to the same pair.
    auto separator = methodPath.rfind('/');
    if (separator == std::string::npos)
        separator = methodPath.rfind('.');
    // With no separator the service and method stay as baseConnection() left them.
    if (separator != std::string::npos) {
        connection.service = methodPath.substr(0, separator);
        connection.method = methodPath.substr(separator + 1);
    }
    connection.message = ConnectionMessage("", ConnectionMessage::Format::json, textOf(root["message"]["content"]),
                                           ConnectionMessage::Encoding::hex);
    return connection;
}

std::string grpcAddress(std::string_view url, bool secure)
{
    while (!url.empty() && (url.front() == ' ' || url.front() == '\t'))
        url.remove_prefix(1);
    while (!url.empty() && (url.back() == ' ' || url.back() == '\t'))
        url.remove_suffix(1);
    if (url.empty())
        return {};
    if (url.find("://") != std::string_view::npos || url.substr(0, 2) == "{{")
        return std::string(url);
    return (secure ? "grpcs://" : "grpc://") + std::string(url);
}

// Gives the short word for the kind and the sentence that shows it. A kind not listed loses its
// "-request" ending, so "soap-request" gives "soap", while "soap" stays whole.
std::pair<std::string, std::string> unsupported(std::string_view kind)
{
    using KelvorPlatform::tr;
    constexpr std::string_view ending = "-request";
    std::string word;
    if (kind == "kafka-request")
        word = "Kafka";
    else if (kind == "mcp-request")
        word = "MCP";
    else if (kind == "llm-request")
        word = "AI";
    else if (kind == "data-request")
        word = tr("Data");
    else if (kind.size() >= ending.size() && kind.substr(kind.size() - ending.size()) == ending)
        word = std::string(kind.substr(0, kind.size() - ending.size()));
    else
        word = std::string(kind);
    // Must be built before the return moves word away.
    std::string message = tr("%1 requests aren\u2019t supported. The file stays as it is: it moves or goes away only with its folder.", {word});
    return {std::move(word), std::move(message)};
}

} // namespace YAMLMapping

namespace CollectionV3 {

Item requestItem(const YAML& yaml, std::string_view name)
{
    return requestItem(yaml, name, [] { return std::vector<SavedMessage>(); });
}

// The saved messages come through a function so that they are fetched only for the WebSocket,
// Socket.IO and MQTT kinds. It must be callable for those: an empty std::function throws.
Item requestItem(const YAML& yaml, std::string_view fallbackName, const std::function<std::vector<SavedMessage>()>& messages)
{
    std::string name = yaml["name"].string().value_or(std::string(fallbackName));
    const std::string kind = yaml["$kind"].string().value_or("http-request");

    Item item;
    if (kind == "http-request") {
        item = Item(std::move(name), YAMLMapping::httpRequest(yaml));
        item.behavior.values = YAMLMapping::behavior(yaml["settings"]);
    } else if (kind == "graphql-request") {
        item = Item(std::move(name), YAMLMapping::graphQLRequest(yaml));
    } else if (kind == "websocket-request") {
        item = Item(std::move(name), YAMLMapping::webSocket(yaml, messages()));
    } else if (kind == "socket.io-request") {
        item = Item(std::move(name), YAMLMapping::socketIO(yaml, messages()));
    } else if (kind == "mqtt-request") {
        item = Item(std::move(name), YAMLMapping::mqtt(yaml, messages()));
    } else if (kind == "grpc-request") {
        item = Item(std::move(name), YAMLMapping::grpc(yaml));
    } else {
        item.name = std::move(name);
        auto [word, message] = YAMLMapping::unsupported(kind);
        item.unavailable = Item::Unavailable {std::move(word), std::move(message)};
    }

    // Set only now because each branch above may assign a whole new Item, which would wipe it.
    // Empty text counts as no description.
    auto description = yaml["description"].string();
    if (description && description->empty())
        description.reset();
    if (item.connection) {
        item.connection->description = std::move(description);
    } else {
        // Copied, not moved, because the request takes the same text next. A connection item holds
        // it on the connection alone.
        item.description = description;
        if (item.request)
            item.request->description = std::move(description);
    }
    // The last argument is true only for gRPC, so this needs the connection built above.
    item.events = YAMLMapping::scripts(yaml["scripts"], false, item.connection && item.connection->kind() == Connection::Kind::grpc);
    return item;
}

} // namespace CollectionV3
} // namespace TrevixKit
