/*
 * Covers the reading side of environment YAML: text and path go in, and a named list of rows with
 * a normalized type comes out. read throws on a text that isn't an environment, while jsonData
 * gives an empty optional for the same text and otherwise a form for comparing two files. The
 * tests use fixtures from the source tree and short inline texts.
 */
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/v3/EnvironmentV3.h>
#include <platform/Files.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace TrevixKit;

namespace {

const std::filesystem::path space = std::filesystem::path(KT_SOURCE_DIR) / "tests/fixtures/v3/space";

std::string fixture(std::string_view path)
{
    return KelvorPlatform::readFile(space / path, 1 << 20);
}

} // namespace

TEST(V3Environments, ReadsEnvironmentAndGlobalsFiles)
{
    constexpr std::string_view path = "postman/environments/Staging.environment.yaml";
    const auto staging = EnvironmentV3::read(fixture(path), path);
    EXPECT_EQ(staging.name, "Staging");
    // The id is made from the path alone: the same bytes read as Moved.environment.yaml get
    // another one further down, and a second read of this path gives the same.
    EXPECT_EQ(staging.id, SpaceLayout::stableID("file:postman/environments/Staging.environment.yaml"));
    EXPECT_EQ(staging.scope, "environment");
    // Stops the test on a wrong count, since the lines after it index up to values[3].
    ASSERT_EQ(staging.values.size(), 4u);   // the null item gives no row
    EXPECT_EQ(staging.values[0].type, "default");
    EXPECT_EQ(staging.values[1].type, "secret");
    EXPECT_EQ(staging.values[1].value, "s3cret");
    EXPECT_FALSE(staging.values[2].isEnabled);
    EXPECT_EQ(staging.values[2].type, "default");
    EXPECT_EQ(staging.values[3].key, "bare");
    EXPECT_TRUE(staging.values[3].isEnabled);
    EXPECT_EQ(EnvironmentV3::read(fixture(path), path).id, staging.id);
    EXPECT_NE(EnvironmentV3::read(fixture(path), "postman/environments/Moved.environment.yaml").id, staging.id);

    constexpr std::string_view globalsPath = "postman/globals/workspace.globals.yaml";
    const auto globals = EnvironmentV3::readGlobals(fixture(globalsPath), globalsPath);
    EXPECT_EQ(globals.name, "Globals");
    EXPECT_EQ(globals.id, "globals");
    EXPECT_EQ(globals.scope, "globals");
    EXPECT_EQ(globals.values.at(0).value, "eu");

    EXPECT_EQ(EnvironmentV3::read("name: Prod\nvalues: []\n", path).name, "Prod");
    EXPECT_TRUE(EnvironmentV3::read("values: []\n", path).values.empty());
    // secret: true and type: secret both end up as the type secret, and text is folded into
    // default.
    const auto types = EnvironmentV3::read("values:\n  - key: a\n    secret: true\n  - key: b\n    type: text\n", path);
    EXPECT_EQ(types.values[0].type, "secret");
    EXPECT_EQ(types.values[1].type, "default");
}

TEST(V3Environments, FilesThatAreNotEnvironmentsFail)
{
    // One way to fail per text: no values key, values as a map, a list at the root, no document,
    // an unclosed list, a byte that isn't UTF-8, and two documents.
    const std::string_view bad[] = {"name: x\n", "values:\n  a: 1\n", "- a\n", "", "values: [\n", "values: \xff\n", "a: 1\n---\nb: 2\n"};
    for (auto bytes : bad) {
        SCOPED_TRACE(std::string(bytes));
        EXPECT_THROW(EnvironmentV3::read(bytes, "E.environment.yaml"), EnvironmentV3::FormatError);
        EXPECT_EQ(EnvironmentV3::jsonData(std::string(bytes), "E.environment.yaml"), std::nullopt);
    }
    EXPECT_EQ(EnvironmentV3::jsonData(std::nullopt, "E.environment.yaml"), std::nullopt);
}

TEST(V3Environments, ComparableFormIgnoresWhatDoesNotCount)
{
    // The pair differs in path, comment, key order, an empty description, a spelled-out default
    // type, the way s is marked secret and the secret's value. None of these may show in the
    // result, or equal environments would be reported as different.
    const auto one = EnvironmentV3::jsonData(std::string("name: E\nvalues:\n  - key: a\n    value: '1'\n    description: ''\n  - key: s\n    value: one\n    secret: true\n"),
                                             "x/E.environment.yaml");
    const auto two = EnvironmentV3::jsonData(std::string("# reordered\nvalues:\n  - value: '1'\n    key: a\n    type: default\n  - type: secret\n    key: s\n    value: two\nname: E\n"),
                                             "y/E.environment.yaml");
    ASSERT_TRUE(one);
    EXPECT_EQ(one, two);
    EXPECT_EQ(one->back(), '\n');
    EXPECT_EQ(one->find("\"one\""), std::string::npos);   // secret values never appear

    const auto changed = EnvironmentV3::jsonData(std::string("name: E\nvalues:\n  - key: a\n    value: '2'\n"), "x/E.environment.yaml");
    EXPECT_NE(one, changed);

    // The writing tests compare rows through this function, so a type of text, an empty
    // description or src can't cause a mismatch there.
    auto rows = EnvironmentV3::normalizedRows({KeyValue("k", "v", std::string(), true, std::string("text"), std::string("src"))});
    EXPECT_EQ(rows[0].type, std::nullopt);
    EXPECT_EQ(rows[0].description, std::nullopt);
    EXPECT_EQ(rows[0].src, std::nullopt);
}

TEST(V3Environments, EnvironmentPaths)
{
    struct Row { std::string_view path; bool expected; };
    // The .environment.yaml ending counts in either folder, but the row with a capital E shows
    // that its case matters.
    const Row rows[] = {
        {"postman/environments/Dev.environment.yaml", true},
        {"anywhere/Dev.environment.yaml", true},
        {"postman/globals/workspace.globals.yaml", true},
        {"team/postman/globals/workspace.globals.yaml", true},
        {"postman/globals/other.yaml", false},
        {"postman/environments/Dev.Environment.yaml", false},
    };
    for (const auto& [path, expected] : rows)
        EXPECT_EQ(EnvironmentV3::isEnvironmentPath(path), expected) << path;
}
