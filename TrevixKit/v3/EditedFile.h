#pragma once
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <TrevixKit/v3/WriteError.h>
#include <TrevixKit/v3/YAML.h>
#include <TrevixKit/v3/YAMLMapping.h>
#include <TrevixKit/v3/YAMLPatch.h>
#include <TrevixKit/v3/YAMLTree.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// An existing Collection v3 file opened for one edit: change a copy of `patch.tree()`, then
// finish with the member that checks what the file is. Each finishing member patches the
// bytes, reads them back, compares, and returns the new bytes or none when they are the
// bytes opened. Throws CollectionV3::WriteError. Any thread.
struct EditedFile {
    std::string data;
    YAMLPatch patch;
    YAML yaml;

    // Unreadable, with the patch's refusal or "the file isn’t valid YAML".
    explicit EditedFile(std::string bytes);

    // The read-back names no differences: the bytes only have to read as YAML (no check), or
    // the check's list is empty.
    std::optional<std::string> finished(const YAMLTree& tree) const;
    std::optional<std::string> finished(const YAMLTree& tree, const std::function<std::vector<std::string>(const YAML&)>& check) const;
    // The top-level "order" reads back as that number.
    std::optional<std::string> finished(const YAMLTree& tree, double order) const;
    // A request file reads back, named `name` unless it names itself, as the item (both in
    // their comparable forms).
    std::optional<std::string> finished(const YAMLTree& tree, const Item& item, std::string_view name) const;
    // A definition file reads back as the definition; its variables count only with `variables`.
    std::optional<std::string> finished(const YAMLTree& tree, const YAMLMapping::Definition& definition,
                                        std::string_view name, bool variables) const;
    // An environment or globals file reads back as the environment's name (or the fallback
    // name) and its normalized rows.
    std::optional<std::string> finished(const YAMLTree& tree, const VariableEnvironment& environment,
                                        std::string_view fallbackName, const std::vector<KeyValue>& rows) const;
};

} // namespace TrevixKit
