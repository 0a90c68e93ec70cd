#pragma once
// Walking UTF-8 text one code point at a time, for code that looks at each character (marks,
// isolates) and writes the rest back as it was.
#include <cstddef>
#include <string>
#include <string_view>

namespace KelvorPlatform {

// The code point at `at`, moving `at` past it. A byte that starts no valid sequence reads as
// U+FFFD and moves `at` by one, so the walk always ends.
char32_t nextScalar(std::string_view text, std::size_t& at);
// `c` written as UTF-8.
void appendScalar(std::string& out, char32_t c);

} // namespace KelvorPlatform
