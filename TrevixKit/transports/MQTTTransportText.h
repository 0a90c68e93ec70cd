#pragma once
// Texts of the MQTT transport's log lines.
#include <platform/Executor.h>

#include <cstdint>
#include <string>

namespace TrevixKit {

// A byte count in decimal units (1,000 bytes a kilobyte), as brokers announce their limits:
// "1 MB" for 1,000,000 bytes, "268.4 MB", "512 bytes". Kilobytes show no fraction, megabytes
// one digit, larger units two; trailing zeros drop.
std::string decimalByteCount(std::int64_t bytes);

// Whole milliseconds, truncated, and " ms"; a negative duration counts as 0.
std::string elapsedMillisecondsText(KelvorPlatform::Duration elapsed);

} // namespace TrevixKit
