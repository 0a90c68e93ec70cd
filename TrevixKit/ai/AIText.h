#pragma once
// Small text helpers shared by the AI tools' answers and argument checks.
#include <platform/PercentEncoding.h>
#include <platform/Text.h>

#include <string>
#include <string_view>

namespace TrevixKit::AIText {

// Without leading and trailing white space (space, tab, line ends, vertical tab, form feed).
std::string_view trimmed(std::string_view text);
using KelvorPlatform::trimmedHorizontal;
// The name between typographic double quotes, as the answers name things.
std::string quotedName(std::string_view name);
using KelvorPlatform::formDecoded;

} // namespace TrevixKit::AIText
