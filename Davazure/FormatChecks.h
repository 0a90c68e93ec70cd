#pragma once
#include <optional>
#include <string>
#include <string_view>

// The checks behind the "format" keyword of text values, one or two passes each, without a
// regular-expression engine. Pure functions; any thread.
namespace Davazure {

// None when the text fits the format or the format is not checked; otherwise the expected form,
// as in "a date like 2026-01-15".
std::optional<std::string> formatProblem(std::string_view text, std::string_view format);

bool isDate(std::string_view text);
bool isTime(std::string_view text, bool requireOffset);
bool isDateTime(std::string_view text);
bool isEmail(std::string_view text);
bool isUUID(std::string_view text);
bool isURI(std::string_view text);
bool isIPv4(std::string_view text);
bool isIPv6(std::string_view text);
bool isBase64(std::string_view text);

} // namespace Davazure
