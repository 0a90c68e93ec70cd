/*
 * Writes an environment into YAML by changing only the parts of the existing tree that differ. The
 * file's rows are normalized and aligned with the wanted ones, so that unchanged items are copied
 * as they stand, changed items are edited key by key and new items follow the style of their
 * neighbours. The finished tree then goes through EditedFile, which reads it back with
 * changedFields before the bytes are returned. A new file takes the same route, starting from a
 * skeleton with an empty list.
 */
#include <TrevixKit/v3/EnvironmentV3.h>

#include <TrevixKit/v3/Alignment.h>
#include <TrevixKit/v3/EditedFile.h>
#include <TrevixKit/v3/Writing.h>
#include <TrevixKit/v3/YAMLMapping.h>

#include <algorithm>

namespace TrevixKit::EnvironmentV3 {

using CollectionV3::WriteError;

namespace {

const std::vector<std::string> standardItemOrder {"key", "value", "enabled", "type", "description"};
const std::vector<std::string> topLevelOrder {"name", "values"};

std::string scalarTextOrEmpty(const YAMLTree* node)
{
    return node && node->isScalar() && !node->isNull() ? node->scalarValue() : std::string();
}

bool has(const YAMLTree& map, std::string_view key)
{
    return map[key] != nullptr;
}

std::vector<KeyValue> fileRows(const YAML& root)
{
    return normalizedRows(YAMLMapping::rows(root["values"]));
}

} // namespace

std::optional<KeyValue> valuesYAML(const YAMLTree& item)
{
    if (item.isMap()) {
        KeyValue row;
        row.key = scalarTextOrEmpty(item["key"]);
        row.value = scalarTextOrEmpty(item["value"]);
        if (const YAMLTree* description = item["description"]; description && description->string())
            row.description = description->string();
        // A boolean "enabled" wins over "disabled": with both set to true the row is on. Without a
        // usable "enabled", only a "disabled" that is true switches the row off.
        if (const auto enabled = item["enabled"] ? item["enabled"]->boolValue() : std::nullopt)
            row.isEnabled = *enabled;
        else
            row.isEnabled = !(item["disabled"] && item["disabled"]->boolValue() == true);
        // Either marker is enough to make the row secret: "secret" set to true, or "type" equal to
        // "secret".
        const bool secret = (item["secret"] && item["secret"]->boolValue() == true)
                            || (item["type"] && item["type"]->isScalar() && !item["type"]->isNull() && item["type"]->scalarValue() == "secret");
        if (secret)
            row.type = "secret";
        return row;
    }
    // A bare scalar stands for a row with that key and an empty value.
    if (item.isScalar() && !item.isNull()) {
        KeyValue row;
        row.key = item.scalarValue();
        return row;
    }
    return std::nullopt;
}

// The last map in the list decides key order and whether "enabled" is written, while a single
// ordinary item with a "type" anywhere is enough for new rows to get "default". Without any map
// the struct's defaults and the standard order apply.
ValuesStyle valuesStyle(const std::vector<YAMLTree>& items)
{
    ValuesStyle style;
    const YAMLTree* last = nullptr;
    for (const auto& item : items) {
        if (item.isMap())
            last = &item;
    }
    if (!last) {
        style.keyOrder = standardItemOrder;
        return style;
    }
    style.writesEnabled = has(*last, "enabled");
    for (const auto& item : items) {
        if (!item.isMap() || !has(item, "type"))
            continue;
        const auto row = valuesYAML(item);
        if (row && row->isSecret())
            continue;
        style.writesDefaultType = true;
        break;
    }
    for (const auto& pair : last->pairs())
        style.keyOrder.push_back(pair.key);
    // Standard keys the last item lacks go to the end. If it holds value, then key, the order
    // becomes value, key, enabled, type, description.
    for (const auto& key : standardItemOrder) {
        if (std::find(style.keyOrder.begin(), style.keyOrder.end(), key) == style.keyOrder.end())
            style.keyOrder.push_back(key);
    }
    return style;
}

YAMLTree rowTree(const KeyValue& row, const YAMLTree* existing, const ValuesStyle& style)
{
    const auto& order = style.keyOrder;
    const bool isMap = existing && existing->isMap();
    // An existing map is copied, so keys this function doesn't touch survive. A bare scalar
    // becomes a new map, and the scalar itself serves as the old node for "key".
    YAMLTree item = isMap ? *existing : YAMLTree::map();
    const YAMLTree* oldKey = !existing ? nullptr : isMap ? (*existing)["key"] : existing->isScalar() ? existing : nullptr;
    item.set("key", CollectionV3::textNode(row.key, oldKey), order);

    const YAMLTree* oldValue = isMap ? (*existing)["value"] : nullptr;
    // An existing item without "value" gets one only when there is text to hold; a new item always
    // gets it, even when empty.
    if (!existing || oldValue || !row.value.empty())
        item.set("value", CollectionV3::textNode(row.value, oldValue), order);

    if (!existing) {
        if (style.writesEnabled || !row.isEnabled)
            item.set("enabled", YAMLTree::boolean(row.isEnabled), order);
    } else if (const YAMLTree* enabled = isMap ? (*existing)["enabled"] : nullptr) {
        // An "enabled" that isn't a boolean equals neither state, so it is rewritten as well.
        if (enabled->boolValue() != row.isEnabled)
            item.set("enabled", YAMLTree::boolean(row.isEnabled), order);
    } else if (const YAMLTree* disabled = isMap ? (*existing)["disabled"] : nullptr) {
        const auto value = disabled->boolValue();
        // Replaces "disabled" only when it contradicts the row. With "disabled" true and the row
        // on, the two are equal and "enabled" true takes its place; with the row off it stays. A
        // value that isn't a boolean reads as on, so it is replaced only for a row that is off.
        if (value ? *value == row.isEnabled : !row.isEnabled) {
            item.set("disabled", std::nullopt, order);
            item.set("enabled", YAMLTree::boolean(row.isEnabled), order);
        }
    } else if (!row.isEnabled) {
        item.set("enabled", YAMLTree::boolean(false), order);
    }

    if (!existing) {
        if (row.isSecret())
            item.set("type", YAMLTree::str("secret"), order);
        else if (style.writesDefaultType)
            item.set("type", YAMLTree::str("default"), order);
    } else {
        // For an existing item the type is touched only when secrecy changes, so any other type it
        // carries is kept.
        const auto existingRow = valuesYAML(*existing);
        const bool wasSecret = existingRow && existingRow->isSecret();
        if (row.isSecret() && !wasSecret) {
            item.set("type", YAMLTree::str("secret"), order);
        } else if (!row.isSecret() && wasSecret) {
            // Both markers have to go, since either one alone would make the item read back as
            // secret.
            item.set("secret", std::nullopt, order);
            if (has(item, "type"))
                item.set("type", YAMLTree::str("default"), order);
        }
    }

    const YAMLTree* oldDescription = isMap ? (*existing)["description"] : nullptr;
    if (row.description && !row.description->empty())
        item.set("description", CollectionV3::textNode(*row.description, oldDescription), order);
    else if (oldDescription && oldDescription->string())
        item.set("description", std::nullopt, order);
    return item;
}

YAMLTree valuesTree(const std::vector<KeyValue>& rows, const YAMLTree* existing)
{
    std::vector<YAMLTree> kept;
    std::vector<KeyValue> oldRows;
    if (existing && existing->isList()) {
        for (const auto& item : existing->items()) {
            // Items that don't stand for a row, such as null scalars and nested lists, are left
            // out of the rebuilt list.
            if (auto row = valuesYAML(item)) {
                kept.push_back(item);
                oldRows.push_back(std::move(*row));
            }
        }
    }
    const ValuesStyle style = valuesStyle(kept);
    // The steps' old indexes come from these rows but are used on the kept items, so normalizing
    // must preserve the number and order of rows.
    oldRows = normalizedRows(oldRows);
    std::vector<YAMLTree> items;
    for (const auto& step : Alignment::steps(oldRows, rows)) {
        switch (step.kind) {
        case Alignment::Step::Kind::same:
            // The original node is reused, not built again from the row, so details that the row
            // doesn't hold stay in the item.
            items.push_back(kept[step.oldIndex]);
            break;
        case Alignment::Step::Kind::changed:
            items.push_back(rowTree(rows[step.newIndex], &kept[step.oldIndex], style));
            break;
        case Alignment::Step::Kind::added:
            items.push_back(rowTree(rows[step.newIndex], nullptr, style));
            break;
        case Alignment::Step::Kind::removed:
            break;
        }
    }
    return YAMLTree::list(std::move(items));
}

// The rows passed in must already be normalized, because the file's rows are normalized before the
// comparison. A file without "name" matches when the environment bears the fallback name.
std::vector<std::string> changedFields(const YAML& root, std::string_view fallbackName,
                                       const VariableEnvironment& environment, const std::vector<KeyValue>& rows)
{
    std::vector<std::string> fields;
    if (root["name"].string().value_or(std::string(fallbackName)) != environment.name)
        fields.push_back("name");
    if (!root["values"].isSequence() || fileRows(root) != rows)
        fields.push_back("values");
    return fields;
}

std::optional<std::string> fileData(const VariableEnvironment& environment, std::string_view editing, std::string_view fallbackName)
{
    const EditedFile file {std::string(editing)};
    if (!file.yaml.isMapping() || !file.yaml["values"].isSequence())
        throw WriteError(WriteError::Reason::unreadable, "the file has no list of values");
    const std::string currentName = file.yaml["name"].string().value_or(std::string(fallbackName));
    const std::vector<KeyValue> rows = normalizedRows(environment.values);
    YAMLTree tree = file.patch.tree();
    // Name and values are set only when they differ, so changing one leaves the other's nodes
    // alone. With neither changed, the tree is finished as it was opened.
    if (environment.name != currentName)
        tree.set("name", CollectionV3::textNode(environment.name, tree["name"]), topLevelOrder);
    if (fileRows(file.yaml) != rows)
        tree.set("values", valuesTree(rows, tree["values"]), topLevelOrder);
    return file.finished(tree, environment, fallbackName, rows);
}

std::string newFileData(const VariableEnvironment& environment)
{
    const YAMLTree skeleton = YAMLTree::map({{"name", YAMLTree::str(environment.name)}, {"values", YAMLTree::list()}});
    std::string bytes;
    try {
        bytes = skeleton.text();
    } catch (const YAMLTree::Unsupported& error) {
        throw WriteError(WriteError::Reason::readsBackDifferent, error.description());
    }
    // The edit returns none when the skeleton already holds the environment, as it does with no
    // rows, and then the skeleton's own bytes are the file. Otherwise every row is added in the
    // default style: "enabled" always written, "type" only for secrets.
    return fileData(environment, bytes, environment.name).value_or(bytes);
}

} // namespace TrevixKit::EnvironmentV3
