/*
 * Checks how ProtoCodec maps the google.protobuf well-known types between JSON and wire bytes,
 * using the schema built from lab.proto and legacy.proto. The helpers reduce each direction to one
 * string: encoding gives hex, decoding gives compact JSON, and a refused input gives its error
 * text. Most cases use a field of lab.v1.WellKnown, whose number shows in the first key byte
 * (number * 8 + 2 for these length-delimited fields); the last test passes the types themselves as
 * the message.
 */
#include "ProtoTestSupport.h"

#include <proto/ProtoCodec.h>

#include <gtest/gtest.h>

using namespace TrevixProto;
using ProtoTestSupport::bytes;
using ProtoTestSupport::hex;
using ProtoTestSupport::labSchema;

namespace {

std::string wellKnownEncoded(std::string_view json, std::string_view type = "lab.v1.WellKnown")
{
    return hex(ProtoCodec(labSchema()).encode(json, type));
}

// Only KelvorPlatform::Error is turned into text; another exception escapes and fails the test.
// The fixed "(no failure)" lets the same comparison also assert that an input is accepted.
std::string wellKnownFailure(std::string_view json, std::string_view type = "lab.v1.WellKnown")
{
    try {
        ProtoCodec(labSchema()).encode(json, type);
    } catch (const KelvorPlatform::Error& error) {
        return error.description();
    }
    return "(no failure)";
}

std::string wellKnownDecoded(const Bytes& input, std::string_view type = "lab.v1.WellKnown")
{
    return ProtoCodec(labSchema()).decode(input, type).compactText();
}

// JSON through our encoder and back through our decoder.
std::string roundTrip(std::string_view json, std::string_view type = "lab.v1.WellKnown")
{
    // The result is the decoder's own spelling, so it may differ from the input while meaning the
    // same.
    const ProtoCodec codec(labSchema());
    return codec.decode(codec.encode(json, type), type).compactText();
}

} // namespace

TEST(ProtoWellKnown, RecognisedByFullName)
{
    EXPECT_EQ(wellKnownTypeFromName("google.protobuf.Struct"), ProtoWellKnownType::struct_);
    EXPECT_EQ(wellKnownTypeFromName("google.protobuf.UInt64Value"), ProtoWellKnownType::uint64Value);
    EXPECT_EQ(wellKnownTypeFromName(".google.protobuf.Struct"), std::nullopt);   // callers strip the dot
    // Empty has no special JSON form here and is handled as an ordinary message, which prints as
    // {}.
    EXPECT_EQ(wellKnownTypeFromName("google.protobuf.Empty"), std::nullopt);
    EXPECT_EQ(wellKnownTypeFromName("google.protobuf.uint64value"), std::nullopt);
    EXPECT_EQ(wellKnownTypeName(ProtoWellKnownType::bytesValue), "google.protobuf.BytesValue");
}

// Values without a text form fall back to an object of their fields. In the duration case, 08 05
// is seconds 5, and 10 followed by nine FF bytes and 01 is nanos -1, sign-extended to a ten-byte
// varint. In the late timestamp, the six-byte varint is 8 shifted left by 35 bits, 274877906944,
// which is more than the last valid second 253402300799.
TEST(ProtoWellKnown, TimestampsAndDurations)
{
    // The epoch has zero seconds and zero nanos, and neither is written, but the field itself
    // stays: key 12 (field 2) with length 0. Dropping it would lose the difference between the
    // epoch and no timestamp.
    EXPECT_EQ(wellKnownEncoded(R"({"timestamp": "1970-01-01T00:00:00Z"})"), "12 00");
    EXPECT_EQ(wellKnownDecoded(bytes({0x12, 0x00})), R"({"timestamp":"1970-01-01T00:00:00Z"})");
    // The offset is taken off (10:44 at +01:00 is 09:44 UTC), and the fraction is padded to three
    // digits.
    EXPECT_EQ(roundTrip(R"({"timestamp": "2026-11-24T10:44:02.5+01:00"})"),
              R"({"timestamp":"2026-11-24T09:44:02.500Z"})");
    EXPECT_EQ(roundTrip(R"({"duration": "-315576000000s"})"), R"({"duration":"-315576000000s"})");
    // Seconds are 0 here, so only the negative nanos can carry the sign.
    EXPECT_EQ(roundTrip(R"({"duration": "-0.5s"})"), R"({"duration":"-0.500s"})");
    // (5 s, -1 ns) has no duration text: the ordinary form.
    EXPECT_EQ(wellKnownDecoded(bytes({0x1A, 0x0D, 0x08, 0x05, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})),
              R"({"duration":{"seconds":"5","nanos":-1}})");
    // A timestamp past year 9999 as well.
    EXPECT_EQ(wellKnownDecoded(bytes({0x12, 0x07, 0x08, 0x80, 0x80, 0x80, 0x80, 0x80, 0x08})),
              R"({"timestamp":{"seconds":"274877906944"}})");
    // One second beyond the longest duration is refused, while the limit itself passes in the
    // round trip above.
    EXPECT_EQ(wellKnownFailure(R"({"duration": "315576000001s"})"),
              "duration: expected a duration such as “1.5s”, got “315576000001s”");
    EXPECT_EQ(wellKnownFailure(R"({"timestamp": 0})"), "timestamp: expected a time such as “2026-11-24T10:44:02Z”, got 0");
}

TEST(ProtoWellKnown, FieldMasks)
{
    // The empty part between the commas is dropped, and userId is written as user_id. The two
    // paths take 3 and 9 bytes, which gives the length 0c.
    EXPECT_EQ(wellKnownEncoded(R"({"fieldMask": "a,,userId"})"), "3a 0c 0a 01 61 0a 07 75 73 65 72 5f 69 64");
    EXPECT_EQ(wellKnownEncoded(R"({"fieldMask": " a"})"), "3a 04 0a 02 20 61");   // spaces are kept
    EXPECT_EQ(wellKnownFailure(R"({"fieldMask": "user_id"})"), "fieldMask: “user_id” isn’t a path in lowerCamelCase");
    EXPECT_EQ(wellKnownFailure(R"({"fieldMask": ["a"]})"),
              "fieldMask: expected paths such as “name,address.city”, got an array");
    EXPECT_EQ(roundTrip(R"({"fieldMask": "userId,a.bC"})"), R"({"fieldMask":"userId,a.bC"})");
    // The underscore is removed and the next letter raised, even at the start of a path: _a
    // becomes A.
    EXPECT_EQ(wellKnownDecoded(bytes({0x3A, 0x0D, 0x0A, 0x07, 'u', 's', 'e', 'r', '_', 'i', 'd', 0x0A, 0x02, '_', 'a'})),
              R"({"fieldMask":"userId,A"})");
    // An empty mask is still a present field and must not vanish on the way.
    EXPECT_EQ(roundTrip(R"({"fieldMask": ""})"), R"({"fieldMask":""})");
    // A path that has no camel-case form keeps the whole mask in the ordinary form.
    EXPECT_EQ(wellKnownDecoded(bytes({0x3A, 0x08, 0x0A, 0x01, 'a', 0x0A, 0x03, 'a', '_', '1'})),
              R"({"fieldMask":{"paths":["a","a_1"]}})");
}

TEST(ProtoWellKnown, StructValueAndList)
{
    EXPECT_EQ(roundTrip(R"({"struct": {"a": [1, "x", true, null, {"b": {}}], "c": 2.5}})"),
              R"({"struct":{"a":[1,"x",true,null,{"b":{}}],"c":2.5}})");
    // For a Value field, null is a value of its own and is kept, unlike null for a wrapper field,
    // which leaves the field out.
    EXPECT_EQ(roundTrip(R"({"value": null, "listValue": [], "values": [null, 1]})"),
              R"({"value":null,"listValue":[],"values":[null,1]})");
    // Inside the Value (key 2a, field 5) the inner key tells the kind: 2a is an object, 32 an
    // array and 20 a bool. Empty objects, empty arrays and false are all written out, because a
    // Value without a kind would read back as null.
    EXPECT_EQ(wellKnownEncoded(R"({"value": {}})"), "2a 02 2a 00");
    EXPECT_EQ(wellKnownEncoded(R"({"value": []})"), "2a 02 32 00");
    EXPECT_EQ(wellKnownEncoded(R"({"value": false})"), "2a 02 20 00");
    // The map entry writes both its parts, even the empty key (0a 00) and the null (12 02 08 00).
    // That makes 6 bytes for the entry and 8 for the struct.
    EXPECT_EQ(wellKnownEncoded(R"({"struct": {"": null}})"), "22 08 0a 06 0a 00 12 02 08 00");
    // The number is valid JSON but lies beyond the range of a double, which is how a Value stores
    // numbers.
    EXPECT_EQ(wellKnownFailure(R"({"value": 1e400})"), "value: 1e400 is too large");
    EXPECT_EQ(wellKnownFailure(R"({"struct": []})"), "struct: expected an object, got an array");
    EXPECT_EQ(wellKnownFailure(R"({"listValue": {}})"), "listValue: expected an array, got an object");
    // The error path follows object keys and array indexes down to the exact spot.
    EXPECT_EQ(wellKnownFailure(R"({"struct": {"a": [1, {"b": 1e999}]}})"), "struct.a[1].b: 1e999 is too large");

    // Struct keys repeated in the bytes: the last entry's value, where that entry stood.
    const Bytes repeated = bytes({0x22, 0x1B,                                      // struct
                                  0x0A, 0x07, 0x0A, 0x01, 'a', 0x12, 0x02, 0x20, 0x01,   // a: true
                                  0x0A, 0x07, 0x0A, 0x01, 'b', 0x12, 0x02, 0x08, 0x00,   // b: null
                                  0x0A, 0x07, 0x0A, 0x01, 'a', 0x12, 0x02, 0x20, 0x00});  // a: false
    EXPECT_EQ(wellKnownDecoded(repeated), R"({"struct":{"b":null,"a":false}})");
    // Value: the last field numbered 1 to 6 decides.
    EXPECT_EQ(wellKnownDecoded(bytes({0x2A, 0x05, 0x1A, 0x01, 'x', 0x20, 0x01})), R"({"value":true})");
    EXPECT_EQ(wellKnownDecoded(bytes({0x2A, 0x02, 0x20, 0x01})), R"({"value":true})");
    // A Value with no kind set decodes as null.
    EXPECT_EQ(wellKnownDecoded(bytes({0x2A, 0x00})), R"({"value":null})");

    // Depth: each object or array level inside a Value costs two.
    auto nestedLists = [](int levels) {
        return R"({"value": )" + std::string(levels, '[') + "1" + std::string(levels, ']') + "}";
    };
    // At two per level, 49 arrays cost 98 and pass, while 50 cost 100 and fail. The pair pins the
    // limit from both sides.
    EXPECT_EQ(wellKnownFailure(nestedLists(49)), "(no failure)");
    // The error names the innermost element, so the expected path repeats [0] once for each of the
    // 50 arrays.
    EXPECT_EQ(wellKnownFailure(nestedLists(50)), "value" + std::string() + [] {
        std::string path;
        for (int i = 0; i < 50; ++i)
            path += "[0]";
        return path;
    }() + ": nested too deep");
}

TEST(ProtoWellKnown, Wrappers)
{
    // 64-bit integers come back as strings, as with the 7 that returns as "7", while 32-bit ones
    // stay numbers. NaN has no JSON number and travels as a string.
    EXPECT_EQ(roundTrip(R"({"doubleValue": 1.5, "floatValue": "NaN", "int64Value": "-5", "uint64Value": 7,
                           "int32Value": -2, "uint32Value": 3, "boolValue": true, "stringValue": "s",
                           "bytesValue": "AQ=="})"),
              R"({"doubleValue":1.5,"floatValue":"NaN","int64Value":"-5","uint64Value":"7","int32Value":-2,)"
              R"("uint32Value":3,"boolValue":true,"stringValue":"s","bytesValue":"AQ=="})");
    // Zero values write an empty message, which still shows.
    EXPECT_EQ(wellKnownEncoded(R"({"int32Value": 0, "boolValue": false})"), "62 00 72 00");
    // Keys 72, 52 and 7A are fields 14, 10 and 15; the output doesn't follow the order of the
    // bytes, since int64Value comes first.
    EXPECT_EQ(wellKnownDecoded(bytes({0x72, 0x00, 0x52, 0x00, 0x7A, 0x00})),
              R"({"int64Value":"0","boolValue":false,"stringValue":""})");
    EXPECT_EQ(wellKnownFailure(R"({"int32Value": "x"})"), "int32Value: expected an integer, got “x”");
    // Null means no wrapper at all, so no bytes are written. This is what keeps an unset field
    // apart from a zero one.
    EXPECT_EQ(wellKnownEncoded(R"({"int32Value": null})"), "");
}

TEST(ProtoWellKnown, Any)
{
    // The fields of an ordinary message stand beside "@type" in the same object.
    EXPECT_EQ(roundTrip(R"({"any": {"@type": "type.googleapis.com/lab.v1.Sample", "id": 3, "name": "n"}})"),
              R"({"any":{"@type":"type.googleapis.com/lab.v1.Sample","id":3,"name":"n"}})");
    // Any prefix before the last "/" is kept as written.
    EXPECT_EQ(roundTrip(R"({"any": {"id": 1, "@type": "example.com/x/y/lab.v1.Sample"}})"),
              R"({"any":{"@type":"example.com/x/y/lab.v1.Sample","id":1}})");
    // Only "@type": no field 2.
    EXPECT_EQ(wellKnownEncoded(R"({"any": {"@type": "t/lab.v1.Sample"}})"),
              "0a 11 0a 0f 74 2f 6c 61 62 2e 76 31 2e 53 61 6d 70 6c 65");
    // The JSON of a Duration is a string and has no keys to put beside "@type", so it goes under
    // "value".
    EXPECT_EQ(roundTrip(R"({"any": {"@type": "t/google.protobuf.Duration", "value": "1.5s"}})"),
              R"({"any":{"@type":"t/google.protobuf.Duration","value":"1.500s"}})");
    // A Struct goes under "value" too, although its JSON is an object.
    EXPECT_EQ(roundTrip(R"({"anys": [{"@type": "t/google.protobuf.Struct", "value": {"k": [1]}}]})"),
              R"({"anys":[{"@type":"t/google.protobuf.Struct","value":{"k":[1]}}]})");
    EXPECT_EQ(wellKnownFailure(R"({"any": {"@type": "t/google.protobuf.Duration", "seconds": 1}})"),
              "any: an Any of google.protobuf.Duration holds its JSON in “value”");
    EXPECT_EQ(wellKnownFailure(R"({"any": {"id": 1}})"), "any: “@type” is missing, such as “type.googleapis.com/lab.v1.Sample”");
    // An "@type" that isn't a string is reported like one that is absent.
    EXPECT_EQ(wellKnownFailure(R"({"any": {"@type": 1}})"), "any: “@type” is missing, such as “type.googleapis.com/lab.v1.Sample”");
    EXPECT_EQ(wellKnownFailure(R"({"any": []})"), "any: expected an object with “@type”, got an array");
    EXPECT_EQ(wellKnownFailure(R"({"any": {"@type": "t/no.Such"}})"), "any.@type: the description of no.Such is missing");
    EXPECT_EQ(wellKnownFailure(R"({"any": {"@type": "t/lab.v1.Sample", "nope": 1}})"),
              "any.nope: lab.v1.Sample has no field “nope”: did you mean “name”?");
    EXPECT_EQ(wellKnownFailure(R"({"any": {"@type": "t/google.protobuf.Duration", "value": 5}})"),
              "any.value: expected a duration such as “1.5s”, got 5");

    EXPECT_EQ(wellKnownDecoded(bytes({0x0A, 0x00})), R"({"any":{}})");
    // {} is the empty Any, as the decoder writes it: it goes back out as sent.
    EXPECT_EQ(wellKnownEncoded(R"({"any": {}, "anys": [{}, {}]})"), "0a 00 a2 01 00 a2 01 00");
    EXPECT_EQ(roundTrip(R"({"any": {}, "anys": [{}]})"), R"({"any":{},"anys":[{}]})");
    // No type URL but a payload, and a type the schema lacks: the ordinary form.
    EXPECT_EQ(wellKnownDecoded(bytes({0x0A, 0x04, 0x12, 0x02, 0x08, 0x01})), R"({"any":{"value":"CAE="}})");
    // The type can't be looked up, yet decoding succeeds and shows the URL under its plain field
    // name.
    EXPECT_EQ(wellKnownDecoded(bytes({0x0A, 0x05, 0x0A, 0x03, 'x', '/', 'y'})), R"({"any":{"typeUrl":"x/y"}})");
    // A payload that does not decode fails the whole message.
    EXPECT_THROW(wellKnownDecoded(bytes({0x0A, 0x16, 0x0A, 0x10, 't', '/', 'l', 'a', 'b', '.', 'v', '1', '.', 'S', 'a', 'm', 'p',
                                'l', 'e', 0x12, 0x02, 0x08, 0x80})),
                 ProtoWireError);
}

// With no field around them, these types appear as bare JSON: a string, an array or null instead
// of an object.
TEST(ProtoWellKnown, TopLevelWellKnownTypes)
{
    const ProtoCodec codec(labSchema());
    // Seconds 1 is 08 01, and nanos 500000000 is key 10 with the five-byte varint 80 ca b5 ee 01.
    EXPECT_EQ(hex(codec.encode(R"("1.5s")", "google.protobuf.Duration")), "08 01 10 80 ca b5 ee 01");
    EXPECT_EQ(codec.decode(bytes({0x08, 0x01}), "google.protobuf.Duration").compactText(), R"("1s")");
    // No bytes at all is a valid message with everything at its default, and each type shows its
    // own: {}, "" or null.
    EXPECT_EQ(codec.decode({}, "google.protobuf.Empty").compactText(), "{}");
    EXPECT_EQ(codec.decode({}, "google.protobuf.StringValue").compactText(), R"("")");
    EXPECT_EQ(codec.decode({}, "google.protobuf.Value").compactText(), "null");
    // The first element holds 1 as a double, key 11 and eight little-endian bytes; the second
    // holds the string "a", key 1a.
    EXPECT_EQ(hex(codec.encode(R"([1, "a"])", "google.protobuf.ListValue")),
              "0a 09 11 00 00 00 00 00 00 f0 3f 0a 03 1a 01 61");
    try {
        codec.encode(R"({"a": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
                     "google.protobuf.Struct");
        FAIL();
    } catch (const ProtoCodecError& error) {
        // The reason is the bare message, without the path that the failure texts above begin
        // with.
        EXPECT_EQ(error.reason, "nested too deep");
    }
}
