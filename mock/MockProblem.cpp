/*
 * Builds the fixed texts and header lists that the responder puts into its answers.
 * problemDocument() takes its default title from reasonPhrase(), so the two stay in step for every
 * status. The CORS functions return fresh lists: preflightHeaders() reads the request, while
 * corsHeaders() reads the finished headers of an answer and so must run after those are complete.
 */
#include <mock/MockProblem.h>

#include <array>
#include <string_view>

namespace TrevixMock {

using Davazure::OpenAPIValue;
using Davazure::OrderedObject;

// A linear scan of a small constant table comes first, and the range test applies to codes the
// table lacks. 418 gives "Status 418", while 99 and 600 give "Unknown". The text is never empty.
std::string reasonPhrase(int status)
{
    static constexpr std::array<std::pair<int, std::string_view>, 35> phrases{{
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {206, "Partial Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {412, "Precondition Failed"},
        {413, "Content Too Large"},
        {415, "Unsupported Media Type"},
        {422, "Unprocessable Content"},
        {423, "Locked"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    }};
    for (const auto& [code, phrase] : phrases)
        if (code == status)
            return std::string(phrase);
    if (status >= 100 && status <= 599)
        return "Status " + std::to_string(status);
    return "Unknown";
}

Bytes problemDocument(int status, const std::optional<std::string>& title, const std::optional<std::string>& detail,
                      const std::vector<std::pair<std::string, OpenAPIValue>>& members)
{
    OrderedObject object;
    object.setValue(OpenAPIValue::string("about:blank"), "type");
    object.setValue(OpenAPIValue::string(title ? *title : reasonPhrase(status)), "title");
    object.setValue(OpenAPIValue::number(std::to_string(status)), "status");
    if (detail)
        object.setValue(OpenAPIValue::string(*detail), "detail");
    // These go in last, which is what lets a caller's pair keyed "status" or "title" win over the
    // values set above.
    for (const auto& [key, value] : members)
        object.setValue(value, key);
    return bytesOf(OpenAPIValue::object(std::move(object)).jsonText(true));
}

std::vector<MockHeader> preflightHeaders(const MockRequest& request, const std::string& origin)
{
    // The origin is echoed because browsers refuse the wildcard "*" on requests with credentials.
    // The asked-for method is echoed as well, with GET standing in when the header is absent.
    std::vector<MockHeader> headers{
        {"Access-Control-Allow-Origin", origin},
        {"Access-Control-Allow-Credentials", "true"},
        {"Access-Control-Allow-Methods", request.header("Access-Control-Request-Method").value_or("GET")},
    };
    // The list goes back unchanged, so the browser finds each header it asked for allowed. With no
    // list, or an empty one, the header is left out.
    if (auto asked = request.header("Access-Control-Request-Headers"); asked && !asked->empty())
        headers.push_back({"Access-Control-Allow-Headers", *asked});
    headers.push_back({"Access-Control-Max-Age", "600"});
    // The answer depends on these three request headers, so a cache must not reuse it for a
    // request where they differ.
    headers.push_back({"Vary", "Origin, Access-Control-Request-Method, Access-Control-Request-Headers"});
    return headers;
}

std::vector<MockHeader> corsHeaders(const std::string& origin, const std::vector<MockHeader>& responseHeaders)
{
    // Scripts can read these response headers across origins without being told. Any other name
    // has to be exposed by the server.
    static constexpr std::array<std::string_view, 7> safelisted{"cache-control", "content-language", "content-length", "content-type",
                                                                "expires",       "last-modified",    "pragma"};
    std::vector<MockHeader> headers{
        {"Access-Control-Allow-Origin", origin},
        {"Access-Control-Allow-Credentials", "true"},
        {"Vary", "Origin"},
    };
    std::string exposed;
    // Collects the names outside the safelist in their order: Content-Type, Allow, ETag gives
    // "Allow, ETag". If nothing remains, no expose header is added.
    for (const auto& header : responseHeaders) {
        bool isSafelisted = false;
        for (auto name : safelisted)
            isSafelisted = isSafelisted || sameHeaderName(header.name, name);
        if (isSafelisted)
            continue;
        if (!exposed.empty())
            exposed += ", ";
        exposed += header.name;
    }
    if (!exposed.empty())
        headers.push_back({"Access-Control-Expose-Headers", exposed});
    return headers;
}

} // namespace TrevixMock
