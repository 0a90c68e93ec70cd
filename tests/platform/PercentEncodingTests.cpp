/*
 * Checks percent-encoding in both directions, from single hex digits up to a round trip. Strict
 * decoding yields no value for a malformed escape or a result that is not UTF-8, while form
 * decoding leaves a bad escape as it was written.
 */
#include <platform/PercentEncoding.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using KelvorPlatform::hexDigitValue;
using KelvorPlatform::percentDecoded;

TEST(PercentEncoding, HexDigitValueReadsEitherCaseAndRefusesOthers)
{
    EXPECT_EQ(hexDigitValue('0'), 0);
    EXPECT_EQ(hexDigitValue('9'), 9);
    EXPECT_EQ(hexDigitValue('a'), 10);
    EXPECT_EQ(hexDigitValue('F'), 15);
    // Most of these sit directly beside a valid range: '/' and ':' around the digits, '@' and 'G'
    // around A to F, '`' and 'g' around a to f.
    for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xff'})
        EXPECT_EQ(hexDigitValue(c), -1) << int(c);
}

TEST(PercentEncoding, DecodesEscapesAndRefusesMalformedOnes)
{
    struct Case {
        const char* name;
        std::string text;
        // No value means the text was refused, which differs from the empty string that empty
        // input decodes to.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"plain", "a/b c", "a/b c"},
        {"plus stays", "a+b", "a+b"},
        {"either case", "%2f%2F", "//"},
        {"multibyte", "caf%C3%A9", "caf\xC3\xA9"},
        {"escaped percent", "100%25", "100%"},
        {"NUL", "a%00b", std::string("a\0b", 3)},
        {"trailing percent", "abc%", std::nullopt},
        {"one digit at end", "abc%4", std::nullopt},
        {"not hex", "%zz", std::nullopt},
        {"not UTF-8", "%C3", std::nullopt},
        {"raw not UTF-8", "\xff", std::nullopt},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentDecoded(c.text), c.expected) << c.name;
}

TEST(PercentEncoding, FormPiecesTakePlusAsSpaceAndKeepABadEscapeAsWritten)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a+b%2Bc", "a b+c"},
        {"caf%C3%A9+au+lait", "caf\xC3\xA9 au lait"},
        {"100%+sure", "100% sure"},   // a bad escape: only the plus signs change
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(formDecoded(text), expected) << text;
}

TEST(PercentEncoding, EncodesWhatTheCallerDoesNotKeepAndRoundTrips)
{
    using KelvorPlatform::isUnreservedURLByte;
    using KelvorPlatform::percentEncoded;
    EXPECT_EQ(percentEncoded("aZ9-._~", isUnreservedURLByte), "aZ9-._~");
    EXPECT_EQ(percentEncoded("a b&c=d+e/f%", isUnreservedURLByte), "a%20b%26c%3Dd%2Be%2Ff%25");
    // The explicit length keeps the leading NUL, which would otherwise end the string. Bytes above
    // 127 must reach the predicate as unsigned values and come out as two upper-case digits.
    EXPECT_EQ(percentEncoded(std::string("\0\xff", 2), isUnreservedURLByte), "%00%FF");
    // The predicate names the bytes to keep, so here the slash stays and only the space is
    // escaped.
    EXPECT_EQ(percentEncoded("a/b c", [](unsigned char byte) { return byte != ' '; }), "a/b%20c");
    const std::string text = "caf\xC3\xA9 & 100%";
    EXPECT_EQ(percentDecoded(percentEncoded(text, isUnreservedURLByte)), text);
}
