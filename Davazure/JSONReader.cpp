/*
 * Turns JSON bytes into an OpenAPIValue tree, or throws a Failure holding a byte offset and a
 * translated sentence. The parse overloads end in the last one, which runs the JSON module's
 * parser with a ValueBuilder as its receiver. The parser hands over byte ranges of scalars and the
 * opening and closing of containers, and the builder answers with values. Finished values wait on
 * per-thread stacks until their container closes and takes its share. A parser error is caught in
 * that same overload and worded by message(). Turning an offset into line and column is a separate
 * scan over the bytes.
 */
#include <Davazure/JSONReader.h>

#include <json/JSONParser.h>
#include <json/JSONSource.h>
#include <json/JSONUTF8.h>
#include <platform/Translate.h>

#include <cstdint>
#include <deque>
#include <iterator>
#include <vector>

namespace Davazure {

namespace {

using KelvorPlatform::tr;
using KelvorJSON::JSONSource;
using ParseError = JSONSource::ParseError;

// The parser's reason in this reader's words.
std::string message(const ParseError& error, std::string_view bytes, std::int64_t maxValues)
{
    switch (error.kind()) {
    case ParseError::Kind::unexpectedEnd:
        return tr("unexpected end of the file");
    case ParseError::Kind::unexpectedCharacter:
        return tr("unexpected character");
    case ParseError::Kind::trailingText:
        return tr("unexpected text after the end of the JSON value");
    case ParseError::Kind::expectedDigit:
        return tr("expected a digit");
    case ParseError::Kind::expectedFractionDigit:
        return tr("expected a digit after «.»");
    case ParseError::Kind::expectedExponentDigit:
        return tr("expected a digit in the exponent");
    case ParseError::Kind::expectedKey:
        return tr("expected a key in quotes");
    case ParseError::Kind::expectedColon:
        return tr("expected «:» after a key");
    case ParseError::Kind::expectedCommaOrBracket:
        return tr("expected «,» or «]»");
    case ParseError::Kind::expectedCommaOrBrace:
        return tr("expected «,» or «}»");
    case ParseError::Kind::unterminatedString:
        return tr("unterminated string");
    case ParseError::Kind::controlCharacter:
        return tr("control character in a string");
    case ParseError::Kind::unknownEscape: {
        // The byte stands for the character of the same code, as the message names it.
        std::string character;
        // The offset stands one past the byte to be named. An offset of 0 wraps round to the
        // largest size, fails the bounds test and gives character 0 instead of a read outside the
        // text. A byte such as 0xE9 goes in as code point U+00E9, so the message does not receive
        // a bare non-ASCII byte.
        const std::size_t letter = error.offset() - 1;
        KelvorJSON::jsonutf8::appendCodePoint(character, letter < bytes.size() ? static_cast<unsigned char>(bytes[letter]) : 0);
        return tr("unknown escape «\\%1»", {character});
    }
    case ParseError::Kind::shortUnicodeEscape:
        return tr("unterminated \\u escape");
    case ParseError::Kind::badUnicodeEscape:
        return tr("bad \\u escape");
    case ParseError::Kind::tooDeep:
        return tr("nesting deeper than %1 levels", {std::to_string(JSONReader::maxDepth)});
    case ParseError::Kind::tooManyValues:
    case ParseError::Kind::tooLarge:
        return tooManyValuesMessage(maxValues);
    case ParseError::Kind::invalidUTF8:
    case ParseError::Kind::loneSurrogate:
    case ParseError::Kind::numberOutOfRange:
        break;   // not refused here: such text reads as U+FFFD, such numbers as written
    }
    return tr("unexpected character");
}

// Builds the value tree straight from the parse. The members and elements of the containers
// being read wait in stacks kept per thread, and each container takes its own exactly once it
// closes. An object and its entries lie side by side in the read's room, as does an array's node.
class ValueBuilder {
public:
    using Value = OpenAPIValue;
    // The mark is the height of the elements stack when the array opened: what lies above it at
    // the close belongs to this array. In [1,[2,3]] the outer mark is 0 and the inner one 1;
    // closing the inner array takes 2 and 3, cuts the stack back to 1 entry, and the inner array
    // is then pushed as the outer one's second element.
    struct Array {
        std::size_t mark;
    };
    struct Object {
        std::size_t mark;
    };

    // The stacks belong to the thread, not to the builder, so only one builder may be alive on a
    // thread at a time: a second would clear the entries of the first. The bytes are held as a
    // view and must outlive the builder.
    explicit ValueBuilder(std::string_view bytes)
        : m_bytes(bytes)
        , m_room(bytes.size())
        , m_stacks(stacks())
    {
        m_stacks.members.clear();
        m_stacks.elements.clear();
        m_stacks.decodedKeys.clear();
    }

    ~ValueBuilder()
    {
        // A failed read leaves its values behind; a huge one its room.
        m_stacks.members.clear();
        m_stacks.elements.clear();
        m_stacks.decodedKeys.clear();
        // clear() keeps the capacity, so the memory is given up by swapping with an empty
        // temporary.
        if (m_stacks.members.capacity() > keptRoom)
            std::vector<Stacks::Member>().swap(m_stacks.members);
        if (m_stacks.elements.capacity() > keptRoom)
            OpenAPIArray().swap(m_stacks.elements);
    }

    ValueBuilder(const ValueBuilder&) = delete;
    ValueBuilder& operator=(const ValueBuilder&) = delete;

    // The range includes both quotes: for "ab" at start 5 and end 9, the text is the 2 bytes from
    // 6. Only a plain string can be taken straight from the input; any other is decoded by
    // scanning it again from its opening quote.
    Value string(std::size_t start, std::size_t end, bool plain)
    {
        if (plain)
            return OpenAPIValue::copiedString(m_bytes.substr(start + 1, end - start - 2));
        std::string text;
        KelvorJSON::jsonparse::scanString(m_bytes, start, &text);
        return OpenAPIValue::string(std::move(text));
    }
    // The number goes on as its source text, so 1.50 keeps its zero and a long integer loses no
    // digits here.
    Value number(std::size_t start, std::size_t end) { return OpenAPIValue::copiedNumber(m_bytes.substr(start, end - start)); }
    Value boolean(std::size_t, std::size_t, bool flag) { return OpenAPIValue::boolean(flag); }
    Value null(std::size_t, std::size_t) { return OpenAPIValue::null(); }

    Array beginArray(std::size_t) { return {m_stacks.elements.size()}; }
    void element(Array&, Value&& value) { m_stacks.elements.emplace_back(std::move(value)); }
    // Needs the elements pushed since beginArray to be still on top, which holds because inner
    // containers cut the stack back to their own mark before they are pushed. Reserving count
    // gives the vector its room in one step; the moved-from entries are then erased.
    Value endArray(Array& array, std::size_t, std::size_t count)
    {
        auto& stack = m_stacks.elements;
        const auto first = stack.begin() + static_cast<std::ptrdiff_t>(array.mark);
        OpenAPIArray elements;
        elements.reserve(count);
        elements.insert(elements.end(), std::make_move_iterator(first), std::make_move_iterator(stack.end()));
        stack.erase(first, stack.end());
        return OpenAPIValue::array(m_room, std::move(elements));
    }

    Object beginObject(std::size_t) { return {m_stacks.members.size()}; }
    // The key stays a view until endObject, either into the input or into decodedKeys, so neither
    // may change before then.
    void member(Object&, std::size_t keyStart, std::size_t keyEnd, bool keyPlain, Value&& value)
    {
        std::string_view key;
        if (keyPlain) {
            key = m_bytes.substr(keyStart + 1, keyEnd - keyStart - 2);
        } else {
            // Kept whole until the read ends: the member holds a view of it.
            auto& decoded = m_stacks.decodedKeys.emplace_back();
            KelvorJSON::jsonparse::scanString(m_bytes, keyStart, &decoded);
            key = decoded;
        }
        // Must come before the next statement, which moves the value away.
        noteNamingMember(key, value);
        m_stacks.members.emplace_back(key, std::move(value));   // in place: no member made on the side first
    }
    // The span points into the stack itself, so the object has to be built before the entries are
    // erased. Repeated keys are not filtered here: each is passed on in the order read.
    Value endObject(Object& object, std::size_t, std::size_t)
    {
        auto& stack = m_stacks.members;
        auto value = OpenAPIValue::object(m_room, std::span(stack).subspan(object.mark));
        stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(object.mark), stack.end());
        return value;
    }

    // Whether a member seen may name another file or schema (see JSONReader::parse).
    bool mayNameOthers() const { return m_mayNameOthers; }

private:
    // Looks at each member wherever it stands, so a "$ref" inside example data counts too. "#/a"
    // leaves the flag alone, "pets.json#/a" sets it, and "$id" sets it whatever its value. Keys
    // arrive decoded, so one written with escapes is matched as well. Once set, the flag stays
    // set.
    void noteNamingMember(std::string_view key, const Value& value)
    {
        if (key.size() == 4 && key == "$ref") {
            const auto* text = value.stringValue();
            if (text && !text->empty() && text->front() != '#')
                m_mayNameOthers = true;
        } else if (key.size() == 3 && key == "$id") {
            m_mayNameOthers = true;
        }
    }

    struct Stacks {
        using Member = OpenAPIReadMember;
        std::vector<Member> members;
        OpenAPIArray elements;
        // A deque because adding at its end leaves existing strings where they are; a growing
        // vector would move them, and views of short keys stored inside the string objects would
        // dangle.
        std::deque<std::string> decodedKeys;   // keys with escapes, as read; they stay in place
    };
    // Room a thread keeps between reads (entries of each stack).
    static constexpr std::size_t keptRoom = 4096;

    static Stacks& stacks()
    {
        // One set per thread lets later reads reuse the room without a lock.
        thread_local Stacks kept;
        return kept;
    }

    std::string_view m_bytes;
    OpenAPIValueRoom m_room;
    Stacks& m_stacks;
    bool m_mayNameOthers = false;
};

} // namespace

OpenAPIValue JSONReader::parse(std::string_view bytes, std::int64_t maxValues)
{
    std::int64_t valuesRead = 0;
    return parse(bytes, maxValues, valuesRead);
}

OpenAPIValue JSONReader::parse(std::string_view bytes, std::int64_t maxValues, std::int64_t& valuesRead)
{
    bool mayNameOthers = false;
    return parse(bytes, maxValues, valuesRead, mayNameOthers);
}

// Both out parameters are written only after the whole text has parsed; when this throws, they
// keep the caller's values.
OpenAPIValue JSONReader::parse(std::string_view bytes, std::int64_t maxValues, std::int64_t& valuesRead, bool& mayNameOthers)
{
    JSONSource::Options options;
    options.strict = true;
    options.scalarsCountTowardDepth = true;
    options.maxDepth = static_cast<std::size_t>(maxDepth);
    // A negative limit becomes 0; cast directly, -1 would turn into the largest size and lift the
    // limit.
    options.maxValues = static_cast<std::size_t>(std::max<std::int64_t>(0, maxValues));
    try {
        // The builder is declared before the parser that refers to it, so it is destroyed after
        // it. On a fault both are gone before the handler runs, which therefore works from the
        // error and the bytes alone.
        ValueBuilder builder(bytes);
        KelvorJSON::jsonparse::Parser<ValueBuilder> parser(bytes, options, builder);
        OpenAPIValue root = parser.parseDocument();
        valuesRead = static_cast<std::int64_t>(parser.valueCount());
        mayNameOthers = builder.mayNameOthers();
        return root;
    } catch (const ParseError& error) {
        // Only the value and size limits count as too large; nesting that is too deep is reported
        // as an ordinary fault.
        const bool tooLarge = error.kind() == ParseError::Kind::tooManyValues || error.kind() == ParseError::Kind::tooLarge;
        throw Failure(static_cast<std::int64_t>(error.offset()), message(error, bytes, maxValues), tooLarge);
    }
}

std::string tooManyValuesMessage(std::int64_t maxValues)
{
    return tr("the document and its references pass the limit of %1 values", {std::to_string(maxValues)});
}

// A negative offset is read as 0 and one past the end as the end. Each call scans from the first
// byte, so its cost grows with the offset.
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
