/*
 * Checks the text of generated request snippets without running them. The sample requests are
 * rendered for all targets and compared with a stored fixture, so any change in output shows up
 * there. Smaller tests then pin the rules behind that text: when curl needs an explicit method,
 * how target names map back to targets, and how the quoting helpers escape.
 */
#include "ImportPeerSupport.h"

#include <TrevixKit/importing/CodeGenerator.h>
#include <TrevixKit/importing/SnippetText.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

using namespace TrevixKit;

namespace {

// Five requests: no body, a text body, a form, a multipart body and a file body, with the
// switches and headers the targets treat differently.
std::vector<ResolvedRequest> sampleRequests()
{
    std::vector<ResolvedRequest> requests(5);
    requests[0].method = "GET";
    requests[0].url = "https://api.test:8443/items?q=1#frag";
    requests[0].headers = {{"User-Agent", "KelvorTrevix/1.0"}, {"Accept", "*/*"}, {"X-Key", "it's"}};
    // Marks these two headers as defaults. The next request sets a User-Agent of its own and lists
    // no defaults, so both cases are covered.
    requests[0].defaultHeaderNames = {"user-agent", "accept"};
    requests[1].method = "POST";
    requests[1].url = "http://api.test";
    requests[1].headers = {{"Content-Type", "application/json"}, {"User-Agent", "mine"}};
    // Holds a raw tab and a raw escape character, which each target has to write in its own
    // literal syntax.
    requests[1].body = ResolvedBody::text("{\"a\":\"b\tc\x1b\"}");
    requests[1].followRedirects = false;
    requests[1].verifyTLS = false;
    requests[1].timeout = 30;
    requests[2].method = "PUT";
    requests[2].url = "http://api.test/f";
    requests[2].body = ResolvedBody::urlencoded({{"a", "1"}, {"b", "x y&z"}});
    // A fraction, next to the whole 30 above, covers both ways of printing a timeout.
    requests[2].timeout = 2.5;
    requests[3].method = "POST";
    requests[3].url = "http://api.test/up";
    requests[3].headers = {{"Content-Type", "multipart/form-data; boundary=BND"}};
    // The parts cover a quote and a backslash in a value, a space in a path, a name containing
    // curl's own =@ syntax, and a file with and without a type.
    requests[3].body = ResolvedBody::multipart({{"n", "v\"q\\", std::nullopt, std::nullopt},
                                                {"f", "", "/tmp/a b.txt", "text/plain"},
                                                {"g=@x", "", "/tmp/c", std::nullopt}},
                                               "BND");
    // The space makes this an unusual method that has to be quoted in a shell command.
    requests[4].method = "PATCH /x";
    requests[4].url = "http://api.test/file";
    requests[4].body = ResolvedBody::file("/tmp/body.bin");
    return requests;
}

std::string firstLine(const std::string& text)
{
    // Without a line feed, find returns npos and the whole text is returned.
    return text.substr(0, text.find('\n'));
}

} // namespace

// Every target of every sample request, byte for byte.
TEST(CodeGenerator, GoldenTexts)
{
    // Binary mode prevents line-ending translation, which would spoil an exact comparison.
    std::ifstream file(std::string(KT_SOURCE_DIR) + "/tests/fixtures/snippets/requests.txt", std::ios::binary);
    std::stringstream golden;
    golden << file.rdbuf();
    std::string produced;
    // Requests form the outer loop and targets the inner one, so the fixture holds five groups of
    // five sections in this order.
    for (const auto& request : sampleRequests())
        for (auto target : CodeGeneration::allCases)
            produced += "=== " + std::string(CodeGeneration::rawValue(target)) + "\n" + CodeGeneration::code(target, request) + "\n";
    ImportTest::expectSameSections(produced, golden.str());
}

TEST(CodeGenerator, CurlFirstLine)
{
    // One case for the opening line. curl sends GET without a body and POST with one, so --request
    // appears when the method differs from that default: POST with a body omits it, GET with a
    // body needs it. HEAD has its own option.
    struct Row {
        std::string method;
        bool body;
        bool follow;
        std::string expected;
    };
    const Row rows[] = {
        {"GET", false, true, "curl --location 'http://x.test/' \\"},
        {"POST", false, false, "curl --request POST 'http://x.test/' \\"},
        {"POST", true, false, "curl 'http://x.test/' \\"},
        {"GET", true, false, "curl --request GET 'http://x.test/' \\"},
        {"HEAD", false, false, "curl --head 'http://x.test/' \\"},
        {"M-1_x", false, false, "curl --request M-1_x 'http://x.test/' \\"},
        {"", false, false, "curl --request '' 'http://x.test/' \\"},
        {"A'B", false, false, "curl --request 'A'\\''B' 'http://x.test/' \\"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method);
        ResolvedRequest request;
        request.method = row.method;
        request.url = "http://x.test/";
        request.followRedirects = row.follow;
        // The header gives the command a second line, which is why the expected first lines end in
        // a backslash.
        request.headers = {{"X", "1"}};
        if (row.body)
            request.body = ResolvedBody::text("b");
        EXPECT_EQ(firstLine(CodeGeneration::code(CodeGenerator::curl, request)), row.expected);
    }
}

TEST(CodeGenerator, TargetsAndLiterals)
{
    EXPECT_EQ(CodeGeneration::allCases.size(), 5u);
    for (auto target : CodeGeneration::allCases)
        EXPECT_EQ(CodeGeneration::generator(CodeGeneration::rawValue(target)), target);
    // The lookup is case-sensitive, so a capitalised name finds nothing.
    EXPECT_FALSE(CodeGeneration::generator("Curl"));
    EXPECT_EQ(CodeGeneration::title(CodeGenerator::javascriptFetch), "JavaScript \u2013 fetch");
    EXPECT_EQ(CodeGeneration::title(CodeGenerator::swiftURLSession), "Swift \u2013 URLSession");

    // The slash and U+2028 stay as they are, while control characters are escaped.
    EXPECT_EQ(jsonStringLiteral("a/b\"\\\t\x01\u2028"), "\"a/b\\\"\\\\\\t\\u0001\u2028\"");
    EXPECT_EQ(swiftStringLiteral("\x1b\t\"\\\u00e9"), "\"\\u{1b}\\t\\\"\\\\\u00e9\"");
    EXPECT_EQ(pythonDict({}), "{}");
    // Repeated names are both written out; merging them is not this helper's task.
    EXPECT_EQ(pythonDict({{"a", "1"}, {"a", "2"}}), "{\n  \"a\": \"1\",\n  \"a\": \"2\"\n}");
    // A single quote cannot be escaped inside single quotes, so the text closes them, adds an
    // escaped quote and opens them again.
    EXPECT_EQ(shellQuoted("it's"), "'it'\\''s'");
    // The backslash is doubled and the quote gets one of its own, so two characters become four.
    EXPECT_EQ(curlFormQuoted("a\\\"b"), "\"a\\\\\\\"b\"");
    EXPECT_EQ(curlFormName("a=@/x;"), "a%3D@/x;");
}
