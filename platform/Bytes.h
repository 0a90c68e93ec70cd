#pragma once
#include <cstdint>
#include <vector>

namespace KelvorPlatform {

// Raw bytes (a body, a digest, a file's content).
using Bytes = std::vector<std::uint8_t>;

} // namespace KelvorPlatform
