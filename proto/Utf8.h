#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace TrevixProto {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const std::uint8_t* data, std::size_t size);
// The bytes as UTF-8 text, each ill-formed sequence replaced by U+FFFD.
std::string repairUtf8(const std::uint8_t* data, std::size_t size);
// Appends one Unicode scalar as UTF-8.
void appendUtf8(char32_t scalar, std::string& out);
// Length in bytes of the well-formed sequence starting at data, or 0 when ill-formed.
std::size_t utf8SequenceLength(const std::uint8_t* data, std::size_t size);

} // namespace TrevixProto
