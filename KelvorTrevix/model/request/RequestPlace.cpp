#include <KelvorTrevix/model/request/RequestPlace.h>

#include <KelvorTrevix/model/shared/OutsideText.h>

namespace KelvorTrevix {

namespace {

// The names of the folders enclosing the item, outermost first; false when the list doesn't
// hold it. Read in place: a folder may hold thousands of requests.
bool folderNames(const std::vector<TrevixKit::Item>& items, const std::string& itemID, std::vector<const std::string*>& names)
{
    for (const auto& item : items) {
        if (item.id == itemID)
            return true;
        if (!item.children)
            continue;
        names.push_back(&item.name);
        if (folderNames(*item.children, itemID, names))
            return true;
        names.pop_back();
    }
    return false;
}

} // namespace

std::optional<std::string> requestPlace(const TrevixKit::Collection* collection, const std::optional<std::string>& itemID)
{
    std::vector<const std::string*> folders;
    if (!collection || !itemID || !folderNames(collection->items, *itemID, folders))
        return std::nullopt;
    // Each name marked and isolated: one can't reorder the separators or the names after it.
    std::string text = shownName(collection->name);
    for (const auto* folder : folders)
        text += " / " + shownName(*folder);
    return text + " /";
}

std::optional<std::string> requestPlace(const std::optional<TrevixKit::Collection>& collection, const std::optional<std::string>& itemID)
{
    return requestPlace(collection ? &*collection : nullptr, itemID);
}

} // namespace KelvorTrevix
