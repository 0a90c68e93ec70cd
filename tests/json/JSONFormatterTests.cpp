/*
 * Formats JSON text with a given indentation width and checks both halves of the result: the
 * laid-out text and the tokens to be coloured. Token ranges point into the new text rather than
 * the input, so the tests cut or count them there. Text that does not parse, or whose top level is
 * a number or string, gives no result.
 */
#include <json/JSONFormatter.h>

#include <gtest/gtest.h>

using KelvorJSON::JSONFormatter;
using Token = JSONFormatter::Token;

namespace {

// The token texts, cut from the result by their UTF-16 ranges (ASCII results only).
std::vector<std::pair<std::string, Token>> tokenTexts(const JSONFormatter::Result& result)
{
    std::vector<std::pair<std::string, Token>> texts;
    for (const auto& token : result.tokens)
        texts.emplace_back(result.text.substr(token.range.location, token.range.length), token.kind);
    return texts;
}

} // namespace

TEST(JSONFormatter, LaysOutAndColours)
{
    const auto result = JSONFormatter::format(R"({"a":1,"b":[true,null],"c":{}})", 2);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, "{\n  \"a\": 1,\n  \"b\": [\n    true,\n    null\n  ],\n  \"c\": {}\n}");
    // Punctuation gets no token, and neither does the empty object: only keys and scalar values
    // appear, in text order.
    const std::vector<std::pair<std::string, Token>> expected = {
        {"\"a\"", Token::key},     {"1", Token::number},    {"\"b\"", Token::key},
        {"true", Token::literal},  {"null", Token::literal}, {"\"c\"", Token::key},
    };
    EXPECT_EQ(tokenTexts(*result), expected);
}

TEST(JSONFormatter, StringsAndWhiteSpace)
{
    // The no-break space before the brace and the ideographic space at the end are skipped like
    // ordinary white space. The escaped quotation mark keeps the string open, so the comma and
    // colon inside it change nothing in the layout.
    const auto result = JSONFormatter::format(" \n\u00a0{ \"k\" : [ \"x,\\\": y\" , -1.5e3 ], \"e\": [ \n ] ,\"s\":\"a b\"}\u3000\n", 4);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text,
              "{\n    \"k\": [\n        \"x,\\\": y\",\n        -1.5e3\n    ],\n    \"e\": [],\n    \"s\": \"a b\"\n}");
    const std::vector<std::pair<std::string, Token>> expected = {
        {"\"k\"", Token::key}, {"\"x,\\\": y\"", Token::string}, {"-1.5e3", Token::number},
        {"\"e\"", Token::key}, {"\"s\"", Token::key},           {"\"a b\"", Token::string},
    };
    EXPECT_EQ(tokenTexts(*result), expected);
}

TEST(JSONFormatter, RefusesWhatIsNotAnObjectOrArray)
{
    for (const char* text : {"42", "\"quoted\"", "", "   ", "{\"a\":", "[1,]", "{'a':1}", "nul"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(JSONFormatter::format(text, 2));
    }
}

TEST(JSONFormatter, RangesCountUTF16Units)
{
    // In UTF-8 the same key takes eight bytes (1 + 4 + 2 + 1), so a byte count would fail here.
    const auto result = JSONFormatter::format("{\"\U0001F600é\":\"x\"}", 2);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->tokens.size(), 2u);
    // "{", line break and two spaces come first; the key is a quotation mark, the emoji
    // (two units), é (one) and a quotation mark.
    EXPECT_EQ(result->tokens[0].range, (JSONFormatter::UTF16Range{4, 5}));
    EXPECT_EQ(result->tokens[0].kind, Token::key);
    // Then ": " and the string.
    EXPECT_EQ(result->tokens[1].range, (JSONFormatter::UTF16Range{11, 3}));
    EXPECT_EQ(result->tokens[1].kind, Token::string);
}
