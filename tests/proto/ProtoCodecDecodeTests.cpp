/*
 * Compares what ProtoCodec::decode makes of raw wire bytes with the exact compact JSON text, and
 * checks the reason given when the bytes are malformed. The tables pair bytes with expected text:
 * decoded() runs the rows that must succeed, wireReason() those that must fail, and both build a
 * fresh codec from labSchema() for each call, so no row depends on an earlier one. The limits test
 * also assembles a small schema by hand, to decode fields whose types its file doesn't declare.
 */
#include "ProtoTestSupport.h"

#include <proto/ProtoCodec.h>

#include <gtest/gtest.h>

using namespace TrevixProto;
using ProtoTestSupport::bytes;
using ProtoTestSupport::labSchema;

namespace {

// The comparison goes through compactText, so the order of members and the spelling of numbers
// count as well as the values. Exceptions pass through and fail the calling test.
std::string decoded(const Bytes& input, std::string_view type)
{
    return ProtoCodec(labSchema()).decode(input, type).compactText();
}

// Catches ProtoWireError alone, so an exception of another kind escapes and fails the test instead
// of being taken for a reason. A decode that succeeds returns "(no failure)", which shows up as a
// readable mismatch.
std::string wireReason(const Bytes& input, std::string_view type)
{
    try {
        ProtoCodec(labSchema()).decode(input, type);
    } catch (const ProtoWireError& error) {
        return error.reason();
    }
    return "(no failure)";
}

// Works from the innermost message outwards, because a length prefix can be written only once the
// body behind it is finished. 0 levels give no bytes, 1 gives 22 00, 2 give 22 02 22 00.
Bytes nestedSamples(int levels)
{
    Bytes inner;
    for (int i = 0; i < levels; ++i) {
        Bytes outer = bytes({0x22});   // Sample.child
        // The prefix is a varint and not a single byte: at level 65 the body is already 128 bytes
        // long, so its length takes two bytes.
        appendVarint(inner.size(), outer);
        outer.insert(outer.end(), inner.begin(), inner.end());
        inner = std::move(outer);
    }
    return inner;
}

} // namespace

// A key is the field number times 8 plus the wire type: 0x28 is field 5 as a varint. From field 16
// on the key needs two bytes: A0 01 is 160, field 20.
TEST(ProtoCodecDecode, Scalars)
{
    struct Row {
        const char* name;
        Bytes input;
        const char* json;
    };
    // In the row with dropped fields, F8 07 is the key 1016, field 127 as a varint, which the type
    // doesn't have. 2D is field 5 with wire type 5, so its four bytes must be skipped as a whole
    // for the following 28 03 to be read as a key and a value. The two doubles around 1e15 differ
    // by exactly 1 and mark where the printing changes from plain digits to an exponent.
    const Row rows[] = {
        {"nothing", {}, "{}"},
        {"proto3 zero is left out", bytes({0x28, 0x00}), "{}"},
        {"zero with presence is shown", bytes({0xA0, 0x01, 0x00}), R"({"maybeInt32":0})"},
        {"int64 as a string", bytes({0x18, 0x96, 0x01}), R"({"fInt64":"150"})"},
        {"uint32 max as a number", bytes({0x68, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), R"({"fUint32":4294967295})"},
        {"sint32 zigzag", bytes({0x88, 0x01, 0x01}), R"({"fSint32":-1})"},
        {"sint64 zigzag", bytes({0x90, 0x01, 0x03}), R"({"fSint64":"-2"})"},
        {"int32 as ten-byte negative",
         bytes({0x28, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), R"({"fInt32":-1})"},
        {"uint64 max", bytes({0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
         R"({"fUint64":"18446744073709551615"})"},
        {"fixed and sfixed", bytes({0x3D, 0xFF, 0xFF, 0xFF, 0xFF, 0x7D, 0xFE, 0xFF, 0xFF, 0xFF}),
         R"({"fFixed32":4294967295,"fSfixed32":-2})"},
        {"double negative zero", bytes({0x09, 0, 0, 0, 0, 0, 0, 0, 0x80}), R"({"fDouble":-0})"},
        {"double 1e15 shortest", bytes({0x09, 0x00, 0x00, 0x34, 0x26, 0xF5, 0x6B, 0x0C, 0x43}),
         R"({"fDouble":1e+15})"},
        {"double below 1e15 as integer", bytes({0x09, 0xF8, 0xFF, 0x33, 0x26, 0xF5, 0x6B, 0x0C, 0x43}),
         R"({"fDouble":999999999999999})"},
        {"double NaN", bytes({0x09, 0, 0, 0, 0, 0, 0, 0xF8, 0x7F}), R"({"fDouble":"NaN"})"},
        {"double -Infinity", bytes({0x09, 0, 0, 0, 0, 0, 0, 0xF0, 0xFF}), R"({"fDouble":"-Infinity"})"},
        {"float keeps its own shortest text", bytes({0x15, 0xCD, 0xCC, 0xCC, 0x3D}), R"({"fFloat":0.1})"},
        {"float 1e7", bytes({0x15, 0x80, 0x96, 0x18, 0x4B}), R"({"fFloat":1e+07})"},
        {"bool any non-zero", bytes({0x40, 0x05}), R"({"fBool":true})"},
        {"enum by name", bytes({0x70, 0x02}), R"({"fEnum":"COLOR_GREEN"})"},
        {"enum unknown number", bytes({0x70, 0x63}), R"({"fEnum":99})"},
        {"string repairs UTF-8", bytes({0x4A, 0x03, 'a', 0xFF, 'b'}), "{\"fString\":\"a\xEF\xBF\xBD" "b\"}"},
        {"bytes as Base64", bytes({0x62, 0x04, 0x00, 0xFF, 0xFE, 0x41}), R"({"fBytes":"AP/+QQ=="})"},
        {"last occurrence wins", bytes({0x28, 0x01, 0x28, 0x02}), R"({"fInt32":2})"},
        {"unknown numbers and wrong wire types are dropped", bytes({0xF8, 0x07, 0x01, 0x2D, 1, 2, 3, 4, 0x28, 0x03}),
         R"({"fInt32":3})"},
        {"members in field order", bytes({0x70, 0x01, 0x28, 0x01}), R"({"fInt32":1,"fEnum":"COLOR_RED"})"},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message. A mismatch lets the loop go on, but an exception
        // from decode ends the test at that row.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decoded(row.input, "lab.v1.Scalars"), row.json);
    }
}

TEST(ProtoCodecDecode, RepeatedMapsOneofsAndMessages)
{
    struct Row {
        const char* name;
        const char* type;
        Bytes input;
        const char* json;
    };
    // A map entry is itself a message with the key as field 1 and the value as field 2. In the row
    // with the repeated key, a=1, b=2, a=3 arrive in turn; the second "a" replaces the first and
    // moves behind "b". In the oneof row, number 5, text "x" and number 6 arrive in turn, and the
    // last one clears the text.
    const Row rows[] = {
        {"packed and unpacked runs mix in wire order", "lab.v1.Repeats",
         bytes({0x0A, 0x02, 0x01, 0x02, 0x08, 0x03, 0x0A, 0x01, 0x04}), R"({"packedInt32":[1,2,3,4]})"},
        {"packed doubles", "lab.v1.Repeats", bytes({0x1A, 0x08, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}),
         R"({"packedDouble":[1.5]})"},
        {"repeated strings keep empties", "lab.v1.Repeats", bytes({0x42, 0x00, 0x42, 0x01, 'x'}),
         R"({"strings":["","x"]})"},
        {"same message twice merges", "lab.v1.Sample",
         bytes({0x22, 0x02, 0x08, 0x01, 0x22, 0x03, 0x12, 0x01, 'n'}), R"({"child":{"id":1,"name":"n"}})"},
        {"empty message body is shown", "lab.v1.Sample", bytes({0x22, 0x00}), R"({"child":{}})"},
        {"map key twice: later value at the later place", "lab.v1.Maps",
         bytes({0x0A, 0x05, 0x0A, 0x01, 'a', 0x10, 0x01, 0x0A, 0x05, 0x0A, 0x01, 'b', 0x10, 0x02, 0x0A, 0x05, 0x0A,
                0x01, 'a', 0x10, 0x03}),
         R"({"counts":{"b":2,"a":3}})"},
        {"map entry without value takes the default, enums as number 0", "lab.v1.Maps",
         bytes({0x22, 0x02, 0x08, 0x07}), R"({"colors":{"7":0}})"},
        {"map entry without key", "lab.v1.Maps", bytes({0x12, 0x03, 0x12, 0x01, 'x'}), R"({"names":{"0":"x"}})"},
        {"bool keys and message values", "lab.v1.Maps", bytes({0x1A, 0x02, 0x08, 0x01}),
         R"({"flagged":{"true":{}}})"},
        {"only the last oneof member is shown", "lab.v1.Choice",
         bytes({0x10, 0x05, 0x1A, 0x01, 'x', 0x10, 0x06, 0x0A, 0x01, 'l'}), R"({"label":"l","number":6})"},
        {"oneof member with zero is shown", "lab.v1.Choice", bytes({0x10, 0x00}), R"({"number":0})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decoded(row.input, row.type), row.json);
    }
}

TEST(ProtoCodecDecode, MissingTypesAndLimits)
{
    // One wrap adds 10 characters, the nine of {"child": and a closing brace, and the innermost {}
    // adds 2, so 99 wraps print 992. Together with the outermost message that is 100 messages, the
    // deepest nesting accepted; one more is refused.
    EXPECT_EQ(decoded(nestedSamples(99), "lab.v1.Sample").size(), 99 * 10 + 2u);
    EXPECT_NO_THROW(decoded(nestedSamples(99), "lab.v1.Sample"));
    EXPECT_EQ(wireReason(nestedSamples(100), "lab.v1.Sample"), "messages nested too deep");

    struct Row {
        const char* name;
        Bytes input;
        const char* reason;
    };
    const Row rows[] = {
        {"end group at message level", bytes({0x0C}), "a group ends that never started"},
        {"truncated key", bytes({0x80}), "a number is cut off"},
        {"truncated payload", bytes({0x12, 0x05, 'a'}), "a field is cut off"},
        {"wire type 7", bytes({0x0F}), "unknown wire type 7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(wireReason(row.input, "lab.v1.Sample"), row.reason);
    }
    // The run's length of 2 is right, but its last byte, 0x80, announces another byte that the run
    // doesn't have.
    EXPECT_EQ(wireReason(bytes({0x0A, 0x02, 0x01, 0x80}), "lab.v1.Repeats"), "a number is cut off");
    // The tenth byte of a varint has room for bit 63 alone, so 0x02 there goes past 64 bits.
    EXPECT_EQ(wireReason(bytes({0x0A, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}),
                         "lab.v1.Repeats"),
              "a number is too long");
    // Three bytes don't make up a whole fixed-width element, so the run counts as cut off although
    // its length prefix is right.
    EXPECT_EQ(wireReason(bytes({0x2A, 0x03, 0x01, 0x02, 0x03}), "lab.v1.Repeats"), "a field is cut off");
    EXPECT_EQ(wireReason(bytes({0x22, 0x01, 0x0C}), "lab.v1.Sample"), "a group ends that never started");

    try {
        ProtoCodec(labSchema()).decode({}, ".lab.v1.Nope");
        // Records the failure and returns from the test, so the hand-built schema below isn't
        // tried when the missing type goes unnoticed.
        FAIL();
    } catch (const ProtoCodecError& error) {
        EXPECT_EQ(error.description(), "The description of .lab.v1.Nope is missing.");
        EXPECT_TRUE(error.path.empty());
    }

    // A nested type missing from the schema shows as Base64.
    FileDescriptorProto f;
    f.name = "m.proto";
    // With proto3 a zero without presence is left out, which the first expectation on this schema
    // relies on for field 2.
    f.syntax = "proto3";
    DescriptorProto m;
    m.name = "M";
    FieldDescriptorProto child;
    child.name = "child";
    child.number = 1;
    child.type = FieldDescriptorProto::typeMessage;
    child.typeName = ".gone.Type";
    FieldDescriptorProto nulls;
    nulls.name = "nothing";
    nulls.number = 2;
    nulls.type = FieldDescriptorProto::typeEnum;
    nulls.typeName = ".google.protobuf.NullValue";
    m.field = {child, nulls};
    f.messageType = {m};
    const ProtoSchema schema = ProtoSchema::fromFiles({f});
    // Field 1 holds the bytes 08 01, which are CAE= in Base64. Field 2 holds 0, the default, and
    // is left out; in the next expectation it holds 1 and prints as null.
    EXPECT_EQ(ProtoCodec(schema).decode(bytes({0x0A, 0x02, 0x08, 0x01, 0x10, 0x00}), "M").compactText(),
              R"({"child":"CAE="})");
    // A NullValue field prints null.
    EXPECT_EQ(ProtoCodec(schema).decode(bytes({0x10, 0x01}), "M").compactText(), R"({"nothing":null})");
}

TEST(ProtoCodecDecode, GroupsInProto2)
{
    // legacy.Record: id = 1 (required), Extra group = 6 with note = 7.
    const Bytes input = bytes({0x0A, 0x01, 'r', 0x33, 0x3A, 0x02, 'h', 'i', 0x34, 0x10, 0x00, 0x18, 0x05});
    // 0x33 opens group 6 and 0x34 closes it, with no length in between. The group comes before
    // count and level on the wire but prints last, in field order. The count of 0 is shown because
    // proto2 fields have presence, and level prints as the bare number 5, which has no name in the
    // enum.
    EXPECT_EQ(decoded(input, "legacy.Record"), R"({"id":"r","count":0,"level":5,"extra":{"note":"hi"}})");
}
