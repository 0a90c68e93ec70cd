#include <json/JSONSource.h>

#include <json/JSONBytes.h>
#include <json/JSONNumber.h>
#include <json/JSONTextCompare.h>
#include <json/JSONUTF8.h>
#include <json/JSONWriter.h>
#include <platform/PercentEncoding.h>
#include <platform/Translate.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace KelvorJSON {

namespace {

// One node of the flat tree: 16 bytes, so a large file's tree stays a small multiple of it.
struct NodeData {
    std::uint32_t start;
    std::uint32_t end;
    std::uint32_t first;   // containers: index of the first child entry in Storage::children
    std::uint32_t meta;    // kind (3 bits), flags (2 bits), child count (27 bits)
};

constexpr std::uint32_t kindMask = 0x7;
constexpr std::uint32_t flagPlain = 0x8;   // string: no escapes, valid UTF-8
constexpr std::uint32_t flagTrue = 0x10;   // bool: true
constexpr int countShift = 5;
constexpr std::size_t maxCount = (std::size_t(1) << (32 - countShift)) - 1;

enum CharClass : std::uint8_t { other = 0, space = 1, numberChar = 2 };

constexpr auto makeClasses()
{
    std::array<std::uint8_t, 256> table{};
    table[' '] = table['\t'] = table['\n'] = table['\r'] = space;
    for (char c = '0'; c <= '9'; ++c)
        table[static_cast<unsigned char>(c)] = numberChar;
    for (char c : {'+', '-', '.', 'e', 'E'})
        table[static_cast<unsigned char>(c)] = numberChar;
    return table;
}
constexpr auto charClasses = makeClasses();

inline bool isSpace(unsigned char c)
{
    return charClasses[c] == space;
}

struct StringScan {
    std::size_t end;   // just past the closing quotation mark
    bool plain;        // no escapes and valid UTF-8: the text is the bytes between the quotes
};

using ErrorKind = JSONSource::ParseError::Kind;

// What a string may hold; every rule off reads any string the way the lenient parser does.
struct StringRules {
    bool strict = false;
    bool refuseInvalidUTF8 = false;
    bool refuseLoneSurrogates = false;
};

// Reads the string whose opening quotation mark is at `pos`. Throws ParseError as the
// format says; appends the decoded text to `out` when given. Strict: a raw control character
// fails, and a broken \u escape fails at the byte that breaks it.
StringScan scanString(std::string_view bytes, std::size_t pos, std::string* out, StringRules rules = {})
{
    const bool strict = rules.strict;
    const char* data = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = pos + 1;
    std::size_t runStart = i;
    bool plain = true;
    auto flushRun = [&](std::size_t upTo) {
        if (out)
            jsonutf8::appendRepaired(*out, bytes.substr(runStart, upTo - runStart));
    };
    while (true) {
        // Skip eight ordinary ASCII bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t v;
            std::memcpy(&v, data + i, 8);
            std::uint64_t mask = jsonbytes::equal(v, '"') | jsonbytes::equal(v, '\\') | (v & jsonbytes::highs);
            if (strict)
                mask |= jsonbytes::below(v, 0x20);
            if (mask) {
                i += static_cast<std::size_t>(__builtin_ctzll(mask)) / 8;
                break;
            }
            i += 8;
        }
        if (i >= n)
            throw JSONSource::ParseError(n, ErrorKind::unterminatedString);
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == '"') {
            flushRun(i);
            return {i + 1, plain};
        }
        if (c >= 0x80) {
            std::size_t length = jsonutf8::sequenceLength(bytes, i);
            if (length) {
                i += length;
            } else {
                if (rules.refuseInvalidUTF8)
                    throw JSONSource::ParseError(i, ErrorKind::invalidUTF8);
                plain = false;
                ++i;
            }
            continue;
        }
        if (c != '\\') {
            if (strict && c < 0x20)
                throw JSONSource::ParseError(i, ErrorKind::controlCharacter);
            ++i;
            continue;
        }
        // An escape.
        plain = false;
        flushRun(i);
        if (i + 1 >= n)
            throw JSONSource::ParseError(n, ErrorKind::unterminatedString);
        const unsigned char letter = static_cast<unsigned char>(data[i + 1]);
        char simple = 0;
        switch (letter) {
        case '"':
            simple = '"';
            break;
        case '\\':
            simple = '\\';
            break;
        case '/':
            simple = '/';
            break;
        case 'b':
            simple = '\b';
            break;
        case 'f':
            simple = '\f';
            break;
        case 'n':
            simple = '\n';
            break;
        case 'r':
            simple = '\r';
            break;
        case 't':
            simple = '\t';
            break;
        case 'u':
            break;
        default:
            throw JSONSource::ParseError(i + 2, ErrorKind::unknownEscape);
        }
        if (simple) {
            if (out)
                *out += simple;
            i += 2;
            runStart = i;
            continue;
        }
        auto readHex = [&](std::size_t at) -> std::uint32_t {
            if (strict && n - at < 4)
                throw JSONSource::ParseError(at, ErrorKind::shortUnicodeEscape);
            std::uint32_t value = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                int digit = at + k < n ? KelvorPlatform::hexDigitValue(data[at + k]) : -1;
                if (digit < 0)
                    throw JSONSource::ParseError(strict ? at + k : at, ErrorKind::badUnicodeEscape);
                value = value * 16 + static_cast<std::uint32_t>(digit);
            }
            return value;
        };
        std::uint32_t unit = readHex(i + 2);
        i += 6;
        std::uint32_t codePoint = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n && data[i] == '\\' && data[i + 1] == 'u') {
            std::uint32_t low = readHex(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                codePoint = 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00);
                i += 6;
            } else if (rules.refuseLoneSurrogates) {
                throw JSONSource::ParseError(i - 6, ErrorKind::loneSurrogate);
            }
            // Otherwise the second escape is read on its own next.
        }
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            if (rules.refuseLoneSurrogates)
                throw JSONSource::ParseError(i - 6, ErrorKind::loneSurrogate);
            codePoint = 0xFFFD;
        }
        if (out)
            jsonutf8::appendCodePoint(*out, codePoint);
        runStart = i;
    }
}

// The end of a key or string whose opening quotation mark is at pos (the input is known to
// be well-formed there): just past the closing quotation mark.
std::size_t closingQuoteEnd(std::string_view bytes, std::size_t pos)
{
    std::size_t i = pos + 1;
    while (i < bytes.size()) {
        char c = bytes[i];
        if (c == '\\')
            i += 2;
        else if (c == '"')
            return i + 1;
        else
            ++i;
    }
    return bytes.size();
}

} // namespace

struct JSONSource::Storage {
    std::string owned;        // the copy of the input, unless it is borrowed
    std::string_view bytes;   // the input: owned, or the caller's
    std::vector<NodeData> nodes;
    std::vector<std::uint32_t> children;   // arrays: node indexes; objects: key offset, node index
    std::uint32_t root = 0;
};

namespace {

class SourceParser {
public:
    SourceParser(JSONSource::Storage& storage, const JSONSource::Options& options)
        : m_s(storage)
        , m_data(storage.bytes.data())
        , m_end(storage.bytes.size())
        , m_options(options)
        , m_rules{options.strict, options.refuseInvalidUTF8, options.refuseLoneSurrogates}
    {
        // A generated document holds roughly one value per twenty bytes; growing from there
        // keeps the tree's peak near its final size.
        m_s.nodes.reserve(m_end / 24 + 8);
        m_s.children.reserve(m_end / 24 + 8);
        m_scratch.reserve(256);
    }

    void parseDocument()
    {
        if (m_end >= 3 && std::memcmp(m_data, "\xEF\xBB\xBF", 3) == 0)
            m_pos = 3;
        skipWhitespace();
        m_s.root = parseValue(0);
        skipWhitespace();
        if (m_pos != m_end)
            throw JSONSource::ParseError(m_pos, ErrorKind::trailingText);
        // A tree kept with its bytes gives back what growing left over; a borrowed one lives
        // briefly, and copying it would cost more than the spare room.
        if (!m_options.borrowBytes) {
            m_s.nodes.shrink_to_fit();
            m_s.children.shrink_to_fit();
        }
    }

private:
    void skipWhitespace()
    {
        while (m_pos < m_end && isSpace(static_cast<unsigned char>(m_data[m_pos])))
            ++m_pos;
    }

    std::uint32_t addNode(JSONSource::Kind kind, std::size_t start, std::size_t end, std::uint32_t flags = 0)
    {
        if (m_s.nodes.size() >= m_options.maxValues)
            throw JSONSource::ParseError(start, ErrorKind::tooManyValues);
        m_s.nodes.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), 0,
                             static_cast<std::uint32_t>(kind) | flags});
        return static_cast<std::uint32_t>(m_s.nodes.size() - 1);
    }

    void closeContainer(std::uint32_t index, std::size_t mark, std::size_t count)
    {
        if (count > maxCount)
            throw JSONSource::ParseError(m_pos, ErrorKind::tooLarge);
        NodeData& node = m_s.nodes[index];
        node.end = static_cast<std::uint32_t>(m_pos);
        node.first = static_cast<std::uint32_t>(m_s.children.size());
        node.meta |= static_cast<std::uint32_t>(count) << countShift;
        m_s.children.insert(m_s.children.end(), m_scratch.begin() + static_cast<std::ptrdiff_t>(mark), m_scratch.end());
        m_scratch.resize(mark);
    }

    void literal(std::string_view word)
    {
        for (char expected : word) {
            if (m_pos >= m_end || m_data[m_pos] != expected)
                throw JSONSource::ParseError(m_pos, m_pos >= m_end ? ErrorKind::unexpectedEnd : ErrorKind::unexpectedCharacter);
            ++m_pos;
        }
    }

    std::uint32_t parseValue(std::size_t depth)
    {
        if (m_options.scalarsCountTowardDepth && m_options.strict && depth >= m_options.maxDepth)
            throw JSONSource::ParseError(m_pos, ErrorKind::tooDeep);
        if (m_pos >= m_end)
            throw JSONSource::ParseError(m_end, ErrorKind::unexpectedEnd);
        const std::size_t start = m_pos;
        switch (m_data[m_pos]) {
        case '"': {
            StringScan scan = scanString(m_s.bytes, m_pos, nullptr, m_rules);
            m_pos = scan.end;
            return addNode(JSONSource::Kind::string, start, m_pos, scan.plain ? flagPlain : 0);
        }
        case '[':
            return parseArray(depth + 1);
        case '{':
            return parseObject(depth + 1);
        case 't':
            literal("true");
            return addNode(JSONSource::Kind::boolean, start, m_pos, flagTrue);
        case 'f':
            literal("false");
            return addNode(JSONSource::Kind::boolean, start, m_pos);
        case 'n':
            literal("null");
            return addNode(JSONSource::Kind::null, start, m_pos);
        default: {
            if (m_options.strict) {
                scanNumber();
                if (m_options.refuseNumbersOutOfRange && outOfRange(start))
                    throw JSONSource::ParseError(start, ErrorKind::numberOutOfRange);
                return addNode(JSONSource::Kind::number, start, m_pos);
            }
            while (m_pos < m_end && charClasses[static_cast<unsigned char>(m_data[m_pos])] == numberChar)
                ++m_pos;
            if (m_pos == start)
                throw JSONSource::ParseError(start);
            return addNode(JSONSource::Kind::number, start, m_pos);
        }
        }
    }

    // Whether the number from start to m_pos is too large for a double. Without an exponent
    // only more than 308 digits can be.
    bool outOfRange(std::size_t start) const
    {
        const std::string_view text(m_data + start, m_pos - start);
        if (text.size() <= 308 && text.find_first_of("eE") == std::string_view::npos)
            return false;
        double value = 0;
        return jsonnumber::readsAsDouble(text, value) && std::isinf(value);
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

    struct Opened {
        std::uint32_t index;
        bool isEmpty;
    };

    // The node of the array or object opening at m_pos, past the opening bracket and the blanks
    // after it; when the closing bracket follows at once, past that too, and closed empty.
    Opened openContainer(JSONSource::Kind kind, std::size_t depth, char close)
    {
        if (depth > m_options.maxDepth)
            throw JSONSource::ParseError(m_pos, ErrorKind::tooDeep);
        const std::size_t mark = m_scratch.size();
        const std::uint32_t index = addNode(kind, m_pos, m_pos);
        ++m_pos;
        skipWhitespace();
        if (m_pos < m_end && m_data[m_pos] == close) {
            ++m_pos;
            closeContainer(index, mark, 0);
            return {index, true};
        }
        return {index, false};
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

    std::uint32_t parseArray(std::size_t depth)
    {
        const std::size_t mark = m_scratch.size();
        const auto [index, isEmpty] = openContainer(JSONSource::Kind::array, depth, ']');
        if (isEmpty)
            return index;
        std::size_t count = 0;
        while (true) {
            skipWhitespace();
            std::uint32_t element = parseValue(depth);
            m_scratch.push_back(element);
            ++count;
            if (parseSeparator(']')) {
                closeContainer(index, mark, count);
                return index;
            }
        }
    }

    std::uint32_t parseObject(std::size_t depth)
    {
        const std::size_t mark = m_scratch.size();
        const auto [index, isEmpty] = openContainer(JSONSource::Kind::object, depth, '}');
        if (isEmpty)
            return index;
        std::size_t count = 0;
        while (true) {
            skipWhitespace();
            if (m_pos >= m_end || m_data[m_pos] != '"')
                throw JSONSource::ParseError(std::min(m_pos, m_end), ErrorKind::expectedKey);
            const std::size_t keyStart = m_pos;
            m_pos = scanString(m_s.bytes, m_pos, nullptr, m_rules).end;
            skipWhitespace();
            if (m_pos >= m_end)
                throw JSONSource::ParseError(m_end, ErrorKind::expectedColon);
            if (m_data[m_pos] != ':')
                throw JSONSource::ParseError(m_pos, ErrorKind::expectedColon);
            ++m_pos;
            skipWhitespace();
            std::uint32_t value = parseValue(depth);
            m_scratch.push_back(static_cast<std::uint32_t>(keyStart));
            m_scratch.push_back(value);
            ++count;
            if (parseSeparator('}')) {
                closeContainer(index, mark, count);
                return index;
            }
        }
    }

    JSONSource::Storage& m_s;
    const char* m_data;
    std::size_t m_end;
    const JSONSource::Options& m_options;
    const StringRules m_rules;
    std::size_t m_pos = 0;
    std::vector<std::uint32_t> m_scratch;
};

} // namespace

std::string JSONSource::ParseError::description() const
{
    std::string sentence = KelvorPlatform::tr("The file isn’t valid JSON (error at byte {offset}).");
    if (auto at = sentence.find("{offset}"); at != std::string::npos)
        sentence.replace(at, 8, std::to_string(m_offset));
    return sentence;
}

JSONSource JSONSource::parse(std::string_view bytes)
{
    return parse(bytes, Options());
}

JSONSource JSONSource::parse(std::string_view bytes, const Options& options)
{
    // Offsets are kept in 32 bits.
    if (bytes.size() >= std::numeric_limits<std::uint32_t>::max())
        throw ParseError(std::numeric_limits<std::uint32_t>::max(), ParseError::Kind::tooLarge);
    auto storage = std::make_shared<Storage>();
    if (options.borrowBytes) {
        storage->bytes = bytes;
    } else {
        storage->owned.assign(bytes.data(), bytes.size());
        storage->bytes = storage->owned;
    }
    SourceParser(*storage, options).parseDocument();
    return JSONSource(std::move(storage));
}

std::size_t JSONSource::valueCount() const
{
    return m_storage->nodes.size();
}

JSONSource JSONSource::parse(const KelvorPlatform::Bytes& bytes)
{
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string_view JSONSource::bytes() const
{
    return m_storage->bytes;
}

JSONSource::Node JSONSource::root() const
{
    return Node(m_storage.get(), m_storage->root);
}

std::string JSONSource::quote(std::string_view text)
{
    std::string out;
    appendQuoted(out, text);
    return out;
}

void JSONSource::appendQuoted(std::string& out, std::string_view text)
{
    JSONWriter::Escaping escaping;
    escaping.slashes = false;
    escaping.repairUTF8 = false;
    JSONWriter::appendQuoted(out, text, escaping);
}

// --- Node ---

JSONSource::Kind JSONSource::Node::kind() const
{
    return static_cast<Kind>(m_storage->nodes[m_index].meta & kindMask);
}

JSONSource::Range JSONSource::Node::range() const
{
    const NodeData& node = m_storage->nodes[m_index];
    return {node.start, node.end};
}

std::string_view JSONSource::Node::rawText() const
{
    const NodeData& node = m_storage->nodes[m_index];
    return m_storage->bytes.substr(node.start, node.end - node.start);
}

std::size_t JSONSource::Node::size() const
{
    const NodeData& node = m_storage->nodes[m_index];
    Kind k = static_cast<Kind>(node.meta & kindMask);
    if (k != Kind::object && k != Kind::array)
        return 0;
    return node.meta >> countShift;
}

JSONSource::Member JSONSource::Node::memberAt(std::size_t i) const
{
    const NodeData& node = m_storage->nodes[m_index];
    const std::uint32_t* entry = &m_storage->children[node.first + 2 * i];
    return Member{entry[0], Node(m_storage, entry[1])};
}

JSONSource::Node JSONSource::Node::element(std::size_t i) const
{
    const NodeData& node = m_storage->nodes[m_index];
    return Node(m_storage, m_storage->children[node.first + i]);
}

namespace {

// The decoded key or string whose opening quotation mark is at pos; a view into the bytes
// when no decoding is needed, otherwise into scratch.
std::string_view decodedAt(std::string_view bytes, std::size_t pos, std::string& scratch)
{
    std::size_t i = pos + 1;
    const std::size_t n = bytes.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '"')
            return bytes.substr(pos + 1, i - pos - 1);
        if (c == '\\')
            break;
        if (c >= 0x80) {
            std::size_t length = jsonutf8::sequenceLength(bytes, i);
            if (!length)
                break;
            i += length;
        } else {
            ++i;
        }
    }
    scratch.clear();
    scanString(bytes, pos, &scratch);
    return scratch;
}

} // namespace

std::string JSONSource::Member::key() const
{
    std::string scratch;
    return std::string(decodedAt(value.m_storage->bytes, start, scratch));
}

std::optional<JSONSource::Node> JSONSource::Node::member(std::string_view key) const
{
    if (kind() != Kind::object)
        return std::nullopt;
    std::string scratch;
    for (std::size_t i = size(); i-- > 0;) {
        Member entry = memberAt(i);
        if (jsontext::equal(decodedAt(m_storage->bytes, entry.start, scratch), key))
            return entry.value;
    }
    return std::nullopt;
}

std::string JSONSource::Node::string() const
{
    const NodeData& node = m_storage->nodes[m_index];
    if (node.meta & flagPlain)
        return std::string(m_storage->bytes.substr(node.start + 1, node.end - node.start - 2));
    std::string out;
    scanString(m_storage->bytes, node.start, &out);
    return out;
}

std::string_view JSONSource::Node::number() const
{
    return rawText();
}

bool JSONSource::Node::boolean() const
{
    return (m_storage->nodes[m_index].meta & flagTrue) != 0;
}

namespace {

using Node = JSONSource::Node;

// An object's members with later duplicates replacing earlier ones, in first-seen order.
std::vector<std::pair<std::string, Node>> dedupedMembers(const Node& object)
{
    std::vector<std::pair<std::string, Node>> members;
    const std::size_t count = object.size();
    members.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto member = object.memberAt(i);
        members.emplace_back(member.key(), member.value);
    }
    bool unique = true;
    if (count <= 16) {
        for (std::size_t i = 0; i < count && unique; ++i)
            for (std::size_t j = i + 1; j < count && unique; ++j)
                unique = !jsontext::equal(members[i].first, members[j].first);
    } else {
        struct Hash {
            std::size_t operator()(std::string_view t) const { return jsontext::hash(t); }
        };
        struct Equal {
            bool operator()(std::string_view a, std::string_view b) const { return jsontext::equal(a, b); }
        };
        std::unordered_map<std::string_view, std::size_t, Hash, Equal> seen;
        for (std::size_t i = 0; i < count && unique; ++i)
            unique = seen.emplace(members[i].first, i).second;
    }
    if (unique)
        return members;
    std::vector<std::pair<std::string, Node>> result;
    for (auto& member : members) {
        bool replaced = false;
        for (auto& kept : result) {
            if (jsontext::equal(kept.first, member.first)) {
                kept.second = member.second;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result.push_back(member);
    }
    return result;
}

} // namespace

bool JSONSource::Node::sameValue(const Node& other) const
{
    const Kind k = kind();
    if (k != other.kind())
        return false;
    // Identical text always means the same value; base and new documents written by one
    // encoder share the text of every unchanged part, so this settles most comparisons.
    if (rawText() == other.rawText())
        return true;
    switch (k) {
    case Kind::object: {
        auto mine = dedupedMembers(*this);
        auto theirs = dedupedMembers(other);
        if (mine.size() != theirs.size())
            return false;
        if (mine.size() <= 16) {
            for (const auto& [key, value] : mine) {
                const Node* match = nullptr;
                for (const auto& candidate : theirs) {
                    if (jsontext::equal(candidate.first, key)) {
                        match = &candidate.second;
                        break;
                    }
                }
                if (!match || !value.sameValue(*match))
                    return false;
            }
            return true;
        }
        struct Hash {
            std::size_t operator()(std::string_view t) const { return jsontext::hash(t); }
        };
        struct Equal {
            bool operator()(std::string_view a, std::string_view b) const { return jsontext::equal(a, b); }
        };
        std::unordered_map<std::string_view, const Node*, Hash, Equal> index;
        index.reserve(theirs.size());
        for (const auto& [key, value] : theirs)
            index.emplace(key, &value);
        for (const auto& [key, value] : mine) {
            auto found = index.find(key);
            if (found == index.end() || !value.sameValue(*found->second))
                return false;
        }
        return true;
    }
    case Kind::array: {
        const std::size_t count = size();
        if (count != other.size())
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            if (!element(i).sameValue(other.element(i)))
                return false;
        }
        return true;
    }
    case Kind::string:
        return jsontext::equal(string(), other.string());
    case Kind::number: {
        double a = 0, b = 0;
        return jsonnumber::readsAsDouble(number(), a) && jsonnumber::readsAsDouble(other.number(), b) && a == b;
    }
    case Kind::boolean:
        return boolean() == other.boolean();
    case Kind::null:
        return true;
    }
    return false;
}

// --- Style ---

JSONSource::Style JSONSource::Style::detect(const JSONSource& source)
{
    Style style;
    const std::string_view bytes = source.bytes();
    const Node root = source.root();
    const Range range = root.range();

    style.colon = ": ";
    if (root.kind() == Kind::object && root.size() > 0) {
        Member first = root.memberAt(0);
        std::size_t keyEnd = closingQuoteEnd(bytes, first.start);
        style.colon = std::string(bytes.substr(keyEnd, first.value.range().start - keyEnd));
    }

    if (bytes.substr(range.start, range.end - range.start).find('\n') == std::string_view::npos)
        return style;   // one line: no indent, no newline

    const std::size_t lineFeed = bytes.find('\n');
    style.newline = lineFeed > 0 && bytes[lineFeed - 1] == '\r' ? "\r\n" : "\n";
    std::size_t i = lineFeed + 1;
    std::size_t runEnd = i;
    while (runEnd < bytes.size() && (bytes[runEnd] == ' ' || bytes[runEnd] == '\t'))
        ++runEnd;
    if (runEnd == i || bytes[i] == '\t')
        style.indent = "\t";
    else
        style.indent = std::string(runEnd - i, ' ');
    return style;
}

} // namespace KelvorJSON
