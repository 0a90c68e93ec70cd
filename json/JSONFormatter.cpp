#include <json/JSONFormatter.h>

#include <json/JSONReader.h>

namespace KelvorJSON {

namespace {

// Length in bytes of the Unicode white space or line break at the start (or end) of text,
// 0 when there is none: ASCII space and controls 9 to 13, U+0085, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool isWhiteCodePoint(char32_t c)
{
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the code point starting at i (the text is known to be valid UTF-8 where it matters;
// a stray byte counts as itself and is never white).
char32_t decodeAt(std::string_view text, std::size_t i, std::size_t& length)
{
    const unsigned char b0 = static_cast<unsigned char>(text[i]);
    auto cont = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k]) & 0x3F); };
    if (b0 < 0x80) {
        length = 1;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0 && i + 1 < text.size()) {
        length = 2;
        return (static_cast<char32_t>(b0 & 0x1F) << 6) | cont(1);
    }
    if ((b0 & 0xF0) == 0xE0 && i + 2 < text.size()) {
        length = 3;
        return (static_cast<char32_t>(b0 & 0x0F) << 12) | (cont(1) << 6) | cont(2);
    }
    length = 1;
    return 0xFFFD;
}

// UTF-16 units of a UTF-8 text: one per code point, two for those outside the BMP.
std::size_t utf16Units(std::string_view text)
{
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

bool isLayoutSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::string_view JSONFormatter::trimmed(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t length = 1;
        if (!isWhiteCodePoint(decodeAt(text, start, length)))
            break;
        start += length;
    }
    std::size_t end = text.size();
    while (end > start) {
        // Step back to the start of the last code point.
        std::size_t begin = end - 1;
        while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80)
            --begin;
        std::size_t length = 1;
        if (!isWhiteCodePoint(decodeAt(text, begin, length)) || begin + length != end)
            break;
        end = begin;
    }
    return text.substr(start, end - start);
}

std::optional<JSONFormatter::Result> JSONFormatter::format(std::string_view input, std::size_t indentWidth)
{
    // 1-3. Only objects and arrays, and only valid JSON.
    const std::string_view text = trimmed(input);
    if (text.empty() || (text.front() != '{' && text.front() != '['))
        return std::nullopt;
    try {
        (void)JSONReader::read(text);
    } catch (const JSONReadError&) {
        return std::nullopt;
    }

    Result result;
    std::string& out = result.text;
    out.reserve(text.size() * 2);
    std::size_t outUnits = 0;   // UTF-16 length of out so far
    std::vector<bool> isObjectStack;
    std::size_t depth = 0;
    bool keyFlag = false;

    auto append = [&](std::string_view piece) {
        out += piece;
        outUnits += utf16Units(piece);
    };
    auto lineBreak = [&] {
        out += '\n';
        out.append(depth * indentWidth, ' ');
        outUnits += 1 + depth * indentWidth;
    };
    auto addToken = [&](std::string_view piece, Token kind) {
        const std::size_t location = outUnits;
        append(piece);
        result.tokens.push_back({{location, outUnits - location}, kind});
    };

    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '"') {
            std::size_t j = i + 1;
            while (j < n && text[j] != '"')
                j += text[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, n);
            addToken(text.substr(i, j - i), keyFlag ? Token::key : Token::string);
            i = j;
        } else if (c == '{' || c == '[') {
            const char closer = c == '{' ? '}' : ']';
            isObjectStack.push_back(c == '{');
            append(std::string_view(&c, 1));
            std::size_t j = i + 1;
            while (j < n && isLayoutSpace(text[j]))
                ++j;
            if (j < n && text[j] == closer) {
                append(std::string_view(&closer, 1));
                isObjectStack.pop_back();
                keyFlag = false;
                i = j + 1;
            } else {
                ++depth;
                lineBreak();
                keyFlag = c == '{';
                ++i;
            }
        } else if (isLayoutSpace(c)) {
            ++i;
        } else if (c == ',') {
            append(",");
            lineBreak();
            keyFlag = !isObjectStack.empty() && isObjectStack.back();
            ++i;
        } else if (c == ':') {
            append(": ");
            keyFlag = false;
            ++i;
        } else if (c == '}' || c == ']') {
            if (depth > 0)
                --depth;
            if (!isObjectStack.empty())
                isObjectStack.pop_back();
            lineBreak();
            append(std::string_view(&c, 1));
            keyFlag = false;
            ++i;
        } else {
            std::size_t j = i;
            while (j < n && !isLayoutSpace(text[j]) && text[j] != ',' && text[j] != ':' && text[j] != ']' &&
                   text[j] != '}')
                ++j;
            const bool number = (c >= '0' && c <= '9') || c == '-';
            addToken(text.substr(i, j - i), number ? Token::number : Token::literal);
            i = j;
        }
    }
    return result;
}

} // namespace KelvorJSON
