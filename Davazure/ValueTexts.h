#pragma once
#include <Davazure/OpenAPIValue.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The texts that name values, lists, counts and member paths in violation messages, and two
// questions about schema types. Pure functions; any thread.
namespace Davazure {

// Texts longer than this many characters are cut in messages, with "…" after them.
inline constexpr std::size_t messageTextLimit = 60;

// The path of an object member: path + "." + name, or path + "[" + the name as a JSON string + "]"
// when the name is empty or needs brackets.
std::string memberPath(std::string_view path, std::string_view name);
// The same, appending the member's part to a path being built.
void appendMemberPath(std::string& path, std::string_view name);
// True when the name holds a scalar that is neither a letter, mark or digit (of any script) nor
// "$", "-" or "_".
bool needsBrackets(std::string_view name);

// The type names a schema declares: its "type" text, or the texts of its "type" array.
std::vector<std::string> declaredTypes(const OpenAPIValue& schema);
// True when a number text denotes a whole number ("2.0" and "1e2" do; "1e400" does not).
bool isIntegerText(std::string_view numberText);

// "a", "a or b", "a, b or c"; empty for no texts.
std::string listText(const std::vector<std::string>& texts);
// A value as quoted after ", got ": texts as cut JSON strings, numbers as written.
std::string valueText(const OpenAPIValue& value);
// A value as described after ", got " in type messages: "the string \"x\"", "the number 5", "an object".
std::string describedValue(const OpenAPIValue& value);
// A string, number or boolean as its plain text ("true", "false"); nothing for null and containers.
std::optional<std::string> scalarText(const OpenAPIValue& value);
// "1 item", "3 items".
std::string countText(std::int64_t count, std::string_view noun);
// The text as a JSON string literal, cut to its first 60 characters and "…" when longer.
std::string quotedText(std::string_view text);

} // namespace Davazure
