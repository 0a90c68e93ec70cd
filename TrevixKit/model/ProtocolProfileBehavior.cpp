/*
 * Reads and writes single truth values in an open map of settings, leaving its other entries
 * untouched.
 */
#include <TrevixKit/model/ProtocolProfileBehavior.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Hashing.h>

namespace TrevixKit {

std::optional<bool> ProtocolProfileBehavior::boolValue(std::string_view key) const
{
    // The map compares plain strings, so the view has to be copied into one for the lookup.
    auto found = values.find(std::string(key));
    if (found == values.end())
        return std::nullopt;
    // A stored value that is no truth value reads the same as a missing key.
    return Coding::boolValue(found->second);
}

void ProtocolProfileBehavior::setBool(std::string_view key, std::optional<bool> value)
{
    if (value)
        values.insert_or_assign(std::string(key), Coding::boolean(*value));
    else
        values.erase(std::string(key));
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::ProtocolProfileBehavior>::operator()(const TrevixKit::ProtocolProfileBehavior& behavior) const noexcept
{
    std::size_t seed = 0;
    TrevixKit::Hashing::unordered(seed, behavior.values, [](std::size_t& entry, const auto& key, const auto& value) {
        TrevixKit::Hashing::text(entry, key);
        TrevixKit::Hashing::value(entry, value);
    });
    return seed;
}
