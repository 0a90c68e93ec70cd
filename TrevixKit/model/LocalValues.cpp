/*
 * Keeps per-owner values and switched-on names apart from the shared rows and moves between the
 * two views. overlay lays the local state over shared rows for use, and split takes the edited
 * result and works out again what is local and what belongs in the shared rows. Both must be given
 * the same owner and the same keepingSecrets, or secret values end up on the wrong side.
 * setValues, split and forget remove an owner whose entry has become empty.
 */
#include <TrevixKit/model/LocalValues.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/JSONWriter.h>

#include <algorithm>
#include <set>

namespace TrevixKit {

// Returns a copy, so callers can change it freely, and an unknown owner gives an empty map without
// being added.
LocalValues::Values LocalValues::valuesFor(std::string_view owner) const
{
    auto found = values.find(std::string(owner));
    return found == values.end() ? Values {} : found->second;
}

void LocalValues::setValues(Values map, std::string_view owner)
{
    if (map.empty())
        values.erase(std::string(owner));
    else
        values[std::string(owner)] = std::move(map);
}

std::vector<KeyValue> LocalValues::overlay(std::vector<KeyValue> rows, std::string_view owner, bool keepingSecrets) const
{
    const Values local = valuesFor(owner);
    std::set<std::string> on;
    if (auto found = switchedOn.find(std::string(owner)); found != switchedOn.end())
        on.insert(found->second.begin(), found->second.end());
    if (local.empty() && on.empty())
        return rows;
    std::set<std::string> rowKeys;
    for (auto& row : rows) {
        // The key is recorded before the secret check below, so that a local value held for a
        // skipped secret isn't appended as an extra row at the end.
        rowKeys.insert(row.key);
        // Switching on applies to secrets as well; only their value is left alone when
        // keepingSecrets is false.
        if (on.contains(row.key))
            row.isEnabled = true;
        if (!keepingSecrets && row.isSecret())
            continue;
        if (auto value = local.find(row.key); value != local.end())
            row.value = value->second;
    }
    // Variables that only live here (a script made them) follow, in name order.
    for (const auto& [name, value] : local) {
        if (!rowKeys.contains(name))
            rows.emplace_back(name, value);
    }
    return rows;
}

// A value is local only while it differs from the shared one. With shared host=a, an edited host=b
// is stored locally, and setting it back to a erases the local entry. A name the shared rows lack
// is stored locally too, and overlay appends it again.
void LocalValues::split(const std::vector<KeyValue>& rows, std::vector<KeyValue>& shared, std::string_view owner, bool keepingSecrets)
{
    Values local = valuesFor(owner);
    std::set<std::string> secretNames;
    // When secrets aren't kept here, overlay shows their shared value, so an edit to one has to go
    // back into the shared rows instead of the local map.
    if (!keepingSecrets) {
        for (const auto& row : shared) {
            if (row.isSecret())
                secretNames.insert(row.key);
        }
    }
    std::map<std::string, std::string> sharedValue;
    for (const auto& row : shared)
        sharedValue.emplace(row.key, row.value);   // the first row of a key counts
    std::set<std::string> rowKeys;
    for (const auto& row : rows)
        rowKeys.insert(row.key);

    for (const auto& row : rows) {
        if (secretNames.contains(row.key)) {
            // Every shared row with this key takes the value, so repeated keys stay in step.
            for (auto& target : shared) {
                if (target.key == row.key)
                    target.value = row.value;
            }
            continue;
        }
        auto found = sharedValue.find(row.key);
        if (found == sharedValue.end() || found->second != row.value)
            local[row.key] = row.value;
        else
            local.erase(row.key);
    }
    // A name missing from the edited rows was deleted there; without this step its old local value
    // would return with the next overlay.
    std::erase_if(local, [&](const auto& entry) { return !rowKeys.contains(entry.first); });
    setValues(std::move(local), owner);

    // A key counts as off in the shared rows only if all its rows are off. With x off and x on, x
    // is in sharedOn and never needs switching on here.
    std::set<std::string> sharedOn, offInShared;
    for (const auto& row : shared) {
        if (row.isEnabled)
            sharedOn.insert(row.key);
    }
    for (const auto& row : shared) {
        if (!sharedOn.contains(row.key))
            offInShared.insert(row.key);
    }
    // Only names turned on against the shared state are recorded; a row turned off here leaves no
    // entry. The set makes the stored list sorted and free of duplicates.
    std::set<std::string> names;
    for (const auto& row : rows) {
        if (row.isEnabled && offInShared.contains(row.key))
            names.insert(row.key);
    }
    if (names.empty())
        switchedOn.erase(std::string(owner));
    else
        switchedOn[std::string(owner)] = std::vector<std::string>(names.begin(), names.end());
}

void LocalValues::forget(std::string_view name, std::string_view owner)
{
    // Clears the name from both maps, since either one alone would still affect the next overlay.
    if (auto found = values.find(std::string(owner)); found != values.end()) {
        found->second.erase(std::string(name));
        if (found->second.empty())
            values.erase(found);
    }
    if (auto found = switchedOn.find(std::string(owner)); found != switchedOn.end()) {
        std::erase(found->second, std::string(name));
        if (found->second.empty())
            switchedOn.erase(found);
    }
}

// Both members may be missing or null, which leaves that map empty. Beyond that reading is strict:
// a value or a switched-on name that isn't a text throws instead of being skipped.
LocalValues LocalValues::decode(const JSONValue& json, const CodingOptions&)
{
    Coding::requireObject(json);
    LocalValues local;
    if (const JSONValue* values = json.member("values"); !Coding::isNull(values)) {
        Coding::decodeMember(*values, "values", [&](const JSONValue& owners) {
            Coding::requireObject(owners);
            Coding::forEachMember(owners, [&](const std::string& owner, const JSONValue& names) {
                Coding::decodeMember(names, owner, [&](const JSONValue& map) {
                    Coding::requireObject(map);
                    Values entry;
                    Coding::forEachMember(map, [&](const std::string& name, const JSONValue& value) {
                        const std::string* text = value.asString();
                        if (!text)
                            throw DecodingError::typeMismatch("a text").under(name);
                        entry[name] = *text;
                    });
                    local.values[owner] = std::move(entry);
                    return 0;
                });
            });
            return 0;
        });
    }
    if (const JSONValue* switched = json.member("switchedOn"); !Coding::isNull(switched)) {
        Coding::decodeMember(*switched, "switchedOn", [&](const JSONValue& owners) {
            Coding::requireObject(owners);
            Coding::forEachMember(owners, [&](const std::string& owner, const JSONValue& names) {
                // The callback's result comes back through decodeMember and is stored here; the
                // callbacks that return 0 fill their map directly, and that result is unused.
                local.switchedOn[owner] = Coding::decodeMember(names, owner, [&](const JSONValue& list) {
                    return Coding::decodeList<std::string>(list, [](const JSONValue& name) {
                        if (const std::string* text = name.asString())
                            return *text;
                        throw DecodingError::typeMismatch("a text");
                    });
                });
            });
            return 0;
        });
    }
    return local;
}

std::string LocalValues::spaceFileData() const
{
    // The writer's error passes through to the caller.
    return JSONWriter::spaceFileData(encode(CodingOptions::spaceFile()));
}

JSONValue LocalValues::encode(const CodingOptions&) const
{
    JSONObject owners;
    for (const auto& [owner, map] : values) {
        JSONObject names;
        for (const auto& [name, value] : map)
            names.set(name, value);
        owners.set(owner, std::move(names));
    }
    JSONObject switched;
    for (const auto& [owner, names] : switchedOn)
        switched.set(owner, Coding::encodeList(names, [](const std::string& name) { return JSONValue(name); }));
    // Both members are written even when empty, so the result has the same two names whatever the
    // content.
    return JSONObject {{"values", std::move(owners)}, {"switchedOn", std::move(switched)}};
}

} // namespace TrevixKit
