/*
 * Compares two versions of a collection by cutting each into units keyed by id and pairing the
 * units that share an id. The entry points that take stored text parse it first and then carry ids
 * from the newer or held version into the older one, because the pairing relies on equal ids. A
 * pair that differs gets a field diff, or one move entry when the diff is empty and the parent
 * differs. A unit with no partner is marked as new or gone.
 */
#include <TrevixKit/merge/CollectionFileChanges.h>

#include <TrevixKit/model/CollectionFile.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <platform/Translate.h>

#include <exception>
#include <map>
#include <set>

namespace TrevixKit::CollectionFileChanges {
namespace {

using SpaceLayout::Unit;

// An absent version and one that cannot be split into units both give an empty map, so the
// comparison sees no units on that side.
std::map<std::string, Unit> unitsOf(const std::optional<Collection>& version)
{
    if (!version)
        return {};
    // The clearing runs on a copy because the caller's version is const, and it keeps sequence
    // numbers from making two otherwise equal units differ.
    Collection copy = *version;
    Item::clearSeq(copy.items);
    try {
        return SpaceLayout::units(copy);
    } catch (const std::exception&) {
        return {};
    }
}

ItemChange::Kind changeKind(Unit::Kind kind)
{
    switch (kind) {
    case Unit::Kind::collection:
        return ItemChange::Kind::collection;
    case Unit::Kind::folder:
        return ItemChange::Kind::folder;
    case Unit::Kind::request:
        return ItemChange::Kind::request;
    }
    // Reached only when `kind` holds a value outside its enumerators.
    return ItemChange::Kind::request;
}

Collection readVersion(const std::string& bytes, std::string_view path)
{
    return CollectionFile::read(bytes, path);
}

} // namespace

std::vector<ItemChange> changes(const std::optional<Collection>& before, const std::optional<Collection>& after)
{
    if (!before && !after)
        return {};
    const auto beforeUnits = unitsOf(before);
    const auto afterUnits = unitsOf(after);

    // Ids are listed once each, in the order of `after`, followed by those found only in `before`.
    // With after c, r1, r3 and before c, r1, r2 the order is c, r1, r3, r2.
    std::vector<std::string> ids;
    std::set<std::string> seen;
    auto visit = [&](const std::string& id) {
        if (seen.insert(id).second)
            ids.push_back(id);
    };
    // The early return above guarantees that `before` is present when `after` is not.
    visit(after ? after->id : before->id);
    if (after)
        for (const auto& id : Item::ids(after->items))
            visit(id);
    if (before)
        for (const auto& id : Item::ids(before->items))
            visit(id);

    std::vector<ItemChange> out;
    for (const auto& id : ids) {
        auto b = beforeUnits.find(id);
        auto a = afterUnits.find(id);
        const Unit* B = b == beforeUnits.end() ? nullptr : &b->second;
        const Unit* A = a == afterUnits.end() ? nullptr : &a->second;
        // An id can lack a unit on both sides, for example when splitting the versions failed.
        if (!A && !B)
            continue;
        const std::optional<std::string> beforeParent = B ? B->parentID : std::nullopt;
        const std::optional<std::string> afterParent = A ? A->parentID : std::nullopt;
        // The parent is compared apart from the data, so an item that moved without an edit still
        // gets through.
        if (A && B && A->data == B->data && afterParent == beforeParent)
            continue;
        const Unit& unit = A ? *A : *B;
        // A diff that cannot be computed becomes an empty list, and the item is still reported.
        auto fields = FieldDiff::fieldChanges(spaceFileKind(unit.kind), B ? std::optional(B->data) : std::nullopt,
                                              A ? std::optional(A->data) : std::nullopt)
                          .value_or(std::vector<FieldChange>{});
        if (fields.empty() && beforeParent != afterParent)
            fields.push_back(FieldChange{"parent", KelvorPlatform::tr("Moved"), std::nullopt, std::nullopt, {}});

        ItemChange change;
        change.id = id;
        change.kind = changeKind(unit.kind);
        if (unit.item) {
            change.name = unit.item->name;
            // Folders and connections leave `method` unset.
            if (unit.item->request && !unit.item->isFolder() && !unit.item->isConnection())
                change.method = unit.item->request->method;
        } else if (unit.collection) {
            change.name = unit.collection->name;
        }
        change.isNew = B == nullptr;
        change.isGone = A == nullptr;
        change.changes = std::move(fields);
        out.push_back(std::move(change));
    }
    return out;
}

std::optional<std::vector<ItemChange>> itemChanges(const std::optional<std::string>& before,
                                                   const std::optional<std::string>& after, std::string_view path,
                                                   const std::optional<Collection>& current)
{
    std::optional<Collection> afterVersion, beforeVersion;
    try {
        if (after)
            afterVersion = readVersion(*after, path);
        if (before)
            beforeVersion = readVersion(*before, path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Order matters here: `after` takes its ids from `current` first, so that `before` can then
    // take the same ids from `after`. When the file is gone in the newer version, `before` takes
    // them from `current` directly.
    if (afterVersion && current)
        afterVersion = CollectionFile::carryIDs(*current, *afterVersion);
    if (beforeVersion) {
        if (afterVersion)
            beforeVersion = CollectionFile::carryIDs(*afterVersion, *beforeVersion);
        else if (current)
            beforeVersion = CollectionFile::carryIDs(*current, *beforeVersion);
    }
    return changes(beforeVersion, afterVersion);
}

std::vector<ItemChange> changesSince(const std::optional<std::string>& before, const Collection& after, std::string_view path)
{
    std::optional<Collection> beforeVersion;
    if (before) {
        try {
            // A failed read leaves `beforeVersion` empty, so the units of `after` are reported as
            // new.
            beforeVersion = CollectionFile::carryIDs(after, readVersion(*before, path));
        } catch (const std::exception&) {
        }
    }
    return changes(beforeVersion, after);
}

std::optional<std::string> itemData(const Item& item)
{
    Item copy = item;
    // The list is emptied, not reset, because its mere presence is what marks an item as a folder
    // in FieldDiff::changes.
    if (copy.children)
        copy.children->clear();
    try {
        return copy.spaceFileData();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace TrevixKit::CollectionFileChanges

// `method` does not enter the hash. Changes that differ only there collide, and operator== still
// tells them apart.
std::size_t std::hash<TrevixKit::ItemChange>::operator()(const TrevixKit::ItemChange& change) const noexcept
{
    std::size_t seed = std::hash<std::string>()(change.id);
    seed ^= std::hash<std::string>()(change.name) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
    for (const auto& field : change.changes)
        seed ^= std::hash<TrevixKit::FieldChange>()(field) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
    // The kind occupies bits 1 and 2 and the flags bits 3 and 4, so they do not overlap: a new
    // request contributes 4 and 8, together 12.
    return seed ^ (static_cast<std::size_t>(change.kind) << 1) ^ (change.isNew ? 8u : 0u) ^ (change.isGone ? 16u : 0u);
}
