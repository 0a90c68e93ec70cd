#pragma once
#include <string_view>

namespace TrevixKit::jsonnumber {

// Whether a number literal reads completely as a double in the C locale's decimal syntax
// (an optional sign, digits with an optional point, an optional exponent). A magnitude too
// large reads as an infinity, one too small as zero.
bool readsAsDouble(std::string_view text, double& value);

} // namespace TrevixKit::jsonnumber
