#pragma once
#include <TrevixKit/merge/FieldDiff.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Item.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// One changed unit of a collection file: the collection's settings, a folder or a request.
struct ItemChange {
    enum class Kind { collection, folder, request };

    std::string id;
    Kind kind = Kind::request;
    std::string name;
    std::optional<std::string> method;   // HTTP requests only
    bool isNew = false;
    bool isGone = false;
    std::vector<FieldChange> changes;   // the field diff, or the single move entry, or empty

    bool operator==(const ItemChange&) const = default;
};

// What changed item by item in a Collection v2.1 file of a space kept in git, measured on the
// units the personal layout would save. Pure; any thread.
namespace CollectionFileChanges {

std::vector<ItemChange> changes(const std::optional<Collection>& before, const std::optional<Collection>& after);
// Two stored versions; `path` is the path the file is read under; `current` lends its ids.
// None when a present version can't be read.
std::optional<std::vector<ItemChange>> itemChanges(const std::optional<std::string>& before,
                                                   const std::optional<std::string>& after, std::string_view path,
                                                   const std::optional<Collection>& current);
// A stored version (unreadable counts as absent) against the collection the application holds.
std::vector<ItemChange> changesSince(const std::optional<std::string>& before, const Collection& after,
                                     std::string_view path);
// The bytes of one item on its own (children emptied); none when it can't be encoded.
std::optional<std::string> itemData(const Item& item);

} // namespace CollectionFileChanges
} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::ItemChange> {
    std::size_t operator()(const TrevixKit::ItemChange&) const noexcept;
};
