#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace TrevixKit {

// The stable id of a space item file: the non-empty text of the top-level "id" member of a
// JSON object; none for anything else (not JSON, not an object, no id, an empty one).
std::optional<std::string> itemID(std::string_view data);

} // namespace TrevixKit
