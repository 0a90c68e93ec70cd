#include <TrevixKit/execution/WrittenSecrets.h>
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/KeyValue.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using Finding = WrittenSecrets::Finding;
using Places = std::vector<Finding::Place>;

namespace {

void addAttribute(Auth& auth, const std::string& kind, std::string key, JSONValue value)
{
    auth.parameters[kind].emplace_back(std::move(key), std::move(value), "string");
}

} // namespace

TEST(WrittenSecrets, LiteralValues)
{
    struct Row {
        std::string value;
        bool literal;
    };
    const Row rows[] = {
        {"{{token}}", false},
        {" {{a}}\t{{b}} ", false},
        {"Bearer {{token}}", false},
        {"bearer\t{{token}}", false},
        {"Basic {{credentials}}", false},
        {"Token", false},
        {"token  ", false},
        {"", false},
        {"Bearer abc", true},
        {"Bearer\n{{token}}", true},    // the line break after the word is not trimmed away
        {"{{token}}x", true},
        {"tokenize", true},             // only the word itself is a scheme
        {"Bearer{{token}}", false},     // references go first, leaving the word alone
        {"Bearerabc", true},            // the word runs into what follows
        {"{{a{{b}}", true},             // an inner reference leaves "{{a" behind
        {"s3cr3t", true},
        {"\n", true},                   // line breaks are not trimmed
    };
    for (const auto& [value, literal] : rows) {
        SCOPED_TRACE(value);
        EXPECT_EQ(WrittenSecrets::hasLiteralValue(value), literal);
    }
}

TEST(WrittenSecrets, StringPairsAsWritten)
{
    const std::string text = R"({"a\"b" : "x\"y", "n": 1, "nested": {"k":"v"},
"esc":"line\nnext"})";
    const auto pairs = WrittenSecrets::stringPairs(text);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].key, R"(a\"b)");
    EXPECT_EQ(pairs[0].value, R"(x\"y)");
    EXPECT_EQ(text.substr(pairs[0].valueStart, pairs[0].valueLength), R"(x\"y)");
    EXPECT_EQ(pairs[1].key, "k");
    EXPECT_EQ(pairs[2].key, "esc");
    EXPECT_EQ(pairs[2].value, R"(line\nnext)");
    EXPECT_TRUE(WrittenSecrets::stringPairs("not json at all").empty());
    // A long unterminated string ends the search without a crash.
    EXPECT_TRUE(WrittenSecrets::stringPairs("{\"k\": \"" + std::string(200000, 'x')).empty());
}

TEST(WrittenSecrets, PayloadFindings)
{
    const std::string payload =
        R"({"auth_token": "{{token}}", "password": "hunter22", "Access-Token": "abc", "accessToken": "Bearer {{t}}",)"
        R"( "user": "ana", "API_KEY": "k", "clientSecret": ""})";
    EXPECT_EQ(WrittenSecrets::payloadFindings(payload),
              (Places {Finding::HandshakePayload {"password"}, Finding::HandshakePayload {"Access-Token"},
                       Finding::HandshakePayload {"API_KEY"}}));
}

TEST(WrittenSecrets, HeaderFindings)
{
    std::vector<KeyValue> rows = {
        KeyValue("Authorization", "Bearer abc", std::nullopt, false),   // switched off still counts
        KeyValue("X-Token", "abc"),
        KeyValue("x-api-key", "{{key}}"),
        KeyValue("Proxy-Authorization", "Basic Zm9v"),
        KeyValue("API-Key", "Token"),
        KeyValue("X-Auth-Token", "t1"),
    };
    EXPECT_EQ(WrittenSecrets::headerFindings(rows),
              (Places {Finding::Header {"Authorization"}, Finding::Header {"Proxy-Authorization"},
                       Finding::Header {"X-Auth-Token"}}));
}

TEST(WrittenSecrets, AuthFindingsCoverEveryStoredKind)
{
    EXPECT_TRUE(WrittenSecrets::authFindings(std::nullopt).empty());
    Auth auth("bearer");
    addAttribute(auth, "bearer", "token", "{{token}}");
    EXPECT_TRUE(WrittenSecrets::authFindings(auth).empty());
    auth.parameters["bearer"][0].value = "literal";
    addAttribute(auth, "basic", "username", "ana");
    addAttribute(auth, "basic", "password", "pw12");
    addAttribute(auth, "oauth2", "accessToken", 12345);   // any JSON value, read as text
    addAttribute(auth, "oauth2", "AccessToken", "x");     // attribute keys are case-sensitive
    addAttribute(auth, "custom", "token", "x");           // kinds outside the table are not searched
    EXPECT_EQ(WrittenSecrets::authFindings(auth),
              (Places {Finding::Auth {"basic", "password"}, Finding::Auth {"bearer", "token"},
                       Finding::Auth {"oauth2", "accessToken"}}));
}

TEST(WrittenSecrets, ReplaceValueSkipsReferences)
{
    std::string payload = R"({"token": "{{t}}", "token": "abc", "token": "def"})";
    EXPECT_EQ(WrittenSecrets::replaceValue("token", payload, "{{secret}}"), "abc");
    EXPECT_EQ(payload, R"({"token": "{{t}}", "token": "{{secret}}", "token": "def"})");

    std::string unchanged = R"({"Token": "abc"})";
    EXPECT_EQ(WrittenSecrets::replaceValue("token", unchanged, "x"), std::nullopt);
    EXPECT_EQ(unchanged, R"({"Token": "abc"})");
}

TEST(WrittenSecrets, FindingsCompareAndHashOverEveryField)
{
    const Finding a {"id", Finding::Header {"Authorization"}};
    const Finding b {"id", Finding::HandshakePayload {"Authorization"}};
    const Finding c {std::nullopt, Finding::Header {"Authorization"}};
    EXPECT_EQ(a, (Finding {"id", Finding::Header {"Authorization"}}));
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(std::hash<Finding>()(a), std::hash<Finding>()(Finding {"id", Finding::Header {"Authorization"}}));
    EXPECT_NE(std::hash<Finding>()(a), std::hash<Finding>()(b));
}

TEST(WrittenSecrets, FindingsOfACollectionInTreeOrder)
{
    Auth collectionAuth("basic");
    addAttribute(collectionAuth, "basic", "password", "pw-literal");
    Auth apiKey("apikey");
    addAttribute(apiKey, "apikey", "value", "k-literal");
    Auth folderAuth("bearer");
    addAttribute(folderAuth, "bearer", "token", "tok");

    Item request("Get", Request("GET", "http://h/", {KeyValue("Authorization", "Bearer abc")}, {}, apiKey));
    request.id = "request";
    Connection socket(ConnectionKind::socketio, "http://h/", {KeyValue("X-API-Key", "{{k}}")});
    socket.handshakePayload = R"({"auth_token": "{{t}}", "password": "pw"})";
    Item socketItem("Socket", socket);
    socketItem.id = "socket";
    Connection plain(ConnectionKind::websocket, "ws://h/");
    plain.handshakePayload = socket.handshakePayload;   // only Socket.IO payloads are read
    Item plainItem("Plain", plain);
    plainItem.id = "plain";
    Item folder = Item::folder("F", {socketItem, plainItem});
    folder.id = "folder";
    folder.auth = folderAuth;

    Collection collection("C", {request, folder}, "c");
    collection.auth = collectionAuth;
    EXPECT_EQ(WrittenSecrets::findings(collection),
              (std::vector<Finding> {
                  {std::nullopt, Finding::Auth {"basic", "password"}},
                  {"request", Finding::Auth {"apikey", "value"}},
                  {"request", Finding::Header {"Authorization"}},
                  {"folder", Finding::Auth {"bearer", "token"}},
                  {"socket", Finding::HandshakePayload {"password"}},
              }));
}
