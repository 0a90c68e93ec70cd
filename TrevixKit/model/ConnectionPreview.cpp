// The one-line preview of a saved message.
#include <TrevixKit/model/Connection.h>

#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

namespace {

// The length of the line break starting at `at`, or 0: LF, VT, FF, CR (with a following LF),
// NEL (U+0085), LINE SEPARATOR (U+2028) and PARAGRAPH SEPARATOR (U+2029), in UTF-8.
std::size_t breakLength(std::string_view text, std::size_t at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '\n' || c == '\v' || c == '\f')
        return 1;
    if (c == '\r')
        return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85)
        return 2;
    if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80) {
        const auto third = static_cast<unsigned char>(text[at + 2]);
        if (third == 0xA8 || third == 0xA9)
            return 3;
    }
    return 0;
}

std::string_view trimmedBlanks(std::string_view piece)
{
    const auto first = piece.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = piece.find_last_not_of(" \t");
    return piece.substr(first, last - first + 1);
}

// Splits at every line break, drops the empty pieces, trims spaces and tabs from each piece
// (a piece of blanks only becomes empty but still takes its place) and joins with a space.
std::string flattened(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (const auto length = breakLength(text, at)) {
            if (at > start)
                pieces.push_back(text.substr(start, at - start));
            at += length;
            start = at;
        } else {
            ++at;
        }
    }
    if (start < text.size())
        pieces.push_back(text.substr(start));
    std::string line;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        if (index > 0)
            line += ' ';
        line += trimmedBlanks(pieces[index]);
    }
    return line;
}

} // namespace

std::string ConnectionMessage::previewLine() const
{
    static constexpr std::string_view separator = " \u00B7 ";
    if (event) {
        std::string line = *event;
        for (const auto& argument : args) {
            if (argument.text.empty())
                continue;
            line += separator;
            line += flattened(argument.text);
        }
        return line;
    }
    std::string line = flattened(text);
    if (topic && !topic->empty())
        return line.empty() ? *topic : *topic + std::string(separator) + line;
    return line;
}

} // namespace TrevixKit
