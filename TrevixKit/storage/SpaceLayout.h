#pragma once
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/CodingOptions.h>

#include <string>
#include <string_view>

namespace TrevixKit {

// The coding flag of the files of a space folder.
inline constexpr std::string_view spaceFileFlag = CodingOptions::isSpaceFileKey;

// The on-disk layout of a space.
namespace SpaceLayout {

// The stable identifier of a key: the first 16 bytes of SHA-256("kelvortrevix:" + key) as
// 8-4-4-4-12 lower-case hex. The same key always gives the same text.
std::string stableID(std::string_view key);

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

} // namespace SpaceLayout
} // namespace TrevixKit
