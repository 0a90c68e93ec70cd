/*
 * Walks item trees in place by recursing through `children`; the pointers it returns point into
 * the caller's own lists. An item is a folder here as soon as `children` is set, even when that
 * list is empty.
 */
#include <KelvorTrevix/model/app/CollectionLookup.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <platform/Text.h>

namespace KelvorTrevix {

using TrevixKit::Item;

const TrevixKit::Collection* findCollection(const AppModel& model, std::string_view id)
{
    for (const auto& candidate : model.collections.get()) {
        // Compared byte for byte, unlike the item ids below, which match by canonical equality.
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

namespace {

// Pre-order and by canonical equality, as `Item::find` looks: the first item of that id wins.
bool collectEnclosingFolders(const std::vector<Item>& items, std::string_view itemID, std::vector<const Item*>& chain)
{
    for (const auto& item : items) {
        if (KelvorPlatform::textEqual(item.id, itemID))
            return true;
        if (item.children) {
            chain.push_back(&item);
            if (collectEnclosingFolders(*item.children, itemID, chain))
                return true;
            // Only a folder whose whole subtree lacked the item is taken off again. On success
            // nothing is popped, so an item in folder B inside folder A leaves A, B.
            chain.pop_back();
        }
    }
    return false;
}

} // namespace

std::vector<const Item*> enclosingFolders(const std::vector<Item>& items, std::string_view itemID)
{
    std::vector<const Item*> chain;
    if (!collectEnclosingFolders(items, itemID, chain))
        chain.clear();
    return chain;
}

int requestCount(const std::vector<Item>& items)
{
    int count = 0;
    for (const auto& item : items) {
        if (item.children)
            count += requestCount(*item.children);
        else if (!item.connection && !item.unavailable)
            ++count;
    }
    return count;
}

} // namespace KelvorTrevix
