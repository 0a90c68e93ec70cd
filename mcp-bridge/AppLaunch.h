#pragma once
#include <filesystem>
#include <functional>

namespace MCPHelper {

// How this program opens the application in the background: started with "--background" in a
// session of its own, holding none of our descriptors (an inherited standard output would keep
// the AI app waiting for the end of our output). Without a display it goes through the user's
// systemd manager when /run/user/<uid> is the user's. Empty when neither is possible: the call
// then fails as when launching is off. The function throws an Error when the start fails.
std::function<void()> makeLauncher(const std::filesystem::path& app);

} // namespace MCPHelper
