#include <platform/Crypto.h>

#include <gtest/gtest.h>

using namespace KelvorPlatform;

TEST(Crypto, SHA256KnownAnswers)
{
    struct Row { std::string input; const char* hex; };
    const Row rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // two blocks, the padding spills into the second
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& [input, hex] : rows)
        EXPECT_EQ(sha256Hex(input), hex) << input;
    // Embedded NUL: the string and byte overloads agree and the NUL counts.
    const Bytes withNul = {'a', 0, 'b'};
    EXPECT_EQ(sha256Hex(std::string_view("a\0b", 3)), sha256Hex(withNul));
    EXPECT_NE(sha256Hex(withNul), sha256Hex("a"));
    EXPECT_EQ(hexString(sha256("abc")), sha256Hex("abc"));
}

TEST(Crypto, SecureRandomBytes)
{
    EXPECT_TRUE(secureRandomBytes(0).empty());
    const Bytes a = secureRandomBytes(64);
    const Bytes b = secureRandomBytes(64);
    ASSERT_EQ(a.size(), 64u);
    EXPECT_NE(a, b);
    EXPECT_NE(a, Bytes(64, 0));

    // The kernel hands out at most 32 MiB - 1 per read: the bytes after the first read are
    // filled too, not left as they were.
    constexpr std::size_t large = 40u << 20;
    const Bytes big = secureRandomBytes(large);
    ASSERT_EQ(big.size(), large);
    const std::size_t tail = 4096;
    EXPECT_NE(Bytes(big.end() - tail, big.end()), Bytes(tail, 0));
}

TEST(Crypto, HexString)
{
    EXPECT_EQ(hexString(Bytes {0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
    EXPECT_EQ(hexString(Bytes {}), "");
}
