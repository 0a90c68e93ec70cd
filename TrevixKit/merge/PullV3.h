#pragma once
#include <TrevixKit/v3/YAML.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the pull asks of Collection v3 files beyond their merge. Pure; any thread.
namespace TrevixKit::CollectionV3 {

// The root of bytes that parse as YAML with a mapping at the top; none otherwise.
std::optional<YAML> yamlMapping(std::string_view bytes);

// The first candidate below `folder` + "/" that names a request file (".request.yaml") whose
// name, lower-cased, is the lower-cased file name the writer gives the request's "name"; none
// when the bytes do not read, have no name, or nothing fits.
std::optional<std::string> pathForItem(std::string_view requestFile, const std::vector<std::string>& candidates,
                                       std::string_view folder);
// Two request files of one request: both mappings, the same "$kind" (absent: "http-request"),
// the same upper-cased "method" and the same "url" (both absent counts as equal).
bool isSameRequest(std::string_view a, std::string_view b);

} // namespace TrevixKit::CollectionV3
