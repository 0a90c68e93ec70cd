/*
 * Translates between MQTT packet objects and their wire bytes for versions 3.1.1 and 5, and cuts
 * an incoming byte stream into packets. Outgoing packets go through encoded(), which picks a
 * builder by the stored variant, fills a Writer with the body and lets packet() prefix the type
 * byte and length. Incoming bytes go to MQTTFrames::append(), then next() hands out one complete
 * packet at a time for MQTTPacket::decode(), which walks it with a bounds-checked Reader. Broken
 * input surfaces as MQTTProtocolError, while asking to encode a packet kind that has no builder
 * here is a std::logic_error.
 */
#include <TrevixKit/transports/MQTTPacket.h>

#include <platform/ByteCount.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <stdexcept>

namespace TrevixKit {

using KelvorPlatform::Bytes;
using KelvorPlatform::tr;

namespace {

// The largest length that the two-byte prefix in front of strings and binary data can express.
constexpr std::size_t maximumFieldLength = 65'535;

// --- Writing -------------------------------------------------------------------------

class Writer {
public:
    void byte(std::uint8_t value) { m_bytes.push_back(value); }
    // MQTT integers are big-endian, so the high byte goes first: 258 is written as 01 02.
    void twoBytes(std::uint16_t value)
    {
        byte(static_cast<std::uint8_t>(value >> 8));
        byte(static_cast<std::uint8_t>(value));
    }
    void fourBytes(std::uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            byte(static_cast<std::uint8_t>(value >> shift));
    }
    // Seven bits go in each byte, lowest group first, with the high bit meaning that another byte
    // follows. 321 gives 321 % 128 = 65, written as C1 with the continuation bit, then 2, written
    // as 02. readVariableInteger() reverses this.
    void variableInteger(std::int64_t value)
    {
        // A negative value is written as zero. The unsigned type keeps the remainder and division
        // below free of sign effects.
        auto remaining = static_cast<std::uint64_t>(value < 0 ? 0 : value);
        // The body runs at least once because zero still needs its one byte, 00.
        do {
            std::uint8_t digit = remaining % 128;
            remaining /= 128;
            if (remaining > 0)
                digit |= 0x80;
            byte(digit);
        } while (remaining > 0);
    }
    // Longer values are cut to their first 65,535 bytes; the builders refuse them before this.
    void binary(const std::uint8_t* data, std::size_t size)
    {
        const std::size_t length = std::min(size, maximumFieldLength);
        // The cast cannot lose bits after the clamp above, and the prefix must state the clamped
        // length or the bytes that follow would be read out of step.
        twoBytes(static_cast<std::uint16_t>(length));
        m_bytes.insert(m_bytes.end(), data, data + length);
    }
    void string(std::string_view text) { binary(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()); }
    void binary(const Bytes& data) { binary(data.data(), data.size()); }
    // Adds bytes with no length prefix, for data whose end the reader knows another way, such as a
    // payload that runs to the end of the packet.
    void raw(const Bytes& data) { m_bytes.insert(m_bytes.end(), data.begin(), data.end()); }
    // A property block: its length as a variable byte integer, then its bytes.
    void block(const Bytes& properties)
    {
        variableInteger(static_cast<std::int64_t>(properties.size()));
        raw(properties);
    }

    // Moves the buffer out, so this has to be the last use of a Writer.
    Bytes take() { return std::move(m_bytes); }
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// Puts the fixed header in front of a finished body. The body must be complete first because its
// size precedes it, in a field that itself varies in length.
Bytes packet(std::uint8_t firstByte, const Bytes& body)
{
    Writer writer;
    writer.byte(firstByte);
    writer.variableInteger(static_cast<std::int64_t>(body.size()));
    writer.raw(body);
    return writer.take();
}

// Returns the bare property bytes, shared by a published message and a will. The callers wrap them
// with Writer::block(), which adds the length, so an empty result still becomes the single byte 00
// that version 5 expects.
Bytes publishProperties(const MQTTPublish& publish)
{
    Writer properties;
    if (publish.messageExpiry) {
        // Property identifiers are variable byte integers, but those used here are below 128 and
        // so fit in one plain byte.
        properties.byte(2);
        properties.fourBytes(*publish.messageExpiry);
    }
    if (publish.contentType) {
        properties.byte(3);
        properties.string(*publish.contentType);
    }
    if (publish.responseTopic) {
        properties.byte(8);
        properties.string(*publish.responseTopic);
    }
    if (publish.correlationData) {
        properties.byte(9);
        properties.binary(*publish.correlationData);
    }
    // Each pair repeats the identifier, since this property may occur many times. Order and
    // duplicate names are kept.
    for (const auto& property : publish.userProperties) {
        properties.byte(38);
        properties.string(property.name);
        properties.string(property.value);
    }
    return properties.take();
}

// Builds the variable header, then the payload in the fixed order client ID, will, username,
// password. The payload fields carry no tags, so the receiver relies on the flags byte to know
// which are present; a flag and the field it announces must change together.
Bytes encodeConnect(const MQTTConnect& connect, MQTT::Version version)
{
    const bool v5 = version == MQTT::Version::v5;
    Writer body;
    body.string("MQTT");
    // The protocol level: 4 stands for version 3.1.1 and 5 for version 5.
    body.byte(v5 ? 5 : 4);
    // Clean start with a retained QoS 1 will, a username and a password gives 02 + 04 + 08 + 20 +
    // 40 + 80 = EE in hexadecimal.
    std::uint8_t flags = 0;
    if (connect.cleanStart)
        flags |= 0x02;
    if (connect.will) {
        flags |= 0x04;
        // The will's QoS sits in bits 3 and 4. The mask stops a larger number from spilling into
        // the retain bit above them.
        flags |= static_cast<std::uint8_t>((connect.will->qos & 0x03) << 3);
        if (connect.will->retain)
            flags |= 0x20;
    }
    if (connect.password)
        flags |= 0x40;
    if (connect.username)
        flags |= 0x80;
    body.byte(flags);
    body.twoBytes(connect.keepAlive);
    if (v5) {
        Writer properties;
        // Zero is what a broker assumes when this property is absent, so it is left out and the
        // block may be empty.
        if (connect.sessionExpiry != 0) {
            properties.byte(0x11);
            properties.fourBytes(connect.sessionExpiry);
        }
        body.block(properties.take());
    }
    body.string(connect.clientID);
    // The will's properties come before its topic, and its payload has a length prefix here
    // because more fields can follow it. In a PUBLISH packet the payload has none.
    if (connect.will) {
        if (v5)
            body.block(publishProperties(*connect.will));
        body.string(connect.will->topic);
        body.binary(connect.will->payload);
    }
    if (connect.username)
        body.string(*connect.username);
    if (connect.password)
        body.string(*connect.password);   // its UTF-8 bytes as binary data: the same bytes on the wire
    return packet(0x10, body.take());
}

// Puts the delivery flags into the low half of the first byte, then writes topic, packet ID,
// properties and payload in that order. A retained QoS 1 message starts with 30 + 02 + 01 = 33 in
// hexadecimal.
Bytes encodePublish(const MQTTPacket::Publish& value, MQTT::Version version)
{
    const auto& publish = value.publish;
    std::uint8_t first = 0x30;
    if (publish.duplicate)
        first |= 0x08;
    first |= static_cast<std::uint8_t>((publish.qos & 0x03) << 1);
    if (publish.retain)
        first |= 0x01;
    Writer body;
    body.string(publish.topic);
    // A QoS 0 message has no packet ID on the wire, so one that is set is ignored. Writing it
    // would make the receiver take two extra bytes for properties or payload.
    if (value.id && publish.qos > 0)
        body.twoBytes(*value.id);
    if (version == MQTT::Version::v5)
        body.block(publishProperties(publish));
    // The payload has no length of its own and ends where the packet ends, so nothing may be
    // written after it.
    body.raw(publish.payload);
    return packet(first, body.take());
}

// Gives the type in the high four bits. PUBREL alone has a nonzero low half, 2, because MQTT fixes
// those bits for it. Kinds that are not one of the four publish acknowledgements are a caller's
// mistake and throw.
std::uint8_t ackFirstByte(MQTTPacket::Kind kind)
{
    switch (kind) {
    case MQTTPacket::Kind::puback: return 0x40;
    case MQTTPacket::Kind::pubrec: return 0x50;
    case MQTTPacket::Kind::pubrel: return 0x62;
    case MQTTPacket::Kind::pubcomp: return 0x70;
    default: throw std::logic_error("not an acknowledgement");
    }
}

// --- Reading -------------------------------------------------------------------------

MQTTProtocolError endsTooEarly() { return MQTTProtocolError::malformed(KT_TR_NOOP("a packet ends too early")); }

// A variable byte integer of at most four bytes starting at `position`.
// None when the bytes run out before it ends.
struct VariableInteger { std::int64_t value; std::size_t length; };
// None and an exception mean different things: with none, more bytes could still complete the
// number, so MQTTFrames::next() waits; the exception means no further input can help. For C1 02
// the sum is 65 * 1 + 2 * 128 = 321 with a length of 2. The largest readable value is 268,435,455.
std::optional<VariableInteger> readVariableInteger(const std::uint8_t* data, std::size_t size, std::size_t position)
{
    std::int64_t value = 0;
    std::int64_t multiplier = 1;
    for (std::size_t index = 0; index < 4; ++index) {
        if (position + index >= size)
            return std::nullopt;
        const std::uint8_t digit = data[position + index];
        value += (digit & 0x7F) * multiplier;
        multiplier *= 128;
        // A clear high bit marks the last byte, and index + 1 is how many bytes the number took.
        if ((digit & 0x80) == 0)
            return VariableInteger {value, index + 1};
    }
    // Reached when the fourth byte still announces another one.
    throw MQTTProtocolError::malformed(KT_TR_NOOP("a length longer than four bytes"));
}

// A cursor over bytes it does not own, so the buffer must outlive it and any sub-reader taken from
// it. The position never passes the size, because each read checks the remaining bytes before
// moving on. A read that runs short throws instead of returning partial data.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t remaining() const { return m_size - m_position; }
    bool atEnd() const { return m_position >= m_size; }

    std::uint8_t byte()
    {
        need(1);
        return m_data[m_position++];
    }
    std::uint16_t twoBytes()
    {
        need(2);
        // The operands are promoted to int before the shift, so the high byte is not lost: 01 02
        // becomes 258.
        const auto value = static_cast<std::uint16_t>((m_data[m_position] << 8) | m_data[m_position + 1]);
        m_position += 2;
        return value;
    }
    std::uint32_t fourBytes()
    {
        need(4);
        std::uint32_t value = 0;
        for (int index = 0; index < 4; ++index)
            value = (value << 8) | m_data[m_position + index];
        m_position += 4;
        return value;
    }
    std::int64_t variableInteger()
    {
        // The shared function returns none at the end of the data. A Reader holds all the bytes it
        // will ever get, so here that is an error rather than a reason to wait.
        auto result = readVariableInteger(m_data, m_size, m_position);
        if (!result)
            throw endsTooEarly();
        m_position += result->length;
        return result->value;
    }
    Bytes binary()
    {
        const std::size_t length = twoBytes();
        return rest(length);
    }
    // Reads a two-byte length and that many bytes, then rejects text that is not valid UTF-8, so
    // callers can rely on the encoding. A length of zero gives an empty string.
    std::string string()
    {
        const std::size_t length = twoBytes();
        need(length);
        std::string text(reinterpret_cast<const char*>(m_data + m_position), length);
        m_position += length;
        if (!KelvorPlatform::isValidUTF8(text))
            throw MQTTProtocolError::malformed(KT_TR_NOOP("text that isn\u2019t UTF-8"));
        return text;
    }
    Bytes rest(std::size_t length)
    {
        need(length);
        // Copies the bytes, so the result stays usable after the underlying buffer is gone.
        Bytes bytes(m_data + m_position, m_data + m_position + length);
        m_position += length;
        return bytes;
    }
    Bytes rest() { return rest(remaining()); }
    // A sub-reader over the next `length` bytes.
    Reader take(std::size_t length)
    {
        need(length);
        Reader inner(m_data + m_position, length);
        // The outer reader skips the whole block at once, however much of it the inner reader goes
        // on to use.
        m_position += length;
        return inner;
    }

private:
    void need(std::size_t count) const
    {
        // Subtracting from the size, rather than adding count to the position, keeps a huge count
        // from wrapping around and passing the check.
        if (count > m_size - m_position)
            throw endsTooEarly();
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// Reads one property block from the caller's reader and leaves that reader just behind it. One set
// of fields serves the different packet types, and each decoder copies out those it needs. The
// length must be present, even if zero, so decoders that accept a packet without a block check
// atEnd() before constructing this.
struct ReadProperties {
    std::optional<std::uint8_t> payloadFormat;
    std::optional<std::uint32_t> messageExpiry;
    std::optional<std::string> contentType;
    std::optional<std::string> responseTopic;
    std::optional<Bytes> correlationData;
    std::vector<std::int64_t> subscriptionIdentifiers;
    std::optional<std::uint32_t> sessionExpiry;
    std::optional<std::string> assignedClientIdentifier;
    std::optional<std::uint16_t> serverKeepAlive;
    std::optional<std::string> serverReference;
    std::optional<std::string> reasonString;
    std::optional<std::uint16_t> receiveMaximum;
    std::optional<std::uint8_t> maximumQoS;
    std::optional<std::uint8_t> retainAvailable;
    std::vector<MQTTUserProperty> userProperties;
    std::optional<std::uint32_t> maximumPacketSize;
    std::optional<std::uint8_t> wildcardSubscriptionAvailable;
    std::optional<std::uint8_t> sharedSubscriptionAvailable;

    explicit ReadProperties(Reader& reader)
    {
        const auto length = reader.variableInteger();
        // Reading through a sub-reader confines each property to the block: one that claims more
        // bytes than the block has left throws, even if the packet continues behind it.
        Reader block = reader.take(static_cast<std::size_t>(length));
        while (!block.atEnd()) {
            const auto identifier = block.variableInteger();
            // Properties carry no size of their own; the identifier alone tells how to read the
            // value. A repeated single-value property replaces the earlier one, while identifiers
            // 11 and 38 collect every occurrence.
            switch (identifier) {
            case 1: payloadFormat = block.byte(); break;
            case 2: messageExpiry = block.fourBytes(); break;
            case 3: contentType = block.string(); break;
            case 8: responseTopic = block.string(); break;
            case 9: correlationData = block.binary(); break;
            case 11: subscriptionIdentifiers.push_back(block.variableInteger()); break;
            case 17: sessionExpiry = block.fourBytes(); break;
            case 18: assignedClientIdentifier = block.string(); break;
            case 19: serverKeepAlive = block.twoBytes(); break;
            // This value and the others read without being stored are still consumed in their
            // right type, or the next identifier would be read from the middle of a value.
            case 21: block.string(); break;
            case 22: block.binary(); break;
            case 23: block.byte(); break;
            case 24: block.fourBytes(); break;
            case 25: block.byte(); break;
            case 26: block.string(); break;
            case 28: serverReference = block.string(); break;
            case 31: reasonString = block.string(); break;
            case 33: receiveMaximum = block.twoBytes(); break;
            case 34: block.twoBytes(); break;
            case 35: block.twoBytes(); break;
            case 36: maximumQoS = block.byte(); break;
            case 37: retainAvailable = block.byte(); break;
            case 38: {
                // The name precedes the value on the wire, so these two reads must keep their
                // order.
                auto name = block.string();
                auto value = block.string();
                userProperties.push_back({std::move(name), std::move(value)});
                break;
            }
            case 39: maximumPacketSize = block.fourBytes(); break;
            case 40: wildcardSubscriptionAvailable = block.byte(); break;
            case 41: block.byte(); break;
            case 42: sharedSubscriptionAvailable = block.byte(); break;
            default:
                // The type of an unknown property is not known, so there is no way to skip it and
                // go on.
                throw MQTTProtocolError::malformed(tr("an unknown property %1", {std::to_string(identifier)}));
            }
        }
    }
};

// Keeps "not sent" apart from "sent as 0": none stays none, 0 becomes false and other values
// become true.
std::optional<bool> flag(std::optional<std::uint8_t> byte)
{
    if (!byte)
        return std::nullopt;
    return *byte != 0;
}

MQTTPacket decodeConnack(Reader& reader, bool v5)
{
    MQTTConnack connack;
    connack.sessionPresent = (reader.byte() & 0x01) != 0;
    connack.reason = reader.byte();
    // A version 5 packet that stops after the reason code is accepted, and the optional fields
    // then keep their initial state.
    if (v5 && !reader.atEnd()) {
        ReadProperties properties(reader);
        connack.reasonString = properties.reasonString;
        connack.assignedClientIdentifier = properties.assignedClientIdentifier;
        connack.serverKeepAlive = properties.serverKeepAlive;
        connack.receiveMaximum = properties.receiveMaximum;
        connack.maximumPacketSize = properties.maximumPacketSize;
        connack.maximumQoS = properties.maximumQoS;
        connack.retainAvailable = flag(properties.retainAvailable);
        connack.sessionExpiry = properties.sessionExpiry;
        connack.serverReference = properties.serverReference;
        connack.wildcardSubscriptionAvailable = flag(properties.wildcardSubscriptionAvailable);
        connack.sharedSubscriptionAvailable = flag(properties.sharedSubscriptionAvailable);
    }
    return MQTTPacket::connack(std::move(connack));
}

// Needs the first byte as well, because QoS, retain and duplicate are stored there. 3B in
// hexadecimal has low bits 1011: duplicate set, QoS 1, retain set.
MQTTPacket decodePublish(std::uint8_t first, Reader& reader, bool v5)
{
    MQTTPublish publish;
    publish.qos = (first >> 1) & 0x03;
    // Two bits can hold 3, but MQTT defines only QoS 0 to 2.
    if (publish.qos == 3)
        throw MQTTProtocolError::malformed(KT_TR_NOOP("QoS 3"));
    publish.retain = (first & 0x01) != 0;
    publish.duplicate = (first & 0x08) != 0;
    publish.topic = reader.string();
    std::optional<std::uint16_t> id;
    // Only QoS 1 and 2 carry a packet ID. Reading one for QoS 0 would swallow the first bytes of
    // the properties or payload.
    if (publish.qos > 0)
        id = reader.twoBytes();
    if (v5) {
        ReadProperties properties(reader);
        publish.payloadFormat = properties.payloadFormat;
        publish.messageExpiry = properties.messageExpiry;
        publish.contentType = std::move(properties.contentType);
        publish.responseTopic = std::move(properties.responseTopic);
        publish.correlationData = std::move(properties.correlationData);
        publish.subscriptionIdentifiers = std::move(properties.subscriptionIdentifiers);
        publish.userProperties = std::move(properties.userProperties);
    }
    // Whatever is left is the payload, possibly nothing, so this must come after all other reads.
    publish.payload = reader.rest();
    return MQTTPacket::publish(id, std::move(publish));
}

// Reads the body shared by the four publish acknowledgements. Version 5 lets the sender stop after
// the ID or after the reason, hence a separate end check before each optional part; a two-byte
// body leaves the reason at its default.
MQTTAck decodeAck(Reader& reader, bool v5)
{
    MQTTAck ack;
    ack.id = reader.twoBytes();
    if (v5) {
        if (!reader.atEnd())
            ack.reason = reader.byte();
        if (!reader.atEnd())
            ack.reasonString = ReadProperties(reader).reasonString;
    }
    return ack;
}

} // namespace

// --- Errors and texts ----------------------------------------------------------------

MQTTProtocolError MQTTProtocolError::malformed(std::string text) { return {Kind::malformed, std::move(text), 0}; }
MQTTProtocolError MQTTProtocolError::tooLarge(std::int64_t size) { return {Kind::tooLarge, {}, size}; }

std::string MQTTProtocolError::description() const
{
    switch (m_kind) {
    case Kind::malformed:
        return tr("The broker sent something that isn\u2019t MQTT: %1.", {tr(m_text)});
    case Kind::tooLarge:
        return tr("The broker sent a %1 message, more than the %2 the app accepts.",
                  {KelvorPlatform::formatByteCount(m_size), KelvorPlatform::formatByteCount(MQTTFrames::maximumPacketSize)});
    }
    return {};
}

// --- Packets -------------------------------------------------------------------------

MQTTPacket MQTTPacket::connect(MQTTConnect value) { return MQTTPacket(Connect {std::move(value)}); }
MQTTPacket MQTTPacket::connack(MQTTConnack value) { return MQTTPacket(Connack {std::move(value)}); }
MQTTPacket MQTTPacket::publish(std::optional<std::uint16_t> id, MQTTPublish value) { return MQTTPacket(Publish {id, std::move(value)}); }
// The four publish acknowledgements share one variant type and differ only in the stored kind,
// which later selects the first byte. SUBACK and UNSUBACK share a type in the same way, as do the
// two pings.
MQTTPacket MQTTPacket::puback(MQTTAck ack) { return MQTTPacket(Ack {Kind::puback, std::move(ack)}); }
MQTTPacket MQTTPacket::pubrec(MQTTAck ack) { return MQTTPacket(Ack {Kind::pubrec, std::move(ack)}); }
MQTTPacket MQTTPacket::pubrel(MQTTAck ack) { return MQTTPacket(Ack {Kind::pubrel, std::move(ack)}); }
MQTTPacket MQTTPacket::pubcomp(MQTTAck ack) { return MQTTPacket(Ack {Kind::pubcomp, std::move(ack)}); }
MQTTPacket MQTTPacket::subscribe(std::uint16_t id, std::vector<MQTTSubscription> subscriptions)
{
    return MQTTPacket(Subscribe {id, std::move(subscriptions)});
}
MQTTPacket MQTTPacket::suback(MQTTAck ack, std::vector<std::uint8_t> reasons)
{
    return MQTTPacket(SubscriptionAck {Kind::suback, std::move(ack), std::move(reasons)});
}
MQTTPacket MQTTPacket::unsubscribe(std::uint16_t id, std::vector<std::string> filters)
{
    return MQTTPacket(Unsubscribe {id, std::move(filters)});
}
MQTTPacket MQTTPacket::unsuback(MQTTAck ack, std::vector<std::uint8_t> reasons)
{
    return MQTTPacket(SubscriptionAck {Kind::unsuback, std::move(ack), std::move(reasons)});
}
MQTTPacket MQTTPacket::disconnect(MQTTDisconnect value) { return MQTTPacket(Disconnect {std::move(value)}); }
MQTTPacket MQTTPacket::pingreq() { return MQTTPacket(Ping {Kind::pingreq}); }
MQTTPacket MQTTPacket::pingresp() { return MQTTPacket(Ping {Kind::pingresp}); }

MQTTPacket::Kind MQTTPacket::kind() const
{
    // std::visit needs a result for each type the variant can hold, so adding a packet type
    // without an overload here stops the build. Types that serve several kinds return their stored
    // one.
    struct Visitor {
        Kind operator()(const Connect&) const { return Kind::connect; }
        Kind operator()(const Connack&) const { return Kind::connack; }
        Kind operator()(const Publish&) const { return Kind::publish; }
        Kind operator()(const Ack& ack) const { return ack.kind; }
        Kind operator()(const Subscribe&) const { return Kind::subscribe; }
        Kind operator()(const SubscriptionAck& ack) const { return ack.kind; }
        Kind operator()(const Unsubscribe&) const { return Kind::unsubscribe; }
        Kind operator()(const Disconnect&) const { return Kind::disconnect; }
        Kind operator()(const Ping& ping) const { return ping.kind; }
    };
    return std::visit(Visitor {}, m_value);
}

// Tries the variant types in turn and returns from the first that matches. CONNACK, SUBACK,
// UNSUBACK and PINGRESP match none of the branches and end in the exception at the bottom.
Bytes MQTTPacket::encoded(MQTT::Version version) const
{
    const bool v5 = version == MQTT::Version::v5;
    if (auto* value = std::get_if<Connect>(&m_value))
        return encodeConnect(value->connect, version);
    if (auto* value = std::get_if<Publish>(&m_value))
        return encodePublish(*value, version);
    if (auto* value = std::get_if<Ack>(&m_value)) {
        Writer body;
        body.twoBytes(value->ack.id);
        // Version 5 reads a missing reason as 0, success, so it can be dropped. PUBACK for ID 7 is
        // 40 02 00 07, and with reason 10 it is 40 03 00 07 10, all in hexadecimal. Version 3.1.1
        // has no reason byte here.
        if (v5 && value->ack.reason != 0)
            body.byte(value->ack.reason);
        return packet(ackFirstByte(value->kind), body.take());
    }
    if (auto* value = std::get_if<Subscribe>(&m_value)) {
        Writer body;
        body.twoBytes(value->id);
        // The zero is the length of an empty property block, which version 5 requires before the
        // filters.
        if (v5)
            body.byte(0);
        for (const auto& subscription : value->subscriptions) {
            body.string(subscription.filter);
            // Only the QoS bits are filled in, which leaves the other version 5 subscription
            // options at zero.
            body.byte(static_cast<std::uint8_t>(subscription.qos & 0x03));
        }
        // The low half of the first byte must be 2 for SUBSCRIBE, and likewise for UNSUBSCRIBE
        // below.
        return packet(0x82, body.take());
    }
    if (auto* value = std::get_if<Unsubscribe>(&m_value)) {
        Writer body;
        body.twoBytes(value->id);
        if (v5)
            body.byte(0);
        for (const auto& filter : value->filters)
            body.string(filter);
        return packet(0xA2, body.take());
    }
    if (auto* value = std::get_if<Disconnect>(&m_value)) {
        Writer body;
        // With reason 0, or in version 3.1.1, the body is empty and the packet is just E0 00.
        if (v5 && value->disconnect.reason != 0)
            body.byte(value->disconnect.reason);
        return packet(0xE0, body.take());
    }
    // The kind is checked because PINGRESP uses the same variant type and must not be sent as a
    // request.
    if (auto* value = std::get_if<Ping>(&m_value); value && value->kind == Kind::pingreq)
        return packet(0xC0, {});
    throw std::logic_error("a client never sends this MQTT packet");
}

// Expects exactly one complete packet, as MQTTFrames::next() returns it. The version must be the
// one agreed for the connection, since the bytes themselves don't tell whether properties are
// present.
MQTTPacket MQTTPacket::decode(const Bytes& bytes, MQTT::Version version)
{
    const bool v5 = version == MQTT::Version::v5;
    if (bytes.size() < 2)
        throw endsTooEarly();
    auto length = readVariableInteger(bytes.data(), bytes.size(), 1);
    if (!length)
        throw endsTooEarly();
    // Type byte, length field and body must add up to the input exactly. For 40 02 00 07 that is 1
    // + 1 + 2 = 4; both missing and surplus bytes are refused.
    if (static_cast<std::int64_t>(bytes.size()) != 1 + static_cast<std::int64_t>(length->length) + length->value)
        throw MQTTProtocolError::malformed(KT_TR_NOOP("a packet of the wrong length"));

    const std::uint8_t first = bytes[0];
    const std::size_t headerSize = 1 + length->length;
    Reader reader(bytes.data() + headerSize, bytes.size() - headerSize);
    // The high four bits are the packet type. The low four are passed on only for PUBLISH, which
    // keeps its flags there.
    switch (first >> 4) {
    case 2:
        return decodeConnack(reader, v5);
    case 3:
        return decodePublish(first, reader, v5);
    case 4:
        return puback(decodeAck(reader, v5));
    case 5:
        return pubrec(decodeAck(reader, v5));
    case 6:
        return pubrel(decodeAck(reader, v5));
    case 7:
        return pubcomp(decodeAck(reader, v5));
    case 9:
    // SUBACK and UNSUBACK have the same layout: ID, properties in version 5, then one reason byte
    // per requested filter up to the end. A version 3.1.1 UNSUBACK ends after the ID, which gives
    // an empty list.
    case 11: {
        MQTTAck ack;
        ack.id = reader.twoBytes();
        if (v5)
            ack.reasonString = ReadProperties(reader).reasonString;
        auto rest = reader.rest();
        std::vector<std::uint8_t> reasons(rest.begin(), rest.end());
        return (first >> 4) == 9 ? suback(std::move(ack), std::move(reasons)) : unsuback(std::move(ack), std::move(reasons));
    }
    case 13:
        return pingresp();
    // In version 5 the reason and the properties may each be left off the end, so the end is
    // checked before both.
    case 14: {
        MQTTDisconnect value;
        if (v5) {
            if (!reader.atEnd())
                value.reason = reader.byte();
            if (!reader.atEnd()) {
                ReadProperties properties(reader);
                value.reasonString = std::move(properties.reasonString);
                value.serverReference = std::move(properties.serverReference);
            }
        }
        return disconnect(std::move(value));
    }
    default:
        throw MQTTProtocolError::malformed(tr("a packet of type %1", {std::to_string(first >> 4)}));
    }
}

void MQTTFrames::append(const std::uint8_t* data, std::size_t size)
{
    // Bytes already handed out are dropped here rather than in next(), so taking many packets out
    // of one chunk moves the remaining bytes only once.
    if (consumed > 0) {
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(consumed));
        consumed = 0;
    }
    buffer.insert(buffer.end(), data, data + size);
}

// Call this repeatedly after each append() until it returns none, since one chunk may hold several
// packets or only part of one. None means the packet at the front is not complete yet, and its
// bytes stay buffered.
std::optional<Bytes> MQTTFrames::next()
{
    const std::uint8_t* start = buffer.data() + consumed;
    const std::size_t available = buffer.size() - consumed;
    // The shortest packet is two bytes, the type and a one-byte length.
    if (available < 2)
        return std::nullopt;
    auto length = readVariableInteger(start, available, 1);
    if (!length)
        return std::nullopt;
    const std::int64_t total = 1 + static_cast<std::int64_t>(length->length) + length->value;
    // Checked before waiting for the body, so an oversized packet is refused as soon as its length
    // is known instead of being collected first. The bytes are not consumed, so another call meets
    // the same packet again.
    if (total > maximumPacketSize)
        throw MQTTProtocolError::tooLarge(total);
    if (static_cast<std::int64_t>(available) < total)
        return std::nullopt;
    // The copy must be made before the clear() below, because start points into the buffer.
    Bytes packet(start, start + total);
    consumed += static_cast<std::size_t>(total);
    // With nothing left over, the buffer is emptied at once and the next append() has nothing to
    // shift.
    if (consumed == buffer.size()) {
        buffer.clear();
        consumed = 0;
    }
    return packet;
}

// --- Code texts ----------------------------------------------------------------------

std::string MQTT::reasonText(std::uint8_t code, Version version, bool connack)
{
    // Version 3.1.1 numbers its CONNACK codes separately, so the same value has two meanings: 1 is
    // a refused protocol version here but a granted QoS 1 in the table below. Other 3.1.1 codes
    // use that table too.
    if (version == Version::v311 && connack) {
        switch (code) {
        case 0: return tr("Connection accepted");
        case 1: return tr("Unacceptable protocol version");
        case 2: return tr("Client ID rejected");
        case 3: return tr("Server unavailable");
        case 4: return tr("Bad username or password");
        case 5: return tr("Not authorized");
        default: return tr("Return code %1", {std::to_string(code)});
        }
    }
    switch (code) {
    case 0x00: return tr("Success");
    case 0x01: return tr("Granted QoS 1");
    case 0x02: return tr("Granted QoS 2");
    case 0x04: return tr("Disconnect with Will message");
    case 0x10: return tr("No matching subscribers");
    case 0x11: return tr("No subscription existed");
    case 0x80: return tr("Unspecified error");
    case 0x81: return tr("Malformed packet");
    case 0x82: return tr("Protocol error");
    case 0x83: return tr("Implementation specific error");
    case 0x84: return tr("Unsupported protocol version");
    case 0x85: return tr("Client ID not valid");
    case 0x86: return tr("Bad username or password");
    case 0x87: return tr("Not authorized");
    case 0x88: return tr("Server unavailable");
    case 0x89: return tr("Server busy");
    case 0x8A: return tr("Banned");
    case 0x8B: return tr("Server shutting down");
    case 0x8C: return tr("Bad authentication method");
    case 0x8D: return tr("Keep alive timeout");
    case 0x8E: return tr("Session taken over");
    case 0x8F: return tr("Topic filter invalid");
    case 0x90: return tr("Topic name invalid");
    case 0x91: return tr("Packet identifier in use");
    case 0x92: return tr("Packet identifier not found");
    case 0x93: return tr("Receive maximum exceeded");
    case 0x94: return tr("Topic alias invalid");
    case 0x95: return tr("Packet too large");
    case 0x96: return tr("Message rate too high");
    case 0x97: return tr("Quota exceeded");
    case 0x98: return tr("Administrative action");
    case 0x99: return tr("Payload format invalid");
    case 0x9A: return tr("Retain not supported");
    case 0x9B: return tr("QoS not supported");
    case 0x9C: return tr("Use another server");
    case 0x9D: return tr("Server moved");
    case 0x9E: return tr("Shared subscriptions not supported");
    case 0x9F: return tr("Connection rate exceeded");
    case 0xA0: return tr("Maximum connect time");
    case 0xA1: return tr("Subscription identifiers not supported");
    case 0xA2: return tr("Wildcard subscriptions not supported");
    default: {
        static constexpr char hex[] = "0123456789ABCDEF";
        // Each half of the byte picks one hex digit, so an unlisted code such as 163 gives hex[10]
        // and hex[3], shown as 0xA3. The braces build a string from the two characters.
        return tr("Reason code 0x%1", {std::string {hex[code >> 4], hex[code & 0x0F]}});
    }
    }
}

} // namespace TrevixKit
