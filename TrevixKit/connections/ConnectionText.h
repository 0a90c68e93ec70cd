#pragma once
#include <string>
#include <string_view>

namespace TrevixKit {

// Whitespace handling of connection texts, by Unicode scalar. Invalid UTF-8 bytes are
// kept and never count as whitespace.

// Without leading and trailing spaces, tabs and other Unicode space separators (line
// breaks stay).
std::string trimSpaceSeparators(std::string_view text);
// Without leading and trailing Unicode whitespace, line breaks included.
std::string trimWhitespace(std::string_view text);
// Only spaces and tabs off both ends.
std::string trimSpacesAndTabs(std::string_view text);
// Every Unicode whitespace character removed, wherever it stands.
std::string removingWhitespace(std::string_view text);

} // namespace TrevixKit
