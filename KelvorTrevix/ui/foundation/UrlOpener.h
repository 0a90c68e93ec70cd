#pragma once
// Opening web links and folders in the user's applications (xdg-open), with the target as
// one argument, never through a shell.
#include <filesystem>
#include <string>

namespace KelvorTrevix::ui::UrlOpener {

// Opens an http, https or mailto link in the user's browser or mail program. Any other
// scheme (file:, custom handlers) is refused with a log line: links can come from outside.
// False when refused or when xdg-open could not be started. GUI thread.
bool open(const std::string& url);

// Opens a folder (an absolute path that exists) in the user's file manager.
bool openFolder(const std::filesystem::path& folder);

} // namespace KelvorTrevix::ui::UrlOpener
