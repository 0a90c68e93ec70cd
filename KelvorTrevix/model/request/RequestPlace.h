#pragma once
#include <TrevixKit/model/Collection.h>

#include <optional>
#include <string>

namespace KelvorTrevix {

// Where a saved request lives, as the editor's header shows it before the name: the
// collection's name and the enclosing folders' names, each marked and isolated (see shownName()), joined
// with " / " and followed by " /" ("Shop / Billing /"). None for a tab never saved, or whose collection or item is gone.
std::optional<std::string> requestPlace(const std::optional<TrevixKit::Collection>&, const std::optional<std::string>& itemID);
// The same, read in place from the model's own collection (none: no collection).
std::optional<std::string> requestPlace(const TrevixKit::Collection*, const std::optional<std::string>& itemID);

} // namespace KelvorTrevix
