/*
 * Splits a collection into units by id, each with its saved bytes, and decodes a single item from
 * such bytes.
 */
#include <TrevixKit/storage/SpaceUnits.h>

#include <TrevixKit/model/CodingOptions.h>

namespace TrevixKit::SpaceLayout {
namespace {

void addItems(const std::vector<Item>& items, const std::string& parentID, std::map<std::string, Unit>& units)
{
    for (const auto& item : items) {
        Unit unit;
        unit.kind = item.isFolder() ? Unit::Kind::folder : Unit::Kind::request;
        unit.id = item.id;
        unit.parentID = parentID;
        Item alone = item;
        // The list is emptied but kept, so a folder's copy still has one, and the folder's bytes
        // do not change when one of its children does.
        if (alone.children)
            alone.children->clear();
        unit.data = alone.spaceFileData();
        unit.item = std::move(alone);
        units.insert_or_assign(item.id, std::move(unit));
        if (item.children)
            addItems(*item.children, item.id, units);
    }
}

} // namespace

std::map<std::string, Unit> units(const Collection& collection)
{
    std::map<std::string, Unit> units;
    Unit own;
    own.kind = Unit::Kind::collection;
    own.id = collection.id;
    Collection settings = collection;
    settings.items.clear();
    // The bytes are made before the settings are moved into the unit, as the local is not to be
    // read after that.
    own.data = CollectionSettings{settings}.spaceFileData();
    own.collection = std::move(settings);
    units.insert_or_assign(collection.id, std::move(own));
    addItems(collection.items, collection.id, units);
    return units;
}

Item itemFromJSON(std::string_view bytes)
{
    return Item::decode(JSONValue::parse(bytes), CodingOptions::spaceFile());
}

} // namespace TrevixKit::SpaceLayout
