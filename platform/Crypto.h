#pragma once
#include <platform/Bytes.h>
#include <platform/Error.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace KelvorPlatform {

using SHA256Digest = std::array<std::uint8_t, 32>;

SHA256Digest sha256(std::span<const std::uint8_t> data);
SHA256Digest sha256(std::string_view data);
// The digest as 64 lower-case hex digits.
std::string sha256Hex(std::span<const std::uint8_t> data);
std::string sha256Hex(std::string_view data);

// Lower-case hex of any bytes.
std::string hexString(std::span<const std::uint8_t> data);

// Bytes from the system's cryptographically secure generator (OpenSSL).
// Throws CryptoError when the generator cannot deliver (it never returns weak bytes).
Bytes secureRandomBytes(std::size_t count);
void fillSecureRandom(std::uint8_t* destination, std::size_t count);

// Sets OpenSSL up now, as its first use would, but for its configuration. That first set-up
// registers the exit handler that frees its state, so whatever is made after this call ends
// before it.
void initializeCrypto();

class CryptoError final : public Error {
public:
    explicit CryptoError(std::string detail) : m_detail(std::move(detail)) {}
    std::string description() const override;

private:
    std::string m_detail;
};

} // namespace KelvorPlatform
