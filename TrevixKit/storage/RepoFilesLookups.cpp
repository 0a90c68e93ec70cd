// Repository lookups for git (which item a path of a Collection v3 folder belongs to, renames,
// owners of ids), items carried between collections, and one unit taken back from disk.
#include <TrevixKit/storage/RepoFiles.h>

#include <platform/Files.h>

#include <unordered_map>

namespace fs = std::filesystem;

namespace TrevixKit {

namespace {

// True just for paths strictly below the folder: "apis/shop/a" is below "apis/shop", while
// "apis/shop" itself and "apis/shop2/a" are not. The size test comes first so that reading the
// character after the prefix stays in range.
bool startsWithFolder(std::string_view path, std::string_view folder)
{
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// The id for a path that has no known item. The NUL keeps folder and item path apart in the key,
// since no path can hold one: folder "a/b" with item "c" can't give the same key as folder "a"
// with item "b/c".
std::string defaultV3ItemID(const std::string& folder, const std::string& itemPath)
{
    std::string key = "v3:" + folder;
    key.push_back('\0');
    key += itemPath;
    return SpaceLayout::stableID(key);
}

} // namespace

// Finds the unit each path belongs to, judged from the last read and not from the files
// themselves, so it also works for a path that git reports as deleted. A path outside the chosen
// folders, or in a folder without a read collection, gets no entry; callers must expect missing
// keys.
std::map<std::string, WorkspaceFiles::FileUnit> RepoFiles::units(const std::vector<std::string>& paths)
{
    using FileUnit = WorkspaceFiles::FileUnit;
    readOnDemand();
    std::vector<std::string> folders;
    for (const auto& path : m_chosen) {
        if (isFolderPath(path))
            folders.push_back(path);
    }
    // Filled by tableOf the first time a folder is needed, so a long list of changes in one
    // collection walks its items once.
    std::unordered_map<std::string, StringMap> tables;   // folder -> item path -> id
    const auto tableOf = [&](const std::string& folder, const Known& known) -> const StringMap& {
        auto [table, added] = tables.try_emplace(folder);
        if (added) {
            for (const auto& [id, path] : known.itemPaths) {
                const Item* item = Item::find(id, known.collection->items);
                // A folder's key ends in a slash, the form Owner uses for folders, so that a
                // path's payload can be looked up as it is.
                table->second[item && item->isFolder() ? path + "/" : path] = id;
            }
        }
        return table->second;
    };

    std::map<std::string, FileUnit> result;
    for (const auto& path : paths) {
        // The first chosen folder that holds the path wins.
        const auto folder = std::find_if(folders.begin(), folders.end(), [&](const std::string& f) { return startsWithFolder(path, f); });
        if (folder == folders.end()) {
            result.erase(path);
            continue;
        }
        const auto known = m_known.find(*folder);
        if (known == m_known.end() || !known->second.folder || !known->second.collection) {
            result.erase(path);
            continue;
        }
        const std::string& collectionID = known->second.collection->id;
        // The extra 1 skips the slash that startsWithFolder() has checked:
        // "apis/shop/Users/Get.request.yaml" in "apis/shop" becomes "Users/Get.request.yaml".
        const CollectionV3::Owner owner(std::string_view(path).substr(folder->size() + 1));
        FileUnit unit;
        unit.collectionID = collectionID;
        switch (owner.kind()) {
        case CollectionV3::Owner::Kind::collection:
            unit.kind = FileUnit::Kind::collection;
            unit.id = collectionID;
            break;
        case CollectionV3::Owner::Kind::other:
            unit.kind = FileUnit::Kind::other;
            // Such a file belongs to no item, so its full path serves as the id and keeps it apart
            // from other files of this kind.
            unit.id = path;
            break;
        case CollectionV3::Owner::Kind::folder:
        case CollectionV3::Owner::Kind::request: {
            unit.kind = owner.kind() == CollectionV3::Owner::Kind::folder ? FileUnit::Kind::folder : FileUnit::Kind::request;
            const std::string& itemPath = owner.payload();
            const StringMap& table = tableOf(*folder, known->second);
            // The order matters: an item there now wins, then the id an item had when it was at
            // this path, and last an id made from the path. The second step is what gives the old
            // path of a moved item the same id as its new one.
            if (const auto id = table.find(itemPath); id != table.end()) {
                unit.id = id->second;
            } else if (const auto former = m_formerPaths.find(*folder);
                       former != m_formerPaths.end() && former->second.contains(itemPath)) {
                unit.id = former->second.at(itemPath);
            } else {
                unit.id = defaultV3ItemID(*folder, itemPath);
            }
            break;
        }
        }
        result.insert_or_assign(path, std::move(unit));
    }
    return result;
}

// Pairs added with deleted files, as new path to old path. Two files count as one renamed item
// when units() gives them the same id; the contents are not compared.
RepoFiles::StringMap RepoFiles::renamedFiles(const std::vector<GitChange>& changes)
{
    std::vector<std::string> paths;
    paths.reserve(changes.size());
    for (const auto& change : changes)
        paths.push_back(change.path);
    const auto placed = units(paths);
    struct Group {
        std::vector<std::string> added;
        std::vector<std::string> deleted;
    };
    std::map<std::string, Group> groups;
    std::vector<std::string> order;
    for (const auto& change : changes) {
        const auto unit = placed.find(change.path);
        if (unit == placed.end())
            continue;
        using Kind = WorkspaceFiles::FileUnit::Kind;
        // Files of the collection itself and files without an item stay plain additions and
        // deletions.
        if (unit->second.kind != Kind::folder && unit->second.kind != Kind::request)
            continue;
        // A change of another kind still opens a group, but its empty lists fail the count below.
        auto [group, added] = groups.try_emplace(unit->second.id);
        if (change.kind == GitChange::Kind::added)
            group->second.added.push_back(change.path);
        else if (change.kind == GitChange::Kind::deleted)
            group->second.deleted.push_back(change.path);
    }
    StringMap result;
    for (const auto& [id, group] : groups) {
        // Item files are picked out first, so that a request's resource files don't disturb the
        // count.
        const auto itemFiles = [](const std::vector<std::string>& list) {
            std::vector<std::string> files;
            for (const auto& path : list) {
                if (CollectionV3::isItemFile(path))
                    files.push_back(path);
            }
            return files;
        };
        const auto added = itemFiles(group.added);
        const auto deleted = itemFiles(group.deleted);
        // With two added files for one deleted, or none at all, the pair would be a guess, so the
        // group is left alone.
        if (added.size() != 1 || deleted.size() != 1)
            continue;
        result[added.front()] = deleted.front();
        if (!added.front().ends_with(".request.yaml"))
            continue;
        // Resource files follow their request. If the new prefix is "B/" and the old one "A/", an
        // added "B/x" is looked up as "A/x". The closing slash keeps out sibling folders whose
        // names merely start the same way.
        const std::string oldPrefix = CollectionV3::resourcesFolder(deleted.front()) + "/";
        const std::string newPrefix = CollectionV3::resourcesFolder(added.front()) + "/";
        for (const auto& path : group.added) {
            if (!path.starts_with(newPrefix))
                continue;
            const std::string old = oldPrefix + path.substr(newPrefix.size());
            // Without a deleted counterpart the resource file is new and stays a plain addition.
            if (std::find(group.deleted.begin(), group.deleted.end(), old) != group.deleted.end())
                result[path] = old;
        }
    }
    return result;
}

// Finds the chosen folder that holds an id, and the place in it. Works from the last read and
// returns nothing for an id of a collection kept in a single file.
std::optional<std::pair<std::string, CollectionV3::Owner>> RepoFiles::v3Owner(std::string_view id) const
{
    for (const auto& folder : m_chosen) {
        if (!isFolderPath(folder))
            continue;
        const auto known = m_known.find(folder);
        if (known == m_known.end() || !known->second.collection)
            continue;
        const Collection& collection = *known->second.collection;
        // The collection's own id is tested first because itemPaths is searched for items.
        if (collection.id == id)
            return std::pair {folder, CollectionV3::Owner::collection()};
        const auto path = known->second.itemPaths.find(std::string(id));
        if (path == known->second.itemPaths.end())
            continue;
        const Item* item = Item::find(id, collection.items);
        if (item && item->children && !item->children->empty())
            return std::pair {folder, CollectionV3::Owner::folder(path->second + "/")};
        return std::pair {folder, CollectionV3::Owner::request(path->second)};
    }
    return std::nullopt;
}

// Goes by the chosen paths alone; the folder need not exist on disk or have been read.
bool RepoFiles::hasV3Folder() const
{
    return std::any_of(m_chosen.begin(), m_chosen.end(), [](const std::string& path) { return isFolderPath(path); });
}

// ---- Moved items

void RepoFiles::carryMovedItem(const std::string& itemID, std::string_view from, const StringMap& newIDs)
{
    // An item missing from newIDs keeps its id, so an empty map means a move without new ids.
    const auto renamed = newIDs.find(itemID);
    const std::string newID = renamed == newIDs.end() ? itemID : renamed->second;
    const auto renamePaths = [&](StringMap& paths) {
        StringMap result;
        for (auto& [key, value] : renamingKeys(paths, newIDs))
            result[std::move(key)] = std::move(value);
        paths = std::move(result);
    };
    // An item moved again before its carry is used up keeps that carry, with ids and key brought
    // up to date, instead of getting a new one from the collection it passed through. Extracting
    // first removes the old key, which also works when both ids are the same.
    if (auto carry = m_carries.extract(itemID)) {
        carry.mapped().base = carry.mapped().base.mappingItemIDs(newIDs);
        m_carries.insert_or_assign(newID, std::move(carry.mapped()));
        return;
    }
    if (auto carry = m_v3Carries.extract(itemID)) {
        if (!newIDs.empty()) {
            carry.mapped().item = carry.mapped().item.mappingIDs(newIDs);
            renamePaths(carry.mapped().paths);
        }
        m_v3Carries.insert_or_assign(newID, std::move(carry.mapped()));
        return;
    }
    // From here on the carry is made from what the last read saw of the source. If that collection
    // or the item isn't known there, nothing is carried.
    const auto folderPath = m_paths.find(std::string(from));
    if (folderPath == m_paths.end())
        return;
    const auto known = m_known.find(folderPath->second);
    if (known == m_known.end() || !known->second.collection)
        return;
    const Item* item = Item::find(itemID, known->second.collection->items);
    if (!item)
        return;
    // For a collection in a single file the carry holds the whole file's text and its whole
    // collection, not just the item.
    if (!m_v3.contains(std::string(from))) {
        m_carries.insert_or_assign(newID, Carry {known->second.disk, known->second.collection->mappingItemIDs(newIDs)});
        return;
    }
    if (!known->second.folder)
        return;
    const auto itemPath = known->second.itemPaths.find(itemID);
    if (itemPath == known->second.itemPaths.end())
        return;
    const std::string& path = itemPath->second;
    // A request's resources lie in a folder apart from its file, while a folder item has
    // everything at or below its own path and needs no second place.
    const std::optional<std::string> resources = item->isFolder() ? std::nullopt : std::optional(CollectionV3::resourcesFolder(path));
    const auto idList = Item::ids({*item});
    const std::set<std::string> ids(idList.begin(), idList.end());

    V3Carry carry;
    carry.item = *item;
    carry.files = filesUnder(*known->second.folder, path, resources);
    // Files added on disk since the last read (a message saved by another tool) go along too;
    // what the last read saw wins.
    const std::string below = item->isFolder() ? path : *resources;
    const std::string onDisk = folderPath->second + "/" + below;
    // The same check as in diskSnapshot(): a path that leads out of the space through a link is
    // not read.
    if (KelvorPlatform::isInside(m_root, onDisk)) {
        // readFolder() names files relative to the folder it reads, so the item's part is put
        // back: "Get.request.yaml" under "Users" becomes "Users/Get.request.yaml".
        for (auto& [relative, bytes] : readFolder(m_root / onDisk))
            carry.files.try_emplace(below + "/" + relative, std::move(bytes));
    }
    // Narrows the collection's paths to the moved item and what it contains.
    for (const auto& [id, itemFile] : known->second.itemPaths) {
        if (ids.contains(id))
            carry.paths[id] = itemFile;
    }
    // The folder the item lay in: "Users/Admin/Get.request.yaml" gives "Users/Admin", and an item
    // at the top gives an empty string.
    const auto slash = path.rfind('/');
    carry.dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    // New ids come last, because the loop over itemPaths compares with the old ones.
    if (!newIDs.empty()) {
        carry.item = carry.item.mappingIDs(newIDs);
        renamePaths(carry.paths);
    }
    m_v3Carries.insert_or_assign(newID, std::move(carry));
}

// Reads what it can: a file that fails or is over the size limit is left out, and a folder that
// can't be opened gives an empty result. Callers can't tell these cases from files that aren't
// there.
CollectionV3::FolderFiles RepoFiles::readFolder(const fs::path& folder)
{
    CollectionV3::FolderFiles result;
    try {
        const KelvorPlatform::FolderTree tree(folder);
        tree.walk(
            [&](const KelvorPlatform::FolderTree::Entry& entry) {
                if (entry.type == KelvorPlatform::FolderTree::Entry::Type::folder)
                    return true;
                if (entry.type != KelvorPlatform::FolderTree::Entry::Type::file)
                    return false;
                // Caught per file, so that one unreadable file doesn't end the walk.
                try {
                    result[entry.relative] = tree.readFile(entry.relative, WorkspaceFiles::maxFileBytes);
                } catch (const KelvorPlatform::Error&) {
                }
                return false;
            },
            [](const std::string&, const KelvorPlatform::FileError&) {});
    } catch (const KelvorPlatform::Error&) {
    }
    return result;
}

// Copies the entries at or below either path, keeping their full paths as keys. Equality counts as
// well, since a request's path is itself a file.
CollectionV3::FolderFiles RepoFiles::filesUnder(const CollectionV3::FolderFiles& files, std::string_view a,
                                                const std::optional<std::string>& b)
{
    const auto atOrBelow = [](std::string_view path, std::string_view folder) {
        return path == folder || startsWithFolder(path, folder);
    };
    CollectionV3::FolderFiles result;
    for (const auto& [path, bytes] : files) {
        if (atOrBelow(path, a) || (b && atOrBelow(path, *b)))
            result.emplace(path, bytes);
    }
    return result;
}

// Returns a copy of the collection with one unit as it is on disk; neither argument changes.
Collection RepoFiles::revertingUnit(std::string_view unitID, const Collection& collection, const Collection& disk)
{
    Collection result = collection;
    // Takes back the collection's own fields and leaves its items as they are, since those are
    // units of their own.
    if (unitID == collection.id) {
        result.name = disk.name;
        result.description = disk.description;
        result.auth = disk.auth;
        result.events = disk.events;
        result.variables = disk.variables;
        return result;
    }
    // A unit the disk doesn't have was added since, so taking it back means removing it.
    const Item* fromDisk = Item::find(unitID, disk.items);
    if (!fromDisk) {
        result.remove(unitID);
        return result;
    }
    if (Item::replace(unitID, result.items, *fromDisk))
        return result;
    // The item is gone from the collection, so it goes back under the folder that encloses it on
    // disk, or at the top if none does.
    const std::vector<Item> enclosing = disk.path(unitID);
    result.insert(*fromDisk, enclosing.empty() ? std::nullopt : std::optional(enclosing.back().id));
    return result;
}

} // namespace TrevixKit
