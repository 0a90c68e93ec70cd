/*
 * Tests ProtoJSON on its own, without a schema: what ProtoJSON::parse keeps of the text, where it
 * reports syntax errors, how deep it goes, and how values are printed. Numbers keep their spelling
 * and objects their order and repeated keys, so printing and parsing again loses nothing the codec
 * may need. Error cases go through syntaxFailure(), which turns the exception into a value, so
 * line, column and reason can be compared together.
 */
#include <proto/ProtoJSON.h>

#include <gtest/gtest.h>

using namespace TrevixProto;

namespace {
// Returns a copy of the error, or nothing when the text parses. Other exceptions aren't caught and
// fail the test.
std::optional<ProtoJSONSyntaxError> syntaxFailure(std::string_view text, int maxDepth = 200)
{
    try {
        ProtoJSON::parse(text, maxDepth);
    } catch (const ProtoJSONSyntaxError& error) {
        return error;
    }
    return std::nullopt;
}
} // namespace

TEST(ProtoJSON, NumbersKeepTheirText)
{
    // These 30 digits fit neither a 64-bit integer nor exactly in a double; they survive because
    // the number is kept as text.
    const ProtoJSON big = ProtoJSON::parse("123456789012345678901234567890", 200);
    EXPECT_EQ(big, ProtoJSON::number("123456789012345678901234567890"));
    // The spaces around the number are dropped, but its trailing zero and the plus sign of its
    // exponent stay.
    EXPECT_EQ(ProtoJSON::parse(" -0.50e+10 ", 200).numberText(), "-0.50e+10");
    EXPECT_NE(ProtoJSON::parse("1", 200), ProtoJSON::parse("1.0", 200));   // texts, not values
    EXPECT_EQ(ProtoJSON::parse("[1.0, 2E5]", 200).compactText(), "[1.0,2E5]");
}

// Repeated keys must survive parsing: the encoder can report a field or map key given twice only
// if both members reach it.
TEST(ProtoJSON, ObjectsKeepOrderAndDuplicates)
{
    const ProtoJSON value = ProtoJSON::parse(R"({"b": 1, "a": 2, "a": 3})", 200);
    const auto& members = value.objectValue();
    // Must stop the test on a mismatch, because the lines below index into the members.
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].key, "b");
    EXPECT_EQ(members[2].value, ProtoJSON::number("3"));
    EXPECT_EQ(value.compactText(), R"({"b":1,"a":2,"a":3})");
    // Order counts in equality.
    EXPECT_NE(value, ProtoJSON::parse(R"({"a": 2, "b": 1, "a": 3})", 200));
}

TEST(ProtoJSON, StringsAndEscapes)
{
    // The two escapes form one character: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    EXPECT_EQ(ProtoJSON::parse(R"("\uD83D\uDE00")", 200).stringValue(), "\U0001F600");
    EXPECT_EQ(ProtoJSON::parse(R"("a\"\\\/\b\f\n\r\t\u00e9")", 200).stringValue(), "a\"\\/\b\f\n\r\t\u00e9");
    EXPECT_EQ(ProtoJSON::parse("\"caf\xC3\xA9\"", 200).stringValue(), "caf\u00e9");
}

TEST(ProtoJSON, SyntaxErrorsPointAtTheProblem)
{
    struct Row {
        const char* text;
        const char* reason;
        int line;
        int column;
    };
    const Row rows[] = {
        {"", "it ends too early", 1, 1},
        {"  \n ", "it ends too early", 2, 2},
        {"01", "a number can’t start with 0", 1, 3},
        {"-x", "expected a digit", 1, 2},
        {"1.", "expected a digit after “.”", 1, 3},
        {"1e", "expected a digit in the exponent", 1, 3},
        {"1e+", "expected a digit in the exponent", 1, 4},
        {"+1", "unexpected character", 1, 1},
        {".5", "unexpected character", 1, 1},
        {"[1,]", "unexpected character", 1, 4},
        {"[1 2]", "expected “,” or “]”", 1, 4},
        {"[1", "it ends too early", 1, 3},
        {R"({"a":1,})", "expected a key in quotes", 1, 8},
        {R"({"a" 1})", "expected “:” after the key", 1, 6},
        {R"({"a":1 "b":2})", "expected “,” or “}”", 1, 8},
        {"{a:1}", "expected a key in quotes", 1, 2},
        {"tru", "unexpected character", 1, 1},
        {"nul", "unexpected character", 1, 1},
        {"true false", "unexpected text after the end", 1, 6},
        {"\"a\tb\"", "a control character must be escaped", 1, 3},
        {"\"abc", "a string isn’t closed", 1, 5},
        {"\"abc\\", "a string isn’t closed", 1, 6},
        {R"("\uD83D")", "a lone surrogate in \\u", 1, 8},
        {R"("\uD83Dx")", "a lone surrogate in \\u", 1, 8},
        {R"("\uD83D\u0041")", "a lone surrogate in \\u", 1, 14},
        {R"("\uDE00")", "a lone surrogate in \\u", 1, 8},
        {R"("\u12G4")", "an invalid \\u escape", 1, 4},
        {R"("\u+041")", "an invalid \\u escape", 1, 4},
        {R"("\x")", "an invalid escape", 1, 3},
        {"\"a\xFF\"", "the text isn’t valid UTF-8", 1, 4},
        {"\"\xC3\xA9\xED\xA0\x80\\n\"", "the text isn’t valid UTF-8", 1, 4},
        // Columns count characters: é is one.
        {"[\n\"\xC3\xA9\", x]", "unexpected character", 2, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto error = syntaxFailure(row.text);
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, ProtoJSONSyntaxError(row.line, row.column, row.reason));
    }
    EXPECT_EQ(ProtoJSONSyntaxError(2, 5, "unexpected character").description(),
              "The JSON isn’t valid: unexpected character (line 2, column 5).");
}

TEST(ProtoJSON, SyntaxErrorsNearLookalikes)
{
    struct Row {
        const char* text;
        const char* reason;
        int line;
        int column;
    };
    const Row rows[] = {
        {"[0 1]", "expected “,” or “]”", 1, 4},   // a 0, then another number: not a leading 0
        {"[-012, 1]", "a number can’t start with 0", 1, 6},
        {"{\"a\":012}", "a number can’t start with 0", 1, 9},
        {"[true", "it ends too early", 1, 6},   // a whole word is no broken literal
        {"[fals]", "unexpected character", 1, 2},
        {"\xEF\xBB\xBF{}", "unexpected character", 1, 1},   // no byte-order mark
        {"\"a\xFF\tb\"", "a control character must be escaped", 1, 4},
        {"\"a\xFF", "a string isn’t closed", 1, 4},
        {"\"\\uD83D\\uZ\"", "an invalid \\u escape", 1, 10},
        {"{\"\xC3\":1}", "the text isn’t valid UTF-8", 1, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto error = syntaxFailure(row.text);
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, ProtoJSONSyntaxError(row.line, row.column, row.reason));
    }
}

TEST(ProtoJSON, NestingLimit)
{
    EXPECT_FALSE(syntaxFailure("7", 1));
    EXPECT_FALSE(syntaxFailure("[]", 1));
    // The outermost value uses up the one level allowed, so the 1 inside is already too deep; the
    // empty array above has nothing inside to count.
    EXPECT_EQ(*syntaxFailure("[1]", 1), ProtoJSONSyntaxError(1, 2, "nested too deep"));
    EXPECT_TRUE(syntaxFailure("0", 0));   // even a scalar at the limit fails

    // With the limit of 200, a value may sit inside 199 levels.
    EXPECT_FALSE(syntaxFailure(std::string(199, '[') + "1" + std::string(199, ']')));
    // The innermost of the 200 arrays sits inside 199 others and is empty, so it just fits.
    EXPECT_FALSE(syntaxFailure(std::string(200, '[') + std::string(200, ']')));
    EXPECT_EQ(syntaxFailure(std::string(200, '[') + "1" + std::string(200, ']')),
              ProtoJSONSyntaxError(1, 201, "nested too deep"));
    // Deep input beyond any limit fails cleanly instead of exhausting the stack.
    EXPECT_EQ(syntaxFailure(std::string(100000, '[')), ProtoJSONSyntaxError(1, 201, "nested too deep"));
}

TEST(ProtoJSON, Printing)
{
    const ProtoJSON value = ProtoJSON::parse(R"({"a": [1, 2], "b": {}})", 200);
    EXPECT_EQ(value.compactText(), R"({"a":[1,2],"b":{}})");
    EXPECT_EQ(value.compactText().size(), 18u);
    // Each level is indented by two spaces, but an empty object or array stays on one line.
    EXPECT_EQ(value.prettyText(), "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {}\n}");
    EXPECT_EQ(ProtoJSON::array().prettyText(), "[]");
    EXPECT_EQ(ProtoJSON::parse(R"([null, true, "x", [[]]])", 200).prettyText(),
              "[\n  null,\n  true,\n  \"x\",\n  [\n    []\n  ]\n]");

    std::string quoted;
    ProtoJSON::appendQuoted("a\n\u2028/\u2029\x01\"\\\t\u00e9", quoted);
    EXPECT_EQ(quoted, R"("a\n\u2028/\u2029\u0001\"\\\t)" "\u00e9\"");
    // Printed text reads back as the same value.
    const ProtoJSON tricky = ProtoJSON::string(std::string("nul\0l \x1F \u2028", 11));
    EXPECT_EQ(ProtoJSON::parse(tricky.compactText(), 200), tricky);
}
