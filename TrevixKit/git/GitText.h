#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers for reading git's output.
namespace TrevixKit::GitText {

// Without white space and line breaks at both ends.
std::string trimmed(std::string_view text);
// A decimal integer with an optional sign and nothing else; none otherwise.
std::optional<std::int64_t> decimal(std::string_view text);
// Pieces between separators, empty ones dropped.
std::vector<std::string_view> splitDroppingEmpty(std::string_view text, char separator);
// Lines of the text (split at "\n"), empty ones dropped.
std::vector<std::string> lines(std::string_view text);
// Text of bytes, and bytes of text.
std::string_view view(const std::vector<std::uint8_t>& bytes);

} // namespace TrevixKit::GitText
