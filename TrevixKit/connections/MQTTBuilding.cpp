/*
 * Builds the MQTT connect and publish values from a connection's or message's settings, and
 * measures publish packets before they are sent. connect and publish resolve variables first, then
 * trim where needed, then check, so the limits apply to the text that really goes out; a problem
 * leaves as a ConnectionError with a sentence for the user. Sizes are worked out by arithmetic
 * alone: publishRemainingLength adds up the parts, and publishPacketSize and checkPublishSize put
 * the fixed header on top. The functions keep no state between calls.
 */
#include <TrevixKit/connections/MQTTBuilding.h>

#include <TrevixKit/connections/ConnectionBuilder.h>
#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/connections/ConnectionPayload.h>
#include <TrevixKit/connections/ConnectionText.h>
#include <platform/OutsideMarks.h>
#include <platform/ByteCount.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>
#include <cmath>

namespace TrevixKit::MQTT {
namespace {

using KelvorPlatform::tr;

// An absent text counts as 0 bytes, so checkLength lets it pass without a separate test at the
// call.
std::int64_t byteCount(const std::optional<std::string>& text)
{
    return text ? static_cast<std::int64_t>(text->size()) : 0;
}

KelvorPlatform::Bytes utf8Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// The first `count` Unicode scalars of a name, for a sentence that quotes it.
std::string namePrefix(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t scalars = 0; i < text.size() && scalars < count; ++scalars) {
        ++i;
        // Bytes of the form 10xxxxxx continue the scalar before them and are taken along with it,
        // so a cut never splits a valid character. For "aé" and a count of 2 the result has 3
        // bytes.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return std::string(text.substr(0, i));
}

// Bytes needed for MQTT's variable-length integer, which holds 7 bits in each byte: 127 takes 1,
// 128 takes 2 and 16384 takes 3. Zero still takes 1.
std::int64_t variableByteIntegerSize(std::int64_t value)
{
    std::int64_t size = 1;
    while (value >= 128) {
        value /= 128;
        ++size;
    }
    return size;
}

// A two-byte length goes before the content. Content above maxFieldBytes is counted as
// maxFieldBytes here; refusing it is the work of checkLength.
std::int64_t fieldSize(std::int64_t bytes)
{
    return 2 + std::min(bytes, maxFieldBytes);
}

} // namespace

// Counts encoded bytes, not characters, and accepts a field of exactly maxFieldBytes. The label
// opens the error sentence, so callers pass it already translated.
void checkLength(std::string_view label, std::int64_t bytes)
{
    if (bytes > maxFieldBytes)
        throw ConnectionError::invalidMessage(tr("%1 is longer than 65,535 bytes, the most MQTT allows.", {label}));
}

// Keeps the order of the switched-on topics, duplicates included. Trimming comes after resolving,
// so that spaces brought in by a variable go too.
std::vector<MQTTSubscription> subscriptions(const Connection& connection, const VariableContext& variables)
{
    std::vector<MQTTSubscription> list;
    for (const auto& topic : connection.topics)
        if (topic.isEnabled)
            list.push_back({trimSpaceSeparators(variables.resolve(topic.filter)), topic.qos});
    return list;
}

MQTTConnect connect(const Connection& connection, const VariableContext& variables)
{
    // 1-3. Settings, client ID and the two numbers (already held in range by the reader).
    const MQTTSettings settings = connection.mqttSettings();
    MQTTConnect result;
    result.version = settings.version;
    result.cleanStart = settings.cleanStart;
    result.clientID = trimSpaceSeparators(variables.resolve(settings.clientID));
    // Held in range before the cast, because converting a double that does not fit the integer
    // type is undefined. 90.9 becomes 90, -5 becomes 0 and 5000000000 becomes 4294967295.
    result.sessionExpiry = static_cast<std::uint32_t>(std::clamp(std::trunc(settings.sessionExpiry), 0.0, 4294967295.0));
    result.keepAlive = static_cast<std::uint16_t>(std::clamp(std::trunc(settings.keepAlive), 0.0, 65535.0));

    // 4. User name and password from the connection's own basic authorization, untrimmed.
    if (connection.auth && connection.auth->type == "basic") {
        std::string username = variables.resolve(connection.auth->value("username"));
        std::string password = variables.resolve(connection.auth->value("password"));
        // An empty result leaves the field absent, and the 3.1.1 check below relies on that: a
        // username that resolves to nothing counts as no username.
        if (!username.empty())
            result.username = std::move(username);
        if (!password.empty())
            result.password = std::move(password);
    }

    // 5-7. Lengths.
    checkLength(tr("The Client ID"), static_cast<std::int64_t>(result.clientID.size()));
    checkLength(tr("The username"), byteCount(result.username));
    checkLength(tr("The password"), byteCount(result.password));

    // 8. What MQTT 3.1.1 cannot carry.
    if (result.version == Version::v311) {
        // An empty Client ID passes with clean start, where no earlier session has to be found
        // again.
        if (result.clientID.empty() && !result.cleanStart)
            throw ConnectionError::invalidMessage(tr(
                "MQTT 3.1.1 needs a Client ID to keep the session. Enter one in Settings, or turn on Clean start."));
        if (result.password && !result.username)
            throw ConnectionError::invalidMessage(
                tr("MQTT 3.1.1 sends a password only with a username. Enter the username in Authorization."));
    }

    // 9. The last will, without properties.
    if (!connection.will.isEmpty()) {
        const std::string topic = trimSpaceSeparators(variables.resolve(connection.will.topic));
        if (auto problem = MQTTTopic::topicProblem(topic))
            throw ConnectionError::invalidMessage(tr("Last Will: ") + *problem);
        MQTTPublish will(topic, utf8Bytes(variables.resolve(connection.will.text)), connection.will.qos,
                         connection.will.retain);
        // A will's payload travels as a length-prefixed field of the connect packet, so it has the
        // field limit. The payload of an ordinary publish has no such prefix and is bounded by
        // checkPublishSize instead.
        checkLength(tr("The Last Will message"), static_cast<std::int64_t>(will.payload.size()));
        result.will = std::move(will);
    }

    // 10. Subscriptions.
    result.subscriptions = subscriptions(connection, variables);
    return result;
}

MQTTPublish publish(const ConnectionMessage& message, const VariableContext& variables)
{
    // 1. Topic.
    MQTTPublish result;
    // A missing topic is treated as an empty one, leaving the verdict to topicProblem.
    result.topic = trimSpaceSeparators(variables.resolve(message.topic.value_or("")));
    if (auto problem = MQTTTopic::topicProblem(result.topic))
        throw ConnectionError::invalidMessage(*problem);

    // 2. Payload.
    const std::string text = variables.resolve(message.text);
    // Binary messages hold their bytes as encoded text, which is decoded by the message's
    // encoding; other formats send the resolved text byte for byte.
    result.payload = message.format == ConnectionMessage::Format::binary ? ConnectionBuilder::bytes(text, message.encoding)
                                                                         : utf8Bytes(text);

    // 3. Flags.
    result.qos = message.qos;
    result.retain = message.retain;
    // The flag marks a repeated delivery, and a message built here is new.
    result.duplicate = false;

    // 4-6. Text and byte properties; empty ones are not sent.
    const auto& properties = message.properties;
    if (std::string contentType = variables.resolve(properties.contentType); !contentType.empty())
        result.contentType = std::move(contentType);
    if (std::string responseTopic = variables.resolve(properties.responseTopic); !responseTopic.empty()) {
        // Held to the same rule as the publish topic, but only when there is one: an empty
        // response topic has already been left out.
        if (auto problem = MQTTTopic::topicProblem(responseTopic))
            throw ConnectionError::invalidMessage(tr("Response topic: ") + *problem);
        result.responseTopic = std::move(responseTopic);
    }
    if (std::string correlation = variables.resolve(properties.correlationData); !correlation.empty())
        result.correlationData = utf8Bytes(correlation);

    // 7. Message expiry, held to 32 bits.
    if (properties.messageExpiry)
        result.messageExpiry
            = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*properties.messageExpiry, 0, 4294967295LL));

    // 8. User properties: switched-on rows whose key is not empty before resolving.
    for (const auto& row : properties.userProperties)
        if (row.isEnabled && !row.key.empty())
            result.userProperties.push_back({variables.resolve(row.key), variables.resolve(row.value)});

    // 9-11. Lengths.
    checkLength(tr("The content type"), byteCount(result.contentType));
    checkLength(tr("The correlation data"),
                result.correlationData ? static_cast<std::int64_t>(result.correlationData->size()) : 0);
    for (const auto& property : result.userProperties) {
        // One comparison covers both halves: if the longer fits, so does the shorter. The error
        // quotes at most 40 scalars of the name, so an oversized name does not fill the sentence.
        const auto longest = static_cast<std::int64_t>(std::max(property.name.size(), property.value.size()));
        checkLength(tr("The user property \u201C%1\u201D", {KelvorPlatform::markedName(namePrefix(property.name, 40))}), longest);
    }
    return result;
}

// Carries over topic, payload, QoS and retain alone, which suits MQTT 3.1.1, where a publish has
// no properties.
MQTTPublish withoutProperties(const MQTTPublish& publish)
{
    return MQTTPublish(publish.topic, publish.payload, publish.qos, publish.retain);
}

// The QoS line is always there, so the list is never empty; the others appear only for what the
// publish carries.
std::vector<std::string> logDetails(const MQTTPublish& publish)
{
    std::vector<std::string> lines;
    lines.push_back("QoS " + std::to_string(publish.qos));
    if (publish.retain)
        lines.push_back(tr("retained"));
    if (publish.duplicate)
        lines.push_back(tr("sent again by the broker"));
    if (publish.contentType)
        lines.push_back(tr("Content type %1", {KelvorPlatform::markedName(*publish.contentType)}));
    if (publish.responseTopic)
        lines.push_back(tr("Response topic %1", {KelvorPlatform::markedName(*publish.responseTopic)}));
    if (publish.correlationData) {
        // A view over the stored bytes, made without a copy to test them: valid UTF-8 is shown as
        // text, anything else as a hex preview.
        const std::string_view text(reinterpret_cast<const char*>(publish.correlationData->data()),
                                    publish.correlationData->size());
        lines.push_back(tr("Correlation data %1",
                           {KelvorPlatform::isValidUTF8(text) ? std::string(text) : hexPreview(*publish.correlationData)}));
    }
    if (publish.messageExpiry)
        lines.push_back(tr("Expires after %1 s", {std::to_string(*publish.messageExpiry)}));
    for (const auto& property : publish.userProperties)
        lines.push_back(property.name + " = " + property.value);
    return lines;
}

std::int64_t publishRemainingLength(const MQTTPublish& publish, Version version, bool withPacketID)
{
    std::int64_t remaining = fieldSize(static_cast<std::int64_t>(publish.topic.size()));
    // At QoS 0 a publish has no packet ID, whatever the caller asks for.
    if (withPacketID && publish.qos > 0)
        remaining += 2;
    if (version == Version::v5) {
        std::int64_t properties = 0;
        // One byte for the property identifier and four for the 32-bit number.
        if (publish.messageExpiry)
            properties += 5;
        // One identifier byte, then a length-prefixed field: "text/plain" adds 1 + 2 + 10 = 13.
        if (publish.contentType)
            properties += 1 + fieldSize(byteCount(publish.contentType));
        if (publish.responseTopic)
            properties += 1 + fieldSize(byteCount(publish.responseTopic));
        if (publish.correlationData)
            properties += 1 + fieldSize(static_cast<std::int64_t>(publish.correlationData->size()));
        // Name and value share one identifier byte, so "a" with "bc" adds 1 + 3 + 4 = 8.
        for (const auto& property : publish.userProperties)
            properties += 1 + fieldSize(static_cast<std::int64_t>(property.name.size()))
                + fieldSize(static_cast<std::int64_t>(property.value.size()));
        // The length of the property block is written even when the block is empty, so a version 5
        // publish is at least one byte larger than its 3.1.1 form.
        remaining += variableByteIntegerSize(properties) + properties;
    }
    remaining += static_cast<std::int64_t>(publish.payload.size());
    return remaining;
}

std::int64_t publishPacketSize(const MQTTPublish& publish, Version version, bool withPacketID)
{
    const std::int64_t remaining = publishRemainingLength(publish, version, withPacketID);
    // One byte of type and flags, the encoded remaining length, then the rest. Topic "a/b", QoS 1
    // with packet ID, no properties and 10 payload bytes in version 5: 5 + 2 + 1 + 10 = 18
    // remaining, 20 in all.
    return 1 + variableByteIntegerSize(remaining) + remaining;
}

void checkPublishSize(const MQTTPublish& publish, Version version, bool withPacketID,
                      std::optional<std::uint32_t> brokerMaximum)
{
    const std::int64_t remaining = publishRemainingLength(publish, version, withPacketID);
    const std::int64_t total = 1 + variableByteIntegerSize(remaining) + remaining;
    // The two limits measure different things: the protocol's applies to the remaining length, the
    // broker's to the whole packet with its header. A size equal to either limit passes, and
    // without a broker maximum only the first applies.
    if (remaining > maxRemainingLength)
        throw ConnectionError::invalidMessage(
            tr("This message is too large for MQTT: a packet holds at most 256 MB. Send less."));
    if (brokerMaximum && total > static_cast<std::int64_t>(*brokerMaximum))
        throw ConnectionError::invalidMessage(tr("This message is larger than the broker accepts (at most %1 per packet). Send less.",
                                                 {KelvorPlatform::formatByteCount(*brokerMaximum)}));
}

} // namespace TrevixKit::MQTT
