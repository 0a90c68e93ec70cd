/*
 * Checks the text column width that comes from a natural width and the longest word, one table row
 * per case.
 */
#include <design/AlertLayout.h>

#include <gtest/gtest.h>

using namespace KelvorDesign;

TEST(AlertLayout, TheTextColumnFitsItsLongestWordBetweenTheBounds)
{
    struct Row { const char* what; int natural, longestWord, width; };
    const Row rows[] = {
        {"a short question keeps the minimum", 120, 60, AlertLayout::minimumTextWidth},
        {"a sentence that fits one line stays on one line", 480, 90, 480},
        {"a long sentence wraps at the minimum", 1400, 90, AlertLayout::minimumTextWidth},
        {"an address wider than the minimum widens the column", 1400, 520, 520},
        {"an address wider than the maximum is held at the maximum", 1400, 900, AlertLayout::maximumTextWidth},
        {"nothing at all", 0, 0, AlertLayout::minimumTextWidth},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Natural 1400 with longest word 520 gives 520: the word exceeds the minimum, so the
        // column widens just far enough to hold it.
        EXPECT_EQ(AlertLayout::textWidth(row.natural, row.longestWord), row.width);
    }
}
