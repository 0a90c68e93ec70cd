/*
 * Checks the exact wording MockText gives a recorded call. Each test fills a MockCall, a
 * MockOutcome or a plain value by hand and compares the complete string, so a changed dot, quote
 * or line break fails. Requests are shown with their credentials masked, while responses are shown
 * as they are. An outcome has two texts: a short summary, and an explanation that also draws on
 * the call's request.
 */
#include <mock/MockText.h>

#include "MockFixtures.h"

#include <gtest/gtest.h>

using namespace TrevixMock;
using namespace std::chrono_literals;

namespace {

// The mask has one fixed length, so the text doesn't show how long the hidden value was: "k" and
// "abc" look the same.
const std::string M = "\u2022\u2022\u2022\u2022";

TEST(MockText, RequestTextMasksCredentialsAndSecretNames)
{
    MockCall call;
    // Monkey is masked because its name contains "key", so matching isn't limited to whole words.
    // Bearer and the cookie names stay readable, and an empty header keeps the space after its
    // colon.
    call.request = MockTest::request("GET", "/pets?api_key=abc&limit=2",
                                     {{"Authorization", "Bearer tok"}, {"Cookie", "session=1; theme=dark"}, {"X-Api-Key", "k"},
                                      {"Monkey", "m"}, {"Accept", ""}});
    EXPECT_EQ(MockText::requestText(call), "GET /pets?api_key=" + M + "&limit=2 HTTP/1.1\nAuthorization: Bearer " + M +
                                               "\nCookie: session=" + M + "; theme=" + M + "\nX-Api-Key: " + M + "\nMonkey: " + M +
                                               "\nAccept: ");
    // With no space there is no scheme word to keep, so the whole value is masked.
    EXPECT_EQ(MockText::maskedHeaderValue("Authorization", "token"), M);
    // Names are compared decoded but written as they came: access%5Ftoken counts as access_token.
    // A bare token has no value to mask, and the empty pair and the fragment survive.
    EXPECT_EQ(MockText::target("/p?access%5Ftoken=1&access+token=2&tokenizer=3&token&&x=1#f"),
              "/p?access%5Ftoken=" + M + "&access+token=" + M + "&tokenizer=" + M + "&token&&x=1#f");
    EXPECT_EQ(MockText::target("/p?"), "/p?");
}

TEST(MockText, ResponseTextShowsEverythingAndPreviewsBodies)
{
    MockCall call;
    call.status = 299;
    // Set-Cookie in a response is not masked, unlike Cookie in a request. Status 299 has no
    // standard reason phrase, so the number fills in.
    call.responseHeaders = {{"Set-Cookie", "session=1"}};
    call.responseBody = bytesOf("ok");
    call.responseBodySize = 2;
    EXPECT_EQ(MockText::responseText(call), "HTTP/1.1 299 Status 299\nSet-Cookie: session=1\n\nok");
    EXPECT_EQ(MockText::bodyPreview({}, 0), "");
    // 0xFF never occurs in UTF-8, so only the byte count is shown.
    EXPECT_EQ(MockText::bodyPreview(Bytes(12, 0xFF), 12), "\n\n(12 bytes, not text)");
    // E2 82 starts a three-byte character that the preview cuts short. It is left out of the text
    // but still counted in the 4 bytes, and 100000 / 1024 = 97.7 gives 98 KB.
    EXPECT_EQ(MockText::bodyPreview(bytesOf("ab\xE2\x82"), 100000), "\n\nab\n\u2026 the first 4 bytes of 98 KB");
    // Two line breaks come before the body, so 2 + 65536 = 65538 skips exactly to the closing
    // note.
    EXPECT_EQ(MockText::bodyPreview(Bytes(65536, 'a'), 100000).substr(65538), "\n\u2026 the first 64 KB of 98 KB");
}

TEST(MockText, SummariesAndExplanations)
{
    using Violation = Davazure::OpenAPIViolation;
    const Violation query{Violation::Location::query, "limit", "is too big", Violation::Kind::schema("maximum")};
    const Violation body{Violation::Location::body, "/name", "is missing", Violation::Kind::missing()};
    const Violation type{Violation::Location::body, "", "isn't taken", Violation::Kind::mediaType()};
    // The subject depends on where the errors are: a query error beside a body error makes it the
    // request, body errors alone make it the body.
    EXPECT_EQ(MockText::summary(MockOutcome{MockOutcome::InvalidRequest{"GET /p", {query, body}}}),
              "The request doesn\u2019t match the file: 2 errors");
    EXPECT_EQ(MockText::summary(MockOutcome{MockOutcome::InvalidRequest{"GET /p", {body}}}), "The body doesn\u2019t match the file: 1 error");
    // A media type error decides the summary even when a query error comes first in the list.
    EXPECT_EQ(MockText::summary(MockOutcome{MockOutcome::InvalidRequest{"GET /p", {query, type}}}),
              "The body\u2019s type isn\u2019t one the file takes");
    // 33554432 is 32 * 1024 * 1024.
    EXPECT_EQ(MockText::summary(MockOutcome{MockOutcome::TooLarge{33554432}}), "Body over 32 MB");

    // The NoSuccessResponse note changes both texts, as it says why default was picked.
    MockAnswered automatic{"GET /api/p", MockAnswered::Choice::automatic, {"default", MockAnswer::Body::example()}, false,
                           {MockNote{MockNote::NoSuccessResponse{}}}};
    EXPECT_EQ(MockText::summary(MockOutcome{automatic}), "No 2xx \u2192 default \u00b7 the file\u2019s example");
    MockCall call;
    call.outcome.value = automatic;
    EXPECT_EQ(MockText::explanation(call),
              "Automatic: GET /api/p has no 2xx response in the file, so default \u00b7 the file\u2019s example stood in.");

    MockAnswered requested{"GET /p", MockAnswered::Choice::requested, {"200", MockAnswer::Body::schema()}, true,
                           {MockNote{MockNote::HeadAsGet{}}, MockNote{MockNote::ExampleNotInFile{"x", {"example", "a"}}}}};
    // The summary leaves out the HEAD and missing example notes; the explanation adds them as
    // sentences, in list order.
    EXPECT_EQ(MockText::summary(MockOutcome{requested}), "Asked for: 200 \u00b7 built from the schema, new values");
    call.outcome.value = requested;
    EXPECT_EQ(MockText::explanation(call),
              "The request asked for 200 \u00b7 built from the schema, with Prefer or ?__code= and ?__example=. The body was built from "
              "the schema with new values, as on every call. The file has no HEAD for this path: it answered as GET, without the body. "
              "The file has no example \u00abx\u00bb, only \u00abexample\u00bb, \u00aba\u00bb: the usual body went instead.");

    // The target is in absolute form with a query and a fragment; the explanation below shows only
    // its path, /p/q.
    call.request = MockTest::request("GET", "http://h:1/p/q?x#f");
    call.outcome.value = MockOutcome::InvalidRequest{"GET /p", {query}};
    EXPECT_EQ(MockText::explanation(call), "\u00abCheck requests against the file\u00bb is on, and the request doesn\u2019t match the file "
                                           "for GET /p.\n\u2022 limit is too big\nTurn the check off to get the file\u2019s answer anyway.");
    call.outcome.value = MockOutcome::NoOperation{};
    EXPECT_EQ(MockText::explanation(call), "No operation in the file matches GET /p/q. The answer lists the ones there are.");
}

TEST(MockText, ClientsAddressesCountsAndDurations)
{
    struct Row {
        const char* agent;
        std::optional<std::string> client;
    };
    // The version after the slash is dropped and %20 is decoded. Edge also names Chrome and
    // Safari, so it has to be recognised before them. A blank agent gives no client at all, not an
    // empty name.
    const Row rows[] = {
        {"curl/8.4.0", "curl"},
        {"My%20App/2", "My App"},
        {"Mozilla/5.0 (X11) Chrome/120 Safari/537 Edg/120", "Edge"},
        {"Mozilla/5.0 (X11) Gecko", "a browser"},
        {"   ", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MockText::client(MockTest::request("GET", "/", {{"User-Agent", row.agent}})), row.client) << row.agent;

    auto document = MockTest::petstore();
    // The base path is added only when a document is passed; with null the address ends at the
    // port.
    EXPECT_EQ(MockText::address(4010, &document), "http://127.0.0.1:4010/api");
    EXPECT_EQ(MockText::address(4010, nullptr), "http://127.0.0.1:4010");
    EXPECT_EQ(MockText::operationCount(1), "1 operation");
    EXPECT_EQ(MockText::operationCount(0), "0 operations");
    EXPECT_EQ(MockText::version("2.0"), "Swagger 2.0");
    EXPECT_EQ(MockText::version("3.1.0"), "OpenAPI 3.1.0");
    EXPECT_EQ(MockText::duration(400us), "<1 ms");
    // 2.5 rounds up to 3, not to the even 2.
    EXPECT_EQ(MockText::duration(2500us), "3 ms");
    // The unit is chosen before rounding: 999.6 ms is still under a second, so it reads 1000 ms
    // and not 1.0 s.
    EXPECT_EQ(MockText::duration(999600us), "1000 ms");
    EXPECT_EQ(MockText::duration(1234ms), "1.2 s");
    EXPECT_EQ(MockText::duration(75s), "75.0 s");
    EXPECT_EQ(MockText::label({"200", MockAnswer::Body::example("a")}), "200 \u00b7 example \u00aba\u00bb");
}

} // namespace
