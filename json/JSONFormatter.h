#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorJSON {

// Lays JSON text out one member or element per line and reports where its keys, strings,
// numbers and literals lie in the result, so a text view can colour them without parsing
// again. Stateless; any thread.
class JSONFormatter {
public:
    enum class Token { key, string, number, literal, punctuation };

    // A range of the formatted text in UTF-16 code units (the text views' convention).
    struct UTF16Range {
        std::size_t location = 0;
        std::size_t length = 0;
        bool operator==(const UTF16Range&) const = default;
    };

    struct TokenRange {
        UTF16Range range;
        Token kind;
        bool operator==(const TokenRange&) const = default;
    };

    struct Result {
        std::string text;                 // UTF-8
        std::vector<TokenRange> tokens;   // in text order, never overlapping
    };

    // None when the text, trimmed of white space, is not a JSON object or array.
    // `indentWidth` is the number of spaces per level.
    [[nodiscard]] static std::optional<Result> format(std::string_view text, std::size_t indentWidth);

    // The text as `format` reads it: Unicode white space and line breaks trimmed at both ends.
    [[nodiscard]] static std::string_view trimmed(std::string_view text);
};

} // namespace KelvorJSON
