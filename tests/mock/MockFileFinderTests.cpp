/*
 * Tests how API description files are picked out of a list of names. The content scan looks for an
 * "openapi" or "swagger" key in raw bytes, with separate rules for JSON and YAML; the file tests
 * add the checks on extension, size and file type around it. The scan isn't a full parse, so
 * incomplete text can still match.
 */
#include <mock/MockFileFinder.h>

#include "MockFixtures.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace TrevixMock;
namespace fs = std::filesystem;

namespace {

TEST(MockFileFinder, ContentScans)
{
    struct Row {
        std::string bytes;
        bool json;
        bool found;
    };
    // In JSON the key must belong to the outermost object: nested keys, values, array items and
    // escaped spellings don't count, and a brace inside a string doesn't close anything. A key cut
    // off by the end of the data does count. In YAML the key must start its line, quoted or not,
    // and be followed by a colon.
    const Row rows[] = {
        {"\xEF\xBB\xBF\n{\"openapi\":\"3.1.0\"}", true, true},
        {"{\"info\":{\"openapi\":\"3\"}}", true, false},
        {"[{\"openapi\":1}]", true, false},
        {"{\"paths\":{\"a\":[1,{\"b\":\"}\"}]},\"swagger\":\"2.0\"}", true, true},
        {"{\"open\\u0061pi\":1}", true, false},
        {"{\"OpenAPI\":1}", true, false},
        {"{\"x\":1,\"openapi", true, true},
        {"{\"a\":\"openapi\"}", true, false},
        {"openapi: 3.1.0\n", false, true},
        {"# comment\nswagger: \"2.0\"", false, true},
        {"'openapi' : 3", false, true},
        {"openapi:3", false, true},
        {"  openapi: 3", false, false},
        {"{openapi: 3}", false, false},
        {"info: x\nopenapi", false, false},
        {"openapiVersion: 3", false, false},
        {"", false, false},
        {"\xEF\xBB\xBF", true, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MockFileFinder::looksLikeOpenAPI(row.bytes, row.json), row.found) << row.bytes;
}

TEST(MockFileFinder, FileTests)
{
    MockTest::TempFolder folder;
    auto write = [&](const std::string& name, const std::string& text) {
        fs::create_directories((folder.path() / name).parent_path());
        std::ofstream(folder.path() / name, std::ios::binary) << text;
    };
    // The extension is matched without regard to case, and only the last one counts, so
    // "spec.yaml.bak" is left out despite its content.
    write("API.YAML", "openapi: 3.1.0\n");
    write("spec.yaml.bak", "openapi: 3.1.0\n");
    write("openapi.txt", "openapi: 3.1.0\n");
    write("empty.json", "");
    write("docs/swagger.json", "{\"swagger\":\"2.0\"}");
    fs::create_directories(folder.path() / "dir.json");
    {
        std::ofstream big(folder.path() / "big.yaml", std::ios::binary);
        big << "openapi: 3\n";
        // The first line is 11 bytes, so the file comes to exactly maximumSize and is still
        // accepted. The block closes the stream, so all of it is on disk before the finder reads
        // it.
        big << std::string(MockFileFinder::maximumSize - 11, ' ');
    }
    // Names are taken relative to the folder and come back as given, in the same order and with
    // the repeated one kept. The empty file, the folder named like a file and the missing file
    // drop out without an error.
    EXPECT_EQ(MockFileFinder::openAPIFiles({"API.YAML", "spec.yaml.bak", "openapi.txt", "empty.json", "dir.json", "missing.yml",
                                            "docs/swagger.json", "big.yaml", "API.YAML"},
                                           folder.path()),
              (std::vector<std::string>{"API.YAML", "docs/swagger.json", "big.yaml", "API.YAML"}));
    // One more byte takes the same file over the limit.
    std::ofstream(folder.path() / "big.yaml", std::ios::binary | std::ios::app) << ' ';
    EXPECT_FALSE(MockFileFinder::isOpenAPIFile("big.yaml", folder.path()));
}

} // namespace
