/*
 * Turns a loosely typed settings dictionary into typed settings structs and hashes those structs.
 * Each key is looked up with find, the resulting pointer goes to a Coding reader, and a reader
 * that yields nothing leaves the member at its in-class default. Numbers that are read get brought
 * into range before they are stored. The hash operators feed in the same fields that the defaulted
 * comparisons look at, so equal settings hash alike.
 */
#include <TrevixKit/model/ConnectionSettings.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Hashing.h>

#include <algorithm>
#include <cmath>

namespace TrevixKit {

// The pointer refers into the dictionary, so it is valid only while that entry lives; a missing
// key gives null.
static const JSONValue* find(const SettingsDictionary& settings, std::string_view key)
{
    auto found = settings.find(std::string(key));
    return found == settings.end() ? nullptr : &found->second;
}

// Only a stored number is clamped; the fallback is returned as it is. A stored -5 gives 0,
// 40000000 gives 31536000.
static double duration(const SettingsDictionary& settings, std::string_view key, double fallback)
{
    auto number = Coding::number(find(settings, key));
    return number ? ConnectionSettings::clamp(*number, 0) : fallback;
}

double ConnectionSettings::clamp(double value, double lowerBound)
{
    // NaN fails every comparison, so it would pass through std::max and std::min unchanged.
    if (std::isnan(value))
        return lowerBound;
    return std::min(std::max(value, lowerBound), maxDuration);
}

ConnectionSettings::ConnectionSettings(const SettingsDictionary& settings)
{
    // In-class defaults are set before this body runs, so passing the member as its own fallback
    // keeps the default.
    handshakeTimeout = duration(settings, handshakeTimeoutKey, handshakeTimeout);
    reconnect = Coding::boolean(find(settings, reconnectKey)).value_or(reconnect);
    if (auto tries = Coding::number(find(settings, reconnectTriesKey))) {
        // The range is checked before the cast, because converting a double that int cannot hold
        // is undefined. 0 gives 1, 2.9 gives 2 and 20000 gives 10000.
        if (std::isnan(*tries) || *tries <= 1)
            reconnectTries = 1;
        else if (*tries > maxReconnectTries)
            reconnectTries = static_cast<int>(maxReconnectTries);
        else
            reconnectTries = static_cast<int>(std::trunc(*tries));
    }
    reconnectDelay = duration(settings, reconnectDelayKey, reconnectDelay);
    verifyTLS = Coding::boolean(find(settings, verifyTLSKey)).value_or(verifyTLS);
}

WebSocketSettings::WebSocketSettings(const SettingsDictionary& settings)
{
    if (auto text = Coding::string(find(settings, subprotocolsKey)))
        subprotocols = *text;
    pingInterval = duration(settings, pingIntervalKey, pingInterval);
    // Only the lower bound is applied here; the upper one is applied in maxMessageBytes.
    if (auto size = Coding::number(find(settings, maxMessageSizeKey)))
        maxMessageSize = std::isnan(*size) ? 1 : std::max(*size, 1.0);
}

long long WebSocketSettings::maxMessageBytes() const
{
    // Capping before the multiplication keeps huge or infinite sizes within long long. The default
    // 16 gives 16777216, and the cap gives 4294967296, which needs more than 32 bits.
    return static_cast<long long>(std::min(maxMessageSize, 4096.0) * 1048576.0);
}

SocketIOSettings::SocketIOSettings(const SettingsDictionary& settings)
{
    if (auto text = Coding::string(find(settings, handshakePathKey)))
        handshakePath = *text;
    allEvents = Coding::boolean(find(settings, allEventsKey)).value_or(allEvents);
}

// The dictionary constructor delegates to this function, so it must start from the default
// constructor; using the other one would recurse without end.
GRPCSettings GRPCSettings::parse(const SettingsDictionary& settings)
{
    GRPCSettings result;
    if (auto deadline = Coding::number(find(settings, deadlineKey)))
        result.deadline = ConnectionSettings::clamp(*deadline, 0);
    if (auto name = Coding::string(find(settings, serverNameKey)))
        result.serverName = *name;
    if (auto size = Coding::number(find(settings, maxMessageSizeKey)))
        result.maxMessageSize = std::isnan(*size) ? 1 : std::max(*size, 1.0);
    return result;
}

} // namespace TrevixKit

using namespace TrevixKit;

std::size_t std::hash<GRPCSettings>::operator()(const GRPCSettings& settings) const noexcept
{
    std::size_t seed = 0;
    Hashing::value(seed, settings.deadline);
    Hashing::value(seed, settings.serverName);
    Hashing::value(seed, settings.maxMessageSize);
    return seed;
}

std::size_t std::hash<ConnectionSettings>::operator()(const ConnectionSettings& settings) const noexcept
{
    std::size_t seed = 0;
    Hashing::value(seed, settings.handshakeTimeout);
    Hashing::combine(seed, settings.reconnect);
    Hashing::combine(seed, static_cast<std::size_t>(settings.reconnectTries));
    Hashing::value(seed, settings.reconnectDelay);
    Hashing::combine(seed, settings.verifyTLS);
    return seed;
}

std::size_t std::hash<WebSocketSettings>::operator()(const WebSocketSettings& settings) const noexcept
{
    std::size_t seed = 0;
    Hashing::value(seed, settings.subprotocols);
    Hashing::value(seed, settings.pingInterval);
    Hashing::value(seed, settings.maxMessageSize);
    return seed;
}

std::size_t std::hash<SocketIOSettings>::operator()(const SocketIOSettings& settings) const noexcept
{
    std::size_t seed = 0;
    Hashing::value(seed, settings.handshakePath);
    Hashing::combine(seed, settings.allEvents);
    return seed;
}
