/*
 * Turns a changed value back into JSON text while keeping as much of the source text as it can.
 * Three trees are walked together: the source, the base value that stands for it, and the new
 * value; a part whose base and new values agree is copied from the source bytes, the rest is
 * patched, reshaped by a hook or rendered. Objects are paired by key and arrays by identity string
 * or by equal value. A container whose children are merely changed in place is spliced, and one
 * that gains or loses children is written anew with its own spacing. Array items can also be found
 * by identity in an index that is built on first need.
 */
#include <json/JSONPatch.h>

#include <json/JSONNumber.h>
#include <json/JSONTextCompare.h>
#include <json/JSONUTF8.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

namespace KelvorJSON {

using Node = JSONSource::Node;
using Kind = JSONSource::Kind;

namespace {

// Arrays larger than this product of lengths are matched by prefix and suffix only.
constexpr std::size_t maxMatchingCells = 2'000'000;

// Folds one value into a running seed. The result depends on the order of the calls, which suits
// arrays; objects add up separately mixed members instead, so that their order does not matter.
std::size_t mix(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// A hash that agrees with sameValue: equal values always hash alike. Used to avoid most
// comparisons while matching array elements by value.
std::size_t valueHash(const Node& node)
{
    switch (node.kind()) {
    case Kind::null:
        return 1;
    case Kind::boolean:
        return node.boolean() ? 2 : 3;
    case Kind::string:
        return mix(4, jsontext::hash(node.string()));
    case Kind::number: {
        double value = 0;
        std::string_view literal = node.number();
        // Literals that read as the same double share a hash, so 1, 1.0 and 1e0 agree, and the
        // test against 0 folds -0 into 0, whose bits differ. 9007199254740993 and 9007199254740992
        // share one too, which costs no more than a full comparison later.
        if (jsonnumber::readsAsDouble(literal, value))
            return mix(5, std::hash<std::uint64_t>{}(value == 0 ? 0 : std::bit_cast<std::uint64_t>(value)));
        return mix(5, std::hash<std::string_view>{}(literal));   // the same only as an equal literal
    }
    case Kind::array: {
        std::size_t seed = mix(6, node.size());
        for (std::size_t i = 0; i < node.size(); ++i)
            seed = mix(seed, valueHash(node.element(i)));
        return seed;
    }
    case Kind::object: {
        // Order-independent sum over the members that count: of several members with one key
        // the last. Large objects share one bucket rather than paying for finding duplicates.
        const std::size_t count = node.size();
        // The fixed key array below holds 16 entries, so this test is also its bounds check.
        if (count > 16)
            return 7;
        std::string keys[16];
        for (std::size_t i = 0; i < count; ++i)
            keys[i] = node.memberAt(i).key();
        std::size_t sum = 0;
        // A member counts when no later one has the same key: for {"a":1,"a":2} the first is
        // passed over and the hash equals that of {"a":2}.
        for (std::size_t i = 0; i < count; ++i) {
            bool later = false;
            for (std::size_t j = i + 1; j < count && !later; ++j)
                later = jsontext::equal(keys[i], keys[j]);
            if (!later)
                sum += mix(jsontext::hash(keys[i]), valueHash(node.memberAt(i).value));
        }
        return mix(8, sum);
    }
    }
    return 0;
}

using NodeMap = std::unordered_map<std::string, Node, KelvorPlatform::TextHash, KelvorPlatform::TextEqualTo>;

// Key to value, a later member replacing an earlier one with the same key.
NodeMap memberMap(const Node& object)
{
    NodeMap map;
    // Any other kind gives an empty map, so a lookup simply finds nothing.
    if (object.kind() != Kind::object)
        return map;
    map.reserve(object.size());
    for (std::size_t i = 0; i < object.size(); ++i) {
        auto member = object.memberAt(i);
        map.insert_or_assign(member.key(), member.value);
    }
    return map;
}

// The string held by the element's last member named `name`, when it is an object.
std::optional<std::string> identityValue(const Node& element, const std::string& name)
{
    // Anything but an object with a string under that name has no identity; a number such as 7 is
    // not converted to one.
    if (element.kind() != Kind::object)
        return std::nullopt;
    auto value = element.member(name);
    if (!value || value->kind() != Kind::string)
        return std::nullopt;
    return value->string();
}

// The longest common subsequence of two lists by a test of (first index, second index).
template<typename Match>
std::vector<std::pair<std::size_t, std::size_t>> matching(std::size_t m, std::size_t n, const Match& match)
{
    // Pairs come out ascending in both indices on each path through this function. patchArray
    // relies on that when it walks the gaps between neighbouring pairs.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    if (m == 0 || n == 0)
        return pairs;
    auto table = [&](std::size_t offsetA, std::size_t a, std::size_t offsetB, std::size_t b) {
        // Filled from the bottom right; cell (i, j) is the LCS length of the suffixes.
        const std::size_t width = b + 1;
        // One extra row and column of zeros stand for the empty suffixes, so cell(i + 1, j + 1)
        // needs no bounds test at the last element.
        std::vector<std::uint32_t> cells((a + 1) * width, 0);
        std::vector<std::uint8_t> matched(a * b, 0);
        auto cell = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return cells[i * width + j]; };
        for (std::size_t i = a; i-- > 0;) {
            for (std::size_t j = b; j-- > 0;) {
                bool hit = match(offsetA + i, offsetB + j);
                // The answer is stored because the walk below needs it again and match may compare
                // whole subtrees.
                matched[i * b + j] = hit;
                cell(i, j) = hit ? cell(i + 1, j + 1) + 1 : std::max(cell(i + 1, j), cell(i, j + 1));
            }
        }
        std::size_t i = 0, j = 0;
        // Walks from the top left, taking a pair wherever a match lies on a longest path and
        // otherwise stepping towards the larger remaining length. On a tie the first list
        // advances: for [A,B] against [B,A] both neighbours hold 1, so A is passed and the pair is
        // (1, 0) for B.
        while (i < a && j < b) {
            if (matched[i * b + j] && cell(i, j) == cell(i + 1, j + 1) + 1) {
                pairs.emplace_back(offsetA + i, offsetB + j);
                ++i;
                ++j;
            } else if (cell(i + 1, j) < cell(i, j + 1)) {
                ++j;
            } else {
                ++i;
            }
        }
    };
    // The product bounds both time and memory, as the table needs about five bytes a cell. Two
    // lists of 1414 elements give 1,999,396 cells and fit; two of 1415 give 2,002,225 and do not.
    if (m * n <= maxMatchingCells) {
        table(0, m, 0, n);
        return pairs;
    }
    std::size_t prefix = 0;
    while (prefix < m && prefix < n && match(prefix, prefix)) {
        pairs.emplace_back(prefix, prefix);
        ++prefix;
    }
    std::size_t suffix = 0;
    // The limits subtract the prefix, so that an element already paired from the front is not
    // paired again from the back.
    while (suffix < m - prefix && suffix < n - prefix && match(m - 1 - suffix, n - 1 - suffix))
        ++suffix;
    // What lies between prefix and suffix still gets the full table if its own product fits. Two
    // lists of 2000 that differ in one element leave a middle of 1 by 1. A middle that is too
    // large stays unpaired.
    const std::size_t middleA = m - prefix - suffix;
    const std::size_t middleB = n - prefix - suffix;
    if (middleA > 0 && middleB > 0 && middleA * middleB <= maxMatchingCells)
        table(prefix, middleA, prefix, middleB);
    // The suffix was counted from the end, so it is added from its far side inwards to keep the
    // pairs ascending.
    for (std::size_t k = suffix; k-- > 0;)
        pairs.emplace_back(m - 1 - k, n - 1 - k);
    return pairs;
}

std::string repeated(const std::string& unit, std::size_t count)
{
    std::string out;
    out.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

// One child of a container written anew: a slice of the source followed by own text.
struct Piece {
    // Offsets into the source bytes. With both at 0 the slice is empty and the piece is its tail
    // alone. A changed object member uses both parts: the slice runs from the key up to the value,
    // and the tail is the new value text.
    std::size_t sliceStart = 0;
    std::size_t sliceEnd = 0;
    std::string tail;
};

} // namespace

// The source is copied into the delegated call, not moved, because Style::detect reads it in the
// same argument list and the order in which arguments are evaluated is not fixed.
JSONSource::Patch::Patch(JSONSource source_)
    : Patch(source_, Style::detect(source_))
{
}

JSONSource::Patch::Patch(JSONSource source_, Style style_)
    : source(std::move(source_))
    , style(std::move(style_))
{
}

// Gives the path handed on to a member's value. Without a hook it is the bare key, not joined to
// the parent's path; the root has the empty path, and array elements share the path of their
// array.
std::string JSONSource::Patch::placeOf(std::string_view path, std::string_view key) const
{
    return place ? place(path, key) : std::string(key);
}

// No hook means no rank, and a member without a rank is added after the existing ones.
std::optional<int> JSONSource::Patch::rankOf(std::string_view path, std::string_view key) const
{
    return order ? order(path, key) : std::nullopt;
}

bool JSONSource::Patch::skips(std::string_view path, std::string_view key) const
{
    return skip ? skip(path, key) : false;
}

// Offsets count from the start of the whole source, and end must not be below start, since the
// length is their unsigned difference. The bytes pass through the UTF-8 repair on the way out.
void JSONSource::Patch::appendText(std::string& out, std::size_t start, std::size_t end) const
{
    jsonutf8::appendRepaired(out, source.bytes().substr(start, end - start));
}

std::string JSONSource::Patch::textOf(const Node& node) const
{
    std::string out;
    Range range = node.range();
    out.reserve(range.end - range.start);
    appendText(out, range.start, range.end);
    return out;
}

// A. Apply.
std::string JSONSource::Patch::apply(const Node& base, const Node& newValue) const
{
    // The work happens on a copy, because findCarried fills the carried map as it goes; this
    // object stays unchanged and can be applied again with other values.
    Patch work(*this);
    work.carried = incoming;
    work.m_indexBase = base;
    work.m_indexBuilt = false;

    const Node root = source.root();
    const Range range = root.range();
    std::string out;
    out.reserve(source.bytes().size() + 64);
    work.appendText(out, 0, range.start);
    // The comparison is between base and new value, not with the source, so a source that says the
    // same thing in another form keeps its own text. The array case below also asks for equal
    // sizes, because patchArray uses base indices to address source elements.
    if (base.sameValue(newValue)) {
        work.appendText(out, range.start, range.end);
    } else if (root.kind() == Kind::array && base.kind() == Kind::array && newValue.kind() == Kind::array &&
               root.size() == base.size()) {
        out += work.patchArray(root, base, newValue, 0, "");
    } else if (root.kind() == Kind::object && base.kind() == Kind::object && newValue.kind() == Kind::object) {
        out += work.patchObject(root, base, newValue, 0, "");
    } else {
        out += work.reshapeOrRender(root, newValue, 0, "");
    }
    // What stands before and after the root value is kept too, such as a final line break.
    work.appendText(out, range.end, source.bytes().size());
    return out;
}

const JSONSource::Patch::Carried* JSONSource::Patch::findCarried(const std::string& identity) const
{
    // The index costs a walk over the whole source, so it is built once, at the first identity
    // that is not found among the elements removed from the same array. Without an index base the
    // incoming entries are all there is.
    if (m_indexBase && !m_indexBuilt) {
        // Entries of the index replace incoming entries with the same identity value.
        m_indexBuilt = true;
        auto index = carriedIndex(source.root(), *m_indexBase, 0, "");
        // This method is const, yet the map is filled here. Under apply the object is its local
        // copy, which is not const itself, so writing through the cast is well defined.
        auto& map = const_cast<CarriedMap&>(carried);
        for (auto& [key, item] : index)
            map.insert_or_assign(key, std::move(item));
    }
    // The pointer refers into the map, which is not changed again once the index has been merged,
    // so it holds for the caller's use of it.
    auto found = carried.find(identity);
    return found == carried.end() ? nullptr : &found->second;
}

// B. Carried index.
JSONSource::Patch::CarriedMap JSONSource::Patch::carriedIndex(const Node& original, const Node& base,
                                                              std::size_t level, std::string_view path) const
{
    // Items are keyed by identity string alone, without their path, which lets an element move
    // from one array to another. Where an identity occurs twice, the first in document order wins:
    // an element comes before the items inside it, and those before the next element.
    CarriedMap map;
    if (original.kind() == Kind::object && base.kind() == Kind::object) {
        NodeMap baseMembers = memberMap(base);
        for (std::size_t i = 0; i < original.size(); ++i) {
            auto member = original.memberAt(i);
            std::string key = member.key();
            auto found = baseMembers.find(key);
            // A member that the base does not know has no counterpart to compare with later, so
            // nothing below it is indexed.
            if (found == baseMembers.end())
                continue;
            if (member.value.kind() != Kind::object && member.value.kind() != Kind::array)
                continue;   // a scalar holds no items
            auto inner = carriedIndex(member.value, found->second, level + 1, placeOf(path, key));
            for (auto& [id, item] : inner)
                map.try_emplace(id, std::move(item));
        }
    } else if (original.kind() == Kind::array && base.kind() == Kind::array && original.size() == base.size()) {
        std::optional<std::string> name = identity ? identity(path) : std::nullopt;
        for (std::size_t i = 0; i < original.size(); ++i) {
            const Node element = original.element(i);
            const Node baseElement = base.element(i);
            if (name) {
                // The identity is read from the base element, while the text will come from the
                // source element at the same index. The level is that of the element itself: for
                // an array at level 1 the items are stored with level 2. The empty last field
                // means that the item belongs to this patch's own source.
                if (auto id = identityValue(baseElement, *name); id && !map.contains(*id))
                    map.emplace(*id, Carried{element, baseElement, level + 1, {}});
            }
            if (element.kind() != Kind::object && element.kind() != Kind::array)
                continue;
            // The path stays that of the array, so nested arrays ask the identity hook with the
            // same path.
            auto inner = carriedIndex(element, baseElement, level + 1, path);
            for (auto& [id, item] : inner)
                map.try_emplace(id, std::move(item));
        }
    }
    return map;
}

std::string JSONSource::Patch::reshapeOrRender(const Node& sourceNode, const Node& newValue, std::size_t level,
                                               std::string_view path) const
{
    // The hook is asked first and its text is used as it stands; an empty answer falls through to
    // plain rendering, which takes nothing from the source node.
    if (reshape) {
        if (auto text = reshape(path, sourceNode, newValue))
            return *text;
    }
    return render(newValue, level, path);
}

std::string JSONSource::Patch::valueText(const Node& sourceNode, const std::optional<Node>& base,
                                         const Node& newValue, std::size_t level, std::string_view path) const
{
    const Kind sk = sourceNode.kind();
    const Kind nk = newValue.kind();
    // An array needs a base of equal size, since its elements are addressed by index.
    if (base && sk == Kind::array && base->kind() == Kind::array && nk == Kind::array &&
        sourceNode.size() == base->size())
        return patchArray(sourceNode, *base, newValue, level, path);
    // An object can do without a base, as its members are found by key. Source members that the
    // new value lacks then count as unknown and are kept.
    if (sk == Kind::object && nk == Kind::object && (!base || base->kind() == Kind::object))
        return patchObject(sourceNode, base, newValue, level, path);
    return reshapeOrRender(sourceNode, newValue, level, path);
}

namespace {

// G. The text of a container written anew from its children's texts.
std::string writeAnew(const JSONSource::Patch& patch, const Node& container, const std::vector<std::string>& texts,
                      std::size_t level)
{
    const bool isObject = container.kind() == Kind::object;
    const char open = isObject ? '{' : '[';
    const char close = isObject ? '}' : ']';
    // With no children left the inner spacing is dropped as well, giving {} or [] whatever stood
    // between the brackets.
    if (texts.empty())
        return std::string{open, close};
    // The style decides the spacing just for a container that has no children in the source;
    // otherwise the container's own spacing replaces these three strings below.
    const auto& style = patch.style;
    std::string lead = style.newline + repeated(style.indent, level + 1);
    std::string trail = style.newline + repeated(style.indent, level);
    std::string separator = "," + lead;
    const std::size_t count = container.size();
    if (count > 0) {
        // A member's range starts at its key, an element's at its value.
        auto childRange = [&](std::size_t i) -> JSONSource::Range {
            if (isObject) {
                auto member = container.memberAt(i);
                return {member.start, member.value.range().end};
            }
            return container.element(i).range();
        };
        const JSONSource::Range outer = container.range();
        const JSONSource::Range first = childRange(0);
        const JSONSource::Range last = childRange(count - 1);
        auto text = [&](std::size_t a, std::size_t b) {
            std::string out;
            jsonutf8::appendRepaired(out, patch.source.bytes().substr(a, b - a));
            return out;
        };
        // The spacing is sampled from the source: before the first child, after the last, and
        // between the first two, comma included. [1, 2, 3] without its 2 has the separator ", "
        // and becomes [1, 3].
        lead = text(outer.start + 1, first.start);
        trail = text(last.end, outer.end - 1);
        // A single child has no neighbour to sample, so the space before it is reused after a
        // comma: { "a": 1 } gains a member as { "a": 1, "b": 2 }.
        separator = count == 1 ? "," + lead : text(first.end, childRange(1).start);
    }
    std::size_t total = 2 + lead.size() + trail.size();
    for (const auto& t : texts)
        total += t.size() + separator.size();
    std::string out;
    out.reserve(total);
    out += open;
    out += lead;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i)
            out += separator;
        out += texts[i];
    }
    out += trail;
    out += close;
    return out;
}

} // namespace

// C. Object patch.
std::string JSONSource::Patch::patchObject(const Node& sourceNode, const std::optional<Node>& base,
                                           const Node& newValue, std::size_t level, std::string_view path) const
{
    // With no base the map is empty, and no source member can then be taken for a removed one.
    NodeMap baseMap = base ? memberMap(*base) : NodeMap();
    NodeMap newMap = memberMap(newValue);

    struct Entry {
        std::string key;
        Piece piece;
        bool added = false;
    };
    std::vector<Entry> entries;
    std::vector<Edit> edits;
    bool rebuild = false;
    std::vector<std::string> sourceKeys;
    sourceKeys.reserve(sourceNode.size());

    for (std::size_t i = 0; i < sourceNode.size(); ++i) {
        const auto member = sourceNode.memberAt(i);
        std::string key = member.key();
        sourceKeys.push_back(key);
        const Range valueRange = member.value.range();
        auto inNew = newMap.find(key);
        auto inBase = baseMap.find(key);
        // Four cases by key follow: the same in base and new copies the member whole; otherwise
        // present in new patches its value; present in base alone drops it; in neither keeps it.
        if (inNew != newMap.end() && inBase != baseMap.end() && inBase->second.sameValue(inNew->second)) {
            entries.push_back({std::move(key), {member.start, valueRange.end, {}}});
        } else if (inNew != newMap.end()) {
            std::optional<Node> memberBase;
            if (inBase != baseMap.end())
                memberBase = inBase->second;
            std::string text = valueText(member.value, memberBase, inNew->second, level + 1, placeOf(path, key));
            // The change is recorded twice, as an edit and as an entry, because whether the object
            // is spliced or written anew is not known until both loops have run.
            edits.push_back({valueRange.start, valueRange.end, text});
            entries.push_back({std::move(key), {member.start, valueRange.start, std::move(text)}});
        } else if (inBase != baseMap.end()) {
            rebuild = true;   // removed by the model
        } else {
            entries.push_back({std::move(key), {member.start, valueRange.end, {}}});   // unknown to the model
        }
    }

    // Ranks are asked for lazily and kept, as the hook may be called for each new member
    // otherwise. The two vectors run parallel to entries, index by index.
    std::vector<std::optional<int>> ranks(entries.size());
    std::vector<bool> ranked(entries.size(), false);
    auto rankAt = [&](std::size_t index) {
        if (!ranked[index]) {
            ranks[index] = rankOf(path, entries[index].key);
            ranked[index] = true;
        }
        return ranks[index];
    };
    for (std::size_t i = 0; i < newValue.size(); ++i) {
        const auto member = newValue.memberAt(i);
        std::string key = member.key();
        // The list holds removed keys as well, so this loop handles members that the source never
        // had.
        bool inSource = std::any_of(sourceKeys.begin(), sourceKeys.end(),
                                    [&](const std::string& k) { return jsontext::equal(k, key); });
        if (inSource || skips(path, key))
            continue;
        // The base may hold a value that the source leaves out, such as a default. If it has not
        // changed it stays out: source {}, base {"x":0} and new {"x":0} still give {}.
        if (auto inBase = baseMap.find(key); inBase != baseMap.end() && inBase->second.sameValue(member.value))
            continue;
        std::string text = quote(key) + style.colon + render(member.value, level + 1, placeOf(path, key));
        const std::optional<int> rank = rankOf(path, key);
        std::size_t position = entries.size();
        // A ranked member goes behind the last entry whose rank is not above its own, or to the
        // front if there is none; entries without a rank are passed over. With ranks 1, 3 and
        // none, a new rank 2 stops at the 1 and takes position 1.
        if (rank) {
            position = 0;
            for (std::size_t k = entries.size(); k-- > 0;) {
                auto other = rankAt(k);
                if (other && *other <= *rank) {
                    position = k + 1;
                    break;
                }
            }
        }
        Entry entry{std::move(key), {0, 0, std::move(text)}, true};
        // All three vectors must take the insertion at the same position, or later ranks would be
        // read for the wrong entry.
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
        ranks.insert(ranks.begin() + static_cast<std::ptrdiff_t>(position), rank);
        ranked.insert(ranked.begin() + static_cast<std::ptrdiff_t>(position), true);
        rebuild = true;
    }

    // With no member added or removed, the edits are enough and the text between members survives
    // untouched. Writing anew keeps each member's text but puts the same separator between them
    // all.
    if (!rebuild)
        return splice(sourceNode.range(), std::move(edits));
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (auto& entry : entries) {
        std::string text;
        if (!entry.added)
            appendText(text, entry.piece.sliceStart, entry.piece.sliceEnd);
        text += entry.piece.tail;
        texts.push_back(std::move(text));
    }
    return writeAnew(*this, sourceNode, texts, level);
}

// D. Array patch.
std::string JSONSource::Patch::patchArray(const Node& sourceNode, const Node& base, const Node& newValue,
                                          std::size_t level, std::string_view path) const
{
    // The caller has checked that the source array is as long as the base, so an index below m is
    // valid in both.
    const std::size_t m = base.size();
    const std::size_t n = newValue.size();
    const std::optional<std::string> name = identity ? identity(path) : std::nullopt;

    // 1. Matching.
    std::vector<std::optional<std::string>> baseIDs, newIDs;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    if (name) {
        baseIDs.reserve(m);
        newIDs.reserve(n);
        for (std::size_t i = 0; i < m; ++i)
            baseIDs.push_back(identityValue(base.element(i), *name));
        for (std::size_t j = 0; j < n; ++j)
            newIDs.push_back(identityValue(newValue.element(j), *name));
        // An element without an identity matches nothing, not even another without one; it ends up
        // as a removal or an insertion.
        pairs = matching(m, n, [&](std::size_t i, std::size_t j) {
            return baseIDs[i] && newIDs[j] && jsontext::equal(*baseIDs[i], *newIDs[j]);
        });
    } else {
        std::vector<std::size_t> baseHashes(m), newHashes(n);
        for (std::size_t i = 0; i < m; ++i)
            baseHashes[i] = valueHash(base.element(i));
        for (std::size_t j = 0; j < n; ++j)
            newHashes[j] = valueHash(newValue.element(j));
        // Hashes are compared first, so the deep comparison runs only for likely matches and
        // settles those whose hashes merely coincide.
        pairs = matching(m, n, [&](std::size_t i, std::size_t j) {
            return baseHashes[i] == newHashes[j] && base.element(i).sameValue(newValue.element(j));
        });
    }

    // 2. Steps.
    enum class StepKind { keep, change, insert, remove };
    struct Step {
        StepKind kind;
        std::size_t baseIndex;
        std::size_t newIndex;
    };
    std::vector<Step> steps;
    steps.reserve(std::max(m, n) + 1);
    std::size_t b = 0, c = 0;
    // This pair matches no elements. It makes the loop below also handle what follows the last
    // real pair.
    pairs.emplace_back(m, n);   // the closing pair
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const auto [i, j] = pairs[p];
        const bool real = p + 1 < pairs.size();
        // With identities, unpaired elements are different things, so they are removed and
        // inserted and never turned into one another. A pair shares its identity but may differ
        // elsewhere, hence the comparison.
        if (name) {
            for (; b < i; ++b)
                steps.push_back({StepKind::remove, b, 0});
            for (; c < j; ++c)
                steps.push_back({StepKind::insert, 0, c});
            if (real) {
                bool same = base.element(i).sameValue(newValue.element(j));
                steps.push_back({same ? StepKind::keep : StepKind::change, i, j});
            }
        } else {
            // Without identities, leftovers between two pairs are matched up by position and
            // changed in place. For [1,2,3] to [1,5,3] the pairs are (0,0) and (2,2), and 2
            // becomes 5 without the array being written anew.
            for (; b < i && c < j; ++b, ++c)
                steps.push_back({StepKind::change, b, c});
            for (; b < i; ++b)
                steps.push_back({StepKind::remove, b, 0});
            for (; c < j; ++c)
                steps.push_back({StepKind::insert, 0, c});
            if (real)
                steps.push_back({StepKind::keep, i, j});
        }
        b = i + 1;
        c = j + 1;
    }

    // 3. Moved elements.
    std::unordered_map<std::string, std::size_t, KelvorPlatform::TextHash, KelvorPlatform::TextEqualTo> moved;
    // An element that changed places shows up as a removal and an insertion with one identity. For
    // [A,B] to [B,A], B is kept, A is removed at 0 and inserted at the end, where this map leads
    // back to its source text. The first of several equal identities is used.
    if (name) {
        for (const auto& step : steps) {
            if (step.kind == StepKind::remove && baseIDs[step.baseIndex])
                moved.try_emplace(*baseIDs[step.baseIndex], step.baseIndex);
        }
    }

    // 4. Carry out the steps.
    std::vector<Piece> pieces;
    pieces.reserve(steps.size());
    std::vector<Edit> edits;
    bool rebuild = false;
    for (const auto& step : steps) {
        switch (step.kind) {
        case StepKind::keep: {
            Range range = sourceNode.element(step.baseIndex).range();
            pieces.push_back({range.start, range.end, {}});
            break;
        }
        case StepKind::change: {
            const Node sourceElement = sourceNode.element(step.baseIndex);
            const Node baseElement = base.element(step.baseIndex);
            const Node newElement = newValue.element(step.newIndex);
            std::string text;
            // Two leftovers matched by position can still be equal, when the middle was too large
            // for the table; the source text is then kept.
            if (baseElement.sameValue(newElement))
                text = textOf(sourceElement);
            else
                text = valueText(sourceElement, baseElement, newElement, level + 1, path);
            Range range = sourceElement.range();
            edits.push_back({range.start, range.end, text});
            pieces.push_back({0, 0, std::move(text)});
            break;
        }
        case StepKind::insert: {
            rebuild = true;
            const Node newElement = newValue.element(step.newIndex);
            std::string text;
            const auto& id = name ? newIDs[step.newIndex] : std::nullopt;
            if (id) {
                // The sources of text are tried from nearest to farthest: an element removed from
                // this array, then a carried item, then plain rendering. A moved element stays at
                // the same depth, so its text needs no new indentation.
                if (auto from = moved.find(*id); from != moved.end()) {
                    const Node sourceElement = sourceNode.element(from->second);
                    const Node baseElement = base.element(from->second);
                    if (baseElement.sameValue(newElement))
                        text = textOf(sourceElement);
                    else if (sourceElement.kind() == Kind::object && baseElement.kind() == Kind::object &&
                             newElement.kind() == Kind::object)
                        text = patchObject(sourceElement, baseElement, newElement, level + 1, path);
                    else
                        text = reshapeOrRender(sourceElement, newElement, level + 1, path);
                } else if (const Carried* item = findCarried(*id)) {
                    // A carried item may come from another depth or another style, which
                    // renderCarried evens out.
                    text = renderCarried(*item, newElement, level + 1, path);
                } else {
                    text = render(newElement, level + 1, path);
                }
            } else {
                text = render(newElement, level + 1, path);
            }
            pieces.push_back({0, 0, std::move(text)});
            break;
        }
        case StepKind::remove:
            rebuild = true;
            break;
        }
    }

    // With no insertion or removal each source element has one step, in source order, so the edits
    // alone describe the result.
    if (!rebuild)
        return splice(sourceNode.range(), std::move(edits));
    std::vector<std::string> texts;
    texts.reserve(pieces.size());
    for (auto& piece : pieces) {
        std::string text;
        appendText(text, piece.sliceStart, piece.sliceEnd);
        text += piece.tail;
        texts.push_back(std::move(text));
    }
    return writeAnew(*this, sourceNode, texts, level);
}

// F. A carried item at a new place.
std::string JSONSource::Patch::renderCarried(const Carried& item, const Node& newValue, std::size_t level,
                                             std::string_view path) const
{
    // The offsets of the item's nodes belong to the source it came from, so its text must be cut
    // by that patch and not by this one. Its style and hooks are used along with it.
    const Patch& q = item.from.empty() ? *this : item.from.front();
    const Node& original = item.original;
    const Node& base = item.base;
    std::string text;
    if (base.sameValue(newValue))
        text = q.textOf(original);
    else if (original.kind() == Kind::array && base.kind() == Kind::array && newValue.kind() == Kind::array &&
             original.size() == base.size())
        text = q.patchArray(original, base, newValue, item.level, path);
    else if (original.kind() == Kind::object && base.kind() == Kind::object && newValue.kind() == Kind::object)
        text = q.patchObject(original, base, newValue, item.level, path);
    else
        text = q.reshapeOrRender(original, newValue, item.level, path);

    // The text was produced for the item's old level, so with the same indent, line break and
    // level it already fits.
    if (q.style.indent == style.indent && q.style.newline == style.newline && item.level == level)
        return text;
    // Re-indent from the item's old depth to its new one.
    if (q.style.newline.empty())
        return text;
    // The lines are views into text, which must stay unchanged until the output has been put
    // together.
    std::vector<std::string_view> lines;
    std::string_view rest = text;
    while (true) {
        std::size_t at = rest.find(q.style.newline);
        if (at == std::string_view::npos) {
            lines.push_back(rest);
            break;
        }
        lines.push_back(rest.substr(0, at));
        rest.remove_prefix(at + q.style.newline.size());
    }
    if (lines.size() < 2)
        return text;
    // The first line follows whatever the caller has written before it and gets no indentation
    // here.
    std::string out(lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // Whole units of the old indent are counted and removed; leftover blanks shorter than a
        // unit stay with the line.
        std::size_t units = 0;
        if (!q.style.indent.empty()) {
            while (line.starts_with(q.style.indent)) {
                line.remove_prefix(q.style.indent.size());
                ++units;
            }
        }
        // Keeps a line's depth relative to the item. Three units in an item moved from level 2 to
        // level 1 give 3 - 2 + 1 = 2 units of the new indent. Signed arithmetic is needed as the
        // sum can drop below zero, which is then cut to none.
        const long count = static_cast<long>(units) - static_cast<long>(item.level) + static_cast<long>(level);
        out += style.newline;
        out += repeated(style.indent, static_cast<std::size_t>(std::max(0L, count)));
        out += line;
    }
    return out;
}

// H. Render.
std::string JSONSource::Patch::render(const Node& node, std::size_t level, std::string_view path) const
{
    switch (node.kind()) {
    case Kind::array: {
        // Returned early, as the code below would put line breaks between the brackets.
        if (node.size() == 0)
            return "[]";
        const std::string inner = repeated(style.indent, level + 1);
        std::string out = "[" + style.newline;
        for (std::size_t i = 0; i < node.size(); ++i) {
            if (i)
                out += "," + style.newline;
            out += inner;
            out += render(node.element(i), level + 1, path);
        }
        out += style.newline + repeated(style.indent, level) + "]";
        return out;
    }
    case Kind::object: {
        struct Written {
            std::string key;
            Node value;
            std::optional<int> rank;
            std::size_t index;
        };
        std::vector<Written> members;
        members.reserve(node.size());
        for (std::size_t i = 0; i < node.size(); ++i) {
            auto member = node.memberAt(i);
            std::string key = member.key();
            if (skips(path, key))
                continue;
            std::optional<int> rank = rankOf(path, key);
            members.push_back({std::move(key), member.value, rank, i});
        }
        // Tested after the skips, so an object whose members are all skipped also gives {}.
        if (members.empty())
            return "{}";
        // Ranked members first by rank, then the others; ties keep the node's order.
        std::sort(members.begin(), members.end(), [](const Written& a, const Written& b) {
            if (a.rank.has_value() != b.rank.has_value())
                return a.rank.has_value();
            if (a.rank && *a.rank != *b.rank)
                return *a.rank < *b.rank;
            // std::sort does not keep the order of equal elements by itself, so the original index
            // decides ties.
            return a.index < b.index;
        });
        const std::string inner = repeated(style.indent, level + 1);
        std::string out = "{" + style.newline;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i)
                out += "," + style.newline;
            out += inner;
            out += quote(members[i].key);
            out += style.colon;
            out += render(members[i].value, level + 1, placeOf(path, members[i].key));
        }
        out += style.newline + repeated(style.indent, level) + "}";
        return out;
    }
    case Kind::string:
        return quote(node.string());
    case Kind::number:
        // The literal is written as the node holds it, without a detour through a double, so
        // 9007199254740993 keeps its last digit.
        return std::string(node.number());
    case Kind::boolean:
        return node.boolean() ? "true" : "false";
    case Kind::null:
        return "null";
    }
    return {};
}

// I. Splice.
std::string JSONSource::Patch::splice(Range range, std::vector<Edit> edits) const
{
    // Edits never overlap, so their starts differ.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.start < b.start; });
    std::string out;
    // An upper bound for the reservation: the replaced text is counted along with its replacement.
    std::size_t size = range.end - range.start;
    for (const auto& edit : edits)
        size += edit.text.size();
    out.reserve(size);
    // Marks how far the source has been dealt with. Each edit copies the gap before it and then
    // jumps past the old value. In {"a": 1, "b": 2} an edit of bytes 6 to 7 with the text 10 gives
    // {"a": 10, "b": 2}. With no edits the whole range is copied.
    std::size_t at = range.start;
    for (const auto& edit : edits) {
        appendText(out, at, edit.start);
        out += edit.text;
        at = edit.end;
    }
    appendText(out, at, range.end);
    return out;
}

} // namespace KelvorJSON
