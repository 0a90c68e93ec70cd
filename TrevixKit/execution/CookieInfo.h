#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace TrevixKit {

// One cookie of the client's jar, or one that a response set.
struct CookieInfo {
    std::string name;
    std::string value;
    std::string domain;   // the host, or ".example.com" for a cookie that also matches subdomains
    std::string path;
    std::optional<std::chrono::system_clock::time_point> expires;   // none: lasts for the session
    bool isSecure = false;
    bool isHTTPOnly = false;

    // Two cookies with the same id are the same cookie of the jar.
    std::string id() const { return domain + '\t' + path + '\t' + name; }

    bool operator==(const CookieInfo&) const = default;
};

} // namespace TrevixKit

template<> struct std::hash<TrevixKit::CookieInfo> {
    std::size_t operator()(const TrevixKit::CookieInfo& cookie) const noexcept
    {
        std::size_t seed = std::hash<std::string>{}(cookie.id());
        const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
        mix(std::hash<std::string>{}(cookie.value));
        mix(cookie.expires ? std::hash<long long>{}(cookie.expires->time_since_epoch().count()) : 0x5bd1e995ULL);
        mix(cookie.isSecure * 2U + cookie.isHTTPOnly);
        return seed;
    }
};
