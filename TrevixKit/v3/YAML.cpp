/*
 * Turns YAML bytes into a shared tree and reads single nodes of it as text, booleans, numbers,
 * lists or JSON. Parsing checks the encoding, then composes the document; the view it gives is a
 * shared pointer plus a node id. Stepping to a child copies that pointer with another id, so a
 * child alone keeps the whole tree alive. Boolean and number reading start from the node's text,
 * so a plain null gives none for them too. Conversion to JSON recurses through the same accessors
 * but types scalars by narrower rules of its own.
 */
#include <TrevixKit/v3/YAML.h>

#include <platform/NumberText.h>
#include <platform/Text.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace TrevixKit {

using KelvorPlatform::YAMLDocument;

namespace {

// Sees only the text, not the style, so callers must check for plain style first: a quoted "null"
// is ordinary text.
bool isNullForm(std::string_view text)
{
    return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

// The length of a space separator or tab at the start of `text` (UTF-8), or 0.
std::size_t spaceAtStart(std::string_view text)
{
    if (text.empty())
        return 0;
    if (text[0] == ' ' || text[0] == '\t')
        return 1;
    static constexpr std::string_view wide[] = {
        "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
        "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000",
    };
    // substr cuts the count at the end of the text, so a text shorter than the separator simply
    // compares unequal.
    for (auto space : wide) {
        if (text.substr(0, space.size()) == space)
            return space.size();
    }
    return 0;
}

std::size_t spaceAtEnd(std::string_view text)
{
    if (text.empty())
        return 0;
    if (text.back() == ' ' || text.back() == '\t')
        return 1;
    // The wide separators take two bytes (U+00A0) or three (the others) in UTF-8, so both tail
    // lengths are tried. The match must fill the whole tail: for a tail of tab and "x",
    // spaceAtStart gives 1, not 2, and nothing is trimmed.
    for (std::size_t length : {2u, 3u}) {
        if (text.size() >= length && spaceAtStart(text.substr(text.size() - length)) == length)
            return length;
    }
    return 0;
}

locale_t cLocale()
{
    // Built once, on first use, and kept for the life of the process. Without it, a process locale
    // with a decimal comma would make strtod stop at the dot of "1.5".
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return locale;
}

} // namespace

bool YAML::looksLikeJSONNumber(std::string_view text)
{
    using namespace KelvorPlatform::NumberText;
    std::size_t i = skipSign(text, 0, false);
    if (i == text.size() || !isDigit(text[i]))
        return false;
    // A leading zero stands alone. For "012" the index stops at 1, no exponent follows, and 1 is
    // not the size 3, so the text is no number and json() keeps it as a string.
    i = text[i] == '0' ? i + 1 : skipDigits(text, i);
    if (i < text.size() && text[i] == '.')
        i = skipDigits(text, i + 1);
    return skipExponent(text, i) == text.size();
}

KelvorPlatform::YAMLComposeOptions YAML::composeOptions()
{
    // Unresolved aliases stay in the tree as marked nodes, which hasNode() then reports as absent.
    // Duplicate keys must get through composing for the lookup to be able to pick the last one.
    KelvorPlatform::YAMLComposeOptions options;
    options.maxDepth = maxDepth;
    options.rejectDuplicateKeys = false;
    options.resolveAliases = false;
    return options;
}

YAML YAML::of(std::shared_ptr<const KelvorPlatform::YAMLDocument> document)
{
    if (!document || !document->hasRoot())
        return YAML();
    // Taken before the move: as an argument next to std::move(document) it could be evaluated
    // after the pointer was emptied, since the order of arguments is unspecified.
    const auto root = document->root();
    return YAML(std::move(document), root);
}

YAML::Parsed YAML::parse(std::string_view bytes)
{
    if (!KelvorPlatform::isValidUTF8(bytes))
        return {std::nullopt, Failure {Failure::Kind::notText, {}}};
    try {
        // A stream without a root still counts as parsed: Parsed converts to true and its YAML has
        // no node, so callers that need content must ask hasNode() as well.
        return {of(std::make_shared<const YAMLDocument>(YAMLDocument::compose(bytes, composeOptions()))), std::nullopt};
    } catch (const KelvorPlatform::YAMLError& error) {
        return {std::nullopt, Failure {Failure::Kind::syntax, error.description()}};
    }
}

YAML YAML::operator[](std::string_view key) const
{
    if (!isMapping())
        return {};
    const auto pairs = m_document->pairs(m_id);
    std::optional<NodeID> found;
    // Ids alternate key, value. The scan doesn't stop at a match, which is what makes the last
    // duplicate win: {a: 1, a: 2} gives 2 for "a".
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const auto& name = m_document->node(pairs[i]);
        if (name.kind == YAMLDocument::Kind::scalar && !name.aliased && KelvorPlatform::textEqual(m_document->text(pairs[i]), key))
            found = pairs[i + 1];
    }
    return found ? child(*found) : YAML();
}

std::optional<std::string> YAML::string() const
{
    if (!isScalar())
        return std::nullopt;
    const auto text = m_document->text(m_id);
    // Style decides here: a plain empty value is none, while a quoted '' is an empty string.
    if (node().style == YAMLDocument::Style::plain && isNullForm(text))
        return std::nullopt;
    return std::string(text);
}

std::optional<bool> YAML::boolValue() const
{
    const auto text = string();
    if (!text)
        return std::nullopt;
    // Built on string(), so quoted "Yes" reads as true here, whereas json() keeps even a plain Yes
    // as text.
    const std::string lower = KelvorPlatform::lowercased(*text);
    if (lower == "true" || lower == "yes" || lower == "on")
        return true;
    if (lower == "false" || lower == "no" || lower == "off")
        return false;
    return std::nullopt;
}

std::optional<double> YAML::doubleValue() const
{
    const auto text = string();
    if (!text)
        return std::nullopt;
    return numberFromText(*text);
}

std::optional<double> YAML::numberFromText(std::string_view text)
{
    // Each round strips one separator. Both loops end on a text of separators alone, because the
    // helpers return 0 for empty text.
    while (std::size_t length = spaceAtStart(text))
        text.remove_prefix(length);
    while (std::size_t length = spaceAtEnd(text))
        text.remove_suffix(length);
    if (text.empty())
        return std::nullopt;
    // strtod would skip these itself; they are not trimmed here.
    const char first = text.front();
    if (first == '\n' || first == '\r' || first == '\v' || first == '\f')
        return std::nullopt;
    const std::string copy(text);   // strtod needs the terminating NUL
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, cLocale());
    // strtod must have used every byte: "12px" stops after 2 of 4 and gives none, and so does a
    // text with a NUL inside. A value too large, such as "1e999", is read to its end and comes
    // back as infinity.
    if (end != copy.c_str() + copy.size())
        return std::nullopt;
    return value;
}

std::vector<YAML> YAML::items() const
{
    std::vector<YAML> result;
    if (!isSequence())
        return result;
    const auto items = m_document->items(m_id);
    result.reserve(items.size());
    // An aliased item stays in the result as an absent view, so positions match those in the
    // document.
    for (const auto item : items)
        result.push_back(child(item));
    return result;
}

std::vector<std::pair<std::string, YAML>> YAML::entries() const
{
    std::vector<std::pair<std::string, YAML>> result;
    if (!isMapping())
        return result;
    const auto pairs = m_document->pairs(m_id);
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const auto& key = m_document->node(pairs[i]);
        if (key.kind == YAMLDocument::Kind::scalar && !key.aliased)
            result.emplace_back(std::string(m_document->text(pairs[i])), child(pairs[i + 1]));
    }
    return result;
}

JSONValue YAML::json() const
{
    // An absent node, an alias included, becomes null. The recursion below is bounded by maxDepth,
    // which composing enforces.
    if (!hasNode())
        return nullptr;
    switch (node().kind) {
    case YAMLDocument::Kind::mapping: {
        std::vector<JSONObject::Member> members;
        for (auto& [key, value] : entries())
            members.emplace_back(std::move(key), value.json());
        return JSONObject::fromMembers(std::move(members));
    }
    case YAMLDocument::Kind::sequence: {
        JSONArray array;
        for (const YAML& item : items())
            array.push_back(item.json());
        return array;
    }
    case YAMLDocument::Kind::scalar:
        break;
    }
    const std::string text(m_document->text(m_id));
    // Quoted and block scalars stay strings whatever they spell: "5" in quotes is text, a plain 5
    // is a number.
    if (node().style != YAMLDocument::Style::plain)
        return text;
    if (text == "true" || text == "True" || text == "TRUE")
        return true;
    if (text == "false" || text == "False" || text == "FALSE")
        return false;
    if (isNullForm(text))
        return nullptr;
    // This check comes first because numberFromText also takes "0x10", "inf" and "nan", which have
    // to stay strings. "1e3" passes both and becomes 1000.
    if (looksLikeJSONNumber(text)) {
        if (const auto number = numberFromText(text))
            return *number;
    }
    return text;
}

namespace YAMLMapping {

KeyValue keyValue(const YAML& node)
{
    KeyValue row;
    row.key = node["key"].string().value_or("");
    row.value = node["value"].string().value_or("");
    if (auto description = node["description"].string(); description && !description->empty())
        row.description = std::move(description);
    // The comparison is with an optional, so only a readable true switches the row off; a missing
    // or unreadable "disabled" leaves it on.
    row.isEnabled = node["disabled"].boolValue() != true;
    const bool isFile = node["type"].string() == std::optional<std::string>("file");
    row.type = isFile ? "file" : "text";
    if (isFile) {
        // "src" may be one path or a list of paths; of a list only the first item is used, and it
        // gives none if it isn't a text.
        const YAML src = node["src"];
        if (auto text = src.string()) {
            row.src = std::move(text);
        } else if (const auto items = src.items(); !items.empty()) {
            row.src = items.front().string();
        }
    }
    if (auto contentType = node["contentType"].string(); contentType && !contentType->empty())
        row.contentType = std::move(contentType);
    return row;
}

std::optional<KeyValue> variable(const YAML& node)
{
    if (node.isMapping()) {
        KeyValue row;
        row.key = node["key"].string().value_or("");
        row.value = node["value"].string().value_or("");
        if (auto description = node["description"].string(); description && !description->empty())
            row.description = std::move(description);
        // A readable "enabled" wins over "disabled": with enabled: false and disabled: false the
        // row is off.
        if (const auto enabled = node["enabled"].boolValue())
            row.isEnabled = *enabled;
        else
            row.isEnabled = node["disabled"].boolValue() != true;
        if (node["secret"].boolValue() == true || node["type"].string() == std::optional<std::string>("secret"))
            row.type = "secret";
        return row;
    }
    // A null scalar has no string, so a bare "~" in a list makes no row.
    if (auto text = node.string()) {
        KeyValue row;
        row.key = std::move(*text);
        return row;
    }
    return std::nullopt;
}

} // namespace YAMLMapping
} // namespace TrevixKit
