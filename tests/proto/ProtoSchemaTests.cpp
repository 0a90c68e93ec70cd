/*
 * Checks how ProtoSchema turns file descriptors into message, enum and service types that are
 * looked up by name. Some tests read the shared labSchema() fixture; others assemble small
 * descriptors with the helpers below and pass them to ProtoSchema::fromFiles, which lets them use
 * relative, missing and duplicate names. A test then looks types up by full name and their fields
 * by number, and compares the derived properties such as presence, packing and kind. The last two
 * tests cover raw descriptor bytes, where malformed input has to end in ProtoWireError, and
 * equality with hashing.
 */
#include "ProtoTestSupport.h"

#include <proto/ProtoSchema.h>

#include <gtest/gtest.h>

using namespace TrevixProto;
using Kind = ProtoField::Kind;
using ProtoTestSupport::labSchema;

namespace {

// A typeName without a leading dot is relative, so the schema has to search the enclosing scopes
// for it. Scalars leave it at nullopt, which is distinct from an empty string.
FieldDescriptorProto field(std::string name, int number, int type, int label = FieldDescriptorProto::labelOptional,
                           std::optional<std::string> typeName = std::nullopt)
{
    FieldDescriptorProto f;
    f.name = std::move(name);
    f.number = number;
    f.type = type;
    f.label = label;
    f.typeName = std::move(typeName);
    return f;
}

// Nested types, oneofs and the map entry flag are not parameters; a test sets them on the returned
// value before copying it into a file.
DescriptorProto message(std::string name, std::vector<FieldDescriptorProto> fields = {})
{
    DescriptorProto m;
    m.name = std::move(name);
    m.field = std::move(fields);
    return m;
}

FileDescriptorProto file(std::string name, std::string package, std::string syntax = "proto3")
{
    FileDescriptorProto f;
    f.name = std::move(name);
    // An empty package stays unset, so the types of such a file get full names without a prefix:
    // message Root in root.proto is found as "Root".
    if (!package.empty())
        f.package = std::move(package);
    f.syntax = std::move(syntax);
    return f;
}

} // namespace

TEST(ProtoSchema, BuildsFromProtocOutput)
{
    const ProtoSchema& schema = labSchema();
    const ProtoMessageType* scalars = schema.message(".lab.v1.Scalars");
    // ASSERT leaves the test when the lookup returned null, so the dereferences below are not
    // reached with a null pointer.
    ASSERT_TRUE(scalars);
    EXPECT_EQ(scalars->fullName, "lab.v1.Scalars");
    // An integer passed to field() is the field number and not an index into fields.
    EXPECT_EQ(scalars->field(14)->kind, Kind::enumeration);
    EXPECT_EQ(scalars->field(14)->typeName, "lab.v1.Color");
    EXPECT_EQ(scalars->field(1)->jsonName, "fDouble");
    // Sorted by number.
    for (std::size_t i = 1; i < scalars->fields.size(); ++i)
        EXPECT_LT(scalars->fields[i - 1].number, scalars->fields[i].number);

    // Nested types are keyed by full name and found with or without the leading dot.
    EXPECT_TRUE(schema.message("lab.v1.Outer.Inner.Deepest"));
    EXPECT_EQ(schema.message("lab.v1.Outer")->field(3)->typeName, "lab.v1.Outer.Inner.Deepest");
    EXPECT_TRUE(schema.message("google.protobuf.Timestamp"));
    EXPECT_TRUE(schema.enumType(".google.protobuf.NullValue"));
    EXPECT_TRUE(schema.unresolved.empty());

    // A map field refers to an entry message through its typeName. That name is stored without a
    // leading dot and can be passed straight back to message().
    const ProtoMessageType* maps = schema.message("lab.v1.Maps");
    const ProtoMessageType* entry = schema.message(*maps->field(1)->typeName);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isMapEntry);

    // Services and methods.
    const ProtoMethod* chat = schema.method(".lab.v1.Lab", "Chat");
    ASSERT_TRUE(chat);
    // This compares pointers: both spellings of the service name must lead to the same stored
    // method, not merely to equal ones.
    EXPECT_EQ(chat, schema.method("lab.v1.Lab", "Chat"));
    EXPECT_EQ(chat->callKind(), ProtoMethod::CallKind::bidirectional);
    // The path is a slash, the full service name, a slash and the method name, which is the form
    // gRPC uses as the HTTP/2 request path.
    EXPECT_EQ(chat->path(), "/lab.v1.Lab/Chat");
    EXPECT_EQ(chat->input, "lab.v1.Sample");
    EXPECT_EQ(schema.method("lab.v1.Lab", "Watch")->callKind(), ProtoMethod::CallKind::serverStreaming);
    EXPECT_EQ(schema.method("lab.v1.Lab", "Upload")->callKind(), ProtoMethod::CallKind::clientStreaming);
    EXPECT_EQ(schema.method("lab.v1.Lab", "Get")->callKind(), ProtoMethod::CallKind::unary);
    // Both halves of the key have to match. An unknown method of a known service gives null, and
    // so does a known method name under an unknown service.
    EXPECT_FALSE(schema.method("lab.v1.Lab", "Nope"));
    EXPECT_FALSE(schema.method("lab.v1.Other", "Get"));
    EXPECT_EQ(callKindFromName("clientStreaming"), ProtoMethod::CallKind::clientStreaming);
    // A name that matches no call kind gives nullopt instead of falling back to unary.
    EXPECT_EQ(callKindFromName("streaming"), std::nullopt);
}

TEST(ProtoSchema, PresencePackingAndClosedEnums)
{
    const ProtoSchema& schema = labSchema();
    const ProtoMessageType& scalars = *schema.message("lab.v1.Scalars");
    EXPECT_FALSE(scalars.field(5)->hasPresence);   // plain proto3 scalar
    // protoc wraps a proto3 optional field in a synthetic oneof of its own. The field has presence
    // because of it but reports no oneof, while the message still lists the name "_maybe_int32".
    const ProtoField& maybe = *scalars.field(20);  // proto3 optional
    EXPECT_TRUE(maybe.hasPresence);
    EXPECT_EQ(maybe.oneof, std::nullopt);
    EXPECT_NE(std::find(scalars.oneofs.begin(), scalars.oneofs.end(), "_maybe_int32"), scalars.oneofs.end());

    const ProtoMessageType& repeats = *schema.message("lab.v1.Repeats");
    // Numeric repeated fields are packed by default in proto3, so field 1 needs no option for
    // this. A repeated field has no presence, since an empty list and an absent one look the same
    // on the wire.
    EXPECT_TRUE(repeats.field(1)->isPacked);
    EXPECT_FALSE(repeats.field(2)->isPacked);   // [packed = false]
    EXPECT_FALSE(repeats.field(8)->isPacked);   // strings never
    EXPECT_FALSE(repeats.field(9)->isPacked);   // bytes never
    EXPECT_FALSE(repeats.field(1)->hasPresence);

    const ProtoMessageType& choice = *schema.message("lab.v1.Choice");
    // The oneof value is an index into the message's oneofs list, so 0 means the first one and
    // differs from nullopt, which means no oneof.
    EXPECT_EQ(choice.field(2)->oneof, 0);
    EXPECT_TRUE(choice.field(2)->hasPresence);

    const ProtoMessageType& record = *schema.message("legacy.Record");
    EXPECT_TRUE(record.field(1)->isRequired);
    EXPECT_TRUE(record.field(2)->hasPresence);   // proto2 scalar
    EXPECT_FALSE(record.field(4)->isPacked);     // proto2 default
    EXPECT_TRUE(record.field(5)->isPacked);      // [packed = true]
    // A proto2 group declares a field and a nested message at once, hence the type name inside
    // legacy.Record.
    EXPECT_EQ(record.field(6)->kind, Kind::group);
    EXPECT_EQ(record.field(6)->typeName, "legacy.Record.Extra");
    // A closed enum accepts only its declared numbers, as in proto2; an open one, as in proto3,
    // keeps unknown numbers as values.
    EXPECT_TRUE(schema.enumType("legacy.Level")->isClosed);
    EXPECT_FALSE(schema.enumType("lab.v1.Color")->isClosed);
}

TEST(ProtoSchema, TypeNameResolution)
{
    // The relative names are searched from the inside out. For field a the candidates are
    // pkg.Outer.Inner, pkg.Inner and Inner; the first two both exist, so the order of the search
    // decides the result.
    FileDescriptorProto f = file("a.proto", "pkg");
    DescriptorProto outer = message("Outer", {field("a", 1, FieldDescriptorProto::typeMessage,
                                                    FieldDescriptorProto::labelOptional, "Inner"),
                                              field("b", 2, FieldDescriptorProto::typeMessage,
                                                    FieldDescriptorProto::labelOptional, "Top"),
                                              field("c", 3, FieldDescriptorProto::typeMessage,
                                                    FieldDescriptorProto::labelOptional, "Root"),
                                              field("d", 4, FieldDescriptorProto::typeMessage,
                                                    FieldDescriptorProto::labelOptional, "Missing"),
                                              field("e", 5, FieldDescriptorProto::typeMessage,
                                                    FieldDescriptorProto::labelOptional, ".also.Missing"),
                                              field("f", 6, FieldDescriptorProto::typeMessage,
                                                    FieldDescriptorProto::labelOptional, "Outer.Inner")});
    // Inner refers to Missing from one scope deeper than field d does, and Root does so from a
    // file without a package. All three searches fail on the same written name.
    outer.nestedType.push_back(message("Inner", {field("x", 1, FieldDescriptorProto::typeMessage,
                                                       FieldDescriptorProto::labelOptional, "Missing")}));
    // The list holds a copy of outer, so its nested type has to be added before this line. The
    // top-level Inner is the rival that field a must not pick.
    f.messageType = {outer, message("Top"), message("Inner")};
    FileDescriptorProto root = file("root.proto", "");
    root.messageType = {message("Root", {field("y", 1, FieldDescriptorProto::typeMessage,
                                               FieldDescriptorProto::labelOptional, "Missing")})};
    // Outer refers to Root, which comes from the later file in the list, so resolution must not
    // depend on the order of the files.
    const ProtoSchema schema = ProtoSchema::fromFiles({f, root});
    const ProtoMessageType& o = *schema.message("pkg.Outer");
    EXPECT_EQ(o.field(1)->typeName, "pkg.Outer.Inner");   // the innermost scope wins
    EXPECT_EQ(o.field(2)->typeName, "pkg.Top");
    EXPECT_EQ(o.field(3)->typeName, "Root");              // a type of another file, without package
    EXPECT_EQ(o.field(4)->typeName, "Missing");           // kept as written
    EXPECT_EQ(o.field(6)->typeName, "pkg.Outer.Inner");
    // Listed once, though three fields use it; absolute names are never listed.
    EXPECT_EQ(schema.unresolved, std::vector<std::string>{"Missing"});
    // The schema's own copy of the descriptors is rewritten too: "Inner" has become an absolute
    // name with a leading dot, whereas ProtoField::typeName carries none.
    EXPECT_EQ(*schema.files[0].messageType[0].field[0].typeName, ".pkg.Outer.Inner");
}

TEST(ProtoSchema, LaterDefinitionsWin)
{
    FileDescriptorProto first = file("same.proto", "pkg");
    first.messageType = {message("A", {field("old", 1, FieldDescriptorProto::typeInt32)})};
    FileDescriptorProto other = file("other.proto", "pkg");
    other.messageType = {message("B", {field("b", 1, FieldDescriptorProto::typeInt32)})};
    ServiceDescriptorProto svc;
    svc.name = "Svc";
    MethodDescriptorProto m;
    m.name = "One";
    m.inputType = ".pkg.B";
    // The output type is relative while the input type is absolute, so the check on "pkg.B" at the
    // end also covers name resolution for methods.
    m.outputType = "B";
    svc.method = {m};
    other.service = {svc};
    // This file has the same name as the first one and therefore replaces it. The two definitions
    // of pkg.B below come from files with different names, so both files stay and only the type
    // lookup has to choose.
    FileDescriptorProto again = file("same.proto", "pkg");
    again.messageType = {message("A", {field("renewed", 1, FieldDescriptorProto::typeInt32)})};
    FileDescriptorProto third = file("third.proto", "pkg");
    third.messageType = {message("B", {field("later", 1, FieldDescriptorProto::typeString)})};
    // The service was copied into other.proto above, so renaming the method here gives third.proto
    // a second version of Svc and leaves the first with "One".
    svc.method[0].name = "Two";
    third.service = {svc};

    const ProtoSchema schema = ProtoSchema::fromFiles({first, other, again, third});
    // Four files go in and three remain, because same.proto occurs twice.
    ASSERT_EQ(schema.files.size(), 3u);
    EXPECT_EQ(schema.files[0].messageType[0].field[0].name, "renewed");   // in the first file's place
    EXPECT_EQ(schema.message("pkg.A")->fields[0].name, "renewed");
    EXPECT_EQ(schema.message("pkg.B")->fields[0].name, "later");
    // The later Svc takes the place of the earlier one, so there is one service and its first
    // method is "Two".
    ASSERT_EQ(schema.services.size(), 1u);
    EXPECT_EQ(schema.services[0].methods[0].name, "Two");
    EXPECT_EQ(schema.services[0].methods[0].output, "pkg.B");
}

TEST(ProtoSchema, SyntaxRules)
{
    // A proto3 file with a required field is handled as proto2.
    FileDescriptorProto mixed = file("mixed.proto", "m");
    // The one required field changes the rules for its whole file: plain gains presence, list
    // loses its default packing, and the enum E, which has no link to M, becomes closed.
    mixed.messageType = {message("M", {field("req", 1, FieldDescriptorProto::typeInt32, FieldDescriptorProto::labelRequired),
                                       field("plain", 2, FieldDescriptorProto::typeInt32),
                                       field("list", 3, FieldDescriptorProto::typeInt32,
                                             FieldDescriptorProto::labelRepeated)})};
    EnumDescriptorProto e;
    e.name = "E";
    mixed.enumType = {e};

    // Editions: features decide presence, packing, closed enums and delimited encoding.
    FileDescriptorProto editions = file("ed.proto", "ed", "editions");
    // Features set on the file are defaults for what it contains. Fields and enums can override
    // them, as fields 4 and 5 and the enum Closed do below.
    editions.features.fieldPresence = FeatureSetProto::implicit;
    editions.features.messageEncoding = FeatureSetProto::delimited;
    DescriptorProto msg = message("Msg", {field("n", 1, FieldDescriptorProto::typeInt32),
                                          field("child", 2, FieldDescriptorProto::typeMessage,
                                                FieldDescriptorProto::labelOptional, "Msg"),
                                          field("map", 3, FieldDescriptorProto::typeMessage,
                                                FieldDescriptorProto::labelRepeated, "MapEntry"),
                                          field("list", 4, FieldDescriptorProto::typeInt32,
                                                FieldDescriptorProto::labelRepeated),
                                          field("explicit", 5, FieldDescriptorProto::typeInt32)});
    // These are vector indexes, one below the field numbers: field[3] is list with number 4, and
    // field[4] is explicit with number 5.
    msg.field[3].features.repeatedFieldEncoding = FeatureSetProto::expanded;
    msg.field[4].features.fieldPresence = FeatureSetProto::explicit_;
    DescriptorProto entry = message("MapEntry", {field("key", 1, FieldDescriptorProto::typeString),
                                                 field("value", 2, FieldDescriptorProto::typeInt32)});
    // The flag marks the message as a map entry. It has to be set before the entry is copied into
    // msg, and msg in turn before it is copied into the file.
    entry.mapEntry = true;
    msg.nestedType = {entry};
    EnumDescriptorProto open;
    open.name = "Open";
    EnumDescriptorProto closed;
    closed.name = "Closed";
    closed.features.enumType = FeatureSetProto::closed;
    editions.messageType = {msg};
    editions.enumType = {open, closed};

    const ProtoSchema schema = ProtoSchema::fromFiles({mixed, editions});
    const ProtoMessageType& m = *schema.message("m.M");
    EXPECT_TRUE(m.field(1)->isRequired);
    EXPECT_TRUE(m.field(2)->hasPresence);
    EXPECT_FALSE(m.field(3)->isPacked);
    EXPECT_TRUE(schema.enumType("m.E")->isClosed);

    const ProtoMessageType& ed = *schema.message("ed.Msg");
    EXPECT_FALSE(ed.field(1)->hasPresence);
    // Delimited encoding puts the message between start and end group tags instead of after a
    // length, so the field takes the kind used for proto2 groups.
    EXPECT_EQ(ed.field(2)->kind, Kind::group);     // delimited message field
    EXPECT_EQ(ed.field(3)->kind, Kind::message);   // its own map entry stays a message
    EXPECT_FALSE(ed.field(4)->isPacked);
    EXPECT_TRUE(ed.field(5)->hasPresence);
    // Neither the file nor Open sets an enum feature, so the default applies and the enum is open.
    EXPECT_FALSE(schema.enumType("ed.Open")->isClosed);
    EXPECT_TRUE(schema.enumType("ed.Closed")->isClosed);
}

TEST(ProtoSchema, OneofsAndNames)
{
    DescriptorProto m = message("M", {field("solo", 1, FieldDescriptorProto::typeInt32),
                                      field("a", 2, FieldDescriptorProto::typeInt32),
                                      field("b", 3, FieldDescriptorProto::typeInt32)});
    m.field[0].oneofIndex = 0;   // a lone member of "_solo": synthetic without proto3_optional
    m.field[1].oneofIndex = 1;
    m.field[2].oneofIndex = 1;
    m.oneofDecl = {OneofDescriptorProto{"_solo"}, OneofDescriptorProto{"pick"}};
    FileDescriptorProto f = file("o.proto", "o");
    f.messageType = {m};
    const ProtoSchema schema = ProtoSchema::fromFiles({f});
    const ProtoMessageType& type = *schema.message("o.M");
    // The synthetic oneof keeps its place in the list because the indexes count it. Without it
    // "pick" would move to 0, and the index 1 held by fields a and b would point past the end.
    EXPECT_EQ(type.oneofs, (std::vector<std::string>{"_solo", "pick"}));
    EXPECT_EQ(type.field(1)->oneof, std::nullopt);
    EXPECT_TRUE(type.field(1)->hasPresence);
    EXPECT_EQ(type.field(3)->oneof, 1);

    struct Row {
        const char* name;
        const char* json;
    };
    // An underscore is dropped and the next character is upper-cased. Two in a row act as one, a
    // trailing one just disappears, and a digit stays as it is. The last row shows that the letter
    // after the underscore need not be ASCII, while the later accented letter keeps its case.
    const Row rows[] = {{"foo_bar_baz", "fooBarBaz"}, {"_foo", "Foo"}, {"foo__bar", "fooBar"},
                        {"foo_", "foo"},              {"foo_1", "foo1"}, {"Foo_bar", "FooBar"},
                        {"x_\u00e9t\u00e9", "x\u00c9t\u00e9"}};
    for (const Row& row : rows)
        EXPECT_EQ(ProtoSchema::jsonName(row.name), row.json) << row.name;
    EXPECT_EQ(ProtoSchema::simpleName(".pkg.Outer.Inner"), "Inner");
    // A trailing dot is ignored, so the last non-empty part counts. A name made of dots alone has
    // no such part and comes back unchanged.
    EXPECT_EQ(ProtoSchema::simpleName("a.b."), "b");
    EXPECT_EQ(ProtoSchema::simpleName("..."), "...");

    const ProtoMessageType& named = *labSchema().message("lab.v1.Named");
    // A field is found by its proto name and by its JSON name alike. Neither "qux" nor "baz"
    // follows from the other by the rule above, so field 2 has a JSON name set explicitly.
    EXPECT_EQ(named.field(std::string_view("fooBar"))->number, 1);
    EXPECT_EQ(named.field(std::string_view("foo_bar"))->number, 1);
    EXPECT_EQ(named.field(std::string_view("qux"))->number, 2);
    EXPECT_EQ(named.field(std::string_view("baz"))->number, 2);
    EXPECT_FALSE(named.field(std::string_view("nothing")));
}

TEST(ProtoSchema, DescriptorBytes)
{
    // Empty input is a valid set with no files and gives an empty schema instead of an error.
    EXPECT_TRUE(ProtoSchema::fromDescriptorSet({}).messages.empty());
    // Malformed descriptor sets fail with the decoder's error.
    EXPECT_THROW(ProtoSchema::fromDescriptorSet(ProtoTestSupport::bytes({0x0A, 0x05, 0x01})), ProtoWireError);
    // The bytes above announce a length of 5 but hold only one more byte. 0x0C is field 1 with
    // wire type 4, an end-group tag without a group to close.
    EXPECT_THROW(ProtoSchema::fromDescriptorSet(ProtoTestSupport::bytes({0x0C})), ProtoWireError);
    // Messages nested past 100 levels are refused rather than recursed into.
    Bytes nested;
    // The message is built from the inside out, since each level needs the finished size of its
    // content: 1A 00, then 1A 02 1A 00. After 64 rounds the content is 128 bytes and the length
    // takes two bytes, hence the varint.
    for (int i = 0; i < 120; ++i) {
        Bytes wrapped = ProtoTestSupport::bytes({0x1A});   // DescriptorProto.nested_type
        appendVarint(nested.size(), wrapped);
        wrapped.insert(wrapped.end(), nested.begin(), nested.end());
        nested = std::move(wrapped);
    }
    Bytes file = ProtoTestSupport::bytes({0x22});   // FileDescriptorProto.message_type
    appendVarint(nested.size(), file);
    file.insert(file.end(), nested.begin(), nested.end());
    Bytes set = ProtoTestSupport::bytes({0x0A});
    appendVarint(file.size(), set);
    set.insert(set.end(), file.begin(), file.end());
    try {
        // The reason is compared because a wrong length in the bytes built above would also throw
        // ProtoWireError; the exception type alone would not prove that the depth limit was hit.
        ProtoSchema::fromDescriptorSet(set);
        FAIL() << "no error";
    } catch (const ProtoWireError& error) {
        EXPECT_EQ(error.reason(), "messages nested too deep");
    }
    // Every field the schema reads survives our decoder, as protoc wrote it.
    const FileDescriptorSet decoded = FileDescriptorSet::decode(ProtoTestSupport::labDescriptorSet());
    // The file is searched by name, so its position in the set does not matter. The assertion
    // below keeps the end iterator from being dereferenced.
    const auto lab = std::find_if(decoded.file.begin(), decoded.file.end(),
                                  [](const FileDescriptorProto& f) { return f.name == "lab.proto"; });
    ASSERT_NE(lab, decoded.file.end());
    EXPECT_EQ(lab->package, "lab.v1");
    EXPECT_EQ(lab->syntax, "proto3");
    EXPECT_EQ(lab->dependency.size(), 7u);
    EXPECT_EQ(lab->service[0].method[3].clientStreaming, true);
}

TEST(ProtoSchema, EqualityAndHashing)
{
    const ProtoMessageType& sample = *labSchema().message("lab.v1.Sample");
    ProtoField a = sample.fields[0];
    ProtoField b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ProtoField>{}(a), std::hash<ProtoField>{}(b));
    b.typeName = "";
    EXPECT_NE(a, b);   // an empty name is not an absent one
    // Unequal values may share a hash in general, so this asks for more than std::hash promises:
    // an absent and an empty name must feed the hash differently.
    EXPECT_NE(std::hash<ProtoField>{}(a), std::hash<ProtoField>{}(b));
    const ProtoService& svc = labSchema().services.front();
    // Hashing a fresh copy shows that the result depends on the content and not on the addresses
    // of the strings and vectors inside.
    EXPECT_EQ(std::hash<ProtoService>{}(svc), std::hash<ProtoService>{}(ProtoService(svc)));
}
