#pragma once
#include <TrevixKit/model/JSONValue.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace TrevixKit {

// An item's open map of protocol settings, kept as read. Two members are read as truth
// values; absent, the application settings apply.
struct ProtocolProfileBehavior {
    std::map<std::string, JSONValue> values;

    // A JSON boolean, or the exact strings "true" and "false"; anything else is absent.
    std::optional<bool> boolValue(std::string_view key) const;
    void setBool(std::string_view key, std::optional<bool> value);   // absent removes the key

    std::optional<bool> followRedirects() const { return boolValue("followRedirects"); }
    void setFollowRedirects(std::optional<bool> value) { setBool("followRedirects", value); }
    std::optional<bool> strictSSL() const { return boolValue("strictSSL"); }
    void setStrictSSL(std::optional<bool> value) { setBool("strictSSL", value); }

    bool operator==(const ProtocolProfileBehavior&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::ProtocolProfileBehavior> {
    std::size_t operator()(const TrevixKit::ProtocolProfileBehavior&) const noexcept;
};
