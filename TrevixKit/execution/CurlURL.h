#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace TrevixKit {

// libcurl's URL parser behind an owned handle, so every address is read by the same rules as the
// client that later sends to it.
class CurlURL {
public:
    // Nothing when the text does not parse (or holds a NUL byte, which curl would cut at).
    static std::optional<CurlURL> parse(std::string_view url, unsigned int flags = CURLU_NON_SUPPORT_SCHEME);

    // Nothing when the URL has no such part.
    std::optional<std::string> part(CURLUPart which, unsigned int flags = 0) const;
    // The part, or "" when it is missing.
    std::string text(CURLUPart which, unsigned int flags = 0) const { return part(which, flags).value_or(std::string()); }

    // Replaces one part; false when curl refuses the value.
    bool set(CURLUPart which, const std::string& value, unsigned int flags = 0);
    // Removes one part.
    void clear(CURLUPart which) { curl_url_set(m_handle.get(), which, nullptr, 0); }

private:
    struct Deleter {
        void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
    };
    explicit CurlURL(CURLU* handle) : m_handle(handle) {}
    std::unique_ptr<CURLU, Deleter> m_handle;
};

} // namespace TrevixKit
