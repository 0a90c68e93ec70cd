/*
 * Checks the small scanners that step over signs, digits and exponents in a text, and the
 * formatting of doubles for messages. Each scanner takes a start position and returns the position
 * after what it accepted, so calls can be chained.
 */
#include <platform/NumberText.h>

#include <gtest/gtest.h>

#include <cmath>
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
    // An unchanged position means there is no exponent, as in "1x"; npos means one was begun but
    // has no digits, as in "1e+".
    struct Row { std::string_view text; std::size_t from; std::size_t end; };
    const Row rows[] = {
        {"1e5", 1, 3},   {"1E+05", 1, 5}, {"1e-7x", 1, 4}, {"1", 1, 1},
        {"1x", 1, 1},    {"1e", 1, none}, {"1e+", 1, none}, {"1e+x", 1, none},
    };
    for (const auto& [text, from, end] : rows)
        EXPECT_EQ(skipExponent(text, from), end) << text;
}

TEST(NumberText, NumbersForMessages)
{
    struct Row { double value; std::string_view text; };
    // Whole numbers below 10^15 are written out in full, and negative zero loses its sign.
    const Row rows[] = {
        {3.0, "3"},   {-2.0, "-2"},          {-0.0, "0"},        {2.5, "2.5"},       {0.1, "0.1"},
        {1e15, "1e+15"},                     // from 10^15 on, the shortest form
        {999999999999999.0, "999999999999999"},
        {-999999999999999.0, "-999999999999999"},
        {0.30000000000000004, "0.30000000000000004"},
        {1e-7, "1e-07"},
        {12.5, "12.5"},
    };
    for (const auto& [value, text] : rows)
        EXPECT_EQ(KelvorPlatform::numberText(value), text) << value;
    EXPECT_EQ(KelvorPlatform::numberText(HUGE_VAL), "inf");
}
