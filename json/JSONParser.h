#pragma once
#include <json/JSONBytes.h>
#include <json/JSONSource.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

// The one JSON grammar of the tree. JSONSource builds its flat node tree through it; readers that
// want their own value type build it straight from the same parse (no intermediate tree), with
// the same errors at the same offsets, the same limits and the same string rules.
namespace KelvorJSON::jsonparse {

using ErrorKind = JSONSource::ParseError::Kind;

// What a string may hold; every rule off reads any string the way the lenient parser does.
struct StringRules {
    bool strict = false;
    bool refuseInvalidUTF8 = false;
    bool refuseLoneSurrogates = false;
};

struct StringScan {
    std::size_t end;   // just past the closing quotation mark
    bool plain;        // no escapes and valid UTF-8: the text is the bytes between the quotes
};

// Reads the string whose opening quotation mark is at `pos`. Throws ParseError as the format
// says; appends the decoded text to `out` when given. Strict: a raw control character fails,
// and a broken \u escape fails at the byte that breaks it.
StringScan scanString(std::string_view bytes, std::size_t pos, std::string* out, StringRules rules = {});

// The decoded text of a string the parser accepted, from its opening quotation mark at `start`
// to just past its closing one at `end`: a view of the bytes when plain, otherwise decoded into
// scratch (invalid UTF-8 and lone surrogates as U+FFFD).
inline std::string_view stringText(std::string_view bytes, std::size_t start, std::size_t end, bool plain, std::string& scratch)
{
    if (plain)
        return bytes.substr(start + 1, end - start - 2);
    scratch.clear();
    scanString(bytes, start, &scratch);
    return scratch;
}

// Containers hold at most this many children (the node tree keeps counts in 27 bits).
inline constexpr std::size_t maxCount = (std::size_t(1) << 27) - 1;

enum CharClass : std::uint8_t { other = 0, space = 1, numberChar = 2 };

constexpr std::array<std::uint8_t, 256> makeClasses()
{
    std::array<std::uint8_t, 256> table{};
    table[' '] = table['\t'] = table['\n'] = table['\r'] = space;
    for (char c = '0'; c <= '9'; ++c)
        table[static_cast<unsigned char>(c)] = numberChar;
    for (char c : {'+', '-', '.', 'e', 'E'})
        table[static_cast<unsigned char>(c)] = numberChar;
    return table;
}
inline constexpr std::array<std::uint8_t, 256> charClasses = makeClasses();

// Whether a strict number's text is too large for a double; defined with the parser.
bool numberOutOfRange(std::string_view text);

// Reads one document into what the builder makes of it. A builder has
//   using Value, Array, Object;      // a finished value; an array and an object being read
//   Value string(start, end, plain); // from the opening quotation mark to just past the closing one
//   Value number(start, end);
//   Value boolean(start, end, bool);
//   Value null(start, end);
//   Array beginArray(start);         // at the opening bracket
//   void element(Array&, Value&&);
//   Value endArray(Array&, end, count);
//   Object beginObject(start);
//   void member(Object&, keyStart, keyEnd, keyPlain, Value&&);   // the key's quotes included
//   Value endObject(Object&, end, count);
// Offsets are byte offsets into the input. Errors throw JSONSource::ParseError; a builder's own
// state must then let go of what it holds by itself (the parse leaves nothing to close).
template<class Builder>
class Parser {
public:
    using Value = typename Builder::Value;

    Parser(std::string_view bytes, const JSONSource::Options& options, Builder& builder)
        : m_bytes(bytes)
        , m_data(bytes.data())
        , m_end(bytes.size())
        , m_options(options)
        , m_rules{options.strict, options.refuseInvalidUTF8, options.refuseLoneSurrogates}
        , m_builder(builder)
    {
    }

    // The whole input: a UTF-8 byte-order mark is skipped, whitespace around the value allowed.
    Value parseDocument()
    {
        // Offsets are kept in 32 bits.
        if (m_end >= std::numeric_limits<std::uint32_t>::max())
            throw JSONSource::ParseError(std::numeric_limits<std::uint32_t>::max(), ErrorKind::tooLarge);
        if (m_end >= 3 && std::memcmp(m_data, "\xEF\xBB\xBF", 3) == 0)
            m_pos = 3;
        skipWhitespace();
        Value root = parseValue(0);
        skipWhitespace();
        if (m_pos != m_end)
            throw JSONSource::ParseError(m_pos, ErrorKind::trailingText);
        return root;
    }

    // Values read (containers and scalars; keys not counted).
    [[nodiscard]] std::size_t valueCount() const { return m_values; }

private:
    void skipWhitespace()
    {
        while (m_pos < m_end && charClasses[static_cast<unsigned char>(m_data[m_pos])] == space) {
            ++m_pos;
            // Indentation comes in runs of spaces: passed eight at a time.
            constexpr std::uint64_t eightSpaces = 0x2020202020202020ULL;
            std::uint64_t word;
            while (m_end - m_pos >= sizeof word) {
                std::memcpy(&word, m_data + m_pos, sizeof word);
                if (word != eightSpaces)
                    break;
                m_pos += sizeof word;
            }
        }
    }

    // The string whose opening quotation mark is at m_pos. Most keys and short texts are plain
    // ASCII closed within sixteen bytes: those are passed here, the rest by scanString, which
    // reads them the same.
    StringScan scanStringHere() const
    {
        std::size_t i = m_pos + 1;
        for (int word = 0; word < 2 && m_end - i >= sizeof(std::uint64_t); ++word, i += sizeof(std::uint64_t)) {
            std::uint64_t v;
            std::memcpy(&v, m_data + i, sizeof v);
            const std::uint64_t mask = jsonbytes::equal(v, '"') | jsonbytes::equal(v, '\\') | (v & jsonbytes::highs) | jsonbytes::below(v, 0x20);
            if (mask) {
                const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(mask)) / 8;
                if (m_data[at] == '"')
                    return {at + 1, true};
                break;
            }
        }
        return scanString(m_bytes, m_pos, nullptr, m_rules);
    }

    // One more value, starting at `start`; fails past the options' budget before it is built.
    void countValue(std::size_t start)
    {
        if (m_values >= m_options.maxValues)
            throw JSONSource::ParseError(start, ErrorKind::tooManyValues);
        ++m_values;
    }

    void checkCount(std::size_t count) const
    {
        if (count > maxCount)
            throw JSONSource::ParseError(m_pos, ErrorKind::tooLarge);
    }

    void literal(std::string_view word)
    {
        for (char expected : word) {
            if (m_pos >= m_end || m_data[m_pos] != expected)
                throw JSONSource::ParseError(m_pos, m_pos >= m_end ? ErrorKind::unexpectedEnd : ErrorKind::unexpectedCharacter);
            ++m_pos;
        }
    }

    Value parseValue(std::size_t depth)
    {
        if (m_options.scalarsCountTowardDepth && m_options.strict && depth >= m_options.maxDepth)
            throw JSONSource::ParseError(m_pos, ErrorKind::tooDeep);
        if (m_pos >= m_end)
            throw JSONSource::ParseError(m_end, ErrorKind::unexpectedEnd);
        const std::size_t start = m_pos;
        switch (m_data[m_pos]) {
        case '"': {
            const StringScan scan = scanStringHere();
            m_pos = scan.end;
            countValue(start);
            return m_builder.string(start, m_pos, scan.plain);
        }
        case '[':
            return parseArray(depth + 1);
        case '{':
            return parseObject(depth + 1);
        case 't':
            literal("true");
            countValue(start);
            return m_builder.boolean(start, m_pos, true);
        case 'f':
            literal("false");
            countValue(start);
            return m_builder.boolean(start, m_pos, false);
        case 'n':
            literal("null");
            countValue(start);
            return m_builder.null(start, m_pos);
        default: {
            if (m_options.strict) {
                scanNumber();
                if (m_options.refuseNumbersOutOfRange && numberOutOfRange(std::string_view(m_data + start, m_pos - start)))
                    throw JSONSource::ParseError(start, ErrorKind::numberOutOfRange);
            } else {
                while (m_pos < m_end && charClasses[static_cast<unsigned char>(m_data[m_pos])] == numberChar)
                    ++m_pos;
                if (m_pos == start)
                    throw JSONSource::ParseError(start);
            }
            countValue(start);
            return m_builder.number(start, m_pos);
        }
        }
    }

    // The number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?
    void scanNumber()
    {
        auto isDigit = [&] { return m_pos < m_end && m_data[m_pos] >= '0' && m_data[m_pos] <= '9'; };
        const std::size_t start = m_pos;
        if (m_data[m_pos] == '-')
            ++m_pos;
        if (!isDigit())
            throw JSONSource::ParseError(m_pos, m_pos == start ? ErrorKind::unexpectedCharacter : ErrorKind::expectedDigit);
        if (m_data[m_pos] == '0') {
            ++m_pos;
        } else {
            while (isDigit())
                ++m_pos;
        }
        if (m_pos < m_end && m_data[m_pos] == '.') {
            ++m_pos;
            if (!isDigit())
                throw JSONSource::ParseError(m_pos, ErrorKind::expectedFractionDigit);
            while (isDigit())
                ++m_pos;
        }
        if (m_pos < m_end && (m_data[m_pos] == 'e' || m_data[m_pos] == 'E')) {
            ++m_pos;
            if (m_pos < m_end && (m_data[m_pos] == '+' || m_data[m_pos] == '-'))
                ++m_pos;
            if (!isDigit())
                throw JSONSource::ParseError(m_pos, ErrorKind::expectedExponentDigit);
            while (isDigit())
                ++m_pos;
        }
    }

    // At an opening bracket: fails when it nests too deep, and counts the container.
    void enterContainer(std::size_t depth)
    {
        if (depth > m_options.maxDepth)
            throw JSONSource::ParseError(m_pos, ErrorKind::tooDeep);
        countValue(m_pos);
    }

    // Past the opening bracket and the blanks after it; when the closing bracket follows at once,
    // past that too.
    bool skipOpening(char close)
    {
        ++m_pos;
        skipWhitespace();
        if (m_pos < m_end && m_data[m_pos] == close) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // After an element: true past the closing bracket, false past a comma.
    bool parseSeparator(char close)
    {
        skipWhitespace();
        if (m_pos >= m_end)
            throw JSONSource::ParseError(m_end, ErrorKind::unexpectedEnd);
        const char c = m_data[m_pos];
        if (c != ',' && c != close)
            throw JSONSource::ParseError(m_pos, close == ']' ? ErrorKind::expectedCommaOrBracket : ErrorKind::expectedCommaOrBrace);
        ++m_pos;
        return c == close;
    }

    Value parseArray(std::size_t depth)
    {
        enterContainer(depth);
        auto array = m_builder.beginArray(m_pos);
        if (skipOpening(']'))
            return m_builder.endArray(array, m_pos, 0);
        std::size_t count = 0;
        while (true) {
            skipWhitespace();
            m_builder.element(array, parseValue(depth));
            ++count;
            if (parseSeparator(']')) {
                checkCount(count);
                return m_builder.endArray(array, m_pos, count);
            }
        }
    }

    Value parseObject(std::size_t depth)
    {
        enterContainer(depth);
        auto object = m_builder.beginObject(m_pos);
        if (skipOpening('}'))
            return m_builder.endObject(object, m_pos, 0);
        std::size_t count = 0;
        while (true) {
            skipWhitespace();
            if (m_pos >= m_end || m_data[m_pos] != '"')
                throw JSONSource::ParseError(std::min(m_pos, m_end), ErrorKind::expectedKey);
            const std::size_t keyStart = m_pos;
            const StringScan key = scanStringHere();
            m_pos = key.end;
            skipWhitespace();
            if (m_pos >= m_end)
                throw JSONSource::ParseError(m_end, ErrorKind::expectedColon);
            if (m_data[m_pos] != ':')
                throw JSONSource::ParseError(m_pos, ErrorKind::expectedColon);
            ++m_pos;
            skipWhitespace();
            m_builder.member(object, keyStart, key.end, key.plain, parseValue(depth));
            ++count;
            if (parseSeparator('}')) {
                checkCount(count);
                return m_builder.endObject(object, m_pos, count);
            }
        }
    }

    std::string_view m_bytes;
    const char* m_data;
    std::size_t m_end;
    const JSONSource::Options& m_options;
    const StringRules m_rules;
    Builder& m_builder;
    std::size_t m_pos = 0;
    std::size_t m_values = 0;
};

} // namespace KelvorJSON::jsonparse
