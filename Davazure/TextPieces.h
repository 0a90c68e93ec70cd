#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Splitting and trimming of request texts, and the last token of a JSON pointer.
namespace Davazure {

// Every piece between separators, empty ones kept: "a,,b" gives a, (empty), b; "" gives one empty piece.
std::vector<std::string_view> splitAll(std::string_view text, std::string_view separator);
// The same as owned texts, except that the empty text gives no pieces at all.
std::vector<std::string> pieces(std::string_view text, std::string_view separator);
// Without the spaces and tabs at both ends.
std::string_view trimmedSpaces(std::string_view text);
// The last non-empty token of a JSON pointer, unescaped ("~1" as "/", then "~0" as "~"); none
// when the pointer has none.
std::optional<std::string> lastPointerComponent(std::string_view pointer);

} // namespace Davazure
