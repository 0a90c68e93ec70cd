#pragma once
// MQTT values built from what the user stored and composed, with every check a broker would
// otherwise reject: the CONNECT of a connection, its subscriptions, the PUBLISH of a
// composed message, and the log lines of a publish. Failures are ConnectionErrors of the
// invalid-message kind carrying the user's sentence. Pure; any thread.
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/protocols/MQTTValues.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit::MQTT {

// The most bytes a string or binary field can hold on the wire.
inline constexpr std::int64_t maxFieldBytes = 65535;
// The largest remaining length a packet can announce.
inline constexpr std::int64_t maxRemainingLength = 268435455;

// Fails when `bytes` is above 65,535: the label, then " is longer than 65,535 bytes, the most MQTT allows."
void checkLength(std::string_view label, std::int64_t bytes);

// The CONNECT parameters of a connection, from its settings, its own authorization (basic
// only), its will and its switched-on topics.
MQTTConnect connect(const Connection&, const VariableContext&);
// One subscription per switched-on topic row, in order; nothing validated here.
std::vector<MQTTSubscription> subscriptions(const Connection&, const VariableContext&);
// The PUBLISH of a composed message that has a topic.
MQTTPublish publish(const ConnectionMessage&, const VariableContext&);
// Only the topic, payload, QoS and retain flag: what MQTT 3.1.1 carries.
MQTTPublish withoutProperties(const MQTTPublish&);
// The detail lines of a publish for the message log.
std::vector<std::string> logDetails(const MQTTPublish&);

// The remaining length the PUBLISH packet announces, and its whole size with the fixed header.
std::int64_t publishRemainingLength(const MQTTPublish&, Version, bool withPacketID);
std::int64_t publishPacketSize(const MQTTPublish&, Version, bool withPacketID);
// Refuses a publish that no packet can hold (remaining length above 268,435,455 bytes) or
// that is larger than the broker's announced maximum packet size. Called before anything is
// written.
void checkPublishSize(const MQTTPublish&, Version, bool withPacketID, std::optional<std::uint32_t> brokerMaximum);

} // namespace TrevixKit::MQTT
