#pragma once
#include <platform/Bytes.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace KelvorPlatform {

// Standard Base64 (the "+/" alphabet) with its "=" padding.
std::string base64Encoded(std::span<const std::uint8_t> bytes);
std::string base64Encoded(std::string_view bytes);

// Standard Base64 with its padding and nothing else: a multiple of four characters, "=" only as
// the last one or two. With zeroTail, the bits a padded group leaves over must be zero (so each
// byte string has one text); without, they are ignored. None when the text is anything else.
std::optional<Bytes> base64Decoded(std::string_view text, bool zeroTail = false);

} // namespace KelvorPlatform
