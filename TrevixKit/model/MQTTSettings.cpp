/*
 * Turns stored JSON settings into MQTT values and back, and checks and matches topics. Numbers are
 * brought into range while reading, so out-of-range input is adjusted rather than refused. The
 * encode methods mostly leave out members that hold their default, and the matching decode methods
 * supply those defaults again, so a default changed on one side must change on the other. Topic
 * checks return a translated message for the first problem found, or nothing when the text is
 * acceptable.
 */
#include <TrevixKit/model/MQTTSettings.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Hashing.h>
#include <TrevixKit/model/TextScan.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>
#include <cmath>

namespace TrevixKit {

std::string_view MQTT::rawValue(Version version)
{
    switch (version) {
    case Version::v5: return "5";
    case Version::v311: return "3.1.1";
    }
    // Reached only for a value outside the named enumerators, such as one made by a cast.
    return "5";
}

// Matches exactly and leaves unknown text to the caller: "3.1" gives nothing here, while the
// settings constructor below reads it as version 5.
std::optional<MQTT::Version> MQTT::version(std::string_view text)
{
    if (text == "5")
        return Version::v5;
    if (text == "3.1.1")
        return Version::v311;
    return std::nullopt;
}

// The fallback stands in only when there is no number to read. For the keep-alive, no number gives
// 60, -5 gives 0 and 70000 gives 65535. Fractions are kept.
static double clampedSeconds(const JSONValue* value, double fallback, double upper)
{
    auto number = Coding::number(value);
    if (!number)
        return fallback;
    // NaN needs its own test: it isn't less than 0, and std::min with NaN as the first argument
    // would return NaN.
    if (std::isnan(*number) || *number < 0)
        return 0;
    return std::min(*number, upper);
}

MQTTSettings::MQTTSettings(const std::map<std::string, JSONValue>& settings)
{
    // The pointer refers into the caller's map and is used only within this constructor. A missing
    // key gives null, which leaves text and boolean settings at their defaults.
    auto find = [&](std::string_view key) -> const JSONValue* {
        auto found = settings.find(std::string(key));
        return found == settings.end() ? nullptr : &found->second;
    };
    if (auto text = Coding::string(find(versionKey)))
        version = *text == "3.1.1" ? MQTT::Version::v311 : MQTT::Version::v5;
    if (auto text = Coding::string(find(clientIDKey)))
        clientID = *text;
    if (auto flag = Coding::boolean(find(cleanStartKey)))
        cleanStart = *flag;
    // The upper limits are the largest values that fit the protocol's fields: four bytes for the
    // session expiry and two for the keep-alive.
    sessionExpiry = clampedSeconds(find(sessionExpiryKey), 0, 4294967295.0);
    keepAlive = clampedSeconds(find(keepAliveKey), 60, 65535.0);
}

using Coding::optionalBool;
using Coding::optionalInteger;
using Coding::optionalString;

static int clampedQoS(std::optional<std::int64_t> qos)
{
    // Clamps in 64 bits before narrowing. Cast first, 4294967297 would typically become 1; this
    // way it becomes 2. A missing QoS gives 0.
    return static_cast<int>(std::clamp<std::int64_t>(qos.value_or(0), 0, 2));
}

MQTTTopic MQTTTopic::decode(const JSONValue& json, const CodingOptions&)
{
    Coding::requireObject(json);
    MQTTTopic topic;
    topic.filter = optionalString(json, "filter").value_or("");
    topic.qos = clampedQoS(optionalInteger(json, "qos"));
    // The stored flag is the reverse of the field, so a topic without "disabled" is enabled.
    topic.isEnabled = !optionalBool(json, "disabled").value_or(false);
    return topic;
}

JSONValue MQTTTopic::encode(const CodingOptions&) const
{
    // The filter is written even when empty; QoS 0 and the enabled state are left out because
    // decode assumes them.
    JSONObject members {{"filter", Coding::string(filter)}};
    if (qos != 0)
        members.set("qos", Coding::number(qos));
    if (!isEnabled)
        members.set("disabled", Coding::boolean(true));
    return Coding::object(std::move(members));
}

// For publishing only, where wildcards are refused; subscriptions go through filterProblem.
std::optional<std::string> MQTTTopic::topicProblem(std::string_view topic)
{
    if (topic.empty())
        return KelvorPlatform::tr("Enter a topic to publish to.");
    if (topic.find('+') != std::string_view::npos || topic.find('#') != std::string_view::npos)
        return KelvorPlatform::tr("A topic to publish to can\u2019t contain + or #: those are only for subscribing.");
    if (topic.find('\0') != std::string_view::npos)
        return KelvorPlatform::tr("A topic can\u2019t contain a null character.");
    // The length counts bytes, not characters: MQTT puts a two-byte length before a text, so 65535
    // is the most that fits.
    if (topic.size() >= 65536)
        return KelvorPlatform::tr("This topic is too long.");
    return std::nullopt;
}

std::optional<std::string> MQTTTopic::filterProblem(std::string_view filter)
{
    if (filter.empty())
        return KelvorPlatform::tr("Enter a topic filter.");
    if (filter.find('\0') != std::string_view::npos)
        return KelvorPlatform::tr("A topic filter can\u2019t contain a null character.");
    if (filter.size() >= 65536)
        return KelvorPlatform::tr("This topic filter is too long.");
    auto levels = TextScan::split(filter, "/");
    for (std::size_t index = 0; index < levels.size(); ++index) {
        const auto& level = levels[index];
        // Accepts # only alone and in last place: sensors/# passes, while sensors# and sensors/#/x
        // fail.
        if (level.find('#') != std::string::npos && !(level == "#" && index + 1 == levels.size()))
            return KelvorPlatform::tr("# must be a whole level at the end, as in sensors/#.");
        // Unlike #, + may stand at any level and more than once, as in +/room/+, but a+/b fails.
        if (level.find('+') != std::string::npos && level != "+")
            return KelvorPlatform::tr("+ must be a whole level, as in sensors/+/temperature.");
    }
    return std::nullopt;
}

// Compares level by level and expects a filter that filterProblem accepts, because a # ends the
// comparison with a match wherever it stands.
bool MQTTTopic::matches(std::string_view filter, std::string_view topic)
{
    auto filterLevels = TextScan::split(filter, "/");
    auto topicLevels = TextScan::split(topic, "/");
    // MQTT keeps topics that start with $ away from leading wildcards: # doesn't match $SYS/load,
    // but $SYS/# does.
    if (topic.starts_with("$") && (filterLevels.front() == "+" || filterLevels.front() == "#"))
        return false;
    for (std::size_t index = 0; index < filterLevels.size(); ++index) {
        const auto& level = filterLevels[index];
        // Must come before the length check below, so that sensors/# also matches sensors itself,
        // where the topic has no level left for the #.
        if (level == "#")
            return true;
        if (index >= topicLevels.size())
            return false;
        if (level == "+")
            continue;
        if (!KelvorPlatform::textEqual(level, topicLevels[index]))
            return false;
    }
    // The filter is used up here, so a longer topic is no match: a/+ matches a/b but not a/b/c.
    return topicLevels.size() == filterLevels.size();
}

MQTTWill MQTTWill::decode(const JSONValue& json, const CodingOptions&)
{
    Coding::requireObject(json);
    MQTTWill will;
    will.topic = optionalString(json, "topic").value_or("");
    will.text = optionalString(json, "text").value_or("");
    will.qos = clampedQoS(optionalInteger(json, "qos"));
    will.retain = optionalBool(json, "retain").value_or(false);
    return will;
}

JSONValue MQTTWill::encode(const CodingOptions&) const
{
    // Topic and text are written even when empty, while QoS 0 and an unset retain flag are left
    // out.
    JSONObject members {{"topic", Coding::string(topic)}, {"text", Coding::string(text)}};
    if (qos != 0)
        members.set("qos", Coding::number(qos));
    if (retain)
        members.set("retain", Coding::boolean(true));
    return Coding::object(std::move(members));
}

bool MQTTMessageProperties::isEmpty() const
{
    // True exactly when encode would write no members, so a new property has to be added in both
    // places. An expiry of 0 counts as set, since only its presence is tested.
    return contentType.empty() && responseTopic.empty() && correlationData.empty() && !messageExpiry
        && userProperties.empty();
}

MQTTMessageProperties MQTTMessageProperties::decode(const JSONValue& json, const CodingOptions& options)
{
    Coding::requireObject(json);
    MQTTMessageProperties properties;
    properties.contentType = optionalString(json, "contentType").value_or("");
    properties.responseTopic = optionalString(json, "responseTopic").value_or("");
    properties.correlationData = optionalString(json, "correlationData").value_or("");
    properties.messageExpiry = optionalInteger(json, "messageExpiry");
    // Missing or null rows leave the list empty, but a single row that can't be decoded makes the
    // whole decode fail.
    if (const JSONValue* rows = Coding::member(json, "userProperties"); !Coding::isNull(rows))
        properties.userProperties = Coding::decodeMember(*rows, "userProperties",
                                                         [&](const JSONValue& value) { return decodeRows(value, options); });
    return properties;
}

JSONValue MQTTMessageProperties::encode(const CodingOptions& options) const
{
    JSONObject members;
    if (!contentType.empty())
        members.set("contentType", Coding::string(contentType));
    if (!responseTopic.empty())
        members.set("responseTopic", Coding::string(responseTopic));
    if (!correlationData.empty())
        members.set("correlationData", Coding::string(correlationData));
    // Written whenever present, 0 included. The conversion to double is exact up to 2^53.
    if (messageExpiry)
        members.set("messageExpiry", Coding::number(static_cast<double>(*messageExpiry)));
    if (!userProperties.empty())
        members.set("userProperties", encodeRows(userProperties, options));
    return Coding::object(std::move(members));
}

} // namespace TrevixKit

using namespace TrevixKit;

// Declared noexcept, as are the two hashes below, so an exception thrown while hashing would end
// the program.
std::size_t std::hash<MQTTTopic>::operator()(const MQTTTopic& topic) const noexcept
{
    std::size_t seed = 0;
    Hashing::value(seed, topic.filter);
    Hashing::combine(seed, static_cast<std::size_t>(topic.qos));
    Hashing::combine(seed, topic.isEnabled);
    return seed;
}

std::size_t std::hash<MQTTWill>::operator()(const MQTTWill& will) const noexcept
{
    // Takes in the four fields that decode and encode handle.
    std::size_t seed = 0;
    Hashing::value(seed, will.topic);
    Hashing::value(seed, will.text);
    Hashing::combine(seed, static_cast<std::size_t>(will.qos));
    Hashing::combine(seed, will.retain);
    return seed;
}

std::size_t std::hash<MQTTMessageProperties>::operator()(const MQTTMessageProperties& properties) const noexcept
{
    // Uses the same five fields as isEmpty; the expiry goes in as an optional and the user
    // properties as a list.
    std::size_t seed = 0;
    Hashing::value(seed, properties.contentType);
    Hashing::value(seed, properties.responseTopic);
    Hashing::value(seed, properties.correlationData);
    Hashing::optional(seed, properties.messageExpiry);
    Hashing::list(seed, properties.userProperties);
    return seed;
}
