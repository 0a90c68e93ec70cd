/*
 * Checks identifier generation, parsing, printing, hashing and ordering through the public
 * interface of the type. Random values are judged by their printed text and then parsed back, so
 * generator, printer and parser must agree with one another. One test forks and compares an
 * identifier made in each process, since both start from the same memory. The rest use fixed texts
 * to pin down which spelling is accepted and how octets map to digits and order.
 */
#include <platform/UUID.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <unordered_set>

using KelvorPlatform::UUID;

TEST(UUID, RandomIsVersion4WithLowerCaseCanonicalText)
{
    std::unordered_set<UUID> seen;
    for (int i = 0; i < 200; ++i) {
        const UUID uuid = UUID::random();
        const std::string text = uuid.string();
        // The 36 characters are 32 hex digits and 4 hyphens. Groups of 8 and 4 digits with their
        // hyphens take indexes 0 to 13, so index 14 opens the third group, and index 19 the
        // fourth.
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(text[14], '4') << text;   // version nibble
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;   // variant
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef-"), std::string::npos) << text;
        EXPECT_EQ(UUID::fromString(text), uuid);
        EXPECT_TRUE(seen.insert(uuid).second) << "duplicate " << text;
    }
}

TEST(UUID, AForkedChildNeverRepeatsItsParentsIDs)
{
    (void)UUID::random();   // the parent's pool now holds unused bytes
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Had the child kept the inherited pool, this would be the same identifier the parent
        // draws after the fork.
        const std::string text = UUID::random().string();
        const bool written = ::write(pipeEnds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string childText(36, '\0');
    // The parent has closed its own write end by now, so a child that dies before writing gives a
    // count of 0 here instead of a read that blocks forever.
    const ssize_t count = ::read(pipeEnds[0], childText.data(), childText.size());
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(count, 36);
    EXPECT_NE(UUID::random().string(), childText);
}

TEST(UUID, ParsesEitherCaseAndPrintsLowerCase)
{
    const auto upper = UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const auto lower = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    const auto mixed = UUID::fromString("e621E1f8-C36c-495a-93Fc-0c247a3e6e5F");
    ASSERT_TRUE(upper && lower && mixed);
    EXPECT_EQ(*upper, *lower);
    EXPECT_EQ(*mixed, *lower);
    EXPECT_EQ(upper->string(), "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    EXPECT_EQ(std::hash<UUID>()(*upper), std::hash<UUID>()(*lower));
    // Octets stand in the order of the text: the first two digits, E6, are octet 0 and the last
    // two, 5F, octet 15.
    EXPECT_EQ(upper->octets()[0], 0xE6);
    EXPECT_EQ(upper->octets()[15], 0x5F);
}

TEST(UUID, RefusesAnythingButTheCanonicalForm)
{
    const char* rows[] = {
        "",
        "e621e1f8c36c495a93fc0c247a3e6e5f",          // no hyphens
        "{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}",    // braces
        " e621e1f8-c36c-495a-93fc-0c247a3e6e5f",     // leading space
        "e621e1f8-c36c-495a-93fc-0c247a3e6e5f ",     // trailing space
        "e621e1f8-c36c-495a-93fc-0c247a3e6e5",       // one digit short
        "e621e1f8-c36c-495a-93fc-0c247a3e6e5g",      // not hex
        "e621e1f8c-36c-495a-93fc-0c247a3e6e5f",      // hyphen misplaced
        "e621e1f8-c36c-495a-93fc+0c247a3e6e5f",      // wrong separator
        "urn:uuid:e621e1f8-c36c-495a-93fc-0c247a3e6e5f",
    };
    for (const char* row : rows)
        EXPECT_FALSE(UUID::fromString(row).has_value()) << '"' << row << '"';
    // The explicit length keeps the NUL in the view: 35 valid characters plus the NUL make 36, so
    // a length check alone would let this through.
    EXPECT_FALSE(UUID::fromString(std::string_view("e621e1f8-c36c-495a-93fc-0c247a3e6e5\0", 36)).has_value());
}

TEST(UUID, DefaultIsNilAndOrderFollowsTheOctets)
{
    EXPECT_TRUE(UUID().isNil());
    EXPECT_EQ(UUID().string(), "00000000-0000-0000-0000-000000000000");
    EXPECT_FALSE(UUID::random().isNil());
    const auto one = *UUID::fromString("00000000-0000-0000-0000-000000000001");
    const auto high = *UUID::fromString("10000000-0000-0000-0000-000000000000");
    // The first octet weighs most: a 1 in the last octet sorts below 0x10 in the first.
    EXPECT_LT(UUID(), one);
    EXPECT_LT(one, high);
    EXPECT_NE(std::hash<UUID>()(one), std::hash<UUID>()(high));
}
