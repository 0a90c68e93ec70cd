#pragma once
// The Save sheet's decisions and texts: which collections and folders a request or connection
// tab may be placed in, the name rule, when Save is on, and the save itself.
#include <TrevixKit/model/Item.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorTrevix {

class AppModel;
class ItemTab;

namespace SaveSheet {

// A place of the destination list: a collection's top level, or one of its folders.
struct Destination {
    std::string collectionID;
    std::optional<std::string> folderID;
    bool operator==(const Destination&) const = default;
};

// A folder of a collection with its depth (1 for the collection's own items).
struct FolderRow {
    std::string id;
    std::string name;
    int depth = 1;
    bool operator==(const FolderRow&) const = default;
};

// The folders of the items in depth-first pre-order: each folder right before its own
// subfolders; requests and connections have no rows.
std::vector<FolderRow> folderRows(const std::vector<TrevixKit::Item>& items, int depth);

// One row of the destination list: a collection (depth 0) followed by its folders.
struct Row {
    Destination destination;
    std::string name;
    int depth = 0;
    bool isCollection() const { return !destination.folderID; }
    // The leading indent in pixels: 16 for each level below the collection.
    int indent() const { return 16 * depth; }
    bool operator==(const Row&) const = default;
};

// What the middle of the sheet shows.
enum class Place {
    list,            // the destination list
    newCollection,   // no collection yet: the name of one to create
    explanation,     // a connection in a code repository without any Collection v3
};

// Whether the tab is a connection (else a request) tab.
bool isConnectionSheet(const ItemTab&);

// The collections offered, in the model's order, each followed by its folders. A connection
// in a code repository space is offered only the Collection v3 folders.
std::vector<Row> rows(const AppModel&, bool connectionSheet);
Place place(const AppModel&, bool connectionSheet, bool offersCollections);
// The name as saved: spaces and tabs off its ends (other white space stays).
std::string trimmedName(std::string_view name);
bool canSave(Place, std::string_view name, const std::optional<Destination>& destination);

// Places the tab under the trimmed name at the destination, or at the top level of a new
// collection of that name when there is none. The model refuses what it must (its error alert).
void save(AppModel&, const std::shared_ptr<ItemTab>&, std::string_view name, const std::optional<Destination>& destination,
          const std::string& newCollectionName);

struct Texts {
    std::string title;               // "Save Request" / "Save Connection"
    std::string namePlaceholder;     // "Request name" / "Connection name"
    std::string saveTo;
    std::string explanation;         // a connection can't go into a Collection v2.1 of a repository
    std::string createCollection;
    std::string collectionPlaceholder;
    std::string defaultCollectionName;   // "My Collection"
    std::string cancel;
    std::string save;
};
Texts texts(bool connectionSheet);

} // namespace SaveSheet

} // namespace KelvorTrevix
