/*
 * Feeds SpaceLayout::read() a map from path to text and checks what it makes of it, with no disk
 * involved. Directories under "collections" become collections and folders, and files under
 * "environments" become environments. What a file leaves out is filled in from its path: names
 * from file or directory names, ids from stableID(). A file that can't be used lands in `broken`,
 * and the paths a save must leave alone in `untouchable`, while the rest still loads.
 */
#include "WorkspaceFilesSupport.h"

#include <TrevixKit/storage/SpaceLayout.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using namespace TrevixKit::Testing;

TEST(SpaceLayoutRead, CollectionWithoutSettingsAndEmptyRequest)
{
    const auto result = SpaceLayout::read({{"collections/Orders/a.json", "{}"}});
    ASSERT_EQ(result.collections.size(), 1u);
    const Collection& collection = result.collections[0];
    EXPECT_EQ(collection.name, "Orders");
    // The id comes from the path the settings file would have, though no such file was given, so
    // it is the same at each read.
    EXPECT_EQ(collection.id, SpaceLayout::stableID("collections/Orders/_collection.json"));
    // The missing settings file has an entry in `rendered` as well, not just the files that were
    // read.
    EXPECT_TRUE(result.rendered.contains("collections/Orders/_collection.json"));
    ASSERT_EQ(collection.items.size(), 1u);
    EXPECT_EQ(collection.items[0].name, "a");
    EXPECT_EQ(collection.items[0].id, SpaceLayout::stableID("collections/Orders/a.json"));
    EXPECT_EQ(collection.items[0].request->method, "GET");
    EXPECT_EQ(result.paths.at(collection.id), "collections/Orders");
    EXPECT_EQ(result.paths.at(collection.items[0].id), "collections/Orders/a.json");
}

TEST(SpaceLayoutRead, BrokenSettingsTakeTheirFolderOut)
{
    // Valid JSON of the wrong kind, no JSON at all, and a file left by an unfinished merge. Only
    // the last counts as having conflict markers.
    for (const std::string settings : {"[1]", "not json", "<<<<<<< a\n>>>>>>> b\n"}) {
        SCOPED_TRACE(settings);
        const auto result = SpaceLayout::read({{"collections/A/_collection.json", settings},
                                               {"collections/A/x.json", "{}"},
                                               {"collections/A/F/_folder.json", "{}"}});
        EXPECT_TRUE(result.collections.empty());
        // One entry stands for the whole collection; its readable files aren't reported one by
        // one.
        ASSERT_EQ(result.broken.size(), 1u);
        EXPECT_EQ(result.broken[0].path, "collections/A");
        EXPECT_EQ(result.broken[0].name, "A");
        EXPECT_EQ(result.broken[0].kind, BrokenFile::Kind::collection);
        EXPECT_EQ(result.broken[0].hasConflictMarkers, settings.starts_with("<<<"));
        // Everything below the folder is untouchable along with it, even the sound x.json, since
        // none of it was loaded and a save could take it for deleted.
        EXPECT_EQ(result.untouchable, (std::set<std::string> {"collections/A", "collections/A/_collection.json",
                                                               "collections/A/x.json", "collections/A/F/_folder.json"}));
    }
}

TEST(SpaceLayoutRead, NamesIDsAndOrder)
{
    const auto result = SpaceLayout::read({
        {"collections/C/_collection.json", R"({"name": 42})"},
        {"collections/C/a.json", R"({"id": "same", "name": "A", "seq": 3000})"},
        {"collections/C/b.json", R"({"id": "same", "name": "B"})"},
        {"collections/C/c.json", R"({"name": "C", "seq": 1000})"},
        {"collections/C/Item 10.json", R"({"name": "Item 10"})"},
        {"collections/C/Item 2.json", R"({"name": "Item 2"})"},
        {"collections/C/_Folder.json", R"({"name": "Capital"})"},
        {"collections/C/Sub/Deeper/x.json", R"({"name": "X"})"},
        {"collections/C/bad.json", "{"},
        {"collections/loose.json", "{}"},
    });
    ASSERT_EQ(result.collections.size(), 1u);
    const Collection& collection = result.collections[0];
    EXPECT_EQ(collection.name, "42");
    EXPECT_EQ(collection.id, SpaceLayout::stableID("collections/C/_collection.json"));
    // Numbered items come first, C with 1000 before A with 3000, then the rest by name. "Item 2"
    // precedes "Item 10" because digits compare as a number. "_Folder.json" is an ordinary request
    // here, since its case differs from the settings file's.
    EXPECT_EQ(names(collection.items), (std::vector<std::string> {"C", "A", "B", "Capital", "Item 2", "Item 10", "Sub"}));
    EXPECT_EQ(collection.items[1].id, "same");
    // Of two files with the same id, a.json is read first and keeps it; b.json falls back to the
    // id of its path.
    EXPECT_EQ(collection.items[2].id, SpaceLayout::stableID("collections/C/b.json"));
    // A folder without settings is named after its directory.
    const Item& sub = collection.items.back();
    ASSERT_TRUE(sub.children);
    EXPECT_EQ(names(*sub.children), std::vector<std::string> {"Deeper"});
    // Order numbers are completed.
    for (const auto& item : collection.items)
        EXPECT_TRUE(item.seq);
    // Only bad.json is reported. The loose.json directly under "collections" gives neither a
    // collection nor a broken entry.
    ASSERT_EQ(result.broken.size(), 1u);
    EXPECT_EQ(result.broken[0].name, "bad");
    EXPECT_EQ(result.broken[0].parentID, collection.id);
    EXPECT_EQ(result.broken[0].collectionID, collection.id);
    EXPECT_TRUE(result.untouchable.contains("collections/C/bad.json"));
}

TEST(SpaceLayoutRead, Environments)
{
    const auto result = SpaceLayout::read({
        {"environments/b.json", R"({"name": "Beta", "values": [], "scope": "globals"})"},
        {"environments/a.json", R"({"name": "alpha", "values": []})"},
        {"environments/nested/x.json", R"({"name": "X", "values": []})"},
        {"environments/bad.json", R"({"name": "No values"})"},
    });
    ASSERT_EQ(result.environments.size(), 2u);
    // Case is ignored in sorting: by bytes, "Beta" would come before "alpha".
    EXPECT_EQ(result.environments[0].name, "alpha");
    // The file says "globals", but an environment read from a space has the scope "environment".
    EXPECT_EQ(result.environments[1].scope, "environment");
    EXPECT_EQ(result.environments[1].id, SpaceLayout::stableID("environments/b.json"));
    // An environment without "values" is broken, while the file in a nested directory is passed
    // over without an entry.
    ASSERT_EQ(result.broken.size(), 1u);
    EXPECT_EQ(result.broken[0].name, "bad");
    EXPECT_EQ(result.broken[0].kind, BrokenFile::Kind::environment);
    EXPECT_TRUE(result.rendered.contains("environments/a.json"));
}

TEST(SpaceLayoutRead, LargeFolderReadsAsOneByOne)
{
    // Enough requests in one folder that they are decoded on several threads: ids, broken rows
    // and order must still come out in reading order.
    SpaceLayout::FileMap files {{"collections/Big/_collection.json", R"({"id": "big"})"}};
    // Adding 1000 gives each name four digits, so the map's text order is also the order of the
    // indexes.
    auto path = [](int index) { return "collections/Big/r" + std::to_string(1000 + index) + ".json"; };
    for (int index = 0; index < 300; ++index) {
        // Hits 3, 10, 17 and so on up to 297: (297 - 3) / 7 + 1 = 43 broken files, which leaves
        // 257 items.
        if (index % 7 == 3)
            files[path(index)] = "{ broken";
        else
            files[path(index)] = R"({"id": ")" + std::string(index % 10 == 0 ? "shared" : "own-" + std::to_string(index))
                               + R"(", "name": "R)" + std::to_string(index) + R"(", "seq": )" + std::to_string(300 - index) + "}";
    }
    const auto result = SpaceLayout::read(files);
    ASSERT_EQ(result.collections.size(), 1u);
    const auto& items = result.collections[0].items;
    ASSERT_EQ(items.size(), 300u - 43u);
    // Sorted by order number, which falls as the index rises.
    for (std::size_t at = 1; at < items.size(); ++at)
        ASSERT_LT(*items[at - 1].seq, *items[at].seq);
    // The first file holding "shared" (in name order) keeps it; later ones get ids from their paths.
    for (const auto& item : items) {
        // Names have the form "R42", so the digits after the first letter give back the index.
        const int index = std::stoi(item.name.substr(1));
        if (index == 0)
            EXPECT_EQ(item.id, "shared");
        else if (index % 10 == 0)
            EXPECT_EQ(item.id, SpaceLayout::stableID(path(index)));
        else
            EXPECT_EQ(item.id, "own-" + std::to_string(index));
    }
    ASSERT_EQ(result.broken.size(), 43u);
    // Entry 0 is index 3, entry 1 is index 10 and entry 42 is index 297, so the broken files come
    // in path order too.
    for (std::size_t at = 0; at < result.broken.size(); ++at)
        EXPECT_EQ(result.broken[at].path, path(static_cast<int>(at) * 7 + 3));
}
