#pragma once
// Text helpers shared by the git model's pages.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace KelvorTrevix::GitModelText {

// The last non-empty "/"-separated component; the whole path when there is none.
std::string_view lastComponent(std::string_view path);
// The "name" member of a space file's JSON text; none when absent or not JSON.
std::optional<std::string> jsonName(const std::optional<std::string>& bytes);
// A file of the work tree as the user has it, bounded like the space's own reads; none when it
// is missing, too large or leaves the work tree. Blocking: for worker threads.
std::optional<std::string> workingFileText(const std::filesystem::path& top, const std::string& relative);

} // namespace KelvorTrevix::GitModelText
