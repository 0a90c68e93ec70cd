/*
 * Checks a strict JSON reader from both sides: the value it builds from good text and the error it
 * throws for bad text. Values are compared with hand-built JSONValue trees or with their
 * serialized form. Errors are compared by kind and by a zero-based byte offset, and one test also
 * checks the line, column and sentence. The last test sends a value through JSONWriter and back,
 * so reader and writer have to agree on escapes and numbers.
 */
#include <json/JSONReader.h>
#include <json/JSONWriter.h>

#include <gtest/gtest.h>

using KelvorJSON::JSONReader;
using KelvorJSON::JSONReadError;
using KelvorJSON::JSONValue;

TEST(JSONReader, ReadsValues)
{
    const JSONValue value = JSONReader::read("\xEF\xBB\xBF \r\n{\"a\": [1, -2.5e3, 0.125, true, false, null],"
                                             " \"s\": \"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\","
                                             " \"e\": {}, \"l\": []}\n");
    const JSONValue expected(KelvorJSON::JSONObject{
        {"a", KelvorJSON::JSONArray{1, -2500, 0.125, true, false, nullptr}},
        {"s", "\"\\/\b\f\n\r\té\U0001F600"},
        {"e", KelvorJSON::JSONObject{}},
        {"l", KelvorJSON::JSONArray{}},
    });
    EXPECT_EQ(value, expected);
}

TEST(JSONReader, DuplicateKeyKeepsLastValue)
{
    // A repeated key keeps the place of its first appearance and takes the value of its last, so
    // "a" stays ahead of "b" but holds 3.
    EXPECT_EQ(JSONReader::read(R"({"a":1,"b":2,"a":3})").serialized(), R"({"a":3,"b":2})");
    // Large objects take another path to find duplicates.
    std::string text = "{";
    for (int i = 0; i < 40; ++i)
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // Every loop step leaves a trailing comma, so this closing member also makes the text valid.
    // It is the 41st member written, but only 40 keys are distinct.
    text += "\"k3\":\"last\"}";
    const JSONValue value = JSONReader::read(text);
    EXPECT_EQ(value.asObject()->size(), 40u);
    EXPECT_EQ(*value.member("k3"), JSONValue("last"));
    EXPECT_EQ(value.asObject()->begin()->first, "k0");
}

TEST(JSONReader, NumbersAtTheEdges)
{
    EXPECT_EQ(JSONReader::read("1e-400"), JSONValue(0.0));   // underflow reads as zero
    EXPECT_EQ(JSONReader::read("-0"), JSONValue(0.0));
    EXPECT_EQ(JSONReader::read("1.7976931348623157e308"), JSONValue(1.7976931348623157e308));
    EXPECT_EQ(JSONReader::read("0.00000000000000000000000000001e-380"), JSONValue(0.0));
}

TEST(JSONReader, RefusesBadTextWithPlace)
{
    struct Row {
        std::string text;
        JSONReadError::Kind kind;
        std::size_t offset;
    };
    using K = JSONReadError::Kind;
    const Row rows[] = {
        {"", K::empty, 0},
        {"\xEF\xBB\xBF  \n", K::empty, 6},
        {"[1,]", K::unexpectedCharacter, 3},           // trailing comma
        {"{\"a\":1,}", K::unexpectedCharacter, 7},
        {"{a:1}", K::unexpectedCharacter, 1},           // unquoted key
        {"{\"a\" 1}", K::unexpectedCharacter, 5},       // missing colon
        {"[1 2]", K::unexpectedCharacter, 3},
        {"[1", K::unexpectedEnd, 2},
        {"tru", K::unexpectedEnd, 3},
        {"nul1", K::unexpectedCharacter, 3},
        {"01", K::trailingText, 1},                      // leading zero
        {"+1", K::unexpectedCharacter, 0},
        {"1.", K::unexpectedEnd, 2},
        {"1.e5", K::invalidNumber, 2},
        {"-", K::unexpectedEnd, 1},
        {"1e400", K::numberOutOfRange, 0},
        {"\"abc", K::unexpectedEnd, 4},
        {"\"a\\qb\"", K::invalidEscape, 2},
        {"\"\\u12G4\"", K::invalidEscape, 5},
        {"\"\\ud83d\"", K::invalidUnicode, 1},           // lone high surrogate
        {"\"\\ude00\"", K::invalidUnicode, 1},           // lone low surrogate
        {"\"a\xC3(\"", K::invalidUnicode, 2},
        {"\"\xED\xA0\x80\"", K::invalidUnicode, 1},      // encoded surrogate
        {"\"a\tb\"", K::controlCharacter, 2},
        {"{} x", K::trailingText, 3},
        {"/* c */ 1", K::unexpectedCharacter, 0},
        {" \t", K::empty, 2},
        {"{", K::unexpectedEnd, 1},
        {"{\"a\"", K::unexpectedEnd, 4},
        {"{\"a\":", K::unexpectedEnd, 5},
        {"[1e400, x]", K::numberOutOfRange, 1},          // the first fault in the text wins
        {"-x", K::invalidNumber, 1},
        {"1e+", K::unexpectedEnd, 3},
        {"\"\\", K::unexpectedEnd, 2},
        {"\"\\u", K::unexpectedEnd, 3},
        {"\"\\u12\"", K::invalidEscape, 3},           // too short for four digits
        {"\"\\ud83d\\u0041\"", K::invalidUnicode, 1},  // high surrogate, then no low one
        {"\"\\ud83d\\u00G1\"", K::invalidEscape, 11},
        {"\"\\\\ud83d\\ude00\"", K::invalidUnicode, 8},  // an escaped backslash, then a lone low one
        {"{\"k\xC3\":1}", K::invalidUnicode, 3},
        {"[\"0123456789abcdef\x01\"]", K::controlCharacter, 18},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            (void)JSONReader::read(row.text);
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), row.kind);
            EXPECT_EQ(error.offset(), row.offset);
        }
    }
}

TEST(JSONReader, ErrorSentenceNamesLineAndColumn)
{
    try {
        (void)JSONReader::read("{\n  \"a\": 1,\n  \"b\" 2\n}");
        FAIL();
    } catch (const JSONReadError& error) {
        EXPECT_EQ(error.line(), 3u);
        // Lines and columns count from one: the third line is `  "b" 2`, and the digit standing
        // where a colon belongs is its seventh character.
        EXPECT_EQ(error.column(), 7u);
        EXPECT_EQ(error.description(), "The JSON isn’t valid at line 3, column 7: unexpected character.");
    }
}

TEST(JSONReader, DeepNestingFailsCleanly)
{
    const std::string ok = std::string(JSONReader::maxDepth, '[') + std::string(JSONReader::maxDepth, ']');
    EXPECT_NO_THROW((void)JSONReader::read(ok));
    // A scalar inside the deepest container is no level of its own.
    const std::string scalar = std::string(JSONReader::maxDepth, '[') + "1" + std::string(JSONReader::maxDepth, ']');
    EXPECT_NO_THROW((void)JSONReader::read(scalar));
    const std::string deep(100000, '[');
    try {
        (void)JSONReader::read(deep);
        FAIL();
    } catch (const JSONReadError& error) {
        EXPECT_EQ(error.kind(), JSONReadError::Kind::tooDeep);
        // Brackets at offsets 0 to maxDepth - 1 open the permitted levels, so the first one too
        // many sits at offset maxDepth.
        EXPECT_EQ(error.offset(), JSONReader::maxDepth);
    }
    std::string objects;
    for (int i = 0; i < 600; ++i)
        objects += "{\"a\":";
    EXPECT_THROW((void)JSONReader::read(objects), JSONReadError);
}

TEST(JSONReader, WriterOutputReadsBack)
{
    // The raw string keeps its backslashes, so the reader itself decodes the escapes.
    // 123456789012345678 is above 2^53 and has no exact double, and -5e-324 is the subnormal
    // nearest to zero, so both test that digits survive the trip.
    const JSONValue value = JSONReader::read(
        R"({"u":"\u0001\u001f\u007f é 😀 / \\","n":[0.1,1e300,-5e-324,123456789012345678,1e-7],"o":{"x":[{}]}})");
    for (bool pretty : {false, true}) {
        KelvorJSON::JSONWriter::Options options;
        options.prettyPrinted = pretty;
        EXPECT_EQ(JSONReader::read(KelvorJSON::JSONWriter::write(value, options)), value);
    }
}
