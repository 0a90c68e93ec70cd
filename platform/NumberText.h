#pragma once
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

// A whole decimal number with one optional sign ("+" or "-") and nothing else around it; none
// when the text is anything else or the number does not fit.
inline std::optional<std::int64_t> decimalInteger(std::string_view text)
{
    // from_chars takes a "-" but no "+", and reports overflow.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-'))
            return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace KelvorPlatform::NumberText

namespace KelvorPlatform {

// A double as users read it in messages and samples: a whole value below 10^15 in magnitude as
// plain decimal digits ("3", "-2", minus zero as "0"); anything else in the shortest form that
// reads back as the same double ("2.5", "1e+15", "inf", "nan").
std::string numberText(double value);

} // namespace KelvorPlatform
