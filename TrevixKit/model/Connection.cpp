/*
 * Turns live connections and their messages into JSON and back, keeps each message in the form its
 * connection kind needs, and compares and hashes both. A message doesn't know its kind: its form
 * follows from which optional field is set, and encoding goes by that alone. So the constructor, a
 * change of kind and decoding all run fit over the composed and the saved messages before anyone
 * encodes them. Reading fills in defaults for missing members and throws on unknown words; writing
 * leaves most defaults out. The comparisons and hashes list their fields by hand, so a new field
 * has to be added there as well as to the JSON code.
 */
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/model/ConnectionEquality.h>

#include <TrevixKit/model/ConnectionSettings.h>
#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Hashing.h>
#include <TrevixKit/model/SettledRows.h>
#include <platform/OutsideMarks.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>

namespace TrevixKit {

using Coding::optionalBool;
using Coding::optionalInteger;
using Coding::optionalNumber;
using Coding::optionalString;

// ---- ConnectionMessage ----

std::string_view ConnectionMessage::rawValue(Format format)
{
    switch (format) {
    case Format::text: return "text";
    case Format::json: return "json";
    case Format::xml: return "xml";
    case Format::binary: return "binary";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators points here when a format is added.
    return "text";
}

std::string_view ConnectionMessage::rawValue(Encoding encoding)
{
    switch (encoding) {
    case Encoding::hex: return "hex";
    case Encoding::base64: return "base64";
    }
    return "hex";
}

// Searches allFormats through rawValue, so reading and writing share one spelling. A new format
// has to be in allFormats too, or its own text won't read back. The match is exact: "json" is
// found, "JSON" gives nullopt.
std::optional<ConnectionMessage::Format> ConnectionMessage::formatFrom(std::string_view text)
{
    for (auto format : allFormats) {
        if (rawValue(format) == text)
            return format;
    }
    return std::nullopt;
}

std::optional<ConnectionMessage::Encoding> ConnectionMessage::encodingFrom(std::string_view text)
{
    for (auto encoding : allEncodings) {
        if (rawValue(encoding) == text)
            return encoding;
    }
    return std::nullopt;
}

// Only the plain words go through tr; JSON and XML are names and read the same in every language.
std::string ConnectionMessage::title(Format format)
{
    switch (format) {
    case Format::text: return KelvorPlatform::tr("Text");
    case Format::json: return "JSON";
    case Format::xml: return "XML";
    case Format::binary: return KelvorPlatform::tr("Binary");
    }
    return {};
}

std::string ConnectionMessage::title(Encoding encoding)
{
    switch (encoding) {
    case Encoding::hex: return KelvorPlatform::tr("Hexadecimal");
    case Encoding::base64: return "Base64";
    }
    return {};
}

ConnectionMessage::ConnectionMessage(std::string name, Format format, std::string text, Encoding encoding)
    : name(std::move(name))
    , format(format)
    , text(std::move(text))
    , encoding(encoding)
{
}

// Leaves format, text and encoding at their defaults, because the content of an event message sits
// in its arguments. Without an event the message isn't in Socket.IO form, and encode then writes
// neither args nor ack.
ConnectionMessage::ConnectionMessage(std::string name, std::optional<std::string> event, std::vector<MessageArgument> args, bool ack)
    : name(std::move(name))
    , event(std::move(event))
    , args(std::move(args))
    , ack(ack)
{
}

bool ConnectionMessage::operator==(const ConnectionMessage& other) const
{
    return name == other.name && sameApartFromName(*this, other);
}

// A field left out of this list makes two messages that differ only in it compare equal, so a
// change to that field would go unnoticed. operator== builds on this and adds the name.
bool sameApartFromName(const ConnectionMessage& one, const ConnectionMessage& other)
{
    return one.format == other.format && one.text == other.text && one.encoding == other.encoding && one.event == other.event
        && one.args == other.args && one.ack == other.ack && one.ackTimeout == other.ackTimeout && one.topic == other.topic
        && one.qos == other.qos && one.retain == other.retain && one.properties == other.properties;
}

// Works in order: leave the Socket.IO form, settle MQTT, enter the Socket.IO form, drop the topic.
// Running it again for the same kind changes nothing. Going to another kind can lose content:
// arguments {json, "1"} and {text, "b"} fitted to MQTT become the JSON text "1" with an empty
// topic, and "b" is gone.
void ConnectionMessage::fit(ConnectionKind kind)
{
    if (kind != ConnectionKind::socketio && event) {
        // Only the first argument survives, as a plain message has room for one text. With no
        // arguments, the format and text already in the message stay.
        if (!args.empty()) {
            format = args.front().format;
            text = args.front().text;
            encoding = args.front().encoding;
        }
        // The event has to go, not just the arguments: while it is set, encode writes the
        // Socket.IO form and skips topic and text.
        event.reset();
        args.clear();
        ack = false;
        ackTimeout = 5;
    }
    // Returns before the topic is reset below. A topic already there is kept with its qos, retain
    // flag and properties; otherwise an empty one marks the message as MQTT.
    if (kind == ConnectionKind::mqtt) {
        if (!topic)
            topic = "";
        return;
    }
    // The text moves into the first argument with its format and encoding. An empty text starts a
    // JSON argument instead, whatever the format was. The flat fields are then reset, so the
    // content isn't held twice.
    if (kind == ConnectionKind::socketio && !event) {
        event = "";
        MessageArgument argument;
        if (!text.empty())
            argument = {format, text, encoding};
        else
            argument = {Format::json, "", Encoding::hex};
        args = {argument};
        format = Format::text;
        text.clear();
        encoding = Encoding::hex;
    }
    // Reached for every kind but MQTT. A topic left in a plain message would make encode write it
    // in MQTT form; the fields that go with it return to their defaults, so switching back to MQTT
    // doesn't restore them.
    if (topic) {
        topic.reset();
        qos = 0;
        retain = false;
        properties = {};
    }
}

// Unlike fit, this moves nothing between forms, so it expects a message already fitted to the
// kind. A plain message normalized for Socket.IO gets an empty event and loses its text.
ConnectionMessage ConnectionMessage::normalized(ConnectionKind kind) const
{
    // Every kind starts from the name alone: what a message file of the kind can't hold goes
    // back to its default.
    ConnectionMessage result;
    result.name = name;
    // XML stays XML only for WebSocket; the other kinds get it as plain text.
    auto keptFormat = [&](Format value, bool xmlAsText) { return xmlAsText && value == Format::xml ? Format::text : value; };
    // An encoding means something only for binary content. It is judged by the format already
    // fitted, so XML with base64 becomes text with hex where XML isn't kept.
    auto keptEncoding = [](Format value, Encoding encoding) { return value == Format::binary ? encoding : Encoding::hex; };
    switch (kind) {
    case ConnectionKind::socketio:
        result.event = event.value_or("");
        for (const auto& argument : args) {
            const Format format = keptFormat(argument.format, true);
            result.args.push_back({format, argument.text, keptEncoding(format, argument.encoding)});
        }
        // The acknowledgement timeout isn't copied, so it falls back to 5.
        result.ack = ack;
        return result;
    case ConnectionKind::websocket:
    case ConnectionKind::mqtt:
    case ConnectionKind::grpc:
        break;
    }
    result.format = keptFormat(format, kind != ConnectionKind::websocket);
    result.text = text;
    result.encoding = keptEncoding(result.format, encoding);
    if (kind != ConnectionKind::mqtt)
        return result;
    result.topic = topic.value_or("");
    // MQTT knows the quality levels 0, 1 and 2, so a 7 becomes 2 and a -1 becomes 0.
    result.qos = std::clamp(qos, 0, 2);
    result.retain = retain;
    result.properties.contentType = properties.contentType;
    result.properties.responseTopic = properties.responseTopic;
    result.properties.correlationData = properties.correlationData;
    // MQTT carries the expiry as an unsigned 32-bit number, whose largest value is 4294967295. An
    // absent expiry stays absent and isn't turned into 0.
    if (properties.messageExpiry)
        result.properties.messageExpiry = std::clamp<std::int64_t>(*properties.messageExpiry, 0, 4294967295);
    result.properties.userProperties = settledRows(properties.userProperties);
    return result;
}

// A missing format means text, but an unknown word throws. Taking it for text would let the next
// save overwrite the word with "text".
static ConnectionMessage::Format decodeFormat(const JSONValue& json)
{
    auto text = optionalString(json, "format");
    if (!text)
        return ConnectionMessage::Format::text;
    auto format = ConnectionMessage::formatFrom(*text);
    if (!format)
        throw DecodingError::dataCorrupted("Unknown message format \u201C" + KelvorPlatform::markedName(*text) + "\u201D.").under("format");
    return *format;
}

static ConnectionMessage::Encoding decodeEncoding(const JSONValue& json)
{
    auto text = optionalString(json, "encoding");
    if (!text)
        return ConnectionMessage::Encoding::hex;
    auto encoding = ConnectionMessage::encodingFrom(*text);
    if (!encoding)
        throw DecodingError::dataCorrupted("Unknown message encoding \u201C" + KelvorPlatform::markedName(*text) + "\u201D.").under("encoding");
    return *encoding;
}

// A missing member and a null one both give an empty list; isNull covers both, which is why the
// pointer can be dereferenced after it. The read callback turns one element into a T.
template<class T, class Read>
static std::vector<T> optionalList(const JSONValue& json, std::string_view key, Read read)
{
    const JSONValue* value = json.member(key);
    if (Coding::isNull(value))
        return {};
    return Coding::decodeMember(*value, key, [&](const JSONValue& list) { return Coding::decodeList<T>(list, read); });
}

MessageArgument MessageArgument::decode(const JSONValue& json, const CodingOptions&)
{
    Coding::requireObject(json);
    return {decodeFormat(json), optionalString(json, "text").value_or(""), decodeEncoding(json)};
}

JSONValue MessageArgument::encode(const CodingOptions&) const
{
    JSONObject members {{"format", std::string(ConnectionMessage::rawValue(format))}, {"text", text}};
    // Hex is what reading assumes, so only base64 is written, and only for binary. Text or JSON
    // marked base64 therefore comes back as hex.
    if (format == ConnectionMessage::Format::binary && encoding == ConnectionMessage::Encoding::base64)
        members.set("encoding", "base64");
    return members;
}

ConnectionMessage ConnectionMessage::decode(const JSONValue& json, const CodingOptions& options)
{
    Coding::requireObject(json);
    ConnectionMessage message;
    message.name = optionalString(json, "name").value_or("");
    message.format = decodeFormat(json);
    message.text = optionalString(json, "text").value_or("");
    message.encoding = decodeEncoding(json);
    // Either member marks the Socket.IO form. With args alone the event becomes empty rather than
    // absent, so that encode picks the same form again. An ack without either member is ignored.
    if (Coding::has(json, "event") || Coding::has(json, "args")) {
        message.event = optionalString(json, "event").value_or("");
        message.args = optionalList<MessageArgument>(json, "args", [&](const JSONValue& value) { return MessageArgument::decode(value, options); });
        message.ack = optionalBool(json, "ack").value_or(false);
        message.ackTimeout = optionalNumber(json, "ackTimeout").value_or(5);
    }
    // The topic decides whether the other MQTT members are read at all: a qos without a topic is
    // ignored. A message with both event and topic keeps both here, until fit drops the one its
    // kind doesn't use.
    if (Coding::has(json, "topic")) {
        message.topic = optionalString(json, "topic").value_or("");
        // Clamped in 64 bits before the cast. The other way round, 4294967297 would be cut down to
        // 1 in a 32-bit int instead of ending at 2.
        message.qos = static_cast<int>(std::clamp<std::int64_t>(optionalInteger(json, "qos").value_or(0), 0, 2));
        message.retain = optionalBool(json, "retain").value_or(false);
        if (const JSONValue* properties = json.member("properties"); !Coding::isNull(properties))
            message.properties = Coding::decodeMember(*properties, "properties",
                                                      [&](const JSONValue& value) { return MQTTMessageProperties::decode(value, options); });
    }
    return message;
}

// The event is tested first, so a message that also has a topic is written in Socket.IO form
// without it. Values that reading fills in by itself, such as qos 0 or a timeout of 5, are left
// out; format and text are written even when empty.
JSONValue ConnectionMessage::encode(const CodingOptions& options) const
{
    JSONObject members;
    if (!name.empty())
        members.set("name", name);
    if (event) {
        members.set("event", *event);
        if (ack)
            members.set("ack", true);
        if (ackTimeout != 5)
            members.set("ackTimeout", ackTimeout);
        // Written even when empty, unlike the members above. It returns here because the flat
        // format and text don't belong to an event message.
        members.set("args", Coding::encodeList(args, [&](const MessageArgument& argument) { return argument.encode(options); }));
        return members;
    }
    if (topic) {
        members.set("topic", *topic);
        if (qos != 0)
            members.set("qos", qos);
        if (retain)
            members.set("retain", true);
        if (!properties.isEmpty())
            members.set("properties", properties.encode(options));
    }
    members.set("format", std::string(rawValue(format)));
    members.set("text", text);
    if (format == Format::binary && encoding == Encoding::base64)
        members.set("encoding", "base64");
    return members;
}

// ---- ListenedEvent ----

ListenedEvent ListenedEvent::decode(const JSONValue& json, const CodingOptions&)
{
    Coding::requireObject(json);
    // The file stores the opposite of isEnabled, so an event without the "disabled" member is
    // listened to.
    return {optionalString(json, "name").value_or(""), !optionalBool(json, "disabled").value_or(false)};
}

JSONValue ListenedEvent::encode(const CodingOptions&) const
{
    JSONObject members {{"name", name}};
    if (!isEnabled)
        members.set("disabled", true);
    return members;
}

// ---- Connection ----

std::string_view Connection::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::websocket: return "websocket";
    case Kind::socketio: return "socketio";
    case Kind::mqtt: return "mqtt";
    case Kind::grpc: return "grpc";
    }
    return "websocket";
}

std::optional<Connection::Kind> Connection::kindFrom(std::string_view text)
{
    for (auto kind : allKinds) {
        if (rawValue(kind) == text)
            return kind;
    }
    return std::nullopt;
}

std::string_view Connection::title(Kind kind)
{
    switch (kind) {
    case Kind::websocket: return "WebSocket";
    case Kind::socketio: return "Socket.IO";
    case Kind::mqtt: return "MQTT";
    case Kind::grpc: return "gRPC";
    }
    return {};
}

std::string_view Connection::shortTitle(Kind kind)
{
    switch (kind) {
    case Kind::websocket: return "WS";
    case Kind::socketio: return "SIO";
    case Kind::mqtt: return "MQTT";
    case Kind::grpc: return "gRPC";
    }
    return {};
}

// Gives a new connection a message already in the form of its kind, which the constructor's fit
// leaves as it is. It starts as JSON, though a default-constructed ConnectionMessage starts as
// text.
static ConnectionMessage defaultMessage(ConnectionKind kind)
{
    using Format = ConnectionMessage::Format;
    using Encoding = ConnectionMessage::Encoding;
    if (kind == ConnectionKind::socketio)
        return ConnectionMessage("", std::string("message"), {MessageArgument {Format::json, "", Encoding::hex}}, false);
    ConnectionMessage message("", Format::json, "", Encoding::hex);
    if (kind == ConnectionKind::mqtt)
        message.topic = "";
    return message;
}

Connection::Connection(Kind kind, std::string_view address, std::vector<KeyValue> headers, std::optional<Auth> auth,
                       std::optional<ConnectionMessage> message, std::vector<ConnectionMessage> messages,
                       std::map<std::string, JSONValue> settings)
    : url(address)
    , headers(std::move(headers))
    , auth(std::move(auth))
    , message(message ? std::move(*message) : defaultMessage(kind))
    , messages(std::move(messages))
    , settings(std::move(settings))
    , m_kind(kind)
{
    // The parameters hide the members of the same name and have been moved from by now, so this->
    // is needed to reach the real message and list.
    this->message.fit(kind);
    for (auto& saved : this->messages)
        saved.fit(kind);
    // "#" is MQTT's multi-level wildcard, so a new connection starts with a subscription. Only the
    // constructor adds it: decode clears it, and setKind leaves the topics alone.
    if (kind == Kind::mqtt)
        topics.push_back({"#", 0, true});
}

void Connection::setKind(Kind kind)
{
    // With the kind unchanged nothing is fitted, so a message assigned directly in another form
    // stays in that form.
    if (kind == m_kind)
        return;
    // Only messages are converted. Events, topics, service and the like stay in memory while
    // encode skips them for a foreign kind, so they are back if the kind is switched back before
    // the connection is saved and read again.
    m_kind = kind;
    message.fit(kind);
    for (auto& saved : messages)
        saved.fit(kind);
}

bool Connection::operator==(const Connection& other) const
{
    return sameApartFromMessage(*this, other) && message == other.message;
}

// Compares the members as held, not as written: a missing description and an empty one differ
// here, though encode leaves out both.
bool sameApartFromMessage(const Connection& one, const Connection& other)
{
    return one.kind() == other.kind() && one.url == other.url && one.headers == other.headers && one.auth == other.auth
        && one.messages == other.messages && one.settings == other.settings && one.description == other.description
        && one.events == other.events && one.handshakePayload == other.handshakePayload && one.topics == other.topics
        && one.will == other.will && one.service == other.service && one.method == other.method
        && one.protoFiles == other.protoFiles;
}

// Builds a connection of the kind with its defaults, then replaces them member by member. Members
// of all kinds are read whatever the kind is, while encode writes back only those of its own.
Connection Connection::decode(Kind kind, const JSONValue& json, const CodingOptions& options)
{
    Coding::requireObject(json);
    Connection connection(kind);
    connection.topics.clear();   // reading adds no "#" row
    if (const JSONValue* url = json.member("url"); !Coding::isNull(url))
        connection.url = Coding::decodeMember(*url, "url", [&](const JSONValue& value) { return RequestURL::decode(value, options); });
    else
        connection.url = RequestURL("");
    connection.headers = optionalList<KeyValue>(json, "header", [&](const JSONValue& value) { return KeyValue::decode(value, options); });
    if (const JSONValue* auth = json.member("auth"); !Coding::isNull(auth))
        connection.auth = Coding::decodeMember(*auth, "auth", [&](const JSONValue& value) { return Auth::decode(value, options); });
    // A missing message doesn't get the greeting of a new connection. For Socket.IO, the plain
    // JSON message set here becomes an empty event with one empty JSON argument in fit, not the
    // event "message".
    if (const JSONValue* message = json.member("message"); !Coding::isNull(message))
        connection.message = Coding::decodeMember(*message, "message", [&](const JSONValue& value) { return ConnectionMessage::decode(value, options); });
    else
        connection.message = ConnectionMessage("", ConnectionMessage::Format::json, "", ConnectionMessage::Encoding::hex);
    connection.messages = optionalList<ConnectionMessage>(json, "messages", [&](const JSONValue& value) { return ConnectionMessage::decode(value, options); });
    if (const JSONValue* settings = json.member("settings"); !Coding::isNull(settings)) {
        // Anything but an object throws, so that settings of the wrong type aren't taken for empty
        // ones and lost on the next save.
        if (!settings->isObject())
            throw DecodingError::typeMismatch("an object").under("settings");
        Coding::forEachMember(*settings, [&](const std::string& key, const JSONValue& value) { connection.settings.insert_or_assign(key, value); });
    }
    connection.description = Coding::decodeDescription(json, "description");
    connection.events = optionalList<ListenedEvent>(json, "events", [&](const JSONValue& value) { return ListenedEvent::decode(value, options); });
    connection.handshakePayload = optionalString(json, "handshakePayload").value_or("");
    connection.topics = optionalList<MQTTTopic>(json, "topics", [&](const JSONValue& value) { return MQTTTopic::decode(value, options); });
    if (const JSONValue* will = json.member("will"); !Coding::isNull(will))
        connection.will = Coding::decodeMember(*will, "will", [&](const JSONValue& value) { return MQTTWill::decode(value, options); });
    connection.service = optionalString(json, "service").value_or("");
    connection.method = optionalString(json, "method").value_or("");
    // One entry that isn't a string fails the whole connection rather than being skipped.
    connection.protoFiles = optionalList<std::string>(json, "proto", [](const JSONValue& value) {
        if (const std::string* text = value.asString())
            return *text;
        throw DecodingError::typeMismatch("a text");
    });
    // Has to follow the reading of both message members, since ConnectionMessage::decode isn't
    // told the kind. An MQTT message stored without a topic gets its empty one here.
    connection.message.fit(kind);
    for (auto& saved : connection.messages)
        saved.fit(kind);
    return connection;
}

// The kind itself isn't among the members, so whoever stores the result must keep it, and decode
// must be given it again. The address, headers and composed message are written even when empty.
JSONValue Connection::encode(const CodingOptions& options) const
{
    JSONObject members;
    members.set("url", url.encode(options));
    members.set("header", encodeRows(headers, options));
    if (auth)
        members.set("auth", auth->encode(options));
    members.set("message", message.encode(options));
    if (!messages.empty())
        members.set("messages", Coding::encodeList(messages, [&](const ConnectionMessage& saved) { return saved.encode(options); }));
    if (!settings.empty()) {
        JSONObject object;
        for (const auto& [key, value] : settings)
            object.set(key, value);
        members.set("settings", std::move(object));
    }
    if (description && !description->empty())
        members.set("description", *description);
    // Members of other kinds may still be filled after a change of kind; this switch keeps them
    // out of the file.
    switch (m_kind) {
    case Kind::websocket:
        break;
    case Kind::socketio:
        if (!events.empty())
            members.set("events", Coding::encodeList(events, [&](const ListenedEvent& event) { return event.encode(options); }));
        if (!handshakePayload.empty())
            members.set("handshakePayload", handshakePayload);
        break;
    case Kind::mqtt:
        if (!topics.empty())
            members.set("topics", Coding::encodeList(topics, [&](const MQTTTopic& topic) { return topic.encode(options); }));
        if (!will.isEmpty())
            members.set("will", will.encode(options));
        break;
    case Kind::grpc:
        if (!service.empty())
            members.set("service", service);
        if (!method.empty())
            members.set("method", method);
        if (!protoFiles.empty())
            members.set("proto", Coding::encodeList(protoFiles, [](const std::string& file) { return JSONValue(file); }));
        break;
    }
    return members;
}

ConnectionSettings Connection::connectionSettings() const { return ConnectionSettings(settings); }
WebSocketSettings Connection::webSocketSettings() const { return WebSocketSettings(settings); }
SocketIOSettings Connection::socketIOSettings() const { return SocketIOSettings(settings); }
GRPCSettings Connection::grpcSettings() const { return GRPCSettings(settings); }

// Adds the key or replaces its value; it can't remove one. A JSON null is stored and written like
// any other value.
void Connection::setSetting(JSONValue value, std::string_view key)
{
    settings.insert_or_assign(std::string(key), std::move(value));
}

// The first row with the name decides, even when it is disabled, and later duplicates don't count.
// With "chat" listed but disabled and allEvents on, "chat" is hidden while an unlisted "news" is
// shown.
bool Connection::listens(std::string_view eventName) const
{
    // Canonically equivalent names are one name: a server may send "e\u0301cho" for "\u00e9cho".
    for (const auto& event : events) {
        if (KelvorPlatform::textEqual(event.name, eventName))
            return event.isEnabled;
    }
    return socketIOSettings().allEvents;
}

} // namespace TrevixKit

using namespace TrevixKit;

std::size_t std::hash<MessageArgument>::operator()(const MessageArgument& argument) const noexcept
{
    std::size_t seed = 0;
    Hashing::combine(seed, static_cast<std::size_t>(argument.format));
    Hashing::value(seed, argument.text);
    Hashing::combine(seed, static_cast<std::size_t>(argument.encoding));
    return seed;
}

std::size_t std::hash<ListenedEvent>::operator()(const ListenedEvent& event) const noexcept
{
    std::size_t seed = 0;
    Hashing::value(seed, event.name);
    Hashing::combine(seed, event.isEnabled);
    return seed;
}

// Covers the same fields as operator==. A field may be missing here at the cost of more
// collisions, but one that equality ignores must not be hashed, or equal messages would land in
// different buckets.
std::size_t std::hash<ConnectionMessage>::operator()(const ConnectionMessage& message) const noexcept
{
    std::size_t seed = 0;
    Hashing::value(seed, message.name);
    Hashing::combine(seed, static_cast<std::size_t>(message.format));
    Hashing::value(seed, message.text);
    Hashing::combine(seed, static_cast<std::size_t>(message.encoding));
    Hashing::optional(seed, message.event);
    Hashing::list(seed, message.args);
    Hashing::combine(seed, message.ack);
    Hashing::value(seed, message.ackTimeout);
    Hashing::optional(seed, message.topic);
    Hashing::combine(seed, static_cast<std::size_t>(message.qos));
    Hashing::combine(seed, message.retain);
    Hashing::value(seed, message.properties);
    return seed;
}

std::size_t std::hash<Connection>::operator()(const Connection& connection) const noexcept
{
    std::size_t seed = 0;
    Hashing::combine(seed, static_cast<std::size_t>(connection.kind()));
    Hashing::value(seed, connection.url);
    Hashing::list(seed, connection.headers);
    Hashing::optional(seed, connection.auth);
    Hashing::value(seed, connection.message);
    Hashing::list(seed, connection.messages);
    // Each key is mixed with its own value and the results are added, so the sum doesn't depend on
    // the order of the entries. Overflow just wraps, as size_t is unsigned.
    std::size_t settings = 0;
    for (const auto& [key, value] : connection.settings)
        settings += std::hash<std::string> {}(key) ^ std::hash<JSONValue> {}(value);
    Hashing::combine(seed, settings);
    Hashing::optional(seed, connection.description);
    Hashing::list(seed, connection.events);
    Hashing::value(seed, connection.handshakePayload);
    Hashing::list(seed, connection.topics);
    Hashing::value(seed, connection.will);
    Hashing::value(seed, connection.service);
    Hashing::value(seed, connection.method);
    Hashing::list(seed, connection.protoFiles);
    return seed;
}
