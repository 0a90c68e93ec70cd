#include <Davazure/JSONReader.h>

#include <platform/PercentEncoding.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <cstring>

namespace Davazure {

namespace {

using KelvorPlatform::tr;

void appendCodePoint(char32_t c, std::string& into)
{
    if (c < 0x80) {
        into.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        into.push_back(static_cast<char>(0xC0 | (c >> 6)));
        into.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        into.push_back(static_cast<char>(0xE0 | (c >> 12)));
        into.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        into.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        into.push_back(static_cast<char>(0xF0 | (c >> 18)));
        into.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        into.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        into.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Bad UTF-8 inside a string is repaired, never a failure.
std::string decodedText(std::string_view bytes, bool ascii)
{
    if (ascii)
        return std::string(bytes);
    return KelvorPlatform::repairedUTF8(bytes);
}

class Reader {
public:
    Reader(std::string_view bytes, std::int64_t maxValues) : m_data(bytes.data()), m_size(bytes.size()), m_valuesLeft(maxValues) {}

    std::int64_t valuesRead() const { return m_maxValues - m_valuesLeft; }

    OpenAPIValue document()
    {
        if (m_size >= 3 && std::memcmp(m_data, "\xEF\xBB\xBF", 3) == 0)
            m_cursor = 3;
        skipWhitespace();
        auto value = readValue(0);
        skipWhitespace();
        if (m_cursor < m_size)
            fail(m_cursor, tr("unexpected text after the end of the JSON value"));
        return value;
    }

private:
    [[noreturn]] void fail(std::size_t offset, std::string message)
    {
        throw JSONReader::Failure(static_cast<std::int64_t>(offset), std::move(message));
    }

    bool atEnd() const { return m_cursor >= m_size; }
    unsigned char peek() const { return static_cast<unsigned char>(m_data[m_cursor]); }

    void skipWhitespace()
    {
        while (m_cursor < m_size) {
            const char c = m_data[m_cursor];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_cursor;
        }
    }

    OpenAPIValue readValue(int depth)
    {
        if (depth >= JSONReader::maxDepth)
            fail(m_cursor, tr("nesting deeper than ") + std::to_string(JSONReader::maxDepth) + tr(" levels"));
        if (atEnd())
            fail(m_cursor, tr("unexpected end of the file"));
        if (--m_valuesLeft < 0)
            throw JSONReader::Failure(static_cast<std::int64_t>(m_cursor), tooManyValuesMessage(m_maxValues), true);
        const unsigned char c = peek();
        switch (c) {
        case '"': return OpenAPIValue::string(readString());
        case '[': return readArray(depth);
        case '{': return readObject(depth);
        case 't': readLiteral("true"); return OpenAPIValue::boolean(true);
        case 'f': readLiteral("false"); return OpenAPIValue::boolean(false);
        case 'n': readLiteral("null"); return OpenAPIValue::null();
        default:
            if (c == '-' || (c >= '0' && c <= '9'))
                return readNumber();
            fail(m_cursor, tr("unexpected character"));
        }
    }

    void readLiteral(std::string_view literal)
    {
        for (char expected : literal) {
            if (atEnd())
                fail(m_cursor, tr("unexpected end of the file"));
            if (m_data[m_cursor] != expected)
                fail(m_cursor, tr("unexpected character"));
            ++m_cursor;
        }
    }

    bool isDigit() const { return !atEnd() && peek() >= '0' && peek() <= '9'; }

    OpenAPIValue readNumber()
    {
        const std::size_t start = m_cursor;
        if (peek() == '-')
            ++m_cursor;
        if (!isDigit())
            fail(m_cursor, tr("expected a digit"));
        if (peek() == '0') {
            ++m_cursor;
        } else {
            while (isDigit())
                ++m_cursor;
        }
        if (!atEnd() && peek() == '.') {
            ++m_cursor;
            if (!isDigit())
                fail(m_cursor, tr("expected a digit after «.»"));
            while (isDigit())
                ++m_cursor;
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++m_cursor;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++m_cursor;
            if (!isDigit())
                fail(m_cursor, tr("expected a digit in the exponent"));
            while (isDigit())
                ++m_cursor;
        }
        return OpenAPIValue::number(std::string(m_data + start, m_cursor - start));
    }

    std::string readString()
    {
        ++m_cursor;   // the opening quote
        const std::size_t start = m_cursor;
        bool ascii = true;
        while (true) {
            if (atEnd())
                fail(m_size, tr("unterminated string"));
            const unsigned char c = peek();
            if (c == '"') {
                auto text = decodedText(std::string_view(m_data + start, m_cursor - start), ascii);
                ++m_cursor;
                return text;
            }
            if (c == '\\')
                break;
            if (c < 0x20)
                fail(m_cursor, tr("control character in a string"));
            ascii = ascii && c < 0x80;
            ++m_cursor;
        }
        std::string buffer(m_data + start, m_cursor - start);
        while (true) {
            if (atEnd())
                fail(m_size, tr("unterminated string"));
            const unsigned char c = peek();
            if (c == '"') {
                ++m_cursor;
                return KelvorPlatform::repairedUTF8(buffer);
            }
            if (c < 0x20)
                fail(m_cursor, tr("control character in a string"));
            if (c != '\\') {
                buffer.push_back(static_cast<char>(c));
                ++m_cursor;
                continue;
            }
            readEscape(buffer);
        }
    }

    // Cursor on a backslash.
    void readEscape(std::string& buffer)
    {
        ++m_cursor;
        if (atEnd())
            fail(m_size, tr("unterminated string"));
        const unsigned char c = peek();
        ++m_cursor;
        switch (c) {
        case '"': buffer.push_back('"'); return;
        case '/': buffer.push_back('/'); return;
        case '\\': buffer.push_back('\\'); return;
        case 'b': buffer.push_back('\b'); return;
        case 'f': buffer.push_back('\f'); return;
        case 'n': buffer.push_back('\n'); return;
        case 'r': buffer.push_back('\r'); return;
        case 't': buffer.push_back('\t'); return;
        case 'u': break;
        default: {
            // The byte stands for the character of the same code, as the message names it.
            std::string character;
            appendCodePoint(c, character);
            fail(m_cursor, tr("unknown escape «\\") + character + "»");
        }
        }
        char32_t unit = readHex4();
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (m_cursor + 1 < m_size && m_data[m_cursor] == '\\' && m_data[m_cursor + 1] == 'u') {
                const std::size_t second = m_cursor;
                m_cursor += 2;
                const char32_t low = readHex4();
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    appendCodePoint(0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00), buffer);
                    return;
                }
                m_cursor = second;   // read again as an escape of its own
            }
            appendCodePoint(0xFFFD, buffer);
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            unit = 0xFFFD;
        appendCodePoint(unit, buffer);
    }

    char32_t readHex4()
    {
        if (m_size - m_cursor < 4)
            fail(m_cursor, tr("unterminated \\u escape"));
        char32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = KelvorPlatform::hexDigitValue(static_cast<char>(peek()));
            if (digit < 0)
                fail(m_cursor, tr("bad \\u escape"));
            unit = unit * 16 + static_cast<char32_t>(digit);
            ++m_cursor;
        }
        return unit;
    }

    // After an element: true past the closing bracket, false past a comma (and the blanks after it).
    bool readSeparator(char close, const std::string& expected)
    {
        skipWhitespace();
        if (atEnd())
            fail(m_cursor, tr("unexpected end of the file"));
        const unsigned char c = peek();
        if (c == ',') {
            ++m_cursor;
            skipWhitespace();
            return false;
        }
        if (c != static_cast<unsigned char>(close))
            fail(m_cursor, expected);
        ++m_cursor;
        return true;
    }

    OpenAPIValue readArray(int depth)
    {
        ++m_cursor;
        skipWhitespace();
        OpenAPIArray elements;
        if (!atEnd() && peek() == ']') {
            ++m_cursor;
            return OpenAPIValue::array(std::move(elements));
        }
        while (true) {
            elements.push_back(readValue(depth + 1));
            if (readSeparator(']', tr("expected «,» or «]»")))
                return OpenAPIValue::array(std::move(elements));
        }
    }

    OpenAPIValue readObject(int depth)
    {
        ++m_cursor;
        skipWhitespace();
        OrderedObject object;
        if (!atEnd() && peek() == '}') {
            ++m_cursor;
            return OpenAPIValue::object(std::move(object));
        }
        if (atEnd())
            fail(m_cursor, tr("expected a key in quotes"));
        while (true) {
            if (peek() != '"')
                fail(m_cursor, tr("expected a key in quotes"));
            std::string key = readString();
            skipWhitespace();
            if (atEnd() || peek() != ':')
                fail(m_cursor, tr("expected «:» after a key"));
            ++m_cursor;
            skipWhitespace();
            object.setValue(readValue(depth + 1), key);
            if (readSeparator('}', tr("expected «,» or «}»")))
                return OpenAPIValue::object(std::move(object));
            if (atEnd())
                fail(m_cursor, tr("expected a key in quotes"));
        }
    }

    const char* m_data;
    std::size_t m_size;
    std::size_t m_cursor = 0;
    std::int64_t m_valuesLeft;
    const std::int64_t m_maxValues = m_valuesLeft;
};

} // namespace

OpenAPIValue JSONReader::parse(std::string_view bytes, std::int64_t maxValues)
{
    std::int64_t valuesRead = 0;
    return parse(bytes, maxValues, valuesRead);
}

OpenAPIValue JSONReader::parse(std::string_view bytes, std::int64_t maxValues, std::int64_t& valuesRead)
{
    Reader reader(bytes, maxValues);
    auto value = reader.document();
    valuesRead = reader.valuesRead();
    return value;
}

std::string tooManyValuesMessage(std::int64_t maxValues)
{
    return tr("the document and its references pass the limit of ") + std::to_string(maxValues) + tr(" values");
}

JSONReader::Position JSONReader::position(std::int64_t offset, std::string_view bytes)
{
    const std::size_t end = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), bytes.size());
    std::int64_t line = 1;
    std::int64_t column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if (c < 0x80 || c > 0xBF) {
            ++column;
        }
    }
    return {line, column};
}

} // namespace Davazure
