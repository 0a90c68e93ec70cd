#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace KelvorPlatform {

// The value of one hexadecimal digit (either case), or -1 for any other character.
constexpr int hexDigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%XX" escapes decoded (a "+" stays a "+"); none when an escape is malformed or the
// result is not UTF-8.
std::optional<std::string> percentDecoded(std::string_view text);

} // namespace KelvorPlatform
