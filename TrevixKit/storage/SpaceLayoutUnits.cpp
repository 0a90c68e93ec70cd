// A collection as units: splitting, putting together and the three-way merge.
#include <TrevixKit/storage/SpaceLayout.h>

#include <platform/Text.h>

#include <algorithm>
#include <tuple>

namespace TrevixKit {

// Splits a collection into a flat map of units by id, builds the collection back from such a map,
// compares versions of items and settings, and merges three maps. Splitting turns the item tree
// into parent ids; Assembler groups the units by those ids, sorts siblings and nests them again.
// The merge works on the maps alone, taking one whole version per id. Unit::name(), used by the
// sort and the conflict list, refers into the unit itself, or to one shared empty string when it
// has neither item nor collection.
const std::string& Unit::name() const
{
    static const std::string none;
    if (item)
        return item->name;
    if (collection)
        return collection->name;
    return none;
}

namespace SpaceLayout {

namespace {

void addItems(const std::vector<Item>& items, const std::string& parentID, UnitMap& result)
{
    for (const Item& item : items) {
        Unit unit;
        unit.kind = item.children ? Unit::Kind::folder : Unit::Kind::request;
        unit.id = item.id;
        unit.parentID = parentID;
        unit.item = item.withoutChildren();
        unit.data = unit.item->spaceFileData();
        // A repeated id keeps the later unit, with folders visited before their children and
        // siblings in list order.
        result.insert_or_assign(item.id, std::move(unit));
        if (item.children)
            addItems(*item.children, item.id, result);
    }
}

// Order number (none counts as 0), then name as a file manager shows it, then id.
bool unitLess(const Unit* a, const Unit* b)
{
    // An item without a number ties with one numbered 0 and the name decides. If neither name
    // sorts before the other, the id does, so units of one map get the same order however they
    // were grouped.
    const std::int64_t seqA = a->item && a->item->seq ? *a->item->seq : 0;
    const std::int64_t seqB = b->item && b->item->seq ? *b->item->seq : 0;
    if (seqA != seqB)
        return seqA < seqB;
    const std::string& nameA = a->name();
    const std::string& nameB = b->name();
    if (KelvorPlatform::fileBrowserLess(nameA, nameB))
        return true;
    if (KelvorPlatform::fileBrowserLess(nameB, nameA))
        return false;
    return a->id < b->id;
}

// Holds pointers into the unit map given to the constructor, so that map must outlive it
// unchanged. The set of placed ids is shared by all calls, so a unit appears at most once in the
// result.
class Assembler {
public:
    explicit Assembler(const UnitMap& units)
    {
        for (const auto& [id, unit] : units) {
            if (unit.kind != Unit::Kind::collection)
                m_groups[unit.parentID.value_or(std::string())].push_back(&unit);
        }
        for (auto& [parent, group] : m_groups)
            std::sort(group.begin(), group.end(), unitLess);
    }

    std::vector<Item> children(const std::string& parentID)
    {
        std::vector<Item> result;
        const auto group = m_groups.find(parentID);
        if (group == m_groups.end())
            return result;
        result.reserve(group->second.size());
        for (const Unit* unit : group->second) {
            if (auto item = place(*unit))
                result.push_back(std::move(*item));
        }
        return result;
    }

    std::optional<Item> place(const Unit& unit)
    {
        // The id is recorded before the children are built: a folder reached again through its own
        // descendants is refused here instead of recursing without end.
        if (!m_placed.insert(unit.id).second || !unit.item)
            return std::nullopt;
        Item item = *unit.item;
        if (unit.kind == Unit::Kind::folder)
            item.children = children(unit.id);
        return item;
    }

    void markPlaced(const std::string& id) { m_placed.insert(id); }
    bool isPlaced(const std::string& id) const { return m_placed.contains(id); }

private:
    std::unordered_map<std::string, std::vector<const Unit*>> m_groups;
    std::unordered_set<std::string> m_placed;
};

} // namespace

UnitMap units(const Collection& collection)
{
    UnitMap result;
    Unit settings;
    settings.kind = Unit::Kind::collection;
    settings.id = collection.id;
    // The collection's own members, without copying its items.
    Collection& own = settings.collection.emplace(collection.name, std::vector<Item>(), collection.id);
    std::tie(own.description, own.auth, own.events, own.variables) =
        std::tie(collection.description, collection.auth, collection.events, collection.variables);
    settings.data = CollectionSettings {own}.spaceFileData();
    result.insert_or_assign(collection.id, std::move(settings));
    addItems(collection.items, collection.id, result);
    return result;
}

std::optional<Collection> collection(const UnitMap& units, std::string_view id)
{
    const auto settings = units.find(std::string(id));
    if (settings == units.end() || !settings->second.collection)
        return std::nullopt;
    Assembler assembler(units);
    assembler.markPlaced(settings->first);
    Collection result = *settings->second.collection;
    result.items = assembler.children(settings->first);

    // Units whose parent is missing from the map join the top level; those under a unit
    // that was never reached (another collection's folder, a cycle) are left out.
    std::vector<const Unit*> orphans;
    for (const auto& [unitID, unit] : units) {
        if (unit.kind == Unit::Kind::collection || assembler.isPlaced(unitID))
            continue;
        if (!unit.parentID || !units.contains(*unit.parentID))
            orphans.push_back(&unit);
    }
    std::sort(orphans.begin(), orphans.end(), unitLess);
    // Placing an orphan folder brings its children with it. With a request r in a folder f whose
    // parent x is absent, f is an orphan but r is not, as f is in the map; r arrives through f.
    for (const Unit* orphan : orphans) {
        if (auto item = assembler.place(*orphan))
            result.items.push_back(std::move(*item));
    }
    return result;
}

bool sameContent(const Item& a, const Item& b)
{
    // Bytes that cannot be made count as different, so a failed encoding is taken for a change.
    try {
        return a.withoutChildren().spaceFileData() == b.withoutChildren().spaceFileData();
    } catch (const KelvorPlatform::Error&) {
        return false;
    }
}

bool sameContentIgnoringOrder(const Item& a, const Item& b)
{
    Item first = a.withoutChildren();
    Item second = b.withoutChildren();
    first.seq.reset();
    second.seq.reset();
    return sameContent(first, second);
}

Collection withoutItems(const Collection& collection)
{
    Collection own;
    own.id = collection.id;
    own.name = collection.name;
    own.description = collection.description;
    own.auth = collection.auth;
    own.events = collection.events;
    own.variables = collection.variables;
    return own;
}

bool unchangedSettings(const Collection& before, const Collection& after)
{
    Collection first = withoutItems(before);
    Collection second = withoutItems(after);
    if (!(first == second))
        return false;
    try {
        return CollectionSettings {std::move(first)}.spaceFileData() == CollectionSettings {std::move(second)}.spaceFileData();
    } catch (const KelvorPlatform::Error&) {
        return false;
    }
}

bool unchangedOwnFields(const Item& before, const Item& after)
{
    const Item first = before.withoutChildren();
    const Item second = after.withoutChildren();
    return first == second && sameContent(first, second);
}

// For each id, a side equal to base yields to the other, deletion included: if mine still equals
// base and theirs has no such unit, it goes. If both sides changed it alike, that version is
// taken; if they differ, mine stays and a conflict is listed. If mine deleted what theirs edited,
// the edited unit returns without a conflict.
std::pair<UnitMap, std::vector<Conflict>> merge(const UnitMap& base, const UnitMap& mine, const UnitMap& theirs)
{
    auto find = [](const UnitMap& map, const std::string& id) -> const Unit* {
        const auto found = map.find(id);
        return found == map.end() ? nullptr : &found->second;
    };
    auto same = [](const Unit* a, const Unit* b) { return a == nullptr || b == nullptr ? a == b : a->sameAs(*b); };

    std::unordered_set<std::string> ids;
    for (const UnitMap* map : {&base, &mine, &theirs}) {
        for (const auto& [id, unit] : *map)
            ids.insert(id);
    }
    UnitMap merged;
    std::vector<Conflict> conflicts;
    for (const std::string& id : ids) {
        const Unit* b = find(base, id);
        const Unit* m = find(mine, id);
        const Unit* t = find(theirs, id);
        const Unit* chosen = nullptr;
        if (same(b, m))
            chosen = t;
        else if (same(b, t))
            chosen = m;
        else if (m && same(m, t))
            chosen = m;
        else if (m) {
            chosen = m;
            conflicts.push_back({id, m->name(), t == nullptr});
        } else
            chosen = t;
        if (chosen)
            merged.emplace(id, *chosen);
    }

    // The collection's own unit stays while anything of the collection does.
    const Unit* settings = nullptr;
    for (const UnitMap* map : {&mine, &base, &theirs}) {
        for (const auto& [id, unit] : *map) {
            if (unit.kind == Unit::Kind::collection) {
                settings = &unit;
                break;
            }
        }
        if (settings)
            break;
    }
    // Deciding by id can drop the settings while an item survives, as when mine deletes the
    // collection and theirs edits one request in it. The settings are then put back from mine,
    // else base, else theirs, since collection() builds nothing without them.
    if (settings && !merged.empty() && !merged.contains(settings->id)) {
        for (const UnitMap* map : {&mine, &base, &theirs}) {
            if (const Unit* unit = find(*map, settings->id)) {
                merged.emplace(settings->id, *unit);
                break;
            }
        }
    }
    // The ids come from an unordered set, so this sort is what gives the list a fixed order.
    std::stable_sort(conflicts.begin(), conflicts.end(), [](const Conflict& a, const Conflict& b) {
        return a.name != b.name ? a.name < b.name : a.unitID < b.unitID;
    });
    return {std::move(merged), std::move(conflicts)};
}

} // namespace SpaceLayout
} // namespace TrevixKit
