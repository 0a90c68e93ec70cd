// Moving requests, connections and folders inside a collection or between collections: the
// refusals, the places of the Move To menu, and the move itself. Only the model changes here;
// the delayed save writes the collections.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>

#include <platform/Translate.h>

#include <algorithm>

using TrevixKit::Collection;
using TrevixKit::Item;

namespace KelvorTrevix {

namespace {

// Looks through folders to any depth, so one connection deep inside a folder is enough.
bool holdsConnection(const Item& item)
{
    if (item.isConnection())
        return true;
    if (!item.children)
        return false;
    return std::any_of(item.children->begin(), item.children->end(), holdsConnection);
}

// Gives the item and everything under it fresh ids, noting old -> new; order numbers below
// the item stay.
void renewIDs(Item& item, std::map<std::string, std::string>& map)
{
    // The old id must be noted before it is overwritten, as the tabs, the expanded rows and the
    // repository are later matched by it.
    std::string fresh = TrevixKit::newID();
    map[item.id] = fresh;
    item.id = std::move(fresh);
    if (item.children) {
        for (auto& child : *item.children)
            renewIDs(child, map);
    }
}

// Gathers the id of the item itself and of everything below it.
void collectIDs(const Item& item, std::vector<std::string>& ids)
{
    ids.push_back(item.id);
    if (item.children) {
        for (const auto& child : *item.children)
            collectIDs(child, ids);
    }
}

// The folders of a collection for the Move To menu, depth first, never entering the moved item.
void addFolderPlaces(const std::vector<Item>& items, const Collection& owner, const std::string& movedID, bool own,
                     const std::optional<std::string>& parentID, int depth, std::vector<AppModel::MoveTarget>& places)
{
    for (const auto& item : items) {
        // Passing over the moved folder passes over its subfolders too, so a folder is never
        // offered a place inside itself. The check for a folder also guards the access to the
        // children below.
        if (!item.isFolder() || item.id == movedID)
            continue;
        // The last value is false for the folder the item is already in; that place is listed but
        // is not a real move.
        places.push_back(AppModel::MoveTarget {owner.id, item.id, item.name, depth, !(own && parentID == item.id)});
        addFolderPlaces(*item.children, owner, movedID, own, parentID, depth + 1, places);
    }
}

} // namespace

// Gives the reason a move is refused, or nothing. Nothing is also the answer when the collection
// or item can't be found, so callers look those up themselves.
std::optional<std::string> AppModel::moveProblem(const std::string& itemID, const std::string& collectionID,
                                                 const std::string& targetCollectionID) const
{
    // Read in place, here and below: a collection of thousands of requests copied for each
    // place of the menu would hold the window for seconds.
    const Collection* source = findCollection(*this, collectionID);
    if (!source)
        return std::nullopt;
    const Item* item = source->item(itemID);
    if (!item)
        return std::nullopt;
    if (item->unavailable)
        return item->unavailable->message;
    // Either side is enough to refuse: the move changes both collections.
    if (frozen->contains(collectionID) || frozen->contains(targetCollectionID))
        return KelvorPlatform::tr("This collection has a file both you and the disk changed. Choose which to keep first.");
    // The file formats matter only between collections; within one, nothing changes its format.
    if (collectionID == targetCollectionID)
        return std::nullopt;
    if (!space->files)
        return std::nullopt;
    const bool targetIsV3 = m_repository->isV3(targetCollectionID);
    // Past this check both sides are of the same kind, so the next one concerns moves between two
    // v2.1 files.
    if (m_repository->isV3(collectionID) != targetIsV3)
        return KelvorPlatform::tr("Requests can’t move between a Collection v2.1 file and a Collection v3 folder.");
    if (!targetIsV3 && holdsConnection(*item))
        return KelvorPlatform::tr("Collection v2.1 files in a code repository can’t hold connections. "
                                  "Add them to a Collection v3, in a team space or in Personal.");
    return std::nullopt;
}

std::vector<AppModel::MoveTarget> AppModel::moveTargets(const std::string& itemID, const std::string& collectionID) const
{
    const Collection* source = findCollection(*this, collectionID);
    if (!source)
        return {};
    const Item* item = source->item(itemID);
    if (!item || item->unavailable)
        return {};
    std::vector<MoveTarget> places;
    for (const auto& candidate : collections.get()) {
        // A collection that would refuse the item is left out along with all its folders.
        if (moveProblem(itemID, collectionID, candidate.id))
            continue;
        const bool own = candidate.id == collectionID;
        std::optional<std::string> parentID;
        if (own) {
            // The last enclosing folder is the direct parent. None means that the item stands at
            // the top of its collection.
            if (const auto parents = enclosingFolders(candidate.items, itemID); !parents.empty())
                parentID = parents.back()->id;
        }
        // The collection's own top level comes first, at depth 0. For a request in folder B inside
        // folder A, the list has the collection at 0 and A at 1, both true, then B at 2, false,
        // since the request is there already.
        places.push_back(MoveTarget {candidate.id, std::nullopt, candidate.name, 0, !(own && !parentID)});
        addFolderPlaces(candidate.items, candidate, itemID, own, parentID, 1, places);
    }
    return places;
}

// Asks moveProblem again, since things may have changed after the menu was built. A refusal is
// shown as an error, while an impossible place or a missing item ends the move quietly.
void AppModel::moveItem(const std::string& itemID, const std::string& collectionID, const std::string& targetCollectionID,
                        const std::optional<std::string>& folderID, const std::optional<std::string>& before)
{
    // Kept to the end of the method, so the work is marked as going on during the whole move.
    const auto busy = m_storeActivity.begin(StoreWork::moving);
    if (auto problem = moveProblem(itemID, collectionID, targetCollectionID)) {
        errorMessage.set(std::move(problem));
        return;
    }
    // Pointers into the model's collections: good until the first change below.
    const Collection* source = findCollection(*this, collectionID);
    const Collection* target = findCollection(*this, targetCollectionID);
    if (!source || !target)
        return;
    const Item* found = source->item(itemID);
    if (!found)
        return;
    const Collection::Place place {folderID, before};

    if (collectionID == targetCollectionID) {
        // Dropping an item where it already is changes nothing, so the collection isn't touched.
        if (!source->canPlace(itemID, place) || source->isItem(itemID, place))
            return;
        // Taking out and putting back happen in one change, so the collection is not left without
        // the item in between.
        changeCollection(collectionID, [&](Collection& c) {
            auto taken = c.remove(itemID);
            if (!taken)
                return false;
            // The order number belonged to the old place and would be wrong in the new one.
            taken->seq.reset();
            c.insert(std::move(*taken), place);
            return true;
        });
    } else {
        // Checked before the item is taken out; a refusal after that would lose it. No item id is
        // given, because the item isn't in this collection yet.
        if (!target->canPlace(std::nullopt, place))
            return;
        // These are the old ids, gathered while the item is still in place: the pointer to it
        // doesn't survive the removal, and the open tabs still go by these ids.
        std::vector<std::string> movedIDs;
        collectIDs(*found, movedIDs);
        // The item leaves its collection whole and enters the other as it is: a folder may hold
        // thousands of requests, too many to copy on this thread.
        std::optional<Item> taken;
        changeCollection(collectionID, [&](Collection& c) {
            taken = c.remove(itemID);
            return taken.has_value();
        });
        if (!taken)
            return;
        Item& moving = *taken;
        moving.seq.reset();
        std::map<std::string, std::string> map;
        // Fresh ids are given only in a space kept in files. Elsewhere the map stays empty and the
        // item keeps its ids.
        if (space->files)
            renewIDs(moving, map);
        // Told before the item enters the target, with the old item id and the map leading to the
        // new ones.
        m_repository->noteMove(itemID, collectionID, targetCollectionID, map);
        changeCollection(targetCollectionID, [&](Collection& c) { c.insert(std::move(moving), place); });

        // An id that isn't in the map stands for itself, so the code below works with or without
        // fresh ids.
        const auto mapped = [&](const std::string& id) {
            const auto entry = map.find(id);
            return entry == map.end() ? id : entry->second;
        };
        const auto moved = [&](const std::string& id) { return std::find(movedIDs.begin(), movedIDs.end(), id) != movedIDs.end(); };
        // Works from a copy of the list while the real one is modified. Entries are replaced and
        // none added or removed, so the indexes keep matching.
        const std::vector<Tab> open = tabs.get();
        for (std::size_t index = 0; index < open.size(); ++index) {
            const Tab& tab = open[index];
            if (tab.kind() == Tab::Kind::folder && tab.collectionID() == collectionID && moved(tab.key())) {
                const std::string newID = mapped(tab.key());
                const bool selected = selectedTabID.get() == tab.id();
                // A folder tab is made anew for its new collection and id. If it was selected, the
                // selection has to follow to the new tab id or it would point at a tab that is
                // gone.
                tabs.modify([&](std::vector<Tab>& list) { list[index] = Tab::folder(targetCollectionID, newID); });
                if (selected)
                    selectedTabID.set("folder-" + newID);
            } else if (const auto& item = tab.itemTab();
                       item && item->itemID().get() && item->collectionID().get() == collectionID && moved(*item->itemID().get())) {
                const std::string newID = mapped(*item->itemID().get());
                // An item tab is only pointed to its new home and not loaded again, so unsaved
                // edits stay.
                item->collectionID().set(targetCollectionID);
                item->itemID().set(newID);
            }
        }
        if (!map.empty()) {
            std::set<std::string> rows = expanded.get();
            for (const auto& [oldID, newID] : map) {
                // Only rows that were open are carried over: an open folder "a" that became "b"
                // stays open, and a closed one stays closed.
                if (rows.erase(oldID))
                    rows.insert(newID);
            }
            expanded.set(std::move(rows));
        }
    }

    // Opens the target collection, the folder and the folders around it, so that the moved item
    // can be seen in the tree. This happens for both kinds of move.
    std::set<std::string> rows = expanded.get();
    rows.insert(targetCollectionID);
    if (folderID) {
        rows.insert(*folderID);
        // Looked up again, because the changes above may have made the earlier pointers invalid.
        if (const Collection* landed = findCollection(*this, targetCollectionID)) {
            for (const Item* ancestor : enclosingFolders(landed->items, *folderID))
                rows.insert(ancestor->id);
        }
    }
    expanded.set(std::move(rows));
}

} // namespace KelvorTrevix
