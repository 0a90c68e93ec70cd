/*
 * Decodes percent escapes strictly, giving no result when any part is bad, and builds a lenient
 * decoder for form fields on top of that.
 */
#include <platform/PercentEncoding.h>

#include <platform/Text.h>

#include <algorithm>

namespace KelvorPlatform {

std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        // Two characters must follow the "%": in "a%4" it stands at 1, and 1 + 2 reaches the size
        // 3.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexDigitValue(text[i + 1]);
        const int low = hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    if (!isValidUTF8(decoded))
        return std::nullopt;
    return decoded;
}

std::string formDecoded(std::string_view text)
{
    std::string plain(text);
    // Done before decoding, so that a "+" written as "%2B" survives.
    std::replace(plain.begin(), plain.end(), '+', ' ');
    if (auto decoded = percentDecoded(plain))
        return std::move(*decoded);
    return plain;
}

} // namespace KelvorPlatform
