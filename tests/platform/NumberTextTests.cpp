#include <platform/NumberText.h>

#include <gtest/gtest.h>

#include <string_view>

using namespace KelvorPlatform::NumberText;

TEST(NumberText, SignsDigitsAndExponents)
{
    EXPECT_EQ(skipSign("-1", 0, false), 1u);
    EXPECT_EQ(skipSign("+1", 0, false), 0u);
    EXPECT_EQ(skipSign("+1", 0, true), 1u);
    EXPECT_EQ(skipSign("", 0, true), 0u);

    EXPECT_EQ(skipDigits("12a", 0), 2u);
    EXPECT_EQ(skipDigits("a12", 0), 0u);
    EXPECT_EQ(skipDigits("a12", 1), 3u);

    constexpr auto none = std::string_view::npos;
    struct Row { std::string_view text; std::size_t from; std::size_t end; };
    const Row rows[] = {
        {"1e5", 1, 3},   {"1E+05", 1, 5}, {"1e-7x", 1, 4}, {"1", 1, 1},
        {"1x", 1, 1},    {"1e", 1, none}, {"1e+", 1, none}, {"1e+x", 1, none},
    };
    for (const auto& [text, from, end] : rows)
        EXPECT_EQ(skipExponent(text, from), end) << text;
}
