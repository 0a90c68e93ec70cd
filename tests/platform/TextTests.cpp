/*
 * Pins down how the text functions treat UTF-8 strings: canonical and case-folded comparison,
 * hashing, sort orders, UTF-16 offsets, repair of ill-formed bytes and counting of characters.
 * Many cases sit in tables whose reason goes to SCOPED_TRACE, so a failure names its row. Several
 * functions must agree with each other: equal texts need equal hashes, offsets must count what the
 * UTF-16 conversion produces, and ill-formed input must behave like its repaired form. The tests
 * share nothing but two constant spellings of one accented letter.
 */
#include <platform/Text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace KelvorPlatform;

namespace {
// Two bytes and one scalar here, against three bytes and two scalars in the next constant; readers
// see the same letter, so byte comparison tells them apart and canonical comparison must not.
const std::string eAcute = "\u00e9";          // precomposed
const std::string eCombining = "e\u0301";     // e + COMBINING ACUTE ACCENT
}

TEST(Text, CanonicalEquality)
{
    struct Row { std::string a, b; bool equal; const char* why; };
    // The row with an embedded NUL passes its length, since a string built from the bare literal
    // would stop at the NUL and equal "a". In the third row both sides decompose to d, dot below,
    // dot above once the marks are put in canonical order.
    const Row rows[] = {
        {"caf" + eAcute, "caf" + eCombining, true, "precomposed and decomposed accent"},
        {"K", "\u212a", true, "KELVIN SIGN decomposes to the ASCII letter"},
        {"\u1e0b\u0323", "\u1e0d\u0307", true, "combining marks reordered canonically"},
        {"a\u0323\u0307", "a\u0307\u0323", true, "marks of different classes commute"},
        {"a\u0301\u0300", "a\u0300\u0301", false, "marks of the same class do not"},
        {"Cafe", "cafe", false, "case counts"},
        {"\ufb01", "fi", false, "compatibility ligature is not canonical"},
        {std::string("a\0b", 3), "a", false, "embedded NUL counts"},
        {"", "", true, "empty"},
        {"abc", "abd", false, "ASCII fast path"},
    };
    for (const auto& [a, b, equal, why] : rows) {
        SCOPED_TRACE(why);
        EXPECT_EQ(textEqual(a, b), equal);
        // Equality must not depend on the argument order, so each row is tried both ways.
        EXPECT_EQ(textEqual(b, a), equal);
        // Equal texts must hash alike or a hash map would miss them. Unequal texts are not
        // checked, because a collision is allowed.
        if (equal)
            EXPECT_EQ(textHash(a), textHash(b));
    }
}

TEST(Text, CanonicalKeysInUnorderedMap)
{
    // Hash and equality must be replaced together; with the default of either one, the two
    // spellings could end up as separate keys.
    std::unordered_map<std::string, int, TextHash, TextEqualTo> map;
    map["caf" + eAcute] = 1;
    map["caf" + eCombining] = 2;
    map["K"] = 3;
    map["\u212a"] = 4;
    // Four writes leave two entries, since the second spelling finds the first one and overwrites
    // its value: 1 becomes 2, and 3 becomes 4.
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("caf" + eAcute), 2);
    EXPECT_EQ(map.at("K"), 4);
}

TEST(Text, FoldedEquality)
{
    struct Row { std::string a, b; bool equal; const char* why; };
    // Folding can change the length: the sharp s turns 6 letters into 7, so the texts cannot be
    // compared letter by letter. Both lowercase sigmas fold to the same letter, which makes the
    // final one match.
    const Row rows[] = {
        {"Content-Type", "content-type", true, "ASCII"},
        {"Stra\u00dfe", "STRASSE", true, "full folding: sharp s is two letters"},
        {"\u00c9T\u00c9", "e\u0301t" + eAcute, true, "case and composition at once"},
        {"\u212a", "k", true, "Kelvin sign folds to k"},
        {"\u03a3\u0391\u03a3", "\u03c3\u03b1\u03c2", true, "final sigma"},
        {"abc", "abd", false, "different letters"},
        {"ss", "s", false, "lengths differ"},
    };
    for (const auto& [a, b, equal, why] : rows) {
        SCOPED_TRACE(why);
        EXPECT_EQ(foldedEqual(a, b), equal);
        EXPECT_EQ(foldedEqual(b, a), equal);
    }
}

TEST(Text, PrefixByWholeCharacters)
{
    struct Row { std::string text, prefix; bool has; const char* why; };
    // A byte comparison would get some rows wrong: "cafe" plus a combining accent starts with the
    // bytes of "cafe", but the accent belongs to the e, so the prefix ends inside a character. A
    // flag is likewise one character made of two regional indicators.
    const Row rows[] = {
        {"caf" + eCombining + "/menu", "caf" + eAcute, true, "decomposed text, precomposed prefix"},
        {"caf" + eAcute + "/menu", "caf" + eCombining + "/", true, "precomposed text, decomposed prefix"},
        {"caf" + eCombining, "cafe", false, "the accent belongs to the last letter"},
        {"caf" + eAcute, "cafe", false, "same, precomposed"},
        {"requests/get.json", "requests/", true, "ASCII"},
        {"requests", "requests/", false, "prefix longer than the text"},
        {"a\r\nb", "a\r", false, "CR LF is one character"},
        {"\U0001F1EE\U0001F1F9!", "\U0001F1EE", false, "half a flag is not a character"},
        {"anything", "", true, "empty prefix"},
        {"Caf" + eAcute, "caf", false, "case counts"},
    };
    for (const auto& [text, prefix, has, why] : rows) {
        SCOPED_TRACE(why);
        EXPECT_EQ(textHasPrefix(text, prefix), has);
    }
}

TEST(Text, FoldedKeysAndCaseMapping)
{
    // Equal keys are equal byte for byte, so they can be compared as plain strings; that takes
    // composition as well as folding.
    EXPECT_EQ(foldedKey("Caf" + eCombining), "caf" + eAcute);   // composed, folded
    EXPECT_EQ(foldedKey("STRASSE"), foldedKey("Stra\u00dfe"));
    EXPECT_EQ(foldedKey("I"), "i");                               // no locale: never dotless
    // The result can be longer than the input, here 7 letters from 6, so the mapping cannot be
    // done in place letter by letter.
    EXPECT_EQ(uppercased("stra\u00dfe"), "STRASSE");
    EXPECT_EQ(uppercased("i"), "I");
    EXPECT_EQ(lowercased("\u0130"), "i\u0307");                   // no Turkish rule
    EXPECT_EQ(lowercased("\u00c9T\u00c9"), eAcute + "t" + eAcute);
}

TEST(Text, CaseInsensitiveOrder)
{
    struct Row { std::string a, b; bool less; const char* why; };
    // Two texts that differ only in case are not less in either direction, which makes them
    // equivalent to a sort. Digits compare one at a time, so "10" comes before "2" because 1 is
    // below 2.
    const Row rows[] = {
        {"accept", "Content-Type", true, "letters first"},
        {"Content-Type", "content-type", false, "differ only in case: not ordered"},
        {"content-type", "Content-Type", false, "either way"},
        {"X-Item-10", "X-Item-2", true, "digits are not numbers here"},
        {"e", eAcute, true, "accents count"},
    };
    for (const auto& [a, b, less, why] : rows) {
        SCOPED_TRACE(why);
        EXPECT_EQ(caseInsensitiveLess(a, b), less);
    }
    std::vector<std::string> headers = {"X-b", "accept", "x-B", "Accept", "x-a"};
    // A stable sort keeps equivalent names in their input order, which is why "accept" stays ahead
    // of "Accept" and "X-b" ahead of "x-B".
    std::stable_sort(headers.begin(), headers.end(), caseInsensitiveLess);
    EXPECT_EQ(headers, (std::vector<std::string> {"accept", "Accept", "x-a", "X-b", "x-B"}));
}

TEST(Text, FileBrowserOrder)
{
    struct Row { std::string a, b; bool less; const char* why; };
    // Digit runs compare by value, so 2 comes before 10. In the last row the second letter
    // decides, e before z, before any accent is looked at.
    const Row rows[] = {
        {"Item 2", "Item 10", true, "digits compare as numbers"},
        {"Item 10", "Item 2", false, "and not the other way"},
        {"alpha", "Beta", true, "case does not decide first"},
        {"beta", "Alpha", false, "case does not decide first (reverse)"},
        {"file9.txt", "file10.txt", true, "numbers inside names"},
        {"e" + eAcute, "e" + eCombining, false, "canonically equal texts are not ordered"},
        {"e" + eCombining, "e" + eAcute, false, "in either direction"},
        {"same", "same", false, "irreflexive"},
        {"r" + eAcute + "sum" + eAcute, "rz", true, "accents are secondary to letters"},
    };
    for (const auto& [a, b, less, why] : rows) {
        SCOPED_TRACE(why);
        EXPECT_EQ(fileBrowserLess(a, b), less);
    }
    // Collated alike but not canonically equal: still strictly ordered one way only.
    EXPECT_NE(fileBrowserLess("Item 02", "Item 2"), fileBrowserLess("Item 2", "Item 02"));
}

TEST(Text, FileBrowserSortIsAStrictWeakOrderAcrossThreads)
{
    // "a" and "A" differ only in case and still have a fixed order here; std::sort is not stable,
    // so the comparison itself must settle such ties.
    const std::vector<std::string> expected = {"a", "A", "Item 1", "Item 2", "Item 10", "Item 100", "zebra", "Zulu"};
    auto shuffled = expected;
    std::reverse(shuffled.begin(), shuffled.end());
    std::vector<std::thread> threads;
    // The four copies exist before the first thread starts, so the references stay valid and each
    // thread sorts a vector of its own. What the threads share is the comparison function.
    std::vector<std::vector<std::string>> results(4, shuffled);
    for (auto& result : results)
        threads.emplace_back([&result] { std::sort(result.begin(), result.end(), fileBrowserLess); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, expected);
}

TEST(Text, UTF16LengthsAndOffsets)
{
    // "a" (1 byte, 1 unit), "é" (2, 1), "€" (3, 1), "😀" (4 bytes, 2 units), "b"
    const std::string text = "a\u00e9\u20ac\U0001F600b";
    // 1 + 1 + 1 + 2 + 1 units, while the bytes add up to 1 + 2 + 3 + 4 + 1 = 11.
    EXPECT_EQ(utf16Length(text), 6u);
    EXPECT_EQ(utf16Length(""), 0u);
    EXPECT_EQ(utf16Length("plain"), 5u);

    struct Row { std::size_t utf8, utf16; };
    // Character starts plus the end of the text. Unit 4 is missing because it lies between the two
    // halves of the emoji, which covers units 3 and 4.
    const Row boundaries[] = {{0, 0}, {1, 1}, {3, 2}, {6, 3}, {10, 5}, {11, 6}};
    for (const auto& [utf8, utf16] : boundaries) {
        EXPECT_EQ(utf16OffsetFromUTF8(text, utf8), utf16) << "byte " << utf8;
        EXPECT_EQ(utf8OffsetFromUTF16(text, utf16), utf8) << "unit " << utf16;
    }
    // Inside a character: that character's start. Past the end: the end.
    EXPECT_EQ(utf16OffsetFromUTF8(text, 2), 1u);
    // Byte 8 lies in the emoji at bytes 6 to 9, so the answer is that character's first unit.
    EXPECT_EQ(utf16OffsetFromUTF8(text, 8), 3u);
    EXPECT_EQ(utf8OffsetFromUTF16(text, 4), 6u);   // between the surrogates of the emoji
    EXPECT_EQ(utf16OffsetFromUTF8(text, 99), 6u);
    EXPECT_EQ(utf8OffsetFromUTF16(text, 99), 11u);
    EXPECT_EQ(toUTF16(text), u"a\u00e9\u20ac\U0001F600b");
    EXPECT_EQ(fromUTF16(toUTF16(text)), text);
}

TEST(Text, UTF16OffsetsOfManyByteOffsetsInOneWalk)
{
    // References after characters of one, two and four UTF-16 units' worth of bytes: the
    // ranges a text view colours must land on the reference, not a few units before it.
    struct Row { std::string text; std::vector<std::size_t> bytes; std::vector<std::size_t> units; const char* why; };
    // In the fourth row the characters before the first reference take 2 + 3 + 4 + 1 = 10 bytes
    // but 1 + 2 + 2 + 1 = 6 units, so byte 10 maps to unit 6.
    const Row rows[] = {
        {"\u00e9{{a}}", {2, 7}, {1, 6}, "precomposed e acute: 2 bytes, 1 unit"},
        {"e\u0301{{a}}", {3, 8}, {2, 7}, "e and a combining accent: 2 units, one character"},
        {"\U0001F680{{a}}", {4, 9}, {2, 7}, "rocket: 4 bytes, a surrogate pair"},
        {"\u00e9e\u0301\U0001F680 {{a}} {{b}}", {10, 15, 16, 21}, {6, 11, 12, 17}, "all three before two references"},
        {"{{a}}\U0001F680", {0, 5, 9}, {0, 5, 7}, "start and end of the text"},
        {"\U0001F680{{a}}", {9, 4, 0}, {7, 2, 0}, "offsets in descending order keep their order"},
        {"\U0001F680{{a}}", {2, 99}, {0, 7}, "inside a character: its start; past the end: the end"},
        {"a\xff{{b}}", {2, 7}, {2, 7}, "an ill-formed byte is one replacement unit"},
        {"", {0, 3}, {0, 0}, "empty text"},
    };
    for (const auto& [text, bytes, units, why] : rows) {
        SCOPED_TRACE(why);
        // Results come back in the order of the request, even for descending offsets, so a caller
        // can pair them by index.
        EXPECT_EQ(utf16OffsetsFromUTF8(text, bytes), units);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            EXPECT_EQ(utf16OffsetFromUTF8(text, bytes[i]), units[i]) << "byte " << bytes[i];
    }
    EXPECT_TRUE(utf16OffsetsFromUTF8("abc", {}).empty());

    // Every byte offset of a mixed text agrees with the one-offset conversion.
    const std::string mixed = "x\u00e9e\u0301\U0001F680\xe2\x82{{host}}/\u20ac";
    // Two more entries than bytes: index size() is the end of the text and the one after it lies
    // past the end.
    std::vector<std::size_t> all(mixed.size() + 2);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    const auto converted = utf16OffsetsFromUTF8(mixed, all);
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(converted[i], utf16OffsetFromUTF8(mixed, i)) << "byte " << i;
}

TEST(Text, InvalidUTF8ReadsAsReplacementCharacters)
{
    struct Row { std::string bytes; std::string repaired; const char* why; };
    // Some literals are split, as in "\xff" "b", because a hex escape would otherwise swallow the
    // b as another digit. A cut-off but valid start, E2 82, gives one replacement, whereas C0 can
    // never start a sequence, so C0 and AF give one each.
    const Row rows[] = {
        {"a\xff" "b", "a\ufffd" "b", "byte that never starts a sequence"},
        {"\xe2\x82", "\ufffd", "truncated sequence is one replacement"},
        {"\xe2\x82" "x", "\ufffd" "x", "truncated sequence before ASCII"},
        {"\xc0\xaf", "\ufffd\ufffd", "overlong encoding"},
        {"\xed\xa0\x80", "\ufffd\ufffd\ufffd", "encoded surrogate"},
        {"\xf4\x90\x80\x80", "\ufffd\ufffd\ufffd\ufffd", "beyond U+10FFFF"},
        {"\x80\x80", "\ufffd\ufffd", "lone continuation bytes"},
    };
    for (const auto& [bytes, repaired, why] : rows) {
        SCOPED_TRACE(why);
        EXPECT_FALSE(isValidUTF8(bytes));
        EXPECT_EQ(repairedUTF8(bytes), repaired);
        // Ill-formed text counts as equal to its repaired form, so both must also share one hash.
        EXPECT_TRUE(textEqual(bytes, repaired));
        EXPECT_EQ(textHash(bytes), textHash(repaired));
        // Offsets count what the conversions produce: one unit per replacement.
        EXPECT_EQ(utf16Length(bytes), toUTF16(bytes).size());
        EXPECT_EQ(utf16OffsetFromUTF8(bytes, bytes.size()), utf16Length(bytes));
        // Going back from the last unit must reach the real byte length: for the two bytes E2 82,
        // unit 1 maps to byte 2.
        EXPECT_EQ(utf8OffsetFromUTF16(bytes, utf16Length(bytes)), bytes.size());
        (void)foldedEqual(bytes, "x");
        (void)fileBrowserLess(bytes, "x");
        EXPECT_EQ(toNFC(bytes), repaired);
    }
    EXPECT_TRUE(isValidUTF8("caf" + eAcute));
    EXPECT_EQ(fromUTF16(u"a\xd800" "b"), "a\ufffd" "b");   // lone surrogate
}

TEST(Text, NormalForms)
{
    EXPECT_EQ(toNFC("caf" + eCombining), "caf" + eAcute);
    EXPECT_EQ(toNFD("caf" + eAcute), "caf" + eCombining);
    // The Kelvin sign decomposes to K and is not composed back, so it is lost even in the composed
    // form.
    EXPECT_EQ(toNFC("\u212a"), "K");
}

TEST(Text, ASCIIHelpersLeaveOtherBytesAlone)
{
    // Only A to Z change. The accented letter consists of bytes above 0x7F, which pass through
    // untouched.
    EXPECT_EQ(asciiLowercased("Content-TYPE \u00c9"), "content-type \u00c9");
    EXPECT_EQ(asciiUppercased("x-api-key \u00e9"), "X-API-KEY \u00e9");
    EXPECT_TRUE(asciiEqualIgnoringCase("Accept", "aCCEPT"));
    EXPECT_FALSE(asciiEqualIgnoringCase("\u00c9", "\u00e9"));
    EXPECT_FALSE(asciiEqualIgnoringCase("Accept", "Accepts"));
    EXPECT_TRUE(asciiLessIgnoringCase("accept", "B"));
    EXPECT_FALSE(asciiLessIgnoringCase("B", "accept"));
    // Equal apart from case means not less, as a strict order requires.
    EXPECT_FALSE(asciiLessIgnoringCase("ABC", "abc"));
    EXPECT_TRUE(isASCII("plain text\x7f"));
    EXPECT_FALSE(isASCII("caf" + eAcute));
    // A byte above 0x7F anywhere, in the words read at once or in the rest.
    for (std::size_t at = 0; at < 21; ++at) {
        // 21 is no multiple of 4, 8 or 16, so moving the byte through each position also reaches
        // the remainder after whole words.
        std::string text(21, 'a');
        text[at] = '\x80';
        EXPECT_FALSE(isASCII(text)) << at;
        // A lone continuation byte counts as one replacement scalar, so 20 letters and this byte
        // still make 21.
        EXPECT_EQ(KelvorPlatform::scalarCount(text), 21u) << at;
    }
    EXPECT_EQ(KelvorPlatform::scalarCount(std::string(21, 'a')), 21u);
}

TEST(Text, UserPerceivedCharacters)
{
    struct Row { std::string_view text; std::size_t count; std::string_view firstTwo; };
    const Row rows[] = {
        {"abc", 3, "ab"},
        {"e\u0301x", 2, "e\u0301x"},          // a letter with a combining accent is one character
        {"\u2764\ufe0f!", 2, "\u2764\ufe0f!"},   // an emoji with its variation selector
        {"a\r\nb", 3, "a\r\n"},               // CR LF is one character
        {"", 0, ""},
    };
    for (const auto& [text, count, firstTwo] : rows) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(KelvorPlatform::characterCount(text), count);
        // Cuts at character boundaries, so two characters may take more than two bytes; a shorter
        // text comes back whole.
        EXPECT_EQ(KelvorPlatform::firstCharacters(text, 2), firstTwo);
    }
    EXPECT_EQ(KelvorPlatform::characterCount("\u00e9\u00e9\u00e9\u00e9", 2), 2u);   // counting stops at the limit
    // One character to a reader but two scalars, the heart and its variation selector.
    EXPECT_EQ(KelvorPlatform::scalarCount("\u2764\ufe0f"), 2u);
    EXPECT_EQ(KelvorPlatform::scalarCount("a\xff" "b"), 3u);
}
