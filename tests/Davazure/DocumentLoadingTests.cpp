/*
 * Tests how documents are loaded: which versions and syntaxes are accepted, what each failure
 * says, which references bring in further files and how much a read may build. Failures of
 * in-memory text go through readError, which turns the thrown error into a value to compare. Tests
 * that need real files create a Folder first, write into it and read from there; it must outlive
 * the reads, since its destructor deletes the files.
 */
#include <Davazure/FileLoader.h>
#include <Davazure/OpenAPIDocument.h>
#include <tests/Davazure/IssueTexts.h>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sys/stat.h>

using namespace Davazure;
using DavazureTest::issueTexts;
namespace fs = std::filesystem;

namespace {

// Other exception types pass through and fail the test by themselves.
OpenAPIError readError(std::string_view data, std::optional<fs::path> url = std::nullopt, OpenAPIReadOptions options = {})
{
    try {
        (void)OpenAPIDocument::read(data, url, options);
    } catch (const OpenAPIError& error) {
        return error;
    }
    // The failure is recorded without ending the test, so a placeholder error is returned for the
    // caller's further checks.
    ADD_FAILURE() << "no error for: " << data;
    return OpenAPIError(OpenAPIError::Kind::unreadable, std::nullopt, std::nullopt, std::nullopt, "");
}

// A scratch folder of small files, removed afterwards.
class Folder {
public:
    Folder()
    {
        std::random_device random;
        // The random number keeps test runs that go on at the same time out of each other's
        // folder.
        m_root = fs::temp_directory_path() / ("openapi-loading-" + std::to_string(random()));
        fs::create_directories(m_root);
    }
    ~Folder() { fs::remove_all(m_root); }
    fs::path write(const std::string& name, std::string_view text) const
    {
        const auto path = m_root / name;
        // Lets a name carry folders of its own, such as "sub/keep.txt".
        fs::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the path is returned.
        std::ofstream(path) << text;
        return path;
    }
    const fs::path& root() const { return m_root; }

private:
    fs::path m_root;
};

} // namespace

TEST(DocumentLoading, Versions)
{
    using K = OpenAPIError::Kind;
    const std::string supported = "; Swagger 2.0 and OpenAPI 3.0, 3.1 and 3.2 are read";
    // A row with a version must be read; its kind and message are fillers. A row without one must
    // fail with both.
    struct Row { std::string data; std::optional<std::string> version; K kind; std::string message; };
    // The version is compared by its parts, not as a prefix: 3.0.99 passes as 3.0, while 3.10
    // isn't taken for 3.1 and a bare 3 is refused. Numbers count by their written text, so YAML's
    // 2.0 passes where JSON's 2 doesn't. An «openapi» of the wrong kind isn't rescued by a good
    // «swagger» beside it.
    const Row rows[] = {
        {R"({"openapi":"3.0"})", "3.0", {}, ""},
        {R"({"openapi":"3.1.1"})", "3.1.1", {}, ""},
        {"openapi: 3.2.0", "3.2.0", {}, ""},
        {R"({"openapi":"3.0.99"})", "3.0.99", {}, ""},
        {R"({"openapi":3.1})", "3.1", {}, ""},                         // a number's text
        {"swagger: 2.0", "2.0", {}, ""},                                // a YAML number
        {R"({"openapi":"3.1.0","swagger":"2.0"})", "3.1.0", {}, ""},    // openapi decides
        {R"({"openapi":"3"})", std::nullopt, K::unsupportedVersion, "is OpenAPI 3" + supported},
        {R"({"openapi":"3.10"})", std::nullopt, K::unsupportedVersion, "is OpenAPI 3.10" + supported},
        {R"({"openapi":"3.3.0"})", std::nullopt, K::unsupportedVersion, "is OpenAPI 3.3.0" + supported},
        {R"({"openapi":4.0})", std::nullopt, K::unsupportedVersion, "is OpenAPI 4.0" + supported},
        {R"({"swagger":2})", std::nullopt, K::unsupportedVersion, "is Swagger 2" + supported},
        {R"({"swagger":"1.2"})", std::nullopt, K::unsupportedVersion, "is Swagger 1.2" + supported},
        {R"({"openapi":true,"swagger":"2.0"})", std::nullopt, K::notOpenAPI,
         "isn't an OpenAPI document: it has no «openapi» or «swagger» field"},
        {R"({"swagger":["2.0"]})", std::nullopt, K::notOpenAPI, "isn't an OpenAPI document: it has no «openapi» or «swagger» field"},
        {"[1]", std::nullopt, K::notOpenAPI, "isn't an OpenAPI document: it should be an object with an «openapi» or «swagger» field"},
        {"", std::nullopt, K::notOpenAPI, "isn't an OpenAPI document: it should be an object with an «openapi» or «swagger» field"},
        {"  \n", std::nullopt, K::notOpenAPI, "isn't an OpenAPI document: it should be an object with an «openapi» or «swagger» field"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.data);
        if (row.version) {
            EXPECT_EQ(OpenAPIDocument::read(row.data, std::nullopt).version, *row.version);
            continue;
        }
        const auto error = readError(row.data);
        EXPECT_EQ(error.kind, row.kind);
        EXPECT_EQ(error.message, row.message);
        // The text itself parsed, so there is no line to point to.
        EXPECT_FALSE(error.line);
    }
}

TEST(DocumentLoading, JSONOrYAML)
{
    using K = OpenAPIError::Kind;
    // A "{" first means JSON, even where YAML would read it.
    auto error = readError("{openapi: 3.1.0}", fs::path("/specs/api.json"));
    EXPECT_EQ(error.kind, K::syntax);
    EXPECT_EQ(error.description(), "api.json, line 1, column 2: isn't valid JSON: expected a key in quotes");

    // The byte order mark and the space after it are skipped before the first character decides,
    // so this is read as JSON and the next one as YAML.
    EXPECT_EQ(OpenAPIDocument::read("\xEF\xBB\xBF {\"openapi\":\"3.0.0\"}", std::nullopt).version, "3.0.0");
    EXPECT_EQ(OpenAPIDocument::read("\xEF\xBB\xBFopenapi: 3.0.1\n", std::nullopt).version, "3.0.1");

    error = readError("openapi: 3.1.0\nopenapi: 3.1.0\n");
    EXPECT_EQ(error.kind, K::syntax);
    EXPECT_EQ(error.line, 2);
    // Just the beginning is compared; what the parser says after that isn't fixed here.
    EXPECT_TRUE(error.description().starts_with("The document, line 2, column 1: isn't valid YAML: Parser: expected all keys"));

    error = readError("openapi: 3.1.0\ninfo: \xFF\n");
    // FF can't occur in UTF-8. That makes the bytes unreadable, which is a different kind from a
    // syntax error in readable text.
    EXPECT_EQ(error.kind, K::unreadable);
    EXPECT_EQ(error.description(), "The document: isn't UTF-8 text");

    // Nesting past the limit fails with its sentence, in both forms.
    const std::string deepJSON = "{\"openapi\":\"3.1.0\",\"x\":" + std::string(200, '[') + std::string(200, ']') + "}";
    EXPECT_EQ(readError(deepJSON).message, "isn't valid JSON: nesting deeper than 128 levels");
    const std::string deepYAML = "openapi: 3.1.0\nx: " + std::string(200, '[') + std::string(200, ']') + "\n";
    EXPECT_EQ(readError(deepYAML).message, "isn't valid YAML: nesting deeper than 128 levels");
}

TEST(DocumentLoading, UnreadableFiles)
{
    Folder folder;
    // The counterpart of readError for a path on disk, where the file has to be opened first.
    auto error = [](const fs::path& path) {
        try {
            (void)OpenAPIDocument::read(path);
        } catch (const OpenAPIError& error) {
            return error;
        }
        ADD_FAILURE();
        return OpenAPIError(OpenAPIError::Kind::syntax, std::nullopt, std::nullopt, std::nullopt, "");
    };
    const auto missing = error(folder.root() / "none.yaml");
    EXPECT_EQ(missing.kind, OpenAPIError::Kind::unreadable);
    // The reason after the colon is left open, and the whole text is printed if the check fails.
    EXPECT_TRUE(missing.description().starts_with("none.yaml: can't be read: ")) << missing.description();

    // A FIFO is refused at once, never read (reading it would block).
    const auto fifo = folder.root() / "pipe.yaml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(error(fifo).kind, OpenAPIError::Kind::unreadable);
    folder.write("api.yaml", "openapi: 3.1.0\npaths:\n  /a: {$ref: 'pipe.yaml#/x'}\n  /b: {$ref: '/dev/zero#/x'}\n");
    OpenAPIReadOptions everywhere;
    // Opens the whole file system to references, so that /dev/zero is turned down for what it is
    // and not for where it lies.
    everywhere.allowedFolder = "/";
    const auto document = OpenAPIDocument::read(folder.root() / "api.yaml", everywhere);
    // A reference that can't be read becomes an issue and the document is still returned; the same
    // pipe given as the document itself was an error.
    EXPECT_EQ(issueTexts(document)[0], "api.yaml#/paths/~1a: refers to pipe.yaml, which can't be read");
    EXPECT_EQ(issueTexts(document)[1], "api.yaml#/paths/~1b: refers to /dev/zero, which can't be read");
}

TEST(DocumentLoading, WhatCountsAsAReference)
{
    Folder folder;
    // Every file named below exists; only the ones that are real references are read.
    for (const char* name : {"prop.yaml", "ex.yaml", "default.yaml", "enum.yaml", "ext.yaml", "arrayex.yaml", "mapex.yaml",
                             "param.yaml", "named.yaml"})
        folder.write(name, "x: 1\n");
    // Position decides. Directly under schemas or properties, "$ref" and "example" are names that
    // someone chose, so named.yaml isn't a reference but prop.yaml is, inside the property called
    // example. A schema's example, default, enum, examples list and x- fields hold data. A
    // parameter's examples are a map whose entries may be references, so mapex.yaml counts.
    const auto api = folder.write("api.yaml", R"(openapi: 3.1.0
components:
  schemas:
    $ref: 'named.yaml'
    S:
      properties:
        $ref: {type: string}
        example: {$ref: 'prop.yaml'}
      example: {$ref: 'ex.yaml'}
      default: {$ref: 'default.yaml'}
      enum: [{$ref: 'enum.yaml'}]
      x-extra: {$ref: 'ext.yaml'}
      examples: [{$ref: 'arrayex.yaml'}]
  parameters:
    P:
      $ref: 'param.yaml'
      examples:
        one: {$ref: 'mapex.yaml'}
)");
    const auto document = OpenAPIDocument::read(api);
    std::vector<std::string> read;
    for (const auto& file : document.files)
        read.push_back(file.url->filename().string());
    // Comparing the whole list checks both sides: the four files that must be read, in order, and
    // the absence of the others.
    EXPECT_EQ(read, (std::vector<std::string>{"api.yaml", "prop.yaml", "param.yaml", "mapex.yaml"}));

    // In Swagger 2.0, examples hold data only.
    const auto swagger = folder.write("swagger.yaml", "swagger: '2.0'\nx:\n  examples: {a: {$ref: 'mapex.yaml'}}\n  p: {$ref: 'param.yaml'}\n");
    // The two are swagger.yaml and param.yaml; mapex.yaml, which was read above, is left alone
    // here.
    EXPECT_EQ(OpenAPIDocument::read(swagger).files.size(), 2u);
}

TEST(DocumentLoading, ReferencedFilesAreReadOnce)
{
    Folder folder;
    folder.write("other.yaml", "P: {name: p, in: query}\n");
    // Creates the folder that "./sub/../other.yaml" passes through; the file itself isn't used.
    folder.write("sub/keep.txt", "");
    const auto api = folder.write("api.yaml", R"(openapi: 3.0.0
paths:
  /a:
    get:
      parameters:
        - $ref: 'other.yaml#/P'
        - $ref: './sub/../other.yaml#/P'
        - $ref: 'api.yaml#/components/parameters/Q'
      responses: {}
components:
  parameters:
    Q: {name: q, in: header}
)");
    const auto document = OpenAPIDocument::read(api);
    // api.yaml and other.yaml. Neither the second spelling nor the document's reference to itself
    // by file name adds another.
    EXPECT_EQ(document.files.size(), 2u);
    EXPECT_TRUE(document.issues.empty()) << issueTexts(document)[0];
    const auto& parameters = document.operations.at(0).parameters;
    ASSERT_EQ(parameters.size(), 2u);   // the two spellings are one parameter
    EXPECT_EQ(parameters[1].name, "q");
    // File 0 is the document, so a reference through its own file name ends at the same place as a
    // plain "#/components/parameters/Q" would.
    EXPECT_EQ(parameters[1].place, (OpenAPIPlace{0, "/components/parameters/Q"}));

    // Read from bytes with no address: a relative file can't be found.
    const auto bytes = OpenAPIDocument::read("openapi: 3.0.0\nx: {$ref: 'other.yaml'}\n", std::nullopt);
    ASSERT_EQ(bytes.files.size(), 1u);
    EXPECT_FALSE(bytes.files[0].url);
    // Without an address there is no path to list the document under, though it still counts as a
    // file.
    EXPECT_TRUE(bytes.fileIndex.empty());
    EXPECT_EQ(issueTexts(bytes), (std::vector<std::string>{
                                     "document#/x: refers to the file other.yaml, but the document was read with no address to find it from"}));
}

TEST(DocumentLoading, JSONFilesNameOthers)
{
    // A JSON parse tells whether a file may name another one; every way of naming one must count.
    Folder folder;
    folder.write("escaped.json", R"({"name": "e", "in": "query"})");
    folder.write("second.json", R"({"name": "s", "in": "query"})");
    // Names a further file from inside its schema, so the search has to go on in files that were
    // themselves found by reference.
    folder.write("first.json", R"({"name": "f", "in": "query", "schema": {"$ref": "second.json"}})");
    const auto api = folder.write("api.json", R"({"openapi": "3.1.0",
  "paths": {"/a": {"get": {"parameters": [{"$r\u0065f": "escaped.json"}, {"$ref": "first.json"}, {"$ref": "#/x"}]}}},
  "components": {"schemas": {"S": {"$id": "https://example.com/s"}}}})");
    const auto document = OpenAPIDocument::read(api);
    std::vector<std::string> read;
    for (const auto& file : document.files)
        read.push_back(file.url->filename().string());
    // second.json comes last: it is known only after first.json has been read.
    EXPECT_EQ(read, (std::vector<std::string>{"api.json", "escaped.json", "first.json", "second.json"}));
    // The schema's $id is collected as well, though no reference in these files uses it.
    EXPECT_TRUE(document.schemaIDs.contains("https://example.com/s"));
}

TEST(ReferenceLocations, Classify)
{
    using K = FileLoader::Location::Kind;
    const fs::path from = "/specs/api/openapi.yaml";
    struct Row { const char* filePart; std::optional<fs::path> from; K kind; const char* url; };
    // A relative part is joined to the folder of the referring file, so "../shared/common.yaml"
    // from /specs/api/openapi.yaml is /specs/shared/common.yaml. %20 is decoded to a space. A
    // scheme other than file is remote, even one like urn that isn't fetched, and a relative part
    // with no referring file has no base.
    const Row rows[] = {
        {"common.yaml", from, K::local, "/specs/api/common.yaml"},
        {"../shared/common.yaml", from, K::local, "/specs/shared/common.yaml"},
        {"/abs/c.yaml", from, K::local, "/abs/c.yaml"},
        {"my%20file.yaml", from, K::local, "/specs/api/my file.yaml"},
        {"bad%zzname.yaml", from, K::local, "/specs/api/bad%zzname.yaml"},   // undecodable: as written
        {"file:///x/y.yaml", from, K::local, "/x/y.yaml"},
        {"C:/specs/common.yaml", from, K::local, "/specs/api/C:/specs/common.yaml"},   // a drive letter is a path
        {"https://example.com/a.yaml", from, K::remote, nullptr},
        {"ftp://example.com/a.yaml", from, K::remote, nullptr},
        {"urn:x:y", from, K::remote, nullptr},
        {"common.yaml", std::nullopt, K::noBase, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.filePart);
        const auto location = FileLoader::location(row.filePart, row.from);
        EXPECT_EQ(location.kind, row.kind);
        // Rows without a path expect no particular one, so just their kind is checked.
        if (row.url)
            EXPECT_EQ(location.url, fs::path(row.url));
    }
}

TEST(ReferenceLocations, CanonicalPaths)
{
    // The root is its own slash, which mustn't be cut off like the closing slash of "real/" below.
    EXPECT_EQ(FileLoader::canonicalPath("/"), "/");
    Folder folder;
    const auto real = folder.write("real/api.yaml", "");
    fs::create_directory_symlink(folder.root() / "real", folder.root() / "link");
    // The temporary folder may itself lie behind a link, so the expected paths are built from its
    // canonical form.
    const auto root = FileLoader::canonicalPath(folder.root());
    EXPECT_EQ(FileLoader::canonicalPath(folder.root() / "real/"), root + "/real");
    // The linked folder and the real one must give one path, or the same file could pass for two.
    EXPECT_EQ(FileLoader::canonicalPath(folder.root() / "link/api.yaml"), FileLoader::canonicalPath(real));
    // The file doesn't exist, yet its path is still resolved: the link, ".." and "." are gone and
    // the missing name is kept.
    EXPECT_EQ(FileLoader::canonicalPath(folder.root() / "link/../real/./missing.yaml"), root + "/real/missing.yaml");
}

// Values a read may build are bounded before memory is: a long flat file of small values fails
// as too large, JSON and YAML alike, and the files of one document share the budget.
TEST(DocumentLoading, ValueBudget)
{
    OpenAPIReadOptions options;
    options.maxValues = 1000;
    const std::string tooMany = "The document: the document and its references pass the limit of 1000 values";
    // Builds a flat list of zeros: three of them with "[", "," and "]" give "[0,0,0]".
    auto zeros = [](int count, std::string_view open, std::string_view separator, std::string_view close) {
        std::string text(open);
        for (int i = 0; i < count; ++i)
            text += (i ? std::string(separator) : std::string()) + "0";
        return text + std::string(close);
    };
    struct Row { std::string data; OpenAPIError::Kind kind; std::string message; };
    // The array counts as a value too, so 1000 zeros are one too many and 999 fit. The second row
    // still fails, but as notOpenAPI: the parse got through and a list isn't a document. That
    // tells the limit from the errors after it.
    const Row rows[] = {
        {zeros(1000, "[", ",", "]"), OpenAPIError::Kind::tooLarge, tooMany},          // 1,001 values with the array
        {zeros(999, "[", ",", "]"), OpenAPIError::Kind::notOpenAPI, ""},              // exactly 1,000: read
        {zeros(1000, "- ", "\n- ", "\n"), OpenAPIError::Kind::tooLarge, tooMany},     // YAML, no alias at all
        {"openapi: 3.1.0\nx: [" + zeros(1000, "", ", ", "]\n"), OpenAPIError::Kind::tooLarge, tooMany},
    };
    for (const auto& row : rows) {
        // The start of the text is enough to tell the rows apart without printing a thousand
        // zeros.
        SCOPED_TRACE(row.data.substr(0, 20));
        const auto error = readError(row.data, std::nullopt, options);
        EXPECT_EQ(error.kind, row.kind);
        if (!row.message.empty())
            EXPECT_EQ(error.description(), row.message);
    }

    // 600 zeros here and 500 in api.yaml: each file fits within 1000 by itself, but the two
    // together don't.
    Folder folder;
    folder.write("values.yaml", "x: " + zeros(600, "[", ", ", "]\n"));
    const auto api = folder.write("api.yaml", "openapi: 3.1.0\ny: " + zeros(500, "[", ", ", "]\n") + "z: {$ref: 'values.yaml#/x'}\n");
    try {
        (void)OpenAPIDocument::read(api, options);
        ADD_FAILURE() << "read past the value budget";
    } catch (const OpenAPIError& error) {
        EXPECT_EQ(error.kind, OpenAPIError::Kind::tooLarge);
        // The message names the file being read when the budget ran out, not the one the read
        // began with.
        EXPECT_EQ(error.description(), "values.yaml: the document and its references pass the limit of 1000 values");
    }
    // The same two files fit once the limit is 2000, so the failure above came from the budget and
    // nothing else in them.
    options.maxValues = 2000;
    EXPECT_EQ(OpenAPIDocument::read(api, options).files.size(), 2u);
}
