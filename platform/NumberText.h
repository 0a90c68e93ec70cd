#pragma once
#include <cstddef>
#include <string_view>

// Pieces for checking the grammar of ASCII number literals. Each takes the index to read from
// and gives the index just past what it read.
namespace KelvorPlatform::NumberText {

constexpr bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// Past an optional sign ("+" too when plusAllowed).
constexpr std::size_t skipSign(std::string_view text, std::size_t i, bool plusAllowed) noexcept
{
    if (i < text.size() && (text[i] == '-' || (plusAllowed && text[i] == '+')))
        ++i;
    return i;
}

// Past the run of digits at i (i itself when there is none).
constexpr std::size_t skipDigits(std::string_view text, std::size_t i) noexcept
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

// Past an exponent [eE][-+]?[0-9]+ at i; i itself when no "e" stands there; npos when the "e"
// has no digits.
constexpr std::size_t skipExponent(std::string_view text, std::size_t i) noexcept
{
    if (i >= text.size() || (text[i] != 'e' && text[i] != 'E'))
        return i;
    const std::size_t digits = skipSign(text, i + 1, true);
    const std::size_t end = skipDigits(text, digits);
    return end == digits ? std::string_view::npos : end;
}

} // namespace KelvorPlatform::NumberText
