/*
 * Implements the payload's text check and the hashes of the MQTT values. The hashes mix the
 * members one after another into a seed that starts at 0, and cover the same members as the
 * defaulted equality, so that equal values can share a bucket in unordered containers. Byte
 * buffers go through one helper that views them as text.
 */
#include <TrevixKit/protocols/MQTTValues.h>

#include <TrevixKit/model/Hashing.h>
#include <platform/Text.h>

namespace TrevixKit {

// Goes by the bytes alone; contentType and payloadFormat have no say.
bool MQTTPublish::isBinary() const
{
    return !KelvorPlatform::isValidUTF8(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
}

} // namespace TrevixKit

using namespace TrevixKit;

std::size_t std::hash<MQTTUserProperty>::operator()(const MQTTUserProperty& property) const noexcept
{
    std::size_t seed = 0;
    Hashing::value(seed, property.name);
    Hashing::value(seed, property.value);
    return seed;
}

std::size_t std::hash<MQTTSubscription>::operator()(const MQTTSubscription& subscription) const noexcept
{
    std::size_t seed = 0;
    Hashing::value(seed, subscription.filter);
    Hashing::combine(seed, static_cast<std::size_t>(subscription.qos));
    return seed;
}

// Views the buffer as characters because the standard library has a hash for string_view. Nothing
// is copied, and zero bytes count, since the length is passed along.
static void hashBytes(std::size_t& seed, const KelvorPlatform::Bytes& bytes)
{
    Hashing::combine(seed, std::hash<std::string_view> {}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

std::size_t std::hash<MQTTPublish>::operator()(const MQTTPublish& publish) const noexcept
{
    std::size_t seed = 0;
    Hashing::value(seed, publish.topic);
    hashBytes(seed, publish.payload);
    Hashing::combine(seed, static_cast<std::size_t>(publish.qos));
    Hashing::combine(seed, publish.retain);
    Hashing::combine(seed, publish.duplicate);
    Hashing::optional(seed, publish.contentType);
    Hashing::optional(seed, publish.responseTopic);
    // The presence flag is mixed in first, so absent correlation data and present but empty data
    // feed the seed differently.
    Hashing::combine(seed, publish.correlationData.has_value());
    if (publish.correlationData)
        hashBytes(seed, *publish.correlationData);
    Hashing::optional(seed, publish.messageExpiry);
    Hashing::list(seed, publish.userProperties);
    Hashing::optional(seed, publish.payloadFormat);
    Hashing::list(seed, publish.subscriptionIdentifiers);
    return seed;
}

// The order of the mixing steps is part of the result, but the hash lives only in memory, so the
// order may change between builds.
std::size_t std::hash<MQTTConnect>::operator()(const MQTTConnect& connect) const noexcept
{
    std::size_t seed = 0;
    Hashing::combine(seed, static_cast<std::size_t>(connect.version));
    Hashing::value(seed, connect.clientID);
    Hashing::combine(seed, connect.cleanStart);
    Hashing::combine(seed, connect.sessionExpiry);
    Hashing::combine(seed, connect.keepAlive);
    Hashing::optional(seed, connect.username);
    Hashing::optional(seed, connect.password);
    Hashing::optional(seed, connect.will);
    Hashing::list(seed, connect.subscriptions);
    return seed;
}
