#include <platform/BidiIsolation.h>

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

// The next code point of UTF-8 text; U+FFFD for a byte that starts no valid sequence.
char32_t next(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return 0xFFFD;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return 0xFFFD;
    }
    at += length;
    return c;
}

void append(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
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
        append(out, firstStrongIsolate);
    for (char32_t c : paragraph)
        append(out, c);
    for (int i = 0; i <= depth; ++i)
        append(out, popDirectionalIsolate);
}

} // namespace

std::string bidiIsolated(std::string_view text)
{
    bool needed = false;
    for (std::size_t at = 0; at < text.size() && !needed;)
        needed = reorders(next(text, at));
    if (!needed)
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 6);
    std::u32string paragraph;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = next(text, at);
        if (paragraphBreak(c)) {
            if (!paragraph.empty())
                appendIsolated(out, paragraph);
            paragraph.clear();
            append(out, c);
        } else {
            paragraph += c;
        }
    }
    if (!paragraph.empty())
        appendIsolated(out, paragraph);
    return out;
}

} // namespace KelvorPlatform
