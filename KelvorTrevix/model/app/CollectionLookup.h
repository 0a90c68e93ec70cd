#pragma once
// Reading the open space's collections in place. `AppModel::collection` hands out a copy, which
// for a collection of tens of thousands of requests costs the window a long pause; what only
// reads a few fields looks the collection up here instead. Main thread.
#include <TrevixKit/model/Collection.h>

#include <string_view>
#include <vector>

namespace KelvorTrevix {

class AppModel;

// The model's own collection of that id, none when there is none. It stays valid until the
// model's collections next change: read it at once, never across an await or a change.
const TrevixKit::Collection* findCollection(const AppModel&, std::string_view id);

// The folders that enclose the item, top level first, without the item itself; empty when the
// item isn't in the list. Pointers into the list, under the same rule.
std::vector<const TrevixKit::Item*> enclosingFolders(const std::vector<TrevixKit::Item>&, std::string_view itemID);

// The requests in the list at every depth, counted in place: connections and items that can't
// be opened here are no requests.
int requestCount(const std::vector<TrevixKit::Item>&);

} // namespace KelvorTrevix
