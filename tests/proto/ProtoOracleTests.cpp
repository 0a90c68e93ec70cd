// Our codec against libprotobuf (DynamicMessage over the same descriptor set, and its JSON utilities).
// libprotobuf is linked into this test only; the codec never uses it.
#include "ProtoTestSupport.h"

#include <proto/ProtoCodec.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/util/json_util.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace pb = google::protobuf;
using TrevixProto::Bytes;
using TrevixProto::ProtoCodec;
using TrevixProto::ProtoJSON;
using ProtoTestSupport::hex;
using ProtoTestSupport::labSchema;

namespace {

// Hides libprotobuf behind two conversions with the codec's own types. Input that the library
// refuses becomes an empty optional, so that a test can expect a refusal, while a broken
// descriptor set or an unknown type name throws, since that is a mistake in the test's setup.
class Oracle {
public:
    Oracle()
    {
        pb::FileDescriptorSet set;
        const Bytes& data = ProtoTestSupport::labDescriptorSet();
        if (!set.ParseFromArray(data.data(), static_cast<int>(data.size())))
            throw std::runtime_error("descriptor set does not parse");
        // The files are built in the order of the set. BuildFile needs the imports of a file to be
        // in the pool already and returns null otherwise, so the set must list a file after those
        // it imports.
        for (const pb::FileDescriptorProto& file : set.file())
            if (!m_pool.BuildFile(file))
                throw std::runtime_error("descriptor set does not build");
    }

    // New() hands over ownership, hence the unique_ptr. The message still uses the descriptor in
    // the pool and the prototype in the factory, so it must not outlive this Oracle.
    std::unique_ptr<pb::Message> make(const std::string& type)
    {
        // The pool looks names up in full but without a leading dot, as in lab.v1.Sample.
        const pb::Descriptor* descriptor = m_pool.FindMessageTypeByName(type);
        if (!descriptor)
            throw std::runtime_error("no type " + type);
        return std::unique_ptr<pb::Message>(m_factory.GetPrototype(descriptor)->New());
    }

    // JSON to bytes (deterministic: map entries sorted by key), or none when the oracle refuses the JSON.
    std::optional<Bytes> encode(const std::string& json, const std::string& type)
    {
        auto message = make(type);
        // The parser follows the library's default options, under which an unknown field is an
        // error and so counts as a refusal.
        if (!pb::util::JsonStringToMessage(json, message.get()).ok())
            return std::nullopt;
        std::string out;
        {
            // The two streams need a scope of their own. StringOutputStream makes the string
            // longer than what has been written so far, and the coded stream gives the unused rest
            // back when it is destroyed. Reading the string before that could pick up extra bytes
            // at the end.
            pb::io::StringOutputStream stream(&out);
            pb::io::CodedOutputStream coded(&stream);
            // Without this the order of map entries follows the hash table and can change between
            // runs, which would break a comparison byte for byte.
            coded.SetSerializationDeterministic(true);
            message->SerializeToCodedStream(&coded);
        }
        return Bytes(out.begin(), out.end());
    }

    // Bytes to JSON, or none when the oracle refuses the bytes.
    std::optional<std::string> decode(const Bytes& bytes, const std::string& type)
    {
        auto message = make(type);
        // Fails not only on malformed wire data but also when a required proto2 field is missing
        // or a proto3 string isn't valid UTF-8.
        if (!message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
            return std::nullopt;
        std::string json;
        // Bytes that parse can still be refused here: a timestamp past the year 9999, for example,
        // is a well-formed message but has no JSON text.
        if (!pb::util::MessageToJsonString(*message, &json).ok())
            return std::nullopt;
        return json;
    }

private:
    // Must stay declared before the factory, which is given its address. Members are destroyed in
    // reverse order, so the factory goes first while the pool it refers to still exists.
    pb::DescriptorPool m_pool;
    pb::DynamicMessageFactory m_factory{&m_pool};
};

// One instance serves all tests here, so the descriptor set is parsed and built once. It is
// created on first use inside a test, where an exception from the constructor is reported as that
// test's failure.
Oracle& oracle()
{
    static Oracle instance;
    return instance;
}

// Whether our JSON and the oracle's hold the same values. Numbers compare by value, and also
// agree when they round to the same float (libprotobuf prints floats with nine digits, we print the
// float's own shortest text). Object members compare by key (libprotobuf prints map entries in hash order).
bool agree(const ProtoJSON& ours, const ProtoJSON& theirs)
{
    // A number never agrees with a string, even with the same digits. This also checks that both
    // sides write 64-bit integers as strings and 32-bit ones as numbers.
    if (ours.kind() != theirs.kind())
        return false;
    switch (ours.kind()) {
    case ProtoJSON::Kind::number: {
        double a = 0;
        double b = 0;
        const std::string& x = ours.numberText();
        const std::string& y = theirs.numberText();
        // Reads the number without regard to the locale, so the decimal point is understood on
        // each machine.
        std::from_chars(x.data(), x.data() + x.size(), a);
        std::from_chars(y.data(), y.data() + y.size(), b);
        // A float 0.1 prints as 0.1 here and as 0.100000001 in libprotobuf. As doubles the two
        // differ, but both round to the same float. The JSON doesn't say which type a field has,
        // so this second chance applies to numbers in general.
        return a == b || static_cast<float>(a) == static_cast<float>(b);
    }
    case ProtoJSON::Kind::array: {
        const auto& p = ours.arrayValue();
        const auto& q = theirs.arrayValue();
        // Also guards the loop below, which uses one index for both arrays.
        if (p.size() != q.size())
            return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (!agree(p[i], q[i]))
                return false;
        return true;
    }
    case ProtoJSON::Kind::object: {
        const auto& p = ours.objectValue();
        const auto& q = theirs.objectValue();
        // With equal counts and distinct keys, finding each of our members on the other side also
        // proves that the other side has no further ones.
        if (p.size() != q.size())
            return false;
        for (const ProtoJSON::Member& m : p) {
            // Looks the key up instead of comparing by position, as the place of a map entry means
            // nothing here.
            const auto match = std::find_if(q.begin(), q.end(), [&](const auto& n) { return n.key == m.key; });
            if (match == q.end() || !agree(m.value, match->value))
                return false;
        }
        return true;
    }
    default:
        // Strings, booleans and null must match exactly. This includes 64-bit integers, which are
        // strings and so aren't subject to the rounding allowed for numbers.
        return ours == theirs;
    }
}

// One row serves both directions: the encoding test gives the JSON to both encoders, and the
// decoding test gives both decoders the bytes that the oracle made from it. A row therefore has to
// be JSON that the oracle accepts.
struct Case {
    const char* name;
    const char* type;
    const char* json;
};

// Map keys (and Struct keys) are written in ascending order: our encoder keeps the order of the JSON
// members, while the oracle's deterministic serialization sorts entries by key.
const Case kCases[] = {
    {"every scalar", "lab.v1.Scalars",
     R"({"fDouble": -2.5e-300, "fFloat": 3.25, "fInt64": "-9223372036854775808", "fUint64": "18446744073709551615",
         "fInt32": -2147483648, "fFixed64": "1", "fFixed32": 4294967295, "fBool": true, "fString": "h\u00e9 \ud83d\ude00",
         "fBytes": "AP/+QQ==", "fUint32": 4294967295, "fEnum": "COLOR_BLUE", "fSfixed32": -7, "fSfixed64": "-8",
         "fSint32": -2147483648, "fSint64": "9223372036854775807", "maybeInt32": 0, "maybeString": ""})"},
    {"special doubles", "lab.v1.Scalars", R"({"fDouble": "NaN", "fFloat": "-Infinity"})"},
    {"double extremes", "lab.v1.Scalars", R"({"fDouble": 1.7976931348623157e308, "fFloat": 3.4028234663852886e38})"},
    {"double subnormal", "lab.v1.Scalars", R"({"fDouble": 5e-324, "fFloat": 1e-45})"},
    {"integral doubles", "lab.v1.Scalars", R"({"fDouble": 123456789012345, "fFloat": 1234567})"},
    {"large doubles", "lab.v1.Scalars", R"({"fDouble": 1e300, "fFloat": 16777216})"},
    {"defaults are left out", "lab.v1.Scalars",
     R"({"fDouble": 0, "fInt64": "0", "fBool": false, "fString": "", "fEnum": "COLOR_UNSPECIFIED"})"},
    {"unknown enum number", "lab.v1.Scalars", R"({"fEnum": 42})"},
    {"packed and unpacked", "lab.v1.Repeats",
     R"({"packedInt32": [1, -1, 0, 2147483647], "plainInt32": [0, 5, -3], "packedDouble": [0.5, 0, 1e-10],
         "packedSint64": ["-1", "1", "0"], "packedFixed32": [0, 4294967295], "packedBool": [true, false, true],
         "packedEnum": ["COLOR_RED", "COLOR_UNSPECIFIED", 9], "strings": ["", "a", "\u2028"],
         "blobs": ["", "AA=="], "samples": [{}, {"id": 1, "tags": ["x", ""]}]})"},
    {"maps of every key kind", "lab.v1.Maps",
     R"({"counts": {"": 0, "a": 1, "b": -1}, "names": {"-5": "neg", "0": "", "7": "seven"},
         "flagged": {"false": {"id": 2}, "true": {}}, "colors": {"1": "COLOR_GREEN", "4294967295": "COLOR_RED"},
         "values": {"a": null, "b": [1, {"c": "d"}], "c": "s"}, "blobs": {"-2": "AQI=", "3": ""}})"},
    {"oneof number", "lab.v1.Choice", R"({"label": "l", "number": 0})"},
    {"oneof message", "lab.v1.Choice", R"({"sample": {"name": "inner", "child": {"color": "COLOR_BLACK"}}})"},
    {"oneof well-known", "lab.v1.Choice", R"({"when": "2026-11-24T10:44:02.123456Z"})"},
    {"nested", "lab.v1.Outer",
     R"({"inner": {"deepest": {"note": "n"}, "level": 3}, "inners": [{"level": 1}, {}],
         "direct": {"note": "d"}})"},
    {"recursive", "lab.v1.Node",
     R"({"name": "root", "children": [{"name": "a", "next": {"name": "b"}}, {}], "next": {}})"},
    {"well-known types", "lab.v1.WellKnown",
     R"({"any": {"@type": "type.googleapis.com/lab.v1.Sample", "id": 5, "tags": ["t"]},
         "timestamp": "0001-01-01T00:00:00Z", "duration": "-1.000000001s",
         "struct": {"a": 1, "b": {"c": [true, null, "x"]}, "d": {}},
         "value": [1.5, "two", {"three": 3}], "listValue": [[], {}, null],
         "fieldMask": "userId,address.zipCode", "doubleValue": 2.5, "floatValue": 0.1,
         "int64Value": "-64", "uint64Value": "64", "int32Value": -32, "uint32Value": 32, "boolValue": true,
         "stringValue": "str", "bytesValue": "Ynl0ZXM=", "empty": {},
         "values": [null, false, 0, ""], "anys": [{"@type": "type.googleapis.com/google.protobuf.Duration", "value": "3.5s"},
         {"@type": "type.googleapis.com/google.protobuf.Struct", "value": {"k": "v"}},
         {"@type": "type.googleapis.com/google.protobuf.Int32Value", "value": 7}]})"},
    {"well-known zero values", "lab.v1.WellKnown",
     R"({"timestamp": "1970-01-01T00:00:00Z", "duration": "0s", "struct": {}, "value": null, "listValue": [],
         "fieldMask": "", "doubleValue": 0, "int32Value": 0, "boolValue": false, "stringValue": "",
         "any": {"@type": "type.googleapis.com/lab.v1.Sample"}})"},
    {"timestamp fractions", "lab.v1.WellKnown", R"({"timestamp": "9999-12-31T23:59:59.999999999Z", "duration": "0.020s"})"},
    {"proto2 with group and required", "legacy.Record",
     R"({"id": "x", "count": 0, "level": "HIGH", "plain": [1, 2], "packed": [3, 4], "ratio": 0.25})"},
};

} // namespace

TEST(ProtoOracle, EncodingAgreesByteForByte)
{
    // One codec handles all rows, so a call that left something behind could show up in the rows
    // after it.
    const ProtoCodec codec(labSchema());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto expected = oracle().encode(c.json, c.type);
        // A refusal here means that the row itself doesn't suit this table. It ends the test, as
        // the optional is dereferenced next; cases with a refusal belong to the tests of
        // differences further down.
        ASSERT_TRUE(expected) << "the oracle refuses the JSON";
        // Compared as hex so that a mismatch shows readable bytes.
        EXPECT_EQ(hex(codec.encode(c.json, c.type)), hex(*expected));
    }
}

TEST(ProtoOracle, DecodingAgreesValueForValue)
{
    const ProtoCodec codec(labSchema());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The bytes come from the oracle and not from our encoder, so a mistake made alike in our
        // encoder and decoder can't cancel itself out.
        const auto bytes = oracle().encode(c.json, c.type);
        ASSERT_TRUE(bytes);
        const auto expected = oracle().decode(*bytes, c.type);
        ASSERT_TRUE(expected);
        const ProtoJSON ours = codec.decode(*bytes, c.type);
        // The oracle's text is parsed again and compared by value, since the two print floats and
        // map entries differently. On a mismatch both texts are shown, because agree() doesn't say
        // where they part.
        EXPECT_TRUE(agree(ours, ProtoJSON::parse(*expected, 200))) << ours.compactText() << "\n" << *expected;
    }
}

TEST(ProtoOracle, NonDeterministicMapOrderStillDecodes)
{
    // The oracle's plain serialization may order map entries in any way; the values still agree.
    const ProtoCodec codec(labSchema());
    // Works on the message directly, because Oracle::encode would sort the map entries and so
    // remove what this test is about.
    auto message = oracle().make("lab.v1.Maps");
    ASSERT_TRUE(pb::util::JsonStringToMessage(R"({"counts": {"z": 1, "a": 2, "m": 3}, "names": {"9": "n", "1": "o"}})",
                                              message.get())
                    .ok());
    // Deterministic mode isn't requested here, so the entries come in whatever order the library's
    // map holds them.
    const std::string serialized = message->SerializeAsString();
    const Bytes bytes(serialized.begin(), serialized.end());
    std::string json;
    // The expected values are taken from the same message that was serialized, not from parsing
    // the bytes again.
    ASSERT_TRUE(pb::util::MessageToJsonString(*message, &json).ok());
    EXPECT_TRUE(agree(codec.decode(bytes, "lab.v1.Maps"), ProtoJSON::parse(json, 200)));
}

// Where our behaviour differs from libprotobuf's, on purpose: each row says why.
TEST(ProtoOracle, DeliberateDifferencesWhenEncoding)
{
    // Both results are spelled out in each row, so a change in behaviour on either side fails the
    // test, including a newer library that no longer differs.
    struct Row {
        const char* type;
        const char* json;
        const char* ours;     // hex, or the error's description
        const char* oracle;   // hex, or "refused"
        const char* why;
    };
    // The two Any rows for a Duration of 3s show how nested lengths react. With the usual prefix
    // the type URL has 44 bytes, 2c in hex. Our value is 08 03, so the Any takes 2 + 44 + 4 = 50
    // bytes, or 32 in hex. The oracle adds 10 00 for the nanos, which raises the inner length from
    // 02 to 04 and the outer one to 34. In the rows with -0, the sign is the 80 in the last byte,
    // as doubles are written with the lowest byte first.
    const Row rows[] = {
        {"lab.v1.Scalars", R"({"fDouble": -0})", "09 00 00 00 00 00 00 00 80", "",
         "-0 is the nearest double to the text and is not the default (all 64 bits 0); the oracle drops the sign"},
        {"legacy.Record", R"({"id": "x", "ratio": -0})", "0a 01 78 41 00 00 00 00 00 00 00 80",
         "0a 01 78 41 00 00 00 00 00 00 00 00", "the same for a proto2 double"},
        {"lab.v1.Scalars", R"({"fInt32": "5.0"})", "28 05", "refused",
         "integers may be written with a fraction of zeros or an exponent, as strings too"},
        {"lab.v1.Scalars", R"({"fInt32": "1e3"})", "28 e8 07", "refused", "the same"},
        {"lab.v1.Scalars", R"({"fBytes": "AP/+ QQ=="})", "62 04 00 ff fe 41", "refused",
         "white space inside Base64 is removed before decoding"},
        {"lab.v1.Scalars", R"({"fBool": "true"})", "fBool: expected true or false, got “true”", "40 01",
         "a bool field takes only JSON true or false"},
        {"lab.v1.Scalars", R"({"fInt32": 1, "f_int32": 2})", "f_int32: set twice, also as “fInt32”", "28 02",
         "a field named twice is an error, never a silent overwrite"},
        {"lab.v1.Repeats", R"({"strings": ["a", null]})", "strings[1]: null isn’t allowed in a list", "42 01 61",
         "null in a list is an error unless the list holds google.protobuf.Value"},
        {"lab.v1.Maps", R"({"counts": {"a": null}})", "counts[\"a\"]: null isn’t allowed as a map value",
         "0a 05 0a 01 61 10 00", "null as a map value is an error unless the values are google.protobuf.Value"},
        {"lab.v1.WellKnown", R"({"timestamp": "1970-01-01t00:00:00z"})", "12 00", "refused",
         "RFC 3339 allows a lower-case t and z"},
        {"lab.v1.WellKnown", R"({"duration": "1.s"})",
         "duration: expected a duration such as “1.5s”, got “1.s”", "1a 02 08 01",
         "a fraction needs at least one digit"},
        {"lab.v1.WellKnown", R"({"any": {"@type": "example.com/google.protobuf.Duration", "value": "3s"}})",
         "0a 2a 0a 24 65 78 61 6d 70 6c 65 2e 63 6f 6d 2f 67 6f 6f 67 6c 65 2e 70 72 6f 74 6f 62 75 66 2e 44 75 72 "
         "61 74 69 6f 6e 12 02 08 03",
         "refused", "any type-URL prefix names the type after its last slash"},
        {"lab.v1.WellKnown", R"({"any": {"@type": "type.googleapis.com/google.protobuf.Duration", "value": "3s"}})",
         "0a 32 0a 2c 74 79 70 65 2e 67 6f 6f 67 6c 65 61 70 69 73 2e 63 6f 6d 2f 67 6f 6f 67 6c 65 2e 70 72 6f 74 "
         "6f 62 75 66 2e 44 75 72 61 74 69 6f 6e 12 02 08 03",
         "0a 34 0a 2c 74 79 70 65 2e 67 6f 6f 67 6c 65 61 70 69 73 2e 63 6f 6d 2f 67 6f 6f 67 6c 65 2e 70 72 6f 74 "
         "6f 62 75 66 2e 44 75 72 61 74 69 6f 6e 12 04 08 03 10 00",
         "seconds and nanos are written only when not 0, inside an Any as everywhere"},
        {"legacy.Record", R"({"id": "x", "extra": {"note": "n"}})", "0a 01 78 33 3a 01 6e 34", "refused",
         "groups take the JSON form of messages"},
    };
    const ProtoCodec codec(labSchema());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        // Adds to the trace above, so a failure shows both the input and the reason for the
        // difference.
        SCOPED_TRACE(row.why);
        std::string ours;
        // An error's description takes the place of the hex, so one column of the table covers
        // both outcomes. Other exceptions aren't caught and end the test.
        try {
            ours = hex(codec.encode(row.json, row.type));
        } catch (const KelvorPlatform::Error& error) {
            ours = error.description();
        }
        EXPECT_EQ(ours, row.ours);
        // The oracle runs even when our side has reported an error, since some rows expect it to
        // accept what we refuse.
        const auto theirs = oracle().encode(row.json, row.type);
        EXPECT_EQ(theirs ? hex(*theirs) : "refused", row.oracle);
    }
}

TEST(ProtoOracle, DeliberateDifferencesWhenDecoding)
{
    struct Row {
        const char* type;
        Bytes input;
        const char* ours;
        const char* oracle;   // JSON, or "refused"
        const char* why;
    };
    using ProtoTestSupport::bytes;
    // The timestamp's varint is 8 * 2^35 = 274877906944 seconds, beyond 253402300799, the last
    // second of the year 9999. The nanos of -1 take ten bytes, so with their key and the two bytes
    // for the seconds the duration has 13 bytes, the 0D in front. The path a_1 becomes a1 in
    // lowerCamelCase, and nothing in a1 tells where the underscore was, so the text form couldn't
    // be read back.
    const Row rows[] = {
        {"lab.v1.WellKnown", bytes({0x12, 0x07, 0x08, 0x80, 0x80, 0x80, 0x80, 0x80, 0x08}),
         R"({"timestamp":{"seconds":"274877906944"}})", "refused",
         "a timestamp past year 9999 is shown in the ordinary message form"},
        {"lab.v1.WellKnown", bytes({0x1A, 0x04, 0x08, 0x05, 0x10, 0x7F}), R"({"duration":"5.000000127s"})",
         R"({"duration":"5.000000127s"})", "agreement, for contrast with the next row"},
        {"lab.v1.WellKnown", bytes({0x1A, 0x0D, 0x08, 0x05, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
         R"({"duration":{"seconds":"5","nanos":-1}})", R"({"duration":"5.294967295s"})",
         "a duration whose seconds and nanos have opposite signs has no text: the ordinary form, never a wrong value"},
        {"lab.v1.Scalars", bytes({0x4A, 0x03, 'a', 0xFF, 'b'}), "{\"fString\":\"a\xEF\xBF\xBD" "b\"}", "refused",
         "invalid UTF-8 in a string is replaced by U+FFFD so the rest of the message stays readable"},
        {"lab.v1.WellKnown", bytes({0x0A, 0x05, 0x0A, 0x03, 'x', '/', 'y'}), R"({"any":{"typeUrl":"x/y"}})",
         R"({"any":{"@type":"x/y"}})", "an Any whose type the schema lacks is shown in the ordinary form"},
        {"lab.v1.WellKnown", bytes({0x3A, 0x05, 0x0A, 0x03, 'a', '_', '1'}), R"({"fieldMask":{"paths":["a_1"]}})",
         R"({"fieldMask":"a1"})", "a path that does not round-trip through lowerCamelCase keeps the ordinary form"},
        {"legacy.Record", bytes({0x0A, 0x01, 'r', 0x33, 0x3A, 0x02, 'h', 'i', 0x34, 0x18, 0x05}),
         R"({"id":"r","level":5,"extra":{"note":"hi"}})", R"({"id":"r","level":5})",
         "groups are shown like message fields"},
    };
    const ProtoCodec codec(labSchema());
    const pb::LogSilencer quiet;   // the oracle logs the invalid UTF-8 it refuses
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Our side has to decode each of these inputs, including those the oracle refuses; an
        // exception would end the test.
        EXPECT_EQ(codec.decode(row.input, row.type).compactText(), row.ours);
        const auto theirs = oracle().decode(row.input, row.type);
        // Here the oracle's text can be compared exactly, as no row contains a map or a float
        // whose printing could vary.
        EXPECT_EQ(theirs ? *theirs : "refused", row.oracle);
    }
}
