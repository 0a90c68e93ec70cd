/*
 * Sends hand-made requests through a responder built on the petstore fixture and checks status,
 * headers, body text and the outcome, which records why the answer was given. The cases run
 * roughly in the order in which a request can be stopped: preflight, routing, credentials, request
 * check and negotiation, then the choice between automatic, requested and forced answers. Outcomes
 * and the keys of forced answers name paths differently: "GET /api/pets" is the path as requested,
 * "GET /pets" the operation as the file has it.
 */
#include <mock/MockProblem.h>
#include <mock/MockResponder.h>

#include "MockFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace TrevixMock;
using MockTest::bodyText;
using MockTest::request;
using testing::ElementsAre;

namespace {

// GoogleTest builds a new object for each test, so a test starts with an unused responder and the
// random source at its seed, whatever ran before.
class MockResponderTest : public ::testing::Test {
protected:
    // Hands over the same random source on each call, so two dynamic answers within one test can
    // differ.
    MockResponse respond(const MockRequest& request, const MockSettings& settings = {})
    {
        return responder.respond(request, settings, random);
    }
    // Gives the details of a normal answer. The reference mustn't outlive the response it is taken
    // from, so tests keep the response in a variable.
    static const MockAnswered& answered(const MockResponse& response)
    {
        const auto* answered = response.outcome.as<MockAnswered>();
        // Throws because the ASSERT macros can't be used in a function that returns a value;
        // GoogleTest reports the exception as a failure of the running test.
        if (!answered)
            throw std::runtime_error("not answered");
        return *answered;
    }

    // The name given here is the one that shows up in answers, as in "The request doesn't match
    // petstore.yaml".
    MockResponder responder{MockTest::petstore(), std::string("petstore.yaml")};
    // A fixed seed makes the dynamic samples the same in every run.
    Davazure::SeededRandom random{7};
};

TEST_F(MockResponderTest, PreflightIsAnsweredBeforeRouting)
{
    // No operation has the path /nowhere, so a 204 shows that routing wasn't asked; for the same
    // reason the response names no operation.
    auto response = respond(request("OPTIONS", "/nowhere",
                                    {{"Origin", "https://app.example"},
                                     {"Access-Control-Request-Method", "DELETE"},
                                     {"Access-Control-Request-Headers", "Authorization, Content-Type"}}));
    EXPECT_EQ(response.status, 204);
    EXPECT_TRUE(response.outcome.is<MockOutcome::Preflight>());
    EXPECT_FALSE(response.operation);
    EXPECT_TRUE(response.body.empty());
    EXPECT_EQ(response.headers, (std::vector<MockHeader>{
                                    {"Access-Control-Allow-Origin", "https://app.example"},
                                    {"Access-Control-Allow-Credentials", "true"},
                                    {"Access-Control-Allow-Methods", "DELETE"},
                                    {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
                                    {"Access-Control-Max-Age", "600"},
                                    {"Vary", "Origin, Access-Control-Request-Method, Access-Control-Request-Headers"},
                                }));
    // Lower-case options, or no Access-Control-Request-Method: routed like any method.
    EXPECT_EQ(respond(request("options", "/nowhere", {{"Origin", "x"}, {"Access-Control-Request-Method", "GET"}})).status, 404);
    // 405 and not 404, because the path exists and just lacks this method.
    EXPECT_EQ(respond(request("OPTIONS", "/api/pets", {{"Origin", "x"}})).status, 405);
}

TEST_F(MockResponderTest, NoOperationListsEveryOperationByteForByte)
{
    // The query is left out of the title: "/missing?x=1" is reported as "/missing".
    auto response = respond(request("GET", "/missing?x=1"));
    EXPECT_EQ(response.status, 404);
    EXPECT_TRUE(response.outcome.is<MockOutcome::NoOperation>());
    EXPECT_EQ(response.headers, (std::vector<MockHeader>{{"Content-Type", "application/problem+json"}}));
    // The listed order is also that of document().operations, which later tests index: 0 is GET
    // /api/pets, 2 is GET /api/pets/{petId}, 7 is GET /api/errors and 8 is GET /api/nothing.
    EXPECT_EQ(bodyText(response), R"({
  "type": "about:blank",
  "title": "No operation for GET /missing",
  "status": 404,
  "operations": [
    "GET /api/pets",
    "POST /api/pets",
    "GET /api/pets/{petId}",
    "DELETE /api/pets/{petId}",
    "GET /api/secure",
    "GET /api/keyed",
    "GET /api/ranges",
    "GET /api/errors",
    "GET /api/nothing",
    "GET /api/text"
  ]
})");
}

TEST_F(MockResponderTest, WrongMethodNamesTheAllowedOnes)
{
    auto response = respond(request("PUT", "/api/pets"));
    EXPECT_EQ(response.status, 405);
    // The outcome, the Allow header and the detail carry the same methods. HEAD isn't among them,
    // although the GET operation answers it.
    EXPECT_EQ(response.outcome, (MockOutcome{MockOutcome::MethodNotAllowed{{"GET", "POST"}}}));
    EXPECT_EQ(response.header("Allow"), "GET, POST");
    EXPECT_EQ(bodyText(response), R"({
  "type": "about:blank",
  "title": "Method Not Allowed",
  "status": 405,
  "detail": "PUT /api/pets isn't in the file; this path has GET, POST."
})");
}

TEST_F(MockResponderTest, HeadIsAnsweredByTheGetOperation)
{
    auto response = respond(request("HEAD", "/api/pets"));
    EXPECT_EQ(response.status, 200);
    // The operation is the GET one, with the path as the file writes it, without /api.
    EXPECT_EQ(response.operation, "GET /pets");
    EXPECT_FALSE(response.body.empty());   // the listener leaves it out
    // Stops the test here if there are no notes, as front() on an empty vector is undefined.
    ASSERT_FALSE(answered(response).notes.empty());
    EXPECT_TRUE(answered(response).notes.front().is<MockNote::HeadAsGet>());
    // Forced answers of the GET operation apply.
    MockSettings settings;
    // The key is method and path template from the file, not the path of a request. The request
    // below leaves out /api and still finds the operation.
    settings.forced["GET /pets/{petId}"] = {"200", MockAnswer::Body::example("dog")};
    auto forced = respond(request("HEAD", "/pets/1"), settings);
    EXPECT_EQ(answered(forced).choice, MockAnswered::Choice::forced);
}

TEST_F(MockResponderTest, MissingCredentialsGetAProblemWithChallenges)
{
    auto response = respond(request("GET", "/api/secure"));
    EXPECT_EQ(response.status, 401);
    // The false says that the file's own 401 answer wasn't used and the mock wrote the problem
    // document itself; the next test has the true case.
    EXPECT_EQ(response.outcome, (MockOutcome{MockOutcome::Unauthorized{"GET /api/secure", false}}));
    EXPECT_EQ(response.operation, "GET /secure");
    EXPECT_EQ(response.headers, (std::vector<MockHeader>{{"Content-Type", "application/problem+json"},
                                                         {"WWW-Authenticate", "Bearer realm=\"mock\""}}));
    EXPECT_EQ(bodyText(response), "{\n  \"type\": \"about:blank\",\n  \"title\": \"Unauthorized\",\n  \"status\": 401,\n"
                                  "  \"detail\": \"GET /api/secure needs bearerAuth: Authorization: Bearer \u2026. Any value works in the mock.\"\n}");
    // The header name and the word Bearer match in any case, and the token isn't compared with
    // anything. Another scheme such as Basic doesn't count.
    EXPECT_EQ(respond(request("GET", "/api/secure", {{"authorization", "bearer anything"}})).status, 200);
    EXPECT_EQ(respond(request("GET", "/api/secure", {{"Authorization", "Basic abc"}})).status, 401);
}

TEST_F(MockResponderTest, TheFilesOwnUnauthorizedAnswerIsUsedWhenItHasABody)
{
    auto response = respond(request("GET", "/api/keyed"));
    EXPECT_EQ(response.status, 401);
    EXPECT_EQ(response.outcome, (MockOutcome{MockOutcome::Unauthorized{"GET /api/keyed", true}}));
    // The answer keeps the content type and X-Reason from the file, and the challenge is added
    // after them. The API key, the other way in, has no challenge of its own.
    EXPECT_EQ(response.headers, (std::vector<MockHeader>{{"Content-Type", "application/json"},
                                                         {"X-Reason", "no key"},
                                                         {"WWW-Authenticate", "Basic realm=\"mock\""}}));
    EXPECT_EQ(bodyText(response), "{\n  \"message\": \"send a key\"\n}");
    // Either alternative lets the request through.
    EXPECT_EQ(respond(request("GET", "/api/keyed", {{"x-key", "1"}})).status, 200);
    // An empty key counts as no key.
    EXPECT_EQ(respond(request("GET", "/api/keyed", {{"X-Key", ""}})).status, 401);
}

TEST_F(MockResponderTest, RequestCheckGives422Or415)
{
    MockSettings settings;
    // Off by default: the last line of this test sends limit=500 without it and gets 200.
    settings.checkRequests = true;
    // The path and the content type fit, so it's the body that fails the check.
    auto invalid = respond(request("POST", "/api/pets", {{"Content-Type", "application/json"}}, R"({"id": "x"})"), settings);
    EXPECT_EQ(invalid.status, 422);
    ASSERT_TRUE(invalid.outcome.is<MockOutcome::InvalidRequest>());
    EXPECT_EQ(invalid.outcome.as<MockOutcome::InvalidRequest>()->operation, "POST /api/pets");
    // Compares just the beginning, since what follows "at" is the place and wording of the single
    // errors.
    EXPECT_THAT(bodyText(invalid), testing::StartsWith("{\n  \"type\": \"about:blank\",\n  \"title\": \"The request doesn't match "
                                                       "petstore.yaml\",\n  \"status\": 422,\n  \"errors\": [\n    {\n      \"at\": "));

    // A content type the operation doesn't take is told apart from a body that doesn't fit: 415,
    // not 422.
    auto wrongType = respond(request("POST", "/api/pets", {{"Content-Type", "text/plain"}}, "x"), settings);
    EXPECT_EQ(wrongType.status, 415);

    // The control parameters never reach the check; a differently cased one does.
    EXPECT_EQ(respond(request("GET", "/api/pets?__code=200&__example=x&__dynamic=true&limit=5"), settings).status, 200);
    EXPECT_EQ(respond(request("GET", "/api/pets?limit=500"), settings).status, 422);
    // With the check off, the same request gets the normal answer.
    EXPECT_EQ(respond(request("GET", "/api/pets?limit=500")).status, 200);
}

TEST_F(MockResponderTest, AcceptThatRulesOutEveryTypeGives406)
{
    // Two Accept headers in different case count as one list, which the detail shows joined in
    // order: "text/html, image/png;q=0.5".
    auto response = respond(request("GET", "/api/pets", {{"Accept", "text/html"}, {"accept", "image/png;q=0.5"}}));
    EXPECT_EQ(response.status, 406);
    // The outcome holds the types the operation could have sent, the same ones the body lists
    // under "available".
    EXPECT_EQ(response.outcome, (MockOutcome{MockOutcome::NotAcceptable{"GET /api/pets", {"application/json"}}}));
    EXPECT_EQ(bodyText(response), R"({
  "type": "about:blank",
  "title": "Not Acceptable",
  "status": 406,
  "detail": "GET /api/pets answers with application/json; the request accepts text/html, image/png;q=0.5.",
  "available": [
    "application/json"
  ]
})");
    // A forced answer without body still goes through negotiation.
    MockSettings settings;
    settings.forced["GET /pets"] = {"200", MockAnswer::Body::none()};
    EXPECT_EQ(respond(request("GET", "/api/pets", {{"Accept", "text/html"}}), settings).status, 406);
}

TEST_F(MockResponderTest, AutomaticAnswerUsesTheExampleAndResponseHeaders)
{
    auto response = respond(request("GET", "/api/pets"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.operation, "GET /pets");
    // A header defined as Content-Type never comes from the definitions.
    EXPECT_EQ(response.headers, (std::vector<MockHeader>{{"Content-Type", "application/json"}, {"X-Rate-Limit", "100"}}));
    EXPECT_EQ(bodyText(response), "[\n  {\n    \"id\": 1,\n    \"name\": \"Rex\"\n  }\n]");
    // The last two values are the dynamic flag and the notes: a plain success with an unnamed
    // example has nothing to remark.
    EXPECT_EQ(answered(response),
              (MockAnswered{"GET /api/pets", MockAnswered::Choice::automatic, {"200", MockAnswer::Body::example()}, false, {}}));
}

TEST_F(MockResponderTest, AutomaticChoiceTable)
{
    // status is the number sent, answeredStatus the key of the response in the file. They differ
    // for ranges: "2XX" is sent as 200.
    struct Row {
        const char* target;
        int status;
        const char* answeredStatus;
        bool noSuccessNote;
    };
    // The /api/ranges row gets the note too: a "2XX" range is good enough to be chosen, but
    // doesn't count as a success response of its own.
    const Row rows[] = {
        {"/api/pets", 200, "200", false},    // 200 only
        {"/api/ranges", 200, "2XX", true},   // "2XX" before default and 404
        {"/api/errors", 404, "404", true},   // the lowest integer status
        {"/api/nothing", 200, "200", true},  // no responses at all
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        auto response = respond(request("GET", row.target));
        EXPECT_EQ(response.status, row.status);
        EXPECT_EQ(answered(response).answer.status, row.answeredStatus);
        EXPECT_EQ(answered(response).hasNote<MockNote::NoSuccessResponse>(), row.noSuccessNote);
    }
    // 201 and 200: the lowest wins.
    auto post = respond(request("POST", "/api/pets"));
    EXPECT_EQ(post.status, 200);
    // The 200 response has no content. The 201 one has, as the next test shows, so an empty body
    // confirms which was taken.
    EXPECT_TRUE(post.body.empty());
}

TEST_F(MockResponderTest, AskedForCodes)
{
    // A status can be asked for with Prefer: code= or with the query parameter __code. The 201
    // response has no example, so the body is a sample made from its schema.
    auto created = respond(request("POST", "/api/pets", {{"Prefer", "code=201"}}));
    EXPECT_EQ(created.status, 201);
    EXPECT_EQ(answered(created).choice, MockAnswered::Choice::requested);
    EXPECT_EQ(answered(created).answer, (MockAnswer{"201", MockAnswer::Body::schema()}));
    EXPECT_THAT(bodyText(created), testing::HasSubstr("\"name\""));

    // A status missing from the file is looked up in three steps. 201 isn't there, but "2XX"
    // covers it: that response's body goes out with the 201 asked for, and the note names the
    // range that stood in.
    auto stoodIn = respond(request("GET", "/api/ranges?__code=201"));
    EXPECT_EQ(stoodIn.status, 201);
    EXPECT_EQ(bodyText(stoodIn), "ranged");
    EXPECT_THAT(answered(stoodIn).notes, ElementsAre(MockNote{MockNote::StatusNotInFile{201, std::string("2XX")}}));

    // No range covers 503, so "default" supplies the answer. The status sent is still the one
    // asked for, while the answer records the key "default".
    auto fallback = respond(request("GET", "/api/ranges?__code=503"));
    EXPECT_EQ(fallback.status, 503);
    EXPECT_EQ(answered(fallback).answer.status, "default");

    // With neither a range nor a default, the mock sends a problem document under the status asked
    // for.
    auto missing = respond(request("GET", "/api/pets?__code=418"));
    EXPECT_EQ(missing.status, 418);
    EXPECT_EQ(missing.header("Content-Type"), "application/problem+json");
    EXPECT_EQ(bodyText(missing), R"({
  "type": "about:blank",
  "title": "Status 418",
  "status": 418,
  "detail": "The file has no 418 response for GET /api/pets: the mock sends 418 as asked."
})");
    // The body is none although a problem document was sent: the answer describes what the file
    // offers, and it offers nothing for 418. The note has no range for the same reason.
    EXPECT_EQ(answered(missing), (MockAnswered{"GET /api/pets", MockAnswered::Choice::requested, {"418", MockAnswer::Body::none()},
                                               false, {MockNote{MockNote::StatusNotInFile{418, std::nullopt}}}}));
}

TEST_F(MockResponderTest, WishedExamples)
{
    // The path asks for pet 9 and the body says 3: examples go out as written, without values from
    // the request.
    EXPECT_EQ(bodyText(respond(request("GET", "/api/pets/9?__example=dog"))), "{\n  \"id\": 3,\n  \"name\": \"Rex\"\n}");

    // The quotes around the name are taken off. An unknown name doesn't fail the request: the
    // first example, "cat", is sent, and the note lists the names there are. The choice still
    // counts as requested.
    auto missing = respond(request("GET", "/api/pets/9", {{"Prefer", "example=\"missing\""}}));
    EXPECT_EQ(answered(missing).choice, MockAnswered::Choice::requested);
    EXPECT_THAT(answered(missing).notes, ElementsAre(MockNote{MockNote::ExampleNotInFile{"missing", {"cat", "link", "dog"}}}));
    EXPECT_EQ(answered(missing).answer.body, MockAnswer::Body::example("cat"));

    // "link" is in the file, but as an external example, so it's skipped with a different note
    // from the one for an unknown name.
    auto link = respond(request("GET", "/api/pets/9?__example=link"));
    EXPECT_THAT(answered(link).notes, ElementsAre(MockNote{MockNote::ExternalExampleSkipped{"link"}}));
    EXPECT_EQ(answered(link).answer.body, MockAnswer::Body::example("cat"));

    // The 200 response has more than one type, and Accept decides which one's content is sent.
    auto xml = respond(request("GET", "/api/pets/9", {{"Accept", "application/xml"}}));
    EXPECT_EQ(xml.header("Content-Type"), "application/xml");
    EXPECT_EQ(bodyText(xml), "<pet/>");
}

TEST_F(MockResponderTest, ForcedAnswers)
{
    MockSettings settings;
    settings.forced["GET /pets/{petId}"] = {"200", MockAnswer::Body::example("dog")};
    // A forced answer wins over a status asked for in the request: 200 is sent despite __code=404.
    auto forced = respond(request("GET", "/api/pets/1?__code=404"), settings);
    EXPECT_EQ(forced.status, 200);
    EXPECT_EQ(answered(forced).choice, MockAnswered::Choice::forced);
    EXPECT_EQ(answered(forced).answer, (MockAnswer{"200", MockAnswer::Body::example("dog")}));

    // The operation has no 299 response, so this entry points at nothing. The request gets the
    // automatic answer, and the note keeps the forced one that couldn't be used.
    settings.forced["GET /pets/{petId}"] = {"299", MockAnswer::Body::none()};
    auto gone = respond(request("GET", "/api/pets/1"), settings);
    EXPECT_EQ(gone.status, 200);
    EXPECT_EQ(answered(gone).choice, MockAnswered::Choice::automatic);
    EXPECT_THAT(answered(gone).notes, ElementsAre(MockNote{MockNote::ForcedAnswerGone{{"299", MockAnswer::Body::none()}}}));

    // "default" sends 500 when the operation has a 2xx, else 200.
    const auto& document = responder.document();
    EXPECT_EQ(MockResponder::statusCode("default", document.operations[0]), 500);
    EXPECT_EQ(MockResponder::statusCode("default", document.operations[7]), 200);
    // A range becomes its lowest code, 400 here, with the x in either case.
    EXPECT_EQ(MockResponder::statusCode("4xx", document.operations[0]), 400);
}

TEST_F(MockResponderTest, NoContentAnswersLoseTheirBodyAndType)
{
    // HTTP allows no body with 204, so a content type would describe nothing and is dropped with
    // it.
    auto response = respond(request("DELETE", "/api/pets/1"));
    EXPECT_EQ(response.status, 204);
    EXPECT_TRUE(response.body.empty());
    EXPECT_FALSE(response.header("Content-Type"));
}

TEST_F(MockResponderTest, DynamicSamplesChangeAndFixedOnesDoNot)
{
    // The two requests are identical, so the bodies differ just because the random source has
    // moved on after the first.
    auto first = respond(request("POST", "/api/pets?__code=201&__dynamic=true"));
    auto second = respond(request("POST", "/api/pets?__code=201&__dynamic=true"));
    EXPECT_TRUE(answered(first).dynamic);
    EXPECT_NE(first.body, second.body);
    MockSettings dynamicOn;
    dynamicOn.dynamic = true;
    // The request overrules the setting, through Prefer as well as through the query, and "no"
    // means the same as "false". Both spellings then lead to the same fixed sample.
    auto fixedA = respond(request("POST", "/api/pets?__code=201", {{"Prefer", "dynamic=false"}}), dynamicOn);
    auto fixedB = respond(request("POST", "/api/pets?__code=201&__dynamic=no"), dynamicOn);
    EXPECT_FALSE(answered(fixedA).dynamic);
    EXPECT_EQ(fixedA.body, fixedB.body);
}

TEST_F(MockResponderTest, TextTypesCarrySamplesAsJSONText)
{
    auto response = respond(request("GET", "/api/text"));
    EXPECT_EQ(response.header("Content-Type"), "text/plain");
    // The schema's sample is written as indented JSON although the type is text/plain.
    EXPECT_EQ(bodyText(response), "{\n  \"a\": \"b\"\n}");
    // An octet-stream type with a schema offers no body.
    auto binary = respond(request("GET", "/api/text", {{"Accept", "application/octet-stream"}}));
    EXPECT_TRUE(binary.body.empty());
    EXPECT_FALSE(binary.header("Content-Type"));
}

TEST_F(MockResponderTest, OriginAddsCorsHeadersToEveryAnswer)
{
    for (const char* target : {"/api/pets", "/missing"}) {
        SCOPED_TRACE(target);
        // An empty Origin value still counts as an Origin header; leaving it out is what turns the
        // CORS headers off.
        auto response = respond(request("GET", target, {{"Origin", ""}}));
        ASSERT_GE(response.headers.size(), 3u);
        // CORS headers come last. /api/pets has four, since X-Rate-Limit has to be exposed;
        // /missing has three, because its one own header, Content-Type, isn't listed.
        auto cors = std::vector<MockHeader>(response.headers.end() - (std::string(target) == "/missing" ? 3 : 4), response.headers.end());
        EXPECT_EQ(cors[0], (MockHeader{"Access-Control-Allow-Origin", ""}));
        EXPECT_EQ(cors[2], (MockHeader{"Vary", "Origin"}));
    }
    auto response = respond(request("GET", "/api/pets", {{"Origin", "o"}}));
    EXPECT_EQ(response.headers.back(), (MockHeader{"Access-Control-Expose-Headers", "X-Rate-Limit"}));
    // Just Content-Type and X-Rate-Limit: without an Origin nothing is added.
    EXPECT_EQ(respond(request("GET", "/api/pets")).headers.size(), 2u);
}

TEST_F(MockResponderTest, AnswerListingsForTheViews)
{
    const auto& getPet = responder.document().operations[2];
    // Within a status the named examples come first and the schema sample after them; a status
    // without content gives one entry with no body. The external example "link" can't be sent and
    // isn't offered.
    EXPECT_EQ(MockResponder::answers(getPet),
              (std::vector<MockAnswer>{{"200", MockAnswer::Body::example("cat")},
                                       {"200", MockAnswer::Body::example("dog")},
                                       {"200", MockAnswer::Body::schema()},
                                       {"404", MockAnswer::Body::none()}}));
    // The automatic answer is the first entry of the listing above.
    EXPECT_EQ(MockResponder::automaticAnswer(getPet), (MockAnswer{"200", MockAnswer::Body::example("cat")}));
    // GET /api/nothing has no responses, so there is no answer to show, although a request to it
    // still gets a 200.
    EXPECT_EQ(MockResponder::automaticAnswer(responder.document().operations[8]), std::nullopt);
}

TEST(MockResponderName, FileNameFallsBackToTheDocumentsFile)
{
    EXPECT_EQ(MockResponder(MockTest::petstore()).fileName(), "petstore.yaml");
    // Read from text with no file name, and none is given to the responder either, which leaves
    // the general wording.
    EXPECT_EQ(MockResponder(Davazure::OpenAPIDocument::read(R"({"openapi":"3.1.0","info":{"title":"t","version":"1"},"paths":{}})",
                                                            std::nullopt))
                  .fileName(),
              "the file");
}

} // namespace
