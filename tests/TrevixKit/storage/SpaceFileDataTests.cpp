/*
 * Checks the exact text that items and environments are stored as: JSON with sorted keys,
 * two-space indentation, plain slashes and a line feed at the end. Equal values must give equal
 * bytes, because a save that compares or shares files by content would otherwise show changes
 * nobody made. The cases build values in memory, encode them with spaceFileData() and search the
 * text, without touching the disk. They also show where this form differs from the default
 * encoding: a folder leaves out its children, and a raw body of several lines becomes an array.
 */
#include <TrevixKit/storage/SpaceFileData.h>

#include <TrevixKit/model/CodingOptions.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/JSONWriter.h>
#include <TrevixKit/model/VariableEnvironment.h>

#include <gtest/gtest.h>

using namespace TrevixKit;

namespace {

// The fixed id keeps two requests built alike equal to the byte. An empty `raw` leaves the body as
// it was made, with no mode set.
Item urlRequest(std::string name, std::string url, std::string raw = {})
{
    Request request;
    request.url = RequestURL(url);
    if (!raw.empty()) {
        request.body.mode = RequestBody::Mode::raw;
        request.body.raw = std::move(raw);
    }
    Item item(std::move(name), std::move(request));
    item.id = "fixed-id";
    return item;
}

} // namespace

TEST(SpaceFileData, MarkerFile)
{
    EXPECT_EQ(spaceMarkerData(), "{\n  \"format\" : 1\n}\n");
}

TEST(SpaceFileData, SortedPrettyUnescapedWithALineFeed)
{
    const auto data = urlRequest("Users", "https://example.com/a/b").spaceFileData();
    EXPECT_NE(data.find("https://example.com/a/b"), std::string::npos);   // no backslash before "/"
    EXPECT_EQ(data.back(), '\n');
    EXPECT_NE(data.find("\n  \""), std::string::npos);   // two-space indentation
    // Keys in ascending order at the top level.
    std::vector<std::string> keys;
    // The pattern matches a line feed, exactly two spaces and a quote, so deeper keys, indented
    // further, are skipped. It is four characters long, hence at + 4 for the first letter of the
    // key.
    for (std::size_t at = data.find("\n  \""); at != std::string::npos; at = data.find("\n  \"", at + 1))
        keys.push_back(data.substr(at + 4, data.find('"', at + 4) - at - 4));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

// The two requests set the same fields in opposite order, which must leave no trace in the text.
TEST(SpaceFileData, EqualValuesGiveEqualBytes)
{
    auto a = urlRequest("Users", "https://example.com");
    a.request->method = "POST";
    a.request->description = "d";
    auto b = urlRequest("Users", "https://example.com");
    b.request->description = "d";
    b.request->method = "POST";
    EXPECT_EQ(a.spaceFileData(), b.spaceFileData());
}

TEST(SpaceFileData, SpaceFileFormOfItems)
{
    auto folder = Item::folder("Folder", {urlRequest("Child", "https://example.com")});
    folder.id = "folder-id";
    const auto data = folder.spaceFileData();
    EXPECT_EQ(data.find("\"item\""), std::string::npos);   // children are units of their own
    // The default options do write the children, so their absence above comes from the space file
    // form and not from an empty folder.
    EXPECT_NE(JSONWriter::write(folder.encode(CodingOptions {})).find("\"item\""), std::string::npos);

    const auto lines = urlRequest("Raw", "https://example.com", "one\ntwo\nthree").spaceFileData();
    EXPECT_NE(lines.find("\"one\",\n"), std::string::npos) << lines;   // a raw body of lines is an array
    const auto single = urlRequest("Raw", "https://example.com", "one line").spaceFileData();
    EXPECT_NE(single.find("\"one line\""), std::string::npos);
}

TEST(SpaceFileData, EnvironmentsInTheSameEncoding)
{
    const VariableEnvironment environment("Dev", {KeyValue("url", "https://example.com/a")}, "env-id", "environment");
    const auto data = environment.spaceFileData();
    EXPECT_EQ(data, JSONWriter::spaceFileData(environment.encode(CodingOptions::spaceFile())));
    EXPECT_NE(data.find("https://example.com/a"), std::string::npos);
    EXPECT_EQ(data.back(), '\n');
}
