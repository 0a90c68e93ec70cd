/*
 * Turns the raw texts of a request into typed values. A parameter's location picks the source
 * (query fields, path text, joined headers or cookies), its style and explode settings decide how
 * that text is cut up, and the ParameterShape types the pieces. value() and rawValue() take the
 * cookie list from the caller, so cookies() has to be run before them. The media type functions
 * reduce a type to a form that can be compared, which formValue() uses when it reads a form body
 * into an object.
 */
#include <Davazure/OpenAPIRequest.h>

#include <Davazure/JSONReader.h>
#include <Davazure/TextPieces.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>

namespace Davazure {

namespace {

std::pair<std::string, std::string> splitAtFirst(std::string_view text, char separator)
{
    // Cuts at the first separator, so "a=b=c" gives "a" and "b=c"; a text without one becomes a
    // name with an empty value.
    const auto at = text.find(separator);
    if (at == std::string_view::npos)
        return {std::string(text), {}};
    return {std::string(text.substr(0, at)), std::string(text.substr(at + 1))};
}

// Styles not named here, "form" among them, are split at commas.
std::string_view delimiterOf(std::string_view style)
{
    if (style == "spaceDelimited")
        return " ";
    if (style == "pipeDelimited")
        return "|";
    if (style == "tabDelimited")
        return "\t";
    return ",";
}

using KelvorPlatform::formDecoded;

OpenAPIValue typed(const ParameterShape* shape, const std::string& text)
{
    // An array whose items have no shape keeps its pieces as strings.
    return shape ? shape->typedValue(text) : OpenAPIValue::string(text);
}

const ParameterShape* itemShapeOf(const ParameterShape& shape)
{
    return shape.itemShape ? &shape.itemShape->shape : nullptr;
}

} // namespace

std::optional<std::string> OpenAPIRequest::headerValue(std::string_view name) const
{
    std::optional<std::string> joined;
    for (const auto& header : headers) {
        if (!KelvorPlatform::foldedEqual(header.name, name))
            continue;
        // A matching header with an empty value still sets `joined`, so the result tells an empty
        // header from an absent one.
        if (joined)
            joined->append(", ");
        else
            joined.emplace();
        joined->append(header.value);
    }
    return joined;
}

std::vector<OpenAPIRequest::Field> OpenAPIRequest::cookies() const
{
    std::vector<Field> result;
    for (const auto& header : headers) {
        if (!KelvorPlatform::foldedEqual(header.name, "Cookie"))
            continue;
        for (const auto& piece : pieces(header.value, ";")) {
            if (piece.empty())
                continue;
            auto [name, value] = splitAtFirst(piece, '=');
            name = std::string(trimmedSpaces(name));
            value = std::string(trimmedSpaces(value));
            if (name.empty())
                continue;
            // Two characters are the least that can hold an opening and a closing quote; a lone
            // quote stays as it is.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            result.push_back(Field{std::move(name), std::move(value)});
        }
    }
    return result;
}

std::optional<std::string> OpenAPIRequest::rawValue(const OpenAPIParameter& parameter, const std::vector<Field>& cookies) const
{
    const auto first = [&](const std::vector<Field>& fields) -> std::optional<std::string> {
        for (const auto& field : fields) {
            if (field.name == parameter.name)
                return field.value;
        }
        return std::nullopt;
    };
    if (parameter.location == "query")
        return first(query);
    if (parameter.location == "header")
        return headerValue(parameter.name);
    if (parameter.location == "cookie")
        return first(cookies);
    if (parameter.location == "path") {
        const auto found = pathParameters.find(parameter.name);
        return found == pathParameters.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    return std::nullopt;
}

std::optional<OpenAPIValue> OpenAPIRequest::value(const OpenAPIParameter& parameter, const ParameterShape& shape,
                                                  const std::vector<Field>& cookies, const std::set<std::string>& otherQueryNames) const
{
    using Kind = ParameterShape::Kind;
    const std::string& name = parameter.name;

    if (parameter.location == "query") {
        const std::string style = parameter.style.value_or("form");
        // Without an explicit explode, "form" explodes and the other styles do not.
        const bool explode = parameter.explode.value_or(style == "form");
        std::vector<const Field*> fields;
        for (const auto& field : query) {
            if (field.name == name)
                fields.push_back(&field);
        }
        switch (shape.kind) {
        case Kind::array: {
            if (style == "deepObject" || fields.empty())
                return std::nullopt;
            OpenAPIArray items;
            for (const auto* field : fields) {
                // Exploded, "ids=1&ids=2" gives one item per field. Otherwise the text of a field
                // is split, so "ids=1,2" in form style gives the same two items, and the pieces of
                // repeated fields end up in one array.
                if (explode) {
                    items.push_back(typed(itemShapeOf(shape), field->value));
                    continue;
                }
                for (const auto& piece : pieces(field->value, delimiterOf(style)))
                    items.push_back(typed(itemShapeOf(shape), piece));
            }
            return OpenAPIValue::array(std::move(items));
        }
        case Kind::primitive:
            if (fields.empty())
                return std::nullopt;
            return shape.typedValue(fields.front()->value);
        case Kind::object: {
            std::vector<std::pair<std::string, std::string>> pairs;
            if (style == "deepObject") {
                const std::string prefix = name + "[";
                for (const auto& field : query) {
                    // For a parameter "filter" the prefix is "filter[", 7 characters, so
                    // "filter[a]" yields the key "a": it starts at position 7 and ends before the
                    // bracket at 8.
                    if (field.name.size() > prefix.size() && field.name.starts_with(prefix) && field.name.back() == ']') {
                        const auto close = field.name.rfind(']');
                        pairs.emplace_back(field.name.substr(prefix.size(), close - prefix.size()), field.value);
                    }
                }
                if (pairs.empty())
                    return std::nullopt;
            } else if (explode) {
                for (const auto& field : query) {
                    // The fields of an exploded object carry property names, not the parameter's
                    // name. Declared properties select their own fields; a shape without any takes
                    // the query fields that no other parameter claims by name.
                    const bool taken = shape.properties.empty() ? !otherQueryNames.contains(field.name)
                                                                : shape.properties.contains(field.name);
                    if (taken)
                        pairs.emplace_back(field.name, field.value);
                }
                if (pairs.empty())
                    return std::nullopt;
            } else {
                if (fields.empty())
                    return std::nullopt;
                pairs = keyValuePairs(pieces(fields.front()->value, ","));
            }
            return shape.objectValue(pairs);
        }
        }
        return std::nullopt;
    }

    if (parameter.location == "path") {
        const auto found = pathParameters.find(name);
        if (found == pathParameters.end())
            return std::nullopt;
        // A view into the stored path text, so the prefixes below are cut off without copying.
        std::string_view raw = found->second;
        const std::string style = parameter.style.value_or("simple");
        const bool explode = parameter.explode.value_or(false);
        std::string separator = ",";
        if (style == "label") {
            // An exploded label ".1.2" loses its leading dot and is then read as "1.2" with "." as
            // the separator.
            if (raw.starts_with('.'))
                raw.remove_prefix(1);
            separator = explode ? "." : ",";
        } else if (style == "matrix") {
            // For an exploded array "id", ";id=1;id=2" is cut to "1;id=2", and the separator
            // ";id=" then stands between 1 and 2. A bare ";id" leaves an empty text.
            const std::string withEquals = ";" + name + "=";
            if (raw.starts_with(withEquals))
                raw.remove_prefix(withEquals.size());
            else if (raw.starts_with(";" + name))
                raw.remove_prefix(name.size() + 1);
            separator = explode ? withEquals : ",";
        }
        return shape.simpleValue(raw, explode, separator);
    }

    if (parameter.location == "header") {
        const auto raw = headerValue(name);
        if (!raw)
            return std::nullopt;
        return shape.simpleValue(*raw, parameter.explode.value_or(false), ",");
    }

    if (parameter.location == "cookie") {
        std::vector<const Field*> matching;
        for (const auto& cookie : cookies) {
            if (cookie.name == name)
                matching.push_back(&cookie);
        }
        if (matching.empty())
            return std::nullopt;
        const std::string& first = matching.front()->value;
        switch (shape.kind) {
        case Kind::array: {
            OpenAPIArray items;
            // A single cookie is split at commas whatever explode says, and so is the first of
            // several when explode is expressly false. An absent explode counts as exploded here,
            // giving one item per cookie.
            if (matching.size() == 1 || parameter.explode == false) {
                for (const auto& piece : pieces(first, ","))
                    items.push_back(typed(itemShapeOf(shape), piece));
            } else {
                for (const auto* cookie : matching)
                    items.push_back(typed(itemShapeOf(shape), cookie->value));
            }
            return OpenAPIValue::array(std::move(items));
        }
        case Kind::primitive: return shape.typedValue(first);
        case Kind::object: return shape.objectValue(keyValuePairs(pieces(first, ",")));
        }
    }
    return std::nullopt;
}

std::string normalizedMediaType(std::string_view text)
{
    std::string_view first = text;
    // Split at ";" dropping empty pieces: leading separators are skipped.
    while (first.starts_with(';'))
        first.remove_prefix(1);
    // "Application/JSON; charset=utf-8" is cut before the ";" and comes out as "application/json";
    // without a ";" the whole text is kept.
    first = first.substr(0, first.find(';'));
    return KelvorPlatform::lowercased(trimmedSpaces(first));
}

bool isNormalizedMediaType(std::string_view text)
{
    // An inner space or a non-ASCII byte also gives false, so false says no more than that the
    // text has to go through normalizedMediaType.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || (c >= 'A' && c <= 'Z') || c == ';' || c == ' ' || c == '\t')
            return false;
    }
    return true;
}

bool isJSONMediaType(std::string_view normalized)
{
    return normalized == "application/json" || normalized.ends_with("+json");
}

// Goes through the decoded pairs in body order and sets a property once. A property whose encoding
// names a JSON type is parsed as JSON, one the schema does not declare stays a string, a non-array
// one is typed from its first field, and an array one gathers the fields of its name.
OpenAPIValue formValue(std::string_view body, const OpenAPIMediaType& mediaType, const OpenAPISchema& schema, SchemaValidator& validator)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& piece : pieces(body, "&")) {
        if (piece.empty())
            continue;
        auto [name, value] = splitAtFirst(piece, '=');
        // Decoded after the split, so an encoded "&" or "=" stays part of its name or value:
        // "a%3Db=1" gives the name "a=b".
        pairs.emplace_back(formDecoded(name), formDecoded(value));
    }
    const ParameterShape bodyShape(schema, validator, 0);
    OrderedObject object;
    for (const auto& [name, value] : pairs) {
        // The first field of a name settles the property: an array has gathered the later ones by
        // then, and a scalar ignores them.
        if (object.value(name))
            continue;
        const OpenAPIEncoding* encoding = nullptr;
        for (const auto& entry : mediaType.encoding) {
            if (entry.property == name) {
                encoding = &entry;
                break;
            }
        }
        const auto property = bodyShape.properties.find(name);
        if (encoding && encoding->contentType && isJSONMediaType(normalizedMediaType(*encoding->contentType))) {
            try {
                object.setValue(JSONReader::parse(value), name);
                continue;
            } catch (const JSONReader::Failure&) {
                // read as text below
            }
        }
        if (property == bodyShape.properties.end()) {
            object.setValue(OpenAPIValue::string(value), name);
            continue;
        }
        const ParameterShape propertyShape(property->second, validator, 0);
        if (propertyShape.kind != ParameterShape::Kind::array) {
            object.setValue(propertyShape.typedValue(value), name);
            continue;
        }
        // Without an encoding entry, repeated fields make the array. A style given without explode
        // turns exploding off unless it is "form": with "pipeDelimited", "tags=a|b" is split into
        // a and b.
        bool explode = true;
        std::string_view delimiter = ",";
        if (encoding) {
            explode = encoding->explode.value_or(encoding->style.value_or("form") == "form");
            if (encoding->style)
                delimiter = delimiterOf(*encoding->style);
        }
        OpenAPIArray items;
        for (const auto& [otherName, otherValue] : pairs) {
            if (otherName != name)
                continue;
            if (explode) {
                items.push_back(typed(itemShapeOf(propertyShape), otherValue));
                continue;
            }
            for (const auto& item : pieces(otherValue, delimiter))
                items.push_back(typed(itemShapeOf(propertyShape), item));
        }
        object.setValue(OpenAPIValue::array(std::move(items)), name);
    }
    return OpenAPIValue::object(std::move(object));
}

} // namespace Davazure
