// The pointer texts of places: a read makes them side by side in shared blocks, so a place
// copied out of a document must keep its text after the document is gone.
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/OpenAPIPointer.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Davazure;

TEST(OpenAPIPointer, PlacesKeepTheirTextsAfterTheirDocument)
{
    // Enough paths to fill several blocks, and one key longer than a block's share for a text.
    const std::string longSegment(9000, 'x');
    std::string json = R"({"openapi": "3.1.0", "paths": {)";
    std::vector<std::string> keys;
    for (int i = 0; i < 600; ++i)
        keys.push_back("/items" + std::to_string(i) + "/{id}");
    keys.push_back("/" + longSegment + "/~end");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        json += (i ? ", \"" : "\"") + keys[i] +
                R"(": {"get": {"responses": {"200": {"description": "ok", "content": {"application/json": {"schema": {"type": "string"}}}}}}})";
    }
    json += "}}";

    std::vector<OpenAPIPlace> places;
    {
        auto document = std::make_unique<OpenAPIDocument>(OpenAPIDocument::read(json, std::nullopt));
        ASSERT_EQ(document->operations.size(), keys.size());
        for (const auto& operation : document->operations) {
            places.push_back(operation.place);
            places.push_back(operation.responses.at(0).content.at(0).schema->place);
        }
    }
    // Dropped on another thread while this one still reads the same blocks.
    std::vector<OpenAPIPlace> others = places;
    std::thread([taken = std::move(others)]() mutable { taken.clear(); }).join();

    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string escaped;
        for (char c : keys[i])
            escaped += c == '/' ? std::string("~1") : c == '~' ? std::string("~0") : std::string(1, c);
        EXPECT_EQ(places[2 * i].pointer, "/paths/" + escaped + "/get");
        EXPECT_EQ(places[2 * i + 1].pointer, "/paths/" + escaped + "/get/responses/200/content/application~1json/schema");
    }
}

TEST(OpenAPIPointer, CopiesShareTheirTextAndCompareByIt)
{
    OpenAPIPointerStore store;
    const OpenAPIPointer parent = store.text("/a");
    const OpenAPIPointer child = store.child(parent, "b/c~d");
    EXPECT_EQ(child, "/a/b~1c~0d");
    EXPECT_EQ(store.child(child, 12), "/a/b~1c~0d/12");
    const OpenAPIPointer own("/a/b~1c~0d");
    EXPECT_EQ(own, child);
    EXPECT_EQ((OpenAPIPlace{0, own}).hash(), (OpenAPIPlace{0, child}).hash());

    OpenAPIPointer copy = child;
    EXPECT_EQ(copy.data(), child.data());   // the same characters, not a copy of them
    OpenAPIPointer moved = std::move(copy);
    EXPECT_EQ(moved, child);
    EXPECT_TRUE(copy.empty());   // NOLINT(bugprone-use-after-move): a moved-from text is empty
    EXPECT_EQ(OpenAPIPointer(), "");
}
