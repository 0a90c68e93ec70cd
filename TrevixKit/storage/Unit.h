#pragma once
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Item.h>

#include <optional>
#include <string>
#include <map>

namespace TrevixKit {

// One file of a collection in the personal layout: the collection's settings, a folder's
// own item or one request or live connection.
struct Unit {
    enum class Kind { collection, folder, request };

    Kind kind = Kind::request;
    std::string id;
    std::optional<std::string> parentID;   // none for the collection unit
    std::optional<Item> item;              // a folder with no children, or the request item
    std::optional<Collection> collection;  // the collection unit's settings, without items
    std::string data;                      // the file's bytes exactly as written

    // The name shown for the unit: the item's, else the collection's, else empty.
    const std::string& name() const;
    // Two versions of a unit are the same when their file bytes and their place are.
    bool sameAs(const Unit& other) const { return data == other.data && parentID == other.parentID; }
};

// The units of one collection, by id.
using UnitMap = std::map<std::string, Unit>;

} // namespace TrevixKit
