#pragma once
#include <chrono>
#include <string>

namespace TrevixKit {

// Whole milliseconds from `since` to now, truncated, and " ms": the second detail line of
// every transport's opened event.
std::string elapsedText(std::chrono::steady_clock::time_point since);

} // namespace TrevixKit
