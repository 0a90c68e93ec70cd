#pragma once
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/CodingOptions.h>
#include <TrevixKit/model/StableID.h>

#include <string>
#include <string_view>

namespace TrevixKit {

// The coding flag of the files of a space folder.
inline constexpr std::string_view spaceFileFlag = CodingOptions::isSpaceFileKey;

// The on-disk layout of a space.
namespace SpaceLayout {

// The stable identifier of a key (kept with the collection model, which settles item ids).
using TrevixKit::stableID;

// The last non-empty component of a "/"-separated path ("Users" for "Users/"); the whole text
// when it has none.
std::string lastComponent(std::string_view path);

// Whether the bytes hold git's conflict markers: a line starting "<<<<<<< " and a line
// starting ">>>>>>> ". Invalid UTF-8 is read as replacement characters.
bool hasConflictMarkers(std::string_view bytes);

// A collection's own settings as a space folder keeps them; the items are not part of it.
struct CollectionSettings {
    Collection collection;

    static CollectionSettings decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;
    // The bytes of "_collection.json"; throws the writer's error.
    std::string spaceFileData() const;

    bool operator==(const CollectionSettings&) const = default;
};

// The settings record of a space folder, read with the space-file flag; throws JSONReadError
// or DecodingError.
CollectionSettings decodeCollectionSettings(std::string_view bytes);

} // namespace SpaceLayout
} // namespace TrevixKit
