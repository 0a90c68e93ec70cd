#pragma once
#include <Davazure/OpenAPIDocument.h>
#include <mock/MockExchange.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the responder reads of a request besides routing: the target's path and query items, the
// answer the client asks for, the Accept ranges; and how a value becomes a body or a header value.
// Pure functions; any thread.
namespace TrevixMock {

struct QueryItem {
    std::string name;
    std::string value;
    bool operator==(const QueryItem&) const = default;
};

struct SplitTarget {
    std::string path;               // still percent-encoded; "/" when empty
    std::vector<QueryItem> query;   // decoded ("+" as space), in target order
};

// An absolute target keeps only its path and query; the fragment is dropped.
SplitTarget splitTarget(std::string_view target);
// The first item named exactly `name`.
std::optional<std::string> queryValue(std::string_view name, const std::vector<QueryItem>& query);
// "+" as space, then percent-decoded; the text with spaces when decoding fails.
std::string decodedQueryText(std::string_view text);
// Without spaces, tabs and other horizontal space separators (U+00A0, U+2000…) at both ends.
std::string_view trimmedHorizontalSpace(std::string_view text);

// What the client asked for, by the Prefer header and the "__code", "__example" and "__dynamic"
// query items (which win).
struct MockPreferences {
    std::optional<int> code;   // 200 to 599
    std::optional<std::string> example;
    std::optional<bool> dynamic;

    static const std::set<std::string>& controlParameters();

    MockPreferences() = default;
    MockPreferences(const MockRequest& request, const std::vector<QueryItem>& query);
    void apply(std::string_view key, std::string_view value);
};

// The client's media ranges.
struct MockAccept {
    struct Range {
        std::string type;      // lower case
        std::string subtype;   // lower case
        double quality = 1;
    };
    std::vector<Range> ranges;   // never empty

    // None when the request's Accept headers give no range.
    static std::optional<MockAccept> read(const MockRequest& request);
    // 0 when no range matches.
    double quality(std::string_view mediaType) const;
};

// "Application/JSON; charset=utf-8" -> "application/json".
std::string mediaTypeEssence(std::string_view mediaType);
// application/json, anything ending in "+json", "*/*" and "application/*".
bool isJSONMediaType(std::string_view mediaType);
// The entry answered when the request has no Accept ranges; nullptr for an empty list.
const Davazure::OpenAPIMediaType* preferredMediaType(const std::vector<Davazure::OpenAPIMediaType>& content);
// The entry answered for the ranges; nullptr when they rule every entry out.
const Davazure::OpenAPIMediaType* chooseMediaType(const std::vector<Davazure::OpenAPIMediaType>& content,
                                                  const std::optional<MockAccept>& accept);

struct EncodedBody {
    Bytes data;
    std::string contentType;
};
// A value as body bytes of a media type; none when it can't be sent as that type.
std::optional<EncodedBody> encodeBody(const Davazure::OpenAPIValue& value, std::string_view mediaType);
// A value as a header value in the simple style; none for null.
std::optional<std::string> headerText(const Davazure::OpenAPIValue& value);

} // namespace TrevixMock
