#pragma once
#include <string>
#include <string_view>

namespace Davazure {

// True when the bytes are well-formed UTF-8.
bool isValidUTF8(std::string_view bytes);

// Appends the bytes as UTF-8, each ill-formed sequence (maximal subpart) replaced by U+FFFD.
void appendRepairedUTF8(std::string_view bytes, std::string& into);

// Appends one Unicode scalar value as UTF-8.
void appendCodePoint(char32_t codePoint, std::string& into);

} // namespace Davazure
