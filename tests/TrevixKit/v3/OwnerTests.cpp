/*
 * Checks how a path inside a collection is traced to the collection, folder or request it belongs
 * to, and how request files are recognised by content and name. `Owner` reads a path one way and
 * `filePath` gives the owner's main file the other way. The remaining tests cover the helpers that
 * compare two request files, name a request from its bytes and find its path among candidates.
 */
#include "V3Support.h"

#include <TrevixKit/v3/CollectionV3.h>

#include <unordered_set>

using namespace TrevixKit;
using CollectionV3::Owner;
using V3Test::yaml;

TEST(V3Owners, OwnerOfAPath)
{
    struct Row { std::string_view path; Owner owner; };
    // The first `.resources` segment decides. A `definition.yaml` right below it belongs to the
    // folder above, and anything inside `<stem>.resources` belongs to `<stem>.request.yaml` beside
    // it. So `a/.resources/b.resources/x/.resources/definition.yaml` is owned by
    // `a/b.request.yaml`, not by a folder `x`. The `<stem>.resources` folder itself, with nothing
    // after it, has no owner.
    const Row rows[] = {
        {".resources/definition.yaml", Owner::collection()},
        {"/.resources/definition.yaml", Owner::collection()},
        {"Users/.resources/definition.yaml", Owner::folder("Users/")},
        {"Users/Admin/.resources/definition.yaml", Owner::folder("Users/Admin/")},
        {"Users/Get user.request.yaml", Owner::request("Users/Get user.request.yaml")},
        {"Users/.resources/Get user.resources/messages/Hello.message.yaml", Owner::request("Users/Get user.request.yaml")},
        {"Users/.resources/Get user.resources/messages", Owner::request("Users/Get user.request.yaml")},
        {".resources/Ping.resources/examples/ok.yaml", Owner::request("Ping.request.yaml")},
        {"a/.resources/b.resources/x/.resources/definition.yaml", Owner::request("a/b.request.yaml")},
        {"Users/.resources/Get user.resources", Owner::other()},
        {"Users/.resources/notes.txt", Owner::other()},
        {"Users/.resources", Owner::other()},
        {"Users/.resources/misc/a.yaml", Owner::other()},
        {".resources/.resources/x/y", Owner::other()},
        {"README.md", Owner::other()},
        {"notes.request.yaml.bak", Owner::other()},
        {".request.yaml", Owner::request(".request.yaml")},
    };
    for (const auto& [path, owner] : rows) {
        SCOPED_TRACE(std::string(path));
        EXPECT_EQ(Owner(path), owner);
    }

    EXPECT_EQ(Owner::folder("Users/").filePath(), "Users/.resources/definition.yaml");
    EXPECT_EQ(Owner::collection().filePath(), ".resources/definition.yaml");
    EXPECT_EQ(Owner::request("Get user.request.yaml").filePath(), "Get user.request.yaml");
    EXPECT_EQ(Owner::other().filePath(), std::nullopt);
    // A request file and a file in its resources folder give equal owners, so three entries leave
    // two. Hashing has to agree with equality for this to hold.
    std::unordered_set<Owner> set = {Owner("a.request.yaml"), Owner(".resources/a.resources/m"), Owner::folder("a/")};
    EXPECT_EQ(set.size(), 2u);
}

TEST(V3Owners, ItemFiles)
{
    struct Row { std::string_view path; bool expected; };
    // A `.request.yaml` ending doesn't count below `.resources`, and `definition.yaml` counts only
    // directly inside it.
    const Row rows[] = {
        {"definition.yaml", false},
        {".resources/definition.yaml", true},
        {"a//.resources/definition.yaml", true},
        {".resources/x.request.yaml", false},
        {"a/.resources/x.request.yaml", false},
        {"a/x.request.yaml", true},
        {"a/.resources/x.resources/m.message.yaml", false},
    };
    for (const auto& [path, expected] : rows)
        EXPECT_EQ(CollectionV3::isItemFile(path), expected) << path;
}

TEST(V3Owners, SameRequestAndNames)
{
    // The method is compared without regard to case, and a missing `$kind` means `http-request`.
    EXPECT_TRUE(CollectionV3::sameRequest(yaml("method: get\nurl: https://h/a\n"), yaml("$kind: http-request\nmethod: GET\nurl: https://h/a\n")));
    EXPECT_FALSE(CollectionV3::sameRequest(yaml("url: https://h/a?x=1\n"), yaml("url: https://h/a?x=2\n")));
    // Keys that don't describe the request are ignored, so two files with only such keys count as
    // the same.
    EXPECT_TRUE(CollectionV3::sameRequest(yaml("a: 1\n"), yaml("b: 2\n")));
    EXPECT_FALSE(CollectionV3::sameRequest(yaml("method: GET\n"), yaml("url: x\n")));
    EXPECT_FALSE(CollectionV3::sameRequest(yaml("$kind: graphql-request\n"), yaml("{}")));
    // Anything but a mapping is no request, so it doesn't even match itself.
    EXPECT_FALSE(CollectionV3::sameRequest(yaml("- a\n"), yaml("- a\n")));

    const Owner request = Owner::request("Users/Get user.request.yaml");
    // A null name falls back to the file's stem, while a quoted `'null'` is ordinary text. Empty
    // or unparsable bytes give no name. A folder falls back to its last segment, but the
    // collection has nothing to fall back to.
    EXPECT_EQ(CollectionV3::requestName("name: ~\n", request), "Get user");
    EXPECT_EQ(CollectionV3::requestName("name: 'null'\n", request), "null");
    EXPECT_EQ(CollectionV3::requestName("", request), std::nullopt);
    EXPECT_EQ(CollectionV3::requestName("name: [\n", request), std::nullopt);
    EXPECT_EQ(CollectionV3::requestName("order: 1\n", Owner::folder("Users/Admin/")), "Admin");
    EXPECT_EQ(CollectionV3::requestName("order: 1\n", Owner::collection()), std::nullopt);
    EXPECT_EQ(CollectionV3::requestName("name: Root\n", Owner::collection()), "Root");

    const std::vector<std::string> candidates = {"postman/collections/Shop/api/Other.request.yaml",
                                                 "postman/collections/Shop/api/get user-1.request.yaml"};
    // The name is turned into its file form before the search: `Get user/1` becomes `Get user-1`,
    // which matches the candidate despite the capital and the subfolder.
    EXPECT_EQ(CollectionV3::requestPath("name: Get user/1\n", candidates, "postman/collections/Shop"), candidates[1]);
    EXPECT_EQ(CollectionV3::requestPath("url: x\n", candidates, "postman/collections/Shop"), std::nullopt);
    // The collection path has to end at a segment boundary; `Sho` is a prefix of `Shop` only as
    // text.
    EXPECT_EQ(CollectionV3::requestPath("name: Get user/1\n", candidates, "postman/collections/Sho"), std::nullopt);
}
