#pragma once
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/LocalValues.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <platform/Bytes.h>

#include <map>
#include <string>

namespace TrevixKit {

// The one encoding of a space's JSON files: pretty printed, keys sorted at every level, "/"
// not escaped, a line feed at the end, written with the space-file flag. Equal values give
// equal bytes, so these bytes also serve to compare items. Throw the value's encoding error
// (a number JSON cannot hold). Any thread.
KelvorPlatform::Bytes spaceFileData(const Item&);
KelvorPlatform::Bytes spaceFileData(const VariableEnvironment&);
KelvorPlatform::Bytes spaceFileData(const SpaceLayout::CollectionSettings&);
KelvorPlatform::Bytes spaceFileData(const LocalValues&);
// The space's marker file "kelvortrevix.json" ({"format": 1}).
KelvorPlatform::Bytes spaceFileData(const std::map<std::string, long long>& marker);

// The same encoding of any JSON value.
KelvorPlatform::Bytes spaceFileBytes(const JSONValue&);

} // namespace TrevixKit
