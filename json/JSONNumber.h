#pragma once
#include <string_view>

namespace KelvorJSON::jsonnumber {

// Whether a number literal reads completely as a double in the C locale's decimal syntax
// (an optional sign, digits with an optional point, an optional exponent). A magnitude too
// large reads as an infinity, one too small as zero.
bool readsAsDouble(std::string_view text, double& value);

// Whether two JSON number literals stand for the same decimal value, exactly: 1, 1.0 and 1e0
// are the same; 9007199254740993 and 9007199254740992 are not, though they read as one double.
bool sameDecimalValue(std::string_view a, std::string_view b);

// Whether a JSON number literal is an integer written without fraction or exponent.
bool isIntegerLiteral(std::string_view text);

} // namespace KelvorJSON::jsonnumber
