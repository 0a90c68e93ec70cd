/*
 * Works out which copies, moves, removals, deletes and writes turn the files of a read collection
 * into those of its edited form, without changing the disk. planSave answers an unchanged
 * collection directly and otherwise runs SavePlanner once. The planner's stages have a fixed
 * order, as each reads what earlier ones left: index both trees by id, note vacated paths, name
 * the items, project the files through the moves, choose order keys, edit contents. Writes and
 * deletes are the difference between projected and edited files. The projection handles moves in
 * the same order as applying the plan, so both reach the same layout.
 */
#include <TrevixKit/v3/SavePlan.h>

#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/v3/EditedFile.h>
#include <TrevixKit/v3/FileEdit.h>
#include <TrevixKit/v3/MessagesWriter.h>
#include <TrevixKit/v3/Writing.h>
#include <platform/Text.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace TrevixKit::CollectionV3 {

namespace {

constexpr std::string_view requestNameSuffix = ".request.yaml";
constexpr std::string_view temporaryPrefix = ".kelvortrevix-";
constexpr std::string_view rootDefinition = ".resources/definition.yaml";

std::string join(std::string_view folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    std::string out;
    out.reserve(folder.size() + 1 + name.size());
    out.append(folder).append("/").append(name);
    return out;
}

std::string parentFolderOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string folded(std::string_view path)
{
    return KelvorPlatform::foldedKey(path);
}

bool sameName(const std::string& a, const std::string& b)
{
    return a == b || KelvorPlatform::textEqual(a, b);
}

// Every entry of `files` at `from` or below it, by the rest of its path after `from`.
template<typename Visit>
void eachUnder(const FolderFiles& files, const std::string& from, Visit visit)
{
    // The map is sorted, so everything starting with `from` forms one run. Siblings can sit inside
    // it: for "a/b", "a/b-1" comes before "a/b/c", as '-' sorts below '/'. They are passed over,
    // not taken as the end. `visit` must not erase entries, as the loop still holds an iterator.
    for (auto at = files.lower_bound(from); at != files.end() && at->first.starts_with(from); ++at) {
        const std::string_view rest = std::string_view(at->first).substr(from.size());
        if (rest.empty() || rest.front() == '/')
            visit(at->first, rest, at->second);
    }
}

// The item without what never counts as a change of the item itself: its children and its
// position.
Item comparable(const Item& item, bool emptyChildren)
{
    Item copy = emptyChildren ? item.withoutChildren() : item;
    copy.seq.reset();
    return copy;
}

// Equal apart from children and order.
bool sameContent(const Item& base, const Item& edited)
{
    if (!base.children && !edited.children && base.seq == edited.seq)
        return base == edited;
    // Both sides are stripped according to the base's kind, so an item that was no folder keeps
    // any children it has gained and compares as different.
    return comparable(base, base.children.has_value()) == comparable(edited, base.children.has_value());
}

// Ids and parents are views of the ids of the collections planned, which outlive the planner.
struct Placed {
    const Item* item = nullptr;
    std::string_view parent;
    const std::string* path = nullptr;   // a base item's last-read path, looked up once
};

// What naming settled for an edited item.
struct Assigned {
    const std::string* path = nullptr;   // its path after the save
    bool stayed = false;                 // kept its place (a folder or the top level)
    bool relocated = false;              // named anew
};

std::size_t countItems(const std::vector<Item>& items)
{
    std::size_t count = items.size();
    for (const auto& item : items)
        if (item.children)
            count += countItems(*item.children);
    return count;
}

class SavePlanner {
public:
    explicit SavePlanner(const SaveInputs& inputs) : m_in(inputs) {}

    // Runs once per planner, since the result, the files and the paths are moved out at the end.
    SavePlan plan()
    {
        m_baseItems.reserve(countItems(m_in.base.items));
        const std::size_t editedCount = countItems(m_in.edited.items);
        m_editedItems.reserve(editedCount);
        m_assignedItems.reserve(editedCount);
        index(m_in.base.items, m_in.base.id, m_baseItems);
        for (const auto& [id, path] : m_in.basePaths) {
            if (const auto placed = m_baseItems.find(id); placed != m_baseItems.end())
                placed->second.path = &path;
        }
        index(m_in.edited.items, m_in.edited.id, m_editedItems);
        // The map holds one entry per id, so fewer entries than items means that some id occurs
        // twice.
        m_repeatedIDs = m_editedItems.size() != editedCount;
        m_pathSlots.reserve(m_editedItems.size());
        vacate();
        static const std::string top;
        // The top level has an old folder, the empty path, which makes isTaken look at what is on
        // disk there. No value would mean a new folder with no old files.
        assignNames(m_in.edited.items, m_in.edited.id, top, std::optional<std::string>(""));
        // P0: the files as they are once copies, moves and removals are done; without any, the
        // files given (no copy of them).
        FolderFiles moved;
        const bool movesAnything = !m_result.copies.empty() || !m_result.moves.empty() || !m_result.removals.empty();
        if (movesAnything)
            moved = m_result.projectedFiles(m_in.files);
        m_projected = movesAnything ? &moved : &m_in.files;
        std::unordered_map<std::string, double> keys;
        orderKeys(m_in.edited.items, m_in.edited.id, *m_projected, keys);
        m_files = *m_projected;
        writeItems(m_in.edited.items, keys);
        writeCollectionDefinition();
        // An edit that ends in the same bytes is dropped here, and an erased path counts as a
        // delete only if it was there after the moves.
        for (const auto& path : m_touched) {
            const auto now = m_files.find(path);
            const auto old = m_projected->find(path);
            if (now != m_files.end()) {
                if (old == m_projected->end() || old->second != now->second)
                    m_result.writes[path] = now->second;
            } else if (old != m_projected->end()) {
                m_result.deletes.push_back(path);
            }
        }
        m_result.files = std::move(m_files);
        // The paths by id, in order (each at the end of the map: no search).
        std::vector<std::pair<std::string_view, std::string*>> slots;
        slots.reserve(m_pathSlots.size());
        for (auto& [id, path] : m_pathSlots)
            slots.emplace_back(id, &path);
        std::sort(slots.begin(), slots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [id, path] : slots)
            m_result.paths.emplace_hint(m_result.paths.end(), id, std::move(*path));
        return std::move(m_result);
    }

private:
    // Depth first, an item before its children; an id met twice keeps its last place.
    static void index(const std::vector<Item>& items, std::string_view parent, std::unordered_map<std::string_view, Placed>& into)
    {
        for (const auto& item : items) {
            into[item.id] = {&item, parent};
            if (item.children)
                index(*item.children, item.id, into);
        }
    }

    const Placed* baseItem(std::string_view id) const
    {
        const auto found = m_baseItems.find(id);
        return found == m_baseItems.end() ? nullptr : &found->second;
    }
    const std::string* basePath(const std::string& id) const
    {
        const auto found = m_in.basePaths.find(id);
        return found == m_in.basePaths.end() ? nullptr : &found->second;
    }
    const std::string* sourceOfCopy(const std::string& id) const
    {
        const auto found = m_in.copies.find(id);
        return found == m_in.copies.end() ? nullptr : &found->second;
    }
    bool exists(const std::string& path) const { return m_in.exists && m_in.exists(path); }

    // ---- Vacated paths and removals

    void vacate()
    {
        // An item whose parent and name are unchanged keeps its path. Others free theirs, and the
        // folded path goes into m_vacated so that isTaken doesn't count the old file as in the
        // way. Renaming "Get" to "Fetch" thus frees Get.request.yaml for a new request called
        // "Get".
        for (const auto& [id, placed] : m_baseItems) {
            const std::string* path = placed.path;
            if (!path)
                continue;
            const auto edited = m_editedItems.find(id);
            if (edited != m_editedItems.end() && edited->second.parent == placed.parent
                && sameName(edited->second.item->name, placed.item->name))
                continue;
            const bool isRequest = !placed.item->children;
            m_vacated.insert(folded(*path));
            if (isRequest)
                m_vacated.insert(folded(resourcesFolder(*path)));
            // Only the top of a removed subtree is listed, as its contents go along with it. If
            // folder A with request x is dropped, A's parent is still there and A is listed, while
            // x's parent is gone and x is skipped. A child that went elsewhere is still in the
            // edited tree, so assignNames plans a move for it.
            if (edited == m_editedItems.end()
                && (placed.parent == m_in.base.id || m_editedItems.contains(placed.parent))) {
                m_result.removals.push_back(*path);
                if (isRequest && exists(resourcesFolder(*path)))
                    m_result.removals.push_back(resourcesFolder(*path));
            }
        }
        // The map's iteration order is unspecified, so sorting makes the plan repeatable.
        std::sort(m_result.removals.begin(), m_result.removals.end());
    }

    // ---- Names

    // The last component of a path (a view of it).
    static std::string_view lastOf(const std::string& path)
    {
        const auto slash = path.rfind('/');
        return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    }

    // A view of the base path's last component.
    std::optional<std::string_view> keptName(const Item& item, std::string_view parent) const
    {
        // Takes the name from disk rather than deriving it again: an item called "Login" but
        // stored as "Login-1" keeps its suffix even if "Login" has become free.
        if (const Placed* base = baseItem(item.id); base && base->parent == parent && sameName(base->item->name, item.name)) {
            if (base->path)
                return lastOf(*base->path);
        }
        if (m_in.copies.empty())
            return std::nullopt;
        const std::string* source = sourceOfCopy(item.id);
        const Placed* sourceItem = source ? baseItem(*source) : nullptr;
        const std::string* parentSource = sourceOfCopy(std::string(parent));
        // A child copied along with its folder keeps the name of its source. The folder's copy
        // already brings its file, so assignNames plans no copy of its own for it.
        if (sourceItem && parentSource && *parentSource == sourceItem->parent && sameName(sourceItem->item->name, item.name)) {
            if (sourceItem->path)
                return lastOf(*sourceItem->path);
        }
        return std::nullopt;
    }

    // Stores folded forms, so isTaken also finds a name that merely folds alike. A request claims
    // its resources folder too, because that is named after it.
    void claim(const std::string& path, bool isRequest)
    {
        m_assigned.insert(folded(path));
        if (isRequest)
            m_assigned.insert(folded(resourcesFolder(path)));
    }

    void claimPending()
    {
        for (const auto& pending : m_pendingClaims)
            claim(pending.joined ? *pending.joined : join(*pending.folder, pending.name), pending.isRequest);
        m_pendingClaims.clear();
    }

    // A name is in the way if this save has already claimed it, or if something on disk in the
    // folder's old place has it and isn't being vacated. The second test covers files that no item
    // stands for: they travel with the folder, and a new name must not land on them.
    bool isTaken(const std::string& candidate, bool isFolder, std::string_view folder, const std::optional<std::string>& oldFolder) const
    {
        std::vector<std::string> names;
        if (isFolder) {
            names.push_back(candidate);
        } else {
            names.push_back(candidate + std::string(requestNameSuffix));
            // A request needs both its file and its resources folder free: "Get" is refused while
            // an unrelated ".resources/Get.resources" is there, even without a Get.request.yaml.
            names.push_back(".resources/" + candidate + ".resources");
        }
        for (const auto& name : names) {
            if (m_assigned.contains(folded(join(folder, name))))
                return true;
            if (oldFolder) {
                const std::string old = join(*oldFolder, name);
                if (exists(old) && !m_vacated.contains(folded(old)))
                    return true;
            }
        }
        return false;
    }

    // `folder` is the parent's path slot (or an empty text that outlives the planning).
    void assignNames(const std::vector<Item>& items, std::string_view parent, const std::string& folder,
                     const std::optional<std::string>& oldFolder)
    {
        // Kept names are views of base paths; new ones live in `fresh`.
        std::vector<std::optional<std::string_view>> names(items.size());
        // Sized up front because `names` holds views into these strings; growing the vector would
        // move them and leave the views dangling.
        std::vector<std::string> fresh(items.size());
        // Kept names go first, so a new item early in the list can't take the file name of an
        // existing sibling after it.
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            if (const auto name = keptName(item, parent)) {
                m_assignedItems[&item].stayed = true;
                if (m_repeatedIDs)
                    m_pendingClaims.push_back({nullptr, {}, !item.children, join(folder, *name)});
                else
                    m_pendingClaims.push_back({&folder, *name, !item.children, std::nullopt});
                names[i] = name;
            }
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (names[i])
                continue;
            const Item& item = items[i];
            const bool isFolder = item.children.has_value();
            const Placed* base = baseItem(item.id);
            // An item renamed in place gets a new file name but still counts as having stayed, so
            // orderKeys reads its current key.
            if (base && base->parent == parent)
                m_assignedItems[&item].stayed = true;
            claimPending();
            std::string stem = safeName(item.name);
            // A hidden folder isn't read, nor is a file named like a save's temporary names.
            if ((isFolder && stem.starts_with(".")) || KelvorPlatform::lowercased(stem).starts_with(temporaryPrefix))
                stem[0] = '-';
            std::string candidate = stem;
            // Tries "Login", "Login-1", "Login-2" and so on until a name is free; claiming the
            // result below makes the next sibling of that name count further.
            for (int counter = 1; isTaken(candidate, isFolder, folder, oldFolder); ++counter)
                candidate = stem + "-" + std::to_string(counter);
            const std::string name = isFolder ? candidate : candidate + std::string(requestNameSuffix);
            const std::string path = join(folder, name);
            // What is written must read back as this item.
            if (!readsAsItem(path, isFolder))
                throw WriteError::readsBack({"file name " + path});
            claim(path, !isFolder);
            m_assignedItems[&item].relocated = true;
            fresh[i] = name;
            names[i] = fresh[i];

            const std::string* old = base ? base->path : nullptr;
            // A move runs from the path as last read to the final path. Children that keep their
            // names need none, as the folder's move carries them. A child renamed along with its
            // folder gets its own, such as A/x to B/y, and movesAndRemovals puts that deeper entry
            // first.
            if (old) {
                if (*old != path) {
                    m_result.moves.push_back({*old, path});
                    if (!isFolder && exists(resourcesFolder(*old)))
                        m_result.moves.push_back({resourcesFolder(*old), resourcesFolder(path)});
                }
            } else if (const std::string* source = sourceOfCopy(item.id)) {
                if (const std::string* sourcePath = basePath(*source)) {
                    m_result.copies.push_back({*sourcePath, path});
                    if (!isFolder && exists(resourcesFolder(*sourcePath)))
                        m_result.copies.push_back({resourcesFolder(*sourcePath), resourcesFolder(path)});
                }
            }
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            // The reference stays valid through the recursion, as inserting into an unordered_map
            // never moves its elements. Pending claims and m_assignedItems rely on that.
            const std::string& path = m_pathSlots[item.id] = join(folder, *names[i]);
            m_assignedItems[&item].path = &path;
            if (!item.children)
                continue;
            // Where the children's files were before the save; for a copied folder, at its source.
            // It stays without a value for a new folder, as nothing on disk can be in the way
            // there.
            std::optional<std::string> childrenOldFolder;
            if (const Placed* base = baseItem(item.id)) {
                if (base->path)
                    childrenOldFolder = *base->path;
            } else if (const std::string* source = sourceOfCopy(item.id)) {
                if (const std::string* sourcePath = basePath(*source))
                    childrenOldFolder = *sourcePath;
            }
            assignNames(*item.children, item.id, path, childrenOldFolder);
        }
    }

    // ---- Order keys

    std::optional<double> currentKey(const Item& item, const FolderFiles& projected) const
    {
        // There is no key when the file is missing, doesn't parse, or holds no finite number under
        // "order". A folder's key is in its definition file, a request's in the request file
        // itself.
        const auto assigned = m_assignedItems.find(&item);
        if (assigned == m_assignedItems.end() || !assigned->second.path)
            return std::nullopt;
        const std::string& path = *assigned->second.path;
        const auto file = projected.find(item.children ? definitionPath(path) : path);
        if (file == projected.end())
            return std::nullopt;
        const auto parsed = YAML::parse(file->second);
        if (!parsed)
            return std::nullopt;
        const auto key = (*parsed.yaml)["order"].doubleValue();
        if (!key || !std::isfinite(*key))
            return std::nullopt;
        return key;
    }

    void orderKeys(const std::vector<Item>& items, const std::string& parent, const FolderFiles& projected,
                   std::unordered_map<std::string, double>& keys) const
    {
        // Picks the base order to compare with. For a copied folder that is the order of its
        // source, and the children are mapped to their sources' ids, so an untouched copy counts
        // as in order and gets no new keys.
        const std::string* parentSource = sourceOfCopy(parent);
        const std::string& reference = parentSource ? *parentSource : parent;
        std::optional<std::vector<std::string_view>> baseList;
        if (reference == m_in.base.id) {
            baseList.emplace();
            for (const auto& item : m_in.base.items)
                baseList->push_back(item.id);
        } else if (const Placed* base = baseItem(reference); base && base->item->children) {
            baseList.emplace();
            for (const auto& child : *base->item->children)
                baseList->push_back(child.id);
        }
        std::vector<std::string_view> editedList;
        editedList.reserve(items.size());
        for (const auto& item : items) {
            const std::string* source = parentSource ? sourceOfCopy(item.id) : nullptr;
            editedList.push_back(source ? *source : item.id);
        }

        // The same ids in the same sequence need no new keys. A new folder has no base list, so
        // its children are given keys here.
        if (!baseList || *baseList != editedList) {
            std::vector<const Item*> entries;
            std::vector<std::optional<double>> old;
            std::vector<std::string> names;
            for (const auto& item : items) {
                std::optional<double> key;
                if (const auto assigned = m_assignedItems.find(&item); assigned != m_assignedItems.end() && assigned->second.stayed) {
                    key = currentKey(item, projected);
                    if (!key)
                        continue;   // keeps whatever its file says
                }
                entries.push_back(&item);
                old.push_back(key);
                names.push_back(item.name);
            }
            // Keys that already rise are kept and fillOrders supplies the others, so moving one
            // item among many needn't change the files of its siblings.
            const auto filled = fillOrders(keptOrderKeys(old, names), true);
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (!old[i] || *old[i] != filled[i])
                    keys[entries[i]->id] = filled[i];
        }
        for (const auto& item : items)
            if (item.children)
                orderKeys(*item.children, item.id, projected, keys);
    }

    // ---- File contents

    void setFile(const std::string& path, std::string bytes)
    {
        m_touched.insert(path);
        m_files[path] = std::move(bytes);
    }

    // A change without bytes means the path is to be deleted. It is marked as touched either way,
    // since plan compares only touched paths.
    void merge(ChangeMap changes)
    {
        for (auto& [path, bytes] : changes) {
            if (bytes) {
                setFile(path, std::move(*bytes));
            } else {
                m_touched.insert(path);
                m_files.erase(path);
            }
        }
    }

    // The base item the item was last read as, or the one it copies.
    const Placed* sourceItem(const Item& item) const
    {
        if (const Placed* base = baseItem(item.id))
            return base;
        if (const std::string* source = sourceOfCopy(item.id))
            return baseItem(*source);
        return nullptr;
    }

    const std::string& fileOrDefault(const std::string& path) const
    {
        const auto found = m_files.find(path);
        return found == m_files.end() ? defaultDefinition() : found->second;
    }

    void writeItems(const std::vector<Item>& items, const std::unordered_map<std::string, double>& keys)
    {
        for (const auto& item : items) {
            // Looked up by the item's address, so two items sharing an id each find their own
            // record; at() throws if an item was never named.
            const std::string& path = *m_assignedItems.at(&item).path;
            const auto key = keys.empty() ? keys.end() : keys.find(item.id);
            const std::optional<double> order = key == keys.end() ? std::nullopt : std::optional<double>(key->second);
            if (item.children) {
                writeFolder(item, path, order);
                writeItems(*item.children, keys);
            } else {
                writeRequest(item, path, order);
            }
        }
    }

    bool dueForEditing(const Item& item, const Item& source) const
    {
        const auto assigned = m_assignedItems.find(&item);
        return (assigned != m_assignedItems.end() && assigned->second.relocated) || m_in.copies.contains(item.id)
            || !sameContent(source, item);
    }

    // With no source the definition is made whole; otherwise the one already there is edited, or
    // the default if there is none. The name handed on comes from the final path, so it is
    // "Login-1" where an item called "Login" had to take a suffix.
    void writeFolder(const Item& item, const std::string& path, std::optional<double> order)
    {
        const std::string definition = definitionPath(path);
        const std::string name = SpaceLayout::lastComponent(path);
        const Placed* source = sourceItem(item);
        if (!source) {
            setFile(definition, newFolderDefinition(item, name, order.value_or(1000)));
            return;
        }
        if (dueForEditing(item, *source->item)) {
            if (auto bytes = editedFolderDefinition(item, fileOrDefault(definition), name))
                setFile(definition, std::move(*bytes));
        }
        // Reads the definition again, so the order goes on top of the edit just stored.
        if (order)
            setFile(definition, settingOrder(fileOrDefault(definition), *order));
    }

    // Edits the file that the moves or copies brought to `path`, and builds a new one only if no
    // file is there or the item has no last-read path.
    void writeRequest(const Item& item, const std::string& path, std::optional<double> order)
    {
        const Placed* source = sourceItem(item);
        const std::string* oldPath = source ? source->path : nullptr;
        if (oldPath && m_files.contains(path)) {
            if (!item.unavailable) {
                // Links are redone before the edit, because relinkingResources recognises them by
                // the old path and editRequestFile then works on the result.
                if (*oldPath != path)
                    setFile(path, relinkingResources(m_files.at(path), *oldPath, path));
                if (dueForEditing(item, *source->item))
                    merge(editRequestFile(item, path, m_files));
            }
            // An unavailable request keeps its contents, yet it can still be given a new position.
            if (order) {
                if (const auto file = m_files.find(path); file != m_files.end())
                    setFile(path, settingOrder(file->second, *order));
            }
            return;
        }
        if (item.unavailable)
            return;
        merge(newRequestFile(item, path, m_files, order.value_or(1000)));
    }

    void writeCollectionDefinition()
    {
        const Collection& base = m_in.base;
        const Collection& edited = m_in.edited;
        // A missing description equals an empty one, so that difference alone writes nothing.
        // Items aren't compared, as writeItems deals with their files.
        const bool changed = base.name != edited.name || base.description.value_or("") != edited.description.value_or("")
                          || base.auth != edited.auth || base.events != edited.events || base.variables != edited.variables;
        if (!changed)
            return;
        const std::string path(rootDefinition);
        if (auto bytes = editedCollectionDefinition(edited, fileOrDefault(path), m_in.folderName))
            setFile(path, std::move(*bytes));
    }

    const SaveInputs& m_in;
    std::unordered_map<std::string_view, Placed> m_baseItems;
    std::unordered_map<std::string_view, Placed> m_editedItems;
    SavePlan m_result;
    std::unordered_set<std::string> m_vacated;
    std::unordered_set<std::string> m_assigned;
    std::unordered_map<const Item*, Assigned> m_assignedItems;
    // The path of each id (an id met twice: the path it was given last, seen by both items);
    // they become the plan's paths at the end.
    std::unordered_map<std::string_view, std::string> m_pathSlots;
    bool m_repeatedIDs = false;
    FolderFiles m_files;
    const FolderFiles* m_projected = nullptr;
    std::set<std::string> m_touched;
    // Claims of kept names wait until a new name is chosen: a save that names nothing anew
    // never folds a path. The path is joined when claimed: from the folder's slot and a view of
    // the base path's name; joined at once when ids repeat, since a slot may then change.
    struct PendingClaim {
        const std::string* folder = nullptr;
        std::string_view name;
        bool isRequest = false;
        std::optional<std::string> joined;
    };
    std::vector<PendingClaim> m_pendingClaims;
};

} // namespace

// ---- SavePlan

bool SavePlan::isEmpty() const
{
    return copies.empty() && removals.empty() && moves.empty() && deletes.empty() && writes.empty();
}

// Lists moves and removals together, deepest source first, so an item leaving a folder is out
// before the folder itself is moved or removed. An entry without `to` is a removal. applyStaged
// and projectedFiles both rely on this order.
std::vector<SavePlan::MoveOrRemoval> SavePlan::movesAndRemovals() const
{
    std::vector<MoveOrRemoval> entries;
    entries.reserve(moves.size() + removals.size());
    for (const auto& move : moves)
        entries.push_back({move.from, move.to});
    for (const auto& removal : removals)
        entries.push_back({removal, std::nullopt});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MoveOrRemoval& a, const MoveOrRemoval& b) { return depth(a.from) > depth(b.from); });
    return entries;
}

FolderFiles SavePlan::projectedFiles(const FolderFiles& input) const
{
    FolderFiles result = input;
    if (copies.empty() && moves.empty() && removals.empty())
        return result;
    // Additions are held back until everything has been taken out, so a swap works: with a to b
    // and b to a, both leave first and neither overwrites the other.
    std::vector<std::pair<std::string, std::string>> additions;
    for (const auto& copy : copies)
        eachUnder(input, copy.from, [&](const std::string&, std::string_view rest, const std::string& bytes) {
            additions.emplace_back(copy.to + std::string(rest), bytes);
        });
    for (const auto& entry : movesAndRemovals()) {
        // Walks `result`, not the input, so a file that left with a deeper entry isn't taken again
        // with its folder. The paths are gathered first, since erasing during the walk would
        // invalidate its iterator.
        std::vector<std::string> taken;
        eachUnder(result, entry.from, [&](const std::string& path, std::string_view rest, const std::string& bytes) {
            taken.push_back(path);
            if (entry.to)
                additions.emplace_back(*entry.to + std::string(rest), bytes);
        });
        for (const auto& path : taken)
            result.erase(path);
    }
    for (auto& [path, bytes] : additions)
        result[path] = std::move(bytes);
    return result;
}

namespace {

// The paths of an unchanged collection: each item's last-read path, when every item has one and
// each lies in its parent's. None otherwise, and the full planning decides.
std::optional<std::map<std::string, std::string>> unchangedPaths(const SaveInputs& inputs)
{
    std::size_t count = 0;
    std::vector<std::pair<const std::vector<Item>*, std::string_view>> pending {{&inputs.edited.items, std::string_view()}};
    while (!pending.empty()) {
        const auto [items, folder] = pending.back();
        pending.pop_back();
        for (const auto& item : *items) {
            const auto found = inputs.basePaths.find(item.id);
            if (found == inputs.basePaths.end())
                return std::nullopt;
            const std::string_view path = found->second;
            // What is left after the folder and its slash: "Auth/Login.request.yaml" in "Auth"
            // leaves "Login.request.yaml". An empty rest, or one with another slash, isn't a
            // direct child. The test for an empty rest has to come first, as it also ensures that
            // path[folder.size()] is in range.
            const std::string_view name = folder.empty() ? path : path.substr(std::min(path.size(), folder.size() + 1));
            if (name.empty() || name.find('/') != std::string_view::npos
                || (!folder.empty() && (!path.starts_with(folder) || path[folder.size()] != '/')))
                return std::nullopt;
            ++count;
            if (item.children)
                pending.emplace_back(&*item.children, path);
        }
    }
    // Fewer items than paths means that some path belongs to no item, and returning them all would
    // carry that stale id into the plan.
    if (count != inputs.basePaths.size())
        return std::nullopt;
    return inputs.basePaths;
}

} // namespace

SavePlan planSave(const SaveInputs& inputs)
{
    // Nothing changed: no file to touch, and no need to plan one by one.
    if (inputs.copies.empty() && inputs.base == inputs.edited) {
        if (auto paths = unchangedPaths(inputs)) {
            SavePlan plan;
            plan.files = inputs.files;
            plan.paths = std::move(*paths);
            plan.unchanged = true;
            return plan;
        }
    }
    return SavePlanner(inputs).plan();
}

const std::string& defaultDefinition()
{
    static const std::string bytes = "$kind: collection\n";
    return bytes;
}

// Finds the longest run, not necessarily adjacent, in which the keys rise, and keeps only those.
// length[i] is the longest run ending at i, and predecessor[i] the entry before it. For 3000,
// 1000, 2000 the lengths are 1, 1, 2, so the result is none, 1000, 2000 and only the first item
// needs a key. Missing keys are passed over. The time grows with the square of the count.
std::vector<std::optional<double>> keptOrderKeys(const std::vector<std::optional<double>>& keys, const std::vector<std::string>& names)
{
    const std::size_t count = keys.size();
    std::vector<std::size_t> length(count, 0);
    std::vector<std::optional<std::size_t>> predecessor(count);
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < count; ++i) {
        if (!keys[i])
            continue;
        length[i] = 1;
        for (std::size_t j = 0; j < i; ++j) {
            if (!keys[j])
                continue;
            // Equal keys follow one another only if file-browser order puts the earlier item's
            // name first; past the end of `names` they never do.
            const bool follows = *keys[i] > *keys[j]
                              || (*keys[i] == *keys[j] && j < names.size() && i < names.size()
                                  && KelvorPlatform::fileBrowserLess(names[j], names[i]));
            if (follows && length[j] + 1 > length[i]) {
                length[i] = length[j] + 1;
                predecessor[i] = j;
            }
        }
        if (!best || length[i] > length[*best])
            best = i;
    }
    std::vector<std::optional<double>> kept(count);
    for (std::optional<std::size_t> at = best; at; at = predecessor[*at])
        kept[*at] = keys[*at];
    return kept;
}

// Sets "order" in the YAML text; if `finished` gives no result, the data comes back as it was. The
// file's kind selects the key order passed along, with http-request for a file that names none.
std::string settingOrder(const std::string& data, double order)
{
    const EditedFile file {data};
    const YAMLTree& tree = file.patch.tree();
    const auto kind = file.yaml["$kind"].string();
    const bool isDefinition = kind && *kind == "collection";
    const YAMLTree changed = tree.setting("order", yamlValue(JSONValue(order), tree["order"]),
                                         keyOrder(isDefinition ? "definition" : kind.value_or("http-request")));
    return file.finished(changed, order).value_or(data);
}

// Points "messages" and "examples" at the resources folder of the new name. Going from
// Auth/Get.request.yaml to Auth/Fetch.request.yaml turns "./.resources/Get.resources/messages"
// into "./.resources/Fetch.resources/messages", with the leading "./" kept. Data that isn't a
// mapping or has nothing to relink comes back unchanged.
std::string relinkingResources(const std::string& data, std::string_view oldPath, std::string_view newPath)
{
    const EditedFile file {data};
    if (!file.yaml.isMapping())
        return data;
    const std::string oldFolder = parentFolderOf(oldPath);
    std::string stem = SpaceLayout::lastComponent(newPath);
    if (stem.ends_with(requestNameSuffix))
        stem.resize(stem.size() - requestNameSuffix.size());
    const auto kind = file.yaml["$kind"].string();
    YAMLTree tree = file.patch.tree();
    std::vector<std::pair<std::string, std::string>> remembered;
    for (const std::string key : {"messages", "examples"}) {
        const YAML value = file.yaml[key];
        if (!value.isScalar())
            continue;
        const auto text = value.string();
        if (!text || text->empty())
            continue;
        // Only a link to the request's own old resources folder is changed; one that leads
        // elsewhere stays as it is. The text is relative to the request's folder, so it is joined
        // with that before comparing.
        if (normalizedPath(oldFolder.empty() ? *text : oldFolder + "/" + *text) != resourcesFolder(oldPath) + "/" + key)
            continue;
        std::string relinked = (text->starts_with("./") ? "./" : "") + std::string(".resources/") + stem + ".resources/" + key;
        if (relinked == *text)
            continue;
        tree.set(key, YAMLTree::str(relinked), keyOrder(kind.value_or("http-request")));
        remembered.emplace_back(key, std::move(relinked));
    }
    if (remembered.empty())
        return data;
    // Lists each link that doesn't read back as written; a missing key counts as differing, as it
    // never equals a set value.
    const auto check = [&remembered](const YAML& root) {
        std::vector<std::string> differing;
        for (const auto& [key, value] : remembered)
            if (root[key].string() != std::optional<std::string>(value))
                differing.push_back(key);
        return differing;
    };
    return file.finished(tree, check).value_or(data);
}

// Counts non-empty components, so extra slashes don't matter: "a//b/" has depth 2 and an empty
// path 0.
std::size_t depth(std::string_view path)
{
    std::size_t count = 0;
    for (std::size_t start = 0; start <= path.size();) {
        const auto slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            ++count;
        start = slash + 1;
    }
    return count;
}

} // namespace TrevixKit::CollectionV3
