/*
 * Converts text between UTF-8 and Unicode scalars, and tests, trims, splits and joins it. Trimming
 * decodes to scalars, so that a multi-byte space counts as one character, and then encodes back.
 * Splitting and joining work on the bytes as they stand.
 */
#include <TrevixKit/model/TextScan.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace TrevixKit::TextScan {

std::u32string scalars(std::string_view text)
{
    std::u32string result;
    result.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    while (offset < length) {
        UChar32 scalar;
        // The macro moves offset on by at least one byte, also for an ill-formed sequence, so the
        // loop ends.
        U8_NEXT_OR_FFFD(bytes, offset, length, scalar);
        result.push_back(static_cast<char32_t>(scalar));
    }
    return result;
}

std::string utf8(std::u32string_view scalars)
{
    std::string result;
    result.reserve(scalars.size());
    for (char32_t scalar : scalars) {
        uint8_t buffer[4];
        int32_t length = 0;
        UBool error = false;
        U8_APPEND(buffer, length, 4, static_cast<UChar32>(scalar), error);
        // Surrogates and values above U+10FFFF have no UTF-8 form; they become U+FFFD, whose three
        // bytes are written out here.
        if (error) {
            result += "\xEF\xBF\xBD";
            continue;
        }
        result.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    }
    return result;
}

bool isSpaceOrTab(char32_t scalar)
{
    // Unicode classes the tab as a control character, so it needs its own test.
    return scalar == U'\t' || u_charType(static_cast<UChar32>(scalar)) == U_SPACE_SEPARATOR;
}

bool isNumber(char32_t scalar)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_N_MASK) != 0;
}

bool isLetterOrNumber(char32_t scalar)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

std::string trimSpacesAndTabs(std::string_view text)
{
    // ASCII fast path for the common case: nothing to trim.
    auto asciiSpace = [](unsigned char c) { return c == ' ' || c == '\t'; };
    // A non-ASCII byte at either end may belong to a space such as U+00A0, so it takes the slow
    // path too. Ill-formed bytes come through unchanged here, while the slow path turns them into
    // U+FFFD.
    if (text.empty() || (!asciiSpace(text.front()) && !asciiSpace(text.back()) && static_cast<unsigned char>(text.front()) < 0x80
                         && static_cast<unsigned char>(text.back()) < 0x80))
        return std::string(text);
    auto all = scalars(text);
    std::size_t start = 0;
    std::size_t end = all.size();
    while (start < end && isSpaceOrTab(all[start]))
        ++start;
    while (end > start && isSpaceOrTab(all[end - 1]))
        --end;
    return utf8(std::u32string_view(all).substr(start, end - start));
}

std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        // The separator must not be empty, or start would never advance. "a&&b" split at "&" gives
        // "a", "" and "b"; an empty text gives one empty piece.
        auto found = text.find(separator, start);
        if (found == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator)
{
    std::string result;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        if (index)
            result += separator;
        result += pieces[index];
    }
    return result;
}

} // namespace TrevixKit::TextScan
