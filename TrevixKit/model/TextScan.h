#pragma once
// Small Unicode helpers of the model's text parsing (URLs, header lines).
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit::TextScan {

// The scalars of a UTF-8 text; each ill-formed sequence reads as U+FFFD.
std::u32string scalars(std::string_view text);
std::string utf8(std::u32string_view scalars);

bool isSpaceOrTab(char32_t scalar);      // a Unicode space separator or the tab
bool isLetterOrNumber(char32_t scalar);  // any Unicode letter or number character
bool isNumber(char32_t scalar);          // any Unicode number character

// Trims Unicode space separators and tabs at both ends (line breaks stay).
std::string trimSpacesAndTabs(std::string_view text);

// Splits at every occurrence of separator, empty pieces kept.
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& pieces, std::string_view separator);

} // namespace TrevixKit::TextScan
