#pragma once
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/model/RequestURL.h>
#include <TrevixKit/model/MQTTSettings.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TrevixKit {

struct ConnectionSettings;
struct GRPCSettings;
struct WebSocketSettings;
struct SocketIOSettings;
struct MessageArgument;

// The kinds of a live connection; spelled Connection::Kind.
enum class ConnectionKind { websocket, socketio, mqtt, grpc };

// The composed message of a connection, or one of its saved messages. Its form follows
// its optional fields: Socket.IO (an event), MQTT (a topic, no event) or plain.
struct ConnectionMessage {
    enum class Format { text, json, xml, binary };
    enum class Encoding { hex, base64 };
    static constexpr std::array allFormats {Format::text, Format::json, Format::xml, Format::binary};
    static constexpr std::array allEncodings {Encoding::hex, Encoding::base64};
    static std::string_view rawValue(Format);
    static std::string_view rawValue(Encoding);
    static std::optional<Format> formatFrom(std::string_view);
    static std::optional<Encoding> encodingFrom(std::string_view);
    static std::string title(Format);
    static std::string title(Encoding);

    std::string name;
    Format format = Format::text;
    std::string text;
    Encoding encoding = Encoding::hex;
    std::optional<std::string> event;
    std::vector<MessageArgument> args;
    bool ack = false;
    double ackTimeout = 5;
    std::optional<std::string> topic;
    int qos = 0;
    bool retain = false;
    MQTTMessageProperties properties;

    ConnectionMessage() = default;
    ConnectionMessage(std::string name, Format format, std::string text, Encoding encoding);
    ConnectionMessage(std::string name, std::optional<std::string> event, std::vector<MessageArgument> args, bool ack);

    // Changes the message into the form of a connection kind.
    void fit(ConnectionKind kind);
    // One line that tells saved messages apart in a list: the Socket.IO event and its
    // non-empty arguments, or the MQTT topic and the text, or the text; line breaks flattened.
    std::string previewLine() const;
    // The message as a saved message file of the kind gives it back: the fields the kind's
    // file holds, values fitted to what it can hold, everything else at its default.
    ConnectionMessage normalized(ConnectionKind kind) const;

    static ConnectionMessage decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;

    bool operator==(const ConnectionMessage&) const;
};

// One argument of a Socket.IO message.
struct MessageArgument {
    ConnectionMessage::Format format = ConnectionMessage::Format::text;
    std::string text;
    ConnectionMessage::Encoding encoding = ConnectionMessage::Encoding::hex;

    static MessageArgument decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;
    bool operator==(const MessageArgument&) const = default;
};

// A Socket.IO event the log listens to.
struct ListenedEvent {
    std::string name;
    bool isEnabled = true;

    static ListenedEvent decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;
    bool operator==(const ListenedEvent&) const = default;
};

// A live connection stored in a collection item under the member named by its kind.
struct Connection {
    using Kind = ConnectionKind;
    static constexpr std::array allKinds {Kind::websocket, Kind::socketio, Kind::mqtt, Kind::grpc};
    static std::string_view rawValue(Kind);   // the item member's name
    static std::optional<Kind> kindFrom(std::string_view rawValue);
    static std::string_view title(Kind);
    static std::string_view shortTitle(Kind);

    RequestURL url;
    std::vector<KeyValue> headers;
    std::optional<Auth> auth;
    ConnectionMessage message;
    std::vector<ConnectionMessage> messages;
    std::map<std::string, JSONValue> settings;
    std::optional<std::string> description;
    std::vector<ListenedEvent> events;
    std::string handshakePayload;
    std::vector<MQTTTopic> topics;
    MQTTWill will;
    std::string service;
    std::string method;
    std::vector<std::string> protoFiles;

    explicit Connection(Kind kind, std::string_view url = {}, std::vector<KeyValue> headers = {},
                        std::optional<Auth> auth = std::nullopt, std::optional<ConnectionMessage> message = std::nullopt,
                        std::vector<ConnectionMessage> messages = {}, std::map<std::string, JSONValue> settings = {});

    Kind kind() const { return m_kind; }
    // A different kind fits the composed and every saved message to it.
    void setKind(Kind kind);

    // Throws when a member holds the wrong JSON type; missing and null members default.
    static Connection decode(Kind kind, const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;

    // Typed views of the settings dictionary, built afresh on every read.
    ConnectionSettings connectionSettings() const;
    WebSocketSettings webSocketSettings() const;
    SocketIOSettings socketIOSettings() const;
    MQTTSettings mqttSettings() const { return MQTTSettings(settings); }
    GRPCSettings grpcSettings() const;
    // The chosen service and method, when both are named.
    std::optional<std::pair<std::string, std::string>> grpcMethod() const
    {
        if (service.empty() || method.empty())
            return std::nullopt;
        return std::pair(service, method);
    }
    void setSetting(JSONValue value, std::string_view key);
    // Whether received Socket.IO events of that name are shown.
    bool listens(std::string_view eventName) const;

    bool operator==(const Connection&) const;

private:
    Kind m_kind;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::MessageArgument> { std::size_t operator()(const TrevixKit::MessageArgument&) const noexcept; };
template<>
struct std::hash<TrevixKit::ListenedEvent> { std::size_t operator()(const TrevixKit::ListenedEvent&) const noexcept; };
template<>
struct std::hash<TrevixKit::ConnectionMessage> { std::size_t operator()(const TrevixKit::ConnectionMessage&) const noexcept; };
template<>
struct std::hash<TrevixKit::Connection> { std::size_t operator()(const TrevixKit::Connection&) const noexcept; };
