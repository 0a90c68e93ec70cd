/*
 * Defines plain value types for what an MQTT client sends and receives. A connect value carries
 * its subscriptions and, optionally, a whole publish as its will. Equality is member by member,
 * and the hash specialisations at the end let the values serve as keys in unordered containers.
 */
#pragma once
// The MQTT packet values: the CONNECT and PUBLISH parameters, subscriptions and user properties.
#include <TrevixKit/model/MQTTSettings.h>
#include <platform/Bytes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TrevixKit {

struct MQTTUserProperty {
    std::string name;
    std::string value;
    bool operator==(const MQTTUserProperty&) const = default;
};

struct MQTTSubscription {
    std::string filter;
    // MQTT knows the levels 0, 1 and 2; the type does not enforce that range.
    int qos = 0;
    bool operator==(const MQTTSubscription&) const = default;
};

// One PUBLISH, sent or received.
struct MQTTPublish {
    std::string topic;
    KelvorPlatform::Bytes payload;
    int qos = 0;
    bool retain = false;
    bool duplicate = false;
    std::optional<std::string> contentType;
    std::optional<std::string> responseTopic;
    // Bytes and not text, because MQTT lets correlation data hold arbitrary binary content.
    std::optional<KelvorPlatform::Bytes> correlationData;
    // In seconds; none means the message does not expire, which differs from 0.
    std::optional<std::uint32_t> messageExpiry;
    std::vector<MQTTUserProperty> userProperties;
    std::optional<std::uint8_t> payloadFormat;
    std::vector<std::int64_t> subscriptionIdentifiers;

    MQTTPublish() = default;
    // Sets the four basic members and leaves the rest at their defaults.
    MQTTPublish(std::string topic, KelvorPlatform::Bytes payload, int qos, bool retain)
        : topic(std::move(topic)), payload(std::move(payload)), qos(qos), retain(retain) {}

    bool isBinary() const;   // the payload is not valid UTF-8

    bool operator==(const MQTTPublish&) const = default;
};

// The parameters of one CONNECT.
struct MQTTConnect {
    MQTT::Version version = MQTT::Version::v5;
    std::string clientID;
    bool cleanStart = true;
    // In seconds; 0 ends the session when the connection closes.
    std::uint32_t sessionExpiry = 0;
    // In seconds, 16 bits wide as in the packet; 0 turns keep-alive off.
    std::uint16_t keepAlive = 60;
    std::optional<std::string> username;
    std::optional<std::string> password;
    // The message the server publishes if the connection ends without a proper disconnect.
    std::optional<MQTTPublish> will;
    std::vector<MQTTSubscription> subscriptions;

    bool operator==(const MQTTConnect&) const = default;
};

} // namespace TrevixKit

// Declared next to the types so that the specialisations are known before code uses the hashes; a
// later declaration would be ill-formed.
template<>
struct std::hash<TrevixKit::MQTTUserProperty> { std::size_t operator()(const TrevixKit::MQTTUserProperty&) const noexcept; };
template<>
struct std::hash<TrevixKit::MQTTSubscription> { std::size_t operator()(const TrevixKit::MQTTSubscription&) const noexcept; };
template<>
struct std::hash<TrevixKit::MQTTPublish> { std::size_t operator()(const TrevixKit::MQTTPublish&) const noexcept; };
template<>
struct std::hash<TrevixKit::MQTTConnect> { std::size_t operator()(const TrevixKit::MQTTConnect&) const noexcept; };
