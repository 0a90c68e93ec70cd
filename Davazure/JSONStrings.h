#pragma once
#include <string>
#include <string_view>

namespace Davazure {

// Appends the text as a JSON string literal: quotes, backslash escapes for the quote, the
// backslash and the five short control escapes, \u00XX for the other control characters,
// everything else (the slash, DEL and non-ASCII included) unchanged.
void appendJSONString(std::string_view text, std::string& buffer);

// True when the text holds a "/" or a "~": the two characters a JSON Pointer token must escape.
bool needsPointerEscape(std::string_view text);

// The token escaped for a JSON Pointer ("~" as "~0", then "/" as "~1").
std::string escapePointerToken(std::string_view token);

// The pointer extended by one token: pointer + "/" + the escaped token.
std::string extendPointer(std::string_view pointer, std::string_view token);

} // namespace Davazure
