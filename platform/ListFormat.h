#pragma once
#include <string>
#include <vector>

namespace KelvorPlatform {

// The items joined as the user's language lists them ("a, b, and c"). Any thread.
std::string formattedList(const std::vector<std::string>& items);

} // namespace KelvorPlatform
