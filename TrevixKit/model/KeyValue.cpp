/*
 * Reads, writes and compares one row type, and looks up or changes rows by key in lists of it. A
 * key may repeat in a list: lookups take its last enabled row, and setValue edits and enables the
 * last row so that lookups then find the new value. applyChanges builds on dictionary, setValue
 * and removeAll to replay the difference between two lists on a third. Rows compare by textEqual
 * except in sameBytes, and the hash at the end uses only fields that == compares.
 */
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/model/SettledRows.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Hashing.h>
#include <platform/Text.h>

#include <set>

namespace TrevixKit {

using KelvorPlatform::textEqual;

KeyValue::KeyValue(std::string key, std::string value, std::optional<std::string> description, bool isEnabled,
                   std::optional<std::string> type, std::optional<std::string> src)
    : key(std::move(key))
    , value(std::move(value))
    , description(std::move(description))
    , isEnabled(isEnabled)
    , type(std::move(type))
    , src(std::move(src))
{
}

bool KeyValue::isBlank() const
{
    // Type, content type and the enabled flag don't count. An empty description counts as none,
    // but an src that is present keeps the row from being blank even when its text is empty.
    return key.empty() && value.empty() && (!description || description->empty()) && !src;
}

static bool sameOptionalText(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    // An absent text and an empty one differ. Past this check both are present or both absent, so
    // testing a alone is enough before both are dereferenced.
    if (a.has_value() != b.has_value())
        return false;
    return !a || textEqual(*a, *b);
}

bool KeyValue::operator==(const KeyValue& other) const
{
    return textEqual(key, other.key) && textEqual(value, other.value)
        && sameOptionalText(description, other.description) && isEnabled == other.isEnabled
        && sameOptionalText(type, other.type) && sameOptionalText(src, other.src)
        && sameOptionalText(contentType, other.contentType);
}

bool KeyValue::sameBytes(const KeyValue& other) const
{
    return key == other.key && value == other.value && description == other.description && isEnabled == other.isEnabled
        && type == other.type && src == other.src && contentType == other.contentType;
}

// With "disabled" and "enabled" both false the row is on, because "disabled" is looked at first.
KeyValue KeyValue::decode(const JSONValue& json, const CodingOptions&)
{
    Coding::requireObject(json);
    KeyValue row;
    row.key = Coding::decodeText(json, "key").value_or("");
    row.value = Coding::decodeText(json, "value").value_or("");
    row.description = Coding::decodeDescription(json, "description");
    // "disabled" decides when it is a boolean; otherwise "enabled", defaulting to on.
    if (auto disabled = Coding::boolean(Coding::member(json, "disabled")))
        row.isEnabled = !*disabled;
    else
        row.isEnabled = Coding::boolean(Coding::member(json, "enabled")).value_or(true);
    if (auto type = Coding::string(Coding::member(json, "type")))
        row.type = *type;
    const JSONValue* src = Coding::member(json, "src");
    if (auto text = Coding::string(src)) {
        row.src = *text;
    } else if (auto elements = Coding::array(src)) {
        // A list of paths gives its first entry, and only if every entry is a text: ["a.txt",
        // "b.txt"] reads as a.txt, while ["a.txt", 1] and [] leave src unset. The emptiness test
        // is what allows front().
        bool allStrings = true;
        for (const auto& element : *elements)
            allStrings = allStrings && Coding::string(&element);
        if (allStrings && !elements->empty())
            row.src = *Coding::string(&elements->front());
    }
    if (auto contentType = Coding::string(Coding::member(json, "contentType")))
        row.contentType = *contentType;
    return row;
}

// The enabled state is written only as "disabled": true, so a row read from "enabled": false comes
// back out in that form. An empty description is dropped, whereas an empty type, src or content
// type is still written.
JSONValue KeyValue::encode(const CodingOptions&) const
{
    JSONObject members;
    members.set("key", Coding::string(key));
    members.set("value", Coding::string(value));
    if (description && !description->empty())
        members.set("description", Coding::string(*description));
    if (!isEnabled)
        members.set("disabled", Coding::boolean(true));
    if (type)
        members.set("type", Coding::string(*type));
    if (src)
        members.set("src", Coding::string(*src));
    if (contentType)
        members.set("contentType", Coding::string(*contentType));
    return Coding::object(std::move(members));
}

std::vector<KeyValue> decodeRows(const JSONValue& json, const CodingOptions& options)
{
    return Coding::decodeList<KeyValue>(json, [&](const JSONValue& row) { return KeyValue::decode(row, options); });
}

JSONValue encodeRows(const std::vector<KeyValue>& rows, const CodingOptions& options)
{
    return Coding::encodeList(rows, [&](const KeyValue& row) { return row.encode(options); });
}

std::vector<KeyValue> KeyValue::enabled(const std::vector<KeyValue>& rows)
{
    std::vector<KeyValue> result;
    for (const auto& row : rows) {
        if (row.isEnabled && !row.key.empty())
            result.push_back(row);
    }
    return result;
}

std::optional<std::string> KeyValue::valueOf(std::string_view name, const std::vector<KeyValue>& rows)
{
    // Walks backwards so that the last enabled row wins, as it does in dictionary, where later
    // rows overwrite earlier ones. For a=1, a=2 with the second row off, the result is 1.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (row->isEnabled && textEqual(row->key, name))
            return row->value;
    }
    return std::nullopt;
}

std::map<std::string, std::string> KeyValue::dictionary(const std::vector<KeyValue>& rows)
{
    std::map<std::string, std::string> result;
    // Normalizing the key lets canonically equal spellings share one entry, which a map ordered by
    // bytes would otherwise keep apart.
    for (const auto& row : enabled(rows))
        result[KelvorPlatform::toNFC(row.key)] = row.value;
    return result;
}

void KeyValue::setValue(std::string value, std::string_view key, std::vector<KeyValue>& rows)
{
    // Disabled rows match too: the last one with this key is reused and switched on, keeping its
    // description and type, and a row is appended only if none matches.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (textEqual(row->key, key)) {
            row->value = std::move(value);
            row->isEnabled = true;
            return;
        }
    }
    rows.emplace_back(std::string(key), std::move(value));
}

void KeyValue::removeAll(std::string_view key, std::vector<KeyValue>& rows)
{
    // The key must not point into the text of one of these rows, since erase_if moves rows while
    // it is still comparing.
    std::erase_if(rows, [&](const KeyValue& row) { return textEqual(row.key, key); });
}

std::vector<KeyValue> KeyValue::applyChanges(const std::vector<KeyValue>& before, const std::vector<KeyValue>& after,
                                             std::vector<KeyValue> target)
{
    // Only enabled rows with a key enter the two maps, so a row that was switched off between
    // before and after counts as removed. With before a=1, b=2 and after a=1, b=3, the target gets
    // b=3 and keeps its own a, even if that is 9.
    const auto old = dictionary(before);
    const auto now = dictionary(after);
    // Both maps are ordered by key, so new keys are appended in ascending order.
    for (const auto& [key, value] : now) {
        auto found = old.find(key);
        if (found == old.end() || !textEqual(found->second, value))
            setValue(value, key, target);
    }
    for (const auto& [key, value] : old) {
        if (!now.contains(key))
            removeAll(key, target);
    }
    return target;
}

// Brings rows to one form: empty descriptions and content types become absent, which matters
// because == tells absent from empty, and any type other than "secret" is dropped, "file"
// included.
std::vector<KeyValue> settledRows(std::vector<KeyValue> rows)
{
    for (auto& row : rows) {
        if (row.description && row.description->empty())
            row.description.reset();
        if (row.contentType && row.contentType->empty())
            row.contentType.reset();
        if (!row.isSecret())
            row.type.reset();
    }
    return rows;
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::KeyValue>::operator()(const TrevixKit::KeyValue& row) const noexcept
{
    // Rows that differ only in description, src or content type share a hash and are told apart by
    // ==. The id must stay out, as equal rows may have different ids.
    std::size_t seed = 0;
    TrevixKit::Hashing::text(seed, row.key);
    TrevixKit::Hashing::text(seed, row.value);
    TrevixKit::Hashing::combine(seed, row.isEnabled);
    TrevixKit::Hashing::text(seed, row.type);
    return seed;
}
