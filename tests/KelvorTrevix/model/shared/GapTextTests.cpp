#include <KelvorTrevix/model/shared/GapText.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace KelvorTrevix;

namespace {

// Every byte, read one by one across the gap and in one piece, is the plain string's.
void expectSame(GapText& gap, const std::string& plain)
{
    ASSERT_EQ(gap.size(), plain.size());
    for (std::size_t at = 0; at < plain.size(); ++at)
        ASSERT_EQ(gap[at], plain[at]) << "at " << at;
}

} // namespace

TEST(GapText, EditsMatchAPlainStringWhereverTheyFall)
{
    struct Step { std::size_t start; std::size_t removed; std::string inserted; bool read; };
    const std::string start = "0123456789abcdefghij";
    const Step steps[] = {
        {5, 0, "x", false},                       // opens the gap
        {6, 0, "y", false},                       // typed on, at the gap
        {7, 0, "z", false},
        {6, 1, "", false},                        // a backspace just before the gap
        {0, 0, "front", false},                   // the gap moves to the start
        {26, 0, "end", false},                    // and to the end
        {3, 4, "ABCD", false},                    // same size, behind the gap
        {2, 10, "", true},                        // a long removal, then a read in one piece
        {4, 0, std::string(5000, 'w'), false},    // more than the gap holds: it widens
        {4, 5000, "", false},
        {0, 19, "", false},                       // all of it
        {0, 0, "again", true},
    };
    GapText gap(start);
    std::string plain = start;
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.start << " -" << step.removed << " +" << step.inserted.size());
        gap.edit(step.start, step.removed, step.inserted);
        plain.replace(step.start, step.removed, step.inserted);
        expectSame(gap, plain);
        if (step.read)
            ASSERT_EQ(gap.str(), plain);
    }
    EXPECT_EQ(gap.str(), plain);
    gap.replace(1, 2, "--");   // in place, the text staying in one piece
    plain.replace(1, 2, "--");
    EXPECT_EQ(gap.str(), plain);
}

TEST(GapText, MatchesReadsAcrossTheGap)
{
    GapText gap(std::string("hello world"));
    gap.edit(5, 0, ",");   // "hello, world" with the gap after the comma
    struct Row { std::size_t start; std::size_t length; std::string bytes; bool matches; };
    const Row rows[] = {
        {0, 5, "hello", true},      // all before the gap
        {7, 5, "world", true},      // all after it
        {3, 5, "lo, w", true},      // across it
        {3, 5, "lo, x", false},     // the last byte, after it, differs
        {3, 5, "Lo, w", false},     // the first, before it, differs
        {6, 0, "", true},
        {10, 3, "ld!", false},      // past the end
        {0, 3, "he", false},        // the length is not the bytes'
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(gap.matches(row.start, row.length, row.bytes), row.matches);
    }
}

TEST(GapText, ARandomRunOfEditsAndReadsKeepsTheText)
{
    std::mt19937 random(7);
    std::string plain(3000, 'a');
    for (std::size_t at = 0; at < plain.size(); ++at)
        plain[at] = char('a' + at % 26);
    GapText gap(plain);
    for (int round = 0; round < 3000; ++round) {
        // Edits anywhere, now and then one longer than the gap, and reads in one piece.
        const std::size_t start = std::uniform_int_distribution<std::size_t>(0, plain.size())(random);
        const std::size_t removed = std::uniform_int_distribution<std::size_t>(0, std::min<std::size_t>(3, plain.size() - start))(random);
        const std::string inserted(std::uniform_int_distribution<std::size_t>(0, round % 97 == 0 ? 9000 : 2)(random), char('A' + round % 26));
        if (round % 5)
            gap.edit(start, removed, inserted);
        else
            gap.replace(start, removed, inserted);
        plain.replace(start, removed, inserted);
        if (round % 37 == 0)
            ASSERT_EQ(gap.str(), plain) << "round " << round;
    }
    expectSame(gap, plain);
    EXPECT_EQ(gap.str(), plain);
}
