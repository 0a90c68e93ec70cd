#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace KelvorTrevix {

// Starts this program again once this process has ended (a language change shows only in a
// new process). A detached child waits until this process is gone, looking every `interval`
// at most `polls` times, then replaces itself with this process's own binary
// (/proc/self/exe) and `arguments` (the first is the program's name). It starts whether or not
// the wait ran out, as a relaunch that never comes would leave the user with no window.
// Returns false, after logging why, when the child could not be started. Any thread; call it
// last, just before the process exits.
bool relaunchAfterExit(const std::vector<std::string>& arguments, int polls = 150,
                       std::chrono::milliseconds interval = std::chrono::milliseconds(200));

} // namespace KelvorTrevix
