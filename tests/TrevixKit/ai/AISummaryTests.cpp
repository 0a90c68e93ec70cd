#include "AITestSupport.h"

#include <TrevixKit/ai/AISpace.h>
#include <TrevixKit/ai/AISummary.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/model/RequestBody.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using AITesting::makeAuth;

namespace {

std::string quoted(std::string_view text)
{
    std::string out = "<";
    AISummary::quote(text, out);
    return out;
}

std::string text(const std::optional<AIJSON>& json)
{
    return json ? json->text() : "absent";
}

} // namespace

TEST(AISummary, Quote)
{
    EXPECT_EQ(quoted("a\tb\"c\x01/\u00e9\\\n\r\x1f"), "<\"a\\tb\\\"c\\u0001/\u00e9\\\\\\n\\r\\u001f\"");
    EXPECT_EQ(quoted(""), "<\"\"");   // appends to what is there
    EXPECT_EQ(quoted("\xff"), "<\"\uFFFD\"");   // answers stay valid UTF-8
}

TEST(AIJSON, CompactTextKeepsMemberOrder)
{
    const AIJSON json = AIJSON::object({
        {"z", AIJSON::integer(-12)},
        {"a", AIJSON::array({AIJSON::boolean(true), AIJSON::boolean(false), AIJSON()})},
        {"a", AIJSON::string("twice \"ok\"")},
        {"e", AIJSON::object({})},
        {"l", AIJSON::array({})},
    });
    EXPECT_EQ(json.text(), R"({"z":-12,"a":[true,false,null],"a":"twice \"ok\"","e":{},"l":[]})");
}

TEST(AISpace, RowObject)
{
    KeyValue file("upload", "ignored", std::nullopt, false, "file", "/tmp/a.png");
    KeyValue fileWithoutSource("upload", "ignored", std::nullopt, true, "file");
    KeyValue secret("token", "abc", std::nullopt, true, "secret");
    EXPECT_EQ(AISpace::rowObject(KeyValue("k", "v")).text(), R"({"key":"k","value":"v"})");
    EXPECT_EQ(AISpace::rowObject(KeyValue("k", "v", std::nullopt, false)).text(),
              R"({"key":"k","value":"v","enabled":false})");
    EXPECT_EQ(AISpace::rowObject(file).text(), R"({"key":"upload","file":"/tmp/a.png","enabled":false})");
    EXPECT_EQ(AISpace::rowObject(fileWithoutSource).text(), R"({"key":"upload","file":""})");
    EXPECT_EQ(AISpace::rowObject(secret).text(), R"({"key":"token","value":"abc"})");
}

TEST(AISummary, Rows)
{
    EXPECT_EQ(text(AISummary::rows({KeyValue("only-key", "", std::nullopt, false)})),
              R"([{"key":"only-key","value":"","enabled":false}])");
    EXPECT_EQ(text(AISummary::rows({KeyValue()})), "absent");
    EXPECT_EQ(text(AISummary::rows({})), "absent");
    // A row with only a description or a file is not blank.
    KeyValue described("", "", "why");
    KeyValue source("", "", std::nullopt, true, "file", "/f");
    EXPECT_EQ(text(AISummary::rows({KeyValue(), described, source})),
              R"([{"key":"","value":""},{"key":"","file":"/f"}])");
}

TEST(AISummary, HeadersHideLiteralSecrets)
{
    const std::vector<KeyValue> headers = {
        KeyValue("Authorization", "Bearer eyJhbGciOi"),
        KeyValue("x-api-key", "{{apiKey}}"),
        KeyValue("X-API-KEY", "k-123", std::nullopt, false),
        KeyValue("Proxy-Authorization", "Basic {{creds}}"),
        KeyValue("X-Request-Id", "abc-123"),
    };
    EXPECT_EQ(text(AISummary::headers(headers)),
              R"([{"key":"Authorization","value":"[hidden]"},{"key":"x-api-key","value":"{{apiKey}}"},)"
              R"({"key":"X-API-KEY","value":"[hidden]","enabled":false},)"
              R"({"key":"Proxy-Authorization","value":"Basic {{creds}}"},{"key":"X-Request-Id","value":"abc-123"}])");
}

TEST(AISummary, Body)
{
    RequestBody body;
    EXPECT_EQ(text(AISummary::body(body)), "absent");

    body.mode = RequestBody::Mode::formdata;
    body.formdata = {KeyValue()};
    EXPECT_EQ(text(AISummary::body(body)), R"({"mode":"formdata","fields":[]})");
    body.formdata = {KeyValue("a", "1")};
    EXPECT_EQ(text(AISummary::body(body)), R"({"mode":"formdata","fields":[{"key":"a","value":"1"}]})");

    body.mode = RequestBody::Mode::urlencoded;
    body.urlencoded = {KeyValue("b", "2", std::nullopt, false)};
    EXPECT_EQ(text(AISummary::body(body)), R"({"mode":"urlencoded","fields":[{"key":"b","value":"2","enabled":false}]})");

    body.mode = RequestBody::Mode::raw;
    body.language = RequestBody::Language::xml;
    body.raw = "<a/>";
    EXPECT_EQ(text(AISummary::body(body)), R"({"mode":"raw","language":"xml","text":"<a/>"})");

    body.mode = RequestBody::Mode::file;
    EXPECT_EQ(text(AISummary::body(body)), R"({"mode":"file","file":""})");
    body.file = "/data/x.bin";
    EXPECT_EQ(text(AISummary::body(body)), R"({"mode":"file","file":"/data/x.bin"})");

    body.mode = RequestBody::Mode::graphql;
    body.graphQLQuery = "{ me }";
    body.graphQLVariables = "{}";
    EXPECT_EQ(text(AISummary::body(body)), R"({"mode":"graphql","query":"{ me }","variables":"{}"})");
}

TEST(AISummary, Auth)
{
    struct Row {
        std::string name;
        std::optional<AISummary::AuthOrigin> given;
        std::string expected;
    };
    const Row rows[] = {
        {"nothing in force", std::nullopt, R"({"type":"none"})"},
        {"noauth", AISummary::AuthOrigin {Auth::none(), "request"}, R"({"type":"none","from":"request"})"},
        {"bearer reference shown",
         AISummary::AuthOrigin {makeAuth("bearer", {{"token", "{{token}}"}}), "collection “API”"},
         R"({"type":"bearer","from":"collection “API”","token":"{{token}}"})"},
        {"bearer literal hidden", AISummary::AuthOrigin {makeAuth("bearer", {{"token", "abc"}}), "request"},
         R"({"type":"bearer","from":"request","token":"[hidden]"})"},
        {"basic user name shown, empty and keyless rows skipped",
         AISummary::AuthOrigin {makeAuth("basic", {{"username", "ana"}, {"password", "pw"}, {"", "x"}, {"extra", ""}}),
                                "folder “F”"},
         R"({"type":"basic","from":"folder “F”","username":"ana","password":"[hidden]"})"},
        {"api key", AISummary::AuthOrigin {makeAuth("apikey", {{"key", "X-Key"}, {"value", "v1"}, {"in", "header"}}), "request"},
         R"({"type":"apikey","from":"request","key":"X-Key","value":"[hidden]","in":"header"})"},
        {"kinds that can't be sent get a note",
         AISummary::AuthOrigin {makeAuth("oauth2", {{"accessToken", "t"}, {"tokenType", "bearer"}, {"expires", 3600}}),
                                "request"},
         R"({"type":"oauth2","from":"request","accessToken":"[hidden]","tokenType":"bearer","expires":"3600",)"
         R"("note":"KelvorTrevix can’t send this kind of authorization yet: the request goes without it."})"},
    };
    for (const auto& [name, given, expected] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(AISummary::auth(given).text(), expected);
    }
}

namespace {

struct Tree {
    Collection collection;
    Item request;
};

// A collection "API" > folder "Outer" > folder "Inner" > request "Get".
Tree tree(std::optional<Auth> collectionAuth, std::optional<Auth> outerAuth, std::optional<Auth> innerAuth,
          std::optional<Auth> requestAuth)
{
    Item request("Get", Request("GET", "http://h/", {}, {}, requestAuth));
    request.id = "get";
    Item inner = Item::folder("Inner", {request});
    inner.id = "inner";
    inner.auth = innerAuth;
    Item outer = Item::folder("Outer", {inner});
    outer.id = "outer";
    outer.auth = outerAuth;
    Collection collection("API", {outer}, "api");
    collection.auth = collectionAuth;
    return {collection, request};
}

} // namespace

TEST(AISummary, AuthOrigin)
{
    const Auth bearer = makeAuth("bearer", {{"token", "{{t}}"}});
    const Auth basic = makeAuth("basic", {{"username", "u"}});
    struct Row {
        std::string name;
        Tree tree;
        std::optional<std::string> origin;
        std::string type;
    };
    const Row rows[] = {
        {"the request's own", tree(bearer, basic, basic, bearer), "request", "bearer"},
        {"the innermost folder", tree(bearer, bearer, basic, std::nullopt), "folder “Inner”", "basic"},
        {"an outer folder", tree(bearer, basic, std::nullopt, std::nullopt), "folder “Outer”", "basic"},
        {"the collection", tree(bearer, std::nullopt, std::nullopt, std::nullopt), "collection “API”", "bearer"},
        {"noauth stops the search", tree(bearer, basic, std::nullopt, Auth::none()), "request", "noauth"},
        {"nothing anywhere", tree(std::nullopt, std::nullopt, std::nullopt, std::nullopt), std::nullopt, ""},
    };
    for (const auto& [name, tree, origin, type] : rows) {
        SCOPED_TRACE(name);
        const auto found = AISummary::authOrigin(tree.request, tree.collection);
        ASSERT_EQ(found.has_value(), origin.has_value());
        if (found) {
            EXPECT_EQ(found->second, *origin);
            EXPECT_EQ(found->first.type, type);
        }
    }
    EXPECT_EQ(AISummary::auth(AISummary::authOrigin(rows[4].tree.request, rows[4].tree.collection)).text(),
              R"({"type":"none","from":"request"})");

    // A connection's own authorization counts as the request's; an item not in the
    // collection has no folders.
    Item socket("S", Connection(ConnectionKind::websocket, "ws://h", {}, basic));
    EXPECT_EQ(AISummary::authOrigin(socket, rows[0].tree.collection)->second, "request");
    Item stranger("X", Request("GET", "http://h/"));
    stranger.id = "stranger";
    EXPECT_EQ(AISummary::authOrigin(stranger, rows[1].tree.collection)->second, "collection “API”");
}

TEST(AISummary, UsedVariables)
{
    Request request("POST", "{{base}}/users/:id?q={{query}}");
    request.url.pathVariables = {KeyValue("id", "{{userId}}", std::nullopt, false)};   // switched off still counts
    request.headers = {KeyValue("X-Off", "{{offHeader}}", std::nullopt, false), KeyValue("{{headerName}}", "{{a}}")};
    request.body.mode = RequestBody::Mode::urlencoded;
    request.body.urlencoded = {KeyValue("f", "{{field}}"), KeyValue("g", "{{offField}}", std::nullopt, false)};
    request.body.raw = "{{rawNotInForce}}";
    Item item("Post", request);
    item.id = "post";
    Collection collection("API", {item}, "api");
    collection.auth = makeAuth("bearer", {{"token", "{{token}}"}});

    VariableContext context;
    context.environment = {KeyValue("base", "https://{{host}}"), KeyValue("a", "{{b}}"), KeyValue("b", "{{a}} {{c}}")};
    EXPECT_EQ(AISummary::usedVariables(item, collection, context),
              (std::vector<std::string> {"base", "query", "userId", "headerName", "a", "field", "token", "host", "b",
                                         "c"}));

    Item folder = Item::folder("F");
    EXPECT_TRUE(AISummary::usedVariables(folder, collection, context).empty());
}

TEST(AISummary, UsedVariablesOfALiveConnection)
{
    Connection connection(Connection::Kind::mqtt, "mqtt://{{host}}:1883");
    connection.headers = {KeyValue("X-Off", "{{offHeader}}", std::nullopt, false)};
    connection.setSetting(JSONValue("{{password}}"), "password");
    connection.topics = {MQTTTopic {"{{topic}}/#"}, MQTTTopic {"{{offTopic}}", 0, false}};
    connection.will = MQTTWill("{{willTopic}}", "bye {{who}}", 0, false);
    connection.message.text = "{{messageText}}";
    connection.message.topic = "{{messageTopic}}";
    connection.messages = {ConnectionMessage("saved", ConnectionMessage::Format::text, "{{savedMessage}}", ConnectionMessage::Encoding::hex)};
    const Auth auth = makeAuth("basic", {{"username", "{{user}}"}});

    VariableContext context;
    context.environment = {KeyValue("who", "{{name}}")};
    // Opening it resolves what it connects with, not the messages sent once it is open.
    EXPECT_EQ(AISummary::usedVariables(connection, auth, context),
              (std::vector<std::string> {"host", "user", "password", "topic", "willTopic", "who", "name"}));
    EXPECT_EQ(AISummary::usedVariables(connection.message, context), (std::vector<std::string> {"messageText", "messageTopic"}));

    ConnectionMessage event("emit", std::string("{{event}}"), {MessageArgument {ConnectionMessage::Format::json, "{{argument}}"}}, false);
    EXPECT_EQ(AISummary::usedVariables(event, context), (std::vector<std::string> {"argument", "event"}));
}
