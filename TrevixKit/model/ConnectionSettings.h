#pragma once
#include <TrevixKit/model/JSONValue.h>

#include <map>
#include <string>
#include <string_view>

namespace TrevixKit {

using SettingsDictionary = std::map<std::string, JSONValue>;

// The settings every live connection has, read from its settings dictionary. A key read
// with another JSON kind takes its default; durations are held to 0 .. 365 days.
struct ConnectionSettings {
    static constexpr double maxDuration = 31536000;
    static constexpr double maxReconnectTries = 10000;
    static constexpr std::string_view handshakeTimeoutKey = "handshakeTimeout";
    static constexpr std::string_view reconnectKey = "reconnect";
    static constexpr std::string_view reconnectTriesKey = "reconnectTries";
    static constexpr std::string_view reconnectDelayKey = "reconnectDelay";
    static constexpr std::string_view verifyTLSKey = "verifyTLS";

    double handshakeTimeout = 10;
    bool reconnect = true;
    int reconnectTries = 5;
    double reconnectDelay = 3;
    bool verifyTLS = true;

    ConnectionSettings() = default;
    explicit ConnectionSettings(const SettingsDictionary& settings);

    // A duration brought into lowerBound .. maxDuration; not a number gives the lower bound.
    static double clamp(double value, double lowerBound);

    bool operator==(const ConnectionSettings&) const = default;
};

struct WebSocketSettings {
    static constexpr std::string_view subprotocolsKey = "subprotocols";
    static constexpr std::string_view pingIntervalKey = "pingInterval";
    static constexpr std::string_view maxMessageSizeKey = "maxMessageSize";

    std::string subprotocols;
    double pingInterval = 30;
    double maxMessageSize = 16;   // megabytes

    WebSocketSettings() = default;
    explicit WebSocketSettings(const SettingsDictionary& settings);

    // The byte limit, never above 4096 MB.
    long long maxMessageBytes() const;

    bool operator==(const WebSocketSettings&) const = default;
};

struct SocketIOSettings {
    static constexpr std::string_view handshakePathKey = "handshakePath";
    static constexpr std::string_view allEventsKey = "allEvents";

    std::string handshakePath = "/socket.io/";
    bool allEvents = true;

    SocketIOSettings() = default;
    explicit SocketIOSettings(const SettingsDictionary& settings);

    bool operator==(const SocketIOSettings&) const = default;
};

// The gRPC settings of a connection. Read afresh each time: the defaults and bounds apply at
// every read, so the stored value may differ from the one in force.
struct GRPCSettings {
    static constexpr std::string_view deadlineKey = "deadline";
    static constexpr std::string_view serverNameKey = "serverName";
    static constexpr std::string_view maxMessageSizeKey = "maxMessageSize";

    double deadline = 10;        // seconds, 0 .. 365 days; 0: no limit
    std::string serverName;      // as stored, untrimmed
    double maxMessageSize = 4;   // megabytes, never below 1

    GRPCSettings() = default;
    explicit GRPCSettings(const SettingsDictionary& settings) : GRPCSettings(parse(settings)) {}
    static GRPCSettings parse(const SettingsDictionary& settings);

    bool operator==(const GRPCSettings&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::GRPCSettings> { std::size_t operator()(const TrevixKit::GRPCSettings&) const noexcept; };
template<>
struct std::hash<TrevixKit::ConnectionSettings> { std::size_t operator()(const TrevixKit::ConnectionSettings&) const noexcept; };
template<>
struct std::hash<TrevixKit::WebSocketSettings> { std::size_t operator()(const TrevixKit::WebSocketSettings&) const noexcept; };
template<>
struct std::hash<TrevixKit::SocketIOSettings> { std::size_t operator()(const TrevixKit::SocketIOSettings&) const noexcept; };
