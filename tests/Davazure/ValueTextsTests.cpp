/*
 * Checks the short texts that describe values, paths and counts to a reader, and the checks of
 * strings against named formats. Most expectations are exact strings, so a change of wording,
 * quoting or punctuation fails here. The format table only asks whether a text fits, and a few
 * lines after it fix the wording given when it doesn't.
 */
#include <Davazure/FormatChecks.h>
#include <Davazure/ValueTexts.h>

#include "SchemaFixtures.h"

#include <gtest/gtest.h>

using namespace Davazure;
using DavazureTest::json;

TEST(ValueTexts, MemberPaths)
{
    struct Row { std::string_view name; std::string_view path; };
    // Hyphens, dollar signs and letters may follow the dot directly. A space, a dot or an empty
    // name would make the path ambiguous, so the name goes into brackets as a quoted string with
    // its inner quotes escaped.
    const Row rows[] = {
        {"x-id", "body.x-id"},
        {"$ref", "body.$ref"},
        {"caf\u00e9", "body.caf\u00e9"},           // letters of any script
        {"a b", "body[\"a b\"]"},
        {"a.b", "body[\"a.b\"]"},
        {"", "body[\"\"]"},
        {"say \"hi\"", "body[\"say \\\"hi\\\"\"]"},
    };
    for (const auto& [name, path] : rows)
        EXPECT_EQ(memberPath("body", name), path) << name;
}

TEST(ValueTexts, ListsCountsAndValues)
{
    EXPECT_EQ(listText({}), "");
    EXPECT_EQ(listText({"a"}), "a");
    EXPECT_EQ(listText({"a", "b"}), "a or b");
    EXPECT_EQ(listText({"a", "b", "c"}), "a, b or c");
    EXPECT_EQ(countText(1, "item"), "1 item");
    EXPECT_EQ(countText(0, "item"), "0 items");

    EXPECT_EQ(valueText(json(R"({"a":1})")), "an object");
    EXPECT_EQ(valueText(json("[1]")), "an array");
    // A number keeps the spelling of its source: 1.50 doesn't become 1.5.
    EXPECT_EQ(valueText(json("1.50")), "1.50");
    // The tab is decoded on reading and escaped again on output, so the text stays on one line.
    EXPECT_EQ(valueText(json("\"a\\tb\"")), "\"a\\tb\"");
    EXPECT_EQ(describedValue(json("\"x\"")), "the string \"x\"");
    EXPECT_EQ(describedValue(json("2.5")), "the number 2.5");
    EXPECT_EQ(describedValue(json("null")), "null");

    const std::string sixty(60, 'a');
    EXPECT_EQ(valueText(OpenAPIValue::string(sixty)), "\"" + sixty + "\"");
    // Sixty characters is the limit. The sixty-first is replaced by an ellipsis inside the closing
    // quote.
    EXPECT_EQ(valueText(OpenAPIValue::string(sixty + "b")), "\"" + sixty + "…\"");
    // Sixty accented letters written with combining marks are sixty characters.
    std::string accents;
    // Each round adds one visible character made of two code points, three bytes in UTF-8. The
    // result has 180 bytes and 120 code points, so counting either of those would cut it short.
    for (int i = 0; i < 60; ++i)
        accents += "e\u0301";
    EXPECT_EQ(valueText(OpenAPIValue::string(accents)), "\"" + accents + "\"");
}

TEST(ValueTexts, IntegerTexts)
{
    // Thirty digits don't fit in 64 bits, so the answer can't depend on converting to a machine
    // integer. The value matters and not the spelling: 1.0 and 1e2 count as integers. 1e400,
    // beyond the range of a double, does not.
    EXPECT_TRUE(isIntegerText("123456789012345678901234567890"));
    EXPECT_TRUE(isIntegerText("1.0"));
    EXPECT_TRUE(isIntegerText("1e2"));
    EXPECT_FALSE(isIntegerText("1.5"));
    EXPECT_FALSE(isIntegerText("1e400"));
    // Entries that aren't strings are skipped and the rest keep their order. A type that is
    // neither a string nor an array gives an empty list.
    EXPECT_EQ(declaredTypes(json(R"({"type":["integer",3,"null"]})")), (std::vector<std::string>{"integer", "null"}));
    EXPECT_TRUE(declaredTypes(json(R"({"type":5})")).empty());
}

TEST(FormatChecks, Table)
{
    struct Row { std::string_view format; std::string_view text; bool fits; };
    // Leap years follow the Gregorian rule: 1900 has no 29 February, 2000 and 0000 do. An offset
    // is needed in date-time but optional in time, and second 60 is allowed. In ipv6 a double
    // colon must stand for at least one group, so eight written groups leave no room for it. For
    // byte, line breaks are ignored and the remaining length must be a multiple of four.
    const Row rows[] = {
        {"date", "2024-02-29", true},   {"date", "2023-02-29", false}, {"date", "2023-13-01", false},
        {"date", "2023-1-01", false},   {"date", "2023-01-00", false}, {"date", "1900-02-29", false},
        {"date", "2000-02-29", true},   {"date", "0000-02-29", true},
        {"date-time", "2026-01-15T09:30:00Z", true},
        {"date-time", "2026-01-15t09:30:00.5+01:00", true},
        {"date-time", "2026-01-15 09:30:00z", true},
        {"date-time", "2026-01-15T09:30:00", false},      // no offset
        {"date-time", "2026-01-15T24:00:00Z", false},
        {"date-time", "2026-01-15T09:30:00.Z", false},
        {"date-time", "2026-01-15T09:30:00+1:00", false},
        {"time", "09:30:00", true},     {"time", "23:59:60", true},    {"time", "09:30:00.123", true},
        {"time", "09:30:00-05:30", true}, {"time", "9:30:00", false},  {"time", "09:30", false},
        {"email", "a@b", true},         {"email", "a@b@c", true},      {"email", "a b@c", false},
        {"email", "a@.b", false},       {"email", "a@b.", false},      {"email", "a@b..c", false},
        {"email", "ab@", false},
        {"uuid", "3FA85F64-5717-4562-B3FC-2C963F66AFA6", true},
        {"uuid", "3fa85f64-5717-4562-b3fc-2c963f66afa6", true},
        {"uuid", "3fa85f6457174562b3fc2c963f66afa6", false},
        {"uuid", "3fa85f64-5717-4562-b3fc-2c963f66af-6", false},   // a hyphen in place of a digit
        {"uuid", "3fa85f64-5717-4562-b3fc-2c963f66afg6", false},
        {"uuid", "3fa85f64-5717-4562-b3fc-2c963f66af\u00e9", false},
        {"date-time", "2026-01-15T", false},
        {"date-time", "2026-01-15T09:30:00\u00e9", false},
        {"email", "a\t@b", false},     {"email", "a\u00a0@b", false}, {"email", "\u00e9@b", true},
        {"uri", "urn:x", true},         {"uri", "mailto:", true},      {"uri", ":x", false},
        {"uri", "1a:b", false},         {"uri", "http://a b", false},
        {"ipv4", "0.0.0.0", true},      {"ipv4", "255.255.255.255", true}, {"ipv4", "256.1.1.1", false},
        {"ipv4", "01.2.3.4", false},    {"ipv4", "1.2.3", false},      {"ipv4", "1..2.3", false},
        {"ipv6", "::", true},           {"ipv6", "::1", true},         {"ipv6", "2001:db8::1", true},
        {"ipv6", "fe80::1%en0", true},  {"ipv6", "::ffff:192.168.1.10", true},
        {"ipv6", "1:2:3:4:5:6:7:8", true}, {"ipv6", "1::2::3", false}, {"ipv6", "12345::1", false},
        {"ipv6", "1:2:3:4:5:6:7", false}, {"ipv6", "1:2:3:4::5:6:7:8", false},
        {"byte", "", true},             {"byte", "aGVsbG8=", true},    {"byte", "aGVsbG8\n=", true},
        {"byte", "a-_b", true},         {"byte", "abc", false},        {"byte", "a===", false},
        {"hostname", "not a host", true},   // formats outside the table are not looked at
    };
    // An empty result means that the text fits, hence the negation.
    for (const auto& [format, text, fits] : rows)
        EXPECT_EQ(!formatProblem(text, format).has_value(), fits) << format << " " << text;
    // The returned text names what was expected and doesn't repeat the rejected value.
    EXPECT_EQ(formatProblem("x", "date"), "a date like 2026-01-15");
    EXPECT_EQ(formatProblem("x", "email"), "an email address like user@example.com");
    EXPECT_EQ(formatProblem("x", "uri"), "an absolute URI like https://example.com/a");
}
