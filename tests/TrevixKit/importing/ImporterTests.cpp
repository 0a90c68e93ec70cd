/*
 * Checks how Importer tells collections, OpenAPI documents, environments and cURL commands apart,
 * and what it returns or reports for each. Pasted text, raw bytes and files are separate ways in,
 * so the tests go through importText, importData and importFile. Tables of inputs are compared as
 * short strings such as "collection x", which hold a kind and a name or an error message. Files
 * come from the fixtures or are written to a temporary folder that lasts for one test.
 */
#include <TrevixKit/importing/Importer.h>

#include <TrevixKit/importing/CurlError.h>
#include <platform/Files.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using Kind = ImportedItem::Kind;

namespace {

const std::filesystem::path fixtures = std::filesystem::path(KT_SOURCE_DIR) / "tests/fixtures";
const std::string unrecognized = "The content isn\u2019t a Collection v2.x, an OpenAPI file, an environment or a cURL command.";

// Folds success and failure into one string, so that a table row can expect either. Only
// KelvorPlatform::Error is turned into text; another exception would end the test as a failure.
std::string outcome(std::string_view text)
{
    try {
        const auto item = Importer::importText(text);
        switch (item.kind()) {
        case Kind::collection:
            return "collection " + item.collection()->name;
        case Kind::openAPI:
            return "openAPI " + item.collection()->name;
        case Kind::environment:
            return "environment " + item.environment()->name;
        case Kind::request:
            return "request " + item.request()->name;
        }
    } catch (const KelvorPlatform::Error& error) {
        return error.description();
    }
    // Reached only for a kind without a case above. No row expects "?", so such a kind fails its
    // row.
    return "?";
}

// Lists a folder's id before those of its children and appends to what is already there. The
// collection's own id isn't among the items, so callers put it in first.
void collectIDs(const std::vector<Item>& items, std::vector<std::string>& into)
{
    for (const auto& item : items) {
        into.push_back(item.id);
        if (item.children)
            collectIDs(*item.children, into);
    }
}

// The folder is named after the process id, which keeps test processes running side by side apart.
// Two objects alive at once in one process would share the folder, and the first to go would
// delete it for both, so a test holds one at a time.
class TemporaryFolder {
public:
    TemporaryFolder() : m_path(std::filesystem::temp_directory_path() / ("importer-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_path);
    }
    // Being in the destructor, the removal also happens when a failed ASSERT returns from the test
    // early.
    ~TemporaryFolder() { std::filesystem::remove_all(m_path); }
    std::filesystem::path write(const std::string& name, std::string_view content) const
    {
        // The stream is a temporary that ends with this statement, so the content is flushed and
        // the file closed before the path is handed out.
        std::ofstream(m_path / name, std::ios::binary) << content;
        return m_path / name;
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace

// Pins the order in which the forms are tried as well as the forms themselves. An "openapi" member
// settles the matter even when its value is null, and the reader then reports the problem. An
// object with a foreign schema is refused as a collection but can still pass as an environment, as
// the row giving "environment E" shows.
TEST(Importer, Recognition)
{
    struct Row {
        std::string_view text;
        std::string expected;
    };
    const Row rows[] = {
        {"   CURL https://x.test/a\n", "request https://x.test/a"},
        {"$ curl https://x.test/b", "request https://x.test/b"},
        {"$ CURL https://x.test/b", unrecognized},   // the prompt form is case-sensitive
        {"curl", unrecognized},                       // no space after the word
        {"curl -H 'x", "A quote in the cURL command isn\u2019t closed."},
        {"{\"openapi\": null}", "The OpenAPI file can\u2019t be imported: "},   // the reader's message follows
        {"{\"info\": {\"schema\": \"https://x.test/other\"}, \"item\": []}", unrecognized},
        {"{\"info\": {\"schema\": \"https://x.test/other\"}, \"item\": [], \"name\": \"E\", \"values\": []}", "environment E"},
        {"{\"info\": {\"name\": \"x\"}, \"item\": []}", "collection x"},
        {"{\"info\": {}, \"item\": []}", "collection Untitled Collection"},
        {"{\"item\": [{\"name\": \"a\"}]}", unrecognized},
        {"{\"name\": \"Env\", \"values\": [{\"key\": \"a\", \"value\": \"1\"}]}", "environment Env"},
        {"{\"x\": 1,\n\"openapi\": 3}", "The OpenAPI file can\u2019t be imported: "},
        // Not JSON, or an array: the line test sends it to the OpenAPI reader.
        {"{\"x\": 1,\nopenapi: 3}", "The OpenAPI file can\u2019t be imported: "},
        {"[1,\nopenapi: 3]", "The OpenAPI file can\u2019t be imported: "},
        {"[\n\"openapi\": 3]", "The OpenAPI file can\u2019t be imported: "},
        {"[1]", unrecognized},
        {"{\"x\": {\n\"openapi\": 3}}", unrecognized},   // a JSON object never reaches the line test
        {"openapi: 3.0.3\ninfo: {title: Pets, version: '1'}\npaths: {}", "openAPI Pets"},
        {"'swagger': '2.0'\ninfo: {title: Old, version: '1'}\npaths: {}", "openAPI Old"},
        {"   openapi: 3.0.3\ninfo: {title: Indented, version: '1'}\npaths: {}", "openAPI Indented"},
        {"info: {title: Late, version: '1'}\n  openapi: 3.0.3", unrecognized},
        {"hello", unrecognized},
        {"", unrecognized},
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(text);
        const std::string actual = outcome(text);
        // An expected text ending in ": " is compared as a beginning, since the reader's wording
        // after it isn't fixed here. Other rows must match to the last character.
        if (expected.ends_with(": ") || expected == "openAPI")
            EXPECT_TRUE(actual.starts_with(expected)) << actual;
        else
            EXPECT_EQ(actual, expected);
    }
}

// Imports each file twice, because ids could differ within one import and still repeat in the
// next.
TEST(Importer, CollectionsGetNewIDsAtEveryLevel)
{
    for (const auto* name : {"v20.postman_collection.json", "stored-ids.postman_collection.json"}) {
        SCOPED_TRACE(name);
        const auto first = Importer::importFile(fixtures / "collections" / name, std::nullopt);
        const auto second = Importer::importFile(fixtures / "collections" / name, std::nullopt);
        ASSERT_EQ(first.kind(), Kind::collection);
        std::vector<std::string> ids {first.collection()->id};
        collectIDs(first.collection()->items, ids);
        std::vector<std::string> again {second.collection()->id};
        collectIDs(second.collection()->items, again);
        // The count check below doubles the size of the first list, which is right only if both
        // imports gave equally many ids.
        ASSERT_EQ(ids.size(), again.size());
        std::set<std::string> all;
        for (const auto& id : ids) {
            // A UUID in text form has 32 hexadecimal digits and 4 hyphens, 36 characters together.
            // The next check asks for lowercase digits.
            EXPECT_EQ(id.size(), 36u);
            EXPECT_EQ(id.find_first_of("ABCDEF"), std::string::npos);
            // With position 0, rfind can match only at the very start, so this says that the id
            // doesn't begin with "stored", that is, wasn't taken over from the file.
            EXPECT_NE(id.rfind("stored", 0), 0u);
            all.insert(id);
        }
        // The set drops duplicates: with 5 ids in each import it must end with 10, and a single
        // repeat would leave 9.
        all.insert(again.begin(), again.end());
        EXPECT_EQ(all.size(), ids.size() * 2);   // nothing shared, within or between imports
    }
    const auto v20 = Importer::importFile(fixtures / "collections/v20.postman_collection.json", std::nullopt);
    EXPECT_EQ(v20.collection()->items.at(0).request->auth->value("username"), "ada");
}

// A v1 schema gets its own message telling the user what to do, although the object has the "info"
// and "item" members that otherwise make a collection. Environments lose their stored id, and one
// exported with the scope "globals" comes in as an ordinary environment.
TEST(Importer, OlderCollectionsAndEnvironments)
{
    EXPECT_EQ(outcome("{\"info\": {\"name\": \"x\", \"schema\": \"https://schema.getpostman.com/json/collection/v1.0.0/collection.json\"}, \"item\": []}"),
              "This collection uses an older format (v1). Export it again as Collection v2.1.");

    const auto environment = Importer::importText("{\"id\": \"keep-me\", \"name\": \"G\", \"_postman_variable_scope\": \"globals\", \"values\": []}");
    ASSERT_EQ(environment.kind(), Kind::environment);
    EXPECT_EQ(environment.environment()->scope, "environment");
    EXPECT_NE(environment.environment()->id, "keep-me");
    EXPECT_EQ(environment.environment()->id.size(), 36u);

    const auto file = Importer::importFile(fixtures / "collections/staging.postman_environment.json", std::nullopt);
    EXPECT_EQ(file.environment()->name, "Staging");
    EXPECT_NE(file.environment()->id, "e5f6a7b8-c9d0-4e1f-8a2b-3c4d5e6f7a8b");
}

// Without a title, the name comes from the file name less its last extension, so "my.api.v2.yaml"
// gives "my.api.v2". Pasted text has no file name and falls back to "Imported API".
TEST(Importer, OpenAPIFilesAndNames)
{
    TemporaryFolder folder;
    const auto untitled = folder.write("my.api.v2.yaml", "openapi: 3.0.3\ninfo: {version: '1'}\npaths:\n  /a:\n    get:\n"
                                                         "      responses: {'200': {$ref: 'missing.yaml#/R'}}\n");
    const auto fromFile = Importer::importFile(untitled, folder.path());
    ASSERT_EQ(fromFile.kind(), Kind::openAPI);
    EXPECT_EQ(fromFile.collection()->name, "my.api.v2");
    ASSERT_FALSE(fromFile.issues()->empty());   // the missing file is an issue, not a failure
    EXPECT_NE(fromFile.issues()->front().find("my.api.v2.yaml#"), std::string::npos);

    // The same file is read back and imported as text, so the two names differ because of the way
    // in and not because of the content.
    std::ifstream stream(untitled);
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Importer::importText(text).collection()->name, "Imported API");

    const auto swagger = Importer::importFile(fixtures / "openapi/swagger/api.json", std::nullopt);
    ASSERT_EQ(swagger.kind(), Kind::openAPI);
    EXPECT_EQ(swagger.collection()->name, "Legacy");

    const auto broken = folder.write("broken.yaml", "openapi: 3.0.3\ninfo: [\n");
    // Caught by hand because the kind and the message are both examined; ADD_FAILURE covers the
    // case where nothing is thrown.
    try {
        (void)Importer::importFile(broken, std::nullopt);
        ADD_FAILURE() << "no failure";
    } catch (const Importer::ImportError& error) {
        EXPECT_EQ(error.kind(), Importer::ImportError::Kind::openAPI);
        EXPECT_TRUE(error.description().starts_with("The OpenAPI file can\u2019t be imported: broken.yaml, line ")) << error.description();
    }
}

// The referenced file exists and is named by its full path, so the expected issue can't be put
// down to a missing file. The import itself still succeeds.
TEST(Importer, PastedTextReadsNoReferencedFile)
{
    TemporaryFolder folder;
    folder.write("schemas.yaml", "Thing: {type: object, description: secret-marker}\n");
    const std::string text = "openapi: 3.0.3\ninfo: {title: P, version: '1'}\npaths:\n  /a:\n    post:\n      requestBody:\n"
                             "        content: {application/json: {schema: {$ref: '" + (folder.path() / "schemas.yaml").string()
        + "#/Thing'}}}\n      responses: {'200': {description: ok}}\n";
    const auto pasted = Importer::importText(text);
    ASSERT_EQ(pasted.kind(), Kind::openAPI);
    EXPECT_FALSE(pasted.issues()->empty());
}

TEST(Importer, FilesAreReadBoundedAndRepaired)
{
    TemporaryFolder folder;
    // The byte E9 is é in Latin-1 but not a complete character in UTF-8. The import replaces it
    // with U+FFFD instead of failing.
    const auto latin1 = folder.write("env.json", "{\"name\": \"Caf\xE9\", \"values\": []}");
    EXPECT_EQ(Importer::importFile(latin1, std::nullopt).environment()->name, "Caf\uFFFD");

    // A FIFO is refused at once instead of waiting for a writer; a huge file before it is read.
    const auto fifo = folder.path() / "pipe.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto huge = folder.path() / "huge.json";
    // resize_file needs an existing file, hence the write first. It sets the length to one byte
    // over the limit without the test having to produce that much content.
    std::filesystem::resize_file(folder.write("huge.json", "{"), Importer::maxFileBytes + 1);
    auto result = std::async(std::launch::async, [&] {
        std::string kinds;
        for (const auto& path : {fifo, huge}) {
            try {
                (void)Importer::importFile(path, std::nullopt);
            } catch (const KelvorPlatform::FileError& error) {
                kinds += std::to_string(static_cast<int>(error.kind())) + " ";
            }
        }
        return kinds;
    });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Each refusal adds its kind and a space, the FIFO's first. An import that went through would
    // add nothing, so a missing refusal shows as clearly as a wrong one.
    EXPECT_EQ(result.get(), std::to_string(static_cast<int>(KelvorPlatform::FileError::Kind::notRegularFile)) + " "
                                + std::to_string(static_cast<int>(KelvorPlatform::FileError::Kind::tooLarge)) + " ");

    // FF can't occur anywhere in UTF-8. This covers the repair for raw bytes, where the first case
    // covered it for files.
    const std::string bytes = "curl https://x.test/\xFF";
    EXPECT_EQ(Importer::importData(KelvorPlatform::Bytes(bytes.begin(), bytes.end())).request()->name, "https://x.test/\uFFFD");
}

TEST(Importer, AByteOrderMarkIsSkippedInFilesAndData)
{
    const std::string mark = "\xEF\xBB\xBF";
    struct Row {
        const char* why;
        std::string content;
        std::string expected;
    };
    const Row rows[] = {
        {"a collection", "{\"info\": {\"name\": \"C\", \"schema\": \"https://schema.getpostman.com/json/collection/v2.1.0/collection.json\"}, "
                         "\"item\": []}", "collection C"},
        {"an environment", "{\"name\": \"E\", \"values\": []}", "environment E"},
        {"a cURL command", "curl https://x.test/a", "request https://x.test/a"},
        {"an OpenAPI document", "openapi: 3.0.3\ninfo: {title: O, version: '1'}\npaths: {}\n", "openAPI O"},
    };
    // Takes an item that is already imported, unlike outcome, which does its own import from text
    // and so can't serve importFile and importData.
    auto described = [](const ImportedItem& item) {
        switch (item.kind()) {
        case Kind::collection: return "collection " + item.collection()->name;
        case Kind::openAPI: return "openAPI " + item.collection()->name;
        case Kind::environment: return "environment " + item.environment()->name;
        case Kind::request: return "request " + item.request()->name;
        }
        // Written as a std::string because the return type is deduced: all return statements must
        // agree, and the others give a std::string.
        return std::string("?");
    };
    TemporaryFolder folder;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string bytes = mark + row.content;
        // Every row overwrites the same file. Its name has no extension, so recognition has to
        // rest on the content after the mark.
        const auto file = folder.write("marked", bytes);
        // Catching inside the loop reports an error against its own row and lets the remaining
        // rows run.
        try {
            EXPECT_EQ(described(Importer::importFile(file, std::nullopt)), row.expected);
            EXPECT_EQ(described(Importer::importData(KelvorPlatform::Bytes(bytes.begin(), bytes.end()))), row.expected);
        } catch (const KelvorPlatform::Error& error) {
            ADD_FAILURE() << error.description();
        }
    }
    // A file written by such an editor, with tabs and CRLF line ends besides.
    const auto marked = Importer::importFile(fixtures / "collections/tabs-crlf-bom.postman_collection.json", std::nullopt);
    EXPECT_EQ(marked.kind(), Kind::collection);
}
