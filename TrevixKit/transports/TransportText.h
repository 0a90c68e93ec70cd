#pragma once
#include <platform/Executor.h>

#include <chrono>
#include <string>

namespace TrevixKit {

// Whole milliseconds, truncated, and " ms"; a negative duration counts as 0.
std::string elapsedMillisecondsText(KelvorPlatform::Duration elapsed);

// Whole milliseconds from `since` to now, truncated, and " ms": the second detail line of
// every transport's opened event.
std::string elapsedText(std::chrono::steady_clock::time_point since);

} // namespace TrevixKit
