/*
 * Checks how OpenAPICollectionBuilder turns an OpenAPI document into a collection, from single
 * parameters and bodies up to whole fixtures. Most tests assemble a small YAML document, read it,
 * run the builder and flatten the result into one line with rowsText, authText, bodyText or
 * itemNames, so that a table row or a single string holds the expectation. The last test closes
 * the circle by giving generated JSON bodies to the request checker together with the document
 * they came from. Names of credential variables are read from the builder after build, so those
 * tests keep the builder in a variable.
 */
#include "ImportPeerSupport.h"

#include <TrevixKit/importing/OpenAPICollectionBuilder.h>

#include <Davazure/OpenAPIRequest.h>
#include <Davazure/RequestChecker.h>

#include <functional>

#include <gtest/gtest.h>

using namespace TrevixKit;
using Davazure::OpenAPIDocument;
using ImportTest::rowsText;

namespace {

const std::string openAPIFixtures = std::string(KT_SOURCE_DIR) + "/tests/fixtures/openapi/";

OpenAPIDocument document(std::string_view text)
{
    return OpenAPIDocument::read(text, std::nullopt);
}

// An OpenAPI 3.0 document of one POST /p operation with the given parameters and body (YAML
// lines already indented for their place) and optional components.
std::string operationDocument(std::string_view parameters, std::string_view requestBody = {}, std::string_view components = {})
{
    // Keys below post stand at six spaces, so a parameter entry passed in has to start at eight,
    // and "content:" of a request body at eight as well. Wrong indentation would move the text to
    // another place in the document or make it unreadable.
    std::string text = "openapi: 3.0.3\ninfo: {title: T, version: '1'}\npaths:\n  /p:\n    post:\n";
    if (!parameters.empty())
        text += "      parameters:\n" + std::string(parameters);
    if (!requestBody.empty())
        text += "      requestBody:\n" + std::string(requestBody);
    // Must come before the components, which start at column zero and thereby end the operation.
    text += "      responses: {'200': {description: ok}}\n";
    if (!components.empty())
        text += "components:\n" + std::string(components);
    return text;
}

// A request without auth of its own reads "inherit", which differs from "noauth", an auth type
// that switches authentication off. Attributes are taken from the parameter list filed under the
// auth's own type, giving for example "bearer token={{token}}".
std::string authText(const std::optional<Auth>& auth)
{
    if (!auth)
        return "inherit";
    std::string text = auth->type;
    const auto found = auth->parameters.find(auth->type);
    if (found != auth->parameters.end())
        for (const auto& attribute : found->second)
            text += " " + attribute.key + "=" + attribute.value.text();
    return text;
}

// Gives the mode, the content where the mode has some, and the content type after a bar. An empty
// body leaves two spaces in a row, as in "raw(json)  | (no type)": one follows the bracket and one
// precedes the bar. The expected texts in the table rely on that.
std::string bodyText(const std::pair<RequestBody, std::optional<std::string>>& result)
{
    const auto& [body, contentType] = result;
    std::string text = std::string(RequestBody::rawValue(body.mode));
    if (body.mode == RequestBody::Mode::raw)
        text += "(" + std::string(RequestBody::rawValue(body.language)) + ") " + body.raw;
    if (body.mode == RequestBody::Mode::urlencoded)
        text += " " + rowsText(body.urlencoded);
    if (body.mode == RequestBody::Mode::formdata)
        text += " " + rowsText(body.formdata);
    return text + " | " + contentType.value_or("(no type)");
}

// Goes down into folders and puts their requests in brackets, so one string shows both nesting and
// order: "b [GET /b], z [getThing]" is two folders with one request each.
std::string itemNames(const std::vector<Item>& items)
{
    std::string text;
    for (const auto& item : items) {
        text += (text.empty() ? "" : ", ") + item.name;
        if (item.children)
            text += " [" + itemNames(*item.children) + "]";
    }
    return text;
}

} // namespace

// Optional parameters give rows that are switched off, required ones rows that are on. An array
// example gives a row for each element when exploded and one joined row otherwise, so [a, b, c] is
// either three rows or "a,b,c". An empty array or object still gives one row, its JSON text
// percent-encoded, so that the parameter doesn't vanish. A named example without a value of its
// own is passed over for the next one.
TEST(OpenAPIExampleValues, QueryRows)
{
    struct Row {
        std::string_view parameter;
        std::string_view rows;
    };
    const Row rows[] = {
        {"{name: q, in: query}", "q=(off)"},
        {"{name: q, in: query, required: true}", "q="},
        {"{name: q, in: query, example: [a, b, c]}", "q=a(off) q=b(off) q=c(off)"},
        {"{name: q, in: query, explode: false, example: [a, b, c]}", "q=a,b,c(off)"},
        {"{name: q, in: query, style: spaceDelimited, example: [a, b]}", "q=a%20b(off)"},
        {"{name: q, in: query, style: pipeDelimited, example: [a, b]}", "q=a%7Cb(off)"},
        {"{name: f, in: query, style: deepObject, example: {x: 1, y: z}}", "f[x]=1(off) f[y]=z(off)"},
        {"{name: f, in: query, example: {x: 1, y: z}}", "x=1(off) y=z(off)"},
        {"{name: f, in: query, explode: false, example: {x: 1, y: z}}", "f=x,1,y,z(off)"},
        {"{name: q, in: query, example: 'a&b=c d+e#f'}", "q=a%26b%3Dc%20d%2Be%23f(off)"},
        {"{name: q, in: query, example: []}", "q=%5B%5D(off)"},
        {"{name: q, in: query, example: {}}", "q=%7B%7D(off)"},
        {"{name: q, in: query, example: [{a: 1}]}", "q=%7B%22a%22:1%7D(off)"},
        {"{name: q, in: query, examples: {e: {externalValue: x}, f: {value: 5}}}", "q=5(off)"},
        {"{name: q, in: query, description: Why, schema: {type: integer, default: 3}}", "q=3(off)[Why]"},
        {"{name: q, in: query, content: {application/json: {example: {a: [1]}}}}", "q=%7B%22a%22:%5B1%5D%7D(off)"},
    };
    for (const auto& [parameter, expected] : rows) {
        SCOPED_TRACE(parameter);
        // The parameter is written as one list entry, so the document always has exactly one
        // operation with one parameter, and the indexes below can be fixed.
        const auto doc = document(operationDocument("        - " + std::string(parameter) + "\n"));
        ASSERT_EQ(doc.operations.size(), 1u);
        const OpenAPICollectionBuilder builder(doc);
        const auto& p = doc.operations[0].parameters.at(0);
        EXPECT_EQ(rowsText(builder.queryRows(p, builder.parameterExample(p))), expected);
    }
}

TEST(OpenAPIExampleValues, ParameterTexts)
{
    using Davazure::OpenAPIValue;
    const auto object = document(operationDocument("        - {name: h, in: header, example: {a: 1, b: [x]}}\n"));
    const auto value = OpenAPICollectionBuilder(object).parameterExample(object.operations[0].parameters[0]);
    // The flag chooses between name=value pairs and a flat list in which names and values
    // alternate. Members that are arrays appear as JSON text in both forms.
    EXPECT_EQ(OpenAPICollectionBuilder::valueText(value, true), "a=1,b=[\"x\"]");
    EXPECT_EQ(OpenAPICollectionBuilder::valueText(value, false), "a,1,b,[\"x\"]");
    // Numbers keep the spelling of the document; going through a floating-point value would turn
    // 1.50 into 1.5.
    EXPECT_EQ(OpenAPICollectionBuilder::valueText(OpenAPIValue::number("1.50"), false), "1.50");
    EXPECT_EQ(OpenAPICollectionBuilder::valueText(OpenAPIValue::null(), false), "");
    EXPECT_EQ(OpenAPICollectionBuilder::valueText(std::nullopt, false), "");
    // In a path, & and = may stay as they are, while the query rows above have them encoded. The
    // slash is encoded because it would otherwise start a new segment, and é becomes its two UTF-8
    // bytes, C3 and A9.
    EXPECT_EQ(OpenAPICollectionBuilder::percentEncoded("a&b=c/d é", OpenAPICollectionBuilder::pathCharacters), "a&b=c%2Fd%20%C3%A9");

    // A description reached through $ref comes from the component.
    const auto referenced = document(operationDocument("        - $ref: '#/components/parameters/P'\n", {},
                                                       "  parameters:\n    P: {name: p, in: query, description: From the component}\n"));
    EXPECT_EQ(OpenAPICollectionBuilder(referenced).parameterDescription(referenced.operations[0].parameters[0]), "From the component");
}

// JSON is preferred to text/plain even when declared after it. A content type is reported where
// the mode and language don't already imply it: application/json is left out,
// application/vnd.api+json is kept. In the same way application/xml is implied and text/xml isn't.
// A form type with a charset parameter isn't taken as a form and becomes a file body. In multipart
// bodies, properties with a binary or base64 format become file rows, and an example value for
// them is dropped.
TEST(OpenAPIExampleValues, Bodies)
{
    struct Row {
        std::string_view content;
        std::string_view body;
    };
    const Row rows[] = {
        {"text/plain: {example: hi}\n          application/vnd.api+json: {example: {a: 1}}",
         "raw(json) {\n  \"a\": 1\n} | application/vnd.api+json"},
        {"application/json: {example: [1]}", "raw(json) [\n  1\n] | (no type)"},
        {"'*/*': {example: {a: 1}}", "raw(json) {\n  \"a\": 1\n} | (no type)"},
        {"application/json: {}", "raw(json)  | (no type)"},
        {"application/x-www-form-urlencoded; charset=utf-8: {example: {a: 1}}",
         "file | application/x-www-form-urlencoded; charset=utf-8"},
        {"application/x-www-form-urlencoded: {example: {a: 1, b: [x, y], c: {d: e}}}", "urlencoded a=1 b=x b=y c={\"d\":\"e\"} | (no type)"},
        {"application/x-www-form-urlencoded: {example: [1]}", "urlencoded  | (no type)"},
        {"multipart/form-data: {schema: {type: object, properties: {t: {type: string}, f: {type: string, format: binary},"
         " g: {type: array, items: {type: string, contentMediaType: image/png}}}}, example: {t: x}}",
         "formdata t=x f=<file> g=<file> | (no type)"},
        {"multipart/form-data: {schema: {type: object, properties: {f: {type: string, format: base64}}}, example: {f: abc}}",
         "formdata f=<file> | (no type)"},
        {"application/xml: {schema: {type: string, example: '<a/>'}}", "raw(xml)  | (no type)"},
        {"text/xml: {example: '<a/>'}", "raw(xml) <a/> | text/xml"},
        {"text/html: {example: '<p>'}", "raw(html) <p> | (no type)"},
        {"text/plain: {schema: {type: string, example: hello}}", "raw(text) hello | (no type)"},
        {"text/csv: {example: 'a,b'}", "raw(text) a,b | text/csv"},
        {"image/png: {}", "file | image/png"},
    };
    for (const auto& [content, expected] : rows) {
        SCOPED_TRACE(content);
        // Media types stand at ten spaces, which is why the row with two of them carries the same
        // indentation after its line break.
        const auto doc = document(operationDocument({}, "        content:\n          " + std::string(content) + "\n"));
        ASSERT_TRUE(doc.operations.at(0).requestBody);
        EXPECT_EQ(bodyText(OpenAPICollectionBuilder(doc).body(*doc.operations[0].requestBody)), expected);
    }
}

TEST(OpenAPICollectionBuilder, BuildsTheFixture)
{
    const auto doc = OpenAPIDocument::read(openAPIFixtures + "import/shop.yaml");
    OpenAPICollectionBuilder builder(doc);
    // build has to run before credentialVariables is read, since the names are gathered while
    // requests are made.
    const Collection collection = builder.build(std::nullopt);

    EXPECT_EQ(collection.name, "Shop");
    EXPECT_EQ(collection.description, "A small shop.");
    EXPECT_EQ(collection.id.size(), 36u);
    EXPECT_EQ(rowsText(collection.variables), "baseUrl=https://eu.shop.test/v1");
    EXPECT_EQ(authText(collection.auth), "bearer token={{token}}");
    EXPECT_EQ(builder.credentialVariables, (std::vector<std::string> {"token", "username", "password"}));
    // Requests with a tag sit in folders, and the one without comes after them at the top level.
    // "POST /uploads" and "GET /health" are the method and path standing in for a name.
    EXPECT_EQ(itemNames(collection.items), "orders [List orders, createOrder, Item of an order], pets [POST /uploads], GET /health");
    EXPECT_EQ(collection.items[0].description, "Orders of the shop");
    EXPECT_FALSE(collection.items[1].description);

    const Request& list = *collection.items[0].children->at(0).request;
    // The raw URL carries just the rows that are switched on: limit=20 is off and therefore
    // missing here, though it is kept in the query rows below.
    EXPECT_EQ(list.url.raw, "{{baseUrl}}/orders?status=open");
    EXPECT_EQ(rowsText(list.url.query), "limit=20(off)[Page size] status=open");
    EXPECT_EQ(authText(list.auth), "inherit");

    const Request& create = *collection.items[0].children->at(1).request;
    EXPECT_EQ(create.method, "POST");
    EXPECT_EQ(create.body.mode, RequestBody::Mode::raw);
    EXPECT_EQ(create.body.language, RequestBody::Language::json);
    EXPECT_EQ(create.body.raw.find("\"id\""), std::string::npos);   // read-only members stay out of a request
    // The JSON content type follows from the body's language, so it isn't repeated as a header
    // row.
    EXPECT_TRUE(create.headers.empty());

    const Request& item = *collection.items[0].children->at(2).request;
    // A segment that is one whole placeholder becomes a path variable such as :orderId. A segment
    // mixing placeholders with text can't, so the example values are written straight into it, and
    // 1.50 keeps its final zero.
    EXPECT_EQ(item.url.raw, "{{baseUrl}}/orders/:orderId/items/x&y=z.1.50");
    EXPECT_EQ(rowsText(item.url.pathVariables), "orderId=7");
    // Each cookie parameter gets a Cookie row of its own, so an optional one can be off while a
    // required one stays on.
    EXPECT_EQ(rowsText(item.headers), "X-Trace=abc(off) Cookie=session=s1 Cookie=theme=dark(off)");

    const Request& upload = *collection.items[1].children->at(0).request;
    EXPECT_EQ(authText(upload.auth), "basic username={{username}} password={{password}}");
    EXPECT_EQ(rowsText(upload.body.formdata), "title=Cat file=<file>");

    const Request& health = *collection.items[2].request;
    // The request says noauth outright; leaving the auth empty would make it inherit the
    // collection's bearer token.
    EXPECT_EQ(authText(health.auth), "noauth");
    EXPECT_EQ(health.url.raw, "{{baseUrl}}/health");

    const auto environment = OpenAPICollectionBuilder::mockEnvironment("Mock", "http://127.0.0.1:4010", builder.credentialVariables);
    EXPECT_EQ(environment.scope, "environment");
    // One row for baseUrl and one for each of the three credential names, in the order of that
    // list. The fixed indexes below depend on this: 2 is username and 3 is password.
    ASSERT_EQ(environment.values.size(), 4u);
    EXPECT_EQ(environment.values[0].key + "=" + environment.values[0].value, "baseUrl=http://127.0.0.1:4010");
    EXPECT_EQ(environment.values[2].value, environment.values[3].value);   // username and password share one word
    for (const auto& row : environment.values)
        EXPECT_FALSE(row.value.empty());
}

TEST(OpenAPICollectionBuilder, Security)
{
    // Builds a document from the given parts and returns the outcome as one string: the
    // collection's auth, then each request with its auth, added headers after H and added query
    // rows after Q, and last the credential variables in the order they were met.
    auto build = [](std::string_view schemes, std::string_view operations, std::string_view rootSecurity = {}) {
        std::string text = "openapi: 3.0.3\ninfo: {title: T, version: '1'}\n";
        if (!rootSecurity.empty())
            text += "security: " + std::string(rootSecurity) + "\n";
        text += "components:\n  securitySchemes:\n" + std::string(schemes) + "paths:\n" + std::string(operations);
        const auto doc = document(text);
        OpenAPICollectionBuilder builder(doc);
        Collection collection = builder.build(std::nullopt);
        std::string result = "collection " + authText(collection.auth) + " |";
        for (const auto& item : collection.items) {
            result += " " + item.name + ": " + authText(item.request->auth);
            if (!item.request->headers.empty())
                result += " H " + rowsText(item.request->headers);
            if (!item.request->url.query.empty())
                result += " Q " + rowsText(item.request->url.query);
        }
        std::string variables;
        for (const auto& name : builder.credentialVariables)
            variables += " " + name;
        return result + " | vars" + variables;
    };
    // The odd names are deliberate input: as variable names, key-one becomes key_one and "key 2"
    // becomes key_2. DIGEST in capitals must be recognised like digest. There are three API-key
    // schemes here, so their variables carry the scheme names.
    const std::string schemes = "    basic: {type: http, scheme: basic}\n    bearer: {type: http, scheme: bearer}\n"
                                "    digest: {type: http, scheme: DIGEST}\n    key-one: {type: apiKey, in: header, name: X-One}\n"
                                "    key 2: {type: apiKey, in: query, name: k2}\n    cookie: {type: apiKey, in: cookie, name: sid}\n"
                                "    oidc: {type: openIdConnect, openIdConnectUrl: 'https://x.test'}\n";
    // Makes a GET operation whose summary is its name, so that requests can be told apart in the
    // result. In the first case below, basic and bearer each serve two operations; basic is met
    // first and goes to the collection, a and d inherit it, and b and c state bearer themselves.
    auto op = [](std::string_view name, std::string_view security) {
        return "  /" + std::string(name) + ":\n    get:\n      summary: " + std::string(name) + "\n      security: "
            + std::string(security) + "\n      responses: {'200': {description: ok}}\n";
    };
    // Ties go to the auth met first; other operations keep their own, those without any say noauth.
    EXPECT_EQ(build(schemes, op("a", "[{basic: []}]") + op("b", "[{bearer: []}]") + op("c", "[{bearer: []}]") + op("d", "[{basic: []}]") + op("e", "[]")),
              "collection basic username={{username}} password={{password}} | a: inherit b: bearer token={{token}} "
              "c: bearer token={{token}} d: inherit e: noauth | vars username password token");
    // The first entry gives the auth; a later bearer adds a header; empty requirements are passed over.
    EXPECT_EQ(build(schemes, op("a", "[{}, {key-one: [], oidc: []}]") + op("b", "[{digest: [], key 2: []}]")),
              "collection apikey key=X-One value={{key_one}} in=header | a: inherit H Authorization=Bearer {{token}} "
              "b: apikey key=k2 value={{key_2}} in=query H Authorization=Digest {{token}} | vars key_one token key_2");
    // A cookie key has no auth type to go into and becomes a Cookie header, so the bearer listed
    // after it still provides the auth. The variables follow the order of the requirement, cookie
    // before token.
    EXPECT_EQ(build(schemes, op("a", "[{cookie: [], bearer: []}]")),
              "collection bearer token={{token}} | a: inherit H Cookie=sid={{cookie}} | vars cookie token");
    // One API-key scheme: its variable is apiKey whatever its name; a second key becomes a query row.
    EXPECT_EQ(build("    my key: {type: apiKey, in: query, name: k}\n    b: {type: http, scheme: bearer}\n", op("a", "[{b: [], my key: []}]")),
              "collection bearer token={{token}} | a: inherit Q k={{apiKey}} | vars token apiKey");
    // With a cookie key as the sole scheme there is no auth to give the collection. Both levels
    // say inherit, and the header alone carries the credential.
    EXPECT_EQ(build("    c: {type: apiKey, in: cookie, name: sid}\n", op("a", "[{c: []}]")),
              "collection inherit | a: inherit H Cookie=sid={{apiKey}} | vars apiKey");
    // No security anywhere: no auth at all; the document's security applies to operations without their own.
    EXPECT_EQ(build(schemes, "  /a:\n    get:\n      summary: a\n      responses: {'200': {description: ok}}\n"), "collection inherit | a: inherit | vars");
    EXPECT_EQ(build(schemes, "  /a:\n    get:\n      summary: a\n      responses: {'200': {description: ok}}\n", "[{bearer: []}]"),
              "collection bearer token={{token}} | a: inherit | vars token");
}

TEST(OpenAPICollectionBuilder, NamesPathsAndFolders)
{
    // One document gathers the awkward input: a blank title and summary, a relative server,
    // malformed tags, an empty and an unclosed placeholder, and parameters that must not show up
    // in the request.
    const std::string text = R"(openapi: 3.0.3
info: {title: '   ', version: '1'}
servers: [{url: /relative}]
tags: [{name: b}, {name: a, description: first}, {name: a, description: second}, {nope: 1}, x]
paths:
  /things/{id}/:raw/{}/v{major}.{minor}/{open:
    get:
      tags: [z, a]
      summary: '   '
      operationId: ' getThing '
      parameters:
        - {name: id, in: path, required: true, example: 'a b/c'}
        - {name: major, in: path, required: true, example: 2}
        - {name: unused, in: path, required: true, example: 9}
        - {name: Content-Type, in: header, example: x}
        - {name: authorization, in: header, example: x}
      responses: {'200': {description: ok}}
  /b:
    get:
      tags: [b]
      responses: {'200': {description: ok}}
)";
    const auto doc = document(text);
    Collection collection = OpenAPICollectionBuilder(doc).build(std::nullopt);
    EXPECT_EQ(collection.name, "Imported API");
    EXPECT_TRUE(collection.variables.empty());   // a relative server gives no baseUrl value
    // The operation is filed under z, its first tag, although only its second tag is declared.
    // Undeclared z follows the declared b, and a gets no folder because no request is filed there.
    // The blank summary gives way to the trimmed operation id.
    EXPECT_EQ(itemNames(collection.items), "b [GET /b], z [getThing]");
    const Request& request = *collection.items[1].children->at(0).request;
    // Traced by segment: {id} becomes :id, and the literal :raw has its colon encoded so that it
    // isn't taken for a variable. {} becomes an empty segment, hence the two slashes. In
    // v{major}.{minor}, major is 2 and minor has no parameter, leaving "v2.". The unclosed {open
    // stays as written.
    EXPECT_EQ(request.url.raw, "{{baseUrl}}/things/:id/%3Araw//v2./{open");
    // The parameter called unused doesn't occur in the path and therefore gets no variable.
    EXPECT_EQ(rowsText(request.url.pathVariables), "id=a%20b%2Fc");
    // Header parameters named Content-Type or Authorization are dropped whatever their letter
    // case.
    EXPECT_TRUE(request.headers.empty());
    // A name passed to build wins over the title and is trimmed as well.
    EXPECT_EQ(OpenAPICollectionBuilder(doc).build(std::string("  Given  ")).name, "Given");

    // The first tag that has requests and its last description; folders keep the declared order.
    const auto tagged = document("openapi: 3.0.3\ninfo: {title: T, version: '1'}\ntags: [{name: b}, {name: a, description: first},"
                                 " {name: a, description: second}]\npaths:\n  /x:\n    get:\n      tags: [a, b]\n"
                                 "      responses: {'200': {description: ok}}\n  /y:\n    get:\n      tags: [b]\n"
                                 "      responses: {'200': {description: ok}}\n");
    collection = OpenAPICollectionBuilder(tagged).build(std::nullopt);
    // The path filed under a comes first in the document, yet b leads because it is declared
    // first. Declaring a twice still gives one folder.
    EXPECT_EQ(itemNames(collection.items), "b [GET /y], a [GET /x]");
    EXPECT_EQ(collection.items[1].description, "second");

    // A summary written as a sentence names the request without its full stop; a summary of
    // dots alone gives way to the operation id.
    const auto sentences = document("openapi: 3.0.3\ninfo: {title: T, version: '1'}\npaths:\n  /pet:\n    post:\n"
                                    "      summary: 'Add a new pet to the store.'\n      responses: {'200': {description: ok}}\n"
                                    "    put:\n      summary: 'Update a pet... '\n      responses: {'200': {description: ok}}\n"
                                    "    get:\n      summary: ' . '\n      operationId: findPet\n"
                                    "      responses: {'200': {description: ok}}\n");
    collection = OpenAPICollectionBuilder(sentences).build(std::nullopt);
    EXPECT_EQ(itemNames(collection.items), "Add a new pet to the store, Update a pet, findPet");
}

// This is a test of lines and not of YAML, so a match says just that the OpenAPI reader should try
// the text; two of the matching rows aren't complete documents. The key must open its line, may be
// quoted, is case-sensitive and needs a colon, which may follow a space. Both kinds of line end
// count.
TEST(OpenAPICollectionBuilder, LooksLikeOpenAPI)
{
    struct Row {
        std::string_view text;
        bool matches;
    };
    const Row rows[] = {
        {"openapi: 3.1.0", true},
        {"'swagger' : '2.0'", true},
        {"\"openapi\":\"3.0.0\"", true},
        {"info:\n  x: 1\nopenapi:\t3.0.0", true},
        {"info: 1\r\nswagger: 2", true},
        {"info: 1\n  openapi: 3.0.0", false},   // indented on a later line
        {"Openapi: 3", false},
        {"openapi 3", false},
        {"x openapi: 3", false},
        {"swagger", false},
        {"", false},
    };
    for (const auto& [text, matches] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(OpenAPICollectionBuilder::looksLikeOpenAPI(text), matches);
    }
}

// The JSON bodies made from samples must be requests the document itself accepts.
TEST(OpenAPICollectionBuilder, SampleBodiesPassTheRequestChecker)
{
    for (const std::string file : {"import/shop.yaml", "v31/api.json", "swagger/api.json"}) {
        SCOPED_TRACE(file);
        const auto doc = OpenAPIDocument::read(openAPIFixtures + file);
        const Collection collection = OpenAPICollectionBuilder(doc).build(std::nullopt);
        std::vector<const Item*> requests;
        // A std::function, because the lambda has to call itself by name. The pointers it gathers
        // point into collection, which must stay alive and unchanged while they are used.
        std::function<void(const std::vector<Item>&)> walk = [&](const std::vector<Item>& items) {
            for (const auto& item : items)
                item.children ? walk(*item.children) : requests.push_back(&item);
        };
        walk(collection.items);
        // Requests and operations are paired by index below. Equal counts are necessary but not
        // enough: the folders of a fixture must also leave its operations in document order, or a
        // body would be checked against another operation.
        ASSERT_EQ(requests.size(), doc.operations.size());
        int checked = 0;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const Request& request = *requests[i]->request;
            if (request.body.mode != RequestBody::Mode::raw || request.body.language != RequestBody::Language::json
                || request.body.raw.empty())
                continue;
            Davazure::OpenAPIRequest sent;
            // Added by hand, since the builder leaves the plain JSON type out of the header rows
            // and the checker would otherwise see a body without a type.
            sent.headers.push_back({"Content-Type", "application/json"});
            for (const auto& header : request.headers)
                if (header.isEnabled)
                    sent.headers.push_back({header.key, header.value});
            sent.body.assign(request.body.raw.begin(), request.body.raw.end());
            std::vector<std::string> bodyViolations;
            // Neither path nor query is filled in on the request being checked, so violations
            // outside the body say nothing about the sample and are passed over.
            for (const auto& violation : Davazure::RequestChecker::check(sent, doc.operations[i], doc, 20))
                if (violation.location == Davazure::OpenAPIViolation::Location::body)
                    bodyViolations.push_back(violation.description());
            // The streamed message is evaluated only when the expectation fails, so front() isn't
            // called on an empty list.
            EXPECT_TRUE(bodyViolations.empty()) << requests[i]->name << ": " << bodyViolations.front() << "\n" << request.body.raw;
            ++checked;
        }
        // Requests without a JSON body are skipped above. This keeps a fixture from passing
        // without a single body having been checked.
        EXPECT_GT(checked, 0);
    }
}
