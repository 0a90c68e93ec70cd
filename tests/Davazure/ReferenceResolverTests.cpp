#include <Davazure/JSONReader.h>
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/ReferenceResolver.h>

#include <gtest/gtest.h>

using namespace Davazure;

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
    OpenAPIFileIndex index{{"/specs/api.json", 0}, {"/specs/other.json", 1}};
};

} // namespace

TEST(ReferenceResolver, Targets)
{
    const Files f;
    struct Row { const char* reference; std::int64_t from; std::optional<OpenAPIPlace> place; };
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
    const auto at = [&](const char* pointer) { return *root.valueAtPointer(pointer); };

    auto chain = resolver.follow(at("/chain/A"), 0, "/chain/A");
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->place, (OpenAPIPlace{0, "/chain/C"}));
    auto text = resolver.follow(at("/chain/T"), 0, "/chain/T");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->value.jsonText(false), "\"just text\"");
    auto beside = resolver.follow(at("/beside"), 0, "/beside");
    EXPECT_EQ(beside->value.jsonText(false), R"({"type":"object"})");
    auto numeric = resolver.follow(at("/numeric"), 0, "/numeric");
    EXPECT_EQ(numeric->place, (OpenAPIPlace{0, "/numeric"}));   // its own target
    auto across = resolver.follow(*f.files[1].value.value("x"), 1, "/x");
    EXPECT_EQ(across->place, (OpenAPIPlace{0, "/definitions/Pet"}));
    EXPECT_TRUE(resolver.issues().empty());

    EXPECT_FALSE(resolver.follow(at("/loop/A"), 0, "/loop/A"));
    EXPECT_FALSE(resolver.follow(at("/loop/Self"), 0, "/loop/Self"));
    const auto missing = JSONReader::parse(R"({"$ref":"#/definitions/None"})");
    EXPECT_FALSE(resolver.follow(missing, 0, "/m"));
    EXPECT_FALSE(resolver.follow(missing, 0, "/m"));   // the same place twice: one issue
    const auto named = JSONReader::parse(R"({"$ref":"#Pet"})");
    EXPECT_FALSE(resolver.follow(named, 1, "/n"));
    std::vector<std::string> texts;
    for (const auto& issue : resolver.issues())
        texts.push_back(issue.description());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "api.json#/loop/B: the reference #/loop/A leads round in a loop",
                         "api.json#/loop/Self: the reference #/loop/Self leads round in a loop",
                         "api.json#/m: the reference #/definitions/None points to nothing",
                         "other.json#/n: the reference #Pet can't be followed",
                     }));
}

TEST(ReferenceResolver, OverADocumentNeverAddsIssues)
{
    const auto document = OpenAPIDocument::read(R"({"openapi":"3.1.0","components":{"schemas":{"A":{"$ref":"#/nope"},"B":{"type":"integer"}}}})",
                                                 std::nullopt);
    const auto& schemas = *document.rootValue().valueAtPointer("/components/schemas");
    EXPECT_FALSE(ReferenceResolver::resolve(document, *schemas.value("A"), 0, "/components/schemas/A"));
    EXPECT_FALSE(ReferenceResolver::resolveSchema(document, OpenAPISchema{*schemas.value("A"), {0, "/components/schemas/A"}}));
    const auto b = ReferenceResolver::resolveSchema(document, OpenAPISchema{JSONReader::parse(R"({"$ref":"#/components/schemas/B"})"), {0, "/x"}});
    ASSERT_TRUE(b);
    EXPECT_EQ(b->place, (OpenAPIPlace{0, "/components/schemas/B"}));
    EXPECT_TRUE(document.issues.empty());
    EXPECT_EQ(document.target("#/components/schemas/B", 0), (OpenAPIPlace{0, "/components/schemas/B"}));
}
