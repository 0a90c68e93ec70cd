/*
 * Checks the example JSON that ProtoCodec::templateFor builds for a message type, compared as
 * compact text so that field order counts too. The first test goes through the field kinds and
 * encodes several of the examples again; the second builds its own chain of types to find where
 * nested messages stop being expanded.
 */
#include "ProtoTestSupport.h"

#include <proto/ProtoCodec.h>

#include <gtest/gtest.h>

using namespace TrevixProto;
using ProtoTestSupport::labSchema;

namespace {

std::string example(std::string_view type, const ProtoSchema& schema = labSchema())
{
    return ProtoCodec(schema).templateFor(type).compactText();
}

FieldDescriptorProto messageField(std::string name, int number, std::string type)
{
    FieldDescriptorProto f;
    f.name = std::move(name);
    f.number = number;
    f.type = FieldDescriptorProto::typeMessage;
    f.typeName = std::move(type);
    return f;
}

} // namespace

TEST(ProtoTemplate, EveryFieldKind)
{
    // An unknown type gives the same empty object as a message without fields, and no exception.
    EXPECT_EQ(example("lab.v1.Nope"), "{}");
    EXPECT_EQ(example("google.protobuf.Empty"), "{}");
    // 64-bit integers appear as strings, as in the protobuf JSON mapping, because a double holds
    // integers exactly only up to 2^53. Enums show a value name.
    EXPECT_EQ(example(".lab.v1.Scalars"),
              R"({"fDouble":0,"fFloat":0,"fInt64":"0","fUint64":"0","fInt32":0,"fFixed64":"0","fFixed32":0,)"
              R"("fBool":false,"fString":"","fBytes":"","fUint32":0,"fEnum":"COLOR_UNSPECIFIED","fSfixed32":0,)"
              R"("fSfixed64":"0","fSint32":0,"fSint64":"0","maybeInt32":0,"maybeString":""})");
    EXPECT_EQ(example("lab.v1.Choice"), R"({"label":"","number":0})");   // first member of a oneof only
    // A map gets one sample entry. JSON keys are strings, so the key is "key", "0" or "true"
    // depending on the key type.
    EXPECT_EQ(example("lab.v1.Maps"),
              R"({"counts":{"key":0},"names":{"0":""},"flagged":{"true":{"id":0,"name":"","tags":[""],)"
              R"("child":{},"color":"COLOR_UNSPECIFIED"}},"colors":{"0":"COLOR_UNSPECIFIED"},"values":{"key":null},)"
              R"("blobs":{"0":""}})");
    // Well-known types use their special JSON forms: a Timestamp is a string, not an object with
    // seconds and nanos.
    EXPECT_EQ(example("lab.v1.WellKnown"),
              R"({"any":{},"timestamp":"1970-01-01T00:00:00Z","duration":"0s","struct":{},"value":null,)"
              R"("listValue":[],"fieldMask":"","doubleValue":0,"floatValue":0,"int64Value":"0","uint64Value":"0",)"
              R"("int32Value":0,"uint32Value":0,"boolValue":false,"stringValue":"","bytesValue":"","empty":{},)"
              R"("nullValue":null,"values":[null],"anys":[{}]})");
    // The example encodes as the type it was made for (an Any's {} needs its "@type" first).
    for (const char* type : {"lab.v1.Scalars", "lab.v1.Maps", "lab.v1.Repeats", "lab.v1.Outer", "lab.v1.Choice"})
        EXPECT_NO_THROW(ProtoCodec(labSchema()).encode(ProtoCodec(labSchema()).templateFor(type), type)) << type;
}

TEST(ProtoTemplate, RecursionStops)
{
    // A type containing itself shows the inner occurrence as an empty object.
    EXPECT_EQ(example("lab.v1.Node"), R"({"name":"","children":[{}],"next":{}})");

    // A chain of 13 distinct types: the 13th is an empty object. The same type under two siblings expands twice.
    FileDescriptorProto f;
    f.name = "chain.proto";
    f.package = "c";
    f.syntax = "proto3";
    // T13 has a field as well, so its empty object in the example for T1 comes from the depth
    // limit and not from a lack of fields.
    for (int i = 1; i <= 13; ++i) {
        DescriptorProto m;
        m.name = "T" + std::to_string(i);
        if (i < 13)
            m.field = {messageField("next", 1, ".c.T" + std::to_string(i + 1))};
        else
            m.field = {messageField("leaf", 1, ".c.Leaf")};
        f.messageType.push_back(m);
    }
    DescriptorProto leaf;
    leaf.name = "Leaf";
    DescriptorProto pair;
    pair.name = "Pair";
    pair.field = {messageField("a", 1, ".c.Leaf"), messageField("b", 2, ".c.Leaf"), messageField("gone", 3, ".c.Gone")};
    f.messageType.push_back(leaf);
    f.messageType.push_back(pair);
    const ProtoSchema schema = ProtoSchema::fromFiles({f});
    std::string expected;
    // T1 to T12 each open one object, T13 adds the empty one, and twelve braces close the chain.
    for (int i = 1; i <= 12; ++i)
        expected += R"({"next":)";
    expected += "{}";
    for (int i = 1; i <= 12; ++i)
        expected += "}";
    EXPECT_EQ(example("c.T1", schema), expected);
    // Starting one type later puts T13 at level 12, where it is still expanded and shows its leaf
    // field.
    EXPECT_NE(example("c.T2", schema).find(R"({"leaf":{}})"), std::string::npos);   // from T2 the 13th level is Leaf
    // The type of "gone" is not defined anywhere in the schema, yet the field stays in the example
    // with an empty object.
    EXPECT_EQ(example("c.Pair", schema), R"({"a":{},"b":{},"gone":{}})");
}
