/*
 * Checks base64 in both directions against fixed pairs, then the texts the decoder must refuse.
 * The decoder's second argument makes it also refuse spare bits that aren't zero.
 */
#include <platform/Base64.h>

#include <gtest/gtest.h>

using namespace KelvorPlatform;

TEST(Base64, KnownAnswersBothWays)
{
    struct Row { std::string bytes; std::string text; };
    // The last pair needs sextets 62 and 63, which shows the standard alphabet with + and /.
    const Row rows[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\x00\x01\x02\xff", 4), "AAEC/w=="}, {"\xfb\xff", "+/8="},
    };
    for (const auto& [bytes, text] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(base64Encoded(bytes), text);
        EXPECT_EQ(base64Encoded(Bytes(bytes.begin(), bytes.end())), text);
        for (bool zeroTail : {false, true}) {
            const auto decoded = base64Decoded(text, zeroTail);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(std::string(decoded->begin(), decoded->end()), bytes);
        }
    }
}

TEST(Base64, RefusesAnythingElse)
{
    // Padding is required and must end the text; line breaks, spaces and the URL alphabet's - and
    // _ are refused.
    for (std::string_view text : {"Zg", "Zg=", "Zm9", "Z===", "Zg==Zg==", "Zm=v", "Zm9v\n", " Zm9v", "Zm9-", "Zm9_", "Zm\xc3\xa9"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(base64Decoded(text));
    }
    // Bits past the last byte: ignored unless each byte string must have one text.
    for (std::string_view text : {"Zh==", "Zm9=", "AB=="}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(base64Decoded(text));
        // Zh== differs from Zg== only in the four bits after the byte "f".
        EXPECT_FALSE(base64Decoded(text, true));
    }
}
