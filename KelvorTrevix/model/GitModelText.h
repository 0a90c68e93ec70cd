#pragma once
// Text helpers shared by the git model's pages.
#include <optional>
#include <string>
#include <string_view>

namespace KelvorTrevix::GitModelText {

// The last non-empty "/"-separated component; the whole path when there is none.
std::string_view lastComponent(std::string_view path);
// The "name" member of a space file's JSON text; none when absent or not JSON.
std::optional<std::string> jsonName(const std::optional<std::string>& bytes);

} // namespace KelvorTrevix::GitModelText
