/*
 * Boils a schema down to the shape a parameter can take, then uses that shape to turn raw text
 * into values. The constructor runs collect first, since the kind follows from the types, items
 * and properties gathered there, and then builds the sub-shapes. simpleValue splits text by kind
 * and passes the pieces to typedValue, which tries integerText and numericText where the types
 * allow a number. The validator is needed only while building.
 */
#include <Davazure/ParameterShape.h>

#include <Davazure/JSONStrings.h>
#include <Davazure/SchemaValidator.h>
#include <Davazure/TextPieces.h>
#include <Davazure/ValueTexts.h>
#include <platform/NumberText.h>

#include <charconv>
#include <cmath>

namespace Davazure {

ParameterShape::ParameterShape(const OpenAPISchema& schema, SchemaValidator& validator, int depth)
{
    std::vector<OpenAPIPlace> visited;
    collect(schema, validator, 0, visited);
    // Array wins when both types are named. Items or properties decide only when no type is named,
    // so type string with items stays primitive.
    if (types.contains("array") || (types.empty() && items))
        kind = Kind::array;
    else if (types.contains("object") || (types.empty() && !properties.empty()))
        kind = Kind::object;
    else
        kind = Kind::primitive;
    // This also ends schemas that contain themselves: visited starts empty for each shape, so it
    // can't stop a property that refers back to its parent.
    if (depth >= maxDepth)   // the deepest shapes keep their items and properties, without sub-shapes
        return;
    if (kind == Kind::object) {
        for (const auto& [name, property] : properties)
            propertyShapes.emplace(name, std::make_shared<const Box>(Box{ParameterShape(property, validator, depth + 1)}));
    } else if (kind == Kind::array && items) {
        itemShape = std::make_shared<const Box>(Box{ParameterShape(*items, validator, depth + 1)});
    }
}

void ParameterShape::collect(const OpenAPISchema& schema, SchemaValidator& validator, int level, std::vector<OpenAPIPlace>& visited)
{
    if (level > 15)
        return;
    const auto resolved = validator.resolved(schema);
    if (!resolved)
        return;
    // A place is merged once per shape, which ends reference loops through allOf, oneOf or anyOf.
    for (const auto& place : visited) {
        if (place == resolved->place)
            return;
    }
    visited.push_back(resolved->place);
    if (!resolved->value.isObject())
        return;
    for (auto& type : declaredTypes(resolved->value))
        types.insert(std::move(type));
    // The first items found stay, as do the first properties below. Composed schemas are walked
    // afterwards, so a schema's own entries win over theirs.
    if (const auto* found = resolved->value.value("items"); !items && found && found->isObject())
        items = OpenAPISchema{*found, OpenAPIPlace{resolved->place.file, extendPointer(resolved->place.pointer, "items")}};
    for (auto& [name, property] : SchemaValidator::declaredProperties(*resolved).entries())
        properties.emplace(std::move(name), std::move(property));
    // The three keywords merge alike: a oneOf of string and integer leaves both types in the set.
    for (const std::string_view keyword : {"allOf", "oneOf", "anyOf"}) {
        const auto* list = resolved->value.value(keyword);
        if (!list || !list->isArray())
            continue;
        const std::string base = extendPointer(resolved->place.pointer, keyword);
        const auto& members = *list->arrayValue();
        for (std::size_t i = 0; i < members.size(); ++i)
            collect(OpenAPISchema{members[i], OpenAPIPlace{resolved->place.file, base + "/" + std::to_string(i)}}, validator, level + 1,
                    visited);
    }
}

OpenAPIValue ParameterShape::typedValue(std::string_view text) const
{
    if (types.empty())
        return OpenAPIValue::string(std::string(text));
    // The string comes last because it takes anything: with types integer and string, "5" becomes
    // a number and "abc" stays text.
    if (hasType("boolean") && (text == "true" || text == "false"))
        return OpenAPIValue::boolean(text == "true");
    if (hasType("integer")) {
        if (auto integer = integerText(text))
            return OpenAPIValue::number(std::move(*integer));
    }
    if (hasType("number")) {
        if (auto number = numericText(text))
            return OpenAPIValue::number(std::move(*number));
    }
    // Empty text is null only where string isn't allowed: type integer gives null, integer with
    // string gives "".
    if ((hasType("null") && text == "null") || (text.empty() && !hasType("string")))
        return OpenAPIValue::null();
    return OpenAPIValue::string(std::string(text));
}

OpenAPIValue ParameterShape::simpleValue(std::string_view text, bool explode, std::string_view separator) const
{
    switch (kind) {
    case Kind::primitive: return typedValue(text);
    case Kind::array: {
        OpenAPIArray values;
        for (const auto& piece : pieces(text, separator)) {
            const std::string item(trimmedSpaces(piece));
            // Items go to typedValue, not simpleValue, so an item that is itself an array isn't
            // split again.
            values.push_back(itemShape ? itemShape->shape.typedValue(item) : OpenAPIValue::string(item));
        }
        return OpenAPIValue::array(std::move(values));
    }
    case Kind::object: {
        std::vector<std::string> parts;
        for (const auto& piece : pieces(text, separator))
            parts.emplace_back(trimmedSpaces(piece));
        std::vector<std::pair<std::string, std::string>> pairs;
        if (explode) {
            for (const auto& piece : parts) {
                const auto equals = piece.find('=');
                // Only the first equals sign splits: "a=b=c" gives key "a" and text "b=c". Without
                // one, the whole piece is the key.
                pairs.emplace_back(piece.substr(0, equals), equals == std::string::npos ? std::string() : piece.substr(equals + 1));
            }
        } else {
            pairs = keyValuePairs(parts);
        }
        return objectValue(pairs);
    }
    }
    return typedValue(text);
}

OpenAPIValue ParameterShape::objectValue(const std::vector<std::pair<std::string, std::string>>& pairs) const
{
    OrderedObject object;
    for (const auto& [key, text] : pairs) {
        // setValue would replace the earlier value, so a repeated key has to be skipped here.
        if (object.value(key))
            continue;
        const auto shape = propertyShapes.find(key);
        object.setValue(shape != propertyShapes.end() ? shape->second->shape.typedValue(text) : OpenAPIValue::string(text), key);
    }
    return OpenAPIValue::object(std::move(object));
}

std::vector<std::pair<std::string, std::string>> keyValuePairs(const std::vector<std::string>& texts)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i < texts.size(); i += 2)
        pairs.emplace_back(texts[i], i + 1 < texts.size() ? texts[i + 1] : std::string());
    return pairs;
}

std::optional<std::string> integerText(std::string_view text)
{
    if (const auto integer = KelvorPlatform::NumberText::decimalInteger(text))
        return std::to_string(*integer);
    std::string_view digits = text;
    const bool negative = digits.starts_with('-');
    if (digits.starts_with('-') || digits.starts_with('+'))
        digits.remove_prefix(1);
    // Working on the digits as text keeps a run of any length exact. Leading zeros go, and a run
    // of zeros alone becomes "0".
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
        const auto first = digits.find_first_not_of('0');
        const std::string kept = first == std::string_view::npos ? "0" : std::string(digits.substr(first));
        return (negative ? "-" : "") + kept;
    }
    if (auto numeric = numericText(text); numeric && isIntegerText(*numeric))
        return numeric;
    return std::nullopt;
}

std::optional<std::string> numericText(std::string_view text)
{
    // Keeps out words such as "inf" and "nan", and hex text, before the double is read.
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
        return std::nullopt;
    const auto value = OpenAPIValue::number(std::string(text)).doubleValue();
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    // Returned as written, since going through the double could round a long number or shorten
    // "1.50" to "1.5".
    if (isJSONNumberText(text))
        return std::string(text);
    // The shortest text of a finite double takes at most 24 characters, so it fits.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *value);
    std::string shortest(buffer, result.ptr);
    if (shortest.find_first_of(".eEn") == std::string::npos)
        shortest.append(".0");
    return shortest;
}

bool isJSONNumberText(std::string_view text)
{
    using namespace KelvorPlatform::NumberText;
    std::size_t i = skipSign(text, 0, false);
    if (i >= text.size())
        return false;
    if (text[i] == '0') {
        // A leading zero stands alone: "07" stops after the 0 and fails the length check at the
        // end.
        ++i;
    } else if (isDigit(text[i])) {
        i = skipDigits(text, i);
    } else {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        const std::size_t digits = i + 1;
        i = skipDigits(text, digits);
        // A point needs a digit after it, so "5." is refused.
        if (i == digits)
            return false;
    }
    i = skipExponent(text, i);
    return i == text.size();
}

} // namespace Davazure
