/*
 * Computes what the Save sheet shows and carries out the save, keeping no state of its own. The
 * model's collections are flattened into rows, place decides what the middle of the sheet shows,
 * and the destination of a chosen row goes to canSave and then to save. Both pass the name through
 * trimmedName, so the name that is checked is the name that is stored.
 */
#include <KelvorTrevix/model/shell/SaveSheet.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <TrevixKit/connections/ConnectionText.h>
#include <platform/Translate.h>

namespace KelvorTrevix::SaveSheet {

using KelvorPlatform::tr;

namespace {

// Writes a folder's row before descending into it, all into one vector. From depth 1, folder A
// holding B, followed by C, gives A 1, B 2, C 1.
void appendFolders(const std::vector<TrevixKit::Item>& items, int depth, std::vector<FolderRow>& rows)
{
    for (const auto& item : items) {
        // Tests whether there is a list of children, not its length, so an empty folder still gets
        // a row.
        if (!item.children)
            continue;
        rows.push_back({item.id, item.name, depth});
        appendFolders(*item.children, depth + 1, rows);
    }
}

bool isRepositorySpace(const AppModel& model)
{
    return model.space->files.has_value();
}

} // namespace

std::vector<FolderRow> folderRows(const std::vector<TrevixKit::Item>& items, int depth)
{
    std::vector<FolderRow> rows;
    appendFolders(items, depth, rows);
    return rows;
}

bool isConnectionSheet(const ItemTab& tab)
{
    // Whatever is not a RequestTab counts as a connection, including any further kind of ItemTab.
    return dynamic_cast<const RequestTab*>(&tab) == nullptr;
}

std::vector<Row> rows(const AppModel& model, bool connectionSheet)
{
    const bool onlyV3 = connectionSheet && isRepositorySpace(model);
    std::vector<Row> rows;
    for (const auto& collection : model.collections.get()) {
        // The repository is asked only when onlyV3 holds; requests, and connections in other
        // spaces, skip the check.
        if (onlyV3 && !model.repository().isV3(collection.id))
            continue;
        rows.push_back({{collection.id, std::nullopt}, collection.name, 0});
        for (auto& folder : folderRows(collection.items, 1))
            rows.push_back({{collection.id, std::move(folder.id)}, std::move(folder.name), folder.depth});
    }
    return rows;
}

Place place(const AppModel& model, bool connectionSheet, bool offersCollections)
{
    if (offersCollections)
        return Place::list;
    // Reached with nothing to offer: in a repository space a request may still create a
    // collection, while a connection gets the explanation, for which canSave is false.
    return connectionSheet && isRepositorySpace(model) ? Place::explanation : Place::newCollection;
}

std::string trimmedName(std::string_view name)
{
    return TrevixKit::trimSpacesAndTabs(name);
}

bool canSave(Place place, std::string_view name, const std::optional<Destination>& destination)
{
    if (trimmedName(name).empty())
        return false;
    switch (place) {
    case Place::list: return destination.has_value();
    case Place::newCollection: return true;   // an empty collection name is the model's to take
    case Place::explanation: return false;
    }
    // Each enumerator returns above; this covers only a value outside them.
    return false;
}

void save(AppModel& model, const std::shared_ptr<ItemTab>& tab, std::string_view name, const std::optional<Destination>& destination,
          const std::string& newCollectionName)
{
    // folderID stays empty for a collection's top level. A new collection is created first because
    // saveTab needs its id.
    std::string collectionID;
    std::optional<std::string> folderID;
    if (destination) {
        collectionID = destination->collectionID;
        folderID = destination->folderID;
    } else {
        collectionID = model.newCollection(newCollectionName);
    }
    model.saveTab(tab, trimmedName(name), collectionID, folderID);
}

Texts texts(bool connectionSheet)
{
    // Filled by position, so the order must follow the fields of Texts; as all are strings, a swap
    // would still compile.
    return {connectionSheet ? tr("Save Connection") : tr("Save Request"),
            connectionSheet ? tr("Connection name") : tr("Request name"),
            tr("Save to"),
            tr("Collection v2.1 files in a code repository can’t hold connections. "
               "Add them to a Collection v3, in a team space or in Personal."),
            tr("Create a collection to save the request in."),
            tr("Collection name"),
            tr("My Collection"),
            tr("Cancel"),
            tr("Save")};
}

} // namespace KelvorTrevix::SaveSheet
