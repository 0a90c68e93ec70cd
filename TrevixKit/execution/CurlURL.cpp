/*
 * Wraps libcurl's URL calls and copies each part into a std::string, so callers never have to free
 * libcurl's memory.
 */
#include <TrevixKit/execution/CurlURL.h>

namespace TrevixKit {

std::optional<CurlURL> CurlURL::parse(std::string_view url, unsigned int flags)
{
    if (url.find('\0') != std::string_view::npos)
        return std::nullopt;
    CurlURL parsed(curl_url());
    if (!parsed.m_handle
        || curl_url_set(parsed.m_handle.get(), CURLUPART_URL, std::string(url).c_str(), flags) != CURLUE_OK)
        return std::nullopt;
    return parsed;
}

std::optional<std::string> CurlURL::part(CURLUPart which, unsigned int flags) const
{
    char* raw = nullptr;
    if (curl_url_get(m_handle.get(), which, &raw, flags) != CURLUE_OK || raw == nullptr) {
        curl_free(raw);
        return std::nullopt;
    }
    // Copied before the release, because libcurl allocated the text and curl_free must take it
    // back.
    std::string text(raw);
    curl_free(raw);
    return text;
}

bool CurlURL::set(CURLUPart which, const std::string& value, unsigned int flags)
{
    // A NUL byte is refused before libcurl is called, which leaves the URL unchanged.
    return value.find('\0') == std::string::npos
        && curl_url_set(m_handle.get(), which, value.c_str(), flags) == CURLUE_OK;
}

} // namespace TrevixKit
