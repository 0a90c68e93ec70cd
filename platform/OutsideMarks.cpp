#include <platform/OutsideMarks.h>
#include <platform/BidiIsolation.h>
#include <platform/UTF8Scalars.h>

#include <cstdio>

namespace KelvorPlatform {

bool isInvisible(char32_t c)
{
    if (c == U'\t' || c == U'\n')
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F)   // C0 and C1 controls
        || c == 0xAD                                // soft hyphen
        || c == 0x34F                               // combining grapheme joiner
        || c == 0x61C                               // Arabic letter mark
        || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0   // Hangul fillers
        || c == 0x17B4 || c == 0x17B5 || c == 0x180E
        || (c >= 0x200B && c <= 0x200F)             // zero-width space, joiners, LRM, RLM
        || c == 0x2028 || c == 0x2029               // line and paragraph separators
        || (c >= 0x202A && c <= 0x202E)             // embeddings and overrides
        || (c >= 0x2060 && c <= 0x206F)             // word joiner, invisible operators, isolates
        || c == 0xFEFF                              // zero-width no-break space
        || (c >= 0xFFF9 && c <= 0xFFFB)             // interlinear annotation
        || (c >= 0xE0000 && c <= 0xE007F);          // tags
}

void appendMark(std::string& out, char32_t c)
{
    char escape[16];
    if (c > 0xFFFF)
        std::snprintf(escape, sizeof escape, "\\u{%X}", static_cast<unsigned>(c));
    else
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
    out += escape;
}

std::string markedText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = nextScalar(text, at);
        if (isInvisible(c)) {
            appendMark(out, c);
        } else {
            appendScalar(out, c);
        }
    }
    return out;
}

std::string markedName(std::string_view text)
{
    return bidiIsolated(markedText(text));
}

} // namespace KelvorPlatform
