#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 helpers shared by the JSON reader, writer, source parser and patch.
namespace KelvorJSON::jsonutf8 {

// Length of the well-formed UTF-8 sequence starting at text[i] (1 to 4), or 0 when the
// bytes there are ill-formed (overlong forms, surrogates and code points above U+10FFFF
// included).
std::size_t sequenceLength(std::string_view text, std::size_t i);

// Appends text to out, each maximal ill-formed sequence replaced by U+FFFD.
void appendRepaired(std::string& out, std::string_view text);

// The bytes as UTF-8 text, each maximal ill-formed sequence replaced by U+FFFD.
std::string repaired(const std::uint8_t* data, std::size_t size);

// True when the whole text is well-formed UTF-8.
bool isValid(std::string_view text);

void appendCodePoint(std::string& out, std::uint32_t codePoint);

} // namespace KelvorJSON::jsonutf8
