/*
 * Checks how AISpace turns the JSON arguments of an AI app into a request to send, and what it
 * reports back afterwards. Most tests start from fixture(), a space with one collection whose
 * requests are picked by id. prepareSend gives either a refusal text or a Send, which refusal()
 * and ready() unpack; a Send then goes into sendAnswer with a hand-built request and response in
 * place of a real exchange. The server rule and the time texts are checked separately through
 * static functions.
 */
#include <TrevixKit/ai/AISpace.h>
#include <TrevixKit/execution/HTTPResponse.h>
#include <TrevixKit/execution/ResolvedRequest.h>
#include <TrevixKit/execution/ScriptOutput.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/JSONReader.h>

#include <gtest/gtest.h>

using namespace TrevixKit;

namespace {

// Four requests with different bodies: r1 is a GET with a query, r2 sends form-data, r3 is
// urlencoded and r4 has no body mode set. The last three sit in a folder inside the collection, so
// finding them also tests the search through nested items.
AISpace fixture()
{
    AISpace space;
    space.spaceName = "Team";
    space.environmentName = "Staging";
    // The type "secret" on token matters twice: changing the variable is refused, and its value
    // shows up as {{token}} in summaries and answers.
    space.environment.current = {KeyValue("host", "api.example.com"), KeyValue("token", "s3cr3t-token-value", std::nullopt, true, "secret"),
                                 KeyValue("name", "bob")};
    Collection collection;
    collection.id = "c1";
    collection.name = "Users";
    Item item("Search", Request("GET", "https://{{host}}/search?page=1&page=2&off=1", {}));
    item.id = "r1";
    // Index 2 is off=1, as page appears twice before it. Switched off here, it lets a later test
    // show that setting a parameter also turns it on.
    item.request->url.query[2].isEnabled = false;
    Item form("Upload", Request("POST", "https://{{host}}/upload"));
    form.id = "r2";
    form.request->body.mode = RequestBody::Mode::formdata;
    Item encoded("Login", Request("POST", "https://{{host}}/login"));
    encoded.id = "r3";
    encoded.request->body.mode = RequestBody::Mode::urlencoded;
    Item empty("Ping", Request("POST", "https://{{host}}/ping"));
    empty.id = "r4";
    Item folder = Item::folder("Inner", {form, encoded, empty});
    folder.id = "f";
    collection.items = {item, folder};
    space.collections.push_back(collection);
    return space;
}

// The marker for a prepared send equals none of the expected refusals, so a request accepted by
// mistake shows up as a plain mismatch.
std::string refusal(const AISpace::Prepared& prepared)
{
    if (const auto* text = std::get_if<std::string>(&prepared))
        return *text;
    return "<ready>";
}

// A refusal is recorded as a failure but does not stop the test, as the function must return a
// value; the caller then goes on with an empty Send. Use it only where a send is expected.
AISpace::Send ready(const AISpace::Prepared& prepared)
{
    if (const auto* text = std::get_if<std::string>(&prepared))
        ADD_FAILURE() << *text;
    return std::holds_alternative<AISpace::Send>(prepared) ? std::get<AISpace::Send>(prepared) : AISpace::Send {};
}

} // namespace

TEST(AISpacePrepare, RefusalsInTheirOrder)
{
    const AISpace space = fixture();
    struct Row { const char* arguments; const char* text; };
    // Some rows have two mistakes or an edge case to pin down the rule. With a null in query and 5
    // as variables, the query is the one reported. A number as id counts as no id. db_password is
    // refused although the fixture has no such variable, so the name alone is enough. An empty
    // body text for r2 still counts as a body change and is refused.
    const Row rows[] = {
        {"{}", "Say which request: its id from list_requests."},
        {"[]", "The arguments must be a JSON object."},
        {R"({"request":1})", "Say which request: its id from list_requests."},
        {R"({"request":"r1","query":"a=1"})", "query must be an object of names and values."},
        {R"({"request":"r1","query":{"a":null},"variables":5})", "The value of \u201C" "a\u201D in query must be text."},
        {R"({"request":"r1","variables":5})", "variables must be an object of names and values."},
        {R"({"request":"r1","body":{}})", "body must be text: the whole body to send, such as a JSON document."},
        {R"({"request":"r1","query":{"q":"x[hidden]"}})", "\u201Cq\u201D has [hidden] in it, which stands for a value you can\u2019t see. Leave that one out, and KelvorTrevix sends the saved value."},
        {R"({"request":"r1","body":"[hidden]"})", "The body has [hidden] in it, which stands for a value you can\u2019t see. Write {{name}} for a variable, or leave the body out to send the saved one."},
        {R"({"request":"r1","query":{"":"1"}})", "A query parameter needs a name."},
        {R"({"request":"r1","variables":{"db_password":"x"}})", "\u201C" "db_password\u201D is a secret variable: AI apps can\u2019t change it. The user can, in KelvorTrevix."},
        {R"({"request":"r1","variables":{"token":"x"}})", "\u201Ctoken\u201D is a secret variable: AI apps can\u2019t change it. The user can, in KelvorTrevix."},
        {R"({"request":"r1","variables":{"$guid":"x"}})", "\u201C$guid\u201D is made fresh at each send: it can\u2019t be set."},
        {R"({"request":"r1","variables":{"a{b":"x"}})", "\u201C" "a{b\u201D isn\u2019t a variable name."},
        {R"({"request":"r2","body":""})", "\u201CUpload\u201D sends form-data as its body, which AI apps can\u2019t change yet. Leave the body out to send the saved one."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(refusal(space.prepareSend(row.arguments)), row.text) << row.arguments;
}

TEST(AISpacePrepare, QueryVariableAndBodyChanges)
{
    const AISpace space = fixture();
    // The id has a space and a line break around it, which must be ignored. The query covers three
    // cases: a name that occurs twice, one that is switched off and one that is new.
    const auto& send = ready(space.prepareSend(R"({"request":" r1\n","query":{"page":"s3cr3t-token-value!","off":true,"a":1.5},"variables":{"name":"eve","fresh":"1"}})"));
    // Of the two page parameters the first keeps its 1 and the last takes the new value. off is
    // sent again with its new value, and a goes to the end, with the number 1.5 and the boolean
    // true written as text.
    EXPECT_EQ(send.request.url.raw, "https://{{host}}/search?page=1&page=s3cr3t-token-value!&off=true&a=1.5");
    // The saved request stays as it was, so the changes can be told against it.
    EXPECT_EQ(send.saved.url.raw, "https://{{host}}/search?page=1&page=2&off=1");
    std::vector<std::string> summaries;
    for (const auto& change : send.changes)
        summaries.push_back(change.summary());
    // Query changes come first and variables after them, each group sorted by name. The new page
    // value contains the secret token's value, so the summary shows {{token}} followed by the
    // remaining exclamation mark, while the request above keeps the real text.
    EXPECT_EQ(summaries, (std::vector<std::string> {"a: 1.5", "off: true", "page: 2 \u2192 {{token}}!", "fresh: 1", "name: bob \u2192 eve"}));
    EXPECT_EQ(send.variables, (std::map<std::string, std::string> {{"fresh", "1"}, {"name", "eve"}}));
    EXPECT_EQ(send.place, "Users");

    const auto& body = ready(space.prepareSend(R"({"request":"r4","body":"42"})"));
    // r4 has no body mode, so the given text decides: 42 is a valid JSON document and gives json,
    // while hello is not and gives text.
    EXPECT_EQ(body.request.body.mode, RequestBody::Mode::raw);
    EXPECT_EQ(body.request.body.language, RequestBody::Language::json);
    EXPECT_EQ(body.place, "Users \u203A Inner");
    EXPECT_EQ(body.changes.back().summary(), "body replaced");
    EXPECT_EQ(ready(space.prepareSend(R"({"request":"r4","body":"hello"})")).request.body.language, RequestBody::Language::text);
    const auto& form = ready(space.prepareSend(R"({"request":"r3","body":"a=1&b=x+y%21&c"})"));
    // The text is split at & into three fields and decoded: x+y%21 becomes "x y!", and c without
    // an equals sign becomes a field with an empty value. The size is asserted first because the
    // next checks index into the list.
    ASSERT_EQ(form.request.body.urlencoded.size(), 3u);
    EXPECT_EQ(form.request.body.urlencoded[1].value, "x y!");
    EXPECT_EQ(form.request.body.urlencoded[2].value, "");
    // The body mode that AI apps can't change is no obstacle while body is left out; a refusal
    // would be reported by ready() itself.
    EXPECT_NO_FATAL_FAILURE(ready(space.prepareSend(R"({"request":"r2"})")));   // no body change: form-data is fine
}

TEST(AISpaceServer, SameServerRule)
{
    // The key puts scheme and host in lower case and drops the path. An http URL without a port
    // gets :80, which is why the two spellings in the next check count as one server.
    EXPECT_EQ(AISpace::serverKey("http://API.Example.com:80/x"), "http://api.example.com:80");
    EXPECT_EQ(AISpace::checkServer("http://API.Example.com:80/x", "HTTP://api.example.com/y?q=1"), std::nullopt);
    // Same scheme and host, but port 443 by default against 8443: another port is another server.
    EXPECT_EQ(AISpace::checkServer("https://h.example/", "https://h.example:8443/"),
              "Not sent. This change sends the request to h.example:8443 instead of h.example. Only changes that keep the same server are allowed.");
    // A change of scheme alone is refused too, here from https down to http.
    EXPECT_EQ(AISpace::checkServer("https://h.example/", "http://h.example/"),
              "Not sent. This change sends the request to h.example instead of h.example. Only changes that keep the same server are allowed.");
    // A saved host that is still an unresolved variable is treated like a saved request with no
    // server at all: there is nothing to compare with, so the change is refused.
    EXPECT_EQ(AISpace::checkServer(std::nullopt, "http://h/"), AISpace::checkServer("https://{{host}}/", "http://h/"));
    EXPECT_NE(AISpace::checkServer(std::nullopt, "http://h/")->find("has no server of its own"), std::string::npos);
    EXPECT_EQ(AISpace::checkServer("http://h/", "/just/a/path"), "Not sent. After the changes the request has no server: /just/a/path.");
    // No default port is filled in for gopher, so the forms with and without :70 stay different.
    EXPECT_NE(AISpace::serverKey("gopher://h/"), AISpace::serverKey("gopher://h:70/"));
    // Below one second the time is given in whole milliseconds, so 0.4 ms becomes 0 and 234.4 ms
    // becomes 234; from 1.0 on it is in seconds with two decimals.
    EXPECT_EQ(AISpace::timeText(0.0004), "0 ms");
    EXPECT_EQ(AISpace::timeText(0.2344), "234 ms");
    EXPECT_EQ(AISpace::timeText(1.0), "1.00 s");
}

TEST(AISpaceAnswer, SendAnswerHidesCredentialsAndBoundsTheBody)
{
    const AISpace space = fixture();
    const auto& send = ready(space.prepareSend(R"({"request":"r1"})"));
    ResolvedRequest sent;
    sent.method = "GET";
    // Each credential takes another way into the answer: a URL parameter, a request header that
    // the response repeats under X-Echo, a cookie, a field of the response body, and the value of
    // the secret variable.
    sent.url = "https://api.example.com/search?access_token=tok-abcdefgh";
    sent.headers = {{"Authorization", "Bearer bearer-abcdefgh"}};
    HTTPResponse response;
    response.statusCode = 500;
    response.duration = 1.5;
    response.headers = {{"Content-Type", "application/problem+json"}, {"set-cookie", "sid=abc"}, {"X-Echo", "bearer-abcdefgh"}};
    // The three fields differ on purpose: access_token must be hidden, count looks like a long
    // number but must stay readable, and note holds the value of a known variable and so gets that
    // variable's name.
    const std::string body = R"({"access_token":"body-token-12345","count":"12345678","note":"s3cr3t-token-value"})";
    response.body.assign(body.begin(), body.end());
    const auto answer = space.sendAnswer(send, sent, response, {TestResult("ok", true), TestResult("skipped", std::nullopt, "")}, {"boom"}, std::nullopt);
    // A status of 500 is still a received response, so it is not reported as an error of the send.
    EXPECT_FALSE(answer.isError);
    for (const char* secret : {"tok-abcdefgh", "bearer-abcdefgh", "body-token-12345", "s3cr3t-token-value", "sid=abc"})
        EXPECT_EQ(answer.text.find(secret), std::string::npos) << secret;
    const auto json = KelvorJSON::JSONReader::read(answer.text);
    EXPECT_EQ(*json.member("time")->asString(), "1.50 s");
    // Only the parameter's value is replaced, so the URL stays readable. The Authorization header
    // is not listed at all.
    EXPECT_EQ(json.member("sent")->serialized(), R"({"method":"GET","url":"https:\/\/api.example.com\/search?access_token=[hidden]"})");
    EXPECT_EQ(*json.member("body")->member("text")->asString(), R"({"access_token":"[hidden]","count":"12345678","note":"{{token}}"})");
    // A test without a result is written as null, which keeps skipped apart from failed.
    EXPECT_EQ(json.member("tests")->serialized(), R"([{"name":"ok","passed":true},{"name":"skipped","passed":null}])");
    // Lists the markers used in the answer, each once, although [hidden] replaced more than one
    // value.
    EXPECT_EQ(json.member("hiddenSecrets")->serialized(), R"(["[hidden]","{{token}}"])");

    response.headers = {{"Content-Type", "image/png"}};
    // Five bytes, the last one zero, under an image type: the answer gives size and type instead
    // of the content.
    response.body = {0x89, 'P', 'N', 'G', 0};
    EXPECT_EQ(KelvorJSON::JSONReader::read(space.sendAnswer(send, sent, response, {}, {}, std::nullopt).text).member("body")->serialized(),
              R"({"contentType":"image\/png","bytes":5,"note":"A binary body: not shown."})");
    response.headers.clear();
    // One byte over the limit: the text is cut to 40000 characters and the note gives the full
    // size. Without a Content-Type header this body still counts as text.
    response.body.assign(40'001, 'a');
    const auto big = KelvorJSON::JSONReader::read(space.sendAnswer(send, sent, response, {}, {}, std::nullopt).text);
    EXPECT_EQ(big.member("body")->member("text")->asString()->size(), 40'000u);
    EXPECT_EQ(*big.member("body")->member("note")->asString(), "The body has 40001 bytes: only the first 40000 characters are shown.");
    response.body.clear();
    // An empty body leaves the member out entirely, so the lookup gives null and not an empty
    // object.
    EXPECT_EQ(KelvorJSON::JSONReader::read(space.sendAnswer(send, sent, response, {}, {}, std::nullopt).text).member("body"), nullptr);

    // Error texts can quote the URL, so they go through the same hiding. Unlike the 500 response
    // above, this answer is marked as an error.
    EXPECT_EQ(space.errorAnswer("Not sent: https://api.example.com/?access_token=tok-abcdefgh", &sent, std::nullopt),
              (AISpace::Answer {"Not sent: https://api.example.com/?access_token=[hidden]", true}));
}
