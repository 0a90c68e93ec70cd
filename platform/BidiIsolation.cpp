#include <platform/BidiIsolation.h>
#include <platform/UTF8Scalars.h>

namespace KelvorPlatform {
namespace {

constexpr char32_t firstStrongIsolate = 0x2068;
constexpr char32_t popDirectionalIsolate = 0x2069;

// A character that can change the order of what is drawn around it: right-to-left letters
// (and the Arabic digits and marks among them) and the bidi controls. Text without any keeps
// left to right in a left-to-right window, whatever follows it.
bool reorders(char32_t c)
{
    return (c >= 0x0590 && c <= 0x08FF)           // Hebrew, Arabic, Syriac, Thaana, N'Ko, …
        || (c >= 0xFB1D && c <= 0xFDFF)           // Hebrew and Arabic presentation forms
        || (c >= 0xFE70 && c <= 0xFEFF)
        || (c >= 0x10800 && c <= 0x10FFF)         // right-to-left scripts of the SMP
        || (c >= 0x1E800 && c <= 0x1EFFF)
        || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Ends a paragraph for the bidi algorithm: an isolate never reaches past it.
bool paragraphBreak(char32_t c)
{
    return c == U'\n' || c == U'\r' || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2029;
}

// One paragraph wrapped: the isolates it closes without opening get openers in front, the
// ones it leaves open get closers behind, so the outer pair holds whatever it contains.
void appendIsolated(std::string& out, const std::u32string& paragraph)
{
    int depth = 0;
    int unopened = 0;
    for (char32_t c : paragraph) {
        if (c >= 0x2066 && c <= 0x2068) {
            ++depth;
        } else if (c == popDirectionalIsolate) {
            if (depth > 0)
                --depth;
            else
                ++unopened;
        }
    }
    for (int i = 0; i <= unopened; ++i)
        appendScalar(out, firstStrongIsolate);
    for (char32_t c : paragraph)
        appendScalar(out, c);
    for (int i = 0; i <= depth; ++i)
        appendScalar(out, popDirectionalIsolate);
}

} // namespace

std::string bidiIsolated(std::string_view text)
{
    bool needed = false;
    for (std::size_t at = 0; at < text.size() && !needed;)
        needed = reorders(nextScalar(text, at));
    if (!needed)
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 6);
    std::u32string paragraph;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = nextScalar(text, at);
        if (paragraphBreak(c)) {
            if (!paragraph.empty())
                appendIsolated(out, paragraph);
            paragraph.clear();
            appendScalar(out, c);
        } else {
            paragraph += c;
        }
    }
    if (!paragraph.empty())
        appendIsolated(out, paragraph);
    return out;
}

} // namespace KelvorPlatform
