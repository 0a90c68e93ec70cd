#include <platform/Crypto.h>

#include <platform/Translate.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace KelvorPlatform {

SHA256Digest sha256(std::span<const std::uint8_t> data)
{
    SHA256Digest digest {};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 || length != digest.size())
        throw CryptoError("SHA-256 failed");
    return digest;
}

SHA256Digest sha256(std::string_view data)
{
    return sha256(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

std::string sha256Hex(std::span<const std::uint8_t> data)
{
    return hexString(sha256(data));
}

std::string sha256Hex(std::string_view data)
{
    return hexString(sha256(data));
}

std::string hexString(std::span<const std::uint8_t> data)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(data.size() * 2);
    for (auto byte : data) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

void fillSecureRandom(std::uint8_t* destination, std::size_t count)
{
    // The kernel's generator: as good a source as OpenSSL's, which seeds from it, without
    // setting up OpenSSL's generators first (a noticeable cost in the window's start). A read
    // may be cut short by a signal or return fewer bytes than asked (above 32 MiB).
    while (count > 0) {
        const ssize_t got = ::getrandom(destination, count, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw CryptoError(std::string("the secure random generator failed (") + std::strerror(errno) + ")");
        }
        destination += got;
        count -= static_cast<std::size_t>(got);
    }
}

void initializeCrypto()
{
    // Its base set-up and exit handler only: with no option at all the call returns without
    // doing anything, and loading the configuration (files read, providers set up) took a few
    // milliseconds of the window's start. The first use that needs the configuration loads it.
    // The fork handlers this option adds do nothing in OpenSSL 3.
    OPENSSL_init_crypto(OPENSSL_INIT_ATFORK, nullptr);
}

Bytes secureRandomBytes(std::size_t count)
{
    Bytes bytes(count);
    fillSecureRandom(bytes.data(), bytes.size());
    return bytes;
}

std::string CryptoError::description() const
{
    return tr("A cryptographic operation failed: %1.", {m_detail});
}

} // namespace KelvorPlatform
