// Rereading a team space after changes on disk: the change test, the three-way join of each
// collection (by units) and environment with the application's versions, and putting a
// collection back together from merged units in the sibling order of the side that reordered.
#include <TrevixKit/storage/RepoFiles.h>

#include <TrevixKit/v3/EnvironmentV3.h>

#include <algorithm>
#include <unordered_set>

namespace TrevixKit {

namespace {

// Two environments count as equal when their names match and their rows are equal once normalized.
// Id and scope are not compared, so callers pair the two by id beforehand.
bool sameRows(const VariableEnvironment& a, const VariableEnvironment& b)
{
    return a.name == b.name && EnvironmentV3::normalizedRows(a.values) == EnvironmentV3::normalizedRows(b.values);
}

// Copies the version and clears the seq values in the copy, so two versions that differ just in
// seq compare equal and the caller's collection stays as it was. An empty input stays empty.
std::optional<Collection> withoutSeq(const std::optional<Collection>& collection)
{
    if (!collection)
        return std::nullopt;
    Collection copy = *collection;
    Item::clearSeq(copy.items);
    return copy;
}

// An absent version and one whose units can't be built both come out as an empty map, so the merge
// sees that side as holding no units instead of the reload failing.
UnitMap reloadUnitsOf(const std::optional<Collection>& collection)
{
    if (!collection)
        return {};
    try {
        return SpaceLayout::units(*collection);
    } catch (const KelvorPlatform::Error&) {
        return {};
    }
}

// The pointer leads into `values`, so it holds only while that vector is neither changed nor
// destroyed. With duplicate ids the first one wins; nullptr means no match.
template<typename T>
const T* firstWithID(const std::vector<T>& values, const std::string& id)
{
    const auto found = std::find_if(values.begin(), values.end(), [&](const T& value) { return value.id == id; });
    return found == values.end() ? nullptr : &*found;
}

} // namespace

// Returns nullopt when the disk still matches what is remembered and `force` is off. Otherwise it
// gathers the bases, reads the snapshot, joins what the disk holds with the application's
// versions, and finally decides about the application's entries that no longer have a counterpart
// on disk.
std::optional<RepoFiles::Reloaded> RepoFiles::reload(const std::vector<Collection>& collections,
                                                     const std::vector<VariableEnvironment>& environments,
                                                     const std::optional<VariableEnvironment>& globals, bool force)
{
    readOnDemand();
    const Snapshot snapshot = diskSnapshot(false);   // a save of this process may be under way

    // Equal counts plus every snapshot path being known prove that both sets of paths are the
    // same, so no search in the other direction is needed. An added, removed or renamed file makes
    // this false and skips the content comparison.
    bool samePaths = snapshot.size() == m_known.size();
    for (auto entry = snapshot.begin(); samePaths && entry != snapshot.end(); ++entry)
        samePaths = m_known.contains(entry->first);
    if (samePaths && !force) {
        bool changed = false;
        for (const auto& [path, onDisk] : snapshot) {
            const Known& known = m_known.at(path);
            // A remembered folder must still be a folder with the same files and the same unread
            // entries; a remembered file must still be a file with the same bytes. A path that
            // turned from one into the other therefore counts as changed. The `at` above can't
            // throw, because samePaths has shown each path to be known.
            changed = known.folder ? onDisk.kind != OnDisk::Kind::folder || onDisk.folder.files != *known.folder
                                         || onDisk.unread() != known.unread
                                   : onDisk.kind != OnDisk::Kind::file || onDisk.file != known.disk;
            if (changed)
                break;
        }
        if (!changed)
            return std::nullopt;
    }

    // The bases are copied out before read() runs, because m_known is consulted afterwards for the
    // new state. They are the versions last read or saved, against which both sides' edits are
    // measured.
    std::map<std::string, Collection> baseCollections;
    std::map<std::string, VariableEnvironment> baseEnvironments;
    for (const auto& [path, known] : m_known) {
        if (known.collection)
            baseCollections.emplace(known.collection->id, *known.collection);
        if (known.environment)
            baseEnvironments.emplace(known.environment->id, *known.environment);
    }
    // Globals still among the known files win over the copy kept from an earlier reload in which
    // their file was gone. The emplace below then puts that copy among the bases, and does nothing
    // if the id is there already. Globals that come back are thus joined against their old base.
    std::optional<VariableEnvironment> globalsBase = m_goneGlobals;
    for (const auto& [id, environment] : baseEnvironments) {
        if (environment.scope == "globals")
            globalsBase = environment;
    }
    if (globalsBase)
        baseEnvironments.emplace(globalsBase->id, *globalsBase);
    // Ids that had a file before this reload, including files known by id alone. The last two
    // loops use this to tell an entry whose file vanished from one that exists only in the
    // application so far.
    std::set<std::string> wereOnDisk;
    for (const auto& [id, path] : m_paths)
        wereOnDisk.insert(id);
    for (const auto& [path, id] : m_fileIDs)
        wereOnDisk.insert(id);

    Reloaded result;
    result.parsed = read(snapshot, baseCollections);
    const auto globalsFile = globalsPath();
    const bool globalsGone = globalsFile && !m_known.contains(*globalsFile);
    // Keeps the last known globals for as long as the globals file has a path but no entry in
    // m_known. Several reloads may pass this way, since globalsBase starts from the kept copy.
    // Once the file is back, the copy is dropped.
    m_goneGlobals = globalsGone ? globalsBase : std::nullopt;
    std::set<std::string> nowOnDisk;

    for (const auto& theirs : result.parsed.collections) {
        const Collection* mine = firstWithID(collections, theirs.id);
        const auto base = baseCollections.find(theirs.id);
        // An id without a base was unknown before, and an id without `mine` is absent from the
        // application; both go into the join as empty versions.
        auto [joined, conflicts] = mergeReloaded(base == baseCollections.end() ? std::nullopt : std::optional<Collection>(base->second),
                                                 mine ? std::optional<Collection>(*mine) : std::nullopt, theirs);
        for (auto& conflict : conflicts)
            result.conflicts.push_back({theirs.id, std::move(conflict.unitID), std::move(conflict.name), conflict.deletedOnDisk});
        // A join that ends without a collection unit gives no value. Its id then stays out of
        // nowOnDisk, and the loop over the application's collections below decides whether the
        // application's version survives.
        if (joined) {
            nowOnDisk.insert(joined->id);
            result.collections.push_back(std::move(*joined));
        }
    }
    for (const auto& theirs : result.parsed.environments) {
        const VariableEnvironment* mine = firstWithID(environments, theirs.id);
        VariableEnvironment joined = mergeReloadedEnvironment(theirs, mine ? std::optional(*mine) : std::nullopt,
                                                              baseEnvironments, result.conflicts);
        nowOnDisk.insert(joined.id);
        result.environments.push_back(std::move(joined));
    }
    if (result.parsed.globals)
        result.globals = mergeReloadedEnvironment(*result.parsed.globals, globals, baseEnvironments, result.conflicts);

    // A file that vanished or became unreadable takes its collection or environment along,
    // unless the application holds edits of it: those stay, as a conflict with the deletion.
    for (const auto& mine : collections) {
        if (nowOnDisk.contains(mine.id))
            continue;
        // Created in the application and not saved yet: its absence from the disk is no deletion,
        // so it stays without a conflict.
        if (!wereOnDisk.contains(mine.id)) {
            result.collections.push_back(mine);
            continue;
        }
        const auto base = baseCollections.find(mine.id);
        // An unedited collection is dropped along with its file. Seq is cleared on both sides, so
        // a changed seq alone doesn't hold a deleted collection back. The conflict names the
        // collection itself as the unit.
        if (base != baseCollections.end() && withoutSeq(mine) != withoutSeq(base->second)) {
            result.collections.push_back(mine);
            result.conflicts.push_back({mine.id, mine.id, mine.name, true});
        }
    }
    for (const auto& mine : environments) {
        if (nowOnDisk.contains(mine.id))
            continue;
        if (!wereOnDisk.contains(mine.id)) {
            result.environments.push_back(mine);
            continue;
        }
        const auto base = baseEnvironments.find(mine.id);
        // Secret values that the base doesn't hold are blanked first. If the file had an empty
        // secret and the application has "abc", the row becomes empty again and is no edit, so the
        // environment goes with its file. A changed plain value keeps it, with a conflict.
        if (base != baseEnvironments.end() && !sameRows(keepingSecretValues(mine, base->second), base->second)) {
            result.environments.push_back(mine);
            result.conflicts.push_back({std::nullopt, mine.id, mine.name, true});
        }
    }
    return result;
}

// Joins one collection by units: the three versions lose their seq values, are split into units,
// merged, and put together again by collection(). Any of the three may be empty.
std::pair<std::optional<Collection>, std::vector<SpaceLayout::Conflict>>
RepoFiles::mergeReloaded(const std::optional<Collection>& base, const std::optional<Collection>& mine,
                         const std::optional<Collection>& theirs)
{
    const auto baseClean = withoutSeq(base);
    const auto mineClean = withoutSeq(mine);
    const auto theirsClean = withoutSeq(theirs);
    auto [merged, conflicts] = SpaceLayout::merge(reloadUnitsOf(baseClean), reloadUnitsOf(mineClean), reloadUnitsOf(theirsClean));
    // The versions belong to one collection, so the first one present supplies the id under which
    // the merged collection unit is looked up. With none present there is nothing to put together.
    const std::optional<Collection>& source = mineClean ? mineClean : theirsClean ? theirsClean : baseClean;
    if (!source)
        return {std::nullopt, std::move(conflicts)};
    return {collection(merged, source->id, baseClean, mineClean, theirsClean), std::move(conflicts)};
}

// Joins an environment as a whole, not row by row. Without a version in the application or without
// a base, the disk wins; if just one side changed, that side wins; if both did, the application's
// version stays and a conflict is recorded.
VariableEnvironment RepoFiles::mergeReloadedEnvironment(const VariableEnvironment& theirs,
                                                        const std::optional<VariableEnvironment>& mine,
                                                        const std::map<std::string, VariableEnvironment>& bases,
                                                        std::vector<DiskConflict>& conflicts)
{
    const auto base = bases.find(theirs.id);
    if (!mine || base == bases.end())
        return theirs;
    // The base goes through the same blanking as `mine`, because duplicate keys can blank a row of
    // the base too. With secret rows k=1 and k=2 the last one is the reference, so both copies
    // become k="" and k=2, and an unedited environment still compares equal.
    if (sameRows(keepingSecretValues(*mine, base->second), keepingSecretValues(base->second, base->second)))
        return theirs;
    if (sameRows(theirs, base->second))
        return *mine;
    // The first field is the collection id, which an environment doesn't have; the final false
    // says that the disk changed it and didn't delete it.
    conflicts.push_back({std::nullopt, theirs.id, mine->name, false});
    return *mine;
}

// Blanks a secret's value unless the reference has a secret row with the same key and value. The
// reference is searched from the end, so its last row for a key decides. If it holds token=a, then
// token=a stays and token=b becomes empty; other row types pass unchanged.
VariableEnvironment RepoFiles::keepingSecretValues(VariableEnvironment environment, const VariableEnvironment& reference)
{
    for (auto& row : environment.values) {
        if (row.type != "secret")
            continue;
        const auto match = std::find_if(reference.values.rbegin(), reference.values.rend(), [&](const KeyValue& other) {
            return other.key == row.key && other.type == "secret";
        });
        if (match == reference.values.rend() || match->value != row.value)
            row.value.clear();
    }
    return environment;
}

// ---- Putting a collection together from merged units

namespace {

// Rebuilds the item tree from the flat units. children() settles the order under one parent and
// place() turns an id into an item, calling children() again for folders. An id is placed at most
// once over the object's life, so the order in which collection() makes its calls decides where a
// unit lands.
class Assembly {
public:
    Assembly(const UnitMap& units, const std::optional<Collection>& base, const std::optional<Collection>& mine,
             const std::optional<Collection>& theirs)
        : m_units(units), m_base(base), m_mine(mine), m_theirs(theirs)
    {
        if (base) {
            for (auto& id : Item::ids(base->items))
                m_baseIDs.insert(std::move(id));
        }
        // Children are grouped by the parent the merge gave them, which may differ from the parent
        // in any single version. Units without a parent fall under the empty string and are picked
        // up later as orphans.
        for (const auto& [id, unit] : units) {
            if (unit.kind != Unit::Kind::collection)
                m_groups[unit.parentID.value_or(std::string())].push_back(id);
        }
    }

    // Orders the merged children of one parent: first the leading side's order, then the other
    // side's additions beside their neighbours, then whatever neither side lists here. Ids that
    // the merge deleted or moved elsewhere are filtered out through isPresent.
    std::vector<Item> children(const std::string& parent)
    {
        std::vector<std::string> present;
        if (const auto group = m_groups.find(parent); group != m_groups.end()) {
            for (const auto& id : group->second) {
                if (!m_leftOut.contains(id))
                    present.push_back(id);
            }
        }
        const std::unordered_set<std::string> isPresent(present.begin(), present.end());
        const auto mine = childIDs(m_mine, parent);
        const auto theirs = childIDs(m_theirs, parent);
        const auto base = childIDs(m_base, parent);

        std::vector<std::string> list;
        std::unordered_set<std::string> listed;
        const auto indexOf = [&](const std::string& id) {
            return static_cast<std::size_t>(std::find(list.begin(), list.end(), id) - list.begin());
        };
        // Right after the nearest id before `index` in `side` that is already listed, else the front.
        const auto afterNeighbour = [&](const std::vector<std::string>& side, std::size_t index) -> std::size_t {
            // The decrement happens inside the test, so the unsigned counter never wraps: for
            // index 2 it looks at 1, then 0, then stops.
            for (std::size_t before = index; before-- > 0;) {
                if (listed.contains(side[before]))
                    return indexOf(side[before]) + 1;
            }
            return 0;
        };
        const auto insert = [&](std::size_t at, const std::string& id) {
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), id);
            listed.insert(id);
        };
        // The disk's order leads only when it moved siblings and the application didn't. If both
        // reordered, or there is no base, the application's order leads.
        const bool theirsReordered = m_base && sameOrder(mine, base) && !sameOrder(theirs, base);
        const auto& first = theirsReordered ? theirs : mine;
        const auto& second = theirsReordered ? mine : theirs;
        for (const auto& id : first) {
            if (isPresent.contains(id) && listed.insert(id).second)
                list.push_back(id);
        }
        const std::unordered_set<std::string> theirsHere(theirs.begin(), theirs.end());
        for (std::size_t index = 0; index < second.size(); ++index) {
            const std::string& id = second[index];
            if (!isPresent.contains(id) || listed.contains(id))
                continue;
            // With base A B, mine A X B and theirs A Y B, the list starts as A X B. Y finds its
            // neighbour A and gets position 1, then steps past X, which only mine added, and stops
            // at B: A X Y B. An id inserted here becomes a neighbour for the next, so a run of
            // additions keeps its order.
            std::size_t at = afterNeighbour(second, index);
            if (!theirsReordered) {
                // Past what mine added behind the neighbour: ids neither the base nor theirs knows here.
                while (at < list.size() && !m_baseIDs.contains(list[at]) && !theirsHere.contains(list[at]))
                    ++at;
            }
            insert(at, id);
        }
        std::vector<std::string> rest;
        for (const auto& id : present) {
            if (!listed.contains(id))
                rest.push_back(id);
        }
        // Merged children that neither side lists under this parent have no position to follow, so
        // sorting by id gives the same result on each reload.
        std::sort(rest.begin(), rest.end());
        list.insert(list.end(), rest.begin(), rest.end());

        std::vector<Item> result;
        for (const auto& id : list) {
            if (auto item = place(id))
                result.push_back(std::move(*item));
        }
        return result;
    }

    // Gives nothing for an id that was placed before or has no item. The id is marked before the
    // descent into its children, which ends the recursion when folders contain one another.
    std::optional<Item> place(const std::string& id)
    {
        if (!m_placed.insert(id).second)
            return std::nullopt;
        const auto unit = m_units.find(id);
        if (unit == m_units.end() || !unit->second.item)
            return std::nullopt;
        Item item = *unit->second.item;
        // A folder's children come from the merged units, never from the copy stored in its item;
        // a folder left without any gets an empty list.
        if (unit->second.kind == Unit::Kind::folder)
            item.children = children(id);
        return item;
    }

    void markPlaced(const std::string& id) { m_placed.insert(id); }
    bool isPlaced(const std::string& id) const { return m_placed.contains(id); }
    // Ids no children list takes in.
    void leaveOut(const std::set<std::string>& ids) { m_leftOut = ids; }

private:
    // The direct children of `parent` in one version, in their order there. A missing version, an
    // unknown parent or an item without children gives an empty list, which sameOrder() treats as
    // not reordered.
    static std::vector<std::string> childIDs(const std::optional<Collection>& version, const std::string& parent)
    {
        std::vector<std::string> result;
        if (!version)
            return result;
        const std::vector<Item>* items = nullptr;
        if (parent == version->id) {
            items = &version->items;
        } else if (const Item* item = Item::find(parent, version->items); item && item->children) {
            items = &*item->children;
        }
        if (items) {
            for (const auto& item : *items)
                result.push_back(item.id);
        }
        return result;
    }

    // Compares the order of the shared ids only, so additions and deletions are no reordering: A B
    // C against A X C agrees on A C, while A B C against C A does not.
    static bool sameOrder(const std::vector<std::string>& a, const std::vector<std::string>& b)
    {
        const std::unordered_set<std::string> inA(a.begin(), a.end());
        const std::unordered_set<std::string> inB(b.begin(), b.end());
        std::vector<std::string> commonA;
        std::vector<std::string> commonB;
        for (const auto& id : a) {
            if (inB.contains(id))
                commonA.push_back(id);
        }
        for (const auto& id : b) {
            if (inA.contains(id))
                commonB.push_back(id);
        }
        return commonA == commonB;
    }

    // The units and the three versions are held by reference and must outlive the object.
    const UnitMap& m_units;
    const std::optional<Collection>& m_base;
    const std::optional<Collection>& m_mine;
    const std::optional<Collection>& m_theirs;
    std::unordered_set<std::string> m_baseIDs;
    std::unordered_map<std::string, std::vector<std::string>> m_groups;
    std::unordered_set<std::string> m_placed;
    std::set<std::string> m_leftOut;
};

} // namespace

// Builds the tree in three passes: from the collection downwards, then units whose parent is gone,
// then parent cycles. Without a collection unit under `id` there is no collection to return.
std::optional<Collection> RepoFiles::collection(const UnitMap& units, std::string_view id, const std::optional<Collection>& base,
                                                const std::optional<Collection>& mine, const std::optional<Collection>& theirs)
{
    const std::string collectionID(id);
    const auto own = units.find(collectionID);
    if (own == units.end() || !own->second.collection)
        return std::nullopt;
    Assembly assembly(units, base, mine, theirs);
    assembly.markPlaced(collectionID);
    std::vector<Item> items = assembly.children(collectionID);
    // Units whose parent is gone go to the top level, in id order.
    for (const auto& [unitID, unit] : units) {
        if (unit.kind == Unit::Kind::collection || assembly.isPlaced(unitID))
            continue;
        // A unit whose parent still exists is passed over, since placing it here would lift it out
        // of that parent. Placing an orphaned folder brings its contents along.
        if (units.contains(unit.parentID.value_or(std::string())))
            continue;
        if (auto item = assembly.place(unitID))
            items.push_back(std::move(*item));
    }
    // Units in a parent cycle are reached by neither walk: each goes to the top level, in id
    // order, rather than being lost; what they hold stays inside them.
    std::set<std::string> cycle;
    for (const auto& [unitID, unit] : units) {
        if (unit.kind == Unit::Kind::collection || assembly.isPlaced(unitID))
            continue;
        std::set<std::string> seen;
        // Climbs the parents until it meets the unit itself, a gone parent or an id seen before.
        // With A in B, B in A and C in A, the climbs from A and B return to their start, so both
        // are in the cycle. The climb from C meets A twice and stops, so C isn't, and it lands
        // inside A.
        for (auto parent = unit.parentID; parent && seen.insert(*parent).second;) {
            if (*parent == unitID) {
                cycle.insert(unitID);
                break;
            }
            const auto next = units.find(*parent);
            if (next == units.end())
                break;
            parent = next->second.parentID;
        }
    }
    // This must come before the placing: otherwise placing A would take B in as its child, and B
    // would no longer reach the top level.
    assembly.leaveOut(cycle);
    for (const auto& unitID : cycle) {
        if (auto item = assembly.place(unitID))
            items.push_back(std::move(*item));
    }
    Collection result = *own->second.collection;
    result.items = std::move(items);
    return result;
}

} // namespace TrevixKit
