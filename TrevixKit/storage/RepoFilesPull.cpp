/*
 * Merges three versions of a collection file field by field. The texts are parsed, their items are
 * given matching ids, and each version is split into units that are merged one at a time by id.
 * The merged units are then put together as a collection and written as text, while conflicts and
 * combined changes are gathered with ids that start with their unit's id. Matching ids are what
 * everything after the parsing rests on. A text that can't be parsed, or a unit that can't be
 * merged, gives no result instead of a partial one.
 */
#include <TrevixKit/storage/RepoFiles.h>

#include <TrevixKit/merge/FieldMerge.h>
#include <TrevixKit/merge/FieldNode.h>
#include <TrevixKit/merge/SpaceFileKind.h>
#include <TrevixKit/model/CollectionFile.h>

#include <set>

namespace TrevixKit {
namespace {

// Without a base the map is empty, and each unit then counts as absent from the base.
UnitMap unitsOf(const std::optional<Collection>& collection)
{
    if (!collection)
        return {};
    try {
        return SpaceLayout::units(*collection);
    } catch (const std::exception&) {
        return {};
    }
}

// Nothing here means that this version lacks the unit, which is how the merge learns of additions
// and deletions.
std::optional<std::string> dataOf(const UnitMap& units, const std::string& id)
{
    const auto found = units.find(id);
    return found == units.end() ? std::nullopt : std::optional(found->second.data);
}

} // namespace

// The base may be missing, but mine and theirs must both be there. Keys in choices have the form
// unit id, slash, field id, the same as the conflict ids returned, so an answer can be passed back
// under the id it was asked with.
std::optional<FieldMerge> RepoFiles::mergeCollectionFile(std::string_view path, const std::optional<std::string>& base,
                                                         const std::optional<std::string>& mine,
                                                         const std::optional<std::string>& theirs,
                                                         const FieldChoices& choices)
{
    if (!mine || !theirs)
        return std::nullopt;
    std::optional<Collection> mineCollection;
    std::optional<Collection> theirCollection;
    std::optional<Collection> baseCollection;
    try {
        mineCollection = CollectionFile::read(*mine, path);
        theirCollection = CollectionFile::read(*theirs, path);
        if (base)
            baseCollection = CollectionFile::read(*base, path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // One id per item in all three versions, taken from the base (else mine).
    const Collection reference = baseCollection ? *baseCollection : *mineCollection;
    // Must come before the split into units, which are matched by id alone. The reference is a
    // copy, so replacing the collections here doesn't alter it.
    mineCollection = CollectionFile::carryIDs(reference, *mineCollection);
    theirCollection = CollectionFile::carryIDs(reference, *theirCollection);
    if (baseCollection)
        baseCollection = CollectionFile::carryIDs(reference, *baseCollection);

    const auto baseUnits = unitsOf(baseCollection);
    const auto mineUnits = unitsOf(mineCollection);
    const auto theirUnits = unitsOf(theirCollection);
    std::set<std::string> ids;
    // The union of all three, so that a unit found in just one version is merged too. The set also
    // puts conflicts in order of unit id.
    for (const auto* units : {&baseUnits, &mineUnits, &theirUnits})
        for (const auto& [id, unit] : *units)
            ids.insert(id);

    FieldMerge result;
    result.kind = SpaceFileKind::collection;
    UnitMap merged;
    for (const auto& id : ids) {
        const auto findUnit = [&id](const UnitMap& units) -> const Unit* {
            const auto found = units.find(id);
            return found == units.end() ? nullptr : &found->second;
        };
        const Unit* baseUnit = findUnit(baseUnits);
        const Unit* mineUnit = findUnit(mineUnits);
        const Unit* theirUnit = findUnit(theirUnits);
        // Can't be null, since the id came from one of the three maps. Kind and name follow mine
        // where it has the unit.
        const Unit* representative = mineUnit ? mineUnit : theirUnit ? theirUnit : baseUnit;
        const std::string prefix = id + "/";
        FieldChoices unitChoices;
        for (const auto& [key, choice] : choices) {
            // Hands each unit its own choices without the prefix: for unit "r1", "r1/url" becomes
            // "url".
            if (key.size() > prefix.size() && key.starts_with(prefix))
                unitChoices.emplace(key.substr(prefix.size()), choice);
        }
        auto unitMerge = FieldMerge::merge(spaceFileKind(representative->kind), dataOf(baseUnits, id), dataOf(mineUnits, id), dataOf(theirUnits, id), unitChoices);
        if (!unitMerge)
            return std::nullopt;
        const bool isCollection = representative->kind == Unit::Kind::collection;
        const std::string displayName = representative->name();
        for (auto conflict : unitMerge->conflicts) {
            conflict.id = prefix + conflict.id;
            // An item's labels start with its name, to tell equal fields of two items apart; the
            // collection's own fields need none.
            if (!isCollection)
                conflict.label = displayName + std::string(labelSeparator) + conflict.label;
            result.conflicts.push_back(std::move(conflict));
        }
        for (auto change : unitMerge->combined) {
            change.change.id = prefix + change.change.id;
            if (!isCollection)
                change.change.label = displayName + std::string(labelSeparator) + change.change.label;
            result.combined.push_back(std::move(change));
        }
        // No data means that the unit is gone from the merged collection. Its conflicts were added
        // above and stay in the result.
        if (!unitMerge->data)
            continue;

        Unit unit;
        unit.kind = representative->kind;
        unit.id = id;
        unit.data = *unitMerge->data;
        try {
            if (isCollection) {
                auto settings = SpaceLayout::decodeCollectionSettings(unit.data);
                settings.collection.id = id;
                unit.collection = std::move(settings.collection);
            } else {
                Item item = SpaceLayout::requestItem(unit.data);
                if (unit.kind == Unit::Kind::folder) {
                    // Folders are decoded as request items too, so the request is dropped and an
                    // empty child list marks the item as a folder. What it contains is tied to it
                    // through parentID.
                    item.request.reset();
                    item.children = std::vector<Item>();
                }
                unit.item = std::move(item);
                const auto mineParent = mineUnit ? mineUnit->parentID : std::nullopt;
                const auto baseParent = baseUnit ? baseUnit->parentID : std::nullopt;
                if (mineParent == baseParent)
                    unit.parentID = theirUnit && theirUnit->parentID ? theirUnit->parentID : mineParent;
                else
                    unit.parentID = mineParent;
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
        merged.insert_or_assign(id, std::move(unit));
    }

    const auto collection = RepoFiles::collection(merged, reference.id, baseCollection, mineCollection, theirCollection);
    if (!collection)
        return std::nullopt;
    try {
        // Their text and their collection go in as a pair; the collection is the one with carried
        // ids, so its items match the merged ones.
        result.data = CollectionFile::write(*collection, *theirs, *theirCollection);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return result;
}

} // namespace TrevixKit
