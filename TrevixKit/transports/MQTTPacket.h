#pragma once
// MQTT 3.1.1 and 5 packets: encoding of what the client sends, splitting received bytes
// into whole packets, decoding of what the broker sends, and the texts of return codes.
// Pure values and functions: no I/O, no shared state.
#include <TrevixKit/protocols/MQTTValues.h>
#include <platform/Bytes.h>
#include <platform/Error.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace TrevixKit {

struct MQTTConnack {
    bool sessionPresent = false;
    std::uint8_t reason = 0;
    std::optional<std::string> reasonString;
    std::optional<std::string> assignedClientIdentifier;
    std::optional<std::uint16_t> serverKeepAlive;
    std::optional<std::uint16_t> receiveMaximum;
    std::optional<std::uint32_t> maximumPacketSize;
    std::optional<std::uint8_t> maximumQoS;
    std::optional<bool> retainAvailable;
    std::optional<std::uint32_t> sessionExpiry;
    std::optional<std::string> serverReference;
    std::optional<bool> wildcardSubscriptionAvailable;
    std::optional<bool> sharedSubscriptionAvailable;
    bool operator==(const MQTTConnack&) const = default;
};

struct MQTTAck {
    std::uint16_t id = 0;
    std::uint8_t reason = 0;
    std::optional<std::string> reasonString;
    bool operator==(const MQTTAck&) const = default;
};

struct MQTTDisconnect {
    std::uint8_t reason = 0;
    std::optional<std::string> reasonString;
    std::optional<std::string> serverReference;
    bool operator==(const MQTTDisconnect&) const = default;
};

// Unreadable bytes from a broker. description() is the sentence the user reads.
class MQTTProtocolError final : public KelvorPlatform::Error {
public:
    enum class Kind { malformed, tooLarge };
    static MQTTProtocolError malformed(std::string text);
    static MQTTProtocolError tooLarge(std::int64_t size);
    Kind kind() const { return m_kind; }
    const std::string& text() const { return m_text; }   // the phrase of a malformed packet
    std::int64_t size() const { return m_size; }         // the announced total of a too-large one
    std::string description() const override;
    bool operator==(const MQTTProtocolError& other) const
    {
        return m_kind == other.m_kind && m_text == other.m_text && m_size == other.m_size;
    }

private:
    MQTTProtocolError(Kind kind, std::string text, std::int64_t size)
        : m_kind(kind), m_text(std::move(text)), m_size(size) {}
    Kind m_kind;
    std::string m_text;
    std::int64_t m_size = 0;
};

class MQTTPacket {
public:
    enum class Kind { connect, connack, publish, puback, pubrec, pubrel, pubcomp,
                      subscribe, suback, unsubscribe, unsuback, disconnect, pingreq, pingresp };

    struct Connect { MQTTConnect connect; bool operator==(const Connect&) const = default; };
    struct Connack { MQTTConnack connack; bool operator==(const Connack&) const = default; };
    struct Publish {
        std::optional<std::uint16_t> id;
        MQTTPublish publish;
        bool operator==(const Publish&) const = default;
    };
    struct Ack { Kind kind; MQTTAck ack; bool operator==(const Ack&) const = default; };   // puback … pubcomp
    struct Subscribe {
        std::uint16_t id = 0;
        std::vector<MQTTSubscription> subscriptions;
        bool operator==(const Subscribe&) const = default;
    };
    struct SubscriptionAck {   // suback, unsuback
        Kind kind;
        MQTTAck ack;
        std::vector<std::uint8_t> reasons;
        bool operator==(const SubscriptionAck&) const = default;
    };
    struct Unsubscribe {
        std::uint16_t id = 0;
        std::vector<std::string> filters;
        bool operator==(const Unsubscribe&) const = default;
    };
    struct Disconnect { MQTTDisconnect disconnect; bool operator==(const Disconnect&) const = default; };
    struct Ping { Kind kind; bool operator==(const Ping&) const = default; };   // pingreq, pingresp

    using Value = std::variant<Connect, Connack, Publish, Ack, Subscribe, SubscriptionAck, Unsubscribe, Disconnect, Ping>;

    static MQTTPacket connect(MQTTConnect);
    static MQTTPacket connack(MQTTConnack);
    static MQTTPacket publish(std::optional<std::uint16_t> id, MQTTPublish);
    static MQTTPacket puback(MQTTAck);
    static MQTTPacket pubrec(MQTTAck);
    static MQTTPacket pubrel(MQTTAck);
    static MQTTPacket pubcomp(MQTTAck);
    static MQTTPacket subscribe(std::uint16_t id, std::vector<MQTTSubscription>);
    static MQTTPacket suback(MQTTAck, std::vector<std::uint8_t> reasons);
    static MQTTPacket unsubscribe(std::uint16_t id, std::vector<std::string> filters);
    static MQTTPacket unsuback(MQTTAck, std::vector<std::uint8_t> reasons);
    static MQTTPacket disconnect(MQTTDisconnect);
    static MQTTPacket pingreq();
    static MQTTPacket pingresp();

    Kind kind() const;
    const Value& value() const { return m_value; }

    // The complete packet, fixed header included. Only the packets a client sends;
    // asking for connack, suback, unsuback or pingresp throws std::logic_error.
    KelvorPlatform::Bytes encoded(MQTT::Version) const;

    // Decodes one whole packet as returned by MQTTFrames::next(); throws MQTTProtocolError.
    static MQTTPacket decode(const KelvorPlatform::Bytes& packet, MQTT::Version);

    bool operator==(const MQTTPacket&) const = default;

private:
    explicit MQTTPacket(Value value) : m_value(std::move(value)) {}
    Value m_value;
};

// The bytes received on one connection and not yet taken as packets.
struct MQTTFrames {
    // The largest packet accepted from a broker, fixed header included.
    static constexpr std::int64_t maximumPacketSize = 16'777'216;

    KelvorPlatform::Bytes buffer;
    // Bytes at the front of `buffer` already taken as packets. Taking a packet only moves
    // this mark, so a chunk holding thousands of small packets is not shifted once per
    // packet; the taken bytes go when everything was taken or when more bytes arrive.
    // Reset it to 0 when replacing `buffer`.
    std::size_t consumed = 0;

    void append(const std::uint8_t* data, std::size_t size);
    // The next whole packet after the taken bytes, or none when more bytes are needed.
    // Throws MQTTProtocolError and then leaves the buffer as it was.
    std::optional<KelvorPlatform::Bytes> next();
};

namespace MQTT {
// The English name of a return or reason code; connack is true only for the code of a CONNACK.
std::string reasonText(std::uint8_t code, Version, bool connack);
} // namespace MQTT

} // namespace TrevixKit
