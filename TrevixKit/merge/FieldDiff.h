#pragma once
#include <TrevixKit/merge/FieldNode.h>
#include <TrevixKit/merge/LineMerge.h>
#include <TrevixKit/merge/SpaceFileKind.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/JSONValue.h>

#include <optional>
#include <string>
#include <vector>

namespace TrevixKit {

// One changed field between two versions of a space item file.
struct FieldChange {
    std::string id;      // the field id: "" for the whole file, else "/" steps of keys and row ids
    std::string label;   // what the user reads as the name of the change
    std::optional<std::string> before;
    std::optional<std::string> after;
    std::vector<DiffLine> lines;   // multi-line fields only

    bool operator==(const FieldChange&) const = default;
};

// What changed between two versions of one space item file, field by field along the file's
// field tree. Pure; any thread. Absent values are nullptr.
namespace FieldDiff {

// None when a present version is not a readable file of the kind.
std::optional<std::vector<FieldChange>> fieldChanges(SpaceFileKind kind, const std::optional<std::string>& before,
                                                     const std::optional<std::string>& after);
// From the stored bytes to the item as it would be written now; none when it can't be encoded.
std::optional<std::vector<FieldChange>> changes(const Item& item, const std::optional<std::string>& before);
std::vector<FieldChange> valueChanges(SpaceFileKind kind, const JSONValue* before, const JSONValue* after);
std::vector<FieldChange> nodeChanges(const FieldNode& node, const std::string& id, const JSONValue* before,
                                     const JSONValue* after);
std::vector<FieldChange> objectChanges(const std::vector<FieldNode::Child>& children, const std::string& id,
                                       const JSONObject& before, const JSONObject& after);
std::vector<FieldChange> authChanges(const std::string& id, const JSONObject& before, const JSONObject& after);
std::vector<FieldChange> rowChanges(const FieldNode::Rows& rows, const std::string& id, const JSONArray& before,
                                    const JSONArray& after);
FieldChange newItemChange(SpaceFileKind kind, const JSONValue& value);
std::optional<std::string> name(const JSONValue& value);

} // namespace FieldDiff
} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::FieldChange> {
    std::size_t operator()(const TrevixKit::FieldChange&) const noexcept;
};
