#include "AITestSupport.h"

#include <TrevixKit/ai/AISpace.h>
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/JSONReader.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using AITesting::makeAuth;

namespace {

Item request(std::string id, std::string name, std::string method, std::string url, std::vector<KeyValue> headers = {})
{
    Item item(std::move(name), Request(std::move(method), url, std::move(headers)));
    item.id = std::move(id);
    return item;
}

Item folder(std::string id, std::string name, std::vector<Item> children)
{
    Item item = Item::folder(std::move(name), std::move(children));
    item.id = std::move(id);
    return item;
}

// A small space: a secret token in the environment, a literal bearer token in one request,
// folders, a connection and a second collection.
AISpace smallSpace()
{
    AISpace space;
    space.spaceName = "Team";
    space.environmentName = "Staging";
    space.environment.shared = {KeyValue("host", "api.example.com"), KeyValue("token", "", std::nullopt, true, "secret")};
    space.environment.current = {KeyValue("host", "api.example.com"), KeyValue("token", "s3cr3t-token-value", std::nullopt, true, "secret"),
                                 KeyValue("page", "7")};
    space.globals.shared = {KeyValue("region", "eu")};
    space.globals.current = {KeyValue("region", "eu"), KeyValue("host", "globals.example.com")};

    Collection users;
    users.id = "c1";
    users.name = "Users API";
    Item list = request("r1", "list users", "GET", "https://{{host}}/users?page=1", {KeyValue("Authorization", "Bearer {{token}}")});
    Item create = request("r2", "Create user", "POST", "https://{{host}}/users", {KeyValue("Authorization", "Bearer literal-abcdef123456")});
    create.request->body.mode = RequestBody::Mode::raw;
    create.request->body.raw = R"({"name":"x"})";
    create.events.emplace_back(Event::Listen::prerequest(), "switched off");
    create.events.back().isDisabled = true;
    create.events.emplace_back(Event::Listen::prerequest(), "pm.environment.set('a', 1)");
    Item socket;
    socket.id = "w1";
    socket.name = "Live";
    socket.connection = Connection(ConnectionKind::websocket, "wss://{{host}}/live");
    Item inner = folder("f2", "B", {create});
    inner.events.emplace_back(Event::Listen::prerequest(), "  \n ");   // blank: no entry
    users.items = {folder("f1", "A", {inner}), list, socket};
    users.auth = makeAuth("bearer", {{"token", JSONValue("{{token}}")}});
    users.events.emplace_back(Event::Listen::test(), "pm.test('ok', () => {})");
    space.collections.push_back(users);

    Collection other;
    other.id = "c2";
    other.name = "Other";
    other.items = {request("dup", "Dup two", "GET", "http://other/")};
    space.collections.push_back(other);
    space.collectionVariables["c1"] = AISpace::Rows {{KeyValue("limit", "10")}, {KeyValue("limit", "25")}};
    return space;
}

JSONValue parsed(const AISpace::Answer& answer)
{
    EXPECT_FALSE(answer.isError) << answer.text;
    return KelvorJSON::JSONReader::read(answer.text);
}

} // namespace

TEST(AISpaceTools, DispatchRefusesBadArgumentsAndUnknownTools)
{
    const AISpace space = smallSpace();
    struct Row { const char* tool; const char* arguments; const char* text; };
    const Row rows[] = {
        {"list_requests", "[1]", "The arguments must be a JSON object."},
        {"nope", "not json", "The arguments must be a JSON object."},
        {"get_request", R"({"request":"   "})", "Say which request: its id from list_requests."},
        {"get_request", R"({"request":5})", "Say which request: its id from list_requests."},
        {"Get_Request", "{}", "KelvorTrevix has no tool called Get_Request."},
        {"get_request", R"({"request":"zz"})", "No request has the id \u201Czz\u201D in the space open in KelvorTrevix. Call list_requests for the ids."},
        {"get_request", R"({"request":"f1"})", "\u201C" "A\u201D is a folder. Call list_requests for the requests in it."},
        {"get_request", R"({"request":"w1"})", "\u201CLive\u201D is a WebSocket connection. AI apps can use only HTTP requests for now."},
    };
    for (const auto& row : rows) {
        const auto answer = space.answer(row.tool, row.arguments);
        EXPECT_EQ(answer, (AISpace::Answer {row.text, true})) << row.tool << " " << row.arguments;
    }
    AISpace twice = space;
    twice.collections[1].items.push_back(folder("r1", "Folder too", {}));
    EXPECT_EQ(twice.answer("get_request", R"({"request":" r1\n"})").text,
              "The collections \u201CUsers API\u201D and \u201COther\u201D both have an item with the id \u201Cr1\u201D, so KelvorTrevix can\u2019t tell which one you mean.");
}

TEST(AISpaceTools, ListRequestsSearchesFoldersAndNotes)
{
    const AISpace space = smallSpace();
    const auto all = space.answer("list_requests", R"({"search":5})");   // a number lists everything
    EXPECT_TRUE(all.text.starts_with(R"({"space":"Team","environment":"Staging","collections":[{"collection":"Users API","requests":[)")) << all.text;
    const auto list = parsed(all);
    const auto& users = *list.member("collections")->asArray()->at(0).member("requests")->asArray();
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(*users[0].member("folder")->asString(), "A / B");
    EXPECT_EQ(users[1].member("folder"), nullptr);
    EXPECT_EQ(*list.member("note")->asString(), "WebSocket, Socket.IO, MQTT and gRPC connections aren\u2019t listed: AI apps can use only HTTP requests for now.");

    const auto search = parsed(space.answer("list_requests", R"({"search":"  USERS "})"));
    EXPECT_EQ(search.member("collections")->asArray()->size(), 1u);   // Other has no match and is left out
    const auto none = parsed(space.answer("list_requests", R"({"search":" GET "})"));   // never on the method alone
    EXPECT_EQ(*none.member("note")->asString(), "No request matches \u201C GET \u201D. WebSocket, Socket.IO, MQTT and gRPC connections aren\u2019t listed: AI apps can use only HTTP requests for now.");

    AISpace empty;
    empty.spaceName = "Personal";
    EXPECT_EQ(empty.answer("list_requests", R"({"search":"x"})").text,
              R"({"space":"Personal","environment":null,"collections":[],"note":"The space has no collections. No request matches “x”."})");
}

TEST(AISpaceTools, ListRequestsKeepsWithinItsRowBudget)
{
    // Rows of 990 bytes each: forty fill 39,600 bytes, the next four are dropped, and a short
    // row after them still fits in what is left.
    auto rowSize = [](const std::string& id, const std::string& url) {
        return AIJSON::object({{"id", AIJSON::string(id)}, {"name", AIJSON::string("n")}, {"method", AIJSON::string("GET")}, {"url", AIJSON::string(url)}}).text().size();
    };
    AISpace space;
    space.spaceName = "Big";
    Collection big;
    big.id = "c";
    big.name = "Big";
    for (int i = 0; i < 44; ++i) {
        const std::string id = "i" + std::to_string(10 + i);
        big.items.push_back(request(id, "n", "GET", std::string(990 - rowSize(id, ""), 'u')));
        ASSERT_EQ(rowSize(id, big.items.back().request->url.raw), 990u);
    }
    big.items.push_back(request("short", "n", "GET", "u"));
    space.collections.push_back(big);
    const auto list = parsed(space.answer("list_requests", "{}"));
    const auto& rows = *list.member("collections")->asArray()->at(0).member("requests")->asArray();
    ASSERT_EQ(rows.size(), 41u);
    EXPECT_EQ(*rows[39].member("id")->asString(), "i49");
    EXPECT_EQ(*rows.back().member("id")->asString(), "short");
    EXPECT_EQ(*list.member("notShown")->asNumber(), 4.0);
    EXPECT_EQ(*list.member("note")->asString(), "4 more requests aren\u2019t shown, to keep the answer short. Call list_requests with search to find them.");
}

TEST(AISpaceTools, GetRequestHidesSecretsAndCutsLongTexts)
{
    AISpace space = smallSpace();
    const auto answer = space.answer("get_request", R"({"request":"r2"})");
    EXPECT_EQ(answer.text.find("literal-abcdef123456"), std::string::npos);
    const auto json = parsed(answer);
    EXPECT_EQ(*json.member("folder")->asString(), "A / B");
    EXPECT_EQ(json.member("auth")->serialized(), R"({"type":"bearer","from":"collection “Users API”","token":"{{token}}"})");
    const auto* scripts = json.member("scripts");
    ASSERT_TRUE(scripts && scripts->member("preRequest") && scripts->member("postResponse"));
    ASSERT_EQ(scripts->member("preRequest")->asArray()->size(), 1u);
    EXPECT_EQ(scripts->member("preRequest")->serialized(), R"x([{"from":"request","script":"pm.environment.set('a', 1)"}])x");
    EXPECT_EQ(*scripts->member("postResponse")->asArray()->at(0).member("from")->asString(), "collection \u201CUsers API\u201D");
    EXPECT_NE(answer.text.find(R"("hiddenSecrets":["[hidden]"])"), std::string::npos);

    space.collections[0].items[1].request->body.mode = RequestBody::Mode::raw;
    space.collections[0].items[1].request->body.raw = std::string(20'001, 'x');
    const auto cut = parsed(space.answer("get_request", R"({"request":"r1"})"));
    const std::string text = *cut.member("body")->member("text")->asString();
    EXPECT_EQ(text, std::string(20'000, 'x') + "\n\u2026 1 more characters not shown.");
    EXPECT_EQ(cut.member("auth")->serialized(), R"({"type":"bearer","from":"collection “Users API”","token":"{{token}}"})");
}

TEST(AISpaceSecrets, NamesValuesAndTheEnvelope)
{
    for (const char* name : {"X-Api-Key", "client_secret", "refreshToken", "DB Password", "session-cookie"})
        EXPECT_TRUE(AISpace::isSecretName(name)) << name;
    for (const char* name : {"key", "host", "page"})
        EXPECT_FALSE(AISpace::isSecretName(name)) << name;
    EXPECT_TRUE(AISpace::looksLikeSecret("  abcdefgh\t"));
    EXPECT_FALSE(AISpace::looksLikeSecret("abcdefg"));     // 7 characters
    EXPECT_FALSE(AISpace::looksLikeSecret("12345678"));    // a number
    EXPECT_FALSE(AISpace::looksLikeSecret("0x1234ABCD"));
    EXPECT_FALSE(AISpace::looksLikeSecret("-Infinity"));
    EXPECT_TRUE(AISpace::looksLikeSecret("\n12345678"));   // a line break is no number's start
    EXPECT_EQ(AISpace::dropAuthWord("BEARER  abc "), "abc");
    EXPECT_EQ(AISpace::dropAuthWord("Tokens x"), "Tokens x");

    AISpace space;
    space.spaceName = "S";
    const SecretMask mask({{"zeta", "zeta-value-1"}, {"alpha", "alpha-value-1"}, {std::nullopt, "nameless-value"}});
    const auto answer = space.answerText({{"a", AIJSON::string("zeta-value-1 alpha-value-1 nameless-value")}, {"a", AIJSON::integer(-3)}}, mask, 20'000, true);
    EXPECT_EQ(answer.text, R"({"space":"S","environment":null,"a":"{{zeta}} {{alpha}} [hidden]","a":-3,"hiddenSecrets":["[hidden]","{{alpha}}","{{zeta}}"],"hiddenNote":"These secrets have values, and KelvorTrevix sends the real ones. Only its answers to you show them as {{name}} or [hidden]."})");
    EXPECT_EQ(space.answerText({{"o", AIJSON::object({})}, {"l", AIJSON::array({})}}, mask).text, R"({"space":"S","environment":null,"o":{},"l":[]})");

    // A mask that lengthens the text may push it over the limit.
    const SecretMask longName({{"a-rather-long-name", "abcd"}});
    std::set<std::string> hidden;
    const auto cut = AISpace::masked(AIJSON::string("abcd" + std::string(6, 'x')), longName, hidden, 20, false);
    EXPECT_EQ(*cut.asString(), "{{a-rather-long-name\n\u2026 8 more characters not shown.");
}

TEST(AISpaceSecrets, SecretValuesOfTheSpace)
{
    AISpace space = smallSpace();
    space.globals.current.push_back(KeyValue("apiKey", "{{token}}", std::nullopt, true, "secret"));   // only a reference: no literal
    space.collections[0].items[1].request->headers.push_back(KeyValue("X-Password", "short7!"));
    Item basic = request("b1", "Basic", "GET", "http://h/");
    basic.request->auth = makeAuth("basic", {{"username", JSONValue("user")}, {"password", JSONValue("pass-word-1")}});
    space.collections[1].items.push_back(basic);
    const auto secrets = space.secretValues().secrets();
    auto has = [&secrets](std::optional<std::string> name, std::string value) {
        return std::find(secrets.begin(), secrets.end(), SecretMask::Secret {name, value}) != secrets.end();
    };
    EXPECT_TRUE(has("token", "s3cr3t-token-value"));
    EXPECT_TRUE(has(std::nullopt, "literal-abcdef123456"));
    EXPECT_TRUE(has(std::nullopt, "pass-word-1"));
    EXPECT_TRUE(has(std::nullopt, "dXNlcjpwYXNzLXdvcmQtMQ=="));   // the ready Basic credential
    EXPECT_FALSE(has(std::nullopt, "short7!"));
    for (const auto& secret : secrets)
        EXPECT_NE(secret.value, "{{token}}");
}

TEST(AISpaceVariables, ScopesSecretsAndUse)
{
    AISpace space = smallSpace();
    space.globals.current.push_back(KeyValue("copy", "s3cr3t-token-value"));
    space.globals.current.push_back(KeyValue("myPassword", "x"));
    const auto all = parsed(space.answer("list_variables", "{}"));
    const auto& rows = *all.member("variables")->asArray();
    std::vector<std::string> names;
    for (const auto& row : rows)
        names.push_back(*row.member("name")->asString());
    EXPECT_EQ(names, (std::vector<std::string> {"host", "token", "page", "region", "copy", "myPassword"}));
    EXPECT_EQ(rows[0].serialized(), R"({"name":"host","value":"api.example.com","from":"environment","onThisMac":false,"used":false})");
    EXPECT_EQ(rows[1].serialized(), R"({"name":"token","secret":true,"set":true,"from":"environment","used":false})");
    EXPECT_EQ(*rows[2].member("onThisMac")->asBool(), true);   // only on this computer
    EXPECT_EQ(*rows[4].member("value")->asString(), "{{token}}");   // another secret's value is hidden under its name
    EXPECT_EQ(*rows[5].member("secret")->asBool(), true);
    EXPECT_EQ(all.member("note"), nullptr);

    AISpace bare = space;
    bare.environmentName.reset();
    bare.collections[0].items[1].request->url.setRaw("https://{{host}}/{{$guid}}/{{missing}}?limit={{limit}}");
    const auto used = parsed(bare.answer("list_variables", R"({"request":"r1"})"));
    EXPECT_EQ(*used.member("request")->asString(), "list users");
    const auto& first = used.member("variables")->asArray()->at(0);
    EXPECT_EQ(*first.member("name")->asString(), "host");
    EXPECT_TRUE(*first.member("used")->asBool());
    EXPECT_EQ(used.member("missing")->serialized(), R"(["missing"])");
    EXPECT_EQ(used.member("generated")->serialized(), R"(["$guid"])");
    EXPECT_EQ(*used.member("note")->asString(), "No environment is chosen in KelvorTrevix: the user picks one in its window.");
    bool limitFromCollection = false;
    for (const auto& row : *used.member("variables")->asArray())
        if (*row.member("name")->asString() == "limit")
            limitFromCollection = *row.member("from")->asString() == "collection" && *row.member("value")->asString() == "25";
    EXPECT_TRUE(limitFromCollection);
}
