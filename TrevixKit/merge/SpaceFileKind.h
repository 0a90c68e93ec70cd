#pragma once
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/storage/Unit.h>

#include <optional>
#include <string>
#include <string_view>

namespace TrevixKit {

// The kind of a space item file; its raw value is the case name.
enum class SpaceFileKind { request, folder, collection, environment };

std::string_view rawValue(SpaceFileKind);
std::optional<SpaceFileKind> spaceFileKind(std::string_view rawValue);
// The kind of the file that holds a unit of a collection.
SpaceFileKind spaceFileKind(Unit::Kind);
// The kind of a file from its "/"-separated path relative to the space: environments/*.json,
// collections/**/_collection.json, _folder.json or any other .json file (a request).
std::optional<SpaceFileKind> spaceFileKindOfPath(std::string_view path);

// The canonical bytes of a file of the kind: read through the model and written in the one
// space-file encoding, so layout, member order, escaping and secret values never count. Throws
// the model's decoding error for bytes that are not a file of the kind.
std::string normalized(SpaceFileKind, std::string_view bytes);
// The same for a JSON value (written with the standard encoder first); none on any failure.
std::optional<std::string> normalizedData(SpaceFileKind, const JSONValue& value);
// The JSON value of a file's canonical bytes; none on any failure.
std::optional<JSONValue> normalizedValue(SpaceFileKind, std::string_view bytes);

} // namespace TrevixKit
