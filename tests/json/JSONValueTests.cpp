/*
 * Covers the JSONValue type itself: its conversions to text and to bool, its equality and hash,
 * and lookup and editing of objects. Two rules run through the tests. Values that compare equal
 * must hash equally, whatever their member order, sign of zero or Unicode composition. A number
 * read from text keeps its literal, whereas one built from a C++ double has just the double, and
 * this decides how each is written and compared.
 */
#include <json/JSONValue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using KelvorJSON::JSONArray;
using KelvorJSON::JSONObject;
using KelvorJSON::JSONValue;

TEST(JSONValue, TextOfEachKind)
{
    struct Row {
        const char* why;
        JSONValue value;
        std::string text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Whole doubles below 1e15 in size are written as integers; from 1e15 on the exponent form is
    // used. A string on its own comes out bare, but inside a container it is quoted and its slash
    // escaped. NaN likewise gives "nan" alone, yet empties the text of an array that holds it.
    const Row rows[] = {
        {"whole double", 3.0, "3"},
        {"minus zero has no sign", -0.0, "0"},
        {"negative whole", -7, "-7"},
        {"just below 1e15", 999999999999999.0, "999999999999999"},
        {"half is not whole", 0.5, "0.5"},
        {"shortest round trip", 0.1, "0.1"},
        {"1e15 is written as a double", 1e15, "1e+15"},
        {"1e20 is written as a double", 1e20, "1e+20"},
        {"not a number", nan, "nan"},
        {"infinity", inf, "inf"},
        {"minus infinity", -inf, "-inf"},
        {"boolean", true, "true"},
        {"string unquoted and unescaped", "a\"/b", "a\"/b"},
        {"null is empty", nullptr, ""},
        {"empty array", JSONArray{}, "[]"},
        {"empty object", JSONObject{}, "{}"},
        {"slash escaped, 1.0 as 1", JSONArray{"a/b", 1.0}, "[\"a\\/b\",1]"},
        {"NaN inside a container gives empty text", JSONArray{nan}, ""},
        {"non-ASCII stays UTF-8", JSONArray{"é\n"}, "[\"é\\n\"]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.value.text(), row.text);
    }
}

TEST(JSONValue, LinesTextJoinsOnlyAllStringArrays)
{
    EXPECT_EQ(JSONValue(JSONArray{"a", "b"}).linesText(), "a\nb");
    // An empty array counts as all strings, so it joins to nothing instead of giving "[]".
    EXPECT_EQ(JSONValue(JSONArray{}).linesText(), "");
    // One element that is not a string is enough to fall back to the compact JSON text.
    EXPECT_EQ(JSONValue(JSONArray{"a", 1}).linesText(), "[\"a\",1]");
    EXPECT_EQ(JSONValue("a").linesText(), "a");
    EXPECT_EQ(JSONValue(2).linesText(), "2");
}

TEST(JSONValue, BoolValueIsStrict)
{
    EXPECT_EQ(JSONValue("true").boolValue(), std::optional<bool>(true));
    EXPECT_EQ(JSONValue("false").boolValue(), std::optional<bool>(false));
    EXPECT_EQ(JSONValue(false).boolValue(), std::optional<bool>(false));
    // No trimming, case folding or reading of numbers takes place. The result is empty, which
    // callers can tell apart from a real false.
    for (const JSONValue& none : {JSONValue("TRUE"), JSONValue("1"), JSONValue(1), JSONValue(" true"), JSONValue()})
        EXPECT_EQ(none.boolValue(), std::nullopt) << none.serialized();
}

TEST(JSONValue, EqualityAndHash)
{
    const JSONValue ab = JSONValue::parse(R"({"a":1,"b":2})");
    const JSONValue ba = JSONValue::parse(R"({"b":2,"a":1})");
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(std::hash<JSONValue>{}(ab), std::hash<JSONValue>{}(ba));
    EXPECT_NE(JSONValue(1), JSONValue("1"));
    EXPECT_EQ(JSONValue(0.0), JSONValue(-0.0));
    // The two zeros differ in their sign bit but compare equal, so a hash of the raw bits would
    // break lookup in hashed containers.
    EXPECT_EQ(std::hash<JSONValue>{}(JSONValue(0.0)), std::hash<JSONValue>{}(JSONValue(-0.0)));
    const JSONValue nan = std::nan("");
    // Written with == because that operator is under test; a value holding NaN is unequal even to
    // itself.
    EXPECT_FALSE(nan == nan);
    EXPECT_NE(JSONValue(JSONArray{1, 2}), JSONValue(JSONArray{2, 1}));
    EXPECT_NE(ab, JSONValue::parse(R"({"a":1})"));
    // The sizes match here, so the keys have to be compared as well.
    EXPECT_NE(ab, JSONValue::parse(R"({"a":1,"c":2})"));
    EXPECT_NE(JSONValue(nullptr), JSONValue(false));
    EXPECT_NE(JSONValue(JSONArray{}), JSONValue(JSONObject{}));
}

TEST(JSONValue, ObjectKeepsKeysUnique)
{
    JSONObject object{{"a", 1}, {"b", 2}};
    // Replaces the value in place: "a" remains first in the serialized text below, while the new
    // key "c" goes to the end.
    object.set("a", 3);
    object["c"] = "x";
    EXPECT_EQ(object.size(), 3u);
    EXPECT_EQ(*object.find("a"), JSONValue(3));
    EXPECT_TRUE(object.erase("b"));
    EXPECT_FALSE(object.erase("b"));
    EXPECT_EQ(JSONValue(object).serialized(), R"({"a":3,"c":"x"})");
}

TEST(JSONValue, DecodesEachKind)
{
    EXPECT_EQ(JSONValue::parse("true").kind(), JSONValue::Kind::boolean);
    EXPECT_EQ(JSONValue::parse("1").kind(), JSONValue::Kind::number);
    EXPECT_EQ(JSONValue::parse("\"1\"").kind(), JSONValue::Kind::string);
    EXPECT_EQ(JSONValue::parse("null").kind(), JSONValue::Kind::null);
    const JSONValue object = JSONValue::parse(R"({"a":null})");
    // A member that is present but null gives a pointer to a null value, and a missing one gives a
    // null pointer. The ASSERT protects the dereference that follows.
    ASSERT_NE(object.member("a"), nullptr);
    EXPECT_TRUE(object.member("a")->isNull());
    EXPECT_EQ(object.member("b"), nullptr);
    EXPECT_EQ(JSONValue(1).member("a"), nullptr);
}

TEST(JSONValue, StringsCompareUnderCanonicalEquivalence)
{
    const JSONValue composed("caf\u00e9");
    // An e followed by the combining accent U+0301, which is canonically equivalent to the single
    // code point U+00E9 above although the bytes differ.
    const JSONValue decomposed("cafe\u0301");
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<JSONValue>{}(composed), std::hash<JSONValue>{}(decomposed));
    const JSONValue a(JSONObject{{"caf\u00e9", 1}});
    EXPECT_EQ(a, JSONValue(JSONObject{{"cafe\u0301", 1}}));
    EXPECT_NE(JSONValue("Cafe"), JSONValue("cafe"));
}

// Numbers read from text keep their literal: writing gives the same digits, integers' text is
// those digits, and two literals are equal only when their decimal values are.
TEST(JSONValue, NumbersReadFromTextKeepTheirDigits)
{
    struct Row { const char* literal; const char* written; const char* text; };
    const Row rows[] = {
        {"9007199254740993", "9007199254740993", "9007199254740993"},           // 2^53 + 1: no double holds it
        {"12345678901234567890", "12345678901234567890", "12345678901234567890"},
        {"-0", "-0", "0"},                                                       // minus zero is the whole number 0
        {"1.0", "1.0", "1"},                                                     // fractions: text as a double
        {"0.30000000000000000001", "0.30000000000000000001", "0.3"},
        {"1e-400", "1e-400", "0"},                                               // too small: reads as zero
    };
    for (const auto& [literal, written, text] : rows) {
        SCOPED_TRACE(literal);
        // The element is copied out because the parsed array is a temporary that is gone after
        // this statement; a reference to it would dangle.
        const auto value = JSONValue::parse("[" + std::string(literal) + "]").asArray()->front();
        EXPECT_TRUE(value.isNumber());
        EXPECT_EQ(value.serialized(), written);
        EXPECT_EQ(value.text(), text);
    }
    const auto big = JSONValue::parse("9007199254740993");
    // Both literals round to the same double, 2^53, so they can be told apart only by their
    // digits.
    EXPECT_NE(big, JSONValue::parse("9007199254740992"));
    EXPECT_EQ(big, JSONValue(9007199254740992.0));                               // against a double: numerically
    EXPECT_EQ(JSONValue::parse("1.0"), JSONValue::parse("1e0"));
    // The literal 1.0 equals the number 1 built in C++, so the hash can't depend on the spelling.
    EXPECT_EQ(JSONValue::parse("1.0").hash(), JSONValue(1).hash());
}
