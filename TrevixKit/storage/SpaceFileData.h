#pragma once
#include <string>

namespace TrevixKit {

// The space's marker file "kelvortrevix.json" ({"format": 1}) in the one encoding of a
// space's JSON files (JSONWriter::spaceFileData). Items, environments, collection settings
// and local values encode themselves the same way through their spaceFileData members. Any thread.
std::string spaceMarkerData();

} // namespace TrevixKit
