/*
 * Joins a collection's name and the names on an item's path, as in "Shop / Users /"; none unless
 * the collection contains the item.
 */
#include <KelvorTrevix/model/RequestPlace.h>

namespace KelvorTrevix {

std::optional<std::string> requestPlace(const std::optional<TrevixKit::Collection>& collection, const std::optional<std::string>& itemID)
{
    if (!collection || !itemID || !collection->containsItem(*itemID))
        return std::nullopt;
    std::string text = collection->name;
    for (const auto& folder : collection->path(*itemID))
        text += " / " + folder.name;
    return text + " /";
}

} // namespace KelvorTrevix
