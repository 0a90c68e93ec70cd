#pragma once
// Text from a peer shown to a person: its invisible and bidi characters as marks, and, beside
// the program's own words, isolated. The rule behind the model's OutsideText, here so that the
// protocol libraries and the mock, which put a peer's words into their own sentences, follow it
// too.
#include <string>
#include <string_view>

namespace KelvorPlatform {

// Characters that draw nothing yet change what the text says or how it reads: controls other
// than tab and line feed, bidi embeddings, overrides, isolates and marks, zero-width and other
// invisible format characters.
bool isInvisible(char32_t);

// Appends the mark an invisible character is shown as: "\u202E", or "\u{E0041}" above U+FFFF.
void appendMark(std::string& out, char32_t);

// The text with each invisible character as a "\u202E"-style escape ("\u{E0041}" above
// U+FFFF); invalid UTF-8 becomes U+FFFD.
std::string markedText(std::string_view text);

// markedText, then isolated (bidiIsolated): a peer's name or words inside a sentence.
std::string markedName(std::string_view text);

} // namespace KelvorPlatform
