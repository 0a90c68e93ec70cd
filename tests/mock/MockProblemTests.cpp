/*
 * Checks the texts and header lists that the problem and CORS helpers return when called directly
 * with hand-made values. Documents are compared as whole strings and the exposing CORS list as a
 * whole vector, so order, indentation and escaping count as much as content.
 */
#include <mock/MockProblem.h>

#include "MockFixtures.h"

#include <gtest/gtest.h>

using namespace TrevixMock;
using Davazure::OpenAPIValue;

namespace {

TEST(MockProblem, ReasonPhrases)
{
    // 99 and 600 lie just outside 100 to 599 and give "Unknown"; a code inside that range without
    // a phrase of its own, such as 299, gives "Status 299".
    const std::pair<int, const char*> rows[] = {
        {99, "Unknown"}, {600, "Unknown"}, {100, "Status 100"}, {599, "Status 599"}, {413, "Content Too Large"},
        {422, "Unprocessable Content"}, {404, "Not Found"}, {299, "Status 299"}, {418, "Status 418"},
    };
    for (const auto& [status, phrase] : rows)
        EXPECT_EQ(reasonPhrase(status), phrase) << status;
}

TEST(MockProblem, DocumentMembersInOrderWithReplacement)
{
    EXPECT_EQ(textOf(problemDocument(404, std::nullopt, std::nullopt)),
              "{\n  \"type\": \"about:blank\",\n  \"title\": \"Not Found\",\n  \"status\": 404\n}");
    // An extra member with a name already present replaces the value in place: "title" stays
    // second, while "errors" and "available" go after "detail" in the order given.
    const auto document = problemDocument(
        422, "Bad", "Tab\there \"quoted\" \x01",
        {{"errors", OpenAPIValue::array({})}, {"available", OpenAPIValue::array({OpenAPIValue::string("a")})},
         {"title", OpenAPIValue::string("Replaced")}});
    EXPECT_EQ(textOf(document), "{\n  \"type\": \"about:blank\",\n  \"title\": \"Replaced\",\n  \"status\": 422,\n"
                                "  \"detail\": \"Tab\\there \\\"quoted\\\" \\u0001\",\n  \"errors\": [],\n"
                                "  \"available\": [\n    \"a\"\n  ]\n}");
}

TEST(MockProblem, CorsHeadersExposeTheAnswersOwnHeaders)
{
    // Content-Type is left out of the exposed names. The two spellings of X-Rate-Limit both stay,
    // as repeated names aren't merged.
    EXPECT_EQ(corsHeaders("o", {{"Content-Type", "x"}, {"Allow", "GET"}, {"X-Rate-Limit", "1"}, {"Vary", "Accept"}, {"x-rate-limit", "2"}}),
              (std::vector<MockHeader>{{"Access-Control-Allow-Origin", "o"},
                                       {"Access-Control-Allow-Credentials", "true"},
                                       {"Vary", "Origin"},
                                       {"Access-Control-Expose-Headers", "Allow, X-Rate-Limit, Vary, x-rate-limit"}}));
    // Three headers are left because both names are excluded, whatever their case, and an empty
    // expose list isn't sent. An empty origin still gets its headers.
    EXPECT_EQ(corsHeaders("", {{"Content-Type", "x"}, {"CONTENT-LENGTH", "1"}}).size(), 3u);
}

TEST(MockProblem, PreflightWithoutRequestedHeaders)
{
    // An empty list of requested headers counts as none. With no requested method either, the
    // answer falls back to GET.
    const auto request = MockTest::request("OPTIONS", "/", {{"Origin", "o"}, {"Access-Control-Request-Headers", ""}});
    const auto headers = preflightHeaders(request, "o");
    EXPECT_EQ(headers[2], (MockHeader{"Access-Control-Allow-Methods", "GET"}));
    for (const auto& header : headers)
        EXPECT_NE(header.name, "Access-Control-Allow-Headers");
}

} // namespace
