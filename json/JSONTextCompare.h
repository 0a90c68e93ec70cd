#pragma once
#include <cstddef>
#include <string_view>

namespace KelvorJSON::jsontext {

// The one place where the JSON types compare and hash decoded texts (keys, string values):
// Unicode canonical equivalence, the model's rule for texts.
bool equal(std::string_view a, std::string_view b);
std::size_t hash(std::string_view text);

} // namespace KelvorJSON::jsontext
