#include <KelvorTrevix/model/request/RequestPlace.h>

#include <KelvorTrevix/model/shared/OutsideText.h>

namespace KelvorTrevix {

std::optional<std::string> requestPlace(const std::optional<TrevixKit::Collection>& collection, const std::optional<std::string>& itemID)
{
    if (!collection || !itemID || !collection->containsItem(*itemID))
        return std::nullopt;
    // Each name marked and isolated: one can't reorder the separators or the names after it.
    std::string text = shownName(collection->name);
    for (const auto& folder : collection->path(*itemID))
        text += " / " + shownName(folder.name);
    return text + " /";
}

} // namespace KelvorTrevix
