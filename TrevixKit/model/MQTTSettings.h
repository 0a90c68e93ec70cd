#pragma once
// The MQTT values a saved connection holds: version, session settings, subscription rows,
// last will and message properties; with the topic rules.
#include <TrevixKit/model/Forward.h>
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/model/KeyValue.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

namespace MQTT {
enum class Version { v5, v311 };
inline constexpr std::array allVersions {Version::v5, Version::v311};
inline constexpr std::string_view defaultWebSocketPath = "/mqtt";
std::string_view rawValue(Version);
std::optional<Version> version(std::string_view rawValue);   // exactly "5" or "3.1.1"
} // namespace MQTT

// The session settings, read from a connection's settings dictionary.
struct MQTTSettings {
    static constexpr std::string_view versionKey = "version";
    static constexpr std::string_view clientIDKey = "clientId";
    static constexpr std::string_view cleanStartKey = "cleanStart";
    static constexpr std::string_view sessionExpiryKey = "sessionExpiry";
    static constexpr std::string_view keepAliveKey = "keepAlive";
    static constexpr std::string_view defaultClientID = "trevix-{{$randomUUID}}";

    MQTT::Version version = MQTT::Version::v5;
    std::string clientID = std::string(defaultClientID);
    bool cleanStart = true;
    double sessionExpiry = 0;   // seconds, 0 to 4,294,967,295
    double keepAlive = 60;      // seconds, 0 to 65,535

    MQTTSettings() = default;
    explicit MQTTSettings(const std::map<std::string, JSONValue>& settings);

    bool operator==(const MQTTSettings&) const = default;
};

// One subscription row of a connection.
struct MQTTTopic {
    std::string filter;
    int qos = 0;
    bool isEnabled = true;

    static MQTTTopic decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;

    // The user's sentence for a topic that cannot be published to, or none.
    static std::optional<std::string> topicProblem(std::string_view topic);
    // The user's sentence for a filter that cannot be subscribed to, or none.
    static std::optional<std::string> filterProblem(std::string_view filter);
    static bool matches(std::string_view filter, std::string_view topic);

    bool operator==(const MQTTTopic&) const = default;
};

// The last will of a connection.
struct MQTTWill {
    std::string topic;
    std::string text;
    int qos = 0;
    bool retain = false;

    MQTTWill() = default;
    MQTTWill(std::string topic, std::string text, int qos, bool retain)
        : topic(std::move(topic)), text(std::move(text)), qos(qos), retain(retain) {}

    bool isEmpty() const { return topic.empty() && text.empty() && qos == 0 && !retain; }

    static MQTTWill decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;

    bool operator==(const MQTTWill&) const = default;
};

// The MQTT 5 properties of a composed message; empty texts are unset.
struct MQTTMessageProperties {
    std::string contentType;
    std::string responseTopic;
    std::string correlationData;
    std::optional<std::int64_t> messageExpiry;
    std::vector<KeyValue> userProperties;

    bool isEmpty() const;

    static MQTTMessageProperties decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;

    bool operator==(const MQTTMessageProperties&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::MQTTTopic> { std::size_t operator()(const TrevixKit::MQTTTopic&) const noexcept; };
template<>
struct std::hash<TrevixKit::MQTTWill> { std::size_t operator()(const TrevixKit::MQTTWill&) const noexcept; };
template<>
struct std::hash<TrevixKit::MQTTMessageProperties> { std::size_t operator()(const TrevixKit::MQTTMessageProperties&) const noexcept; };
