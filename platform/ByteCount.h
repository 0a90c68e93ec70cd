#pragma once
#include <cstdint>
#include <string>

namespace KelvorPlatform {

// A byte count as people read it, in binary units (1,024 bytes a kilobyte):
// "Zero KB", "1 byte", "512 bytes", "2 KB", "1.5 MB", "16 MB", "2.25 GB".
// Kilobytes show no fraction, megabytes one digit, larger units two; trailing zeros drop.
std::string formatByteCount(std::int64_t bytes);

} // namespace KelvorPlatform
