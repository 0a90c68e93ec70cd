/*
 * Checks how the raw texts of a request become JSON values. A shape worked out from the schema
 * tells whether to expect an array, an object or a single value, the parameter's style and explode
 * tell how to cut the text, and the shape's types decide what each piece turns into. Reading holds
 * the document and validator that shapes are made from, and read runs one parameter through and
 * gives its JSON text. Form bodies take a media type's encodings and the schema itself instead of
 * a parameter and a shape.
 */
#include <Davazure/OpenAPIRequest.h>
#include <Davazure/ParameterShape.h>
#include <Davazure/SchemaValidator.h>

#include "SchemaFixtures.h"

#include <gtest/gtest.h>

using namespace Davazure;
using DavazureTest::component;
using DavazureTest::json;
using DavazureTest::schemaDocument;

namespace {

// The document must stay declared before the validator: members are built in order of declaration,
// and the validator is made from the document.
struct Reading {
    OpenAPIDocument document;
    SchemaValidator validator;
    explicit Reading(std::string_view schemas)
        : document(schemaDocument("3.1.0", schemas))
        , validator(document, SchemaValidator::Direction::request, OpenAPIViolation::Location::query, 50)
    {
    }
    // Works out a new shape from the named component on each call, so a test that needs parts of
    // it for longer keeps the result in a variable.
    ParameterShape shape(std::string_view name) { return ParameterShape(component(document, name), validator); }
};

// Style and explode stay empty when left out, so the reading falls back on the default for the
// location.
OpenAPIParameter parameter(std::string name, std::string location, std::optional<std::string> style = std::nullopt,
                           std::optional<bool> explode = std::nullopt)
{
    OpenAPIParameter result;
    result.name = std::move(name);
    result.location = std::move(location);
    result.style = std::move(style);
    result.explode = explode;
    return result;
}

// The text none means no value was found. It can't be mistaken for a JSON null, which reads null,
// or for a string, which would have quotes. The names in others belong to other parameters, which
// an object without declared properties must not take in.
std::string read(const OpenAPIRequest& request, const OpenAPIParameter& parameter, const ParameterShape& shape,
                 const std::set<std::string>& others = {})
{
    const auto value = request.value(parameter, shape, request.cookies(), others);
    return value ? value->jsonText(false) : "none";
}

} // namespace

TEST(ParameterShape, KindsAndTypes)
{
    Reading r(R"({
        "Strings": {"type": "array", "items": {"type": "string"}},
        "Untyped": {"items": {}}, "Props": {"properties": {"a": {}}}, "Plain": {},
        "Mixed": {"oneOf": [{"type": "array", "items": {"type": "integer"}}, {"type": "string"}]},
        "Both": {"properties": {"a": {"type": "integer"}}, "allOf": [{"properties": {"a": {"type": "string"}}}]},
        "Self": {"type": "object", "properties": {"next": {"$ref": "#/components/schemas/Self"}},
                 "allOf": [{"$ref": "#/components/schemas/Self"}]}
    })");
    using Kind = ParameterShape::Kind;
    EXPECT_EQ(r.shape("Strings").kind, Kind::array);
    EXPECT_EQ(r.shape("Strings").itemShape->shape.typedValue("5"), OpenAPIValue::string("5"));
    // Without a type the keywords decide: items makes an array, properties an object, and neither
    // a primitive.
    EXPECT_EQ(r.shape("Untyped").kind, Kind::array);
    EXPECT_EQ(r.shape("Props").kind, Kind::object);
    EXPECT_EQ(r.shape("Plain").kind, Kind::primitive);
    const auto mixed = r.shape("Mixed");
    EXPECT_EQ(mixed.kind, Kind::array);
    // The types of the oneOf branches are joined, and the array branch sets the kind.
    EXPECT_EQ(mixed.types, (std::set<std::string>{"array", "string"}));
    // The schema's own integer wins over the string that allOf gives the same property.
    EXPECT_EQ(r.shape("Both").propertyShapes.at("a")->shape.types, (std::set<std::string>{"integer"}));
    // Finite: the depth limit ends the nesting of sub-shapes.
    const auto self = r.shape("Self");
    // level points into what self holds, so self must live as long as the loop. The count starts
    // at 1 for the first next and must come out at exactly maxDepth.
    const ParameterShape* level = &self.propertyShapes.at("next")->shape;
    int depth = 1;
    while (level->propertyShapes.contains("next")) {
        level = &level->propertyShapes.at("next")->shape;
        ++depth;
    }
    EXPECT_EQ(depth, ParameterShape::maxDepth);
}

TEST(ParameterShape, TypedTexts)
{
    // These shapes are filled in by hand with types alone, so typedValue is tried without a
    // schema.
    ParameterShape integer;
    integer.types = {"integer"};
    ParameterShape number;
    number.types = {"number"};
    ParameterShape integerOrNull;
    integerOrNull.types = {"integer", "null"};
    ParameterShape stringOrNull;
    stringOrNull.types = {"string", "null"};
    ParameterShape boolean;
    boolean.types = {"boolean"};
    struct Row { const ParameterShape* shape; std::string_view text; std::string_view json; };
    // The rows hold views of this string, so it must outlive them. Twenty digits don't fit in 64
    // bits, yet the number must come through digit for digit.
    const std::string nines(20, '9');
    // Text that doesn't fit the type stays a string, as 1.5 does for an integer and 1e400, too
    // large for a double, for a number. Valid JSON numbers keep their spelling (2.50), while
    // others are rewritten: 007 becomes 7, and +5 becomes 5.0 for a number. Empty text is null
    // unless a string is allowed, but the word null is null even then.
    const Row rows[] = {
        {&integer, "007", "7"}, {&integer, "+5", "5"}, {&integer, "5.0", "5.0"}, {&integer, "1.5", "\"1.5\""},
        {&integer, nines, nines}, {&integer, "-000", "0"},
        {&number, ".5", "0.5"}, {&number, "1e400", "\"1e400\""}, {&number, "0x10", "\"0x10\""}, {&number, "+5", "5.0"},
        {&number, "007.5", "7.5"}, {&number, "2.50", "2.50"},
        {&integerOrNull, "", "null"}, {&stringOrNull, "", "\"\""}, {&stringOrNull, "null", "null"},
        {&boolean, "True", "\"True\""}, {&boolean, "false", "false"},
    };
    for (const auto& [shape, text, expected] : rows)
        EXPECT_EQ(shape->typedValue(text).jsonText(false), expected) << text;
    EXPECT_TRUE(isJSONNumberText("-0.5e+3"));
    EXPECT_FALSE(isJSONNumberText("01"));
    EXPECT_FALSE(isJSONNumberText("1."));
}

TEST(OpenAPIRequest, HeadersAndCookies)
{
    OpenAPIRequest request;
    // Repeated headers are joined in order, whatever the case of their names. In cookies the
    // quotes and outer spaces go, a blank piece or one without a name is skipped, and a repeated
    // name is kept, which leaves three.
    request.headers = {{"X-Tag", "a"}, {"x-tag", "b"}, {"Empty", ""},
                       {"Cookie", "session=\"abc\"; ;  theme = dark ; =skip"}, {"cookie", "session=second"}};
    EXPECT_EQ(request.headerValue("x-TAG"), "a, b");
    // An empty header is present with empty text, unlike a missing one, which gives no value.
    EXPECT_EQ(request.headerValue("empty"), "");
    EXPECT_EQ(request.headerValue("missing"), std::nullopt);
    const auto cookies = request.cookies();
    ASSERT_EQ(cookies.size(), 3u);
    EXPECT_EQ(cookies[0], (OpenAPIRequest::Field{"session", "abc"}));
    EXPECT_EQ(cookies[1], (OpenAPIRequest::Field{"theme", "dark"}));
    EXPECT_EQ(cookies[2], (OpenAPIRequest::Field{"session", "second"}));
    EXPECT_EQ(normalizedMediaType(" Application/JSON ; charset=utf-8"), "application/json");
    EXPECT_TRUE(isJSONMediaType("application/vnd.api+json"));
    // A type taken as already normalized must be what normalizing gives.
    const std::pair<std::string_view, bool> types[] = {
        {"application/json", true}, {"*/*", true}, {"", true}, {"Application/json", false},
        {"application/json;charset=utf-8", false}, {" text/plain", false}, {"text/plain\t", false},
        {"text/\u00e9", false},
    };
    for (const auto& [type, normalized] : types) {
        EXPECT_EQ(isNormalizedMediaType(type), normalized) << type;
        // Only a true answer is compared with what normalizing gives; for a false one the answer
        // alone is checked.
        if (normalized)
            EXPECT_EQ(normalizedMediaType(type), type);
    }
}

TEST(OpenAPIRequest, QueryStyles)
{
    Reading r(R"({
        "Tags": {"type": "array", "items": {"type": "string"}},
        "Ids": {"type": "array", "items": {"type": "integer"}},
        "Filter": {"type": "object", "properties": {"color": {"type": "string"}, "size": {"type": "integer"}}},
        "Open": {"type": "object"}
    })");
    OpenAPIRequest request;
    // A query array is exploded by default, one pair for each item, so the comma stays inside the
    // single item.
    request.query = {{"tags", "a,b"}};
    EXPECT_EQ(read(request, parameter("tags", "query"), r.shape("Tags")), R"(["a,b"])");
    request.query = {{"tags", "a"}, {"tags", "b"}};
    EXPECT_EQ(read(request, parameter("tags", "query"), r.shape("Tags")), R"(["a","b"])");
    request.query = {{"tags", "a|b"}};
    EXPECT_EQ(read(request, parameter("tags", "query", "pipeDelimited"), r.shape("Tags")), R"(["a","b"])");
    // deepObject has no reading for an array, so there is no value.
    EXPECT_EQ(read(request, parameter("tags", "query", "deepObject"), r.shape("Tags")), "none");
    // Query pieces aren't trimmed: " 2" keeps its space, fails as an integer and stays a string.
    request.query = {{"ids", "1, 2"}};
    EXPECT_EQ(read(request, parameter("ids", "query", "form", false), r.shape("Ids")), R"([1," 2"])");

    // The property name stands in the brackets. The first color wins, and a name without brackets
    // is left out.
    request.query = {{"filter[color]", "red"}, {"filter[size]", "2"}, {"filter[color]", "blue"}, {"other", "x"}};
    EXPECT_EQ(read(request, parameter("filter", "query", "deepObject"), r.shape("Filter")), R"({"color":"red","size":2})");
    // An exploded object is gathered from pairs named after its declared properties, so page stays
    // out.
    request.query = {{"color", "red"}, {"size", "2"}, {"page", "3"}};
    EXPECT_EQ(read(request, parameter("filter", "query"), r.shape("Filter")), R"({"color":"red","size":2})");
    // Without declared properties each pair is taken, even one with the parameter's own name,
    // except those named in others.
    request.query = {{"open", "1"}, {"a", "x"}, {"page", "3"}};
    EXPECT_EQ(read(request, parameter("open", "query"), r.shape("Open"), {"page"}), R"({"open":"1","a":"x"})");
    // Unexploded, names and values alternate between the commas, and the last name, b, gets an
    // empty value.
    request.query = {{"open", "a,1,b"}};
    EXPECT_EQ(read(request, parameter("open", "query", "form", false), r.shape("Open")), R"({"a":"1","b":""})");
}

TEST(OpenAPIRequest, PathHeaderAndCookieStyles)
{
    Reading r(R"({
        "Ids": {"type": "array", "items": {"type": "integer"}},
        "Id": {"type": "integer"},
        "Point": {"type": "object", "properties": {"x": {"type": "integer"}}}
    })");
    OpenAPIRequest request;
    // Label drops its leading dot and splits at the next one, and matrix drops the ;id= in front.
    // y isn't declared in Point, so its 2 stays a string while x becomes a number.
    request.pathParameters = {{"ids", ".3.4"}, {"id", ";id=5"}, {"point", "x=1,y=2"}};
    EXPECT_EQ(read(request, parameter("ids", "path", "label", true), r.shape("Ids")), "[3,4]");
    EXPECT_EQ(read(request, parameter("id", "path", "matrix"), r.shape("Id")), "5");
    EXPECT_EQ(read(request, parameter("point", "path", "simple", true), r.shape("Point")), R"({"x":1,"y":"2"})");
    // Header pieces are trimmed, unlike those of a query, so each of the three reads as an
    // integer.
    request.headers = {{"X-Ids", "1, 2 ,3"}};
    EXPECT_EQ(read(request, parameter("X-Ids", "header"), r.shape("Ids")), "[1,2,3]");
    // Exploded, which is the default here, each cookie of that name is one item, and "1,2" fails
    // as an integer. Unexploded, the first cookie is split at its comma and the second is left
    // out.
    request.headers = {{"Cookie", "ids=1,2; ids=3"}};
    EXPECT_EQ(read(request, parameter("ids", "cookie"), r.shape("Ids")), R"(["1,2",3])");
    EXPECT_EQ(read(request, parameter("ids", "cookie", std::nullopt, false), r.shape("Ids")), "[1,2]");
}

TEST(OpenAPIRequest, FormBodies)
{
    Reading r(R"({
        "Form": {"type": "object", "properties": {"a": {"type": "array", "items": {"type": "integer"}}, "n": {"type": "integer"},
                 "meta": {"type": "object"}, "list": {"type": "array", "items": {"type": "integer"}}}}
    })");
    OpenAPIMediaType media;
    media.type = "application/x-www-form-urlencoded";
    // meta is parsed as JSON because of its content type, and list is cut at the bars. The other
    // fields have no encoding and follow the schema alone.
    media.encoding = {OpenAPIEncoding{"meta", "application/json", std::nullopt, std::nullopt},
                      OpenAPIEncoding{"list", std::nullopt, "pipeDelimited", false}};
    // The array a gathers its repeats, while the integer n keeps the first. A plus becomes a space
    // even beside the malformed %zz, which stays as written, and the empty pairs at the end add
    // nothing.
    const auto form = formValue("a=1&a=2&n=1&n=2&s=caf%C3%A9+au+lait&bad=%zz+x&meta=%7B%22k%22%3A1%7D&list=1|2&&", media,
                                component(r.document, "Form"), r.validator);
    EXPECT_EQ(form.jsonText(false), R"({"a":[1,2],"n":1,"s":"café au lait","bad":"%zz x","meta":{"k":1},"list":[1,2]})");
}
