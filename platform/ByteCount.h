#pragma once
#include <cstdint>
#include <string>

namespace KelvorPlatform {

enum class ByteUnits {
    binary,    // 1,024 bytes a kilobyte
    decimal,   // 1,000 bytes a kilobyte, as MQTT brokers announce their limits
};

// A byte count as people read it, by default in binary units:
// "Zero KB", "1 byte", "512 bytes", "2 KB", "1.5 MB", "16 MB", "2.25 GB".
// Kilobytes show no fraction, megabytes one digit, larger units two; trailing zeros drop.
std::string formatByteCount(std::int64_t bytes, ByteUnits units = ByteUnits::binary);

} // namespace KelvorPlatform
