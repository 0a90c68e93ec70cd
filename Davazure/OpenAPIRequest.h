#pragma once
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/ParameterShape.h>
#include <platform/Bytes.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Davazure {

class SchemaValidator;

// A request as the request checker sees it. Names and values are as received: nothing here
// decodes them.
struct OpenAPIRequest {
    struct Field {
        std::string name;
        std::string value;
        bool operator==(const Field&) const = default;
    };

    std::map<std::string, std::string> pathParameters;   // as the router matched them
    std::vector<Field> query;                            // in query order; names may repeat
    std::vector<Field> headers;                          // in received order, names in any case
    KelvorPlatform::Bytes body;

    // Every header of that name (any case), joined with ", "; none when there is none.
    std::optional<std::string> headerValue(std::string_view name) const;
    // The cookies of every Cookie header, in order, a quoted value without its quotes.
    std::vector<Field> cookies() const;
    // A parameter's text as received: the first query field or cookie of its name, the header
    // lookup, or the path text.
    std::optional<std::string> rawValue(const OpenAPIParameter& parameter, const std::vector<Field>& cookies) const;
    // A parameter read by its location, style and explode, each piece typed by the shape; none
    // when it is absent. `otherQueryNames`: the names of the operation's other query parameters.
    std::optional<OpenAPIValue> value(const OpenAPIParameter& parameter, const ParameterShape& shape,
                                      const std::vector<Field>& cookies, const std::set<std::string>& otherQueryNames) const;

    std::string_view bodyText() const { return {reinterpret_cast<const char*>(body.data()), body.size()}; }
};

// The media type without parameters, trimmed and lower-cased: "application/json".
std::string normalizedMediaType(std::string_view text);
// Whether normalizedMediaType would give the text back as it is (the usual way documents and
// clients write types): ASCII without capitals, parameters or spaces.
bool isNormalizedMediaType(std::string_view text);
// "application/json" or anything ending in "+json", for a normalized type.
bool isJSONMediaType(std::string_view normalized);

// An application/x-www-form-urlencoded body read into an object by the schema and the media
// type's encoding entries. The validator's reference cache serves the shapes.
OpenAPIValue formValue(std::string_view body, const OpenAPIMediaType& mediaType, const OpenAPISchema& schema, SchemaValidator& validator);

} // namespace Davazure
