#pragma once
#include <Davazure/OpenAPIValue.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The reading rules every part of the document builder keeps: a member of the wrong kind
// counts as missing and is never reported.
namespace Davazure::ReadingRules {

// A text member: only a string counts.
inline std::optional<std::string> text(const OpenAPIValue& value, std::string_view key)
{
    const auto* member = value.value(key);
    if (member && member->isString())
        return *member->stringValue();
    return std::nullopt;
}

// A text member that also takes a number, as the number's literal text.
inline std::optional<std::string> textOrNumber(const OpenAPIValue* member)
{
    if (!member)
        return std::nullopt;
    if (const auto* text = member->stringValue())
        return *text;
    if (const auto* number = member->numberText())
        return *number;
    return std::nullopt;
}

// A flag member: only a boolean counts.
inline std::optional<bool> flag(const OpenAPIValue& value, std::string_view key)
{
    const auto* member = value.value(key);
    return member ? member->boolValue() : std::nullopt;
}

// The string elements of an array, in order; anything but an array gives none.
inline std::vector<std::string> textList(const OpenAPIValue* member)
{
    std::vector<std::string> list;
    if (const auto* elements = member ? member->arrayValue() : nullptr) {
        for (const auto& element : *elements) {
            if (const auto* text = element.stringValue())
                list.push_back(*text);
        }
    }
    return list;
}

inline std::optional<OpenAPIValue> anyValue(const OpenAPIValue& value, std::string_view key)
{
    if (const auto* member = value.value(key))
        return *member;
    return std::nullopt;
}

} // namespace Davazure::ReadingRules
