#pragma once
#include <cstddef>
#include <string_view>

namespace TrevixKit::jsontext {

// The one place where the JSON types compare and hash decoded texts (keys, string values).
// The model's rule is Unicode canonical equivalence; these forward to the platform's rule.
bool equal(std::string_view a, std::string_view b);
std::size_t hash(std::string_view text);

} // namespace TrevixKit::jsontext
