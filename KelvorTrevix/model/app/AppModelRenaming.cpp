// Renames and deletes: the sentences that tell what they do to a team space's files, and a
// confirmed delete. The files go when the next save writes the removal.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/shared/OutsideText.h>

#include <TrevixKit/v3/EnvironmentV3.h>
#include <platform/ListFormat.h>
#include <platform/Translate.h>
#include <platform/WorkerPool.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::VariableEnvironment;

namespace KelvorTrevix {

namespace {

// Every item below the folders that is not a folder itself, depth first.
void collectLeaves(const std::vector<Item>& items, std::vector<const Item*>& leaves)
{
    // A folder adds only what is below it, so an empty one adds nothing. The pointers lead into
    // `items` and last only as long as it does.
    for (const auto& item : items) {
        if (item.children)
            collectLeaves(*item.children, leaves);
        else
            leaves.push_back(&item);
    }
}

// Takes the item's own id and those of everything below it, at any depth, so that applyDelete can
// close the tabs of a whole folder.
void collectIDs(const Item& item, std::set<std::string>& ids)
{
    ids.insert(item.id);
    if (item.children) {
        for (const auto& child : *item.children)
            collectIDs(child, ids);
    }
}

std::string quoted(const std::string& name)
{
    return "“" + shownName(name) + "”";
}

} // namespace

// Gives a copy, so callers can keep pointers into it whatever happens to the collection. Nothing
// comes back if the collection isn't a v3 one or if it or the item can't be found.
std::optional<Item> AppModel::v3Item(const PendingEdit::ItemTarget& target) const
{
    if (!m_repository->isV3(target.collectionID))
        return std::nullopt;
    const TrevixKit::Collection* owner = findCollection(*this, target.collectionID);
    const Item* item = owner ? owner->item(target.item) : nullptr;
    return item ? std::optional<Item>(*item) : std::nullopt;
}

// The sentence depends on the kind of target; nullopt means there is nothing to tell, as for a
// collection that isn't v3 or a mock.
std::optional<std::string> AppModel::renameNote(const PendingEdit& edit) const
{
    if (const auto* target = std::get_if<PendingEdit::CollectionTarget>(&edit.target)) {
        if (!m_repository->isV3(target->id))
            return std::nullopt;
        // A collection without a known path gets no sentence, since the sentence names its folder.
        if (const auto path = m_repository->path(target->id))
            return KelvorPlatform::tr("The folder stays %1: only the name in its file changes.", {shownName(*path)});
        return std::nullopt;
    }
    if (const auto* target = std::get_if<PendingEdit::ItemTarget>(&edit.target)) {
        const auto item = v3Item(*target);
        if (!item)
            return std::nullopt;
        if (item->isFolder())
            return KelvorPlatform::tr("The folder and its files move to the new name.");
        return KelvorPlatform::tr("Its file takes the new name. Characters a file name can’t have become “-”, "
                                  "and the full name is written inside.");
    }
    if (const auto* target = std::get_if<PendingEdit::EnvironmentTarget>(&edit.target)) {
        const auto path = m_repository->path(target->id);
        // An environment stored at another kind of path gets no sentence.
        if (path && TrevixKit::EnvironmentV3::isEnvironmentPath(*path))
            return KelvorPlatform::tr("The file stays %1: only the name in it changes.", {shownName(*path)});
    }
    return std::nullopt;
}

// Only v3 items and mocks have a sentence here; collections and environments fall through to
// nullopt.
std::optional<std::string> AppModel::deleteNote(const PendingEdit& edit) const
{
    if (const auto* target = std::get_if<PendingEdit::ItemTarget>(&edit.target)) {
        const auto item = v3Item(*target);
        if (!item)
            return std::nullopt;
        // No children at all means a single item; a folder has children even when the list is
        // empty, and goes on below.
        if (!item->children)
            return KelvorPlatform::tr("Its file goes away from the repository. You can get it back from git until you commit.");
        std::vector<const Item*> leaves;
        // The leaves point into the local copy in `item`, which lives until the sentence is built.
        collectLeaves(*item->children, leaves);
        // Also true for a folder that holds nothing but empty folders.
        if (leaves.empty())
            return KelvorPlatform::tr("Its folder goes away from the repository. You can get it back from git until you commit.");
        std::vector<std::string> names;
        std::vector<const Item*> unavailable;
        // An item that can't be opened is both named in the list and counted apart. Of five items
        // with two such, the text says it deletes 5 requests, then that 2 are of kinds that can't
        // be opened.
        for (const Item* leaf : leaves) {
            names.push_back(quoted(leaf->name));
            if (leaf->unavailable)
                unavailable.push_back(leaf);
        }
        const std::string list = KelvorPlatform::formattedList(names);
        // One and many are separate sentences, so each can be translated as a whole.
        std::string text = leaves.size() == 1
            ? KelvorPlatform::tr("It deletes 1 request: %1.", {list})
            : KelvorPlatform::tr("It deletes %1 requests: %2.", {std::to_string(leaves.size()), list});
        // A single one is described by its kind; several may differ in kind, so only their number
        // is given.
        if (unavailable.size() == 1) {
            text += " " + KelvorPlatform::tr("One is %1, which KelvorTrevix can’t open: its file goes too.",
                                             {shownName(unavailable.front()->unavailable->kind)});
        } else if (unavailable.size() > 1) {
            text += " " + KelvorPlatform::tr("%1 are of kinds KelvorTrevix can’t open: their files go too.",
                                             {std::to_string(unavailable.size())});
        }
        return text + " " + KelvorPlatform::tr("You can get them back from git until you commit.");
    }
    if (const auto* target = std::get_if<PendingEdit::MockTarget>(&edit.target)) {
        const auto file = m_mocks->file(target->id);
        if (!file)
            return std::nullopt;
        // An absolute path is cut to its file name, so "/work/mocks/api.yaml" shows as "api.yaml";
        // a relative one is shown whole.
        const std::string shown = file->starts_with("/") ? std::filesystem::path(*file).filename().string() : *file;
        return KelvorPlatform::tr("Its file, %1, stays where it is: only the mock’s settings on this computer go.", {shownName(shown)});
    }
    return std::nullopt;
}

// Takes the target out of the model, closes the tabs that showed it and schedules the save. A
// target already gone from its list is no error: its tabs are still closed and the save still
// runs.
void AppModel::applyDelete(const PendingEdit& edit)
{
    const auto closeAll = [&](const std::function<bool(const Tab&)>& matches) {
        // Loops over a copy, because closing a tab changes the list the loop would otherwise be
        // walking.
        const std::vector<Tab> open = tabs.get();
        for (const auto& tab : open) {
            if (matches(tab))
                closeTab(tab.id(), true);
        }
    };
    if (const auto* target = std::get_if<PendingEdit::CollectionTarget>(&edit.target)) {
        const std::string id = target->id;
        if (std::any_of(collections->begin(), collections->end(), [&](const Collection& c) { return c.id == id; })) {
            // A collection of forty thousand requests takes a while to free: a worker does it.
            std::vector<Collection> gone;
            collections.modify([&](std::vector<Collection>& list) {
                // Moves the match to the end and keeps the others in order: deleting B from A, B,
                // C gives A, C, B. B is then moved into `gone` and its emptied place erased.
                const auto kept = std::stable_partition(list.begin(), list.end(), [&](const Collection& c) { return c.id != id; });
                std::move(kept, list.end(), std::back_inserter(gone));
                list.erase(kept, list.end());
            });
            KelvorPlatform::dropOnWorker(std::move(gone));
        }
        // Noted even if the list no longer held the collection, so the removal is on record for
        // the save.
        removedCollections.modify([&](std::set<std::string>& ids) { ids.insert(id); });
        // Closes the tabs of its items, its own tab, whose key is the collection's id, and those
        // of its folders.
        closeAll([&](const Tab& tab) {
            if (const auto& item = tab.itemTab())
                return item->collectionID().get() == id;
            if (tab.kind() == Tab::Kind::collection)
                return tab.key() == id;
            return tab.kind() == Tab::Kind::folder && tab.collectionID() == id;
        });
    } else if (const auto* target = std::get_if<PendingEdit::ItemTarget>(&edit.target)) {
        // Starts with the target's own id, so its tab closes even when the collection or item
        // can't be found.
        std::set<std::string> ids {target->item};
        if (const auto owner = collection(target->collectionID)) {
            if (const Item* item = owner->item(target->item)) {
                // Gathered before the removal, while the item and all below it can still be
                // reached through this pointer.
                collectIDs(*item, ids);
                std::optional<Item> gone;
                // The callback answers whether something was removed; the removed item is moved
                // out to `gone` so that it isn't freed here.
                changeCollection(target->collectionID, [&](Collection& c) {
                    gone = c.remove(target->item);
                    return gone.has_value();
                });
                KelvorPlatform::dropOnWorker(std::move(gone));   // a big folder takes a while to free
            }
        }
        closeAll([&](const Tab& tab) {
            // Copies of one file share item ids: only the tabs of this collection's items close.
            if (const auto& item = tab.itemTab())
                return item->collectionID().get() == target->collectionID && item->itemID().get() && ids.contains(*item->itemID().get());
            // A folder's tab has the folder's item id as its key, so subfolders of a deleted
            // folder are matched too.
            return tab.kind() == Tab::Kind::folder && tab.collectionID() == target->collectionID && ids.contains(tab.key());
        });
    } else if (const auto* target = std::get_if<PendingEdit::EnvironmentTarget>(&edit.target)) {
        const std::string id = target->id;
        if (std::any_of(environments->begin(), environments->end(), [&](const VariableEnvironment& e) { return e.id == id; })) {
            environments.modify(
                [&](std::vector<VariableEnvironment>& list) { std::erase_if(list, [&](const VariableEnvironment& e) { return e.id == id; }); });
        }
        removedEnvironments.modify([&](std::set<std::string>& ids) { ids.insert(id); });
        // Without this the active id would go on naming an environment that is no longer in the
        // list.
        if (activeEnvironmentID() == id)
            setActiveEnvironmentID(std::nullopt);
        // These tabs are found by an id built from a prefix and the target's id: "e1" gives
        // "environment-e1". Mock tabs below work the same way.
        closeTab("environment-" + id, true);
    } else if (const auto* target = std::get_if<PendingEdit::MockTarget>(&edit.target)) {
        closeTab("mock-" + target->id, true);
        m_mocks->remove(target->id);
    }
    // Reached by every kind of target, after the lists and tabs have changed, so the save sees the
    // final state.
    scheduleSave();
}

} // namespace KelvorTrevix
