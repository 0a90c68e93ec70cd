#pragma once
// The order a save pass writes the collections it changed in.
#include <TrevixKit/model/Collection.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace TrevixKit {

class WorkspaceFiles;

namespace SaveOrder {

// What a collection was when last read or written, as the store remembers it; none for one the
// store has not met (a new collection). Never reads the disk.
using Lookup = std::function<const Collection*(const std::string& id)>;

// The collection the store last read or wrote with that id; none when it holds no such state.
const Collection* lastWritten(const WorkspaceFiles& store, const std::string& id);

// The ids with those that gained items since the store last wrote them first and those that lost
// items last, ties in the order given. An item moved between collections is two writes; killed
// between them, it is then in both collections rather than in neither.
std::vector<std::string> gainingFirst(const std::set<std::string>& ids, const Lookup& current, const Lookup& written);

} // namespace SaveOrder
} // namespace TrevixKit
