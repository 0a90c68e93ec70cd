/*
 * Converts between bytes and Base64 with OpenSSL's block functions, adding the checks and length
 * corrections they leave to the caller. The encoder appends chunk by chunk to one string; the
 * decoder checks the whole text first, decodes it in one call and then cuts off the padding's
 * bytes.
 */
#include <platform/Base64.h>

#include <openssl/evp.h>

#include <algorithm>
#include <climits>

namespace KelvorPlatform {

std::string base64Encoded(std::string_view bytes)
{
    return base64Encoded(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string base64Encoded(std::span<const std::uint8_t> bytes)
{
    std::string text;
    // EVP_EncodeBlock takes an int count; larger inputs go in whole groups of three.
    constexpr std::size_t chunk = 3 * (1 << 28);
    for (std::size_t start = 0; start < bytes.size(); start += chunk) {
        const std::size_t count = std::min(chunk, bytes.size() - start);
        const std::size_t at = text.size();
        // The extra byte holds the NUL that EVP_EncodeBlock writes after its text: 5 bytes give 8
        // characters and need room for 9. The resize below drops it again.
        text.resize(at + 4 * ((count + 2) / 3) + 1);
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + at), bytes.data() + start, static_cast<int>(count));
        text.resize(at + static_cast<std::size_t>(written > 0 ? written : 0));
    }
    return text;
}

namespace {

int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::optional<Bytes> base64Decoded(std::string_view text, bool zeroTail)
{
    if (text.size() % 4 != 0 || text.size() / 4 * 3 > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    if (text.empty())
        return Bytes {};
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    const std::size_t letters = text.size() - padding;
    // EVP_DecodeBlock skips white space around the text, so every letter is checked here. A "="
    // further forward fails too: "====" counts two as padding and stops at the first.
    for (std::size_t i = 0; i < letters; ++i)
        if (sextet(text[i]) < 0)
            return std::nullopt;
    // The last letter's bits past the final byte: four before "==", two before "=".
    if (zeroTail && padding && (sextet(text[letters - 1]) & (padding == 2 ? 0xF : 0x3)) != 0)
        return std::nullopt;
    Bytes bytes(text.size() / 4 * 3);
    const int written = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes: "TQ==" reports 3, and taking off 2 leaves the
    // single byte "M".
    bytes.resize(static_cast<std::size_t>(written) - padding);
    return bytes;
}

} // namespace KelvorPlatform
