#pragma once
#include <string>
#include <string_view>

namespace TrevixKit {

// The stable identifier of a key: the first 16 bytes of SHA-256("kelvortrevix:" + key) as
// 8-4-4-4-12 lower-case hex. The same key always gives the same text. Any thread.
std::string stableID(std::string_view key);

} // namespace TrevixKit
