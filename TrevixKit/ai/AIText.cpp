/*
 * Trims white space without copying, so the result points into the caller's text, and wraps names
 * in typographic quotation marks.
 */
#include <TrevixKit/ai/AIText.h>

#include <platform/PercentEncoding.h>

#include <algorithm>

namespace TrevixKit::AIText {

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view space = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(space);
    // Empty or blank text ends here.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

std::string quotedName(std::string_view name)
{
    return "\u201C" + std::string(name) + "\u201D";
}

} // namespace TrevixKit::AIText
