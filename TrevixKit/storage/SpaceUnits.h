#pragma once
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/storage/SpaceLayout.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace TrevixKit::SpaceLayout {

// One unit a collection is saved as in a space folder: the collection's settings, a folder
// without its children, or a request.
struct Unit {
    enum class Kind { collection, folder, request };

    Kind kind = Kind::request;
    std::string id;
    std::optional<std::string> parentID;
    std::optional<Item> item;               // the item with its child list emptied
    std::optional<Collection> collection;   // the collection without items (collection unit)
    std::string data;                       // the bytes the unit is saved as
};

// Every unit of a collection by id: the collection, then each item in pre-order (a later item
// with an id already present replaces the earlier unit). Throws the encoder's error.
std::map<std::string, Unit> units(const Collection& collection);

// The item of JSON bytes as space files store them; throws the decoding error.
Item itemFromJSON(std::string_view bytes);

} // namespace TrevixKit::SpaceLayout
