/*
 * Cuts texts at a separator and decodes the end of a JSON pointer. The searching is done in
 * splitAll; pieces copies its views into owned strings, and lastPointerComponent walks them for
 * the last token. Views handed out by splitAll and trimmedSpaces point into the caller's text,
 * which must outlive them.
 */
#include <Davazure/TextPieces.h>

namespace Davazure {

std::vector<std::string_view> splitAll(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (true) {
        // An empty separator would match at start and advance by nothing, without end, so it gives
        // the whole text as one piece.
        const auto end = separator.empty() ? std::string_view::npos : text.find(separator, start);
        result.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return result;
        // For "a," start becomes 2, the size of the text, where substr still works and gives the
        // last, empty piece.
        start = end + separator.size();
    }
}

std::vector<std::string> pieces(std::string_view text, std::string_view separator)
{
    std::vector<std::string> result;
    if (text.empty())
        return result;
    for (const auto piece : splitAll(text, separator))
        result.emplace_back(piece);
    return result;
}

std::string_view trimmedSpaces(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::optional<std::string> lastPointerComponent(std::string_view pointer)
{
    std::string_view last;
    for (const auto token : splitAll(pointer, "/")) {
        // Later tokens overwrite earlier ones, so "/a/b/" gives "b".
        if (!token.empty())
            last = token;
    }
    if (last.empty())
        return std::nullopt;
    std::string name;
    name.reserve(last.size());
    // "~1" first, then "~0": so "~01" stays "~1".
    for (std::size_t i = 0; i < last.size(); ++i) {
        if (last[i] == '~' && i + 1 < last.size() && last[i + 1] == '1') {
            name.push_back('/');
            ++i;
        } else {
            name.push_back(last[i]);
        }
    }
    std::string result;
    result.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '~' && i + 1 < name.size() && name[i + 1] == '0') {
            result.push_back('~');
            ++i;
        } else {
            result.push_back(name[i]);
        }
    }
    return result;
}

} // namespace Davazure
