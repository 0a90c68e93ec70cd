#include <Davazure/JSONStrings.h>

namespace Davazure {

void appendJSONString(std::string_view text, std::string& buffer)
{
    static constexpr char hex[] = "0123456789abcdef";
    buffer.reserve(buffer.size() + text.size() + 2);
    buffer.push_back('"');
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        buffer.append(text.substr(runStart, i - runStart));
        runStart = i + 1;
        switch (byte) {
        case '"': buffer.append("\\\""); break;
        case '\\': buffer.append("\\\\"); break;
        case 0x08: buffer.append("\\b"); break;
        case 0x09: buffer.append("\\t"); break;
        case 0x0A: buffer.append("\\n"); break;
        case 0x0C: buffer.append("\\f"); break;
        case 0x0D: buffer.append("\\r"); break;
        default:
            buffer.append("\\u00");
            buffer.push_back(hex[byte >> 4]);
            buffer.push_back(hex[byte & 0xF]);
        }
    }
    buffer.append(text.substr(runStart));
    buffer.push_back('"');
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

std::string extendPointer(std::string_view pointer, std::string_view token)
{
    std::string result;
    result.reserve(pointer.size() + token.size() + 1);
    result.append(pointer);
    result.push_back('/');
    result.append(escapePointerToken(token));
    return result;
}

} // namespace Davazure
