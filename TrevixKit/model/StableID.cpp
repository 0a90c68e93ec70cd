/*
 * Turns a key into a repeatable identifier by hashing it; the cut offsets rely on 16 bytes giving
 * exactly 32 hex digits.
 */
#include <TrevixKit/model/StableID.h>

#include <platform/Crypto.h>

#include <span>

namespace TrevixKit {

std::string stableID(std::string_view key)
{
    auto digest = KelvorPlatform::sha256("kelvortrevix:" + std::string(key));
    std::string hex = KelvorPlatform::hexString(std::span<const std::uint8_t>(digest.data(), 16));
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

} // namespace TrevixKit
