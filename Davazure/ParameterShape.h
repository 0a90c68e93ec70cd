#pragma once
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/OpenAPIValue.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Davazure {

class SchemaValidator;

// What matters of a schema for reading a parameter or form field from text: array, object or a
// single value, the type names it may carry, and the shapes of its items and properties. Built
// once, never changed.
struct ParameterShape {
    enum class Kind : std::uint8_t { array, object, primitive };
    // A shared holder, so shapes can nest.
    struct Box;

    // Sub-shapes stop below this depth (items and properties deeper are read as strings).
    static constexpr int maxDepth = 4;

    Kind kind = Kind::primitive;
    std::set<std::string> types;
    std::optional<OpenAPISchema> items;
    std::map<std::string, OpenAPISchema> properties;
    std::shared_ptr<const Box> itemShape;
    std::map<std::string, std::shared_ptr<const Box>> propertyShapes;

    ParameterShape() = default;
    // The shape of a schema; the validator's reference cache serves the $ref steps. Outside
    // callers pass depth 0.
    ParameterShape(const OpenAPISchema& schema, SchemaValidator& validator, int depth = 0);

    // The text typed by the shape's types: a bool, a number, null, else the string.
    OpenAPIValue typedValue(std::string_view text) const;
    bool hasType(std::string_view type) const { return types.contains(std::string(type)); }

    // Reading by style (the simple, label and matrix styles after their prefix).
    OpenAPIValue simpleValue(std::string_view text, bool explode, std::string_view separator) const;
    // An object of the pairs, each typed by its property's shape; the first pair of a key wins.
    OpenAPIValue objectValue(const std::vector<std::pair<std::string, std::string>>& pairs) const;

private:
    void collect(const OpenAPISchema& schema, SchemaValidator& validator, int level, std::vector<OpenAPIPlace>& visited);
};

struct ParameterShape::Box {
    ParameterShape shape;
};

// The canonical integer text of a decimal text (sign, digits; 5.0 and 1e3 kept as written), or none.
std::optional<std::string> integerText(std::string_view text);
// A number text for a decimal text: the text itself when it is JSON number syntax, else the
// shortest text of its double ("+5" gives "5.0", ".5" gives "0.5"); none when it isn't a finite number.
std::optional<std::string> numericText(std::string_view text);
// JSON number syntax: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?
bool isJSONNumberText(std::string_view text);

// The first text with the second, the third with the fourth…; a last one alone gets "".
std::vector<std::pair<std::string, std::string>> keyValuePairs(const std::vector<std::string>& texts);

} // namespace Davazure
