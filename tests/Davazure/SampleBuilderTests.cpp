/*
 * Builds sample values from schemas and compares them as JSON text. Without a random source a
 * sample is fixed and can be compared exactly; with one it is drawn, so the tests check ranges,
 * sets of outcomes or patterns over many draws from a seeded source. The helpers look up a named
 * component, build its sample and return the compact text. Schemas that refer to themselves or run
 * very deep must still end in a value, and the last test feeds samples back into the validator.
 */
#include <Davazure/SampleBuilder.h>
#include <Davazure/SchemaValidator.h>

#include "SchemaFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace Davazure;
using DavazureTest::component;
using DavazureTest::schemaDocument;

namespace {

using Direction = OpenAPISampleOptions::Direction;

// The default depth of 32 and the 10000 values are wide enough for the ordinary schemas here;
// tests of the limits pass small numbers instead. Path parameters are left empty and are set
// afterwards by the test that needs them.
OpenAPISampleOptions options(Direction direction = Direction::response, std::int64_t maxDepth = 32, std::int64_t maxValues = 10000)
{
    return OpenAPISampleOptions{direction, {}, maxDepth, maxValues};
}

// The text has no spaces and keeps the order of members, so comparing it also checks the order in
// which properties are written.
std::string fixed(const OpenAPIDocument& document, std::string_view name, const OpenAPISampleOptions& o = options())
{
    return SampleBuilder::sample(component(document, name), document, o).jsonText(false);
}

// The random source is taken by reference and moves on with each call: draws in a loop differ,
// while the seed makes the whole run repeatable.
std::string drawn(const OpenAPIDocument& document, std::string_view name, SampleRandom& random, const OpenAPISampleOptions& o = options())
{
    return SampleBuilder::sample(component(document, name), document, o, random).jsonText(false);
}

} // namespace

TEST(SampleBuilder, SourcesAndTypes)
{
    const auto document = schemaDocument("3.1.0", R"({
        "Example": {"type": "string", "example": "x"},
        "EnumExample": {"enum": [null, "a", "b"], "example": "b"},
        "NullEnum": {"enum": [null]},
        "Const": {"const": 5, "enum": [1], "example": 2},
        "Default": {"examples": [], "default": 1},
        "NullFirst": {"type": ["null", "integer"]}, "Null": {"type": "null"},
        "Empty": {}, "Described": {"description": "d"}, "Untyped": {"example": 3},
        "MinLength": {"minLength": 3}, "Maximum": {"maximum": 5}, "Items": {"items": {"type": "string"}},
        "File": {"type": "file", "example": "f"}, "BareFile": {"type": "file"},
        "Boolean": {"type": "boolean"}, "Hidden": {"type": "string", "readOnly": true}
    })");
    struct Row { std::string_view name; std::string_view json; };
    // "const" wins over "enum" and "example", and an example over the first enum value. An empty
    // "examples" list is passed over for the default. With the types null and integer the integer
    // is taken. A schema without a type gets one from its keywords: "minLength" makes a string,
    // "maximum" a number, "items" an array. A file without an example has no value to show and
    // gives null.
    const Row rows[] = {
        {"Example", "\"x\""}, {"EnumExample", "\"b\""}, {"NullEnum", "null"}, {"Const", "5"}, {"Default", "1"},
        {"NullFirst", "0"}, {"Null", "null"}, {"Empty", "{}"}, {"Described", "{}"}, {"Untyped", "3"},
        {"MinLength", "\"string\""}, {"Maximum", "0"}, {"Items", "[\"string\"]"}, {"File", "\"f\""}, {"BareFile", "null"},
        {"Boolean", "true"}, {"Hidden", "\"string\""},
    };
    for (const auto& [name, json] : rows)
        EXPECT_EQ(fixed(document, name), json) << name;
    // A read-only value doesn't belong in a request, and at the top there is no property to leave
    // out, so null stands in for it.
    EXPECT_EQ(fixed(document, "Hidden", options(Direction::request)), "null");

    SeededRandom random(7);
    std::set<std::string> enumDraws;
    // A drawn value ignores the example when the type says what to make, but keeps it when there
    // is nothing else to go by, as in "Untyped". Enum draws skip null; 50 of them are enough for
    // this seed to show both other values.
    for (int i = 0; i < 50; ++i) {
        EXPECT_NE(drawn(document, "Example", random), "\"x\"");
        EXPECT_EQ(drawn(document, "Const", random), "5");
        EXPECT_EQ(drawn(document, "Untyped", random), "3");
        enumDraws.insert(drawn(document, "EnumExample", random));
    }
    EXPECT_EQ(enumDraws, (std::set<std::string>{"\"a\"", "\"b\""}));
}

TEST(SampleBuilder, ShapesAndComposition)
{
    const auto document = schemaDocument("3.1.0", R"({
        "Int": {"type": "integer"},
        "Sibling": {"$ref": "#/components/schemas/Int", "type": "string"},
        "Twice": {"allOf": [{"properties": {"a": {"type": "integer"}}}, {"properties": {"b": {}, "a": {"minimum": 4}}}]},
        "Outer": {"type": "string", "allOf": [{"type": "integer"}]},
        "NullOrString": {"oneOf": [{"type": "null"}, {"type": "string"}]},
        "OnlyNull": {"oneOf": [{"type": "null"}]},
        "OneAndAny": {"oneOf": [{"type": "integer"}], "anyOf": [{"type": "string"}]},
        "Dangling": {"oneOf": [{"$ref": "#/components/schemas/Nowhere"}], "anyOf": [{"type": "boolean"}]},
        "Self": {"allOf": [{"$ref": "#/components/schemas/Self"}], "type": "integer"},
        "TwoWays": {"oneOf": [{"type": "integer"}, {"type": "string"}]}
    })");
    // In 3.1 the keywords beside "$ref" count, and the schema's own type wins over the integer it
    // refers to.
    EXPECT_EQ(fixed(document, "Sibling"), "\"string\"");
    // Both parts of "allOf" describe "a": one gives the type integer, the other the minimum 4, and
    // the merged property gives 4.
    EXPECT_EQ(fixed(document, "Twice"), R"({"a":4,"b":{}})");
    EXPECT_EQ(fixed(document, "Outer"), "\"string\"");
    // A null branch is passed over as long as another exists; alone, in the next line, it is
    // taken.
    EXPECT_EQ(fixed(document, "NullOrString"), "\"string\"");
    EXPECT_EQ(fixed(document, "OnlyNull"), "null");
    EXPECT_EQ(fixed(document, "OneAndAny"), "0");
    // The only "oneOf" branch leads nowhere, so the choice falls to "anyOf". When both can be
    // used, as in the line above, "oneOf" goes first.
    EXPECT_EQ(fixed(document, "Dangling"), "true");
    // The schema includes itself through "allOf". The repeated visit adds nothing, and its own
    // type still gives 0.
    EXPECT_EQ(fixed(document, "Self"), "0");
    EXPECT_EQ(fixed(document, "TwoWays"), "0");
    SeededRandom random(3);
    std::set<bool> strings;
    // Integers begin with a digit and strings with a quote, so the set holds two entries only if
    // both branches were drawn.
    for (int i = 0; i < 40; ++i)
        strings.insert(drawn(document, "TwoWays", random).starts_with('"'));
    EXPECT_EQ(strings.size(), 2u);

    // In 3.0 the reference replaces all that stands beside it, so the same schema now gives the
    // integer's 0.
    const auto document30 = schemaDocument("3.0.3", R"({"Int": {"type": "integer"}, "Sibling": {"$ref": "#/components/schemas/Int", "type": "string"}})");
    EXPECT_EQ(fixed(document30, "Sibling"), "0");
}

TEST(SampleBuilder, ObjectsAndArrays)
{
    const auto document = schemaDocument("3.1.0", R"({
        "Node": {"type": "object", "properties": {"children": {"type": "array", "items": {"$ref": "#/components/schemas/Node"}}}},
        "Loop": {"type": "object", "required": ["self", "list"], "properties": {
            "self": {"$ref": "#/components/schemas/Loop"}, "optional": {"$ref": "#/components/schemas/Loop"},
            "list": {"$ref": "#/components/schemas/LoopList"}}},
        "LoopList": {"type": "array", "items": {"$ref": "#/components/schemas/Loop"}},
        "Dog": {"type": "object", "properties": {"petType": {"type": "string"}}, "discriminator": {"propertyName": "petType"}},
        "MappedDog": {"type": "object", "properties": {"petType": {"type": "string"}},
                      "discriminator": {"propertyName": "petType", "mapping": {"dog": "#/components/schemas/MappedDog"}}},
        "NamedDog": {"type": "object", "discriminator": {"propertyName": "petType", "mapping": {"dog": "NamedDog"}}},
        "EnumDog": {"type": "object", "properties": {"petType": {"enum": ["x"]}}, "discriminator": {"propertyName": "petType"}},
        "Map": {"type": "object", "additionalProperties": {"type": "integer"}},
        "Declared": {"type": "object", "properties": {"a": {}}, "additionalProperties": {}},
        "Pair": {"type": "array", "prefixItems": [{"type": "string"}, {"type": "integer"}], "items": {"type": "boolean"}},
        "Unique": {"type": "array", "items": {"type": "string"}, "minItems": 2, "maxItems": 2, "uniqueItems": true},
        "TrueItems": {"type": "array", "items": true},
        "Deep": {"type": "object", "properties": {"a": {"type": "object", "properties": {"b": {"type": "object", "properties": {"c": {}}}}}}},
        "Stamped": {"type": "object", "required": ["id"], "properties": {"id": {"type": "integer", "readOnly": true}, "n": {"type": "integer"}}},
        "Bounds": {"type": "array", "items": {"type": "integer"}, "minItems": 5, "maxItems": 3},
        "DogRef": {"$ref": "#/components/schemas/Dog"}, "MappedDogRef": {"$ref": "#/components/schemas/MappedDog"},
        "NamedDogRef": {"$ref": "#/components/schemas/NamedDog"}, "EnumDogRef": {"$ref": "#/components/schemas/EnumDog"}
    })");
    // The items of "children" are Node again, so the array stays empty instead of nesting on.
    EXPECT_EQ(fixed(document, "Node"), R"({"children":[]})");
    // A required property that loops back must still be present and becomes {}; the optional one
    // is left out, and the list of loops is empty.
    EXPECT_EQ(fixed(document, "Loop"), R"({"self":{},"list":[]})");
    // Discriminators name the schema the value was reached through.
    EXPECT_EQ(fixed(document, "Dog"), R"({"petType":"petType"})");
    // Reached through a reference, the value is named after the schema, Dog. In the line above no
    // reference led there, so the property gets the ordinary text, its own name.
    EXPECT_EQ(fixed(document, "DogRef"), R"({"petType":"Dog"})");
    // If the mapping has a key for the schema, that key is used instead of the schema's name.
    EXPECT_EQ(fixed(document, "MappedDogRef"), R"({"petType":"dog"})");
    // The mapping may give a bare schema name instead of a pointer, and the discriminator property
    // is added even though "properties" doesn't declare it.
    EXPECT_EQ(fixed(document, "NamedDogRef"), R"({"petType":"dog"})");
    // "EnumDog" isn't among the allowed values, so the enum's own value stays.
    EXPECT_EQ(fixed(document, "EnumDogRef"), R"({"petType":"x"})");
    // A pure map gets one invented key. In the next line declared properties are present, and
    // nothing is invented beside them.
    EXPECT_EQ(fixed(document, "Map"), R"({"property1":0})");
    EXPECT_EQ(fixed(document, "Declared"), R"({"a":{}})");
    // Only the positions in "prefixItems" are filled; no boolean from "items" follows.
    EXPECT_EQ(fixed(document, "Pair"), R"(["string",0])");
    // A second "string" would repeat the first, so uniqueness wins over the minimum of 2.
    EXPECT_EQ(fixed(document, "Unique"), R"(["string"])");
    EXPECT_EQ(fixed(document, "TrueItems"), "[]");
    // At depth 2 the members "a" and "b" are built and "c", one level further down, is left out.
    // At depth 0 only the empty outer object remains.
    EXPECT_EQ(fixed(document, "Deep", options(Direction::response, 2)), R"({"a":{"b":{}}})");
    EXPECT_EQ(fixed(document, "Deep", options(Direction::response, 0)), "{}");
    // The outer object already uses up the single value allowed.
    EXPECT_EQ(fixed(document, "Deep", options(Direction::response, 32, 1)), "{}");
    // The read-only id is left out of a request even though it is required.
    EXPECT_EQ(fixed(document, "Stamped", options(Direction::request)), R"({"n":0})");
    // When the bounds contradict each other the minimum wins, giving five items and not three.
    EXPECT_EQ(fixed(document, "Bounds"), "[0,0,0,0,0]");

    SeededRandom random(11);
    std::set<std::size_t> sizes;
    // Drawn maps have one to three invented keys; the set fails both on another size and on one
    // that never turns up.
    for (int i = 0; i < 60; ++i) {
        const auto map = SampleBuilder::sample(component(document, "Map"), document, options(), random);
        sizes.insert(map.objectValue()->size());
    }
    EXPECT_EQ(sizes, (std::set<std::size_t>{1, 2, 3}));
}

TEST(SampleBuilder, PathParameters)
{
    const auto document = schemaDocument("3.1.0", R"({
        "User": {"type": "object", "properties": {"id": {"type": "integer"}, "userId": {"type": "string"},
                 "inner": {"type": "object", "properties": {"userId": {"type": "string"}}}}},
        "Plain": {"type": "object", "properties": {"id": {"type": "integer"}}}
    })");
    auto o = options();
    o.pathParameters = {{"userId", "42"}};
    // Plain has no "userId", so the only path parameter fills "id", turned from the text "42" into
    // the integer the schema wants.
    EXPECT_EQ(fixed(document, "Plain", o), R"({"id":42})");
    // An exact name goes first: "userId" takes the text as a string and "id" keeps its 0. The
    // "userId" inside "inner" isn't filled, as path parameters reach only the outermost object.
    EXPECT_EQ(fixed(document, "User", o), R"({"id":0,"userId":"42","inner":{"userId":"userId"}})");
    // With two parameters and neither called "id", nothing tells which one is meant, so the
    // ordinary 0 stays.
    o.pathParameters = {{"userId", "42"}, {"orgId", "7"}};
    EXPECT_EQ(fixed(document, "Plain", o), R"({"id":0})");
    o.pathParameters = {{"id", "+12"}};
    EXPECT_EQ(fixed(document, "Plain", o), R"({"id":12})");
    // Text that can't be read as an integer is ignored, so the sample keeps the right type.
    o.pathParameters = {{"id", "abc"}};
    EXPECT_EQ(fixed(document, "Plain", o), R"({"id":0})");
}

TEST(SampleBuilder, StringsAndNumbers)
{
    const auto document = schemaDocument("3.1.0", R"({
        "City": {"type": "object", "properties": {"city": {"type": "string"}}},
        "DateTime": {"type": "string", "format": "date-time"}, "Hostish": {"type": "string", "format": "unknown"},
        "Five": {"type": "string", "minLength": 5}, "Eight": {"type": "string", "minLength": 8},
        "Three": {"type": "string", "maxLength": 3}, "Huge": {"type": "string", "minLength": 20000},
        "I": {"type": "integer"}, "IMin": {"type": "integer", "minimum": 5}, "IEx": {"type": "integer", "exclusiveMinimum": 5},
        "IEx30": {"type": "integer", "minimum": 5, "exclusiveMinimum": true}, "IMax": {"type": "integer", "maximum": -3},
        "IMul": {"type": "integer", "minimum": 7, "multipleOf": 5}, "IMulMax": {"type": "integer", "minimum": 7, "maximum": 9, "multipleOf": 5},
        "N": {"type": "number"}, "NEx": {"type": "number", "exclusiveMinimum": 0},
        "NHalf": {"type": "number", "minimum": 0, "exclusiveMaximum": 1}, "NMid": {"type": "number", "exclusiveMinimum": 0, "exclusiveMaximum": 1},
        "NMin": {"type": "number", "minimum": 2.5}, "NMul": {"type": "number", "minimum": 0.1, "multipleOf": 0.25},
        "RandomInt": {"type": "integer"}, "RandomTen": {"type": "integer", "minimum": 10}, "RandomZero": {"type": "integer", "maximum": 0},
        "RandomOne": {"type": "number", "minimum": 1, "maximum": 1}, "Uuid": {"type": "string", "format": "uuid"}
    })");
    struct Row { std::string_view name; std::string json; };
    // Strings are padded with x or cut to fit: "stringxx" for at least 8, "str" for at most 3.
    // Padding ends at 10000 characters, which is 6 plus 9994, even if the schema asks for 20000. A
    // minimum of 7 with multiples of 5 rounds up to 10; with a maximum of 9 no multiple fits, and
    // the one below, 5, is given. Between the excluded bounds 0 and 1 the number is the middle,
    // 0.5.
    const std::vector<Row> rows = {
        {"City", R"({"city":"city"})"}, {"DateTime", "\"2026-01-15T09:30:00Z\""}, {"Hostish", "\"string\""},
        {"Five", "\"string\""}, {"Eight", "\"stringxx\""}, {"Three", "\"str\""}, {"Huge", "\"string" + std::string(9994, 'x') + "\""},
        {"I", "0"}, {"IMin", "5"}, {"IEx", "6"}, {"IEx30", "6"}, {"IMax", "-3"}, {"IMul", "10"}, {"IMulMax", "5"},
        {"N", "0"}, {"NEx", "1"}, {"NHalf", "0"}, {"NMid", "0.5"}, {"NMin", "2.5"}, {"NMul", "0.25"},
    };
    for (const auto& [name, json] : rows)
        EXPECT_EQ(fixed(document, name), json) << name;

    SeededRandom random(5);
    // The pattern includes the quotes because drawn values come back as JSON text.
    const std::regex dateTime("\"(\\d{4})-(\\d{2})-(\\d{2})T\\d{2}:\\d{2}:\\d{2}Z\"");
    for (int i = 0; i < 200; ++i) {
        const auto integer = std::stoll(drawn(document, "RandomInt", random));
        EXPECT_TRUE(integer >= 1 && integer <= 1000);
        const auto ten = std::stoll(drawn(document, "RandomTen", random));
        // Without a maximum the range spans 1000 values from the minimum, so 10 gives 10 to 1009.
        EXPECT_TRUE(ten >= 10 && ten <= 1009);
        // The usual range of 1 to 1000 lies above this maximum, so the draw has to settle on 0.
        EXPECT_EQ(drawn(document, "RandomZero", random), "0");
        EXPECT_EQ(drawn(document, "RandomOne", random), "1");
        const auto stamp = drawn(document, "DateTime", random);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(stamp, parts, dateTime)) << stamp;
        // Comparing the years as text works because the pattern fixes them at four digits.
        EXPECT_TRUE(parts[1] >= "2024" && parts[1] <= "2026");
        const auto uuid = drawn(document, "Uuid", random);
        // A UUID has 36 characters and the quotes add two. The opening quote shifts positions by
        // one, so the version digit is at 15 and the variant digit, one of 8, 9, a and b, at 20.
        ASSERT_EQ(uuid.size(), 38u);
        EXPECT_EQ(uuid[15], '4');
        EXPECT_NE(std::string_view("89ab").find(uuid[20]), std::string_view::npos);
    }
    // Days are counted from 1 January 1970, so -1 is the day before. The other rows cover a leap
    // day in a century year, a count far below zero and the first day of a leap year.
    EXPECT_EQ(civilDate(-1), (CivilDate{1969, 12, 31}));
    EXPECT_EQ(civilDate(11016), (CivilDate{2000, 2, 29}));
    EXPECT_EQ(civilDate(-719468), (CivilDate{0, 3, 1}));
    EXPECT_EQ(civilDate(19723), (CivilDate{2024, 1, 1}));
}

TEST(SampleBuilder, Persons)
{
    const auto document = schemaDocument("3.1.0", R"({
        "Contact": {"type": "object", "properties": {"firstName": {"type": "string"}, "lastName": {"type": "string"}, "email": {"type": "string", "format": "email"}}},
        "Product": {"type": "object", "properties": {"name": {"type": "string"}, "price": {"type": "number"}}},
        "NameEmail": {"type": "object", "properties": {"name": {"type": "string"}, "email": {"type": "string"}}},
        "UserSummary": {"type": "object", "properties": {"name": {"type": "string"}}},
        "SummaryRef": {"$ref": "#/components/schemas/UserSummary"},
        "Places": {"type": "object", "properties": {"Citt\u00e0": {"type": "string"}, "Citta": {"type": "string"}}}
    })");
    SeededRandom random(21);
    const std::regex local("([a-z]+)\\.([a-z]+)|([a-z])\\.([a-z]+)|([a-z]+)([a-z]+)[0-9]{2}");
    for (int i = 0; i < 50; ++i) {
        const auto contact = SampleBuilder::sample(component(document, "Contact"), document, options(), random);
        const std::string first = *contact.value("firstName")->stringValue();
        const std::string last = *contact.value("lastName")->stringValue();
        const std::string email = *contact.value("email")->stringValue();
        const auto at = email.find('@');
        // Names are reduced to the form used in mail addresses before they are compared.
        const std::string f = normalizedKey(first);
        const std::string l = normalizedKey(last);
        const std::string user = email.substr(0, at);
        // The address must belong to the same person as the two names. For the parts "ab" and "cd"
        // it may be ab.cd, a.cd, or abcd followed by two more characters.
        EXPECT_TRUE(user == f + "." + l || user == f.substr(0, 1) + "." + l || (user.starts_with(f + l) && user.size() == f.size() + l.size() + 2))
            << user;
        const std::string domain = email.substr(at + 1);
        EXPECT_TRUE(domain == "example.com" || domain == "example.net" || domain == "example.org");

        const auto product = SampleBuilder::sample(component(document, "Product"), document, options(), random);
        // A name beside a price isn't a person's, so it gets the general form of the property
        // name, a hyphen and a drawn ending.
        EXPECT_TRUE(product.value("name")->stringValue()->starts_with("name-"));
        const auto nameEmail = SampleBuilder::sample(component(document, "NameEmail"), document, options(), random);
        const std::string name = *nameEmail.value("name")->stringValue();
        // An email beside the name marks a person, and a full name has a space between its parts.
        EXPECT_NE(name.find(' '), std::string::npos);
        // This schema has no second property to mark a person, yet reached through its reference
        // it still gets a full name.
        const auto summary = SampleBuilder::sample(component(document, "SummaryRef"), document, options(), random);
        EXPECT_NE(summary.value("name")->stringValue()->find(' '), std::string::npos);
        const auto places = SampleBuilder::sample(component(document, "Places"), document, options(), random);
        // The accented key must not be mistaken for the plain one: it gets the general form with a
        // hyphen, spelled as declared, while "Citta" gets a value without one.
        EXPECT_TRUE(places.value("Citt\u00e0")->stringValue()->starts_with("Citt\u00e0-"));
        EXPECT_EQ(places.value("Citta")->stringValue()->find('-'), std::string::npos);
    }
    EXPECT_EQ(normalizedKey("First_Name"), "firstname");
    EXPECT_EQ(normalizedKey("addressLine1"), "addressline1");
    // "~1" is turned back into a slash and "~0" into a tilde. The empty pointer in the next line
    // means the whole file and has no last part.
    EXPECT_EQ(lastPointerComponent("/components/schemas/a~1b~0c"), "a/b~c");
    EXPECT_EQ(lastPointerComponent(""), std::nullopt);
}

TEST(SampleBuilder, HostileSchemasReturn)
{
    std::string chain = "{";
    // Each of 100000 schemas includes the next through "allOf", a depth that plain recursion
    // without a bound could not be relied on to survive.
    for (int i = 0; i < 100000; ++i)
        chain += "\"S" + std::to_string(i) + "\":{\"allOf\":[{\"$ref\":\"#/components/schemas/S" + std::to_string(i + 1) + "\"}]},";
    chain += R"("S100000": {"type": "string"},
        "NotSelf": {"not": {"$ref": "#/components/schemas/NotSelf"}, "type": "integer"},
        "OneSelf": {"oneOf": [{"$ref": "#/components/schemas/OneSelf"}]},
        "ItemsSelf": {"type": "array", "items": {"$ref": "#/components/schemas/ItemsSelf"}},
        "PropSelf": {"type": "object", "required": ["a"], "properties": {"a": {"$ref": "#/components/schemas/PropSelf"}}}})";
    const auto document = schemaDocument("3.1.0", chain);
    EXPECT_EQ(fixed(document, "S0"), "{}");   // past the composition depth nothing is gathered
    EXPECT_EQ(fixed(document, "NotSelf"), "0");
    // The only branch is the schema itself, so no type is ever found and the result is the empty
    // object of an empty schema.
    EXPECT_EQ(fixed(document, "OneSelf"), "{}");
    EXPECT_EQ(fixed(document, "ItemsSelf"), "[]");
    EXPECT_EQ(fixed(document, "PropSelf"), R"({"a":{}})");
}

TEST(SampleBuilder, FixedSamplesAreStableAndValidate)
{
    // The two branches of "pet" can't both match, as one is an object and the other a string;
    // "oneOf" accepts a value only if exactly one does. Most multiples of 0.01 have no exact
    // binary form, so the sampler and the validator must agree on how close is close enough.
    const auto document = schemaDocument("3.1.0", R"({
        "Order": {"type": "object", "required": ["id", "items"], "properties": {
            "id": {"type": "string", "format": "uuid"}, "placed": {"type": "string", "format": "date-time"},
            "email": {"type": "string", "format": "email"}, "status": {"enum": ["new", "paid"]},
            "total": {"type": "number", "minimum": 0, "multipleOf": 0.01},
            "items": {"type": "array", "minItems": 1, "items": {"$ref": "#/components/schemas/Line"}},
            "pet": {"oneOf": [{"$ref": "#/components/schemas/Line"}, {"type": "string", "maxLength": 4}]}}},
        "Line": {"type": "object", "required": ["sku", "count"], "properties": {
            "sku": {"type": "string", "minLength": 3, "maxLength": 12}, "count": {"type": "integer", "minimum": 1, "maximum": 99}}}
    })");
    const auto schema = component(document, "Order");
    const auto first = SampleBuilder::sample(schema, document, options());
    // Two builds without a random source must be equal in full, generated ids and dates included.
    EXPECT_EQ(first, SampleBuilder::sample(schema, document, options()));
    EXPECT_THAT(SchemaValidator::validate(first, schema, "body", document, SchemaValidator::Direction::response,
                                          OpenAPIViolation::Location::body, 50),
                testing::IsEmpty());
    SeededRandom random(99);
    // Random samples are validated for the same direction they were built for, and a failing one
    // is printed so that its violations can be traced.
    for (int i = 0; i < 100; ++i) {
        const auto sample = SampleBuilder::sample(schema, document, options(), random);
        EXPECT_THAT(DavazureTest::violationTexts(SchemaValidator::validate(sample, schema, "body", document,
                                                                           SchemaValidator::Direction::response,
                                                                           OpenAPIViolation::Location::body, 50)),
                    testing::IsEmpty())
            << sample.jsonText(false);
    }
}
