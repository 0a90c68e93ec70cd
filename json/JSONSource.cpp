/*
 * Parses JSON into a compact flat tree that points back into the input bytes, and answers
 * questions about it: ranges, raw and decoded text, member lookup, equality of values and layout
 * style. parse() fills a Storage through NodeBuilder, which the parser calls as it meets values
 * and which appends nodes and child entries. A Node is only a storage pointer and an index, so its
 * accessors read those tables and decode strings on demand with scanString(). Nodes do not keep
 * the storage alive: the source must outlive them, and so must the caller's buffer when bytes are
 * borrowed.
 */
#include <json/JSONSource.h>

#include <json/JSONBytes.h>
#include <json/JSONParser.h>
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
    // Start and end bound the value's text, end exclusive; for a string both quotation marks lie
    // inside the range.
    std::uint32_t start;
    std::uint32_t end;
    std::uint32_t first;   // containers: index of the first child entry in Storage::children
    // An array of three elements holds 3 << 5 = 96 in the upper bits, combined with its kind in
    // the lowest three.
    std::uint32_t meta;    // kind (3 bits), flags (2 bits), child count (27 bits)
};

constexpr std::uint32_t kindMask = 0x7;
constexpr std::uint32_t flagPlain = 0x8;   // string: no escapes, valid UTF-8
constexpr std::uint32_t flagTrue = 0x10;   // bool: true
constexpr int countShift = 5;
// The parser's count limit must be exactly what 27 bits can hold, 134217727; a larger count would
// lose its top bits when close() shifts it.
static_assert(jsonparse::maxCount == (std::size_t(1) << (32 - countShift)) - 1);

using ErrorKind = JSONSource::ParseError::Kind;
using jsonparse::StringRules;
using jsonparse::StringScan;
using jsonparse::scanString;

} // namespace

// Finds the end of the string whose opening quotation mark is at pos and, if out is given, appends
// the decoded text to it without clearing it first. Unescaped bytes are not copied one by one:
// runStart marks where the current run began, and the run is flushed before each escape and at the
// closing mark. The result is the position just past that mark, and whether the raw bytes already
// equal the decoded text.
StringScan jsonparse::scanString(std::string_view bytes, std::size_t pos, std::string* out, StringRules rules)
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
            // Copying through memcpy allows a load from any address, aligned or not.
            std::uint64_t v;
            std::memcpy(&v, data + i, 8);
            std::uint64_t mask = jsonbytes::equal(v, '"') | jsonbytes::equal(v, '\\') | (v & jsonbytes::highs);
            if (strict)
                mask |= jsonbytes::below(v, 0x20);
            if (mask) {
                // With the first byte in memory lowest in the word, the lowest set bit belongs to
                // the first hit: bit 23 gives 23 / 8 = 2, the third byte. The byte is examined
                // again below, so stopping at an ordinary one costs just a step.
                i += static_cast<std::size_t>(__builtin_ctzll(mask)) / 8;
                break;
            }
            i += 8;
        }
        // The last few bytes, fewer than eight, also come through here, one for each turn of the
        // outer loop.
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
                // The bad byte stays in the current run and is repaired when that run is flushed.
                // Clearing plain makes Node::string() decode later instead of returning the raw
                // bytes.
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
        // The run has to be written before the escape's own character, or the output would be out
        // of order.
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
            // The offset is just past the letter; JSONReader subtracts two from it to point at the
            // backslash.
            throw JSONSource::ParseError(i + 2, ErrorKind::unknownEscape);
        }
        if (simple) {
            if (out)
                *out += simple;
            i += 2;
            runStart = i;
            continue;
        }
        // Reads four hex digits: 00e9 gives 14 * 16 + 9 = 233. The byte before at has already been
        // read, so at is at most n and n - at cannot wrap. Without strict, a text that ends early
        // counts as a bad digit, reported at the first digit's place.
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
        // A high surrogate needs the following escape to make one character. D83D and DE00 give
        // 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n && data[i] == '\\' && data[i + 1] == 'u') {
            std::uint32_t low = readHex(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                codePoint = 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00);
                i += 6;
            } else if (rules.refuseLoneSurrogates) {
                // i already stands past the first escape, so i - 6 is that escape's backslash.
                throw JSONSource::ParseError(i - 6, ErrorKind::loneSurrogate);
            }
            // Otherwise the second escape is read on its own next.
        }
        // Reached by a high surrogate without its partner and by a low one that comes first; a
        // joined pair is above this range.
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

namespace {

// The end of a key or string whose opening quotation mark is at pos (the input is known to
// be well-formed there): just past the closing quotation mark.
std::size_t closingQuoteEnd(std::string_view bytes, std::size_t pos)
{
    // A backslash takes the next byte with it, so an escaped quotation mark does not end the
    // search: for "a\"b" starting at 0 the result is 6.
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

// The tables behind one source. bytes may view owned, and a short string keeps its characters
// inside the string object, so a Storage must not be moved or copied once filled; parse() builds
// it in place on the heap.
struct JSONSource::Storage {
    std::string owned;        // the copy of the input, unless it is borrowed
    std::string_view bytes;   // the input: owned, or the caller's
    std::vector<NodeData> nodes;
    std::vector<std::uint32_t> children;   // arrays: node indexes; objects: key offset, node index
    std::uint32_t root = 0;
};

// Tells whether a number is too large for a double. 308 nines still lie below the limit of about
// 1.8e308, so the short test can answer without converting; 1e309 has an exponent and goes on to
// the conversion. A number that underflows towards zero is not out of range.
bool jsonparse::numberOutOfRange(std::string_view text)
{
    // Without an exponent only more than 308 digits can be.
    if (text.size() <= 308 && text.find_first_of("eE") == std::string_view::npos)
        return false;
    double value = 0;
    return jsonnumber::readsAsDouble(text, value) && std::isinf(value);
}

namespace {

// Builds the flat tree: nodes in the order their values start, a container's children
// gathered in scratch while it is read and stored together when it closes.
class NodeBuilder {
public:
    using Value = std::uint32_t;
    // What the parser holds while a container is open. It is an index and not a pointer, because
    // nodes may reallocate as children are added.
    struct Container {
        std::uint32_t index;
        std::size_t mark;   // where its children start in scratch
    };
    using Array = Container;
    using Object = Container;

    NodeBuilder(JSONSource::Storage& storage)
        : m_s(storage)
    {
        // A generated document holds roughly one value per twenty bytes; growing from there
        // keeps the tree's peak near its final size.
        const std::size_t size = storage.bytes.size();
        // A 2400-byte input reserves 2400 / 24 + 8 = 108 entries; this is only a starting size,
        // and both vectors still grow when needed.
        m_s.nodes.reserve(size / 24 + 8);
        m_s.children.reserve(size / 24 + 8);
        m_scratch.reserve(256);
    }

    Value string(std::size_t start, std::size_t end, bool plain) { return addNode(JSONSource::Kind::string, start, end, plain ? flagPlain : 0); }
    Value number(std::size_t start, std::size_t end) { return addNode(JSONSource::Kind::number, start, end); }
    Value boolean(std::size_t start, std::size_t end, bool flag) { return addNode(JSONSource::Kind::boolean, start, end, flag ? flagTrue : 0); }
    Value null(std::size_t start, std::size_t end) { return addNode(JSONSource::Kind::null, start, end); }

    Container beginArray(std::size_t start) { return open(JSONSource::Kind::array, start); }
    void element(Container&, Value value) { m_scratch.push_back(value); }
    Value endArray(Container& array, std::size_t end, std::size_t count) { return close(array, end, count); }

    Container beginObject(std::size_t start) { return open(JSONSource::Kind::object, start); }
    // Each member takes two entries, which memberAt() relies on. The key's end and plain flag are
    // dropped, since decodedAt() finds them again from the start.
    void member(Container&, std::size_t keyStart, std::size_t, bool, Value value)
    {
        m_scratch.push_back(static_cast<std::uint32_t>(keyStart));
        m_scratch.push_back(value);
    }
    Value endObject(Container& object, std::size_t end, std::size_t count) { return close(object, end, count); }

private:
    // The narrowing casts lose nothing because parse() refuses inputs whose offsets would not fit
    // in 32 bits.
    std::uint32_t addNode(JSONSource::Kind kind, std::size_t start, std::size_t end, std::uint32_t flags = 0)
    {
        m_s.nodes.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), 0,
                             static_cast<std::uint32_t>(kind) | flags});
        return static_cast<std::uint32_t>(m_s.nodes.size() - 1);
    }

    Container open(JSONSource::Kind kind, std::size_t start)
    {
        const std::size_t mark = m_scratch.size();
        // The node is added before its children, with end equal to start until close() sets the
        // real end.
        return {addNode(kind, start, start), mark};
    }

    // Moves the direct children from scratch into one contiguous block. For [1,[2,3]] the nodes
    // are 0 to 4 in text order; the inner array closes first and stores 3, 4 at first = 0, scratch
    // shrinks back to 1, then 2 is added and the outer array stores 1, 2 at first = 2.
    std::uint32_t close(const Container& container, std::size_t end, std::size_t count)
    {
        NodeData& node = m_s.nodes[container.index];
        node.end = static_cast<std::uint32_t>(end);
        node.first = static_cast<std::uint32_t>(m_s.children.size());
        // The count can be combined with a plain OR because addNode() left those bits zero; count
        // is in members, although an object's block is twice as long.
        node.meta |= static_cast<std::uint32_t>(count) << countShift;
        m_s.children.insert(m_s.children.end(), m_scratch.begin() + static_cast<std::ptrdiff_t>(container.mark), m_scratch.end());
        // Cutting back to mark leaves the children of the enclosing container, which is still
        // open, as they were.
        m_scratch.resize(container.mark);
        return container.index;
    }

    JSONSource::Storage& m_s;
    std::vector<std::uint32_t> m_scratch;
};

} // namespace

std::string JSONSource::ParseError::description() const
{
    std::string sentence = KelvorPlatform::tr("The file isn’t valid JSON (error at byte {offset}).");
    // The 8 is the length of the token {offset}.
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
        // Nothing is copied here, so the caller's buffer must stay unchanged for as long as the
        // source or its nodes are used.
        storage->bytes = bytes;
    } else {
        storage->owned.assign(bytes.data(), bytes.size());
        storage->bytes = storage->owned;
    }
    NodeBuilder builder(*storage);
    // If the parser throws, the storage goes with the exception and no half-built tree gets out.
    storage->root = jsonparse::Parser<NodeBuilder>(storage->bytes, options, builder).parseDocument();
    // A tree kept with its bytes gives back what growing left over; a borrowed one lives
    // briefly, and copying it would cost more than the spare room.
    if (!options.borrowBytes) {
        storage->nodes.shrink_to_fit();
        storage->children.shrink_to_fit();
    }
    return JSONSource(std::move(storage));
}

std::size_t JSONSource::valueCount() const
{
    // Containers count as well as scalars, but keys do not: {"a":[1,2]} holds 4 values.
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

// Scalars answer 0, because their count bits have no meaning. Repeated keys in an object are each
// counted.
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
    // Valid only for an object and i below size(); neither is checked. Member i sits at first + 2
    // * i, key offset before node index.
    const NodeData& node = m_storage->nodes[m_index];
    const std::uint32_t* entry = &m_storage->children[node.first + 2 * i];
    return Member{entry[0], Node(m_storage, entry[1])};
}

JSONSource::Node JSONSource::Node::element(std::size_t i) const
{
    // An array has one entry per element, so the step is 1 here; the node must be an array and i
    // below size().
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
    // scanString() appends, so text left by an earlier call must go first. A view into scratch
    // holds only until scratch is used again.
    scratch.clear();
    scanString(bytes, pos, &scratch);
    return scratch;
}

} // namespace

std::string JSONSource::Member::key() const
{
    std::string scratch;
    // The view may point into the local scratch, so the key is copied before that string is
    // destroyed.
    return std::string(decodedAt(value.m_storage->bytes, start, scratch));
}

std::optional<JSONSource::Node> JSONSource::Node::member(std::string_view key) const
{
    if (kind() != Kind::object)
        return std::nullopt;
    std::string scratch;
    // Searches from the back so that the last of several equal keys wins: {"a":1,"a":2} gives 2
    // for a. The cost grows with the number of members, and scratch is reused between them.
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
    // The plain flag allows a direct copy without the marks: a range of 10 to 15 yields the 3
    // bytes from 11.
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
    // Copies out the members with decoded keys, then looks for a repeat; objects without one
    // return from here directly.
    std::vector<std::pair<std::string, Node>> members;
    const std::size_t count = object.size();
    members.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto member = object.memberAt(i);
        members.emplace_back(member.key(), member.value);
    }
    bool unique = true;
    // Up to 16 members take at most 120 comparisons, which needs no hash table.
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
        // The views point into the keys in members, which must not change while this map is in
        // use. jsontext::hash() has to agree with jsontext::equal(), or repeats would go
        // unnoticed.
        std::unordered_map<std::string_view, std::size_t, Hash, Equal> seen;
        for (std::size_t i = 0; i < count && unique; ++i)
            unique = seen.emplace(members[i].first, i).second;
    }
    if (unique)
        return members;
    // Runs only when a key repeats. {"a":1,"b":2,"a":3} becomes a: 3, b: 2, since the later value
    // takes the earlier one's place.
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

// Compares meaning and not spelling: member order in objects does not matter, element order in
// arrays does. Containers recurse, so the call depth follows the nesting.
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
        // Keys are unique on both sides by now, so equal sizes and a match for each of mine prove
        // equality without looking the other way.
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
        // Views and pointers refer into theirs, which stays untouched until the comparison ends.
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
        // Numbers are equal when they read as the same double: 1, 1.0 and 1e0 match, and so do
        // 9007199254740992 and 9007199254740993, which round alike. One that does not read as a
        // double equals only its identical text.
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

    // Used when the root is not an object or has no members to copy the separator from.
    style.colon = ": ";
    if (root.kind() == Kind::object && root.size() > 0) {
        Member first = root.memberAt(0);
        std::size_t keyEnd = closingQuoteEnd(bytes, first.start);
        // Takes everything between the first key's closing mark and its value, so "a" : 1 gives a
        // colon with a space on both sides.
        style.colon = std::string(bytes.substr(keyEnd, first.value.range().start - keyEnd));
    }

    // Only the root's own range is searched, so a line feed after the closing brace does not make
    // a one-line document count as laid out.
    if (bytes.substr(range.start, range.end - range.start).find('\n') == std::string_view::npos)
        return style;   // one line: no indent, no newline

    // This search covers all the bytes, so a line feed ahead of the root is the one that decides.
    const std::size_t lineFeed = bytes.find('\n');
    style.newline = lineFeed > 0 && bytes[lineFeed - 1] == '\r' ? "\r\n" : "\n";
    std::size_t i = lineFeed + 1;
    std::size_t runEnd = i;
    while (runEnd < bytes.size() && (bytes[runEnd] == ' ' || bytes[runEnd] == '\t'))
        ++runEnd;
    // The first test also keeps bytes[i] from being read when the text ends at the line feed. A
    // line without indentation gives a tab; a run that begins with a space gives as many spaces as
    // it has characters.
    if (runEnd == i || bytes[i] == '\t')
        style.indent = "\t";
    else
        style.indent = std::string(runEnd - i, ' ');
    return style;
}

} // namespace KelvorJSON
