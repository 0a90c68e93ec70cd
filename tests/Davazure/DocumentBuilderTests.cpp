// The OpenAPI 3.x reading of small inline documents (read from bytes, no address).
#include <Davazure/DocumentBuilder.h>
#include <Davazure/JSONReader.h>
#include <Davazure/OpenAPIDocument.h>
#include <tests/Davazure/IssueTexts.h>

#include <gtest/gtest.h>

using namespace Davazure;
using DavazureTest::issueTexts;

namespace {

// Reads with no address, which is why the issues below name their file as "document".
OpenAPIDocument read(std::string_view yaml)
{
    return OpenAPIDocument::read(yaml, std::nullopt);
}

} // namespace

TEST(DocumentBuilder, BasePaths)
{
    struct Row { const char* url; const char* base; };
    // The base is the URL's path without its host, query, fragment or closing slash. "v1" gains a
    // leading slash, and "/a#frag?x" gives "/a" because the fragment starts before the question
    // mark.
    const Row rows[] = {
        {"https://api.example.com:8443", ""},
        {"https://api.example.com/v1/", "/v1"},
        {"https://h/a/b?x=1#f", "/a/b"},
        {"//cdn.example.com/assets/", "/assets"},
        {"/", ""},
        {"v1", "/v1"},
        {"", ""},
        {"/a#frag?x", "/a"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DocumentBuilder::basePath(row.url), row.base) << row.url;
}

TEST(DocumentBuilder, ServersAndVariables)
{
    const auto document = read(R"(openapi: 3.1.0
servers:
  - url: 'https://{host}:{port}/{base}/{host}'
    variables:
      host: {default: example.com}
      port: {default: 8080}
      base: {enum: [a, b]}
      unused: {default: x}
  - {url: /relative/}
  - {url: 12}
  - {description: none}
paths:
  /a:
    servers: [{url: 'https://path.example.com'}]
    get: {servers: [], responses: {}}
    put: {servers: [{description: bad}], responses: {}}
  /b:
    get: {responses: {}}
)");
    // Of the four entries two stay: a number isn't taken as a «url», and neither is a missing one.
    ASSERT_EQ(document.servers.size(), 2u);
    EXPECT_EQ(document.servers[0].url, "https://{host}:{port}/{base}/{host}");
    // The numeric default 8080 is used as text. {base} has an enum but no default, so it becomes
    // nothing and leaves two slashes side by side. {host} is filled in at both of its places.
    EXPECT_EQ(document.servers[0].resolvedURL, "https://example.com:8080//example.com");
    // The doubled slash is kept in the base path too; it must not be mistaken for the start of a
    // host.
    EXPECT_EQ(document.servers[0].basePath, "//example.com");
    EXPECT_EQ(document.servers[1].basePath, "/relative");
    EXPECT_EQ(document.operations[0].servers.at(0).url, "https://path.example.com");   // empty list: the path item's
    EXPECT_TRUE(document.operations[1].servers.empty());   // every element failed: no servers, no inheritance
    // /b names no servers on the path or the operation, so the document's list is inherited whole.
    EXPECT_EQ(document.operations[2].servers, document.servers);
    // The numbers are positions in the list as written, not among the servers that were kept.
    EXPECT_EQ(issueTexts(document), (std::vector<std::string>{
                                        "document#/servers/2: a server needs a «url»",
                                        "document#/servers/3: a server needs a «url»",
                                        "document#/paths/~1a/put/servers/0: a server needs a «url»",
                                    }));
    // An empty list stays empty: no default server is made up for it.
    EXPECT_TRUE(read("openapi: 3.1.0\nservers: []\n").servers.empty());
}

TEST(DocumentBuilder, SecurityRequirements)
{
    const auto value = JSONReader::parse(R"([{}, 3, {"oauth": ["read", 1, "write"], "key": "x"}])");
    const auto requirements = DocumentBuilder::securityRequirements(&value);
    // The 3 is dropped without a trace, while the empty object counts as a requirement of its own.
    ASSERT_EQ(requirements.size(), 2u);
    EXPECT_TRUE(requirements[0].entries.empty());   // access without credentials
    ASSERT_EQ(requirements[1].entries.size(), 2u);
    // A scope that isn't text is left out and its neighbours stay.
    EXPECT_EQ(requirements[1].entries[0].scopes, (std::vector<std::string>{"read", "write"}));
    // "x" isn't a list of scopes, but the scheme is still required, so the entry remains with
    // none.
    EXPECT_TRUE(requirements[1].entries[1].scopes.empty());
    const auto text = JSONReader::parse("\"x\"");
    EXPECT_TRUE(DocumentBuilder::securityRequirements(&text).empty());
    EXPECT_TRUE(DocumentBuilder::securityRequirements(nullptr).empty());

    const auto document = read(R"(openapi: 3.0.0
security: [{key: []}]
paths:
  /a:
    get: {responses: {}}
    put: {security: [], responses: {}}
    post: {security: nope, responses: {}}
)");
    // The three operations show the three cases: no field inherits the document's requirement, an
    // empty list cancels it, and a value of the wrong kind gives none rather than falling back to
    // the inherited one.
    EXPECT_EQ(document.operations[0].security.size(), 1u);
    EXPECT_TRUE(document.operations[1].security.empty());
    EXPECT_TRUE(document.operations[2].security.empty());
}

TEST(DocumentBuilder, PathItemsAndOperations)
{
    const auto document = read(R"(openapi: 3.2.0
paths:
  /a~b/c:
    post: {responses: {}}
    x-ext: {responses: {}}
    get:
      tags: [a, 1, b]
      deprecated: 'true'
      responses:
        default: {description: d}
        x-skip: {description: s}
        2XX: {description: range}
    GET: {responses: {}}
    trace: {responses: {}}
    parameters: []
    additionalOperations:
      lock: {responses: {}}
  /not-an-item: [1]
  /bad-op: {get: 5}
  x-hidden: {get: {}}
)");
    // post, get, trace and lock. The upper-case GET, the x- keys and the parameters list aren't
    // operations, and none of them raises an issue.
    ASSERT_EQ(document.operations.size(), 4u);
    // Operations follow the order of the text, so post comes before get.
    EXPECT_EQ(document.operations[0].method, "POST");
    // In a JSON pointer "~" is written ~0 and "/" is written ~1, so the path /a~b/c becomes
    // ~1a~0b~1c.
    EXPECT_EQ(document.operations[0].place, (OpenAPIPlace{0, "/paths/~1a~0b~1c/post"}));
    const auto& get = document.operations[1];
    EXPECT_EQ(get.tags, (std::vector<std::string>{"a", "b"}));
    // The quoted 'true' is text, not a boolean, so it doesn't count.
    EXPECT_FALSE(get.deprecated);
    // x-skip is an extension, not a status. The other two keep their written order, with no
    // sorting of "default" to the end.
    ASSERT_EQ(get.responses.size(), 2u);
    EXPECT_EQ(get.responses[0].status, "default");
    EXPECT_EQ(get.responses[1].status, "2XX");
    EXPECT_EQ(document.operations[2].method, "TRACE");
    // A method from additionalOperations keeps its spelling, where the fixed ones are put in
    // capitals.
    EXPECT_EQ(document.operations[3].method, "lock");
    EXPECT_EQ(issueTexts(document), (std::vector<std::string>{
                                        "document#/paths/~1not-an-item: a path item should be an object",
                                        "document#/paths/~1bad-op/get: an operation should be an object",
                                    }));

    // paths missing: nothing; paths of another kind: one issue, the rest still read.
    const auto noPaths = read("openapi: 3.0.0\ninfo: {title: T, version: 2}\n");
    EXPECT_TRUE(noPaths.operations.empty());
    EXPECT_TRUE(noPaths.issues.empty());
    EXPECT_EQ(noPaths.title, "T");
    // The version is the YAML number 2, read as its text.
    EXPECT_EQ(noPaths.apiVersion, "2");
    const auto listPaths = read("openapi: 3.0.0\npaths: []\ncomponents: {securitySchemes: {k: {type: apiKey}}}\n");
    EXPECT_EQ(issueTexts(listPaths), (std::vector<std::string>{"document#/paths: «paths» should be an object"}));
    EXPECT_EQ(listPaths.securitySchemes.size(), 1u);
}

TEST(DocumentBuilder, Parameters)
{
    const auto document = read(R"(openapi: 3.1.0
paths:
  /p/{id}:
    parameters:
      - {name: id, in: path, required: false}
      - {name: limit, in: query}
    get:
      parameters:
        - {name: limit, in: query, required: true, style: form, explode: 'yes', example: 5}
        - {name: limit, in: header}
        - {in: query}
        - {name: odd, in: querry, schema: {$ref: '#/nowhere'}}
        - $ref: '#/components/parameters/Broken'
        - name: c
          in: query
          content: {application/json: {schema: {type: object}}}
          examples: {one: {value: 1}}
      responses: {}
components:
  parameters:
    Broken: {name: 7, in: query}
)");
    const auto& parameters = document.operations.at(0).parameters;
    // Two parameters from the path and six from the operation make eight. The operation's query
    // limit replaces the path's, and the nameless one and Broken are dropped, which leaves five.
    ASSERT_EQ(parameters.size(), 5u);
    EXPECT_EQ(parameters[0].name, "id");
    // The text says false, but a path parameter is required whatever it says.
    EXPECT_TRUE(parameters[0].required);
    EXPECT_EQ(parameters[1].location, "query");
    EXPECT_TRUE(parameters[1].required);   // the operation's limit in the path-level position
    EXPECT_EQ(parameters[1].style, "form");
    // The quoted 'yes' is text and reads as false, even beside the style "form".
    EXPECT_FALSE(parameters[1].explode);
    EXPECT_EQ(parameters[1].example->jsonText(false), "5");
    // Name and location together identify a parameter, so limit in the header doesn't replace
    // limit in the query.
    EXPECT_EQ(parameters[2].location, "header");
    EXPECT_EQ(parameters[3].location, "querry");   // any location stays
    EXPECT_EQ(parameters[3].schema->value.jsonText(false), R"({"$ref":"#/nowhere"})");   // schemas are not followed
    // The place keeps the index 3 from the written list, although the entry before it was dropped;
    // the next check has 5 for the same reason.
    EXPECT_EQ(parameters[3].place.pointer, "/paths/~1p~1{id}/get/parameters/3");
    EXPECT_EQ(parameters[4].content.at(0).schema->place.pointer, "/paths/~1p~1{id}/get/parameters/5/content/application~1json/schema");
    EXPECT_EQ(parameters[4].examples.at(0).value->jsonText(false), "1");
    // Broken is reported where the component stands, not at the reference to it in parameters/4.
    // Its name, 7, is a number and doesn't count as one.
    EXPECT_EQ(issueTexts(document), (std::vector<std::string>{
                                        "document#/paths/~1p~1{id}/get/parameters/2: a parameter needs «name» and «in»",
                                        "document#/components/parameters/Broken: a parameter needs «name» and «in»",
                                    }));
}

TEST(DocumentBuilder, BodiesResponsesAndMediaTypes)
{
    const auto document = read(R"(openapi: 3.0.0
paths:
  /a:
    post:
      requestBody: [1]
      responses:
        '200': text
        '201':
          description: made
          headers:
            X-A: {$ref: '#/components/headers/A'}
            x-b: 5
            Content-Type: {schema: {type: string}}
          content:
            'text/plain; charset=utf-8':
              schema: {$ref: '#/components/schemas/S'}
              example: hi
              encoding:
                a: text
                b: {contentType: image/png, style: form, explode: 'true'}
            application/xml: 5
        '202': {content: text}
components:
  headers:
    A: {required: true, schema: {type: integer}, example: 1}
)");
    const auto& post = document.operations.at(0);
    // A body of the wrong kind still leaves a request body, empty and not required, so the
    // operation is known to have one.
    ASSERT_TRUE(post.requestBody);
    EXPECT_TRUE(post.requestBody->content.empty());
    EXPECT_FALSE(post.requestBody->required);
    // All three statuses stay, including 200, whose value is plain text and so has no description.
    ASSERT_EQ(post.responses.size(), 3u);
    EXPECT_EQ(post.responses[0].place.pointer, "/paths/~1a/post/responses/200");
    EXPECT_FALSE(post.responses[0].description);
    const auto& made = post.responses[1];
    ASSERT_EQ(made.headers.size(), 3u);
    EXPECT_EQ(made.headers[0].name, "X-A");
    EXPECT_TRUE(made.headers[0].required);
    // A header read through a reference takes its places from the component, while its name, X-A,
    // comes from the place of use.
    EXPECT_EQ(made.headers[0].schema->place.pointer, "/components/headers/A/schema");
    EXPECT_EQ(made.headers[1].name, "x-b");
    // The value 5 gives a header with nothing but its name.
    EXPECT_FALSE(made.headers[1].schema);
    EXPECT_EQ(made.headers[2].name, "Content-Type");
    ASSERT_EQ(made.content.size(), 2u);
    const auto& text = made.content[0];
    EXPECT_EQ(text.type, "text/plain; charset=utf-8");
    EXPECT_EQ(text.schema->value.jsonText(false), R"({"$ref":"#/components/schemas/S"})");
    // Just the slash in the media type is escaped; the semicolon, space and equals sign stand as
    // they are.
    EXPECT_EQ(text.schema->place.pointer, "/paths/~1a/post/responses/201/content/text~1plain; charset=utf-8/schema");
    ASSERT_EQ(text.encoding.size(), 2u);
    EXPECT_FALSE(text.encoding[0].contentType);
    EXPECT_EQ(text.encoding[1].contentType, "image/png");
    // Again a quoted 'true', which is text and doesn't switch explode on.
    EXPECT_FALSE(text.encoding[1].explode);
    // The 5 under application/xml leaves a media type with no schema, in the same way as the
    // header above.
    EXPECT_FALSE(made.content[1].schema);
    EXPECT_TRUE(post.responses[2].content.empty());
    // The wrong kinds above are all read as empty values without an issue, unlike a server without
    // a «url» or a parameter without a name.
    EXPECT_TRUE(document.issues.empty());
}

TEST(DocumentBuilder, ReferenceIssuesComeLast)
{
    const auto document = read(R"(openapi: 3.0.0
paths:
  /a:
    get:
      parameters:
        - $ref: '#/components/parameters/Missing'
        - $ref: '#/components/parameters/Missing'
        - {in: query}
      responses:
        '200': {$ref: '#Named'}
  /b: {$ref: '#/paths/~1a', description: ignored beside the reference}
components:
  securitySchemes:
    s: {$ref: '#/components/securitySchemes/s'}
    n: {type: 5}
)");
    // The two groups keep their own order, paths before components. The same missing target is
    // reported twice because two places refer to it. "#Named" isn't a pointer, and s refers to
    // itself, so each gets its own sentence.
    EXPECT_EQ(issueTexts(document),
              (std::vector<std::string>{
                  "document#/paths/~1a/get/parameters/2: a parameter needs «name» and «in»",
                  "document#/components/securitySchemes/n: a security scheme needs a «type»",
                  "document#/paths/~1a/get/parameters/0: the reference #/components/parameters/Missing points to nothing",
                  "document#/paths/~1a/get/parameters/1: the reference #/components/parameters/Missing points to nothing",
                  "document#/paths/~1a/get/responses/200: the reference #Named can't be followed",
                  "document#/components/securitySchemes/s: the reference #/components/securitySchemes/s leads round in a loop",
              }));
    // /b reads /a's operation, with /a's places; the first reading's issues aren't repeated.
    ASSERT_EQ(document.operations.size(), 2u);
    EXPECT_EQ(document.operations[1].path, "/b");
    // The path is the one that was asked for, /b, but the place is where the operation is written.
    EXPECT_EQ(document.operations[1].place.pointer, "/paths/~1a/get");
}

TEST(DocumentBuilder, RepeatedReferencesShareOneValue)
{
    // Many uses of one component hold its value once, not one copy per use.
    std::string yaml = "openapi: 3.1.0\ncomponents:\n  parameters:\n    Big: {name: big, in: query, schema: {type: object, "
                       "properties: {a: {type: string}, b: {type: integer}}}}\npaths:\n";
    for (int i = 0; i < 50; ++i)
        yaml += "  /p" + std::to_string(i) + ": {get: {parameters: [{$ref: '#/components/parameters/Big'}], responses: {}}}\n";
    const auto document = read(yaml);
    ASSERT_EQ(document.operations.size(), 50u);
    // The first operation's schema stands for the rest; the component is looked up by pointer in
    // the root value, independently of the parameters.
    const auto& first = document.operations.front().parameters.at(0).schema->value;
    const auto& component = *document.rootValue().valueAtPointer("/components/parameters/Big/schema");
    // Equality would also hold for 50 separate copies, so the storage itself is compared.
    for (const auto& operation : document.operations)
        EXPECT_TRUE(operation.parameters.at(0).schema->value.sharesStorageWith(component));
    EXPECT_TRUE(first.sharesStorageWith(component));
}
