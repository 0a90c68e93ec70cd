/*
 * Checks the layout of appendBracketedList, which writes the brackets and separators and leaves
 * each element to a callback.
 */
#include <platform/BracketedList.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using KelvorPlatform::appendBracketedList;

TEST(BracketedList, CompactPrettyAndEmpty)
{
    // Starting from "x" shows that the text is appended, not replaced.
    const auto written = [](const std::vector<int>& elements, bool pretty, std::size_t indent) {
        std::string out = "x";
        appendBracketedList(out, '[', ']', elements, pretty, indent, [&](int element) { out += std::to_string(element); });
        return out;
    };
    EXPECT_EQ(written({1, 2, 3}, false, 0), "x[1,2,3]");
    EXPECT_EQ(written({1, 2}, true, 0), "x[\n  1,\n  2\n]");
    // Indent 4 puts elements at 6 spaces and the closing bracket at 4.
    EXPECT_EQ(written({7}, true, 4), "x[\n      7\n    ]");
    EXPECT_EQ(written({}, true, 4), "x[]");
    EXPECT_EQ(written({}, false, 0), "x[]");
}
