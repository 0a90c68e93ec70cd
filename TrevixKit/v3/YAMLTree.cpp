/*
 * Turns a composed YAML document into an ordered value tree, edits and compares that tree, and
 * renders it as block-style text. Reading is one recursive walk that stops at aliases and at too
 * deep nesting. Rendering goes down through two appenders that call each other, one for what
 * follows a colon and one for what follows a dash, passing the column and the depth; both leave
 * scalars to one function that picks the notation. For a string, the plain and literal notations
 * are used only after a small trial document, read with the same options as real files, gives the
 * same text back. Quoted notations are written without a trial.
 */
#include <TrevixKit/v3/YAMLTree.h>

#include <TrevixKit/model/TextScan.h>
#include <TrevixKit/v3/YAML.h>
#include <platform/Text.h>

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace TrevixKit {

using KelvorPlatform::YAMLDocument;

namespace {

// The first Unicode scalar of a text (U+FFFD for an ill-formed start).
char32_t firstScalar(std::string_view text)
{
    // A UTF-8 scalar takes at most four bytes. The cut may split a following scalar, which doesn't
    // matter because only the first is used. An empty text gives 0.
    const std::u32string first = TextScan::scalars(text.substr(0, 4));
    return first.empty() ? 0 : first[0];
}

// Tab and line feed are not counted; carriage return is.
bool isControl(char32_t c)
{
    return c <= 0x08 || (c >= 0x0B && c <= 0x1F) || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF;
}

bool hasControl(std::string_view text)
{
    // In ASCII text each byte is one scalar, so the decoding step can be skipped.
    if (KelvorPlatform::isASCII(text))
        return std::any_of(text.begin(), text.end(), [](char c) { return isControl(char32_t(c)); });
    const std::u32string scalars = TextScan::scalars(text);
    return std::any_of(scalars.begin(), scalars.end(), isControl);
}

bool isDecimalDigit(char32_t c)
{
    return c < 0x80 ? (c >= '0' && c <= '9') : u_charType(UChar32(c)) == U_DECIMAL_DIGIT_NUMBER;
}

// Errs towards true, which costs only a pair of quotes: "1abc" counts because of its first digit,
// although it is no number.
bool readsAsOtherType(std::string_view text)
{
    if (text.empty())
        return true;
    const std::string lower = KelvorPlatform::isASCII(text) ? KelvorPlatform::asciiLowercased(text) : KelvorPlatform::lowercased(text);
    // Compared with the lowercased text, so "Yes" and "NULL" match too.
    static constexpr std::string_view words[] = {"y", "n", "yes", "no", "true", "false", "on", "off", "null", "~", "<<", "="};
    if (std::find(std::begin(words), std::end(words), lower) != std::end(words))
        return true;
    const char32_t first = firstScalar(text);
    if (isDecimalDigit(first))
        return true;
    if (first == '+' || first == '-' || first == '.') {
        std::string_view rest = lower;
        if (!rest.empty() && (rest[0] == '+' || rest[0] == '-'))
            rest.remove_prefix(1);
        if (rest == ".inf" || rest == ".nan" || rest == "." || rest.empty())
            return true;
        // After the sign, leading dots are dropped to find a digit: "+.5" becomes ".5", then "5",
        // and counts as a number.
        while (!rest.empty() && rest[0] == '.')
            rest.remove_prefix(1);
        if (!rest.empty() && isDecimalDigit(firstScalar(rest)))
            return true;
    }
    return false;
}

// The value of "k" in a one-key document, when the trial text reads as that.
std::optional<YAMLDocument> trialRead(const std::string& text)
{
    try {
        return YAMLDocument::compose(text, YAML::composeOptions());
    } catch (const KelvorPlatform::Error&) {
        // A text the reader rejects is an ordinary answer here: the caller falls back to another
        // notation.
        return std::nullopt;
    }
}

// Checks the shape as well as the value: a trial text that spills into a second key, a nested
// collection or an alias gives none, even though it was read without error.
std::optional<YAMLDocument::NodeID> valueOfK(const YAMLDocument& document)
{
    if (!document.hasRoot() || document.node(document.root()).kind != YAMLDocument::Kind::mapping)
        return std::nullopt;
    // The list is flat, key then value, so a size of 2 means exactly one pair.
    const auto pairs = document.pairs(document.root());
    if (pairs.size() != 2 || document.node(pairs[0]).kind != YAMLDocument::Kind::scalar || document.text(pairs[0]) != "k")
        return std::nullopt;
    if (document.node(pairs[1]).kind != YAMLDocument::Kind::scalar || document.node(pairs[1]).aliased)
        return std::nullopt;
    return pairs[1];
}

// The only escape in this notation is the doubled quote: it's becomes 'it''s'.
std::string singleQuoted(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

std::string doubleQuoted(std::string_view text)
{
    std::u32string out = U"\"";
    // Works on scalars, not bytes, because the escapes name code points: U+0085 becomes \x85,
    // though it takes two bytes in UTF-8.
    for (const char32_t c : TextScan::scalars(text)) {
        char escape[12] = {};
        switch (c) {
        // `continue` goes on with the loop over the text, so the append after the switch is
        // skipped for these cases.
        case '\t': out += U"\\t"; continue;
        case '\n': out += U"\\n"; continue;
        case '\r': out += U"\\r"; continue;
        case '"': out += U"\\\""; continue;
        case '\\': out += U"\\\\"; continue;
        default:
            if (c <= 0x1F || (c >= 0x7F && c <= 0x9F))
                std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(c));
            else if (c == 0x2028 || c == 0x2029 || c == 0xFEFF)
                std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(c));
        }
        // The buffer is zeroed for each scalar, so a first byte of 0 means that no numeric escape
        // was written and the scalar goes out as it is.
        if (escape[0])
            out.append(escape, escape + std::strlen(escape));
        else
            out += c;
    }
    out += U'"';
    return TextScan::utf8(out);
}

// Builds the block from its header on, with every non-empty line at column `indent` and no final
// line feed, which the caller adds. Gives none when the text has no line break or can't be carried
// unchanged.
std::optional<std::string> literalBlock(std::string_view text, std::int64_t indent)
{
    if (text.find('\n') == std::string_view::npos || text.find('\r') != std::string_view::npos || hasControl(text))
        return std::nullopt;
    // The reader takes the block's indentation from its first non-empty line, so leading blanks
    // there would be counted as indentation and lost. A text of line feeds alone has no such line.
    const std::size_t firstOther = text.find_first_not_of('\n');
    if (firstOther == std::string_view::npos || text[firstOther] == ' ' || text[firstOther] == '\t')
        return std::nullopt;
    std::string_view body = text;
    std::string block;
    // The header tells the reader what to do with final line feeds: "a\nb" gets "|-" (drop),
    // "a\nb\n" gets "|" (keep one), "a\nb\n\n" gets "|+" (keep all). One feed is taken off the
    // body in the last two cases because the line feed that the caller writes after the block
    // stands for it.
    if (body.size() >= 2 && body.substr(body.size() - 2) == "\n\n") {
        block = "|+";
        body.remove_suffix(1);
    } else if (body.back() == '\n') {
        block = "|";
        body.remove_suffix(1);
    } else {
        block = "|-";
    }
    const std::string spaces(std::size_t(std::max<std::int64_t>(indent, 0)), ' ');
    std::size_t start = 0;
    while (true) {
        const std::size_t end = body.find('\n', start);
        const auto piece = body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        block += '\n';
        // Empty lines get no indentation, so the block has no lines of trailing spaces.
        if (!piece.empty()) {
            block += spaces;
            block += piece;
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // The added line feed plays the part of the caller's. The block counts only if the reader
    // returns exactly the original text, final line feeds included.
    const auto document = trialRead("k: " + block + "\n");
    if (!document)
        return std::nullopt;
    const auto value = valueOfK(*document);
    if (!value || document->text(*value) != text)
        return std::nullopt;
    return block;
}

// The root is depth 0, and each list item or map value is one deeper. An alias anywhere among the
// values ends the whole conversion with Unsupported, so there is no partial tree.
YAMLTree convert(const YAMLDocument& document, YAMLDocument::NodeID id, std::size_t depth)
{
    if (depth > YAML::maxDepth)
        throw YAMLTree::Unsupported("nesting too deep");
    const auto& node = document.node(id);
    if (node.aliased)
        throw YAMLTree::Unsupported();
    switch (node.kind) {
    case YAMLDocument::Kind::scalar:
        return YAMLTree::scalar(std::string(document.text(id)), document.resolvedTag(id));
    case YAMLDocument::Kind::sequence: {
        std::vector<YAMLTree> items;
        const auto children = document.items(id);
        items.reserve(children.size());
        for (const auto child : children)
            items.push_back(convert(document, child, depth + 1));
        return YAMLTree::list(std::move(items));
    }
    case YAMLDocument::Kind::mapping: {
        std::vector<YAMLTree::Pair> pairs;
        const auto children = document.pairs(id);
        pairs.reserve(children.size() / 2);
        for (std::size_t i = 0; i + 1 < children.size(); i += 2) {
            const auto& key = document.node(children[i]);
            // A key that is a collection or an alias has no text to keep and becomes the empty
            // key; its value is still converted.
            std::string name = key.kind == YAMLDocument::Kind::scalar && !key.aliased ? std::string(document.text(children[i])) : std::string();
            pairs.push_back({std::move(name), convert(document, children[i + 1], depth + 1)});
        }
        return YAMLTree::map(std::move(pairs));
    }
    }
    return {};
}

void appendSpaces(std::string& out, std::int64_t count)
{
    if (count > 0)
        out.append(std::size_t(count), ' ');
}

} // namespace

// Defined outside the class because Pair is only declared inside it: Pair holds a YAMLTree by
// value, so it can't be complete until the class is, and copying or destroying the vector of pairs
// needs the complete type.
YAMLTree::YAMLTree() = default;
YAMLTree::YAMLTree(const YAMLTree&) = default;
YAMLTree::YAMLTree(YAMLTree&&) noexcept = default;
YAMLTree& YAMLTree::operator=(const YAMLTree&) = default;
YAMLTree& YAMLTree::operator=(YAMLTree&&) noexcept = default;
YAMLTree::~YAMLTree() = default;

YAMLTree YAMLTree::map()
{
    return YAMLTree();
}

YAMLTree YAMLTree::list()
{
    YAMLTree tree;
    tree.m_kind = Kind::list;
    return tree;
}

YAMLTree YAMLTree::map(std::vector<Pair> pairs)
{
    YAMLTree tree;
    tree.m_pairs = std::move(pairs);
    return tree;
}

YAMLTree YAMLTree::list(std::vector<YAMLTree> items)
{
    YAMLTree tree;
    tree.m_kind = Kind::list;
    tree.m_items = std::move(items);
    return tree;
}

YAMLTree YAMLTree::scalar(std::string text, std::string_view tag)
{
    YAMLTree tree;
    tree.m_kind = Kind::scalar;
    tree.m_text = std::move(text);
    tree.m_tag = tag;
    return tree;
}

std::optional<YAMLTree> YAMLTree::parse(std::string_view text)
{
    const auto document = YAMLDocument::compose(text, YAML::composeOptions());
    if (!document.hasRoot())
        return std::nullopt;
    return of(document);
}

YAMLTree YAMLTree::of(const KelvorPlatform::YAMLDocument& document)
{
    return convert(document, document.root(), 0);
}

const YAMLTree* YAMLTree::operator[](std::string_view key) const
{
    if (!isMap())
        return nullptr;
    // Searched from the back so that the last of several equal keys wins, as in
    // YAMLSpan::lastMember. The returned pointer goes into m_pairs, so adding or removing pairs
    // can leave it dangling.
    for (auto pair = m_pairs.rbegin(); pair != m_pairs.rend(); ++pair) {
        if (KelvorPlatform::textEqual(pair->key, key))
            return &pair->value;
    }
    return nullptr;
}

YAMLTree YAMLTree::setting(std::string_view key, std::optional<YAMLTree> value, const std::vector<std::string>& order) const
{
    YAMLTree result = isMap() ? *this : map();
    result.set(key, std::move(value), order);
    return result;
}

void YAMLTree::set(std::string_view key, std::optional<YAMLTree> value, const std::vector<std::string>& order)
{
    // This comes before the value is looked at, so even removing a key turns a list or scalar into
    // an empty map.
    if (!isMap())
        *this = map();
    for (auto pair = m_pairs.rbegin(); pair != m_pairs.rend(); ++pair) {
        if (KelvorPlatform::textEqual(pair->key, key)) {
            // The base of a reverse iterator points one past its element, so the iterator is
            // advanced once before base() to erase the pair that was found. The loop must end
            // there, as erasing invalidates its iterators.
            if (value)
                pair->value = std::move(*value);
            else
                m_pairs.erase(std::next(pair).base());
            return;
        }
    }
    if (!value)
        return;
    // The place of a name in `order`, by exact bytes; none for a name not listed.
    auto rank = [&order](std::string_view name) -> std::optional<std::size_t> {
        const auto found = std::find(order.begin(), order.end(), name);
        return found == order.end() ? std::nullopt : std::optional<std::size_t>(std::size_t(found - order.begin()));
    };
    std::size_t index = m_pairs.size();
    if (const auto k = rank(key)) {
        index = 0;
        // Goes back from the end to the last pair that ranks before the new key, skipping unlisted
        // keys. With order a, b, c, d and the map a, d, x, the new key c has rank 2: x has no
        // rank, d has 3, a has 0, so c goes in at index 1 and gives a, c, d, x. With no such pair,
        // index stays 0.
        for (std::size_t i = m_pairs.size(); i-- > 0;) {
            const auto position = rank(m_pairs[i].key);
            if (position && *position < *k) {
                index = i + 1;
                break;
            }
        }
    } else {
        for (std::size_t i = 0; i < m_pairs.size(); ++i) {
            if (m_pairs[i].key == "order") {
                index = i;
                break;
            }
        }
    }
    m_pairs.insert(m_pairs.begin() + std::ptrdiff_t(index), Pair {std::string(key), std::move(*value)});
}

// Goes by the text and not the tag, apart from null: a quoted "yes" is true as well, while "1"
// gives none.
std::optional<bool> YAMLTree::boolValue() const
{
    if (!isScalar() || isNull())
        return std::nullopt;
    const std::string lower = KelvorPlatform::asciiLowercased(m_text);
    if (lower == "true" || lower == "yes" || lower == "on")
        return true;
    if (lower == "false" || lower == "no" || lower == "off")
        return false;
    return std::nullopt;
}

std::optional<std::string> YAMLTree::string() const
{
    if (!isScalar() || isNull() || m_text.empty())
        return std::nullopt;
    return m_text;
}

std::optional<double> YAMLTree::doubleValue() const
{
    if (!isScalar() || isNull())
        return std::nullopt;
    return YAML::numberFromText(m_text);
}

// The root's children start at column 0 without a line feed before them, which is why the root
// isn't passed to appendValueText: that would indent them by two and start with a line break.
std::string YAMLTree::text() const
{
    std::string out;
    switch (m_kind) {
    case Kind::map:
        for (const auto& pair : m_pairs) {
            out += keyText(pair.key);
            out += ':';
            pair.value.appendValueText(out, 0, 1);
            out += '\n';
        }
        if (m_pairs.empty())
            out += '\n';
        return out;
    case Kind::list:
        for (const auto& item : m_items) {
            out += "- ";
            item.appendItemText(out, 0, 1);
            out += '\n';
        }
        if (m_items.empty())
            out += "[]\n";
        return out;
    case Kind::scalar:
        return scalarText(m_text, m_tag, std::nullopt, 2) + "\n";
    }
    return out;
}

// Keys follow the same test as string values, so the key "no" is written 'no'. `$kind` skips the
// test and with it the trial read.
std::string YAMLTree::keyText(std::string_view key)
{
    return key == "$kind" || isPlainSafe(key) ? std::string(key) : singleQuoted(key);
}

std::string YAMLTree::valueText(std::int64_t indent) const
{
    std::string out;
    appendValueText(out, indent, 0);
    return out;
}

std::string YAMLTree::itemText(std::int64_t indent) const
{
    std::string out;
    appendItemText(out, indent, 0);
    return out;
}

// Writes its own separator, so the caller stops right after the colon: a space before a scalar or
// an empty collection, a line feed before each child. With `indent` 0, a holding b: 1 gives "a:",
// then "b: 1" on the next line at column 2.
void YAMLTree::appendValueText(std::string& out, std::int64_t indent, std::size_t depth) const
{
    if (depth > YAML::maxDepth)
        throw Unsupported("nesting too deep");
    switch (m_kind) {
    case Kind::map:
        if (m_pairs.empty()) {
            out += " {}";
            return;
        }
        for (const auto& pair : m_pairs) {
            out += '\n';
            appendSpaces(out, indent + 2);
            out += keyText(pair.key);
            out += ':';
            pair.value.appendValueText(out, indent + 2, depth + 1);
        }
        return;
    case Kind::list:
        if (m_items.empty()) {
            out += " []";
            return;
        }
        for (const auto& item : m_items) {
            out += '\n';
            appendSpaces(out, indent + 2);
            out += "- ";
            item.appendItemText(out, indent + 2, depth + 1);
        }
        return;
    case Kind::scalar:
        // A null without text leaves the key with nothing after its colon; a null read as "~"
        // keeps its "~".
        if (isNull() && m_text.empty())
            return;
        out += ' ';
        out += scalarText(m_text, m_tag, std::nullopt, indent + 2);
        return;
    }
}

// The caller has already written the dash and its space, so the first child stays on that line and
// the others line up below it at `indent` + 2. With the dash at column 2, the keys of a map item
// all stand at column 4.
void YAMLTree::appendItemText(std::string& out, std::int64_t indent, std::size_t depth) const
{
    if (depth > YAML::maxDepth)
        throw Unsupported("nesting too deep");
    switch (m_kind) {
    case Kind::map:
        if (m_pairs.empty()) {
            out += "{}";
            return;
        }
        for (std::size_t i = 0; i < m_pairs.size(); ++i) {
            if (i > 0) {
                out += '\n';
                appendSpaces(out, indent + 2);
            }
            out += keyText(m_pairs[i].key);
            out += ':';
            m_pairs[i].value.appendValueText(out, indent + 2, depth + 1);
        }
        return;
    case Kind::list:
        if (m_items.empty()) {
            out += "[]";
            return;
        }
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (i > 0) {
                out += '\n';
                appendSpaces(out, indent + 2);
            }
            out += "- ";
            m_items[i].appendItemText(out, indent + 2, depth + 1);
        }
        return;
    case Kind::scalar:
        // Unlike after a colon, a null without text is written here, as the word null.
        out += scalarText(m_text, m_tag, std::nullopt, indent + 2);
        return;
    }
}

std::string YAMLTree::scalarText(std::string_view text, std::string_view tag, std::optional<YAMLSpan::Style> style,
                                 std::int64_t indent)
{
    using Style = YAMLSpan::Style;
    // Tags themselves are never written. The text of a number, boolean or null goes out unquoted,
    // so that the reader can resolve its type again.
    if (tag != strTag) {
        if (text.empty() && tag == nullTag)
            return "null";
        return std::string(text);
    }
    // Text with line breaks becomes a literal block whatever the wished style, unless that is
    // double quotes. Double quotes are also the fallback, since they can escape everything.
    if (text.find('\n') != std::string_view::npos) {
        if (style != Style::double_) {
            if (auto block = literalBlock(text, indent))
                return *block;
        }
        return doubleQuoted(text);
    }
    // The tab needs its own test because hasControl doesn't count it. Single quotes have no escape
    // for such characters, so these texts go to double quotes.
    const bool needsEscapes = text.find('\t') != std::string_view::npos || hasControl(text);
    if (style == Style::single)
        return needsEscapes ? doubleQuoted(text) : singleQuoted(text);
    if (style == Style::double_)
        return doubleQuoted(text);
    if (style == Style::literal && !text.empty()) {
        // literalBlock refuses text without a line break, so one is added and the header is then
        // exchanged for the one that drops it: "abc" gives "|" and an indented abc, returned as
        // "|-" and the same line. If it still refuses, the choice goes on below.
        if (auto block = literalBlock(std::string(text) + "\n", indent))
            return "|-" + block->substr(block->find('\n'));
    }
    if (isPlainSafe(text))
        return std::string(text);
    return needsEscapes ? doubleQuoted(text) : singleQuoted(text);
}

bool YAMLTree::isPlainSafe(std::string_view text)
{
    if (text.empty())
        return false;
    if (text.find_first_of("\n\r\t") != std::string_view::npos)
        return false;
    if (text.front() == ' ' || text.back() == ' ')
        return false;
    if (hasControl(text))
        return false;
    // Inside plain text, ": " would start a map value and " #" a comment.
    if (text.find(": ") != std::string_view::npos || text.find(" #") != std::string_view::npos)
        return false;
    if (text.back() == ':')
        return false;
    // Stricter than YAML, which allows some of these before a non-blank: "-a" is quoted too.
    if (std::string_view("-?:,[]{}#&*!|>'\"%@`").find(text.front()) != std::string_view::npos)
        return false;
    if (readsAsOtherType(text))
        return false;
    // The tests above are cheap and settle common cases; this one reads a whole document and has
    // the last word. The text must come back unchanged and resolve to a string.
    const auto document = trialRead("k: " + std::string(text));
    if (!document)
        return false;
    const auto value = valueOfK(*document);
    return value && document->text(*value) == text && document->resolvedTag(*value) == strTag;
}

bool YAMLTree::operator==(const YAMLTree& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::map:
        // Order counts, as the pairs are compared one by one: a, b differs from b, a.
        return m_pairs == other.m_pairs;
    case Kind::list:
        return m_items == other.m_items;
    case Kind::scalar:
        // The tags must match, so the string "1" and the integer 1 differ. Number texts aren't
        // evaluated: 1 and 1.0 differ even under the same tag.
        return m_tag == other.m_tag && (m_text == other.m_text || KelvorPlatform::textEqual(m_text, other.m_text));
    }
    return false;
}

bool YAMLTree::Pair::operator==(const Pair& other) const
{
    return (key == other.key || KelvorPlatform::textEqual(key, other.key)) && value == other.value;
}

} // namespace TrevixKit
