/*
 * Builds the wording of messages about values, and reads type names and whole numbers for schema
 * checks. Message texts are layered: describedValue puts a kind before what valueText gives, and
 * valueText leaves strings to quotedText, which escapes and cuts them. Paths grow through
 * appendMemberPath, where needsBrackets picks between the dotted and the bracketed form. No state
 * is kept between calls.
 */
#include <Davazure/ValueTexts.h>

#include <Davazure/JSONStrings.h>
#include <platform/Text.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>

namespace Davazure {

std::string memberPath(std::string_view path, std::string_view name)
{
    std::string result(path);
    appendMemberPath(result, name);
    return result;
}

void appendMemberPath(std::string& path, std::string_view name)
{
    // The empty name is tested here because needsBrackets finds nothing wrong with it, and the
    // path would end in a bare dot. With path "a", "b" gives a.b and "x y" gives a["x y"].
    if (!name.empty() && !needsBrackets(name)) {
        path.push_back('.');
        path.append(name);
        return;
    }
    path.push_back('[');
    appendJSONString(name, path);
    path.push_back(']');
}

bool needsBrackets(std::string_view name)
{
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(name.size());
    while (offset < length) {
        // ASCII is decided without a Unicode lookup.
        const auto byte = static_cast<unsigned char>(name[static_cast<std::size_t>(offset)]);
        if (byte < 0x80) {
            ++offset;
            if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '$'
                || byte == '-' || byte == '_')
                continue;
            return true;
        }
        UChar32 c;
        // Moves offset past the sequence and makes c negative when it is ill-formed, so such names
        // get brackets as well.
        U8_NEXT(name.data(), offset, length, c);
        if (c < 0 || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) == 0)
            return true;
    }
    return false;
}

// Array items that aren't strings are skipped; a missing "type" gives an empty list.
std::vector<std::string> declaredTypes(const OpenAPIValue& schema)
{
    std::vector<std::string> types;
    const OpenAPIValue* type = schema.value("type");
    if (!type)
        return types;
    if (const auto* text = type->stringValue()) {
        types.push_back(*text);
    } else if (const auto* list = type->arrayValue()) {
        for (const auto& item : *list) {
            if (const auto* text = item.stringValue())
                types.push_back(*text);
        }
    }
    return types;
}

bool isIntegerText(std::string_view numberText)
{
    // Plain digits are whole by their form, so long ones never go through a double and its limited
    // range.
    if (numberText.find_first_of(".eE") == std::string_view::npos)
        return true;
    const auto value = OpenAPIValue::number(std::string(numberText)).doubleValue();
    // The finite test is needed because infinity equals its own rounding. "2.5" rounds to 3 and
    // fails.
    return value && std::isfinite(*value) && std::round(*value) == *value;
}

std::string listText(const std::vector<std::string>& texts)
{
    if (texts.empty())
        return {};
    std::string result = texts.front();
    for (std::size_t i = 1; i < texts.size(); ++i) {
        result.append(i + 1 == texts.size() ? " or " : ", ");
        result.append(texts[i]);
    }
    return result;
}

std::string quotedText(std::string_view text)
{
    std::string result;
    // The byte size settles short texts without counting, as a character takes at least one byte.
    // Counting to 61 is enough to know that a text exceeds 60.
    if (text.size() <= messageTextLimit || KelvorPlatform::characterCount(text, messageTextLimit + 1) <= messageTextLimit) {
        appendJSONString(text, result);
        return result;
    }
    // The "…" is added before quoting, so it stands inside the quotation marks.
    appendJSONString(KelvorPlatform::firstCharacters(text, messageTextLimit) + "…", result);
    return result;
}

std::string valueText(const OpenAPIValue& value)
{
    switch (value.kind()) {
    case OpenAPIValue::Kind::object: return "an object";
    case OpenAPIValue::Kind::array: return "an array";
    case OpenAPIValue::Kind::string: return quotedText(*value.stringValue());
    case OpenAPIValue::Kind::number: return *value.numberText();
    case OpenAPIValue::Kind::boolean: return *value.boolValue() ? "true" : "false";
    case OpenAPIValue::Kind::null: return "null";
    }
    return "null";
}

// Unlike valueText, strings come back unquoted and at full length.
std::optional<std::string> scalarText(const OpenAPIValue& value)
{
    switch (value.kind()) {
    case OpenAPIValue::Kind::string: return *value.stringValue();
    case OpenAPIValue::Kind::number: return *value.numberText();
    case OpenAPIValue::Kind::boolean: return std::string(*value.boolValue() ? "true" : "false");
    case OpenAPIValue::Kind::null:
    case OpenAPIValue::Kind::object:
    case OpenAPIValue::Kind::array: return std::nullopt;
    }
    return std::nullopt;
}

std::string describedValue(const OpenAPIValue& value)
{
    switch (value.kind()) {
    case OpenAPIValue::Kind::string: return "the string " + valueText(value);
    case OpenAPIValue::Kind::number: return "the number " + valueText(value);
    case OpenAPIValue::Kind::object:
    case OpenAPIValue::Kind::array:
    case OpenAPIValue::Kind::boolean:
    case OpenAPIValue::Kind::null: return valueText(value);
    }
    return valueText(value);
}

// The plural is a bare "s", so the noun must take one; 0 gives "0 items".
std::string countText(std::int64_t count, std::string_view noun)
{
    std::string result = std::to_string(count);
    result.push_back(' ');
    result.append(noun);
    if (count != 1)
        result.push_back('s');
    return result;
}

} // namespace Davazure
