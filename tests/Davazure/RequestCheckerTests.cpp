/*
 * Runs hand-built requests against small documents and compares the violations as texts: where,
 * what is wrong, and the broken rule in brackets. Most tests start from a request that passes and
 * change one part, so that the expected text can come from that part alone. The shared helper
 * reads its document anew for each check, finds the operation by path and passes on the limit on
 * violations. The last test instead lets several threads check against one document and compares
 * their results with checks made alone.
 */
#include <Davazure/JSONReader.h>
#include <Davazure/JSONStrings.h>
#include <Davazure/RequestChecker.h>

#include "SchemaFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Davazure;
using DavazureTest::violationTexts;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The large operation covers parameters and bodies, and the smaller ones isolate how a media type
// is picked. Accept, CONTENT-TYPE and authorization are declared as required header parameters in
// different cases, yet requests without Accept or authorization pass: these three names are not
// checked as parameters. X-Trace has no schema, so only its presence counts.
OpenAPIDocument checkerDocument()
{
    return OpenAPIDocument::read(R"({"openapi":"3.1.0","info":{"title":"t","version":"1"},"paths":{
        "/items/{id}": {"post": {
            "parameters": [
                {"name": "id", "in": "path", "required": true, "schema": {"type": "integer"}},
                {"name": "limit", "in": "query", "schema": {"type": "integer"}},
                {"name": "ids", "in": "query", "schema": {"type": "array", "items": {"type": "integer"}}},
                {"name": "either", "in": "query", "schema": {"oneOf": [{"type": "array", "items": {"type": "integer"}}, {"type": "string", "maxLength": 3}]}},
                {"name": "needed", "in": "query", "required": true, "schema": {"type": "integer"}},
                {"name": "filter[a]", "in": "query", "schema": {"type": "integer"}},
                {"name": "Accept", "in": "header", "required": true, "schema": {"type": "string"}},
                {"name": "CONTENT-TYPE", "in": "header", "required": true, "schema": {"type": "string"}},
                {"name": "authorization", "in": "header", "required": true, "schema": {"type": "string"}},
                {"name": "meta", "in": "query", "content": {"application/json": {"schema": {"type": "object", "required": ["k"]}}}},
                {"name": "X-Trace", "in": "header", "required": true}
            ],
            "requestBody": {"required": true, "content": {
                "application/json": {"schema": {"type": "object", "required": ["name"], "properties": {"name": {"type": "string"}}}},
                "application/xml": {"schema": {}},
                "application/*": {"schema": {"type": "object"}},
                "text/plain": {"schema": {"type": "string", "maxLength": 3}},
                "application/x-www-form-urlencoded": {"schema": {"type": "object", "properties": {"n": {"type": "integer"}}}}
            }}
        }},
        "/plain": {"post": {"requestBody": {"content": {"application/xml": {"schema": {}}, "application/json": {"schema": {"type": "object"}}}}}},
        "/strict": {"post": {"requestBody": {"content": {"application/json": {"schema": {}}, "application/xml": {"schema": {}}}}}},
        "/many": {"get": {"parameters": []}},
        "/written": {"post": {"requestBody": {"content": {"Text/Plain; charset=utf-8": {"schema": {"maxLength": 2}},
                                                          "\tAPPLICATION/*": {"schema": {"type": "array"}}}}}}
    }})",
                                 std::nullopt);
}

// Returns a reference into the document, which must outlive it. The first operation with the path
// is taken, which is enough as each path here has one; an unknown path throws, so a mistyped path
// fails the test.
const OpenAPIOperation& operation(const OpenAPIDocument& document, std::string_view path)
{
    for (const auto& candidate : document.operations) {
        if (candidate.path == path)
            return candidate;
    }
    throw std::runtime_error("no operation");
}

// The smallest request that "/items/{id}" accepts: its path parameter, the one required query
// field, the one required header that is checked, and a JSON body with a name. Values are texts,
// and "5" is read as an integer because the schema asks for one.
OpenAPIRequest validRequest()
{
    OpenAPIRequest request;
    request.pathParameters = {{"id", "5"}};
    request.query = {{"needed", "1"}};
    request.headers = {{"X-Trace", "t"}, {"Content-Type", "application/json"}};
    const std::string body = R"({"name":"x"})";
    request.body.assign(body.begin(), body.end());
    return request;
}

// The document lives only during this call; the returned texts are strings of their own. The
// default limit of 50 is far above what the other tests provoke, so only the limit test is cut
// short by it.
std::vector<std::string> check(const OpenAPIRequest& request, std::string_view path = "/items/{id}", std::int64_t limit = 50)
{
    const auto document = checkerDocument();
    return violationTexts(RequestChecker::check(request, operation(document, path), document, limit));
}

// The JSON reader's own message for a text that doesn't parse.
std::string readerMessage(std::string_view text)
{
    // Taking the message from the reader keeps its wording out of the expected texts. If the text
    // parsed after all, "parsed" would make the comparison fail.
    try {
        JSONReader::parse(text);
    } catch (const JSONReader::Failure& failure) {
        return failure.message;
    }
    return "parsed";
}

void setBody(OpenAPIRequest& request, std::string_view body)
{
    request.body.assign(body.begin(), body.end());
}

} // namespace

TEST(RequestChecker, ValidRequestPasses)
{
    EXPECT_THAT(check(validRequest()), IsEmpty());
}

TEST(RequestChecker, Parameters)
{
    struct Row { std::vector<OpenAPIRequest::Field> query; std::vector<std::string> texts; };
    // Each row replaces the whole query, so "needed" is repeated wherever its absence isn't the
    // point. "1,2" is split into [1,2]. "abc" for "either" fails as a list of integers but fits as
    // a string of at most 3 characters. "meta" is declared with a JSON media type, so its text is
    // parsed first and can fail by syntax. A name with brackets is quoted in the place.
    const std::vector<Row> rows = {
        {{{"needed", "1"}, {"limit", "abc"}}, {"query.limit must be an integer, got the string \"abc\" (type)"}},
        {{{"needed", "1"}, {"ids", "1,2"}}, {}},                              // the comma reading fits
        {{{"needed", "1"}, {"either", "abc"}}, {}},                           // the single-value reading fits
        {{{"needed", ""}}, {"query.needed must be an integer, got null (type)"}},   // present, read as null
        {{}, {"query.needed is required (missing)"}},
        {{{"needed", "1"}, {"filter[a]", "x"}}, {"query[\"filter[a]\"] must be an integer, got the string \"x\" (type)"}},
        {{{"needed", "1"}, {"meta", "{}"}}, {"query.meta.k is required (missing)"}},
        {{{"needed", "1"}, {"meta", "{"}}, {"query.meta isn't valid JSON: " + readerMessage("{") + " (syntax)"}},
    };
    for (const auto& row : rows) {
        auto request = validRequest();
        request.query = row.query;
        EXPECT_EQ(check(request), row.texts);
    }
    auto request = validRequest();
    // Drops X-Trace alone. The expected list has one entry, so Accept and authorization, which are
    // missing too, must stay unmentioned.
    request.headers = {{"Content-Type", "application/json"}};
    EXPECT_THAT(check(request), ElementsAre("header.X-Trace is required (missing)"));
}

TEST(RequestChecker, LimitStopsBeforeTheBody)
{
    auto request = validRequest();
    request.pathParameters = {{"id", "x"}};
    // Together with the bad id this makes three parameter violations, and the empty object adds a
    // fourth for the missing name. A limit of 2 stops among the parameters, while 4 leaves just
    // enough room for the body's, which comes last.
    request.query = {{"limit", "a"}, {"needed", "b"}};
    setBody(request, "{}");
    EXPECT_EQ(check(request, "/items/{id}", 2).size(), 2u);
    EXPECT_THAT(check(request, "/items/{id}", 4).back(), testing::HasSubstr("body.name is required"));
}

TEST(RequestChecker, Bodies)
{
    struct Row { std::optional<std::string> contentType; std::string body; std::vector<std::string> texts; };
    const std::vector<Row> rows = {
        {"application/json; charset=utf-8", "{}", {"body.name is required (missing)"}},
        {"application/json", "", {"body is required (missing)"}},
        {"text/plain", "abcd", {"body must be at most 3 characters, got 4 (maxLength)"}},
        {"application/vnd.api+json", "[]", {"body must be an object, got an array (type)"}},
        {"application/x-www-form-urlencoded", "n=x", {"body.n must be an integer, got the string \"x\" (type)"}},
        {"image/png", "\x89PNG", {"header.Content-Type is image/png; the operation takes application/json, application/xml, "
                                  "application/*, text/plain or application/x-www-form-urlencoded (mediaType)"}},
        {"application/json", "{\n\"name\": \"x\",\n  \u00e9}", {"body isn't valid JSON: " + readerMessage("{\n\"name\": \"x\",\n  \u00e9}") + " (line 3, column 3) (syntax)"}},
        {std::nullopt, "{}", {"body.name is required (missing)"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        auto request = validRequest();
        // The headers are set anew because the valid request already has a Content-Type, and a
        // second one would be joined to it. X-Trace must stay, or each row would gain a violation.
        request.headers = {{"X-Trace", "t"}};
        if (row.contentType)
            request.headers.push_back({"Content-Type", *row.contentType});
        setBody(request, row.body);
        EXPECT_EQ(check(request), row.texts);
    }
    // No Content-Type is sent. XML is listed first with a schema that accepts anything, so the
    // violation shows that JSON was chosen over the first entry.
    OpenAPIRequest plain;
    setBody(plain, "[1]");
    EXPECT_THAT(check(plain, "/plain"), ElementsAre("body must be an object, got an array (type)"));   // parsed as JSON
    plain.headers = {{"Content-Type", "text/plain"}};
    // The JSON schema here accepts everything, so the only violation can come from the media type.
    EXPECT_THAT(check(plain, "/strict"),
                ElementsAre("header.Content-Type is text/plain; the operation takes application/json or application/xml (mediaType)"));

    // Media types the document writes in another case, with parameters or spaces, still take theirs.
    const std::pair<std::string, std::vector<std::string>> written[] = {
        {"text/plain", {"body must be at most 2 characters, got 3 (maxLength)"}},
        {"TEXT/PLAIN;charset=utf-8", {"body must be at most 2 characters, got 3 (maxLength)"}},
        {"application/json", {"body must be an array, got the string \"abc\" (type)"}},
        {"image/png", {"header.Content-Type is image/png; the operation takes Text/Plain; charset=utf-8 or \tAPPLICATION/* (mediaType)"}},
    };
    // "text/plain" finds "Text/Plain; charset=utf-8", and "application/json" finds the wildcard
    // written with a tab and in capitals. The message for an unknown type repeats the document's
    // own spelling, tab included.
    for (const auto& [type, texts] : written) {
        SCOPED_TRACE(type);
        OpenAPIRequest request;
        request.headers = {{"Content-Type", type}};
        // JSON needs the quotes: a bare abc would give a syntax violation instead of the type
        // violation expected.
        setBody(request, type == "application/json" ? "\"abc\"" : "abc");
        EXPECT_EQ(check(request, "/written"), texts);
    }
    // A Content-Type sent twice is read as both, joined.
    OpenAPIRequest twice;
    // The header names differ only in case and count as one header. The joined value matches no
    // entry, although each half would on its own.
    twice.headers = {{"content-type", "text/plain"}, {"Content-Type", "TEXT/PLAIN"}};
    setBody(twice, "abc");
    EXPECT_THAT(check(twice, "/written"), ElementsAre("header.Content-Type is text/plain, text/plain; the operation takes "
                                                      "Text/Plain; charset=utf-8 or \tAPPLICATION/* (mediaType)"));
}

TEST(RequestChecker, JSONStringLiterals)
{
    std::string out;
    appendJSONString("a\"b\tc\x01/\u00e9", out);
    EXPECT_EQ(out, "\"a\\\"b\\tc\\u0001/\u00e9\"");
}

TEST(RequestChecker, ChecksFromManyThreadsShareTheDocumentsReferenceTargets)
{
    // "gift" refers to a schema that doesn't exist, which must not count against a request that
    // sends it.
    const auto document = OpenAPIDocument::read(R"({"openapi":"3.1.0","info":{"title":"t","version":"1"},"paths":{
        "/orders": {"post": {"requestBody": {"content": {"application/json": {"schema": {"$ref": "#/components/schemas/Order"}}}}}}},
        "components": {"schemas": {
            "Order": {"type": "object", "required": ["lines"], "properties": {
                "lines": {"type": "array", "items": {"$ref": "#/components/schemas/Line"}},
                "payment": {"$ref": "#/components/schemas/Card"}, "gift": {"$ref": "#/components/schemas/Missing"}}},
            "Line": {"type": "object", "required": ["sku"], "properties": {"sku": {"type": "string", "pattern": "^[A-Z]{3}$"}}},
            "Card": {"type": "object", "required": ["last4"], "properties": {"last4": {"type": "string", "minLength": 4}}}}}})",
                                                std::nullopt);
    // The first body breaks a pattern in its second line and a minimum length of 4 with "12". The
    // second is valid, its "gift" included. The third has a line without a sku.
    const std::vector<std::string> bodies = {
        R"({"lines":[{"sku":"ABC"},{"sku":"abc"}],"payment":{"last4":"12"}})",
        R"({"lines":[{"sku":"XYZ"}],"payment":{"last4":"1234"},"gift":7})",
        R"({"lines":[{}]})",
    };
    // The operation is taken from the same document that is passed to the checker, so a copy is
    // checked wholly by itself.
    const auto texts = [&](const OpenAPIDocument& over, const std::string& body) {
        OpenAPIRequest request;
        request.headers = {{"Content-Type", "application/json"}};
        setBody(request, body);
        return violationTexts(RequestChecker::check(request, over.operations.front(), over, 50));
    };
    // Each body alone on a document of its own: nothing found before by other checks.
    std::vector<std::vector<std::string>> alone;
    for (const auto& body : bodies)
        alone.push_back(texts(OpenAPIDocument(document), body));
    EXPECT_THAT(alone[0], ElementsAre("body.lines[1].sku must match the pattern ^[A-Z]{3}$, got \"abc\" (pattern)",
                                      "body.payment.last4 must be at least 4 characters, got 2 (minLength)"));
    EXPECT_THAT(alone[1], IsEmpty());
    EXPECT_THAT(alone[2], ElementsAre("body.lines[0].sku is required (missing)"));

    std::vector<std::thread> threads;
    std::atomic<int> differing{0};
    for (int t = 0; t < 4; ++t) {
        // The thread's number is captured by value because the loop goes on changing it. The rest
        // is captured by reference and stays alive, as the threads are joined before the test
        // ends.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Thread t starts at body t modulo 3, so different bodies are checked against the
                // shared document at the same time.
                const std::size_t which = static_cast<std::size_t>(t + i) % bodies.size();
                // Threads only count differences in an atomic; the comparison that can fail the
                // test is made once, after they have ended.
                if (texts(document, bodies[which]) != alone[which])
                    ++differing;
            }
        });
    }
    // A std::thread destroyed while still joinable ends the program, and the count is final only
    // after the joins.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(differing.load(), 0);
}
