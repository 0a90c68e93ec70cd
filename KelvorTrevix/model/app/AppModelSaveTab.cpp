// Saving item tabs into their items, or into collections through the Save sheet.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/shared/OutsideText.h>

#include <platform/Translate.h>

using TrevixKit::Collection;
using TrevixKit::Item;

namespace KelvorTrevix {

// Puts what item tabs hold into the model's collections. A tab whose item is still in its
// collection replaces that item in place. Any other tab becomes the saveTarget, and the overload
// that takes a name and a collection later inserts it as a new item and links the tab to it.
// Quitting uses the in-place path for the tabs it can and stops at one it can't.
void AppModel::saveTab(const std::shared_ptr<ItemTab>& tab)
{
    const auto& collectionID = tab->collectionID().get();
    const auto& itemID = tab->itemID().get();
    // Read in place: a copy of a collection of thousands of requests would hold the window.
    const Collection* found = collectionID ? findCollection(*this, *collectionID) : nullptr;
    const Item* stored = found && itemID ? found->item(*itemID) : nullptr;
    if (!stored) {
        saveTarget.set(SaveTarget {tab, tab->id()});
        return;
    }
    const std::string id = *itemID;
    const std::string owner = *collectionID;
    // Copied before the edit: stored points into the collection changeItem is about to change, and
    // the comparison below needs the old item.
    const Item before = *stored;
    changeItem(owner, id, [&](Item& item) { item = tab->item(item); });
    tab->markSaved();
    if (m_repository->isV3(owner)) {
        // Looked up again, since the edit may have left found and stored pointing at old data.
        const Collection* after = findCollection(*this, owner);
        if (const Item* saved = after ? after->item(id) : nullptr; saved && m_repository->changedOnlyOnThisComputer(before, *saved)) {
            git.get()->showNotice(KelvorPlatform::tr(
                "Saved on this computer. These settings have no place in a Collection v3 file, so teammates don’t get them."));
        }
    }
}

void AppModel::saveTab(const std::shared_ptr<ItemTab>& tab, const std::string& name, const std::string& collectionID,
                       const std::optional<std::string>& folderID)
{
    const bool isConnection = dynamic_cast<RequestTab*>(tab.get()) == nullptr;
    // Checked before anything changes, so a refusal leaves both the tab and the collection as they
    // were.
    if (isConnection && space->files && !m_repository->isV3(collectionID)) {
        errorMessage.set(KelvorPlatform::tr("Collection v2.1 files in a code repository can’t hold connections. "
                                            "Add them to a Collection v3, in a team space or in Personal."));
        return;
    }
    Item item = tab->newItem(name);
    // Read before the item is moved away; the tab needs it to find its item again.
    const std::string itemID = item.id;
    changeCollection(collectionID, [&](Collection& c) { c.insert(std::move(item), folderID); });
    tab->name().set(name);
    tab->collectionID().set(collectionID);
    tab->itemID().set(itemID);
    tab->markSaved();
    expanded.modify([&](std::set<std::string>& ids) {
        ids.insert(collectionID);
        if (folderID)
            ids.insert(*folderID);
    });
}

// True means no dirty tab is left. With three dirty tabs, two of them stored, those two are saved,
// the third is selected and the answer is false.
bool AppModel::saveDirtyTabsForQuit()
{
    for (const auto& tab : dirtyTabs()) {
        const auto& collectionID = tab->collectionID().get();
        const Collection* found = collectionID ? findCollection(*this, *collectionID) : nullptr;
        // Without this check saveTab would set saveTarget for a tab that has no stored item.
        if (found && tab->itemID().get() && found->containsItem(*tab->itemID().get()))
            saveTab(tab);
    }
    const auto left = dirtyTabs();
    if (left.empty())
        return true;
    // A tab that no collection holds yet: it is selected and named, for the person to save or
    // close before quitting again.
    const auto& first = left.front();
    selectedTabID.set(tabID(*first));
    errorMessage.set(KelvorPlatform::tr("“%1” isn’t in a collection yet. Save it with Ctrl+S or close its tab, then quit again.",
                                        {shownName(first->name().get())}));
    return false;
}

std::vector<std::string> AppModel::saveOpenTabs(const std::set<std::pair<std::string, std::string>>& items)
{
    std::vector<std::string> saved;
    // A copy, so the loop doesn't depend on the live list while tabs are saved.
    const std::vector<Tab> open = tabs.get();
    for (const auto& tab : open) {
        const auto& item = tab.itemTab();
        // The ids are tested before they are dereferenced; each pair is the collection's id, then
        // the item's.
        if (!item || !item->isDirty() || !item->itemID().get() || !item->collectionID().get()
            || !items.contains({*item->collectionID().get(), *item->itemID().get()}))
            continue;
        saveTab(item);
        saved.push_back(item->name().get());
    }
    return saved;
}

} // namespace KelvorTrevix
