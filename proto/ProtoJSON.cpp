#include <proto/ProtoJSON.h>

#include <proto/Texts.h>
#include <proto/Utf8.h>

#include <platform/BracketedList.h>
#include <platform/PercentEncoding.h>
#include <platform/Translate.h>

namespace TrevixProto {

using KelvorPlatform::tr;

ProtoJSON ProtoJSON::boolean(bool value)
{
    ProtoJSON json;
    json.m_value = value;
    return json;
}

ProtoJSON ProtoJSON::number(std::string text)
{
    ProtoJSON json;
    json.m_value = Number{std::move(text)};
    return json;
}

ProtoJSON ProtoJSON::string(std::string value)
{
    ProtoJSON json;
    json.m_value = std::move(value);
    return json;
}

ProtoJSON ProtoJSON::array() { return array(Array{}); }
ProtoJSON ProtoJSON::object() { return object(Object{}); }

ProtoJSON ProtoJSON::array(Array elements)
{
    ProtoJSON json;
    json.m_value = std::move(elements);
    return json;
}

ProtoJSON ProtoJSON::object(Object members)
{
    ProtoJSON json;
    json.m_value = std::move(members);
    return json;
}

bool ProtoJSON::operator==(const ProtoJSON& other) const { return m_value == other.m_value; }

std::string ProtoJSONSyntaxError::description() const
{
    return trFormat("The JSON isn’t valid: %1 (line %2, column %3).",
                    {reason, std::to_string(line), std::to_string(column)});
}

namespace {

class Parser {
public:
    Parser(std::string_view text, int maxDepth)
        : m_data(reinterpret_cast<const std::uint8_t*>(text.data()))
        , m_size(text.size())
        , m_maxDepth(maxDepth)
    {
    }

    ProtoJSON parseDocument()
    {
        skipWhitespace();
        ProtoJSON value = parseValue(0);
        skipWhitespace();
        if (m_pos < m_size)
            fail(m_pos, tr("unexpected text after the end"));
        return value;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    int m_maxDepth;
    std::size_t m_pos = 0;

    [[noreturn]] void fail(std::size_t position, std::string reason) const
    {
        if (position > m_size)
            position = m_size;
        int line = 1;
        int column = 1;
        for (std::size_t i = 0; i < position; ++i) {
            const std::uint8_t b = m_data[i];
            if (b == '\n') {
                ++line;
                column = 1;
            } else if ((b & 0xC0) != 0x80) {
                ++column;
            }
        }
        throw ProtoJSONSyntaxError(line, column, std::move(reason));
    }

    void skipWhitespace()
    {
        while (m_pos < m_size) {
            const std::uint8_t b = m_data[m_pos];
            if (b != ' ' && b != '\t' && b != '\n' && b != '\r')
                break;
            ++m_pos;
        }
    }

    ProtoJSON parseValue(int depth)
    {
        if (depth >= m_maxDepth)
            fail(m_pos, tr("nested too deep"));
        if (m_pos >= m_size)
            fail(m_size, tr("it ends too early"));
        const std::uint8_t b = m_data[m_pos];
        switch (b) {
        case '"':
            return ProtoJSON::string(parseString());
        case '[':
            return parseArray(depth);
        case '{':
            return parseObject(depth);
        case 't':
            return parseLiteral("true", ProtoJSON::boolean(true));
        case 'f':
            return parseLiteral("false", ProtoJSON::boolean(false));
        case 'n':
            return parseLiteral("null", ProtoJSON::null());
        default:
            if (b == '-' || (b >= '0' && b <= '9'))
                return parseNumber();
            fail(m_pos, tr("unexpected character"));
        }
    }

    ProtoJSON parseLiteral(std::string_view literal, ProtoJSON value)
    {
        if (m_size - m_pos < literal.size()
            || std::string_view(reinterpret_cast<const char*>(m_data + m_pos), literal.size()) != literal)
            fail(m_pos, tr("unexpected character"));
        m_pos += literal.size();
        return value;
    }

    bool isDigit(std::size_t i) const { return i < m_size && m_data[i] >= '0' && m_data[i] <= '9'; }

    ProtoJSON parseNumber()
    {
        const std::size_t start = m_pos;
        if (m_data[m_pos] == '-')
            ++m_pos;
        if (!isDigit(m_pos))
            fail(m_pos, tr("expected a digit"));
        const bool leadingZero = m_data[m_pos] == '0';
        const std::size_t digitsStart = m_pos;
        while (isDigit(m_pos))
            ++m_pos;
        if (leadingZero && m_pos - digitsStart > 1)
            fail(m_pos, tr("a number can’t start with 0"));
        if (m_pos < m_size && m_data[m_pos] == '.') {
            ++m_pos;
            if (!isDigit(m_pos))
                fail(m_pos, tr("expected a digit after “.”"));
            while (isDigit(m_pos))
                ++m_pos;
        }
        if (m_pos < m_size && (m_data[m_pos] == 'e' || m_data[m_pos] == 'E')) {
            ++m_pos;
            if (m_pos < m_size && (m_data[m_pos] == '+' || m_data[m_pos] == '-'))
                ++m_pos;
            if (!isDigit(m_pos))
                fail(m_pos, tr("expected a digit in the exponent"));
            while (isDigit(m_pos))
                ++m_pos;
        }
        return ProtoJSON::number(std::string(reinterpret_cast<const char*>(m_data + start), m_pos - start));
    }

    int hexValue(std::size_t i) const
    {
        if (i >= m_size)
            return -1;
        return KelvorPlatform::hexDigitValue(static_cast<char>(m_data[i]));
    }

    // Reads four hex digits at m_pos; fails with the \u reason at the first expected digit.
    char32_t readHex4()
    {
        char32_t value = 0;
        for (int k = 0; k < 4; ++k) {
            const int digit = hexValue(m_pos + k);
            if (digit < 0)
                fail(m_pos, tr("an invalid \\u escape"));
            value = value * 16 + static_cast<char32_t>(digit);
        }
        m_pos += 4;
        return value;
    }

    void appendRun(std::size_t runStart, std::size_t runEnd, std::string& out)
    {
        if (runEnd == runStart)
            return;
        if (!isValidUtf8(m_data + runStart, runEnd - runStart))
            fail(runEnd, tr("the text isn’t valid UTF-8"));
        out.append(reinterpret_cast<const char*>(m_data + runStart), runEnd - runStart);
    }

    // After the opening quote.
    std::string parseString()
    {
        ++m_pos;   // the opening quote
        std::string out;
        std::size_t runStart = m_pos;
        while (true) {
            if (m_pos >= m_size)
                fail(m_size, tr("a string isn’t closed"));
            const std::uint8_t b = m_data[m_pos];
            if (b == '"') {
                appendRun(runStart, m_pos, out);
                ++m_pos;
                return out;
            }
            if (b < 0x20)
                fail(m_pos, tr("a control character must be escaped"));
            if (b != '\\') {
                ++m_pos;
                continue;
            }
            appendRun(runStart, m_pos, out);
            ++m_pos;
            if (m_pos >= m_size)
                fail(m_size, tr("a string isn’t closed"));
            const std::uint8_t e = m_data[m_pos];
            switch (e) {
            case '"': out.push_back('"'); ++m_pos; break;
            case '\\': out.push_back('\\'); ++m_pos; break;
            case '/': out.push_back('/'); ++m_pos; break;
            case 'b': out.push_back('\b'); ++m_pos; break;
            case 'f': out.push_back('\f'); ++m_pos; break;
            case 'n': out.push_back('\n'); ++m_pos; break;
            case 'r': out.push_back('\r'); ++m_pos; break;
            case 't': out.push_back('\t'); ++m_pos; break;
            case 'u': {
                ++m_pos;
                const char32_t unit = readHex4();
                if (unit >= 0xDC00 && unit <= 0xDFFF)
                    fail(m_pos, tr("a lone surrogate in \\u"));
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (m_pos + 1 < m_size && m_data[m_pos] == '\\' && m_data[m_pos + 1] == 'u') {
                        m_pos += 2;
                        const char32_t low = readHex4();
                        if (low < 0xDC00 || low > 0xDFFF)
                            fail(m_pos, tr("a lone surrogate in \\u"));
                        appendUtf8(0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00), out);
                    } else {
                        fail(m_pos, tr("a lone surrogate in \\u"));
                    }
                } else {
                    appendUtf8(unit, out);
                }
                break;
            }
            default:
                fail(m_pos, tr("an invalid escape"));
            }
            runStart = m_pos;
        }
    }

    ProtoJSON parseArray(int depth)
    {
        ++m_pos;
        skipWhitespace();
        ProtoJSON::Array elements;
        if (m_pos < m_size && m_data[m_pos] == ']') {
            ++m_pos;
            return ProtoJSON::array(std::move(elements));
        }
        while (true) {
            skipWhitespace();
            elements.push_back(parseValue(depth + 1));
            if (parseSeparator(']', tr("expected “,” or “]”")))
                return ProtoJSON::array(std::move(elements));
        }
    }

    // After an element: true past the closing bracket, false past a comma.
    bool parseSeparator(std::uint8_t close, const std::string& expected)
    {
        skipWhitespace();
        if (m_pos >= m_size)
            fail(m_size, tr("it ends too early"));
        const std::uint8_t b = m_data[m_pos];
        if (b != ',' && b != close)
            fail(m_pos, expected);
        ++m_pos;
        return b == close;
    }

    ProtoJSON parseObject(int depth)
    {
        ++m_pos;
        skipWhitespace();
        ProtoJSON::Object members;
        if (m_pos < m_size && m_data[m_pos] == '}') {
            ++m_pos;
            return ProtoJSON::object(std::move(members));
        }
        while (true) {
            skipWhitespace();
            if (m_pos >= m_size || m_data[m_pos] != '"')
                fail(m_pos, tr("expected a key in quotes"));
            std::string key = parseString();
            skipWhitespace();
            if (m_pos >= m_size || m_data[m_pos] != ':')
                fail(m_pos, tr("expected “:” after the key"));
            ++m_pos;
            skipWhitespace();
            ProtoJSON value = parseValue(depth + 1);
            members.push_back({std::move(key), std::move(value)});
            if (parseSeparator('}', tr("expected “,” or “}”")))
                return ProtoJSON::object(std::move(members));
        }
    }
};

// Two spaces a level.
std::size_t indentOf(int level) { return static_cast<std::size_t>(level) * 2; }

} // namespace

ProtoJSON ProtoJSON::parse(std::string_view text, int maxDepth)
{
    return Parser(text, maxDepth).parseDocument();
}

void ProtoJSON::appendQuoted(std::string_view value, std::string& out)
{
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    const std::size_t size = value.size();
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<std::uint8_t>(value[i]);
        const char* escape = nullptr;
        std::size_t skip = 1;
        char buffer[7];
        if (b == '"')
            escape = "\\\"";
        else if (b == '\\')
            escape = "\\\\";
        else if (b >= 0x20 && b != 0xE2)
            continue;
        else if (b == 0xE2) {
            // U+2028 and U+2029 (E2 80 A8 / A9) break JavaScript string literals.
            if (i + 2 < size && static_cast<std::uint8_t>(value[i + 1]) == 0x80
                && (static_cast<std::uint8_t>(value[i + 2]) == 0xA8 || static_cast<std::uint8_t>(value[i + 2]) == 0xA9)) {
                escape = static_cast<std::uint8_t>(value[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                skip = 3;
            } else {
                continue;
            }
        } else {
            switch (b) {
            case '\b': escape = "\\b"; break;
            case '\f': escape = "\\f"; break;
            case '\n': escape = "\\n"; break;
            case '\r': escape = "\\r"; break;
            case '\t': escape = "\\t"; break;
            default:
                buffer[0] = '\\';
                buffer[1] = 'u';
                buffer[2] = '0';
                buffer[3] = '0';
                buffer[4] = hex[b >> 4];
                buffer[5] = hex[b & 15];
                buffer[6] = 0;
                escape = buffer;
            }
        }
        out.append(value.data() + runStart, i - runStart);
        out += escape;
        i += skip - 1;
        runStart = i + 1;
    }
    out.append(value.data() + runStart, size - runStart);
    out.push_back('"');
}

void ProtoJSON::appendText(bool pretty, std::string& out, int level) const
{
    switch (kind()) {
    case Kind::null:
        out += "null";
        return;
    case Kind::bool_:
        out += boolValue() ? "true" : "false";
        return;
    case Kind::number:
        out += numberText();
        return;
    case Kind::string:
        appendQuoted(stringValue(), out);
        return;
    case Kind::array:
        KelvorPlatform::appendBracketedList(out, '[', ']', arrayValue(), pretty, indentOf(level),
                                            [&](const ProtoJSON& element) { element.appendText(pretty, out, level + 1); });
        return;
    case Kind::object:
        KelvorPlatform::appendBracketedList(out, '{', '}', objectValue(), pretty, indentOf(level), [&](const auto& member) {
            appendQuoted(member.key, out);
            out += pretty ? ": " : ":";
            member.value.appendText(pretty, out, level + 1);
        });
        return;
    }
}

std::string ProtoJSON::text(bool pretty) const
{
    std::string out;
    appendText(pretty, out, 0);
    return out;
}

} // namespace TrevixProto
