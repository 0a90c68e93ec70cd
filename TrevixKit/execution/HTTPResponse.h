#pragma once
#include <TrevixKit/execution/CookieInfo.h>
#include <TrevixKit/execution/HTTPHeader.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// The phases of the transaction that produced the final response, in seconds. A transaction on a
// reused connection has no lookup, connect or TLS phase.
struct ResponseTiming {
    double dnsLookup = 0;
    double tcpHandshake = 0;
    double tlsHandshake = 0;
    double waiting = 0;    // from the request sent to the first byte of the response
    double download = 0;   // from the first byte of the response to its end

    bool operator==(const ResponseTiming&) const = default;
};

// What a send returns.
struct HTTPResponse {
    int statusCode = 0;
    std::vector<HTTPHeader> headers;            // one entry per field name, ordered by name
    std::vector<std::uint8_t> body;             // decoded when sent with a content coding
    std::string url;                            // the final URL, after redirects
    double duration = 0;                        // seconds, the whole send
    std::int64_t headerBytes = 0;
    std::int64_t bodyBytes = 0;
    std::optional<ResponseTiming> timing;
    std::vector<HTTPHeader> sentHeaders;        // the request fields as they went out, ordered by name
    std::vector<CookieInfo> cookies;            // the cookies this response set, in order
    std::optional<std::string> protocolName;    // "http/1.1", "h2"
    std::optional<std::string> remoteAddress;   // "127.0.0.1:8080"

    std::string statusText() const;
    // The value of the first field whose name equals `name` ignoring ASCII case.
    std::optional<std::string> header(std::string_view name) const;
    std::optional<std::string> contentType() const { return header("Content-Type"); }
    // The body as UTF-8; each ill-formed sequence becomes U+FFFD.
    std::string bodyText() const;
    std::int64_t totalBytes() const { return headerBytes + bodyBytes; }

    bool operator==(const HTTPResponse&) const = default;
};

// Sorts header rows by name, ignoring ASCII case, keeping the order of equal names.
void sortHeadersByName(std::vector<HTTPHeader>& headers);

} // namespace TrevixKit

template<> struct std::hash<TrevixKit::ResponseTiming> {
    std::size_t operator()(const TrevixKit::ResponseTiming&) const noexcept;
};
template<> struct std::hash<TrevixKit::HTTPResponse> {
    std::size_t operator()(const TrevixKit::HTTPResponse&) const noexcept;
};
