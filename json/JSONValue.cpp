/*
 * Stores a JSON value as a variant and an object as a vector of members, which find scans with
 * jsontext::equal. The setters, erase and object equality use that same comparison, so what counts
 * as the same key is decided in one place. Numbers exist in two forms, a double or the literal
 * text, and most number code here handles both. Equality and hash must change together: values
 * that compare equal have to hash equal. Parsing and serializing are handed to JSONReader and
 * JSONWriter.
 */
#include <json/JSONValue.h>

#include <json/JSONNumber.h>
#include <json/JSONReader.h>
#include <json/JSONTextCompare.h>
#include <json/JSONWriter.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace KelvorJSON {

JSONObject::JSONObject(std::initializer_list<Member> members)
{
    m_members.reserve(members.size());
    // Going through set rather than copying the list keeps keys unique: a key listed twice stays
    // at its first place with its last value.
    for (const auto& member : members)
        set(member.first, member.second);
}

const JSONValue* JSONObject::find(std::string_view key) const
{
    for (const auto& member : m_members) {
        if (jsontext::equal(member.first, key))
            return &member.second;
    }
    return nullptr;
}

JSONValue* JSONObject::find(std::string_view key)
{
    // The const_cast is sound because this object is not const here; as_const selects the other
    // overload, without which the call would recurse into itself.
    return const_cast<JSONValue*>(std::as_const(*this).find(key));
}

JSONValue& JSONObject::set(std::string key, JSONValue value)
{
    // Only the value is replaced, so the member keeps its place and the spelling of the key it
    // already had. The returned reference lasts until a later append or erase moves the members.
    if (auto* existing = find(key)) {
        *existing = std::move(value);
        return *existing;
    }
    m_members.emplace_back(std::move(key), std::move(value));
    return m_members.back().second;
}

JSONValue& JSONObject::operator[](std::string_view key)
{
    if (auto* existing = find(key))
        return *existing;
    m_members.emplace_back(std::string(key), JSONValue());
    return m_members.back().second;
}

bool JSONObject::erase(std::string_view key)
{
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (jsontext::equal(it->first, key)) {
            // Erasing invalidates the iterator, so the loop must end here; as keys are unique, no
            // second match can follow. Later members move down one place and keep their order.
            m_members.erase(it);
            return true;
        }
    }
    return false;
}

JSONObject JSONObject::fromMembers(std::vector<Member> members)
{
    JSONObject object;
    // With at most 16 members the repeated scans in set cost no more than 0 + 1 + ... + 15 = 120
    // key comparisons, so no hash table is built.
    if (members.size() <= 16) {
        object.reserve(members.size());
        for (auto& [key, value] : members)
            object.set(std::move(key), std::move(value));
        return object;
    }
    // Hash and Equal use the same text functions as find and JSONValue::hash. With plain byte
    // comparison, two keys that find treats as one could both end up in the object.
    struct Hash {
        std::size_t operator()(std::string_view text) const { return jsontext::hash(text); }
    };
    struct Equal {
        bool operator()(std::string_view a, std::string_view b) const { return jsontext::equal(a, b); }
    };
    // The views point into the keys in members, so those strings must stay in place for as long as
    // the table is searched.
    std::unordered_map<std::string_view, std::size_t, Hash, Equal> lastIndex;
    lastIndex.reserve(members.size());
    // Later indexes overwrite earlier ones. For the keys a, b, a the table ends as a = 2, b = 1,
    // and its size of 2 against 3 members reveals the repeat.
    for (std::size_t i = 0; i < members.size(); ++i)
        lastIndex[members[i].first] = i;
    // No key repeats, so the whole vector can be taken over as it is.
    if (lastIndex.size() == members.size()) {
        object.m_members = std::move(members);
        return object;
    }
    object.reserve(lastIndex.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        auto found = lastIndex.find(members[i].first);
        if (found == lastIndex.end())
            continue;   // placed at its first appearance already
        std::size_t last = found->second;
        // The entry goes before its key is moved from, since its view may point into that very
        // string. Its absence also marks the key as placed: with a=1, b=2, a=3, index 0 appends
        // a=3, index 1 appends b=2, and index 2 finds nothing and is skipped.
        lastIndex.erase(found);
        object.m_members.emplace_back(std::move(members[i].first), std::move(members[last].second));
    }
    return object;
}

bool JSONObject::operator==(const JSONObject& other) const
{
    if (m_members.size() != other.m_members.size())
        return false;
    // One direction is enough: with equal sizes and unique keys, finding every member of this
    // object in the other leaves no extra member there.
    for (const auto& [key, value] : m_members) {
        const JSONValue* theirs = other.find(key);
        if (!theirs || !(value == *theirs))
            return false;
    }
    return true;
}

JSONValue::Kind JSONValue::kind() const
{
    // The case numbers are the positions of the alternatives in the declaration of m_value, so
    // reordering the variant means changing them too. The default takes index 6, the number
    // literal.
    switch (m_value.index()) {
    case 0:
        return Kind::null;
    case 1:
        return Kind::boolean;
    case 2:
        return Kind::number;
    case 3:
        return Kind::string;
    case 4:
        return Kind::array;
    case 5:
        return Kind::object;
    default:
        return Kind::number;
    }
}

JSONValue JSONValue::numberLiteral(std::string literal)
{
    JSONValue value;
    value.m_value = NumberLiteral {std::move(literal)};
    return value;
}

const std::string* JSONValue::numberLiteral() const
{
    const NumberLiteral* number = std::get_if<NumberLiteral>(&m_value);
    return number ? &number->text : nullptr;
}

std::optional<bool> JSONValue::asBool() const
{
    if (const bool* value = std::get_if<bool>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<double> JSONValue::asNumber() const
{
    if (const double* value = std::get_if<double>(&m_value))
        return *value;
    if (const NumberLiteral* number = std::get_if<NumberLiteral>(&m_value)) {
        double value = 0;
        // The outcome of the read is not looked at; this rests on the rule that a stored literal
        // reads as a finite double.
        jsonnumber::readsAsDouble(number->text, value);
        return value;
    }
    return std::nullopt;
}

const JSONValue* JSONValue::member(std::string_view key) const
{
    const JSONObject* object = asObject();
    return object ? object->find(key) : nullptr;
}

namespace {

std::string numberAsText(double x)
{
    if (std::isnan(x))
        return "nan";
    if (std::isinf(x))
        return x < 0 ? "-inf" : "inf";
    // Below 1e15 a whole double converts to long long exactly and in range, so 3.0 gives "3". From
    // 1e15 on, the shortest form takes over, which gives "1e+15".
    if (x == std::round(x) && std::fabs(x) < 1e15) {
        // Minus zero has no sign here: it is the whole number 0.
        return std::to_string(static_cast<long long>(x) == 0 ? 0LL : static_cast<long long>(x));
    }
    return JSONWriter::numberText(x);
}

} // namespace

std::string JSONValue::text() const
{
    switch (kind()) {
    case Kind::boolean:
        return std::get<bool>(m_value) ? "true" : "false";
    case Kind::number:
        // An integer read from text keeps its digits, however many (minus zero is 0).
        if (const std::string* literal = numberLiteral(); literal && jsonnumber::isIntegerLiteral(*literal))
            return *literal == "-0" ? std::string("0") : *literal;
        // Other literals pass through their double and lose their spelling: 2.50 comes out as
        // "2.5".
        return numberAsText(*asNumber());
    case Kind::string:
        return std::get<std::string>(m_value);
    case Kind::array:
    case Kind::object:
        // A NaN or infinity at any depth makes the writer throw, and the whole container then
        // gives the empty text, while the same number on its own gives "nan" or "inf".
        try {
            return JSONWriter::write(*this);
        } catch (const JSONWriteError&) {
            return {};
        }
    case Kind::null:
        return {};
    }
    return {};
}

std::string JSONValue::linesText() const
{
    if (const JSONArray* elements = asArray()) {
        std::string joined;
        bool first = true;
        for (const auto& element : *elements) {
            const std::string* line = element.asString();
            // A single element that is not a string drops what was joined so far and gives the
            // whole array as JSON. An empty array has no such element and gives the empty text,
            // not "[]".
            if (!line)
                return text();
            // A flag is used rather than testing joined for emptiness, so that an empty first
            // string still counts as a line: "" and "a" give "\na".
            if (!first)
                joined += '\n';
            joined += *line;
            first = false;
        }
        return joined;
    }
    return text();
}

std::optional<bool> JSONValue::boolValue() const
{
    if (auto value = asBool())
        return value;
    if (const std::string* value = asString()) {
        if (*value == "true")
            return true;
        if (*value == "false")
            return false;
    }
    return std::nullopt;
}

bool JSONValue::operator==(const JSONValue& other) const
{
    // Numbers come before the index check because a double and a literal have different indexes
    // yet may be equal, as 1 and the literal 1.0 are. Unless both sides are literals, they are
    // compared as doubles.
    if (isNumber() && other.isNumber()) {
        const std::string* mine = numberLiteral();
        const std::string* theirs = other.numberLiteral();
        if (mine && theirs)
            return jsonnumber::sameDecimalValue(*mine, *theirs);
        return *asNumber() == *other.asNumber();
    }
    if (m_value.index() != other.m_value.index())
        return false;
    switch (kind()) {
    case Kind::null:
        return true;
    case Kind::boolean:
        return std::get<bool>(m_value) == std::get<bool>(other.m_value);
    case Kind::number:
        return false;   // compared above
    case Kind::string:
        return jsontext::equal(std::get<std::string>(m_value), std::get<std::string>(other.m_value));
    case Kind::array:
        return std::get<JSONArray>(m_value) == std::get<JSONArray>(other.m_value);
    case Kind::object:
        return std::get<JSONObject>(m_value) == std::get<JSONObject>(other.m_value);
    }
    return false;
}

JSONValue JSONValue::parse(std::string_view text)
{
    return JSONReader::read(text);
}

JSONValue JSONValue::parse(const std::vector<std::uint8_t>& bytes)
{
    return JSONReader::read(bytes);
}

std::string JSONValue::serialized() const
{
    return JSONWriter::write(*this);
}

namespace {

std::size_t combine(std::size_t seed, std::size_t value)
{
    // The seed is shifted into the result, so the order of the calls matters; overflow simply
    // wraps.
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

std::size_t JSONValue::hash() const
{
    // Each kind starts from its own tag, which keeps false, 0 and the empty string apart.
    switch (kind()) {
    case Kind::null:
        return combine(0, 0);
    case Kind::boolean:
        return combine(combine(0, 1), std::get<bool>(m_value) ? 1 : 0);
    case Kind::number: {
        // Literals are hashed through their double, so 1 and 1.0 agree as equality requires.
        // Different long literals may share a hash, which only costs a comparison.
        double x = *asNumber();
        // Zero and minus zero are equal but differ in their bits, so both use 0.
        std::uint64_t bits = x == 0 ? 0 : std::bit_cast<std::uint64_t>(x);
        return combine(combine(0, 2), std::hash<std::uint64_t>{}(bits));
    }
    case Kind::string:
        return combine(combine(0, 3), jsontext::hash(std::get<std::string>(m_value)));
    case Kind::array: {
        const auto& elements = std::get<JSONArray>(m_value);
        std::size_t seed = combine(combine(0, 4), elements.size());
        for (const auto& element : elements)
            seed = combine(seed, element.hash());
        return seed;
    }
    case Kind::object: {
        // Order-independent: a sum of per-member hashes.
        std::size_t sum = 0;
        // Key and value are mixed before the sum, so swapping the values of two keys still changes
        // the hash.
        for (const auto& [key, value] : std::get<JSONObject>(m_value))
            sum += combine(jsontext::hash(key), value.hash());
        return combine(combine(0, 5), sum);
    }
    }
    return 0;
}

} // namespace KelvorJSON
