/*
 * Feeds small texts to JSONReader::parse and checks either the compact text that jsonText(false)
 * writes back or the message and offset of the Failure thrown. Most tests walk a table or loop and
 * put the input in SCOPED_TRACE, so a mismatch names its row. Offsets are zero-based byte counts
 * into the whole input; the last test turns such offsets into one-based lines and columns with
 * JSONReader::position.
 */
#include <Davazure/JSONReader.h>

#include <gtest/gtest.h>

using namespace Davazure;

namespace {

// Writes all the opening texts first, then all the closing ones: nested(2, "[", "]") gives [[]],
// and a depth of 0 gives an empty string.
std::string nested(int depth, std::string_view open, std::string_view close)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text.append(open);
    for (int i = 0; i < depth; ++i)
        text.append(close);
    return text;
}

} // namespace

TEST(JSONReader, ReadsValuesKeepingText)
{
    struct Row { std::string input; std::string compact; };
    const Row rows[] = {
        {"\"top\"", "\"top\""},
        {"-0", "-0"},
        {"0.50", "0.50"},
        {"1E+2", "1E+2"},
        {" true ", "true"},
        {"null", "null"},
        {"\xEF\xBB\xBF{\"a\":1}", "{\"a\":1}"},                        // byte-order mark skipped
        {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},                // repeated key: first place, later value
        {R"("\uD83D\uDE00")", "\"\U0001F600\""},
        {R"("\uD83D")", "\"\uFFFD\""},
        {R"("\uD83D\u0041")", "\"\uFFFDA\""},
        {R"("\uDE00x")", "\"\uFFFDx\""},
        {R"("a\/b")", "\"a/b\""},
        {"\"\x7f\"", "\"\x7f\""},                                      // DEL is no control character
        {"\"a\xFF\xC3\"", "\"a\uFFFD\uFFFD\""},                        // bad UTF-8 is repaired
        {"\"\xE2\x82\"", "\"\uFFFD\""},                                // a cut sequence is one replacement
        {"\"\\n\xE2\x82\"", "\"\\n\uFFFD\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(JSONReader::parse(row.input).jsonText(false), row.compact);
    }
}

TEST(JSONReader, NestingLimit)
{
    EXPECT_NO_THROW(JSONReader::parse(nested(128, "[", "]")));
    // Caught by hand because EXPECT_THROW can't look at the fields. The offset is that of the
    // first bracket too many: 128 brackets fill offsets 0 to 127, so the 129th stands at 128.
    try {
        JSONReader::parse(nested(129, "[", "]"));
        FAIL();
    } catch (const JSONReader::Failure& failure) {
        EXPECT_EQ(failure.message, "nesting deeper than 128 levels");
        EXPECT_EQ(failure.offset, 128);
    }
    // Deep objects hit the same limit long before the stack is a concern.
    EXPECT_THROW(JSONReader::parse(nested(100000, "{\"a\":", "}")), JSONReader::Failure);
}

TEST(JSONReader, FailuresWithOffsets)
{
    struct Row { std::string input; std::int64_t offset; std::string message; };
    const Row rows[] = {
        {"", 0, "unexpected end of the file"},
        {"\xEF\xBB\xBF", 3, "unexpected end of the file"},
        {"nullx", 4, "unexpected text after the end of the JSON value"},
        {"01", 1, "unexpected text after the end of the JSON value"},
        {"+1", 0, "unexpected character"},
        {".5", 0, "unexpected character"},
        {"1.", 2, "expected a digit after «.»"},
        {"1e+", 3, "expected a digit in the exponent"},
        {"-", 1, "expected a digit"},
        {"tru", 3, "unexpected end of the file"},
        {"trux", 3, "unexpected character"},
        {"{", 1, "expected a key in quotes"},
        {"{\"a\":1,}", 7, "expected a key in quotes"},
        {"{\"a\":1,", 7, "expected a key in quotes"},
        {"{a:1}", 1, "expected a key in quotes"},
        {"{\"a\" 1}", 5, "expected «:» after a key"},
        {"{\"a\":1 \"b\"}", 7, "expected «,» or «}»"},
        {"{\"a\":1", 6, "unexpected end of the file"},
        {"[1,]", 3, "unexpected character"},
        {"[1,", 3, "unexpected end of the file"},
        {"[1 2]", 3, "expected «,» or «]»"},
        {"\"abc", 4, "unterminated string"},
        {"\"a\\", 3, "unterminated string"},
        {"\"a\tb\"", 2, "control character in a string"},
        {"\"\\x\"", 3, "unknown escape «\\x»"},
        {"\"\\u12\"", 3, "unterminated \\u escape"},
        {"\"\\u12G4\"", 5, "bad \\u escape"},
        {"\"\\uD83D\\u00\"", 9, "unterminated \\u escape"},
        {"\"\\uD83D\\u00zz\"", 11, "bad \\u escape"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        try {
            JSONReader::parse(row.input);
            ADD_FAILURE() << "no failure";
        } catch (const JSONReader::Failure& failure) {
            EXPECT_EQ(failure.message, row.message);
            EXPECT_EQ(failure.offset, row.offset);
        }
    }
}

TEST(JSONReader, StringsReadAlikeWhereverTheirSpecialBytesFall)
{
    // Short plain strings are read eight bytes at a time: an escape, a non-ASCII byte or a control
    // character at any place in a key or a value, with text enough after it, reads as alone.
    struct Special { std::string written; std::string compact; };
    const Special specials[] = {
        {"\\n", "\\n"},
        {"\\u0041", "A"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xFF", "\uFFFD"},
        {"\"", ""},   // the string simply ends there
    };
    // Goes on from the value's closing quote with a second member and the closing brace, so that
    // plenty of bytes follow the place under test.
    const std::string padding = R"(,"pad":"0123456789abcdef0123456789"})";
    // Twenty starting places move the special bytes through every position of an eight-byte block
    // at least twice.
    for (std::size_t at = 0; at < 20; ++at) {
        const std::string before(at, 'a');
        for (const auto& special : specials) {
            const bool ends = special.written == "\"";
            const std::string text = before + special.written + (ends ? "" : "bc\"");
            const std::string compact = before + special.compact + (ends ? "" : "bc");
            SCOPED_TRACE(text);
            EXPECT_EQ(JSONReader::parse("{\"" + text + ":\"" + text + padding).jsonText(false),
                      "{\"" + compact + "\":\"" + compact + "\"" + padding);
        }
        try {
            JSONReader::parse("{\"" + before + "\tbc\":1" + padding);
            ADD_FAILURE() << "no failure at " << at;
        } catch (const JSONReader::Failure& failure) {
            EXPECT_EQ(failure.message, "control character in a string");
            // The brace and the opening quote take bytes 0 and 1, so the tab after the padding
            // letters is at 2 + at.
            EXPECT_EQ(failure.offset, static_cast<std::int64_t>(2 + at));
        }
    }
}

TEST(JSONReader, PositionCountsLinesAndCharacters)
{
    const std::string text = "{\n  \"\u00e9\u00e9\": x";
    // Lines and columns start at 1, and the byte after a newline is column 1 of the next line.
    // Counted in bytes, the x below would be in column 11.
    EXPECT_EQ(JSONReader::position(0, text), (JSONReader::Position{1, 1}));
    EXPECT_EQ(JSONReader::position(2, text), (JSONReader::Position{2, 1}));
    // Two two-byte characters count once each: the x stands in column 9.
    EXPECT_EQ(JSONReader::position(static_cast<std::int64_t>(text.size() - 1), text), (JSONReader::Position{2, 9}));
    // An offset past the end counts as the end, here just after the b. A byte-order mark is one
    // character, so the x after it is in column 2.
    EXPECT_EQ(JSONReader::position(1000, "a\nb"), (JSONReader::Position{2, 2}));
    EXPECT_EQ(JSONReader::position(3, "\xEF\xBB\xBFx"), (JSONReader::Position{1, 2}));
}
