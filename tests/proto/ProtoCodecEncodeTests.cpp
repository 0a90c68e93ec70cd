/*
 * Turns JSON text into wire bytes with ProtoCodec::encode and compares them as spaced hex, or
 * compares the full error description when the input must be refused. Rows that must succeed go
 * through encoded() and rows that must fail through failure(), each call with its own codec over
 * labSchema(). Since descriptions are compared in full, the path to the faulty member, the wording
 * and the suggested names are all part of what is tested. The last test also calls
 * ProtoCodec::editDistance directly, the measure for such suggestions.
 */
#include "ProtoTestSupport.h"

#include <proto/ProtoCodec.h>

#include <gtest/gtest.h>

using namespace TrevixProto;
using ProtoTestSupport::hex;
using ProtoTestSupport::labSchema;

namespace {

// Doesn't catch anything: an error on a row that should encode ends the calling test there, and
// the rows after it don't run.
std::string encoded(std::string_view json, std::string_view type)
{
    return hex(ProtoCodec(labSchema()).encode(json, type));
}

// The description of the failure, or "(no failure)".
std::string failure(std::string_view json, std::string_view type)
{
    // Catches the platform's base error, because the rows expect descriptions both of JSON syntax
    // errors and of errors found while encoding.
    try {
        ProtoCodec(labSchema()).encode(json, type);
    } catch (const KelvorPlatform::Error& error) {
        return error.description();
    }
    return "(no failure)";
}

// 0 levels give {}, 2 give {"child":{"child":{}}}. The result holds one object more than the
// number of levels, as the outermost one isn't a child.
std::string nestedSampleJSON(int levels)
{
    std::string json;
    for (int i = 0; i < levels; ++i)
        json += R"({"child":)";
    json += "{}";
    for (int i = 0; i < levels; ++i)
        json += "}";
    return json;
}

} // namespace

// Text that is empty or only white space encodes like {}, to no bytes at all. Null leaves a field
// unset, and a zero is left out unless the field has presence, as maybeInt32 has.
TEST(ProtoCodecEncode, Scalars)
{
    struct Row {
        const char* json;
        const char* hex;
    };
    // Integers may come as numbers or strings, with an exponent or a fraction of zeros: "1e3" is
    // 1000, or 7 * 128 + 104, written as e8 07. A negative int32 is extended to 64 bits and takes
    // ten bytes, while sint32 is zigzagged first, so -1 becomes 1 and takes one byte. The last row
    // shows that a field is found by its name in the schema, f_int32, as well as by its JSON name.
    const Row rows[] = {
        {"", ""},
        {" \n\t ", ""},
        {R"({"fInt32": 0})", ""},
        {R"({"maybeInt32": 0})", "a0 01 00"},
        {R"({"fEnum": "COLOR_RED", "fInt32": 1})", "28 01 70 01"},   // field-number order
        {R"({"fInt32": "5"})", "28 05"},
        {R"({"fInt32": 5})", "28 05"},
        {R"({"fInt32": "5.0"})", "28 05"},
        {R"({"fInt32": 5.0})", "28 05"},
        {R"({"fInt32": 5e0})", "28 05"},
        {R"({"fInt32": "+5"})", "28 05"},
        {R"({"fInt32": "1e3"})", "28 e8 07"},
        {R"({"fInt32": -1})", "28 ff ff ff ff ff ff ff ff ff 01"},
        {R"({"fSint32": -1})", "88 01 01"},
        {R"({"fSint64": "-2"})", "90 01 03"},
        {R"({"fInt64": "-9223372036854775808"})", "18 80 80 80 80 80 80 80 80 80 01"},
        {R"({"fUint64": "18446744073709551615"})", "20 ff ff ff ff ff ff ff ff ff 01"},
        {R"({"fUint32": "-0"})", ""},
        {R"({"fFixed32": 1, "fSfixed64": -1})", "3d 01 00 00 00 81 01 ff ff ff ff ff ff ff ff"},
        {R"({"fDouble": "NaN"})", "09 00 00 00 00 00 00 f8 7f"},
        {R"({"fDouble": -0})", "09 00 00 00 00 00 00 00 80"},   // negative zero is not the default
        {R"({"fFloat": "-Infinity"})", "15 00 00 80 ff"},
        {R"({"fFloat": 0.1})", "15 cd cc cc 3d"},
        // The largest float as printed, and the last double below the point that rounds to infinity.
        {R"({"fFloat": 3.4028235e+38})", "15 ff ff 7f 7f"},
        {R"({"fFloat": "-3.4028235e38"})", "15 ff ff 7f ff"},
        {R"({"fFloat": 3.4028235677973362e38})", "15 ff ff 7f 7f"},
        {R"({"fBool": false, "fString": "", "fBytes": ""})", ""},
        {R"({"fBool": true})", "40 01"},
        {R"({"fBytes": "AP_-QQ"})", "62 04 00 ff fe 41"},   // URL-safe, no padding
        {R"({"fBytes": "AP/+ QQ=="})", "62 04 00 ff fe 41"},
        {R"({"fEnum": 99})", "70 63"},   // open enum takes any number
        {R"({"fString": null, "fEnum": "COLOR_UNSPECIFIED"})", ""},
        {R"({"f_int32": 3})", "28 03"},
    };
    for (const Row& row : rows) {
        // The rows have no names, so the JSON itself identifies the one that fails.
        SCOPED_TRACE(row.json);
        EXPECT_EQ(encoded(row.json, "lab.v1.Scalars"), row.hex);
    }
}

// Elements of lists and entries of maps are written even when they hold zero or an empty value,
// unlike single fields, since leaving one out would change the collection. An empty list writes
// nothing.
TEST(ProtoCodecEncode, CollectionsAndMessages)
{
    struct Row {
        const char* type;
        const char* json;
        const char* hex;
    };
    // In the first row 0a 03 01 00 02 is one packed run of three bytes, while the unpacked field
    // repeats its key 10 before each element. Map entries keep the order of the JSON, here "b"
    // before "a", and write both key and value. The -1 as a map key takes ten bytes, which with
    // its key byte and the three bytes of the value gives the length 0e, or 14. A null in the
    // values map is a value of its own and is written as 08 00, while a null oneof member counts
    // as not set.
    const Row rows[] = {
        {"lab.v1.Repeats", R"({"packedInt32": [1, 0, 2], "plainInt32": [0, 3]})", "0a 03 01 00 02 10 00 10 03"},
        {"lab.v1.Repeats", R"({"packedInt32": [], "strings": ["", "x"]})", "42 00 42 01 78"},
        {"lab.v1.Repeats", R"({"samples": [{}, {"id": 1}]})", "52 00 52 02 08 01"},
        {"lab.v1.Sample", R"({"child": {}})", "22 00"},
        {"lab.v1.Maps", R"({"counts": {"b": 2, "a": 0}})", "0a 05 0a 01 62 10 02 0a 05 0a 01 61 10 00"},
        {"lab.v1.Maps", R"({"names": {"-1": "x"}, "flagged": {"true": {}}})",
         "12 0e 08 ff ff ff ff ff ff ff ff ff 01 12 01 78 1a 04 08 01 12 00"},
        {"lab.v1.Maps", R"({"colors": {"7": "COLOR_RED"}, "blobs": {"-1": "AQ=="}})",
         "22 04 08 07 10 01 32 05 08 01 12 01 01"},
        {"lab.v1.Maps", R"({"values": {"n": null}})", "2a 07 0a 01 6e 12 02 08 00"},
        {"lab.v1.Choice", R"({"text": "x", "number": null})", "1a 01 78"},
        {"legacy.Record", R"({"id": "r", "extra": {"note": "hi"}, "count": 0})",
         "0a 01 72 10 00 33 3a 02 68 69 34"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(encoded(row.json, row.type), row.hex);
    }
    // 99 children under the outermost object are accepted and 100 aren't, the same limit as for
    // decoding.
    EXPECT_NO_THROW(encoded(nestedSampleJSON(99), "lab.v1.Sample"));
    // Starts with one "child" and adds 99 more, so the path names the hundredth child, the first
    // object beyond the limit.
    std::string path = "child";
    for (int i = 1; i < 100; ++i)
        path += ".child";
    EXPECT_EQ(failure(nestedSampleJSON(100), "lab.v1.Sample"), path + ": nested too deep");
}

// A description starts with the path to the faulty place: a dot before a nested field, a
// zero-based index such as tags[1] for a list, and the quoted key such as counts["a"] for a map.
// Errors about the whole input, such as an unknown root type or broken JSON, have no path.
TEST(ProtoCodecEncode, ErrorsSayWhereAndWhat)
{
    struct Row {
        const char* type;
        const char* json;
        const char* description;
    };
    // Text that reads as a number is quoted back bare, other strings in curly quotes. A field set
    // to null still counts as named, so naming it again is an error. The float
    // 3.4028235677973366e38 lies just above the halfway point between the largest float and the
    // next power of two, so it would round to infinity. The unclosed string is reported at column
    // 15, one past the 14 characters of the text. The last row has 41 characters in its string, of
    // which 40 are shown before the ellipsis.
    const Row rows[] = {
        {"lab.v1.Scalars", R"([])", "expected an object, got an array"},
        {"lab.v1.Scalars", R"({"fInt32": 5.5})", "fInt32: expected an integer, got 5.5"},
        {"lab.v1.Scalars", R"({"fInt32": "5.5"})", "fInt32: expected an integer, got 5.5"},
        {"lab.v1.Scalars", R"({"fInt32": " 5"})", "fInt32: expected an integer, got “ 5”"},
        {"lab.v1.Scalars", R"({"fInt32": "0x10"})", "fInt32: expected an integer, got “0x10”"},
        {"lab.v1.Scalars", R"({"fInt32": true})", "fInt32: expected an integer, got a boolean"},
        {"lab.v1.Scalars", R"({"fInt32": 3000000000})", "fInt32: 3000000000 is out of range (-2147483648…2147483647)"},
        {"lab.v1.Scalars", R"({"fInt64": "9223372036854775808"})",
         "fInt64: 9223372036854775808 is out of range (-9223372036854775808…9223372036854775807)"},
        {"lab.v1.Scalars", R"({"fUint32": -1})", "fUint32: -1 is out of range (0…4294967295)"},
        {"lab.v1.Scalars", R"({"fUint64": 1e30})", "fUint64: 1e30 is out of range (0…18446744073709551615)"},
        {"lab.v1.Scalars", R"({"fDouble": 1e400})", "fDouble: 1e400 is too large"},
        {"lab.v1.Scalars", R"({"fDouble": "nan"})", "fDouble: expected a number, got “nan”"},
        {"lab.v1.Scalars", R"({"fFloat": 1e39})", "fFloat: too large for a float"},
        {"lab.v1.Scalars", R"({"fFloat": 3.4028235677973366e38})", "fFloat: too large for a float"},
        {"lab.v1.Scalars", R"({"fFloat": -3.4028235677973366e38})", "fFloat: too large for a float"},
        {"lab.v1.Scalars", R"({"fBool": "true"})", "fBool: expected true or false, got “true”"},
        {"lab.v1.Scalars", R"({"fString": 1})", "fString: expected a string, got 1"},
        {"lab.v1.Scalars", R"({"fBytes": 1})", "fBytes: expected Base64 text, got 1"},
        {"lab.v1.Scalars", R"({"fBytes": "abcde"})", "fBytes: this isn’t valid Base64"},
        {"lab.v1.Scalars", R"({"fBytes": "ab=c"})", "fBytes: this isn’t valid Base64"},
        {"lab.v1.Scalars", R"({"fEnum": "COLOR_PURPLE"})",
         "fEnum: “COLOR_PURPLE” isn’t a value of lab.v1.Color (COLOR_UNSPECIFIED, COLOR_RED, COLOR_GREEN, "
         "COLOR_BLUE, COLOR_CYAN, COLOR_MAGENTA)"},
        {"lab.v1.Scalars", R"({"fEnum": [1]})", "fEnum: expected an enum value’s name, got an array"},
        {"lab.v1.Scalars", R"({"fInt32": 1, "f_int32": 2})", "f_int32: set twice, also as “fInt32”"},
        {"lab.v1.Scalars", R"({"fInt32": null, "fInt32": 2})", "fInt32: set twice, also as “fInt32”"},
        {"lab.v1.Scalars", R"({"fInt3": 1})", "fInt3: lab.v1.Scalars has no field “fInt3”: did you mean “fInt32”?"},
        {"lab.v1.Sample", R"({"nmae": 1})", "nmae: lab.v1.Sample has no field “nmae”: did you mean “name”?"},
        {"lab.v1.Sample", R"({"zzzz": 1})", "zzzz: lab.v1.Sample has no field “zzzz”"},
        {"lab.v1.Sample", R"({"chld": {"tags": [null]}})", "chld: lab.v1.Sample has no field “chld”: did you mean “child”?"},
        {"lab.v1.Sample", R"({"child": {"tags": ["a", null]}})", "child.tags[1]: null isn’t allowed in a list"},
        {"lab.v1.Sample", R"({"tags": "a"})", "tags: expected an array, got “a”"},
        {"lab.v1.Sample", R"({"child": 3})", "child: expected an object, got 3"},
        {"lab.v1.Repeats", R"({"packedInt32": [1, "x"]})", "packedInt32[1]: expected an integer, got “x”"},
        {"lab.v1.Maps", R"({"counts": {"a": 1, "a": 2}})", "counts[\"a\"]: the key is there twice"},
        {"lab.v1.Maps", R"({"counts": {"a": null}})", "counts[\"a\"]: null isn’t allowed as a map value"},
        {"lab.v1.Maps", R"({"names": {"abc": "x"}})", "names[\"abc\"]: expected an integer, got abc"},
        {"lab.v1.Maps", R"({"flagged": {"yes": {}}})", "flagged[\"yes\"]: a key must be “true” or “false”"},
        {"lab.v1.Maps", R"({"counts": []})", "counts: expected an object, got an array"},
        {"lab.v1.Choice", R"({"number": 1, "text": "x"})", "text: only one of “number” and “text” can be set (oneof pick)"},
        {"legacy.Record", R"({})", "id: this field is required"},
        {"legacy.Record", R"({"id": "x", "level": 3})", "level: 3 isn’t a value of legacy.Level"},
        {"legacy.Record", R"({"id": "x", "extra": {"note": 1}})", "extra.note: expected a string, got 1"},
        {"lab.v1.Nope", R"({})", "The description of lab.v1.Nope is missing."},
        {"lab.v1.Scalars", R"({"fString": "a)", "The JSON isn’t valid: a string isn’t closed (line 1, column 15)."},
        {"lab.v1.Scalars", R"({"fString": "0123456789012345678901234567890123456789X", "fInt32": "0123456789012345678901234567890123456789X"})",
         "fInt32: expected an integer, got “0123456789012345678901234567890123456789…”"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        // When the JSON is accepted by mistake, the mismatch shows "(no failure)".
        EXPECT_EQ(failure(row.json, row.type), row.description);
    }
}

TEST(ProtoCodecEncode, SuggestionDistances)
{
    // Short keys get a suggestion up to distance 2, longer ones up to a third of their length.
    EXPECT_EQ(failure(R"({"nxmx": 1})", "lab.v1.Sample"), "nxmx: lab.v1.Sample has no field “nxmx”: did you mean “name”?");
    // Four replacements lead from here to "name", beyond the limit of 2, so the message ends
    // without a suggestion.
    EXPECT_EQ(failure(R"({"xxxx": 1})", "lab.v1.Sample"), "xxxx: lab.v1.Sample has no field “xxxx”");
    // Letter case doesn't count: compared in lower case, "colour" is one deletion away from
    // "color", while with case all six letters would differ.
    EXPECT_EQ(failure(R"({"COLOUR": 1})", "lab.v1.Sample"), "COLOUR: lab.v1.Sample has no field “COLOUR”: did you mean “color”?");
    // Two replacements, k by s and e by i, and a g added at the end.
    EXPECT_EQ(ProtoCodec::editDistance("kitten", "sitting"), 3u);
    // Each é takes two bytes in UTF-8, so a count of bytes would give 4.
    EXPECT_EQ(ProtoCodec::editDistance("\u00e9t\u00e9", "ete"), 2u);   // characters, not bytes
}
