#include <TrevixKit/model/Coding.h>

#include <platform/OutsideMarks.h>
#include <platform/Translate.h>

#include <cmath>

namespace TrevixKit {

DecodingError DecodingError::typeMismatch(std::string expected)
{
    return DecodingError(Kind::typeMismatch, "Expected " + expected + ".");
}

DecodingError DecodingError::typeMismatchSaying(std::string detail)
{
    return DecodingError(Kind::typeMismatch, std::move(detail));
}

DecodingError DecodingError::keyNotFound(std::string key)
{
    DecodingError error(Kind::keyNotFound, "No value for the member \u201C" + KelvorPlatform::markedName(key) + "\u201D.");
    return error;
}

DecodingError DecodingError::dataCorrupted(std::string detail)
{
    return DecodingError(Kind::dataCorrupted, std::move(detail));
}

DecodingError& DecodingError::under(PathComponent component)
{
    m_path.insert(m_path.begin(), std::move(component));
    return *this;
}

std::string DecodingError::description() const
{
    return KelvorPlatform::tr("The data couldn\u2019t be read because it isn\u2019t in the correct format.");
}

namespace Coding {

const JSONValue* member(const JSONValue& object, std::string_view key)
{
    return object.member(key);
}

bool has(const JSONValue& object, std::string_view key)
{
    return object.member(key) != nullptr;
}

bool isNull(const JSONValue* value)
{
    return !value || value->isNull();
}

bool isObject(const JSONValue* value)
{
    return value && value->isObject();
}

bool isArray(const JSONValue* value)
{
    return value && value->isArray();
}

const std::string* string(const JSONValue* value)
{
    return value ? value->asString() : nullptr;
}

std::optional<bool> boolean(const JSONValue* value)
{
    return value ? value->asBool() : std::nullopt;
}

std::optional<double> number(const JSONValue* value)
{
    return value ? value->asNumber() : std::nullopt;
}

std::optional<std::int64_t> integer(const JSONValue* value)
{
    auto number = Coding::number(value);
    // The range check keeps the conversion defined: doubles of 2^63 and beyond do not fit.
    if (!number || std::trunc(*number) != *number || *number < -9223372036854775808.0 || *number >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

const std::vector<JSONValue>* array(const JSONValue* value)
{
    return value ? value->asArray() : nullptr;
}

void forEachMember(const JSONValue& object, const std::function<void(const std::string&, const JSONValue&)>& visit)
{
    if (const JSONObject* members = object.asObject()) {
        for (const auto& [key, value] : *members)
            visit(key, value);
    }
}

std::string text(const JSONValue& value) { return value.text(); }
std::string linesText(const JSONValue& value) { return value.linesText(); }
std::optional<bool> boolValue(const JSONValue& value) { return value.boolValue(); }

JSONValue null() { return JSONValue(); }
JSONValue string(std::string text) { return JSONValue(std::move(text)); }
JSONValue boolean(bool value) { return JSONValue(value); }
JSONValue number(double value) { return JSONValue(value); }
JSONValue array(std::vector<JSONValue> elements) { return JSONValue(JSONArray(std::move(elements))); }
JSONValue object(JSONObject members) { return JSONValue(std::move(members)); }

void requireObject(const JSONValue& value)
{
    if (!value.isObject())
        throw DecodingError::typeMismatch("an object");
}

const std::vector<JSONValue>& requireArray(const JSONValue& value)
{
    if (const JSONArray* elements = value.asArray())
        return *elements;
    throw DecodingError::typeMismatch("a list");
}

std::optional<std::string> optionalString(const JSONValue& object, std::string_view key)
{
    const JSONValue* value = object.member(key);
    if (isNull(value))
        return std::nullopt;
    if (const std::string* text = value->asString())
        return *text;
    throw DecodingError::typeMismatch("a text").under(std::string(key));
}

std::optional<bool> optionalBool(const JSONValue& object, std::string_view key)
{
    const JSONValue* value = object.member(key);
    if (isNull(value))
        return std::nullopt;
    if (auto flag = value->asBool())
        return flag;
    throw DecodingError::typeMismatch("a boolean").under(std::string(key));
}

std::optional<double> optionalNumber(const JSONValue& object, std::string_view key)
{
    const JSONValue* value = object.member(key);
    if (isNull(value))
        return std::nullopt;
    if (auto number = value->asNumber())
        return number;
    throw DecodingError::typeMismatch("a number").under(std::string(key));
}

std::optional<std::int64_t> optionalInteger(const JSONValue& object, std::string_view key)
{
    const JSONValue* value = object.member(key);
    if (isNull(value))
        return std::nullopt;
    if (auto number = integer(value))
        return number;
    throw DecodingError::typeMismatch("an integer").under(std::string(key));
}

std::optional<std::string> decodeText(const JSONValue& object, std::string_view key)
{
    const JSONValue* value = object.member(key);
    if (!value || value->isNull())
        return std::nullopt;
    return value->text();
}

std::optional<std::string> decodeDescription(const JSONValue& object, std::string_view key)
{
    const JSONValue* value = object.member(key);
    if (!value)
        return std::nullopt;
    if (const std::string* text = value->asString())
        return text->empty() ? std::nullopt : std::optional<std::string>(*text);
    if (value->isObject()) {
        if (const JSONValue* content = value->member("content"))
            return content->text();
    }
    return std::nullopt;
}

} // namespace Coding
} // namespace TrevixKit
