#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Unicode text rules shared by the whole system. Texts are UTF-8. Bytes that are not
// valid UTF-8 never fail these functions: each maximal ill-formed sequence reads as one
// U+FFFD REPLACEMENT CHARACTER (so two different broken sequences compare equal).
namespace KelvorPlatform {

// Equality under Unicode canonical equivalence: "e\u0301" equals "\u00e9". Case counts.
bool textEqual(std::string_view a, std::string_view b);
// A hash consistent with textEqual: canonically equivalent texts hash alike.
std::size_t textHash(std::string_view text);

// Prefix test under canonical equivalence, by whole characters: "cafe\u0301" has the
// prefix "caf\u00e9" but not "cafe" (the accent belongs to the last letter).
bool textHasPrefix(std::string_view text, std::string_view prefix);

// Equality ignoring case as well (canonical normalisation plus full Unicode case folding,
// no locale: "Straße" equals "STRASSE").
bool foldedEqual(std::string_view a, std::string_view b);
// The key foldedEqual compares, as NFC text: names are the same name when their keys are equal.
std::string foldedKey(std::string_view text);

// Case mapping without a locale (no Turkish dotless i): "straße" -> "STRASSE".
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);

// The order a file manager shows names in: numbers inside names compare by value
// ("Item 2" < "Item 10"), case does not decide first ("alpha" < "Beta"). Canonically
// equivalent texts are not ordered; other texts that collate alike are ordered by their
// code points so the order is strict and stable. Any thread (one collator per thread).
bool fileBrowserLess(std::string_view a, std::string_view b);

// The user's language order ignoring case: texts that differ only in case are not ordered
// (use with a stable sort). Digits are not read as numbers. Any thread.
bool caseInsensitiveLess(std::string_view a, std::string_view b);

// Normal forms (invalid bytes become U+FFFD).
std::string toNFC(std::string_view text);
std::string toNFD(std::string_view text);

// User-perceived characters (extended grapheme clusters): how many the text holds, counting
// no further than `limit`; and the text cut after its first `count` of them.
std::size_t characterCount(std::string_view text, std::size_t limit = SIZE_MAX);
std::string firstCharacters(std::string_view text, std::size_t count);
// The text split into its user-perceived characters, in order (a CR LF pair is one).
std::vector<std::string_view> characters(std::string_view text);
// Unicode scalars (code points); an ill-formed sequence counts as one.
std::size_t scalarCount(std::string_view text);

// The text without the characters that draw nothing yet reorder or hide what is around them:
// the bidi controls (embeddings, overrides, isolates, the direction marks) and the zero-width
// and other invisible format characters (zero-width space and joiners, word joiner, invisible
// operators, soft hyphen, byte-order mark). For names the program makes from a user's text.
std::string withoutInvisibleMarks(std::string_view text);

// Well-formedness, and a copy with each ill-formed sequence replaced by U+FFFD.
bool isValidUTF8(std::string_view text);
std::string repairedUTF8(std::string_view text);

// Conversions to and from UTF-16 (text views and script engines count UTF-16 units).
std::u16string toUTF16(std::string_view text);
std::string fromUTF16(std::u16string_view text);   // lone surrogates become U+FFFD

// Length of a UTF-8 text in UTF-16 code units.
std::size_t utf16Length(std::string_view text);
// Converts a byte offset into `text` to the UTF-16 offset of the same position, and back.
// An offset inside a character (or inside a surrogate pair) means that character's start;
// an offset past the end means the end.
std::size_t utf16OffsetFromUTF8(std::string_view text, std::size_t utf8Offset);
std::size_t utf8OffsetFromUTF16(std::string_view text, std::size_t utf16Offset);
// Many byte offsets into one text at once, by the same rule, in one forward walk over the
// text: the result holds the UTF-16 offset of each given offset, in the given order (any
// order; ascending offsets are cheapest). For text views that colour many ranges per text.
std::vector<std::size_t> utf16OffsetsFromUTF8(std::string_view text, std::span<const std::size_t> utf8Offsets);

// ASCII-only helpers for protocol tokens (header names, schemes): bytes above 0x7F are
// compared and copied unchanged.
bool isASCII(std::string_view text);
std::string asciiLowercased(std::string_view text);
std::string asciiUppercased(std::string_view text);
bool asciiEqualIgnoringCase(std::string_view a, std::string_view b);
bool asciiLessIgnoringCase(std::string_view a, std::string_view b);
// Without leading and trailing spaces and tabs only, as header and cookie values are read.
std::string_view trimmedHorizontal(std::string_view text);

// For unordered containers keyed by text under canonical equivalence.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return textHash(text); }
};
struct TextEqualTo {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return textEqual(a, b); }
};

} // namespace KelvorPlatform
