/*
 * Checks the exact text JSONWriter produces. Whole JSONValue trees go through write with default
 * or changed Options, and bare strings go through quoted or appendQuoted, the latter with an
 * Escaping picked per call. Results are compared byte for byte, so member order, spacing and
 * escapes all count. Numbers that JSON can't express must end in an exception instead of text.
 */
#include <json/JSONReader.h>
#include <json/JSONWriter.h>

#include <gtest/gtest.h>

#include <cmath>

using KelvorJSON::JSONArray;
using KelvorJSON::JSONObject;
using KelvorJSON::JSONValue;
using KelvorJSON::JSONWriter;

TEST(JSONWriter, CompactDefaults)
{
    const JSONValue value(JSONObject{
        {"b", JSONArray{1.0, 0.5, -0.0, 1e21, nullptr, true}},
        {"a", "x/y \"q\" \\ \x01\x1f\t\n\r\b\f é"},
    });
    EXPECT_EQ(JSONWriter::write(value),
              R"({"b":[1,0.5,-0,1e+21,null,true],"a":"x\/y \"q\" \\ \u0001\u001f\t\n\r\b\f é"})");
}

TEST(JSONWriter, Options)
{
    const JSONValue value(JSONObject{{"b", "/"}, {"a", JSONArray{1, JSONObject{}}}, {"c", JSONArray{}}});
    JSONWriter::Options sorted;
    sorted.sortedKeys = true;
    sorted.escapeSlashes = false;
    EXPECT_EQ(JSONWriter::write(value, sorted), R"({"a":[1,{}],"b":"/","c":[]})");

    JSONWriter::Options pretty;
    pretty.prettyPrinted = true;
    pretty.sortedKeys = true;
    // Empty containers stay closed up even when pretty-printed, and the slash is escaped again
    // because escapeSlashes keeps its default here.
    EXPECT_EQ(JSONWriter::write(value, pretty), "{\n  \"a\" : [\n    1,\n    {}\n  ],\n  \"b\" : \"\\/\",\n  \"c\" : []\n}");

    pretty.indent = "\t";
    pretty.colon = ": ";
    pretty.newline = "\r\n";
    EXPECT_EQ(JSONWriter::write(JSONValue(JSONObject{{"k", JSONArray{1}}}), pretty), "{\r\n\t\"k\": [\r\n\t\t1\r\n\t]\r\n}");
}

TEST(JSONWriter, SortsByCodePoint)
{
    JSONWriter::Options sorted;
    sorted.sortedKeys = true;
    const JSONValue value(JSONObject{{"é", 1}, {"Z", 2}, {"a", 3}, {"_", 4}});
    // Z is 0x5A, _ is 0x5F and a is 0x61, so an order that ignored case would put a before Z and
    // fail.
    EXPECT_EQ(JSONWriter::write(value, sorted), R"({"Z":2,"_":4,"a":3,"é":1})");
}

TEST(JSONWriter, InvalidUTF8IsRepaired)
{
    // The cut-off pair E2 82 becomes one replacement character, not two. The literals are split
    // because a following b or c would be read as a further hex digit.
    EXPECT_EQ(JSONWriter::quoted("a\xFF" "b\xE2\x82" "c\xC3\xA9"), "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xC3\xA9\"");
}

TEST(JSONWriter, EscapingStyles)
{
    JSONWriter::Escaping writer;   // the value writer's own
    JSONWriter::Escaping source;   // kept bytes, as a layout-keeping rewrite needs
    source.slashes = false;
    source.repairUTF8 = false;
    JSONWriter::Escaping script = source;   // also safe inside a JavaScript string literal
    script.lineSeparators = true;
    struct Row {
        std::string text;
        std::string writer, source, script;
    };
    const Row rows[] = {
        {"\"", "\\\"", "\\\"", "\\\""},
        {"\\", "\\\\", "\\\\", "\\\\"},
        {"\x1f", "\\u001f", "\\u001f", "\\u001f"},
        {"\n", "\\n", "\\n", "\\n"},
        {"/", "\\/", "/", "/"},
        {"\x7f", "\x7f", "\x7f", "\x7f"},
        {"\u2028", "\u2028", "\u2028", "\\u2028"},
        {"\u2029", "\u2029", "\u2029", "\\u2029"},
        {"\u202a\u00e9", "\u202a\u00e9", "\u202a\u00e9", "\u202a\u00e9"},
        {"\xFF", "\xEF\xBF\xBD", "\xFF", "\xFF"},
        {"\xE2\x80", "\xEF\xBF\xBD", "\xE2\x80", "\xE2\x80"},   // a separator cut short
    };
    // Each case at every place of a run longer than the eight bytes skipped at a time.
    const std::string padding = "abcdefghijklmnopqrst";
    for (const auto& row : rows) {
        // Twenty letters give 21 places, the last one after all the padding, where a sequence cut
        // short also ends the text.
        for (std::size_t at = 0; at <= padding.size(); ++at) {
            SCOPED_TRACE(row.text + " at " + std::to_string(at));
            const std::string text = padding.substr(0, at) + row.text + padding.substr(at);
            auto expected = [&](const std::string& escaped) { return '"' + padding.substr(0, at) + escaped + padding.substr(at) + '"'; };
            const std::pair<const JSONWriter::Escaping*, const std::string*> styles[] = {
                {&writer, &row.writer}, {&source, &row.source}, {&script, &row.script}};
            for (const auto& [escaping, escaped] : styles) {
                // The leading x shows that appendQuoted adds to out and keeps what was there.
                std::string out = "x";
                JSONWriter::appendQuoted(out, text, *escaping);
                EXPECT_EQ(out, "x" + expected(*escaped));
            }
        }
    }
}

TEST(JSONWriter, NonFiniteNumbersFail)
{
    EXPECT_THROW((void)JSONWriter::write(JSONValue(JSONArray{std::nan("")})), KelvorJSON::JSONWriteError);
    EXPECT_THROW((void)JSONWriter::write(JSONValue(HUGE_VAL)), KelvorJSON::JSONWriteError);
}
