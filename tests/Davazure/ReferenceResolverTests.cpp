/*
 * Turns "$ref" texts into places and follows chains of them to their end, first over hand-built
 * files and then over whole documents read from text. A place is a file number with a JSON
 * pointer, and the index that maps paths to file numbers has to agree with the order of the file
 * list. Following takes a value together with the place it stands at, and gives the value and
 * place at the end, or nothing and an issue kept in the resolver. Issues add up over the calls on
 * one resolver, so the order of calls in a test decides the order of the expected texts.
 */
#include <Davazure/JSONReader.h>
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/ReferenceResolver.h>
#include <tests/Davazure/IssueTexts.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Davazure;
namespace fs = std::filesystem;

namespace {

// Two files standing at /specs/api.json and /specs/other.json, without touching the disk.
struct Files {
    std::vector<OpenAPIFile> files{
        {"/specs/api.json", JSONReader::parse(R"({"definitions":{"Pet":{"type":"object"},"My Pet":{"a":1},"a/b":2},
            "chain":{"A":{"$ref":"#/chain/B"},"B":{"$ref":"#/chain/C"},"C":{"type":"string"},"T":{"$ref":"#/chain/Text"},"Text":"just text"},
            "loop":{"A":{"$ref":"#/loop/B"},"B":{"$ref":"#/loop/A"},"Self":{"$ref":"#/loop/Self"}},
            "beside":{"$ref":"#/definitions/Pet","description":"dropped"},
            "numeric":{"$ref":5}})")},
        {"/specs/other.json", JSONReader::parse(R"({"x":{"$ref":"api.json#/definitions/Pet"}})")},
    };
    // The numbers are positions in the list above; the tests pass the same 0 and 1 as the file a
    // reference stands in.
    OpenAPIFileIndex index{{"/specs/api.json", 0}, {"/specs/other.json", 1}};
};

} // namespace

TEST(ReferenceResolver, Targets)
{
    const Files f;
    // A reference that starts with "#" stays in file "from", and a relative path is taken against
    // that file's folder. An empty place means the reference leads to no file that was read, or to
    // no pointer.
    struct Row { const char* reference; std::int64_t from; std::optional<OpenAPIPlace> place; };
    // From file 1, "api.json#/definitions/My%20Pet" becomes /specs/api.json, which is file 0, and
    // its fragment is percent-decoded, so the pointer holds a real space. No fragment and an empty
    // one both give the pointer "", the whole file.
    const Row rows[] = {
        {"#/definitions/Pet", 0, OpenAPIPlace{0, "/definitions/Pet"}},
        {"other.json", 0, OpenAPIPlace{1, ""}},
        {"other.json#", 0, OpenAPIPlace{1, ""}},
        {"./other.json#/x", 0, OpenAPIPlace{1, "/x"}},
        {"api.json#/definitions/My%20Pet", 1, OpenAPIPlace{0, "/definitions/My Pet"}},
        {"#Pet", 0, std::nullopt},                        // named anchors can't be followed
        {"unread.json#/x", 0, std::nullopt},              // a file the read never reached
        {"https://example.com/api.json#/x", 0, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reference);
        EXPECT_EQ(ReferenceResolver::target(row.reference, row.from, f.files, f.index), row.place);
    }
}

TEST(ReferenceResolver, Follow)
{
    const Files f;
    ReferenceResolver resolver(f.files, f.index);
    const auto& root = f.files[0].value;
    // Returns a copy, and dereferences without a check, so it must be given only pointers that
    // exist in file 0.
    const auto at = [&](const char* pointer) { return *root.valueAtPointer(pointer); };

    // A refers to B and B to C. C has no "$ref", so the walk ends there and the place is C's, not
    // that of the first hop.
    auto chain = resolver.follow(at("/chain/A"), 0, "/chain/A");
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->place, (OpenAPIPlace{0, "/chain/C"}));
    // The end of a chain may be any JSON value; here it is a bare string.
    auto text = resolver.follow(at("/chain/T"), 0, "/chain/T");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->value.jsonText(false), "\"just text\"");
    // Members beside "$ref" are not merged in: the description is gone and only Pet's own content
    // comes back.
    auto beside = resolver.follow(at("/beside"), 0, "/beside");
    EXPECT_EQ(beside->value.jsonText(false), R"({"type":"object"})");
    // A "$ref" that is a number is no reference, so the value is its own end and keeps the place
    // it was given.
    auto numeric = resolver.follow(at("/numeric"), 0, "/numeric");
    EXPECT_EQ(numeric->place, (OpenAPIPlace{0, "/numeric"}));   // its own target
    auto across = resolver.follow(*f.files[1].value.value("x"), 1, "/x");
    EXPECT_EQ(across->place, (OpenAPIPlace{0, "/definitions/Pet"}));
    // Has to stand before the failing walks below, which leave their issues in this same resolver.
    EXPECT_TRUE(resolver.issues().empty());

    // From A the walk reaches B, whose reference leads back to A. The issue therefore names B, the
    // place whose reference closes the loop, and not the start.
    EXPECT_FALSE(resolver.follow(at("/loop/A"), 0, "/loop/A"));
    EXPECT_FALSE(resolver.follow(at("/loop/Self"), 0, "/loop/Self"));
    // This value stands in neither file. The place handed to the resolver is only where the issue
    // is reported, and the file number tells which file "#" means.
    const auto missing = JSONReader::parse(R"({"$ref":"#/definitions/None"})");
    EXPECT_FALSE(resolver.follow(missing, 0, "/m"));
    EXPECT_FALSE(resolver.follow(missing, 0, "/m"));   // the same place twice: one issue
    const auto named = JSONReader::parse(R"({"$ref":"#Pet"})");
    // With file number 1 the issue text starts with other.json.
    EXPECT_FALSE(resolver.follow(named, 1, "/n"));
    std::vector<std::string> texts;
    for (const auto& issue : resolver.issues())
        texts.push_back(issue.description());
    // Five failed walks leave four issues, in the order they were first found.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "api.json#/loop/B: the reference #/loop/A leads round in a loop",
                         "api.json#/loop/Self: the reference #/loop/Self leads round in a loop",
                         "api.json#/m: the reference #/definitions/None points to nothing",
                         "other.json#/n: the reference #Pet can't be followed",
                     }));
}

// A finished document keeps the issues its reading found. Resolving over it later answers a
// dangling reference with nothing and leaves that list as it was.
TEST(ReferenceResolver, OverADocumentNeverAddsIssues)
{
    const auto document = OpenAPIDocument::read(R"({"openapi":"3.1.0","components":{"schemas":{"A":{"$ref":"#/nope"},"B":{"type":"integer"}}}})",
                                                 std::nullopt);
    const auto& schemas = *document.rootValue().valueAtPointer("/components/schemas");
    EXPECT_FALSE(ReferenceResolver::resolve(document, *schemas.value("A"), 0, "/components/schemas/A"));
    EXPECT_FALSE(ReferenceResolver::resolveSchema(document, OpenAPISchema{*schemas.value("A"), {0, "/components/schemas/A"}}));
    // The reference is made up here and "/x" doesn't exist in the document; file number 0 is
    // enough to find the schema B.
    const auto b = ReferenceResolver::resolveSchema(document, OpenAPISchema{JSONReader::parse(R"({"$ref":"#/components/schemas/B"})"), {0, "/x"}});
    ASSERT_TRUE(b);
    EXPECT_EQ(b->place, (OpenAPIPlace{0, "/components/schemas/B"}));
    EXPECT_TRUE(document.issues.empty());
    EXPECT_EQ(document.target("#/components/schemas/B", 0), (OpenAPIPlace{0, "/components/schemas/B"}));
}

TEST(ReferenceResolver, EachChainIsWalkedOnce)
{
    // After the first walk the chain is changed under the resolver: a second reference into
    // it ends where the first did, as it takes the end already found instead of walking again.
    std::vector<OpenAPIFile> files{
        {"/specs/api.json", JSONReader::parse(R"({"p":{"A":{"$ref":"#/p/B"},"B":{"$ref":"#/p/C"},"C":{"in":"query","name":"q"},
            "T":{"$ref":"#/loop/A"}},"loop":{"A":{"$ref":"#/loop/B"},"B":{"$ref":"#/loop/A"}}})")},
    };
    const OpenAPIFileIndex index{{"/specs/api.json", 0}};
    ReferenceResolver resolver(files, index);
    const auto head = JSONReader::parse(R"({"$ref":"#/p/A"})");
    // In a JSON pointer "~1" stands for a slash, so this is the first parameter of GET on the path
    // /a.
    const auto first = resolver.follow(head, 0, "/paths/~1a/get/parameters/0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->place, (OpenAPIPlace{0, "/p/C"}));
    // A new walk would now go from A to B to /nowhere, fail and record an issue.
    files[0].value = JSONReader::parse(R"({"p":{"A":{"$ref":"#/p/B"},"B":{"$ref":"#/nowhere"}}})");
    // The second reference stands at another place than the first, so the end that was found must
    // be remembered for the chain itself and not for the place that asked.
    const auto second = resolver.follow(head, 0, "/paths/~1b/get/parameters/0");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->place, (OpenAPIPlace{0, "/p/C"}));
    EXPECT_TRUE(resolver.issues().empty());
}

// T leads to A and U to T, while A and B refer to each other. Walks from U, T or A close at B with
// the reference #/A; only the walk from B closes at A with #/B. A resolver that remembers ends
// must still tell these two apart.
TEST(ReferenceResolver, LoopsAreReportedWhereEachWalkClosesThem)
{
    const std::vector<OpenAPIFile> files{
        {"/specs/api.json", JSONReader::parse(R"({"T":{"$ref":"#/A"},"U":{"$ref":"#/T"},"A":{"$ref":"#/B"},"B":{"$ref":"#/A"}})")},
    };
    const OpenAPIFileIndex index{{"/specs/api.json", 0}};
    const auto& root = files[0].value;
    const auto at = [&](const char* pointer) { return *root.valueAtPointer(pointer); };
    // The same answers in any order of walks, and from a fresh resolver.
    const std::vector<std::vector<const char*>> orders{{"/U", "/T", "/A", "/B"}, {"/B", "/A", "/T", "/U"}, {"/T", "/B", "/U", "/A"}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.front());
        // The shared resolver remembers earlier walks, while a fresh one for each pointer shows
        // what a single walk reports.
        ReferenceResolver shared(files, index);
        std::vector<OpenAPIIssue> expected;
        for (const char* pointer : order) {
            SCOPED_TRACE(pointer);
            ReferenceResolver fresh(files, index);
            EXPECT_FALSE(shared.follow(at(pointer), 0, pointer));
            EXPECT_FALSE(fresh.follow(at(pointer), 0, pointer));
            // Stops the test here if there is no issue, as the lines below take the first one.
            ASSERT_EQ(fresh.issues().size(), 1u);
            // An issue met again isn't added twice. In the first order /U, /T and /A all give the
            // issue at B, so the list stays at one entry until /B adds the issue at A.
            if (std::find(expected.begin(), expected.end(), fresh.issues().front()) == expected.end())
                expected.push_back(fresh.issues().front());
            EXPECT_EQ(shared.issues(), expected);
        }
    }
    ReferenceResolver resolver(files, index);
    resolver.follow(at("/U"), 0, "/U");
    resolver.follow(at("/B"), 0, "/B");
    std::vector<std::string> texts;
    for (const auto& issue : resolver.issues())
        texts.push_back(issue.description());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "api.json#/B: the reference #/A leads round in a loop",
                         "api.json#/A: the reference #/B leads round in a loop",
                     }));
}

// The chain has 3000 links and 3000 operations start at its head. Walking it anew for each would
// take nine million steps; remembering the end keeps the work near the number of links.
TEST(ReferenceResolver, LongChainsFromManyOperations)
{
    // Every operation names the head of one long chain of parameters.
    constexpr int length = 3000;
    std::string text = R"({"openapi":"3.0.3","info":{"title":"t","version":"1"},"paths":{)";
    for (int i = 0; i < length; ++i)
        text += (i ? "," : "") + std::string(R"("/p)") + std::to_string(i)
              + R"(":{"get":{"parameters":[{"$ref":"#/components/parameters/p0"}],"responses":{}}})";
    text += R"(},"components":{"parameters":{)";
    // Each parameter refers to the next, so p2999 names p3000, which the line after the loop adds
    // as the real parameter.
    for (int i = 0; i < length; ++i)
        text += (i ? "," : "") + std::string(R"("p)") + std::to_string(i) + R"(":{"$ref":"#/components/parameters/p)"
              + std::to_string(i + 1) + R"("})";
    text += R"(,"p)" + std::to_string(length) + R"(":{"name":"q","in":"query"}}}})";
    const auto document = OpenAPIDocument::read(text, std::nullopt);
    ASSERT_EQ(document.operations.size(), std::size_t(length));
    for (const auto& operation : document.operations) {
        ASSERT_EQ(operation.parameters.size(), 1u);
        EXPECT_EQ(operation.parameters[0].name, "q");
    }
    EXPECT_TRUE(document.issues.empty());
}

TEST(ReferenceResolver, SchemaIDsNameTheirSchemas)
{
    // A 3.1 document refers to its schemas by their "$id", which looks like a path outside the folder.
    const std::string document = R"({"openapi":"VERSION","info":{"title":"Pets","version":"1"},
        "paths":{"/pets":{"get":{"responses":{"200":{"description":"ok","content":{"application/json":{
            "schema":{"$ref":"/api/v31/components/schemas/petdetails"}}}}}},
                     "post":{"requestBody":{"content":{"application/json":{
            "schema":{"$ref":"https://example.com/schemas/owner#/properties/name"}}}},"responses":{}}}},
        "components":{"schemas":{
            "PetDetails":{"$id":"/api/v31/components/schemas/petdetails","type":"object",
                          "properties":{"$id":{"type":"string"},"name":{"type":"string"}}},
            "Owner":{"$id":"https://example.com/schemas/owner#","type":"object","properties":{"name":{"type":"integer"}}}}}})";
    // Only the first "VERSION" is replaced, the value of "openapi". The path given to the reader
    // makes /specs the folder that relative and absolute references are judged against.
    auto withVersion = [&](std::string_view version) {
        std::string text = document;
        text.replace(text.find("VERSION"), 7, version);
        return OpenAPIDocument::read(text, fs::path("/specs/api.json"));
    };
    const auto v31 = withVersion("3.1.0");
    EXPECT_EQ(DavazureTest::issueTexts(v31), std::vector<std::string>{});
    ASSERT_EQ(v31.operations.size(), 2u);
    // The two operations are told apart by method, so the test doesn't depend on their order in
    // the list.
    const auto& get = v31.operations[0].method == "GET" ? v31.operations[0] : v31.operations[1];
    const auto& post = v31.operations[0].method == "GET" ? v31.operations[1] : v31.operations[0];
    const auto pet = ReferenceResolver::resolveSchema(v31, *get.responses.at(0).content.at(0).schema);
    ASSERT_TRUE(pet);
    EXPECT_EQ(pet->place, (OpenAPIPlace{0, "/components/schemas/PetDetails"}));
    // Owner's "$id" ends in an empty fragment, "#", and still matches the reference's part before
    // "#". The rest, /properties/name, is appended to Owner's own place.
    const auto name = ReferenceResolver::resolveSchema(v31, *post.requestBody->content.at(0).schema);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->place, (OpenAPIPlace{0, "/components/schemas/Owner/properties/name"}));
    // A property named "$id" declares nothing.
    EXPECT_FALSE(v31.schemaIDs.contains("string"));
    EXPECT_EQ(v31.target("/api/v31/components/schemas/petdetails#/properties/name", 0),
              (OpenAPIPlace{0, "/components/schemas/PetDetails/properties/name"}));

    // In 3.0 "$id" is no keyword: the reference stays a path outside the folder.
    const auto v30 = withVersion("3.0.3");
    EXPECT_TRUE(v30.schemaIDs.empty());
    const auto issues = DavazureTest::issueTexts(v30);
    // Guards the call of front() below. Only the first issue is compared, the one from the GET
    // response.
    ASSERT_FALSE(issues.empty());
    EXPECT_EQ(issues.front(), "api.json#/paths/~1pets/get/responses/200/content/application~1json/schema: refers to "
                              "/api/v31/components/schemas/petdetails, outside the folder references may read");
}
