/*
 * Writes JSON string literals through the JSON module, and builds JSON Pointers token by token
 * with the escaping they need.
 */
#include <Davazure/JSONStrings.h>

#include <json/JSONSource.h>

namespace Davazure {

void appendJSONString(std::string_view text, std::string& buffer)
{
    KelvorJSON::JSONSource::appendQuoted(buffer, text);
}

bool needsPointerEscape(std::string_view text)
{
    return text.find_first_of("/~") != std::string_view::npos;
}

std::string escapePointerToken(std::string_view token)
{
    if (!needsPointerEscape(token))
        return std::string(token);
    std::string escaped;
    escaped.reserve(token.size() + 4);
    // One pass over the source, so the "~" of an added "~1" is not escaped again: "a/b~c" becomes
    // "a~1b~0c".
    for (char c : token) {
        if (c == '~')
            escaped.append("~0");
        else if (c == '/')
            escaped.append("~1");
        else
            escaped.push_back(c);
    }
    return escaped;
}

// An empty token still adds its "/", so it stays distinct from no token.
std::string extendPointer(std::string_view pointer, std::string_view token)
{
    std::string result;
    result.reserve(pointer.size() + token.size() + 1);
    result.append(pointer);
    result.push_back('/');
    // Most tokens need no escape: appended as they are, without a copy in between.
    if (needsPointerEscape(token))
        result.append(escapePointerToken(token));
    else
        result.append(token);
    return result;
}

} // namespace Davazure
