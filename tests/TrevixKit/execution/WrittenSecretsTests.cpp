/*
 * Checks the search for secrets written out literally in headers, authorizations and Socket.IO
 * handshake payloads, as opposed to {{references}}. The tests build up from one value, over the
 * pairs of a payload and the rows of a header list, to the findings of a whole collection in tree
 * order. The search over a collection exists in two forms, one call for the whole tree and a Walk
 * that goes on from step to step. The last tests hold the two against each other for several step
 * sizes, with and without a filter, and then change the tree between two steps.
 */
#include <TrevixKit/execution/WrittenSecrets.h>
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/KeyValue.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace TrevixKit;
using Finding = WrittenSecrets::Finding;
using Places = std::vector<Finding::Place>;

namespace {

// Appends to the list of the given kind, which needn't be the kind the Auth was built with. One
// Auth can therefore hold attributes of several kinds at once.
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
    // The rows follow from a fixed order: references are cut out, blanks and tabs at the ends are
    // trimmed, and what is left counts as literal unless it is empty or just a scheme word in any
    // case. "Bearer {{token}}" becomes "Bearer " and then "Bearer", so it is not literal;
    // "{{token}}x" leaves "x" and is.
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
    // Three, because the number isn't a string and "nested" has an object as its value, while the
    // pair inside that object does count. The list is flat and in text order.
    ASSERT_EQ(pairs.size(), 3u);
    // Keys and values keep their escapes as they stand in the text. That makes the start and
    // length usable for cutting the value out of the original, without its quotes, as checked
    // below.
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
    // Four keys are absent from the result for three reasons: "auth_token" and "accessToken" hold
    // only a reference, the latter after a scheme word, "user" isn't a key that is searched, and
    // "clientSecret" is empty. The others are reported with the spelling they have in the payload.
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
    // "X-Token" has a literal value, but the name isn't one that is searched; "x-api-key" holds a
    // reference and "API-Key" only a scheme word.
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
    // The same attribute was not reported while it held a reference; only its value changes here,
    // and now it has to be.
    auth.parameters["bearer"][0].value = "literal";
    addAttribute(auth, "basic", "username", "ana");
    addAttribute(auth, "basic", "password", "pw12");
    addAttribute(auth, "oauth2", "accessToken", 12345);   // any JSON value, read as text
    addAttribute(auth, "oauth2", "AccessToken", "x");     // attribute keys are case-sensitive
    addAttribute(auth, "custom", "token", "x");           // kinds outside the table are not searched
    // The kinds come out as basic, bearer, oauth2 although bearer was added first, so the order
    // doesn't follow the order of adding. The user name isn't reported.
    EXPECT_EQ(WrittenSecrets::authFindings(auth),
              (Places {Finding::Auth {"basic", "password"}, Finding::Auth {"bearer", "token"},
                       Finding::Auth {"oauth2", "accessToken"}}));
}

TEST(WrittenSecrets, ReplaceValueSkipsReferences)
{
    std::string payload = R"({"token": "{{t}}", "token": "abc", "token": "def"})";
    // Changes the payload in place and returns the text that was there. One call replaces one
    // value, the first literal one under the key, so "def" is still there afterwards.
    EXPECT_EQ(WrittenSecrets::replaceValue("token", payload, "{{secret}}"), "abc");
    EXPECT_EQ(payload, R"({"token": "{{t}}", "token": "{{secret}}", "token": "def"})");

    std::string unchanged = R"({"Token": "abc"})";
    // The key has to match in case, so callers must pass it as the payload spells it, the way
    // payloadFindings reports it. Without a match the payload stays untouched.
    EXPECT_EQ(WrittenSecrets::replaceValue("token", unchanged, "x"), std::nullopt);
    EXPECT_EQ(unchanged, R"({"Token": "abc"})");
}

TEST(WrittenSecrets, FindingsCompareAndHashOverEveryField)
{
    const Finding a {"id", Finding::Header {"Authorization"}};
    // Same id and same name as the first, but another kind of place: comparing the texts alone
    // would make the two equal.
    const Finding b {"id", Finding::HandshakePayload {"Authorization"}};
    const Finding c {std::nullopt, Finding::Header {"Authorization"}};
    EXPECT_EQ(a, (Finding {"id", Finding::Header {"Authorization"}}));
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(std::hash<Finding>()(a), std::hash<Finding>()(Finding {"id", Finding::Header {"Authorization"}}));
    // A hash in general may collide, but this pair must differ, which requires the kind of place
    // to go into it and not just the id and the name.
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
    // The ids are set by hand so that the expected findings below can name them.
    request.id = "request";
    // The header is one that is searched, but it holds a reference, so this item is reported for
    // its payload alone.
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
    // The collection comes first and has no id in its finding. Then each item comes before its
    // children, and within an item the authorization before the header.
    EXPECT_EQ(WrittenSecrets::findings(collection),
              (std::vector<Finding> {
                  {std::nullopt, Finding::Auth {"basic", "password"}},
                  {"request", Finding::Auth {"apikey", "value"}},
                  {"request", Finding::Header {"Authorization"}},
                  {"folder", Finding::Auth {"bearer", "token"}},
                  {"socket", Finding::HandshakePayload {"password"}},
              }));
}

namespace {

Auth bearerToken(std::string token)
{
    Auth auth("bearer");
    addAttribute(auth, "bearer", "token", std::move(token));
    return auth;
}

// By default the header holds a reference, so the request yields no finding unless a literal is
// passed. The id serves as name and end of the address too, and is read for both before it is
// moved into the item.
Item headerRequest(std::string id, std::string authorization = "Bearer {{token}}")
{
    Item item(id, Request("GET", "http://h/" + id, {KeyValue("Authorization", std::move(authorization))}));
    item.id = std::move(id);
    return item;
}

// Without an authorization the folder itself yields no finding, only its children can.
Item authFolder(std::string id, std::vector<Item> children, std::optional<Auth> auth = std::nullopt)
{
    Item item = Item::folder(id, std::move(children));
    item.id = std::move(id);
    item.auth = std::move(auth);
    return item;
}

struct WalkFixture {
    std::string name;
    Collection collection;
    std::size_t findings;   // of every item: what the whole walk must not lose
};

// Ids starting "same" stand for what a filter passes over (unchanged, for the git model).
std::vector<WalkFixture> walkFixtures()
{
    std::vector<WalkFixture> fixtures;
    {
        // Three levels deep with a written token in most requests, so that an item skipped or
        // visited twice shows among the findings too; empty folders at a folder's end and at the
        // tree's end, where a walk closes several lists at once.
        Collection collection("Nested",
                              {headerRequest("r1", "Bearer t1"),
                               authFolder("f1",
                                      {headerRequest("r2", "Bearer t2"),
                                       authFolder("same-f2", {headerRequest("r3", "Bearer t3"), headerRequest("same-r4", "Bearer t4"),
                                                          authFolder("f3", {headerRequest("r5", "Bearer t5")})}),
                                       headerRequest("r6", "Bearer t6"), authFolder("f4", {})}),
                               headerRequest("same-r7", "Bearer t7"), headerRequest("r8", "Bearer t8"),
                               authFolder("f5", {authFolder("f6", {authFolder("f7", {})})})},
                              "nested");
        // Makes the ninth finding, next to the tokens t1 to t8. A filter that passes over "same"
        // ids loses t4 and t7 but must still reach r3 and r5, which lie inside the passed-over
        // folder same-f2.
        collection.auth = bearerToken("collection-token");
        fixtures.push_back({"nested folders", std::move(collection), 9});
    }
    {
        Collection collection("Folder auth",
                              {authFolder("f1", {headerRequest("r1"), headerRequest("r2")}, bearerToken("folder-token")),
                               authFolder("same-f2", {headerRequest("r3")}, bearerToken("other-token"))},
                              "same-folder-auth");
        collection.auth = bearerToken("passed-over-with-the-collection");
        fixtures.push_back({"a folder's authorization", std::move(collection), 3});
    }
    fixtures.push_back({"a request's header",
                        Collection("Header", {headerRequest("r1"), headerRequest("r2", "Basic Zm9vOmJhcg=="), headerRequest("r3")},
                                   "header"),
                        1});
    {
        // Written into a variable the request refers to: nothing in the request to warn of.
        Collection collection("Variable", {authFolder("f1", {headerRequest("r1")})}, "variable");
        collection.variables.push_back(KeyValue("token", "s3cr3t"));
        collection.items[0].variables.push_back(KeyValue("token", "s3cr3t"));
        fixtures.push_back({"a variable", std::move(collection), 0});
    }
    fixtures.push_back({"none", Collection("None", {headerRequest("r1"), authFolder("f1", {})}, "none"), 0});
    // With no items a walk still has to take one step, which visits nothing, to reach its end.
    fixtures.push_back({"no items", Collection("Empty", {}, "empty"), 0});
    return fixtures;
}

} // namespace

TEST(WrittenSecrets, AWalkInStepsFindsWhatTheWholeWalkFinds)
{
    constexpr std::size_t all = std::numeric_limits<std::size_t>::max();
    const auto changed = [](const std::string& id) { return !id.starts_with("same"); };
    for (const auto& [name, collection, findings] : walkFixtures()) {
        EXPECT_EQ(WrittenSecrets::findings(collection).size(), findings) << name;
        // What a filter is asked, in order: the collection, then each item once in tree order.
        std::vector<std::string> everyID = Item::ids(collection.items);
        const std::size_t total = everyID.size();
        // The collection's id goes in after the total is taken: it is asked about but doesn't
        // count as a visited item.
        everyID.insert(everyID.begin(), collection.id);
        for (const bool filtered : {false, true}) {
            const auto expected = filtered ? WrittenSecrets::findings(collection, changed)
                                           : WrittenSecrets::findings(collection);
            // Steps of one stop at every position in the tree, two and seven stop in the middle of
            // folders, and the largest value must finish in a single step without overflowing.
            for (const std::size_t size : {std::size_t(1), std::size_t(2), std::size_t(7), all}) {
                SCOPED_TRACE(name + (filtered ? ", filtered" : "") + ", steps of " +
                             (size == all ? std::string("all") : std::to_string(size)));
                // Declared before the walk, whose filter writes into it by reference through all
                // the steps.
                std::vector<std::string> asked;
                auto walk = filtered ? WrittenSecrets::Walk([&](const std::string& id) {
                    asked.push_back(id);
                    return changed(id);
                })
                                     : WrittenSecrets::Walk();
                std::size_t steps = 0;
                std::size_t visited = 0;
                // The second condition only stops a walk that never reports its end; even steps of
                // one item need no more than the total, or one for an empty tree.
                while (!walk.done() && steps <= total) {
                    const std::size_t count = walk.step(collection, size);
                    ++steps;
                    // Every step but the last visits all it may; the last one visited ends it.
                    EXPECT_EQ(count, std::min(size, total - visited));
                    visited += count;
                }
                EXPECT_TRUE(walk.done());
                EXPECT_EQ(visited, total);
                // The total divided by the step size, rounded up: the 15 items of the nested
                // fixture take 3 steps of seven (7, 7 and 1) or 8 steps of two. Written this way,
                // no sum can overflow for the largest size, and an empty tree is kept away from
                // the division by zero.
                EXPECT_EQ(steps, total == 0 ? 1 : (total - 1) / std::min(size, total) + 1);
                EXPECT_EQ(walk.findings(), expected);
                if (filtered)
                    EXPECT_EQ(asked, everyID);
                EXPECT_EQ(walk.step(collection, size), 0u);   // a walk at its end stays there
                // Compared again after the extra step, which must not have added anything.
                EXPECT_EQ(walk.takeFindings(), expected);
            }
        }
    }
}

// The walk keeps positions, not references: a tree that changed under them ends it, never a read
// past a list's end or into a folder that is no longer one.
TEST(WrittenSecrets, AWalkHandedAChangedTreeEndsWithinIt)
{
    // In tree order f1, f2, r1, r2, r3. Three visits end between r1 and r2, with two folders open,
    // so the walk's next position depends on lists that the changed trees no longer have.
    const Collection before("C", {authFolder("f1", {authFolder("f2", {headerRequest("r1", "Bearer a"), headerRequest("r2", "Bearer b")})}),
                                  headerRequest("r3", "Bearer c")},
                            "c");
    struct Row {
        std::string name;
        Collection after;
    };
    // The first two trees hold a written token of their own. It must not turn up in the findings,
    // which shows that the walk ended instead of starting over in the new tree.
    const Row rows[] = {
        {"the open folders gone", Collection("C", {headerRequest("r3", "Bearer c")}, "c")},
        {"an open folder now a request", Collection("C", {authFolder("f1", {headerRequest("f2", "Bearer d")})}, "c")},
        {"no items at all", Collection("C", {}, "c")},
    };
    for (const auto& [name, after] : rows) {
        SCOPED_TRACE(name);
        WrittenSecrets::Walk walk;
        // ASSERT, because the rows below mean something only if the walk really stands inside f2.
        ASSERT_EQ(walk.step(before, 3), 3u);   // f1, f2, r1: inside f2
        EXPECT_EQ(walk.step(after, 10), 0u);
        EXPECT_TRUE(walk.done());
        // What was found before the change is kept; ending early doesn't empty the list.
        EXPECT_EQ(walk.findings(), (std::vector<Finding> {{"r1", Finding::Header {"Authorization"}}}));
    }
}
