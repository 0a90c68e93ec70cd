// Whole documents read from the hand-written fixtures: every version, JSON and YAML, split over
// several files, with cycles, missing targets and limits.
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/ReferenceResolver.h>
#include <tests/Davazure/IssueTexts.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Davazure;
using DavazureTest::issueTexts;
namespace fs = std::filesystem;

namespace {

// KT_SOURCE_DIR has to be a string literal set by the build, which frees the tests from the
// working directory. An empty name gives the fixtures folder itself, used below as a base for
// relative names and as an allowed folder.
fs::path fixture(std::string_view name)
{
    return fs::path(KT_SOURCE_DIR) / "tests/fixtures/openapi" / name;
}

// Keeps the order of document.operations, so a comparison checks order and number as well as
// names.
std::vector<std::string> methodsAndPaths(const OpenAPIDocument& document)
{
    std::vector<std::string> list;
    for (const auto& operation : document.operations)
        list.push_back(operation.method + " " + operation.path);
    return list;
}

// An index in this list is the file number in an OpenAPIPlace. The names are made relative by path
// text alone, without touching the disk, and each file must have a url, as it is dereferenced
// unchecked.
std::vector<std::string> fileNames(const OpenAPIDocument& document)
{
    std::vector<std::string> names;
    for (const auto& file : document.files)
        names.push_back(file.url->lexically_relative(fixture("")).string());
    return names;
}

// The result refers into the document, which must outlive it: don't pass a temporary. Method and
// path must match exactly, case included. A missing operation throws, which fails the test with
// its name instead of reading past the end.
const OpenAPIOperation& operationNamed(const OpenAPIDocument& document, std::string_view method, std::string_view path)
{
    const auto found = std::find_if(document.operations.begin(), document.operations.end(),
                                    [&](const OpenAPIOperation& o) { return o.method == method && o.path == path; });
    if (found == document.operations.end())
        throw std::runtime_error("no operation " + std::string(method) + " " + std::string(path));
    return *found;
}

} // namespace

TEST(OpenAPIFixtures, OpenAPI30InYAMLOverThreeFiles)
{
    const auto document = OpenAPIDocument::read(fixture("v30/petstore.yaml"));
    EXPECT_EQ(document.version, "3.0.3");
    EXPECT_EQ(document.schemaDialect(), OpenAPISchemaDialect::openAPI30);
    EXPECT_EQ(document.title, "Petstore");
    EXPECT_EQ(document.apiVersion, "1.50");   // a number's text as written
    // The file that was asked for comes first and has number 0; the places below rely on this
    // order, so {2, ...} means common.yaml.
    EXPECT_EQ(fileNames(document), (std::vector<std::string>{"v30/petstore.yaml", "v30/paths/pets.yaml", "v30/common.yaml"}));
    EXPECT_EQ(document.fileIndex.size(), 3u);

    ASSERT_EQ(document.servers.size(), 1u);
    EXPECT_EQ(document.servers[0].url, "https://{region}.example.com:{port}/v1/");
    // Variables in the address are filled in: {region} becomes eu and {port} becomes 8443, while
    // url keeps the template. The base path is taken without the closing slash, /v1 from /v1/.
    EXPECT_EQ(document.servers[0].resolvedURL, "https://eu.example.com:8443/v1/");
    EXPECT_EQ(document.servers[0].basePath, "/v1");
    EXPECT_EQ(document.servers[0].description, "Production");

    EXPECT_EQ(methodsAndPaths(document),
              (std::vector<std::string>{"POST /pets", "GET /pets", "GET /pets/{petId}", "DELETE /pets/{petId}"}));

    // A path item from another file: places in that file, path still the key under paths.
    const auto& addPet = operationNamed(document, "POST", "/pets");
    EXPECT_EQ(addPet.place, (OpenAPIPlace{1, "/pets/post"}));
    ASSERT_TRUE(addPet.requestBody);
    EXPECT_TRUE(addPet.requestBody->required);
    ASSERT_EQ(addPet.requestBody->content.size(), 1u);
    // The second part of a place is a JSON pointer, where a slash inside a key is written ~1:
    // application/json becomes application~1json. The schema is counted from file 1, where the
    // path item stands.
    EXPECT_EQ(addPet.requestBody->content[0].schema->place, (OpenAPIPlace{1, "/pets/post/requestBody/content/application~1json/schema"}));
    EXPECT_EQ(addPet.servers, document.servers);
    EXPECT_EQ(operationNamed(document, "GET", "/pets").servers, document.servers);   // an empty list inherits

    const auto& showPet = operationNamed(document, "GET", "/pets/{petId}");
    EXPECT_EQ(showPet.operationID, "showPet");
    EXPECT_EQ(showPet.tags, (std::vector<std::string>{"pets", "read"}));
    ASSERT_EQ(showPet.parameters.size(), 3u);
    EXPECT_EQ(showPet.parameters[0].name, "petId");
    EXPECT_TRUE(showPet.parameters[0].required);   // a path parameter is always required
    // A parameter reached through a reference has the place of its target in common.yaml, not that
    // of the $ref. The next one is written in the operation, so its place stays in file 0.
    EXPECT_EQ(showPet.parameters[0].place, (OpenAPIPlace{2, "/parameters/PetId"}));
    EXPECT_EQ(showPet.parameters[1].name, "verbose");   // the operation's, in the path-level position
    EXPECT_TRUE(showPet.parameters[1].required);
    EXPECT_EQ(showPet.parameters[1].place, (OpenAPIPlace{0, "/paths/~1pets~1{petId}/get/parameters/0"}));
    EXPECT_EQ(showPet.parameters[2].name, "X-Trace");
    ASSERT_EQ(showPet.security.size(), 1u);
    EXPECT_EQ(showPet.security[0].entries[0].scheme, "apiKey");

    ASSERT_EQ(showPet.responses.size(), 2u);
    const auto& ok = showPet.responses[0];
    EXPECT_EQ(ok.statusCode(), 200);
    ASSERT_EQ(ok.headers.size(), 1u);
    EXPECT_EQ(ok.headers[0].name, "X-Rate");
    EXPECT_TRUE(ok.headers[0].required);
    EXPECT_EQ(ok.headers[0].schema->place, (OpenAPIPlace{2, "/headers/Rate/schema"}));
    EXPECT_EQ(ok.headers[0].example->jsonText(false), "10");
    // A schema keeps its $ref unexpanded; following it reaches the other file.
    const auto& petSchema = *ok.content[0].schema;
    EXPECT_EQ(petSchema.value.jsonText(false), R"({"$ref":"common.yaml#/schemas/Pet"})");
    // The reference names another file, so the document is needed to find the target. The schema
    // held by the response is left as it was, and the resolved one carries its own place.
    const auto pet = ReferenceResolver::resolveSchema(document, petSchema);
    ASSERT_TRUE(pet);
    EXPECT_EQ(pet->place, (OpenAPIPlace{2, "/schemas/Pet"}));
    const auto& failure = showPet.responses[1];
    // The status comes from the key in the operation, though the response itself is in
    // common.yaml. A status that isn't a number has no code, so statusCode() is empty for default
    // and 200 above.
    EXPECT_EQ(failure.status, "default");
    EXPECT_FALSE(failure.statusCode());
    EXPECT_EQ(failure.place, (OpenAPIPlace{2, "/responses/Error"}));
    EXPECT_EQ(failure.content[0].type, "application/problem+json");

    EXPECT_TRUE(operationNamed(document, "DELETE", "/pets/{petId}").security.empty());

    ASSERT_EQ(document.securitySchemes.size(), 2u);
    EXPECT_EQ(document.securitySchemes[0].name, "apiKey");
    EXPECT_EQ(document.securitySchemes[0].location, "header");
    EXPECT_EQ(document.securitySchemes[0].parameterName, "X-Key");
    EXPECT_EQ(document.securitySchemes[1].scheme, "bearer");

    // Faulty entries don't stop the reading: they are missing from the lists checked above and
    // leave an issue each. Pointers count from 0, so servers/1 is the second server. The text
    // begins with the file's name without its folder.
    EXPECT_EQ(issueTexts(document), (std::vector<std::string>{
                                        "petstore.yaml#/servers/1: a server needs a «url»",
                                        "petstore.yaml#/components/securitySchemes/broken: a security scheme needs a «type»",
                                    }));
}

TEST(OpenAPIFixtures, OpenAPI31InJSONWithExamples)
{
    const auto document = OpenAPIDocument::read(fixture("v31/api.json"));
    EXPECT_EQ(document.schemaDialect(), OpenAPISchemaDialect::jsonSchema2020);
    // The webhook's missing file isn't in the list; it shows up only as an issue at the end of
    // this test.
    EXPECT_EQ(fileNames(document), (std::vector<std::string>{"v31/api.json", "v31/schemas.json"}));
    const auto& post = operationNamed(document, "POST", "/items");
    ASSERT_TRUE(post.requestBody);
    EXPECT_EQ(post.requestBody->description, "an item");
    // As with parameters, a request body reached through a reference has the place of its target
    // under components.
    EXPECT_EQ(post.requestBody->place, (OpenAPIPlace{0, "/components/requestBodies/Item"}));

    const auto& examples = post.responses.at(0).content.at(0).examples;
    ASSERT_EQ(examples.size(), 5u);
    struct Row { const char* name; const char* value; };
    // Row i is compared with example i, so the table must keep the document's order and have as
    // many rows as the size checked above. An object is followed as a reference only when $ref is
    // its sole member; with a note beside it, plain stays ordinary data.
    const Row rows[] = {
        {"first", R"({"id":1})"},
        {"chained", R"({"id":1})"},                                          // followed over two examples
        {"looping", R"({"$ref":"#/components/examples/Loop%20A"})"},        // a loop keeps the reference
        {"plain", R"({"$ref":"#/components/examples/First","note":"two members"})"},
        {"data", "null"},                                                    // dataValue wins, even null
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(examples[i].name, rows[i].name);
        // Tells a missing value from a present null: data has a value whose text is null. It must
        // stop the test, as the next line dereferences the value.
        ASSERT_TRUE(examples[i].value);
        EXPECT_EQ(examples[i].value->jsonText(false), rows[i].value);
    }
    EXPECT_EQ(examples[1].summary, "chain");

    // The reference spells the space as %20, as a URL fragment must, while the place of the issue
    // shows the key itself, Loop B.
    EXPECT_EQ(issueTexts(document), (std::vector<std::string>{
                                        "api.json#/webhooks/ping: refers to missing-webhook.json, which can't be read",
                                        "api.json#/components/examples/Loop B: the example's value "
                                        "#/components/examples/Loop%20A can't be followed",
                                    }));
}

TEST(OpenAPIFixtures, OpenAPI32MethodsAndItemSchemas)
{
    const auto document = OpenAPIDocument::read(fixture("v32/api.yaml"));
    EXPECT_EQ(document.version, "3.2.0");
    EXPECT_FALSE(document.apiVersion);
    // A method with a field of its own is given in capitals: the place below says query, the
    // method says QUERY. The lower-case purge keeps its spelling, so methods can't be compared as
    // if all were capitals.
    EXPECT_EQ(methodsAndPaths(document),
              (std::vector<std::string>{"QUERY /events", "POST /events", "COPY /events", "purge /events"}));
    const auto& media = document.operations[0].responses.at(0).content.at(0);
    EXPECT_EQ(media.type, "application/jsonl");
    ASSERT_TRUE(media.itemSchema);
    EXPECT_EQ(media.itemSchema->place, (OpenAPIPlace{0, "/paths/~1events/query/responses/200/content/application~1jsonl/itemSchema"}));
    // Operations under additionalOperations join the same list as the others, and the place keeps
    // that extra step.
    EXPECT_EQ(document.operations[2].place, (OpenAPIPlace{0, "/paths/~1events/additionalOperations/COPY"}));
    EXPECT_TRUE(document.issues.empty());
}

TEST(OpenAPIFixtures, Swagger20InJSON)
{
    const auto document = OpenAPIDocument::read(fixture("swagger/api.json"));
    EXPECT_EQ(document.version, "2.0");
    EXPECT_EQ(document.apiVersion, "1.10");
    EXPECT_EQ(fileNames(document), (std::vector<std::string>{"swagger/api.json", "swagger/definitions.yaml"}));
    // Swagger 2.0 has no server list: host, base path and schemes are put together into one server
    // for each scheme, here https and then http.
    ASSERT_EQ(document.servers.size(), 2u);
    EXPECT_EQ(document.servers[0].url, "https://api.example.com/v2");
    EXPECT_EQ(document.servers[1].url, "http://api.example.com/v2");
    EXPECT_EQ(document.servers[0].basePath, "/v2");

    const auto& list = operationNamed(document, "GET", "/pets");
    ASSERT_EQ(list.parameters.size(), 2u);
    EXPECT_EQ(list.parameters[0].name, "limit");   // the operation's limit, in the path-level place
    // In 2.0 the type and its limits stand on the parameter itself; they are gathered into a
    // schema, so callers find them where 3.x has them.
    EXPECT_EQ(list.parameters[0].schema->value.jsonText(false), R"({"type":"integer","maximum":50})");
    EXPECT_EQ(list.parameters[1].style, "form");
    EXPECT_EQ(list.parameters[1].explode, true);
    EXPECT_EQ(list.parameters[1].schema->value.jsonText(false), R"({"type":"array","items":{"type":"string"}})");
    EXPECT_EQ(list.servers, document.servers);
    const auto& pets = list.responses.at(0);
    ASSERT_EQ(pets.content.size(), 2u);
    EXPECT_EQ(pets.content[1].type, "application/xml");
    // A 2.0 response has one schema for all its media types. The content entry therefore points to
    // the response's own schema, with no media type in the pointer.
    EXPECT_EQ(pets.content[0].schema->place, (OpenAPIPlace{0, "/paths/~1pets/get/responses/200/schema"}));
    EXPECT_EQ(pets.headers.at(0).name, "x-next");
    EXPECT_EQ(pets.headers.at(0).schema->value.jsonText(false), R"({"type":"string"})");
    const auto& error = list.responses.at(1);
    EXPECT_EQ(error.place, (OpenAPIPlace{0, "/responses/Error"}));
    // The 2.0 type file, which is no JSON Schema type, is given as a binary string.
    EXPECT_EQ(error.content.at(0).schema->value.jsonText(false), R"({"type":"string","format":"binary"})");

    const auto& add = operationNamed(document, "POST", "/pets");
    ASSERT_TRUE(add.requestBody);
    const auto& form = *add.requestBody;
    EXPECT_TRUE(form.required);
    ASSERT_EQ(form.content.size(), 1u);
    EXPECT_EQ(form.content[0].type, "Multipart/Form-Data; boundary=x");
    // The form parameters become one object schema: each is a property, its description moves into
    // the property, and the names of the required ones are gathered in required. The file field
    // photo turns into a binary string here too.
    EXPECT_EQ(form.content[0].schema->value.jsonText(false),
              R"({"type":"object","properties":{"name":{"type":"string","description":"pet name"},)"
              R"("photo":{"type":"string","format":"binary"},"ids":{"type":"array","items":{"type":"integer"}}},"required":["name"]})");
    // Only the array needs to say how its values are written, so name and photo have no encoding.
    ASSERT_EQ(form.content[0].encoding.size(), 1u);
    EXPECT_EQ(form.content[0].encoding[0].property, "ids");
    EXPECT_EQ(form.content[0].encoding[0].style, "form");
    // The body is put together from several parameters and takes the place of the first one.
    EXPECT_EQ(form.place, (OpenAPIPlace{0, "/paths/~1pets/post/parameters/0"}));
    ASSERT_EQ(add.servers.size(), 1u);
    EXPECT_EQ(add.servers[0].url, "//api.example.com/v2");   // an empty schemes list
    const auto& created = add.responses.at(0).content;
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].type, "application/json");
    // The text is JSON, so a string example keeps its quotes. Content doesn't depend on a schema:
    // the entry before it has none and is still listed.
    EXPECT_EQ(created[1].example->jsonText(false), "\"ok\"");
    EXPECT_FALSE(created[0].schema);

    // A nullable mark beside a $ref reaches the followed schema, brought to the 3.x form.
    const auto& update = operationNamed(document, "PUT", "/pets");
    EXPECT_TRUE(update.security.empty());
    const auto& bodySchema = *update.requestBody->content.at(0).schema;
    EXPECT_EQ(bodySchema.value.jsonText(false), R"({"$ref":"definitions.yaml#/Pet","nullable":true})");
    const auto pet = ReferenceResolver::resolveSchema(document, bodySchema);
    ASSERT_TRUE(pet);
    EXPECT_EQ(pet->place, (OpenAPIPlace{1, "/Pet"}));
    // The discriminator is an object, as in 3.x, and nullable comes from beside the $ref. Only the
    // top level is converted: the photo property inside still has type file and x-nullable, to be
    // converted when that schema is reached in its turn.
    EXPECT_EQ(pet->value.jsonText(false),
              R"({"type":"object","discriminator":{"propertyName":"kind"},"nullable":true,)"
              R"("properties":{"kind":{"type":"string"},"photo":{"type":"file","x-nullable":true}}})");

    ASSERT_EQ(document.securitySchemes.size(), 3u);
    // The 2.0 type basic becomes http with the scheme basic, the 3.x way to say it. The oauth2
    // scheme is sent in no named header or query field, so it has no location.
    EXPECT_EQ(document.securitySchemes[0].type, "http");
    EXPECT_EQ(document.securitySchemes[0].scheme, "basic");
    EXPECT_EQ(document.securitySchemes[1].parameterName, "api_key");
    EXPECT_EQ(document.securitySchemes[2].type, "oauth2");
    EXPECT_FALSE(document.securitySchemes[2].location);

    // A host with a scheme is reported but still used: the servers above have the bare
    // api.example.com. The parameter at index 2 clashes with the form begun at index 0, so the
    // form stays and the later one is dropped.
    EXPECT_EQ(issueTexts(document),
              (std::vector<std::string>{
                  "api.json#/host: «host» should be a name and a port, with no scheme",
                  "api.json#/paths/~1pets/post/parameters/2: body and formData parameters can't be used together: this one is left out",
                  "api.json#/securityDefinitions/broken: a security scheme needs a «type»",
              }));
}

TEST(OpenAPIFixtures, Swagger20InYAML)
{
    const auto document = OpenAPIDocument::read(fixture("swagger/api.yaml"));
    EXPECT_EQ(document.version, "2.0");   // written as a YAML number
    EXPECT_TRUE(document.servers.empty());
    const auto& ping = operationNamed(document, "GET", "/ping");
    ASSERT_TRUE(ping.requestBody);
    EXPECT_EQ(ping.requestBody->content.at(0).type, "application/json");
    EXPECT_EQ(ping.responses.at(0).status, "200");
    // The body parameter that comes first is kept as the request body checked above; the one at
    // index 1 is reported and dropped.
    EXPECT_EQ(issueTexts(document), (std::vector<std::string>{"api.yaml#/paths/~1ping/get/parameters/1: an operation has one body "
                                                              "parameter at most: this one is left out"}));
}

TEST(OpenAPIFixtures, CyclesAcrossFiles)
{
    const auto document = OpenAPIDocument::read(fixture("cycles/a.yaml"));
    EXPECT_EQ(methodsAndPaths(document), (std::vector<std::string>{"GET /fine"}));
    EXPECT_TRUE(document.operations[0].parameters.empty());
    // A loop ends in an issue, not in endless reading or an error. What can't be resolved is left
    // out: neither /loop nor /self gives an operation, and GET /fine stays without its parameter.
    // The first issue is placed in b.yaml, whose /loop points back to a.yaml.
    EXPECT_EQ(issueTexts(document), (std::vector<std::string>{
                                        "b.yaml#/paths/~1loop: the reference a.yaml#/paths/~1loop leads round in a loop",
                                        "a.yaml#/paths/~1self: the reference #/paths/~1self leads round in a loop",
                                        "a.yaml#/parameters/Forward: the reference b.yaml#/parameters/Back leads round in a loop",
                                    }));
}

TEST(OpenAPIFixtures, MissingTargets)
{
    const std::string at = "api.yaml#/paths/~1a/get/parameters/";
    const auto document = OpenAPIDocument::read(fixture("missing/api.yaml"));
    EXPECT_EQ(fileNames(document), (std::vector<std::string>{"missing/api.yaml", "missing/good.yaml"}));
    // A file that can't be used gives two issues: one when the files are gathered, one when the
    // parameter is resolved, as for indices 0, 2, 3 and 4. References 1 and 5 have only the second
    // kind, because their file was read and just the target is absent.
    EXPECT_EQ(issueTexts(document),
              (std::vector<std::string>{
                  at + "0: refers to nowhere.yaml, which can't be read",
                  at + "2: refers to ../outside.yaml, outside the folder references may read",
                  at + "3: refers to https://example.com/p.yaml, on the network: addresses are never fetched",
                  at + "4: refers to broken.yaml: broken.yaml, line 2, column 1: isn't valid YAML: did not find expected ',' or ']'",
                  at + "7: a parameter needs «name» and «in»",
                  at + "0: the reference nowhere.yaml#/P can't be followed",
                  at + "1: the reference #/components/parameters/Nope points to nothing",
                  at + "2: the reference ../outside.yaml#/P can't be followed",
                  at + "3: the reference https://example.com/p.yaml#/P can't be followed",
                  at + "4: the reference broken.yaml#/P can't be followed",
                  at + "5: the reference good.yaml#/Missing points to nothing",
              }));
    const auto& parameters = document.operations.at(0).parameters;
    // The parameters reported above are left out of the operation, which itself stays with the one
    // that could be resolved, from good.yaml.
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0].name, "p");
    EXPECT_EQ(parameters[0].place, (OpenAPIPlace{1, "/P"}));

    // With the parent folder allowed, the file outside is read.
    OpenAPIReadOptions wider;
    // By default ../outside.yaml is out of bounds for a document in missing/. The common parent
    // folder takes it in: it becomes the third file, and its parameter joins p.
    wider.allowedFolder = fixture("");
    const auto widened = OpenAPIDocument::read(fixture("missing/api.yaml"), wider);
    EXPECT_EQ(widened.operations.at(0).parameters.size(), 2u);
    EXPECT_EQ(widened.files.size(), 3u);
}

TEST(OpenAPIFixtures, Limits)
{
    // Sizes are taken from the disk, so the rows that depend on exact byte counts stay right when
    // a fixture is edited.
    const auto size = [](std::string_view name) { return static_cast<std::int64_t>(fs::file_size(fixture(name))); };
    struct Row { std::int64_t maxFiles, maxBytes; const char* failing; const char* message; };
    // Both limits are inclusive: 3 files pass with maxFiles 3, and the bytes of api.yaml and
    // one.yaml together still fit, so two.yaml is the one refused. The first document counts too:
    // 0 files, or one byte less than its size, already refuses api.yaml. No failing name means the
    // read must succeed; no message means only the kind and the file are checked.
    const Row rows[] = {
        {3, 268435456, nullptr, nullptr},
        {1, 268435456, "one.yaml", "one.yaml: the document and its references pass the limit of 1 files or 256 MB"},
        {2, 268435456, "two.yaml", "two.yaml: the document and its references pass the limit of 2 files or 256 MB"},
        {0, 268435456, "api.yaml", "api.yaml: the document and its references pass the limit of 0 files or 256 MB"},
        {2000, size("limits/api.yaml") + size("limits/one.yaml"), "two.yaml", nullptr},
        {2000, size("limits/api.yaml") - 1, "api.yaml", nullptr},
        {2000, 1500000, nullptr, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.maxFiles) + " files, " + std::to_string(row.maxBytes) + " bytes");
        OpenAPIReadOptions options;
        options.maxFiles = row.maxFiles;
        options.maxBytes = row.maxBytes;
        if (!row.failing) {
            EXPECT_EQ(OpenAPIDocument::read(fixture("limits/api.yaml"), options).files.size(), 3u);
            continue;
        }
        try {
            (void)OpenAPIDocument::read(fixture("limits/api.yaml"), options);
            ADD_FAILURE() << "read past the limit";
        } catch (const OpenAPIError& error) {
            // Unlike a missing or broken file, which leaves an issue, passing a limit throws and
            // gives no document. The error names the file that went over.
            EXPECT_EQ(error.kind, OpenAPIError::Kind::tooLarge);
            EXPECT_EQ(error.file->filename(), row.failing);
            if (row.message)
                EXPECT_EQ(error.description(), row.message);
        }
    }
    OpenAPIReadOptions small;
    // The message gives whole megabytes of 1048576 bytes, rounded down: 268435456 is 256 MB, and
    // 1500000, about 1.43, is 1 MB. The file limit of 1 is what stops the read, as these bytes
    // were enough for all three files above.
    small.maxBytes = 1500000;
    small.maxFiles = 1;
    try {
        (void)OpenAPIDocument::read(fixture("limits/api.yaml"), small);
        ADD_FAILURE();
    } catch (const OpenAPIError& error) {
        // message is the bare sentence, while description(), compared in the table above, puts the
        // file's name before it.
        EXPECT_EQ(error.message, "the document and its references pass the limit of 1 files or 1 MB");
    }
}
