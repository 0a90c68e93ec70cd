/*
 * Builds the YAML nodes that hold edited values, row lists and descriptions, going back to the old
 * node at each level where it still reads as the new value. Scalars pass through textNode,
 * free-form JSON through yamlValue, which reads the old tree back with jsonValue before deciding,
 * and key/value lists through rowsTree, which hands single list rows to variableRowTree. Old nodes
 * come in as pointers that may be null and are only read; results are copies. Where the return
 * type is optional, no value means that the key is to be absent.
 */
#include <TrevixKit/v3/Writing.h>

#include <TrevixKit/model/JSONWriter.h>
#include <TrevixKit/v3/Alignment.h>
#include <TrevixKit/v3/EnvironmentV3.h>
#include <TrevixKit/v3/YAML.h>
#include <platform/Text.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace TrevixKit::CollectionV3 {

YAMLTree textNode(std::string_view text, const YAMLTree* old)
{
    if (old && old->isScalar()) {
        // A null-tagged scalar counts as empty whatever its spelling, so an old ~ survives an
        // empty text, while the text "null" set against it becomes a real string.
        const std::string_view oldText = old->isNull() ? std::string_view() : std::string_view(old->scalarValue());
        if (oldText == text || KelvorPlatform::textEqual(oldText, text))
            return *old;
    }
    return YAMLTree::str(std::string(text));
}

std::optional<YAMLTree> optionalStringScalar(std::string_view text, const YAMLTree* old)
{
    if (!text.empty())
        return textNode(text, old);
    if (!old || !old->isScalar())
        return old ? std::optional<YAMLTree>(*old) : std::nullopt;
    // Only a scalar with text gets past this check: old "abc" cleared to "" leaves the key in
    // place with an empty string instead of removing it.
    if (old->isNull() || old->scalarValue().empty())
        return *old;
    return YAMLTree::str("");
}

std::optional<YAMLTree> descriptionScalar(const std::optional<std::string>& description, const YAMLTree* old)
{
    if (!description) {
        if (old && old->string())
            return std::nullopt;
        return old ? std::optional<YAMLTree>(*old) : std::nullopt;
    }
    // A description that is present but empty still yields a node, even with no old one; only
    // nullopt can remove the key.
    return textNode(*description, old);
}

} // namespace TrevixKit::CollectionV3

namespace TrevixKit::CollectionV3 {

namespace {

// Two numbers match by numeric value, so an old 1.0 is kept for a new 1; numbers nested in arrays
// or objects go through JSONValue's own comparison.
bool sameJSON(const JSONValue& a, const JSONValue& b)
{
    if (a.isNumber() && b.isNumber())
        return *a.asNumber() == *b.asNumber();
    return a == b;
}

// A key: value pair can carry nothing but a key and a text, so a row that is disabled, typed,
// described or without a key needs the list form. An empty description counts as none.
bool isPlainRow(const KeyValue& row)
{
    return row.isEnabled && !(row.description && !row.description->empty()) && !row.type && !row.key.empty();
}

std::string scalarTextOf(const YAMLTree* node)
{
    return node && node->isScalar() && !node->isNull() ? node->scalarValue() : std::string();
}

} // namespace

JSONValue jsonValue(const YAMLTree& tree)
{
    if (tree.isList()) {
        JSONArray array;
        for (const auto& item : tree.items())
            array.push_back(jsonValue(item));
        return JSONValue(std::move(array));
    }
    if (tree.isMap()) {
        JSONObject object;
        for (const auto& pair : tree.pairs())
            object[pair.key] = jsonValue(pair.value);
        return JSONValue(std::move(object));
    }
    const std::string& text = tree.scalarValue();
    // The str tag has to be tested before the words and numbers below, or a string "true" or "12"
    // would turn into a boolean or a number.
    if (tree.tag() == YAMLTree::strTag)
        return JSONValue(text);
    if (tree.isNull())
        return JSONValue();
    if (text == "true" || text == "True" || text == "TRUE")
        return JSONValue(true);
    if (text == "false" || text == "False" || text == "FALSE")
        return JSONValue(false);
    if (YAML::looksLikeJSONNumber(text)) {
        if (auto number = YAML::numberFromText(text))
            return JSONValue(*number);
    }
    return JSONValue(text);
}

YAMLTree yamlValue(const JSONValue& value, const YAMLTree* old)
{
    // The comparison covers the whole subtree. Once it fails, children are built with no old node,
    // so one changed member gives every sibling a fresh node too.
    if (old && sameJSON(jsonValue(*old), value))
        return *old;
    if (value.isBool())
        return YAMLTree::boolean(*value.asBool());
    if (value.isNumber()) {
        const double number = *value.asNumber();
        // The bound keeps the cast within long long and the digits exact: 3.0 becomes int 3, while
        // 2.5 and 1e15 go on to the float branch.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return YAMLTree::scalar(std::to_string(static_cast<long long>(number)), YAMLTree::intTag);
        return YAMLTree::scalar(JSONWriter::numberText(number), YAMLTree::floatTag);
    }
    if (value.isString())
        return YAMLTree::str(*value.asString());
    if (value.isArray()) {
        std::vector<YAMLTree> items;
        for (const auto& element : *value.asArray())
            items.push_back(yamlValue(element, nullptr));
        return YAMLTree::list(std::move(items));
    }
    if (value.isObject()) {
        std::vector<std::pair<std::string, const JSONValue*>> members;
        for (const auto& [key, member] : *value.asObject())
            members.emplace_back(KelvorPlatform::toNFC(key), &member);
        // Sorting comes after normalisation because NFC can change a key's bytes and so its place;
        // the output then doesn't depend on the object's own iteration order.
        std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<YAMLTree::Pair> pairs;
        for (const auto& [key, member] : members)
            pairs.push_back({key, yamlValue(*member, nullptr)});
        return YAMLTree::map(std::move(pairs));
    }
    return YAMLTree::scalar("null", YAMLTree::nullTag);
}

std::vector<KeyValue> rows(const YAMLTree* node)
{
    std::vector<KeyValue> result;
    if (!node)
        return result;
    if (node->isList()) {
        for (const auto& item : node->items()) {
            if (auto row = EnvironmentV3::valuesYAML(item))
                result.push_back(std::move(*row));
        }
    } else if (node->isMap()) {
        // A null, list or map value gives a row with empty text, so the key still shows up as a
        // row.
        for (const auto& pair : node->pairs())
            result.emplace_back(pair.key, scalarTextOf(&pair.value));
    }
    return result;
}

YAMLTree variableRowTree(const KeyValue& row, const YAMLTree* old)
{
    static const std::vector<std::string> order {"key", "value", "description", "disabled", "secret"};
    // Starting from a copy carries over keys of the old row that this function never touches.
    YAMLTree item = old && old->isMap() ? *old : YAMLTree::map();
    item.set("key", textNode(row.key, item["key"]), order);
    item.set("value", textNode(row.value, item["value"]), order);
    if (row.description && !row.description->empty())
        item.set("description", textNode(*row.description, item["description"]), order);
    else if (const YAMLTree* description = item["description"]; description && description->string())
        item.set("description", std::nullopt, order);
    // An existing "enabled" key decides alone and "disabled" is then left as it stands, so a file
    // using that form doesn't gain a second switch.
    if (const YAMLTree* enabled = item["enabled"]) {
        if (enabled->boolValue() != row.isEnabled)
            item.set("enabled", YAMLTree::boolean(row.isEnabled), order);
    } else if (const YAMLTree* disabled = item["disabled"]) {
        // The value is optional: "disabled: false" on an enabled row stays, and a value that isn't
        // a boolean is replaced only when the row is disabled.
        const auto value = disabled->boolValue();
        if (row.isEnabled && value == true)
            item.set("disabled", std::nullopt, order);
        else if (!row.isEnabled && value != true)
            item.set("disabled", YAMLTree::boolean(true), order);
    } else if (!row.isEnabled) {
        item.set("disabled", YAMLTree::boolean(true), order);
    }
    const auto oldRow = old ? EnvironmentV3::valuesYAML(*old) : std::nullopt;
    const bool wasSecret = oldRow && oldRow->isSecret();
    // Secrecy is touched only when it changes, which leaves the file's own way of marking it
    // alone. Clearing it drops both "secret" and "type".
    if (row.isSecret() && !wasSecret) {
        item.set("secret", YAMLTree::boolean(true), order);
    } else if (!row.isSecret() && wasSecret) {
        item.set("secret", std::nullopt, order);
        item.set("type", std::nullopt, order);
    }
    return item;
}

std::optional<YAMLTree> rowsTree(const std::vector<KeyValue>& newRows, const YAMLTree* old, bool listOnly)
{
    if (newRows.empty()) {
        // An old node that already reads as no rows, such as an empty list, is kept; one with rows
        // is removed along with its key.
        if (!old || !rows(old).empty())
            return std::nullopt;
        return *old;
    }
    bool mapPossible = std::all_of(newRows.begin(), newRows.end(), isPlainRow);
    if (mapPossible) {
        std::set<std::string> keys;
        // insert reports false for a repeated key, so rows a=1 and a=2 force the list form, where
        // both can stand.
        for (const auto& row : newRows)
            mapPossible = mapPossible && keys.insert(row.key).second;
    }
    // The old form wins when there is one: plain rows over an old list stay a list, and listOnly
    // matters only without an old node.
    const bool mapForm = mapPossible && (old ? old->isMap() : !listOnly);
    if (mapForm) {
        std::vector<YAMLTree::Pair> pairs;
        for (const auto& row : newRows) {
            const YAMLTree* oldValue = old ? (*old)[row.key] : nullptr;
            pairs.push_back({row.key, oldValue && oldValue->isScalar() ? textNode(row.value, oldValue) : YAMLTree::str(row.value)});
        }
        return YAMLTree::map(std::move(pairs));
    }
    // Both vectors grow together, so an oldIndex from the alignment finds the row's source node in
    // kept. With an old map or no old node they stay empty and each new row is added afresh.
    std::vector<const YAMLTree*> kept;
    std::vector<KeyValue> oldRows;
    if (old && old->isList()) {
        for (const auto& item : old->items()) {
            if (auto row = EnvironmentV3::valuesYAML(item)) {
                kept.push_back(&item);
                oldRows.push_back(std::move(*row));
            }
        }
    }
    std::vector<YAMLTree> items;
    for (const auto& step : Alignment::steps(oldRows, newRows)) {
        switch (step.kind) {
        case Alignment::Step::Kind::same:
            items.push_back(*kept[step.oldIndex]);
            break;
        case Alignment::Step::Kind::changed:
            items.push_back(variableRowTree(newRows[step.newIndex], kept[step.oldIndex]));
            break;
        case Alignment::Step::Kind::added:
            items.push_back(variableRowTree(newRows[step.newIndex], nullptr));
            break;
        case Alignment::Step::Kind::removed:
            break;
        }
    }
    return YAMLTree::list(std::move(items));
}

bool keyOrderPrecedes(const std::pair<std::size_t, std::string>& a, const std::pair<std::size_t, std::string>& b,
                      const std::vector<std::string>& order)
{
    // A key not found ranks as order.size(): with order {key, value}, "value" ranks 1 and any
    // unknown key 2, so unknown keys tie and keep their positions.
    auto rank = [&order](const std::string& key) { return std::size_t(std::find(order.begin(), order.end(), key) - order.begin()); };
    const std::size_t rankA = rank(a.second);
    const std::size_t rankB = rank(b.second);
    return rankA != rankB ? rankA < rankB : a.first < b.first;
}

} // namespace TrevixKit::CollectionV3
