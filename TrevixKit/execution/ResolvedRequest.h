#pragma once
#include <TrevixKit/execution/HTTPHeader.h>
#include <TrevixKit/execution/ResolvedBody.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace TrevixKit {

// A resolved request checked and turned into what goes on the wire: a URL that parses with an
// http or https scheme and a host, a method and header fields that are safe to write, the body
// (its files named, read only while they are sent), and the time-out of the transfer. The HTTP
// client sends exactly this.
struct URLRequest {
    std::string method;
    std::string url;
    std::vector<HTTPHeader> headers;                    // in order; duplicates kept
    std::optional<std::vector<BodyPiece>> body;         // none: no body at all
    double timeout = 0;                                 // seconds without progress before the transfer fails
    bool followRedirects = true;
    bool verifyTLS = true;
    // What the request's own authorization added, and fields that carry a secret variable's
    // value: with the fields named as credentials (SentCredentials), kept from a redirect to
    // another origin.
    std::set<std::string> credentialHeaderNames;   // lower case
    std::set<std::string> credentialQueryKeys;     // as the user wrote them, not encoded

    bool operator==(const URLRequest&) const = default;
};

// A request with every variable, path variable, authorization and default header applied:
// what the HTTP client sends and what a request tab keeps as the request last sent.
struct ResolvedRequest {
    // Used when a request sets no time-out of its own: seven days.
    static constexpr double noTimeoutSeconds = 604'800;

    std::string method;                         // upper case
    std::string url;                            // resolved and percent-encoded
    std::vector<HTTPHeader> headers;            // the headers to send, in order
    ResolvedBody body;
    bool followRedirects = true;
    bool verifyTLS = true;                      // whether the server's certificate must be trusted
    double timeout = 0;                         // seconds; 0 means no limit of its own
    std::set<std::string> defaultHeaderNames;   // lower-case names the builder added by itself
    // Header fields (lower-case names) and query keys that the authorization added, and header
    // fields whose value came from a secret variable: they go to the request's own origin
    // only, never on to another one a redirect names.
    std::set<std::string> credentialHeaderNames;
    std::set<std::string> credentialQueryKeys;

    // Checks the request and makes the form that is sent. Throws RequestError: invalidURL of
    // `url` when it does not parse, has no host, or its scheme is not http or https;
    // invalidMethod / invalidHeaderName / invalidHeaderValue / invalidPartContentType for fields
    // that can't be written safely (see checkWritable); missingFile of a body file that isn't a
    // regular file this user may read (looked up, never opened: isSendableBodyFile). Any thread.
    URLRequest urlRequest() const;

    bool operator==(const ResolvedRequest&) const = default;
};

// Whether a text is an HTTP token (a method or a header name).
bool isHTTPToken(std::string_view text);

// Refuses, with a RequestError, a method, header field or form part content type that could end
// a line early and so smuggle its own request lines or headers onto the wire.
void checkWritable(const std::string& method, const std::vector<HTTPHeader>& headers, const ResolvedBody& body);

} // namespace TrevixKit

template<> struct std::hash<TrevixKit::ResolvedRequest> {
    std::size_t operator()(const TrevixKit::ResolvedRequest&) const noexcept;
};
