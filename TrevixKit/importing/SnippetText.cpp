/*
 * Turns raw values into literals of the languages that snippets are written in, escaping whatever
 * the target would read as syntax. The functions share no state and can be called in any order.
 * JSON quoting is left to JSONSource, and pythonDict relies on it for both names and values. The
 * Swift writer walks Unicode scalars because it must spell out control characters; the shell and
 * curl writers go byte by byte, which is enough since the ASCII characters they look for never
 * occur inside a multi-byte UTF-8 sequence.
 */
#include <TrevixKit/importing/SnippetText.h>

#include <TrevixKit/model/JSONSource.h>
#include <TrevixKit/model/TextScan.h>
#include <platform/PercentEncoding.h>

#include <cstdio>

namespace TrevixKit {

std::string jsonStringLiteral(std::string_view text)
{
    return JSONSource::quote(text);
}

std::string swiftStringLiteral(std::string_view text)
{
    std::string result = "\"";
    for (char32_t c : TextScan::scalars(text)) {
        switch (c) {
        case U'\t':
            result += "\\t";
            break;
        case U'\n':
            result += "\\n";
            break;
        case U'\r':
            result += "\\r";
            break;
        case U'"':
            result += "\\\"";
            break;
        case U'\\':
            result += "\\\\";
            break;
        default:
            if (c < 0x20) {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
                result += buffer;
            } else
                result += TextScan::utf8(std::u32string(1, c));
        }
    }
    return result + "\"";
}

std::string pythonDict(const std::vector<HTTPHeader>& pairs)
{
    if (pairs.empty())
        return "{}";
    std::string result = "{\n";
    // The comma goes before each pair but the first, so the last line has none.
    for (std::size_t i = 0; i < pairs.size(); ++i)
        result += (i ? ",\n" : "") + std::string("  ") + jsonStringLiteral(pairs[i].name) + ": " + jsonStringLiteral(pairs[i].value);
    return result + "\n}";
}

std::string shellQuoted(std::string_view text)
{
    std::string result = "'";
    for (char c : text) {
        // A shell has no escape inside single quotes, so the quoting is closed, an escaped quote
        // added and the quoting reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            result += "'\\''";
        else
            result += c;
    }
    return result + "'";
}

std::string curlFormQuoted(std::string_view text)
{
    std::string result = "\"";
    for (char c : text) {
        if (c == '\\')
            result += "\\\\";
        else if (c == '"')
            result += "\\\"";
        else
            result += c;
    }
    return result + "\"";
}

std::string curlFormName(std::string_view name)
{
    std::string result;
    for (char c : name) {
        if (c == '=')
            result += "%3D";
        else
            result += c;
    }
    return result;
}

std::string urlEncoded(std::string_view text)
{
    return KelvorPlatform::percentEncoded(text, KelvorPlatform::isUnreservedURLByte);
}

} // namespace TrevixKit
