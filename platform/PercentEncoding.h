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

// The unreserved characters of a URL: ASCII letters and digits and "-._~".
constexpr bool isUnreservedURLByte(unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
        || c == '~';
}

// Appends "%XX" for one byte, with upper-case digits.
inline void appendPercentEscape(std::string& out, unsigned char byte)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out += '%';
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

// `text` with every byte for which keep(byte) is false written as "%XX".
template<class Keep>
std::string percentEncoded(std::string_view text, Keep keep)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (keep(byte))
            out += c;
        else
            appendPercentEscape(out, byte);
    }
    return out;
}

// "%XX" escapes decoded (a "+" stays a "+"); none when an escape is malformed or the
// result is not UTF-8.
std::optional<std::string> percentDecoded(std::string_view text);

// A form-encoded piece (a query pair's name or value): "+" as a space, then percent escapes;
// the text with only "+" replaced when an escape is bad.
std::string formDecoded(std::string_view text);

} // namespace KelvorPlatform
