/*
 * Holds AnchoredPattern, a search that handles a narrow set of patterns, to the answers ICU gives
 * through SchemaPattern. The tests first pin which patterns parse accepts, then compare both
 * searches on listed and on random input, and last pin the texts for which the anchored search
 * gives no answer. An empty result there means undecided, not "no match".
 */
#include <Davazure/SchemaPattern.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Davazure;

namespace {

// ICU's answer, which the anchored search must give wherever it answers.
std::optional<bool> icuFound(std::string_view pattern, std::string_view text)
{
    // The result is empty both for a pattern that doesn't compile and for a search without an
    // answer.
    const auto compiled = SchemaPattern::compile(pattern);
    return compiled ? compiled->search(text) : std::nullopt;
}

void expectSameAsICU(std::string_view pattern, const AnchoredPattern& anchored, std::string_view text)
{
    SCOPED_TRACE(std::string(pattern) + " on \"" + std::string(text) + "\"");
    const auto found = anchored.search(text);
    // Checked before comparing, since two empty results would otherwise count as agreement.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found, icuFound(pattern, text));
}

} // namespace

TEST(AnchoredPattern, TakesOnlyPlainShapesWithForcedCounts)
{
    struct Row {
        std::string_view pattern;
        bool taken;
    };
    // In ^a?b*c{1,}$ the sets are disjoint, so the next character alone decides whether a count
    // goes on. In ^a?a$ the first a could belong to either item. ^[a-z]*[0-9]?[a-c]$ shows that
    // the overlap reaches past an optional item: without a digit, [a-c] follows [a-z]* directly.
    const Row rows[] = {
        {"^[a-z][a-z0-9-]*$", true},
        {"^[A-Z]{3}-[0-9]{4}$", true},
        {"^[0-9]{5}$", true},
        {"^\\d{2,4}\\.\\d+$", true},
        {"^[-_a-zA-Z0-9]+@example,com$", true},
        {"^$", true},
        {"^a?b*c{1,}$", true},
        // Unanchored at either end: every start or end position counts.
        {"[0-9]{5}", false},
        {"^[0-9]{5}", false},
        {"[0-9]{5}$", false},
        // A variable count whose set overlaps what may follow it needs backtracking.
        {"^[a-z]*[a-z0-9]$", false},
        {"^a?a$", false},
        {"^[a-z]*[0-9]?[a-c]$", false},
        {"^(a+)+$", false},
        // Shapes left to ICU.
        {"^[^a]+$", false},
        {"^.+$", false},
        {"^a|b$", false},
        {"^\\w+$", false},
        {"^\\s$", false},
        {"^[a-z&&[^b]]$", false},
        {"^[[:alpha:]]$", false},
        {"^\\p{L}$", false},
        {"^a+?$", false},
        {"^a++$", false},
        {"^a{2}{3}$", false},
        {"^a{0}$", false},
        {"^a{3,2}$", false},
        {"^a{1001}$", false},
        {"^[a-]b-$", true},
        {"^[a-c-e]$", false},
        {"^[z-a]$", false},
        {"^[A-z]$", false},
        {"^[]$", false},
        {"^[a$", false},
        {"^a\\$", false},
        {"^é$", false},
        {"^ab c$", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pattern));
        const auto anchored = AnchoredPattern::parse(row.pattern);
        EXPECT_EQ(anchored.has_value(), row.taken);
        // A pattern taken here must be valid for ICU too, or the two searches would disagree on
        // whether it is a pattern at all.
        if (anchored)
            EXPECT_NE(SchemaPattern::compile(row.pattern), nullptr);
    }
}

// The line ends matter because ICU's $ also matches before a final line terminator: "abc\n" fits
// ^[a-z][a-z0-9-]*$, but "abc\n\n" doesn't. The text with a NUL needs its explicit length of 3, or
// the view would end at "ab".
TEST(AnchoredPattern, AnswersAsICUDoes)
{
    const std::vector<std::string_view> patterns = {
        "^[a-z][a-z0-9-]*$", "^[A-Z]{3}-[0-9]{4}$", "^[0-9]{5}$", "^\\d{2,4}\\.\\d+$", "^a?b*c{1,}$", "^$", "^[a-]b-$",
        "^[0-9]{4}$", "^x{2,3}y{0,2}z$", "^[+.]{1,2}:[a-c]$"};
    // Line ends after the match, empty texts, NUL, and texts made of the patterns' own characters.
    const std::vector<std::string_view> texts = {
        "", "\n", "\r\n", "abc", "abc\n", "abc\r", "abc\r\n", "abc\v", "abc\f", "abc\n\n", "abc\n\r", "abc ", std::string_view("ab\0", 3),
        "ABC-1234", "ABC-1234\n", "ABC-12345", "AB-1234", "abc-1234", "12345", "1234", "123456", "12.5", "1234.", "12345.6",
        "c", "bbc", "abbbc", "ac", "a", "ab-", "-b-", "b-", "xxz", "xxxz", "xxxxz", "xxyyz", "xxyyyz", "+:a", "+.:c", "++.:a"};
    for (const auto pattern : patterns) {
        const auto anchored = AnchoredPattern::parse(pattern);
        ASSERT_TRUE(anchored) << pattern;
        for (const auto text : texts)
            expectSameAsICU(pattern, *anchored, text);
    }
}

TEST(AnchoredPattern, AgreesWithICUOnRandomPatternsAndTexts)
{
    // Random patterns over a small alphabet of pieces, random texts over the characters they use.
    const std::vector<std::string_view> atoms = {"a", "b", "-", "[a-b]", "[ab-]", "\\d", "[0-2]", "\\.", "[.]", "x", "[a-z]"};
    // The empty count is listed twice, so an item stands without a count in about two of nine
    // draws.
    const std::vector<std::string_view> counts = {"", "", "*", "+", "?", "{2}", "{1,3}", "{0,2}", "{2,}"};
    const std::string alphabet = "ab-x.0129z\n\r ";
    // The seed is fixed and the generator's raw numbers are used with %, so a failing pattern
    // comes up again on the next run and with another standard library.
    std::mt19937 random(20260115);
    int tried = 0;
    for (int p = 0; p < 4000; ++p) {
        std::string pattern = "^";
        const int items = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < items; ++i) {
            pattern += atoms[random() % atoms.size()];
            pattern += counts[random() % counts.size()];
        }
        pattern += "$";
        const auto anchored = AnchoredPattern::parse(pattern);
        // Many random patterns have overlapping neighbours and are refused; the count of accepted
        // ones is checked at the end, so the test can't pass by refusing nearly everything.
        if (!anchored)
            continue;
        ++tried;
        ASSERT_NE(SchemaPattern::compile(pattern), nullptr) << pattern;
        for (int t = 0; t < 40; ++t) {
            std::string text;
            const int length = static_cast<int>(random() % 8);
            for (int i = 0; i < length; ++i)
                text.push_back(alphabet[random() % alphabet.size()]);
            expectSameAsICU(pattern, *anchored, text);
        }
    }
    EXPECT_GT(tried, 100);
}

TEST(AnchoredPattern, LeavesLongAndNonASCIITextsToICU)
{
    const auto anchored = AnchoredPattern::parse("^[a-z]+$");
    ASSERT_TRUE(anchored);
    // The length bound is inclusive: longestText letters are still answered, and one more gives an
    // empty result rather than false.
    EXPECT_EQ(anchored->search(std::string(AnchoredPattern::longestText, 'a')), true);
    EXPECT_EQ(anchored->search(std::string(AnchoredPattern::longestText + 1, 'a')), std::nullopt);
    EXPECT_EQ(anchored->search("caf\xc3\xa9"), std::nullopt);
    EXPECT_EQ(anchored->search("abc\xc2\x85"), std::nullopt);   // U+0085 ends a line for ICU
}
