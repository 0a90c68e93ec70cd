/*
 * Checks the texts that errors, issues and places give of themselves, how an issue list treats
 * repeats, what makes two schemas equal, and how status and version texts are read. Inputs mostly
 * stand in rows beside their expected results, so a new case is usually a new row. The tests share
 * no state and can run in any order.
 */
#include <Davazure/JSONReader.h>
#include <Davazure/OpenAPIDocument.h>

#include <gtest/gtest.h>

using namespace Davazure;

TEST(OpenAPIError, Texts)
{
    using K = OpenAPIError::Kind;
    struct Row { OpenAPIError error; const char* text; };
    // The path is cut to its last part, so /a/petstore.yaml shows as petstore.yaml; without a path
    // the text says "The document".
    const Row rows[] = {
        {{K::syntax, std::nullopt, std::nullopt, std::nullopt, "isn't valid JSON: x"}, "The document: isn't valid JSON: x"},
        {{K::syntax, "/a/petstore.yaml", 12, 3, "isn't valid YAML: y"}, "petstore.yaml, line 12, column 3: isn't valid YAML: y"},
        {{K::syntax, "/a/p.json", 4, std::nullopt, "m"}, "p.json, line 4: m"},   // a line alone
        {{K::syntax, "/a/p.json", std::nullopt, 9, "m"}, "p.json: m"},           // a column without a line isn't shown
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.error.description(), row.text);
}

TEST(OpenAPIIssue, TextsAndList)
{
    // Without a file the text says "document", and an empty pointer still leaves its # behind.
    EXPECT_EQ((OpenAPIIssue{std::nullopt, "/servers/0", "m"}).description(), "document#/servers/0: m");
    EXPECT_EQ((OpenAPIIssue{"/x/openapi.yaml", "", "m"}).description(), "openapi.yaml#: m");

    OpenAPIIssueList list;
    // add returns whether the issue was new. A repeat isn't stored, so four adds leave three items
    // in the order they came.
    EXPECT_TRUE(list.add({"/x/a.yaml", "/p", "m"}));
    EXPECT_FALSE(list.add({"/x/a.yaml", "/p", "m"}));   // recorded by another part of the read: still equal
    EXPECT_TRUE(list.add({"/x/a.yaml", "/q", "m"}));
    EXPECT_TRUE(list.add({std::nullopt, "/p", "m"}));     // an absent file differs from a present one
    ASSERT_EQ(list.items().size(), 3u);
    EXPECT_EQ(list.items()[1].pointer, "/q");
}

TEST(OpenAPIModel, PlacesStatusCodesAndDialects)
{
    // File 0 goes unnamed, other files are named by number, and the pointer keeps its ~1 escapes.
    EXPECT_EQ((OpenAPIPlace{0, "/paths/~1pets/get"}).description(), "#/paths/~1pets/get");
    EXPECT_EQ((OpenAPIPlace{2, "/paths/~1pets/get"}).description(), "#/paths/~1pets/get in file 2");
    EXPECT_EQ((OpenAPIPlace{0, ""}).description(), "#");

    // Member order counts in a schema's value, and so does the file of its place.
    const auto ab = JSONReader::parse(R"({"a":1,"b":2})");
    const auto ba = JSONReader::parse(R"({"b":2,"a":1})");
    EXPECT_EQ((OpenAPISchema{ab, {0, "/s"}}), (OpenAPISchema{ab, {0, "/s"}}));
    EXPECT_NE((OpenAPISchema{ab, {0, "/s"}}), (OpenAPISchema{ab, {1, "/s"}}));
    EXPECT_NE((OpenAPISchema{ab, {0, "/s"}}), (OpenAPISchema{ba, {0, "/s"}}));

    struct Status { const char* text; std::optional<std::int64_t> code; };
    // One sign and then digits must fill the whole text. 12345678901234567890 is past 64 bits and
    // gives nothing, while the lowest 64-bit number still fits.
    const Status statuses[] = {{"200", 200}, {"+200", 200}, {"-1", -1}, {"default", std::nullopt}, {"2XX", std::nullopt},
                               {"", std::nullopt}, {"+", std::nullopt}, {" 200", std::nullopt},
                               {"12345678901234567890", std::nullopt}, {"+-1", std::nullopt}, {"--1", std::nullopt},
                               {"1 ", std::nullopt}, {"-9223372036854775808", INT64_MIN}};
    for (const auto& [text, code] : statuses) {
        OpenAPIResponse response;
        response.status = text;
        EXPECT_EQ(response.statusCode(), code) << text;
    }

    struct Dialect { const char* version; OpenAPISchemaDialect dialect; };
    // Version 2.0 goes with the 3.0 dialect, and 3.2.0 with that of 3.1.
    const Dialect dialects[] = {{"2.0", OpenAPISchemaDialect::openAPI30}, {"3.0", OpenAPISchemaDialect::openAPI30},
                                {"3.0.4", OpenAPISchemaDialect::openAPI30}, {"3.1", OpenAPISchemaDialect::jsonSchema2020},
                                {"3.1.1", OpenAPISchemaDialect::jsonSchema2020}, {"3.2.0", OpenAPISchemaDialect::jsonSchema2020}};
    for (const auto& [version, dialect] : dialects) {
        OpenAPIDocument document;
        document.version = version;
        EXPECT_EQ(document.schemaDialect(), dialect) << version;
    }
}
