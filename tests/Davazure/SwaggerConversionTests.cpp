/*
 * Checks how Swagger 2.0 input is turned into the OpenAPI model. The first two tests hand single
 * JSON values to DocumentBuilder and compare the resulting schema as text, so the order of members
 * counts as well as their values. The later tests mostly read whole documents through
 * OpenAPIDocument::read, then look at the operations, servers, responses and security schemes that
 * come out. Problems in the input don't stop the reading: they are gathered in the document's
 * issues, which three of these tests compare too.
 */
#include <Davazure/DocumentBuilder.h>
#include <Davazure/JSONReader.h>
#include <Davazure/OpenAPIDocument.h>
#include <tests/Davazure/IssueTexts.h>
#include <tests/Davazure/SchemaFixtures.h>

#include <gtest/gtest.h>

using namespace Davazure;
using DavazureTest::issueTexts;
using DavazureTest::json;

TEST(SwaggerSchema, Upgrade)
{
    // A null pointer in nullable means that no override is passed, which differs from passing an
    // override that holds false.
    struct Row { const char* schema; const char* nullable; const char* upgraded; };
    // A file type becomes a binary string with the format placed right behind the type, unless a
    // format is already there: byte stays byte. x-nullable is renamed in its own position, and
    // dropped where nullable exists. Values that aren't objects come back unchanged.
    const Row rows[] = {
        {R"({"description":"d","type":"file","x":1})", nullptr, R"({"description":"d","type":"string","format":"binary","x":1})"},
        {R"({"format":"byte","type":"file"})", nullptr, R"({"format":"byte","type":"string"})"},
        {R"({"x-nullable":true,"type":"string"})", nullptr, R"({"nullable":true,"type":"string"})"},
        {R"({"nullable":false,"x-nullable":true})", nullptr, R"({"nullable":false})"},   // nullable keeps its value
        {R"({"discriminator":"kind"})", nullptr, R"({"discriminator":{"propertyName":"kind"}})"},
        {R"({"discriminator":{"propertyName":"k"}})", nullptr, R"({"discriminator":{"propertyName":"k"}})"},
        {R"({"type":"string"})", "true", R"({"type":"string","nullable":true})"},           // an override applies always
        {R"({"nullable":false,"type":"string"})", "true", R"({"nullable":true,"type":"string"})"},
        {R"({"properties":{"a":{"x-nullable":true}}})", nullptr, R"({"properties":{"a":{"x-nullable":true}}})"},   // shallow
        {R"([1])", nullptr, "[1]"},
        {R"("file")", nullptr, "\"file\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.schema);
        std::optional<OpenAPIValue> nullable;
        if (row.nullable)
            nullable = json(row.nullable);
        EXPECT_EQ(DocumentBuilder::upgradeSwaggerSchema(json(row.schema), nullable).jsonText(false), row.upgraded);
    }
    // A schema that needs nothing is given back without a copy.
    const auto plain = json(R"({"type":"string","properties":{}})");
    // Equal text would also pass for a copy, so this asks about the storage itself. The empty
    // properties object shows that having nested schemas is no reason to copy.
    EXPECT_TRUE(DocumentBuilder::upgradeSwaggerSchema(plain).sharesStorageWith(plain));
}

// A Swagger 2.0 parameter holds its schema keywords beside its own members such as name and in.
// These rows fix which members are carried into the schema and which stay behind.
TEST(SwaggerSchema, KeywordSchema)
{
    struct Row { const char* value; bool keepDescription; const char* schema; };
    // Filtering also reaches into items, where collectionFormat and description go too. A $ref
    // pushes out its siblings, x-nullable survives as nullable while x-other is lost, and a value
    // without keywords gives an empty object, not a missing schema.
    const Row rows[] = {
        {R"({"name":"ids","in":"query","type":"array","items":{"type":"integer","format":"int32","collectionFormat":"csv","description":"x"},"collectionFormat":"multi"})",
         false, R"({"type":"array","items":{"type":"integer","format":"int32"}})"},
        {R"({"$ref":"#/parameters/P","type":"string"})", false, R"({"$ref":"#/parameters/P"})"},
        {R"({"description":"d","type":"string","minimum":1,"x-nullable":true,"x-other":1})", true,
         R"({"description":"d","type":"string","minimum":1,"nullable":true})"},
        {R"({"description":"d","type":"string"})", false, R"({"type":"string"})"},
        {R"({"type":"file"})", false, R"({"type":"string","format":"binary"})"},
        {R"({"name":"n","in":"query"})", false, "{}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(DocumentBuilder::keywordSchema(json(row.value), row.keepDescription).jsonText(false), row.schema);
    }
}

TEST(SwaggerConversion, ParameterStyles)
{
    struct Row { std::optional<std::string> format; const char* location; const char* style; bool explode; };
    // The collection format decides first. With csv or no format the location decides: path and
    // header give simple, query and formData give form. Among these rows only multi explodes, so a
    // plain query array is form without explode.
    const Row rows[] = {
        {"multi", "query", "form", true},      {"ssv", "query", "spaceDelimited", false},
        {"pipes", "query", "pipeDelimited", false}, {"tsv", "header", "tabDelimited", false},
        {"csv", "path", "simple", false},      {std::nullopt, "header", "simple", false},
        {std::nullopt, "query", "form", false}, {"CSV", "formData", "form", false},
    };
    for (const auto& row : rows) {
        const auto style = DocumentBuilder::parameterStyle(row.format, row.location);
        EXPECT_EQ(style.style, row.style) << row.format.value_or("-") << " " << row.location;
        EXPECT_EQ(style.explode, row.explode);
    }
    // Only arrays get a style.
    const auto document = OpenAPIDocument::read(R"(swagger: '2.0'
paths:
  /a/{id}:
    get:
      parameters:
        - {name: id, in: path, type: array, items: {type: string}, required: false}
        - {name: q, in: query, type: string, collectionFormat: multi}
        - {name: s, in: query, schema: {type: file}}
      responses: {}
)", std::nullopt);
    const auto& parameters = document.operations.at(0).parameters;
    EXPECT_EQ(parameters[0].style, "simple");
    // The document says required: false, but a path parameter is required regardless.
    EXPECT_TRUE(parameters[0].required);
    // q is a string, so its collectionFormat of multi has no effect.
    EXPECT_FALSE(parameters[1].style);
    // A query parameter with a schema member uses that schema, and it is upgraded like the others.
    EXPECT_EQ(parameters[2].schema->value.jsonText(false), R"({"type":"string","format":"binary"})");
    // The place keeps pointing into the source document. In a JSON Pointer a slash within a key is
    // written ~1, so /a/{id} becomes ~1a~1{id}.
    EXPECT_EQ(parameters[2].schema->place.pointer, "/paths/~1a~1{id}/get/parameters/2/schema");
}

TEST(SwaggerConversion, HostsAndServers)
{
    struct Row { const char* yaml; std::vector<std::string> urls; bool hostIssue; };
    // Without schemes a URL starts with // and leaves the scheme open. A scheme written into host
    // is cut off and reported, while stray slashes are trimmed silently. Repeated schemes are
    // kept, and a single string serves as a list of one. When host and base path both come to
    // nothing, there is no server at all.
    const Row rows[] = {
        {"host: 'https://api.example.com/'\nbasePath: /v1", {"//api.example.com/v1"}, true},
        {"host: 'api.example.com:8080'\nbasePath: v1/", {"//api.example.com:8080/v1"}, false},
        {"host: 'h'\nschemes: [https, wss, https]", {"https://h", "wss://h", "https://h"}, false},
        {"host: 'h'\nschemes: http", {"http://h"}, false},
        {"host: ''\nbasePath: api", {"/api"}, false},
        {"host: '///'\nbasePath: /", {}, false},
        {"basePath: /", {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.yaml);
        const auto document = OpenAPIDocument::read(std::string("swagger: '2.0'\n") + row.yaml + "\n", std::nullopt);
        std::vector<std::string> urls;
        for (const auto& server : document.servers)
            urls.push_back(server.url);
        EXPECT_EQ(urls, row.urls);
        // This compares the presence of any issue, so the rows with false also show that a
        // document without paths is read without complaint.
        EXPECT_EQ(!document.issues.empty(), row.hostIssue);
    }
}

TEST(SwaggerConversion, BodiesAndForms)
{
    const auto document = OpenAPIDocument::read(R"(swagger: '2.0'
consumes: [application/xml]
parameters:
  Shared: {name: shared, in: body}
paths:
  /noschema:
    post:
      consumes: []
      parameters: [{name: b, in: body, description: the body, required: true}]
      responses: {}
  /twotypes:
    post:
      consumes: [application/json, text/csv]
      parameters: [{name: b, in: body, schema: {type: object}}]
      responses: {}
  /form-then-body:
    parameters:
      - {name: f, in: formData, type: file, required: true}
      - {name: f, in: formData, type: string}
    post:
      consumes: [application/json]
      parameters:
        - {name: b, in: body, schema: {}}
        - {name: g, in: formData, type: array, items: {type: string}}
      responses: {}
  /body-then-form:
    post:
      parameters:
        - {name: b, in: body, schema: {}}
        - {name: f, in: formData, type: string}
      responses: {}
  /urlencoded:
    post:
      consumes: ["\tAPPLICATION/X-WWW-FORM-URLENCODED\u00A0; charset=utf-8", text/plain]
      parameters: [{name: f, in: formData, type: string}]
      responses: {}
  /shared1:
    post: {parameters: [{$ref: '#/parameters/Shared'}, {$ref: '#/parameters/Shared'}], responses: {}}
  /shared2:
    post: {parameters: [{$ref: '#/parameters/Shared'}, {name: other, in: body, schema: {}}], responses: {}}
)", std::nullopt);
    ASSERT_EQ(document.operations.size(), 7u);
    const auto& noSchema = *document.operations[0].requestBody;
    EXPECT_EQ(noSchema.description, "the body");
    EXPECT_TRUE(noSchema.required);
    ASSERT_EQ(noSchema.content.size(), 1u);
    EXPECT_EQ(noSchema.content[0].type, "application/json");   // an empty consumes overrides the document's
    // The media type remains as an entry even though there is no schema to put in it.
    EXPECT_FALSE(noSchema.content[0].schema);

    const auto& twoTypes = *document.operations[1].requestBody;
    ASSERT_EQ(twoTypes.content.size(), 2u);
    // Both listed media types carry the one schema of the body parameter.
    EXPECT_EQ(twoTypes.content[0].schema, twoTypes.content[1].schema);

    // The fields at the path level come before the operation's own parameters, so the form is met
    // first and body b is left out. Only the first f is a file and marked required. Both facts
    // outlast its replacement: the type is multipart and f is still listed as required.
    const auto& form = *document.operations[2].requestBody;
    ASSERT_EQ(form.content.size(), 1u);
    EXPECT_EQ(form.content[0].type, "multipart/form-data");   // a file among the fields
    // A name repeated at the path level keeps its first position and takes the later definition.
    EXPECT_EQ(form.content[0].schema->value.jsonText(false),
              R"({"type":"object","properties":{"f":{"type":"string"},"g":{"type":"array","items":{"type":"string"}}},"required":["f"]})");
    // The array g needs an encoding entry. The plain string f, which stands before it, gets none.
    EXPECT_EQ(form.content[0].encoding.at(0).property, "g");

    // The operation has no consumes of its own, so the document's list applies.
    EXPECT_EQ(document.operations[3].requestBody->content.at(0).type, "application/xml");   // the body won
    const auto& urlencoded = *document.operations[4].requestBody;
    // The body is optional because no field in the form is required.
    EXPECT_FALSE(urlencoded.required);
    ASSERT_EQ(urlencoded.content.size(), 1u);
    // The form type is recognised despite the tab, capitals, no-break space and charset, yet its
    // text is kept as written. text/plain can't carry a form and is dropped.
    EXPECT_EQ(urlencoded.content[0].type, "\tAPPLICATION/X-WWW-FORM-URLENCODED\u00A0; charset=utf-8");

    // Shared is used three times but reported once, at its definition, behind the issues of the
    // paths before its first use. Naming it twice in shared1 counts as one body, whereas shared2
    // adds a body of another name and is reported.
    EXPECT_EQ(issueTexts(document),
              (std::vector<std::string>{
                  "document#/paths/~1noschema/post/parameters/0: a body parameter needs a «schema»",
                  "document#/paths/~1form-then-body/post/parameters/0: body and formData parameters can't be used together: this one is left out",
                  "document#/paths/~1body-then-form/post/parameters/1: body and formData parameters can't be used together: this one is left out",
                  "document#/parameters/Shared: a body parameter needs a «schema»",
                  "document#/paths/~1shared2/post/parameters/1: an operation has one body parameter at most: this one is left out",
              }));
}

TEST(SwaggerConversion, ResponsesAndSecurity)
{
    const auto document = OpenAPIDocument::read(R"({"swagger":"2.0",
"securityDefinitions":{"b":{"type":"basic"},"k":{"type":"apiKey","in":"header","name":"K"},"x":{"type":5},"r":{"$ref":"#/nope"}},
"paths":{"/a":{"get":{"responses":{
  "200":{"description":"schema, no produces","schema":{"type":"string"}},
  "201":{"schema":{},"examples":{"text/csv":"a,b","application/json":{"a":1}}},
  "202":{"examples":{"text/plain":"x"}},
  "203":{"description":"nothing"},
  "204":"not an object",
  "x-skip":{}}}}}})", std::nullopt);
    const auto& responses = document.operations.at(0).responses;
    // Six keys are given and five remain, since x-skip is an extension and not a status.
    ASSERT_EQ(responses.size(), 5u);
    // A schema needs a media type to hang on, so without produces it gets the wildcard.
    EXPECT_EQ(responses[0].content.at(0).type, "*/*");
    // The keys of examples supply the media types, in their written order.
    ASSERT_EQ(responses[1].content.size(), 2u);
    EXPECT_EQ(responses[1].content[0].type, "text/csv");
    EXPECT_EQ(responses[1].content[1].example->jsonText(false), R"({"a":1})");
    // An example alone is enough to create content, with the schema left unset.
    ASSERT_EQ(responses[2].content.size(), 1u);
    EXPECT_FALSE(responses[2].content[0].schema);
    EXPECT_TRUE(responses[3].content.empty());
    // A response that isn't an object still keeps its place, with nothing but its status.
    EXPECT_EQ(responses[4].status, "204");
    EXPECT_FALSE(responses[4].description);

    // Four definitions are given. The one with a numeric type and the one with a dangling
    // reference are left out, and each adds an issue.
    ASSERT_EQ(document.securitySchemes.size(), 2u);
    // Swagger's basic type is expressed as http.
    EXPECT_EQ(document.securitySchemes[0].type, "http");
    EXPECT_EQ(document.securitySchemes[1].location, "header");
    // The full list also shows that the malformed 204 and the responses without a description add
    // no issue.
    EXPECT_EQ(issueTexts(document), (std::vector<std::string>{
                                        "document#/securityDefinitions/x: a security scheme needs a «type»",
                                        "document#/securityDefinitions/r: the reference #/nope points to nothing",
                                    }));
}
