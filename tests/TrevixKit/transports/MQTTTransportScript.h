#pragma once
// A scripted carrier and the broker's side of the MQTT wire format, for driving the MQTT
// transport's protocol paths without a network.
#include <TrevixKit/connections/ConnectionTransport.h>
#include <TrevixKit/transports/MQTTPacket.h>
#include <platform/Bytes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TrevixKitTests {

// A carrier that records what it is given and lets the test play the network.
class ScriptedMQTTCarrier final : public TrevixKit::ConnectionTransport {
public:
    void open(TrevixKit::ResolvedConnection connection, TrevixKit::TransportEventSink events) override;
    KelvorPlatform::Task<void> send(TrevixKit::ConnectionPayload payload) override;
    KelvorPlatform::Task<void> close() override;

    std::optional<TrevixKit::ResolvedConnection> connection;
    TrevixKit::TransportEventSink events;
    std::vector<KelvorPlatform::Bytes> sent;   // each write, in order
    std::optional<std::string> sendFailure;    // when set, every send throws this sentence
    int closeCount = 0;
    int sendsAfterClose = 0;
};

// The broker's packets, written as a broker writes them.
namespace Broker {

struct Connack {
    bool sessionPresent = false;
    std::uint8_t code = 0;
    std::optional<std::string> reasonString;
    std::optional<std::string> assignedClientID;
    std::optional<std::string> serverReference;
    std::optional<std::uint16_t> serverKeepAlive;
    std::optional<std::uint16_t> receiveMaximum;
    std::optional<std::uint32_t> maximumPacketSize;
    std::optional<std::uint8_t> maximumQoS;
    std::optional<bool> retainAvailable;
};

KelvorPlatform::Bytes connack(TrevixKit::MQTT::Version, const Connack&);
KelvorPlatform::Bytes suback(TrevixKit::MQTT::Version, std::uint16_t id, std::vector<std::uint8_t> codes,
                             std::optional<std::string> reasonString = {});
KelvorPlatform::Bytes unsuback(TrevixKit::MQTT::Version, std::uint16_t id, std::vector<std::uint8_t> codes);
// puback, pubrec, pubrel, pubcomp
KelvorPlatform::Bytes ack(TrevixKit::MQTTPacket::Kind, std::uint16_t id, std::uint8_t code = 0,
                          std::optional<std::string> reasonString = {});
KelvorPlatform::Bytes publish(TrevixKit::MQTT::Version, std::optional<std::uint16_t> id, TrevixKit::MQTTPublish);
KelvorPlatform::Bytes pingresp();
KelvorPlatform::Bytes disconnect(std::uint8_t code, std::optional<std::string> reasonString = {});

} // namespace Broker

KelvorPlatform::Bytes operator+(KelvorPlatform::Bytes a, const KelvorPlatform::Bytes& b);

// One event as a line a test can compare: "opened: line | line", "received topic: payload
// [details]", "error: text", "event: text", "lost: reason", "closed: reason",
// "failed: text", "failed final: text".
std::string describeEvent(const TrevixKit::TransportEvent& event);

} // namespace TrevixKitTests
