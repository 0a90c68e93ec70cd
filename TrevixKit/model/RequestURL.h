#pragma once
#include <TrevixKit/model/Forward.h>
#include <TrevixKit/model/KeyValue.h>

#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// A request's URL as typed, with the query rows and path-variable rows derived from it.
struct RequestURL {
    std::string raw;
    std::vector<KeyValue> query;
    std::vector<KeyValue> pathVariables;

    RequestURL() = default;
    explicit RequestURL(std::string_view raw);

    // Sets the raw text and lets the query and path-variable rows follow it.
    void setRaw(std::string_view text);
    // Sets the query rows and rewrites the query part of the raw text from them.
    void setQuery(std::vector<KeyValue> rows);

    // A JSON string or object; anything else fails.
    static RequestURL decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;   // always an object
    // The raw text rebuilt from the members of an object without a usable "raw".
    static std::string rawFromParts(const JSONValue& object, const std::vector<KeyValue>& storedQuery);

    bool operator==(const RequestURL&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::RequestURL> {
    std::size_t operator()(const TrevixKit::RequestURL&) const noexcept;
};
