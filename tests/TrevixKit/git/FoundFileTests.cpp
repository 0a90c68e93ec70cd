/*
 * Checks how collections, environments and globals are recognised in a repository, JSON files by
 * their content and v3 YAML files by their path. Two table tests cover these rules without a
 * repository. A sandbox repository then runs the whole search, where both sorts of finds meet in
 * one list ordered by path and get their names, along with its limits on size and links. The last
 * test turns to commits and counts those that leave the chosen files alone.
 */
#include "GitSandbox.h"

#include <TrevixKit/git/FoundFile.h>
#include <TrevixKit/git/GitRepository.h>
#include <TrevixKit/storage/RepoFiles.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using KtTest::GitSandbox;
using KelvorPlatform::CancelToken;
using FoundKind = FoundFile::Kind;
namespace fs = std::filesystem;

namespace {

const std::string collectionJSON = R"({"info":{"name":"Shop API","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},"item":[]})";
// Has to end with its closing brace: the size test puts its padding right before the last
// character.
const std::string environmentJSON = R"({"name":"Staging","values":[{"key":"a","value":"1"}]})";

} // namespace

TEST(RepoFiles, JSONKinds)
{
    using JSONKind = RepoFiles::JSONKind;
    // The views point at string literals and at the constants of this file, which outlive the
    // table.
    struct Row { std::string_view data; JSONKind kind; };
    // An empty values list is enough for an environment, but an entry in it needs a key. The scope
    // "globals" rules a file out, while a scope that is no string, such as 1, is ignored. An info
    // object alone does not make a collection: the schema "v1" is refused.
    const Row rows[] = {
        {collectionJSON, JSONKind::collection},
        {environmentJSON, JSONKind::environment},
        {R"({"values":[]})", JSONKind::environment},
        {R"({"values":[{"key":"a"}],"_postman_variable_scope":"globals"})", JSONKind::neither},
        {R"({"values":[{"key":"a"}],"_postman_variable_scope":1})", JSONKind::environment},
        {R"({"values":[{"value":"a"}]})", JSONKind::neither},
        {R"({"info":{"schema":"v1"}})", JSONKind::neither},
        {"[1]", JSONKind::neither},
        {"{", JSONKind::neither},
    };
    for (const auto& [data, kind] : rows)
        EXPECT_EQ(RepoFiles::isCollectionOrEnvironment(data), kind) << data;
}

TEST(FoundFile, V3Candidates)
{
    const std::vector<std::string> paths = {
        "postman/collections/Shop/.resources/definition.yaml",
        "api/postman/collections/Orders/list/get.request.yaml",   // the prefix before the marker is kept
        "notpostman/collections/X/a.request.yaml",                // the marker does not follow a "/"
        "postman/collections/Empty/.resources/other.yaml",        // resources only, no definition
        "postman/environments/Dev.environment.yaml",
        "postman/environments/deeper/Dev.environment.yaml",
        "postman/environments/plain.yaml",
        "postman/globals/workspace.globals.yaml",
        "postman/globals/other.yaml",
    };
    // Names stay empty because only paths are looked at here. A collection is reduced to its
    // folder, the result is ordered by path and not by input, and an environment file has to lie
    // directly in its folder with the full .environment.yaml ending.
    const std::vector<FoundFile> expected = {
        {"api/postman/collections/Orders", FoundKind::collection, ""},
        {"postman/collections/Shop", FoundKind::collection, ""},
        {"postman/environments/Dev.environment.yaml", FoundKind::environment, ""},
        {"postman/globals/workspace.globals.yaml", FoundKind::globals, ""},
    };
    EXPECT_EQ(FoundFile::v3Candidates(paths), expected);
}

TEST(FoundFile, SearchOfARepository)
{
    GitSandbox sandbox;
    const auto work = sandbox.makeRepository("work");
    GitSandbox::write(work / "b.json", collectionJSON);
    GitSandbox::write(work / "a.json", environmentJSON);
    GitSandbox::write(work / "unnamed.json", R"({"info":{"schema":"x/collection/v2.1.0/"}})");
    GitSandbox::write(work / "other.json", R"({"x":1})");
    GitSandbox::write(work / "empty.json", "");
    GitSandbox::write(work / "postman/collections/Shop/.resources/definition.yaml", "name: Shop Definition\n");
    // No definition file here, so the row is named after the folder, while Shop takes the name
    // written in its definition.
    GitSandbox::write(work / "postman/collections/Bare/get.request.yaml", "url: x\n");
    GitSandbox::write(work / "src/main.c", "int main;");
    sandbox.commitAll(work, "files");
    const auto repository = *GitRepository::open(work, sandbox.tool(), CancelToken());

    EXPECT_EQ(repository.trackedFiles(CancelToken()).front(), "a.json");
    const std::vector<FoundFile> expected = {
        {"a.json", FoundKind::environment, "Staging"},
        {"b.json", FoundKind::collection, "Shop API"},
        {"unnamed.json", FoundKind::collection, "unnamed"},   // no "name": the file name without extension
        {"postman/collections/Bare", FoundKind::collection, "Bare"},
        {"postman/collections/Shop", FoundKind::collection, "Shop Definition"},
    };
    // other.json, empty.json and src/main.c give no row; an empty file is passed over without an
    // error.
    EXPECT_EQ(repository.findFiles(CancelToken()), expected);

    // The size bounds of the search: exactly 10 MiB is read, one byte more is not.
    std::string big = environmentJSON;
    // The count is worked out before the insert, so size plus padding comes to exactly
    // maxJSONBytes. The spaces go inside the object, which stays valid JSON.
    big.insert(big.size() - 1, std::string(FoundFile::maxJSONBytes - big.size(), ' '));
    GitSandbox::write(work / "big.json", big);
    GitSandbox::write(work / "bigger.json", big + " ");
    // The paths are handed in directly, so the two files need no commit to be read.
    EXPECT_EQ(repository.jsonFiles({"big.json", "bigger.json"}).size(), 1u);

    // A chosen path is always recognised.
    EXPECT_EQ(FoundFile::recognised("other.json", work), (FoundFile {"other.json", FoundKind::collection, "other"}));
    // No such file exists here, so the kind comes from the path alone: a .yml ending, even in
    // capitals, gives an environment. other.json does exist but matches no kind, and falls back to
    // a collection named after the file.
    EXPECT_EQ(FoundFile::recognised("envs/Dev.YML", work).kind, FoundKind::environment);
    EXPECT_EQ(FoundFile::recognised("x/postman/globals/workspace.globals.yaml", work).kind, FoundKind::globals);

    // A linked JSON file is not read through the link.
    fs::create_symlink(work / "b.json", work / "link.json");
    EXPECT_TRUE(repository.jsonFiles({"link.json"}).empty());
}

// Two commits touch api and two touch src, with the src ones in the middle.
TEST(FoundFile, CommitsOutsideTheSpace)
{
    GitSandbox sandbox;
    const auto work = sandbox.makeRepository("work");
    GitSandbox::write(work / "api/a.json", "1");
    sandbox.commitAll(work, "space 1");
    GitSandbox::write(work / "src/x.c", "1");
    sandbox.commitAll(work, "code 1");
    GitSandbox::write(work / "src/x.c", "2");
    sandbox.commitAll(work, "code 2");
    GitSandbox::write(work / "api/a.json", "2");
    sandbox.commitAll(work, "space 2");
    auto repository = *GitRepository::open(work, sandbox.tool(), CancelToken());
    EXPECT_EQ(repository.codeCommits(std::nullopt, CancelToken()), 0);   // no chosen files: no git run
    // Limits the repository object to api. From here on the src commits count as code commits, and
    // the log leaves them out.
    repository.files = std::vector<std::string> {"api"};
    EXPECT_EQ(repository.codeCommits(std::nullopt, CancelToken()), 2);
    const auto shown = repository.log(100, "HEAD", CancelToken());
    ASSERT_EQ(shown.size(), 2u);
    // The range is the whole history: four commits less the two shown leaves 2.
    EXPECT_EQ(repository.commitsNotShown(shown, CancelToken()), 2);   // the oldest shown is the first commit
    // The parent of "space 2" is "code 2", so the range holds one commit, and that one is shown: 1
    // - 1 = 0.
    EXPECT_EQ(repository.commitsNotShown({shown.front()}, CancelToken()), 0);   // its parent..HEAD holds only itself
    // An empty list has no oldest commit to start a range from, and the answer is 0.
    EXPECT_EQ(repository.commitsNotShown({}, CancelToken()), 0);
}
