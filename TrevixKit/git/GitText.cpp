/*
 * Trims, splits and views git's text, decoding it only where single bytes are not enough.
 * splitDroppingEmpty() and view() return views into the caller's data, which must stay alive and
 * unchanged while they are used; trimmed() and lines() return copies.
 */
#include <TrevixKit/git/GitText.h>

#include <TrevixKit/model/TextScan.h>
#include <platform/NumberText.h>

#include <algorithm>
#include <charconv>

namespace TrevixKit::GitText {

std::string trimmed(std::string_view text)
{
    auto isBlank = [](char32_t c) {
        return TextScan::isSpaceOrTab(c) || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 || c == 0x2028
            || c == 0x2029;
    };
    // Most output is ASCII with a line feed at the end: trim bytes without decoding.
    std::size_t begin = 0, end = text.size();
    // A byte from 0x80 up stops the loop: it belongs to a longer character, and 0x85 may be the
    // middle of one, not a line break.
    while (begin < end && static_cast<unsigned char>(text[begin]) < 0x80 && isBlank(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) < 0x80 && isBlank(static_cast<unsigned char>(text[end - 1])))
        --end;
    text = text.substr(begin, end - begin);
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return std::string(text);
    // Wide breaks need whole characters: with U+2028 and a space before x, the byte loop stops at
    // once and this pass removes both.
    auto scalars = TextScan::scalars(text);
    std::size_t first = 0, last = scalars.size();
    while (first < last && isBlank(scalars[first]))
        ++first;
    while (last > first && isBlank(scalars[last - 1]))
        --last;
    return TextScan::utf8(std::u32string_view(scalars).substr(first, last - first));
}

std::optional<std::int64_t> decimal(std::string_view text)
{
    return KelvorPlatform::NumberText::decimalInteger(text);
}

std::vector<std::string_view> splitDroppingEmpty(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // After a closing separator start equals the size; that last piece is empty and dropped, so
    // "a,,b," gives "a" and "b".
    while (start <= text.size()) {
        const auto end = text.find(separator, start);
        const auto piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty())
            pieces.push_back(piece);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

std::vector<std::string> lines(std::string_view text)
{
    std::vector<std::string> result;
    // Only line feeds split, so a carriage return before one stays in the line.
    for (auto piece : splitDroppingEmpty(text, '\n'))
        result.emplace_back(piece);
    return result;
}

std::string_view view(const std::vector<std::uint8_t>& bytes)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace TrevixKit::GitText
