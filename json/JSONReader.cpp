#include <json/JSONReader.h>

#include <json/JSONTextCompare.h>
#include <json/JSONUTF8.h>
#include <platform/PercentEncoding.h>
#include <platform/Translate.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace KelvorJSON {

JSONReadError::JSONReadError(Kind kind, std::size_t offset, std::size_t line, std::size_t column)
    : m_kind(kind)
    , m_offset(offset)
    , m_line(line)
    , m_column(column)
{
}

std::string JSONReadError::description() const
{
    using KelvorPlatform::tr;
    std::string reason;
    switch (m_kind) {
    case Kind::empty:
        return tr("The text is empty where JSON was expected.");
    case Kind::unexpectedEnd:
        reason = tr("the text ends too early");
        break;
    case Kind::unexpectedCharacter:
        reason = tr("unexpected character");
        break;
    case Kind::invalidNumber:
        reason = tr("invalid number");
        break;
    case Kind::numberOutOfRange:
        reason = tr("number too large");
        break;
    case Kind::invalidEscape:
        reason = tr("invalid escape sequence");
        break;
    case Kind::invalidUnicode:
        reason = tr("invalid Unicode text");
        break;
    case Kind::controlCharacter:
        reason = tr("control character inside a string");
        break;
    case Kind::tooDeep:
        reason = tr("nested too deeply");
        break;
    case Kind::trailingText:
        reason = tr("unexpected text after the JSON value");
        break;
    }
    std::string sentence = tr("The JSON isn’t valid at line {line}, column {column}: {reason}.");
    auto put = [&](std::string_view token, const std::string& value) {
        if (auto at = sentence.find(token); at != std::string::npos)
            sentence.replace(at, token.size(), value);
    };
    put("{line}", std::to_string(m_line));
    put("{column}", std::to_string(m_column));
    put("{reason}", reason);
    return sentence;
}

namespace {

using Kind = JSONReadError::Kind;

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text), m_end(text.size()) {}

    JSONValue readDocument()
    {
        if (m_text.size() >= 3 && std::memcmp(m_text.data(), "\xEF\xBB\xBF", 3) == 0)
            m_pos = 3;
        skipWhitespace();
        if (m_pos == m_end)
            fail(Kind::empty, m_pos);
        JSONValue value = readValue(0);
        skipWhitespace();
        if (m_pos != m_end)
            fail(Kind::trailingText, m_pos);
        return value;
    }

private:
    [[noreturn]] void fail(Kind kind, std::size_t offset) const
    {
        std::size_t line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < offset && i < m_end; ++i) {
            if (m_text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        throw JSONReadError(kind, offset, line, offset - lineStart + 1);
    }

    void skipWhitespace()
    {
        while (m_pos < m_end) {
            char c = m_text[m_pos];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                return;
            ++m_pos;
        }
    }

    void expectLiteral(std::string_view literal)
    {
        for (char expected : literal) {
            if (m_pos == m_end)
                fail(Kind::unexpectedEnd, m_pos);
            if (m_text[m_pos] != expected)
                fail(Kind::unexpectedCharacter, m_pos);
            ++m_pos;
        }
    }

    JSONValue readValue(std::size_t depth)
    {
        if (m_pos == m_end)
            fail(Kind::unexpectedEnd, m_pos);
        switch (m_text[m_pos]) {
        case '{':
            return readObject(depth + 1);
        case '[':
            return readArray(depth + 1);
        case '"':
            return JSONValue(readString());
        case 't':
            expectLiteral("true");
            return JSONValue(true);
        case 'f':
            expectLiteral("false");
            return JSONValue(false);
        case 'n':
            expectLiteral("null");
            return JSONValue();
        default: {
            const std::size_t start = m_pos;
            readNumber();
            return JSONValue::numberLiteral(std::string(m_text.substr(start, m_pos - start)));
        }
        }
    }

    JSONValue readArray(std::size_t depth)
    {
        if (depth > JSONReader::maxDepth)
            fail(Kind::tooDeep, m_pos);
        ++m_pos;
        JSONArray elements;
        skipWhitespace();
        if (m_pos < m_end && m_text[m_pos] == ']') {
            ++m_pos;
            return JSONValue(std::move(elements));
        }
        while (true) {
            skipWhitespace();
            elements.push_back(readValue(depth));
            skipWhitespace();
            if (m_pos == m_end)
                fail(Kind::unexpectedEnd, m_pos);
            char c = m_text[m_pos++];
            if (c == ']')
                return JSONValue(std::move(elements));
            if (c != ',')
                fail(Kind::unexpectedCharacter, m_pos - 1);
        }
    }

    JSONValue readObject(std::size_t depth)
    {
        if (depth > JSONReader::maxDepth)
            fail(Kind::tooDeep, m_pos);
        ++m_pos;
        std::vector<std::pair<std::string, JSONValue>> members;
        skipWhitespace();
        if (m_pos < m_end && m_text[m_pos] == '}') {
            ++m_pos;
            return JSONValue(JSONObject());
        }
        while (true) {
            skipWhitespace();
            if (m_pos == m_end)
                fail(Kind::unexpectedEnd, m_pos);
            if (m_text[m_pos] != '"')
                fail(Kind::unexpectedCharacter, m_pos);
            std::string key = readString();
            skipWhitespace();
            if (m_pos == m_end)
                fail(Kind::unexpectedEnd, m_pos);
            if (m_text[m_pos] != ':')
                fail(Kind::unexpectedCharacter, m_pos);
            ++m_pos;
            skipWhitespace();
            JSONValue value = readValue(depth);
            members.emplace_back(std::move(key), std::move(value));
            skipWhitespace();
            if (m_pos == m_end)
                fail(Kind::unexpectedEnd, m_pos);
            char c = m_text[m_pos++];
            if (c == '}')
                break;
            if (c != ',')
                fail(Kind::unexpectedCharacter, m_pos - 1);
        }
        return JSONValue(JSONObject::fromMembers(std::move(members)));
    }

    unsigned readHex4()
    {
        if (m_end - m_pos < 4)
            fail(m_pos == m_end ? Kind::unexpectedEnd : Kind::invalidEscape, m_pos);
        unsigned value = 0;
        for (int k = 0; k < 4; ++k) {
            const int digit = KelvorPlatform::hexDigitValue(m_text[m_pos + k]);
            if (digit < 0)
                fail(Kind::invalidEscape, m_pos + k);
            value = value * 16 + static_cast<unsigned>(digit);
        }
        m_pos += 4;
        return value;
    }

    std::string readString()
    {
        ++m_pos;   // the opening quotation mark
        std::string out;
        std::size_t runStart = m_pos;
        while (true) {
            if (m_pos == m_end)
                fail(Kind::unexpectedEnd, m_pos);
            unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
            if (c == '"') {
                out.append(m_text.data() + runStart, m_pos - runStart);
                ++m_pos;
                return out;
            }
            if (c < 0x20)
                fail(Kind::controlCharacter, m_pos);
            if (c >= 0x80) {
                std::size_t length = jsonutf8::sequenceLength(m_text, m_pos);
                if (!length)
                    fail(Kind::invalidUnicode, m_pos);
                m_pos += length;
                continue;
            }
            if (c != '\\') {
                ++m_pos;
                continue;
            }
            out.append(m_text.data() + runStart, m_pos - runStart);
            std::size_t escapeStart = m_pos;
            ++m_pos;
            if (m_pos == m_end)
                fail(Kind::unexpectedEnd, m_pos);
            char letter = m_text[m_pos++];
            switch (letter) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned unit = readHex4();
                std::uint32_t codePoint = unit;
                if (unit >= 0xDC00 && unit <= 0xDFFF)
                    fail(Kind::invalidUnicode, escapeStart);
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (m_end - m_pos < 2 || m_text[m_pos] != '\\' || m_text[m_pos + 1] != 'u')
                        fail(Kind::invalidUnicode, escapeStart);
                    m_pos += 2;
                    unsigned low = readHex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail(Kind::invalidUnicode, escapeStart);
                    codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                jsonutf8::appendCodePoint(out, codePoint);
                break;
            }
            default:
                fail(Kind::invalidEscape, escapeStart);
            }
            runStart = m_pos;
        }
    }

    double readNumber()
    {
        const std::size_t start = m_pos;
        auto digitAt = [&](std::size_t i) { return i < m_end && m_text[i] >= '0' && m_text[i] <= '9'; };
        std::size_t i = m_pos;
        if (i < m_end && m_text[i] == '-')
            ++i;
        if (!digitAt(i))
            fail(i == start ? Kind::unexpectedCharacter : (i == m_end ? Kind::unexpectedEnd : Kind::invalidNumber), i);
        // Decimal exponent of the leading significant digit, to tell underflow from overflow.
        long leadExponent = 0;
        bool seenNonZero = false;
        if (m_text[i] == '0') {
            ++i;
        } else {
            while (digitAt(i)) {
                seenNonZero = true;
                ++leadExponent;
                ++i;
            }
            --leadExponent;
        }
        if (i < m_end && m_text[i] == '.') {
            ++i;
            if (!digitAt(i))
                fail(i == m_end ? Kind::unexpectedEnd : Kind::invalidNumber, i);
            long position = -1;
            while (digitAt(i)) {
                if (!seenNonZero && m_text[i] != '0') {
                    seenNonZero = true;
                    leadExponent = position;
                }
                --position;
                ++i;
            }
        }
        long exponent = 0;
        if (i < m_end && (m_text[i] == 'e' || m_text[i] == 'E')) {
            ++i;
            bool negative = false;
            if (i < m_end && (m_text[i] == '+' || m_text[i] == '-')) {
                negative = m_text[i] == '-';
                ++i;
            }
            if (!digitAt(i))
                fail(i == m_end ? Kind::unexpectedEnd : Kind::invalidNumber, i);
            while (digitAt(i)) {
                if (exponent < 100000)
                    exponent = exponent * 10 + (m_text[i] - '0');
                ++i;
            }
            if (negative)
                exponent = -exponent;
        }
        m_pos = i;
        double value = 0;
        auto result = std::from_chars(m_text.data() + start, m_text.data() + i, value);
        if (result.ec == std::errc::result_out_of_range) {
            // Too small to tell from zero reads as zero; too large is refused.
            if (seenNonZero && leadExponent + exponent >= 0)
                fail(Kind::numberOutOfRange, start);
            return m_text[start] == '-' ? -0.0 : 0.0;
        }
        if (result.ec != std::errc() || result.ptr != m_text.data() + i)
            fail(Kind::invalidNumber, start);
        return value;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_end;
};

} // namespace

JSONValue JSONReader::read(std::string_view text)
{
    return Reader(text).readDocument();
}

JSONValue JSONReader::read(const std::vector<std::uint8_t>& bytes)
{
    return read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace KelvorJSON
