#pragma once
#include <TrevixKit/execution/HTTPHeader.h>
#include <TrevixKit/execution/RequestError.h>
#include <TrevixKit/execution/RequestSettings.h>
#include <TrevixKit/execution/ResolvedRequest.h>
#include <TrevixKit/model/Forward.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

struct VariableContext;

// Turns a stored request into what is sent: references resolved, path variables put into
// the URL, a scheme supplied, authorization applied, the body built with its Content-Type,
// default headers added. Stateless; any thread (form and body files are checked on disk).
struct RequestBuilder {
    // Throws RequestError: invalidURL when nothing is left of the URL, missingFile for a
    // body or form file that can't be read, invalidMethod / invalidHeaderName /
    // invalidHeaderValue / invalidPartContentType for a method, header or form part content type
    // that can't be written safely.
    static ResolvedRequest build(const Request&, const std::optional<Auth>&, const ProtocolProfileBehavior&,
                                 const VariableContext&, const RequestSettings&);

    // Basic, bearer and API key authorization; other kinds (and none) change nothing. When
    // `added` is given, the header names (lower case) and query keys it put in go there too.
    static void applyAuth(const std::optional<Auth>&, const VariableContext&, std::string& url,
                          std::vector<HTTPHeader>& headers, ResolvedRequest* added = nullptr);
    // Adds a Content-Type where the mode calls for one. Throws RequestError::missingFile.
    static ResolvedBody body(const RequestBody&, const VariableContext&, std::vector<HTTPHeader>& headers);

    // Replaces every header of that name (in any letter case) by one at the end.
    static void setHeader(std::string name, std::string value, std::vector<HTTPHeader>& headers);
    static bool hasHeader(std::string_view name, const std::vector<HTTPHeader>& headers);
    // Appends key=value to the query, before any fragment.
    static void addQueryItem(std::string_view key, std::string_view value, std::string& url);
    // Percent-encodes a URL text, keeping reserved characters and valid %XX escapes.
    static std::string encodeURL(std::string_view text);

    // The raw URL resolved, with path variables (":name" segments) filled from every
    // path-variable row with a value, and the default scheme when it has none; the empty
    // text when nothing is left.
    static std::string resolvedURL(const RequestURL&, const VariableContext&, std::string_view defaultScheme);
};

} // namespace TrevixKit
