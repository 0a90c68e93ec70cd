/*
 * Stands in for the network and the broker, so that tests can script an MQTT exchange byte by
 * byte. The scripted carrier keeps the connection and sink it was opened with and records what is
 * sent through it; a test then feeds events into that sink. The Broker functions build the packets
 * a broker would answer with, mostly by hand through a small Writer, so they don't depend on the
 * encoder under test. describeEvent() turns each resulting event into one line of text that tests
 * can compare.
 */
#include "MQTTTransportScript.h"

#include <platform/Error.h>

namespace TrevixKitTests {

using KelvorPlatform::Bytes;
using TrevixKit::MQTT::Version;

// Only stores what it is given and reports nothing: any event has to come from the test through
// `events`.
void ScriptedMQTTCarrier::open(TrevixKit::ResolvedConnection opened, TrevixKit::TransportEventSink sink)
{
    connection = std::move(opened);
    events = std::move(sink);
}

KelvorPlatform::Task<void> ScriptedMQTTCarrier::send(TrevixKit::ConnectionPayload payload)
{
    // Checked first, so a failing send is neither recorded nor counted.
    if (sendFailure)
        throw KelvorPlatform::MessageError(*sendFailure);
    // A send after close is counted but still recorded, so a test can see both that it happened
    // and what it was.
    if (closeCount > 0)
        ++sendsAfterClose;
    sent.push_back(payload.binaryValue());
    co_return;
}

KelvorPlatform::Task<void> ScriptedMQTTCarrier::close()
{
    ++closeCount;
    co_return;
}

// Joins packets into one chunk, to feed several of them to the transport in a single read.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

namespace {

std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& line : lines)
        out += (out.empty() ? "" : " | ") + line;
    return out;
}

} // namespace

// Tests compare these lines literally, so a change of wording here changes their expectations. A
// publish on kt/a with payload "hi" and the one detail "QoS 1" gives "received kt/a: hi [QoS 1]".
std::string describeEvent(const TrevixKit::TransportEvent& event)
{
    using TrevixKit::TransportEvent;
    if (auto* opened = std::get_if<TransportEvent::Opened>(&event.value))
        return "opened: " + joinedLines(opened->details);
    if (auto* received = std::get_if<TransportEvent::Received>(&event.value)) {
        if (received->payload.kind() != TrevixKit::ConnectionPayload::Kind::publish)
            return "received " + received->payload.displayText();
        const auto& publish = received->payload.publishValue();
        return "received " + publish.topic + ": " + std::string(publish.payload.begin(), publish.payload.end()) + " ["
            + joinedLines(received->details) + "]";
    }
    if (auto* note = std::get_if<TransportEvent::Note>(&event.value))
        return std::string(note->kind == TrevixKit::LogEntryKind::error ? "error: " : "event: ") + note->text;
    if (auto* closed = std::get_if<TransportEvent::Closed>(&event.value))
        return std::string(closed->closure.lost ? "lost: " : "closed: ") + closed->closure.reason.value_or("");
    if (auto* failed = std::get_if<TransportEvent::Failed>(&event.value))
        return std::string(failed->final ? "failed final: " : "failed: ") + failed->text;
    return "metadata";
}

namespace Broker {
namespace {

struct Writer {
    Bytes bytes;
    void byte(std::uint8_t value) { bytes.push_back(value); }
    // MQTT sends integers with the high byte first: 0x0102 becomes 01 02.
    void two(std::uint16_t value)
    {
        byte(static_cast<std::uint8_t>(value >> 8));
        byte(static_cast<std::uint8_t>(value));
    }
    void four(std::uint32_t value)
    {
        two(static_cast<std::uint16_t>(value >> 16));
        two(static_cast<std::uint16_t>(value));
    }
    // The length prefix has two bytes, so the text may be at most 65535 bytes long.
    void string(const std::string& text)
    {
        two(static_cast<std::uint16_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    // Seven bits per byte, lowest first, with the top bit set while more follow: 200 gives 72 with
    // the top bit, then 1, so C8 01. The loop runs at least once because 0 still needs its one
    // byte.
    void variable(std::size_t value)
    {
        do {
            std::uint8_t digit = value % 128;
            value /= 128;
            if (value > 0)
                digit |= 0x80;
            byte(digit);
        } while (value > 0);
    }
    // An empty Writer gives the single byte 0, which MQTT 5 expects even when there are no
    // properties.
    void block(const Writer& properties)
    {
        variable(properties.bytes.size());
        bytes.insert(bytes.end(), properties.bytes.begin(), properties.bytes.end());
    }
};

// The length stands before the body and counts only the body, so the body must be complete by now.
Bytes packet(std::uint8_t first, const Writer& body)
{
    Writer whole;
    whole.byte(first);
    whole.variable(body.bytes.size());
    whole.bytes.insert(whole.bytes.end(), body.bytes.begin(), body.bytes.end());
    return whole.bytes;
}

} // namespace

// Fields left unset are not written at all, which is how a broker leaves the protocol's default in
// force. For MQTT 3.1.1 everything but the session flag and the code is ignored.
Bytes connack(Version version, const Connack& fields)
{
    Writer body;
    body.byte(fields.sessionPresent ? 1 : 0);
    body.byte(fields.code);
    if (version == Version::v5) {
        Writer properties;
        if (fields.reasonString) {
            properties.byte(31);
            properties.string(*fields.reasonString);
        }
        if (fields.assignedClientID) {
            properties.byte(18);
            properties.string(*fields.assignedClientID);
        }
        if (fields.serverReference) {
            properties.byte(28);
            properties.string(*fields.serverReference);
        }
        if (fields.serverKeepAlive) {
            properties.byte(19);
            properties.two(*fields.serverKeepAlive);
        }
        if (fields.receiveMaximum) {
            properties.byte(33);
            properties.two(*fields.receiveMaximum);
        }
        if (fields.maximumPacketSize) {
            properties.byte(39);
            properties.four(*fields.maximumPacketSize);
        }
        if (fields.maximumQoS) {
            properties.byte(36);
            properties.byte(*fields.maximumQoS);
        }
        if (fields.retainAvailable) {
            properties.byte(37);
            properties.byte(*fields.retainAvailable ? 1 : 0);
        }
        body.block(properties);
    }
    return packet(0x20, body);
}

// `codes` holds one entry per requested filter, in the order of the request.
Bytes suback(Version version, std::uint16_t id, std::vector<std::uint8_t> codes, std::optional<std::string> reasonString)
{
    Writer body;
    body.two(id);
    if (version == Version::v5) {
        Writer properties;
        if (reasonString) {
            properties.byte(31);
            properties.string(*reasonString);
        }
        body.block(properties);
    }
    for (auto code : codes)
        body.byte(code);
    return packet(0x90, body);
}

Bytes unsuback(Version version, std::uint16_t id, std::vector<std::uint8_t> codes)
{
    Writer body;
    body.two(id);
    // An MQTT 3.1.1 UNSUBACK ends after the packet ID, so `codes` is dropped there. In MQTT 5 the
    // 0 is the length of an empty property block.
    if (version == Version::v5) {
        body.byte(0);
        for (auto code : codes)
            body.byte(code);
    }
    return packet(0xB0, body);
}

Bytes ack(TrevixKit::MQTTPacket::Kind kind, std::uint16_t id, std::uint8_t code, std::optional<std::string> reasonString)
{
    using Kind = TrevixKit::MQTTPacket::Kind;
    // Any kind other than the first three is written as PUBCOMP. PUBREL is 0x62 because the
    // protocol fixes its low four bits at 2.
    const std::uint8_t first = kind == Kind::puback ? 0x40 : kind == Kind::pubrec ? 0x50 : kind == Kind::pubrel ? 0x62 : 0x70;
    Writer body;
    body.two(id);
    // Success without a reason takes the short form both versions understand: PUBACK for ID 7 is
    // 40 02 00 07. Anything longer is MQTT 5 only, so a 3.1.1 script must pass code 0 and no
    // reason.
    if (code != 0 || reasonString) {
        body.byte(code);
        if (reasonString) {
            Writer properties;
            properties.byte(31);
            properties.string(*reasonString);
            body.block(properties);
        }
    }
    return packet(first, body);
}

// The one packet built with the real encoder. `id` is empty for QoS 0, which has no packet ID.
Bytes publish(Version version, std::optional<std::uint16_t> id, TrevixKit::MQTTPublish message)
{
    return TrevixKit::MQTTPacket::publish(id, std::move(message)).encoded(version);
}

Bytes pingresp()
{
    return {0xD0, 0x00};
}

// Always the MQTT 5 form with code and property block; code 0 without a reason gives E0 02 00 00.
Bytes disconnect(std::uint8_t code, std::optional<std::string> reasonString)
{
    Writer body;
    body.byte(code);
    Writer properties;
    if (reasonString) {
        properties.byte(31);
        properties.string(*reasonString);
    }
    body.block(properties);
    return packet(0xE0, body);
}

} // namespace Broker
} // namespace TrevixKitTests
