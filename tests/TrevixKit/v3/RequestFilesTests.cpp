/*
 * Checks the writer that patches a request's YAML file to hold an edited item while leaving the
 * rest of the text as it was. The usual path is to read bytes into an item, change the item, pass
 * both to `editedRequestFile`, and then read the result back and compare it with the item meant.
 * An empty result means there is nothing to write, and a `WriteError` means the edit can't be
 * written to this file. Tables cover exact bytes for each kind, and the fixture and random tests
 * check the same agreement on real files. `editRequest` is also called directly, to look at the
 * tree after a refusal.
 */
#include "V3Support.h"

#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/Comparable.h>
#include <TrevixKit/v3/FileEdit.h>
#include <TrevixKit/v3/WriteError.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

using namespace TrevixKit;
using V3Test::yaml;
using CollectionV3::WriteError;

namespace {

// The default stem has to agree with the `Ping.request.yaml` passed to the writer. A file without
// a `name` key is then called Ping on both sides, and the name doesn't count as changed.
Item readItem(const std::string& bytes, std::string_view stem = "Ping")
{
    return CollectionV3::requestItem(yaml(bytes), stem);
}

// The strings hold whole files, so a row also fixes indentation, quoting and key order in the
// parts it doesn't edit.
struct EditCase {
    const char* name;
    std::string before;
    std::function<void(Item&)> change;
    std::string after;   // the whole file after the edit
    // Top-level keys to write again even if their value hasn't changed; `*` stands for all of
    // them. The default lets most rows leave this out.
    std::set<std::string> forced = {};
};

// Runs each case: the file read as an item, changed, written, compared byte for byte, and
// read back as the item meant.
void runEdits(const std::vector<EditCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Item item = readItem(c.before);
        c.change(item);
        std::optional<std::string> written;
        // A refusal is reported with its detail and the loop goes on, so one failing row doesn't
        // hide the others.
        try {
            written = CollectionV3::editedRequestFile(item, c.before, "Ping.request.yaml", c.forced);
        } catch (const WriteError& error) {
            ADD_FAILURE() << error.detail();
            continue;
        }
        // An empty optional means the file already reads as the item, so the old text stands in
        // for the result.
        EXPECT_EQ(written.value_or(c.before), c.after);
        // The expected text is read back here, not the written one. This catches a row whose
        // `after` was typed wrongly and wouldn't mean the changed item. `changedFields` gives
        // names, so a failure shows which field differs.
        EXPECT_EQ(CollectionV3::changedFields(CollectionV3::comparable(readItem(c.after)), CollectionV3::comparable(item)),
                  std::vector<std::string>());
    }
}

std::string readFile(const std::filesystem::path& path)
{
    // Binary mode prevents line-ending translation, which would spoil the byte comparison. A path
    // that can't be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

Item httpItem(std::string name, std::string url)
{
    Request request;
    // `setRaw` also splits the text into query rows, which later tests reach through `query[0]`.
    request.url.setRaw(url);
    return Item(std::move(name), std::move(request));
}

WriteError refusal(const Item& item, const std::string& bytes)
{
    // Returns the error so that its reason and detail can be checked. If the writer accepts the
    // edit, the test is marked failed and a placeholder with an empty detail is returned, which
    // lets the caller's loop go on.
    try {
        CollectionV3::editedRequestFile(item, bytes, "Ping.request.yaml");
    } catch (const WriteError& error) {
        return error;
    }
    ADD_FAILURE() << "no refusal";
    return WriteError(WriteError::Reason::unreadable, "");
}

} // namespace

TEST(V3RequestFiles, EveryFixtureWritesBackUnchanged)
{
    // Counts the fixtures that reach the writer. Without the check at the end, the test would pass
    // even if the loop skipped them all.
    std::size_t seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(KT_SOURCE_DIR) / "tests/fixtures/v3")) {
        const std::string fileName = entry.path().filename().string();
        if (!entry.is_regular_file() || !fileName.ends_with(".request.yaml"))
            continue;
        const std::string bytes = readFile(entry.path());
        auto parsed = YAML::parse(bytes);
        // Files that don't parse, or whose top level isn't a mapping, can't be read as a request
        // and are passed over.
        if (!parsed || !parsed.yaml->isMapping())
            continue;
        SCOPED_TRACE(entry.path().string());
        // The stem has to come from the real file name, because it is the item's name when the
        // file has none. `Get user.request.yaml` has 21 characters, and without the 13 of the
        // ending `Get user` is left.
        const std::string stem = fileName.substr(0, fileName.size() - std::string_view(".request.yaml").size());
        const Item item = CollectionV3::requestItem(*parsed.yaml, stem);
        // The writer refuses unavailable items, so they would only give errors here.
        if (item.unavailable)
            continue;
        try {
            // An item fresh from its file must give no result at all, not merely the same bytes.
            EXPECT_EQ(CollectionV3::editedRequestFile(item, bytes, fileName), std::nullopt);
            // Every key forced: rewritten keys keep their nodes where they read the same.
            const auto forced = CollectionV3::editedRequestFile(item, bytes, fileName, {"*"});
            const Item readBack = readItem(forced.value_or(bytes), stem);
            EXPECT_EQ(CollectionV3::changedFields(CollectionV3::comparable(readBack), CollectionV3::comparable(item)),
                      std::vector<std::string>());
        } catch (const WriteError& error) {
            ADD_FAILURE() << error.detail();
        }
        ++seen;
    }
    EXPECT_GE(seen, 8u);
}

TEST(V3RequestFiles, HTTPEditsChangeOnlyTheirLines)
{
    const std::string styles = readFile(std::filesystem::path(KT_SOURCE_DIR) / "tests/fixtures/v3/writer/Styles.request.yaml");
    // Builds the expected file from a new copy of the fixture by replacing the first occurrence of
    // `from`. That text must be in the fixture: `find` otherwise returns `npos` and `replace`
    // throws `std::out_of_range`.
    auto replaced = [&](std::string from, std::string to) {
        std::string text = styles;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The query row makes a second replacement at an offset looked up in the unchanged `styles`.
    // That works because the first one swaps `limit=10` for `limit=20`, the same length, so later
    // positions don't move; the 11 is the length of `limit: "10"`. A different length in the first
    // replacement would need a new lookup.
    runEdits({
        {"url path", styles, [](Item& i) { i.request->url.setRaw("https://api.example.com/things?limit=10"); },
         replaced("url: https://api.example.com/items?limit=10", "url: https://api.example.com/things?limit=10")},
        {"query value: the rows change, the url text reads with them", styles,
         [](Item& i) { i.request->url.setRaw("https://api.example.com/items?limit=20"); },
         replaced("url: https://api.example.com/items?limit=10", "url: https://api.example.com/items?limit=20")
             .replace(styles.find("limit: \"10\""), 11, "limit: \"20\"")},
        {"header value keeps the list and its other rows", styles, [](Item& i) { i.request->headers[0].value = "text/plain"; },
         replaced("value: '*/*'", "value: text/plain")},
        {"header switched on loses disabled", styles, [](Item& i) { i.request->headers[2].isEnabled = true; },
         replaced("  value: \"yes\"\n  disabled: true\n", "  value: \"yes\"\n")},
        {"raw body text: the literal block stays a block", styles,
         [](Item& i) { i.request->body.raw = "{\"name\": \"gadget\"}\n"; },
         replaced("  content: |\n    {\n      \"name\": \"widget\",\n\n      \"tags\": [\"a\", \"b\"]\n    }\n",
                  "  content: |\n    {\"name\": \"gadget\"}\n")},
        {"description", styles, [](Item& i) { i.request->description = "Plain now"; },
         replaced("description: \"Double\\tquoted\"", "description: Plain now")},
        {"method", styles, [](Item& i) { i.request->method = "PUT"; }, replaced("method: POST", "method: PUT")},
    });
}

// A node is rewritten only if what it reads as has changed. `post` reads as POST, so it stays
// lower-case even when `method` is forced, and `type: yaml` stays until the language itself is
// changed.
TEST(V3RequestFiles, HandWrittenFormsSurvive)
{
    // The form of a key changes only when the old one can't express the new value. A header map
    // has no place for `disabled`, so switching off `B` turns both rows into list entries. The
    // `url` line stays without `?b=2` because the row for `b`, now on, already adds it. Assigning
    // `behavior.values` drops `followRedirects`, but `note` isn't a behaviour setting and
    // survives.
    runEdits({
        {"lower-case method after another change", "$kind: http-request\nmethod: post\nurl: https://a.example\n",
         [](Item& i) { i.request->url.setRaw("https://b.example"); }, "$kind: http-request\nmethod: post\nurl: https://b.example\n"},
        {"lower-case method forced", "$kind: http-request\nmethod: post\nurl: https://a.example\n", [](Item&) {},
         "$kind: http-request\nmethod: post\nurl: https://a.example\n", {"method"}},
        {"a name other than the file's goes after id", "$kind: http-request\nid: abc\nurl: https://a.example\n",
         [](Item& i) { i.name = "Pong"; }, "$kind: http-request\nid: abc\nname: Pong\nurl: https://a.example\n"},
        {"a file without $kind is an HTTP request", "url: https://a.example\n",
         [](Item& i) { i.request->headers.push_back(KeyValue("Accept", "*/*")); },
         "url: https://a.example\nheaders:\n  Accept: '*/*'\n"},
        {"a switched-off header turns the map into a list", "$kind: http-request\nheaders:\n  A: '1'\n  B: '2'\n",
         [](Item& i) { i.request->headers[1].isEnabled = false; },
         "$kind: http-request\nheaders:\n  - key: A\n    value: '1'\n  - key: B\n    value: '2'\n    disabled: true\n"},
        // The url text reads, with the rows, as the new URL, so it stays.
        {"enabled: false stays while the row stays off, and says true when it goes on",
         "$kind: http-request\nurl: https://a.example\nqueryParams:\n  - key: a\n    value: '1'\n    enabled: false\n  - key: b\n    value: '2'\n    enabled: false\n",
         [](Item& i) { i.request->url.query[1].isEnabled = true; i.request->url.setRaw("https://a.example?b=2"); },
         "$kind: http-request\nurl: https://a.example\nqueryParams:\n  - key: a\n    value: '1'\n    enabled: false\n  - key: b\n    value: '2'\n    enabled: true\n"},
        {"raw body to none removes body", "$kind: http-request\nbody:\n  type: json\n  content: '{}'\n",
         [](Item& i) { i.request->body = RequestBody(); }, "$kind: http-request\n"},
        {"a body type word the reader doesn't know stays while only the text changes",
         "$kind: http-request\nbody:\n  type: yaml\n  content: a\n", [](Item& i) { i.request->body.raw = "b"; },
         "$kind: http-request\nbody:\n  type: yaml\n  content: b\n"},
        {"changing that body's language writes its word",
         "$kind: http-request\nbody:\n  type: yaml\n  content: a\n", [](Item& i) { i.request->body.language = RequestBody::Language::xml; },
         "$kind: http-request\nbody:\n  type: xml\n  content: a\n"},
        {"urlencoded to form data replaces the body map",
         "$kind: http-request\nbody:\n  type: urlencoded\n  x-note: gone\n  content:\n    - key: a\n      value: '1'\n",
         [](Item& i) {
             // A new mode replaces the whole `body` map, which is why `x-note` goes too. Edits
             // within the same mode touch only the key concerned.
             i.request->body.mode = RequestBody::Mode::formdata;
             i.request->body.formdata = {KeyValue("a", "1", std::nullopt, true, "text")};
         },
         "$kind: http-request\nbody:\n  type: formdata\n  content:\n    - type: text\n      key: a\n      value: '1'\n"},
        {"an auth type change drops credentials and unknown keys",
         "$kind: http-request\nauth:\n  type: bearer\n  x-note: n\n  credentials:\n    token: t\n",
         [](Item& i) {
             Auth auth("basic");
             // Parameters are stored under the name of their auth type, so this key has to be the
             // type given above. The bearer token and the unknown key are dropped along with the
             // old type.
             auth.parameters["basic"] = {Auth::Attribute("username", JSONValue("u"), "string")};
             i.request->auth = auth;
         },
         "$kind: http-request\nauth:\n  type: basic\n  credentials:\n    username: u\n"},
        {"attributes of one key twice are a credentials list", "$kind: http-request\n",
         [](Item& i) {
             Auth auth("apikey");
             // A YAML mapping can't hold the key `key` twice, so the credentials become a list of
             // key and value rows that keeps both attributes in order.
             auth.parameters["apikey"] = {Auth::Attribute("key", JSONValue("a"), "string"), Auth::Attribute("key", JSONValue("b"), "string")};
             i.request->auth = auth;
         },
         "$kind: http-request\nauth:\n  type: apikey\n  credentials:\n    - key: key\n      value: a\n    - key: key\n      value: b\n"},
        {"path variable rows of the URL replaced in file order, others kept",
         "$kind: http-request\nurl: https://a.example/:id\npathVariables:\n  - key: stale\n    value: s\n  - key: id\n    value: '1'\n",
         [](Item& i) { i.request->url.pathVariables[0].value = "2"; },
         "$kind: http-request\nurl: https://a.example/:id\npathVariables:\n  - key: stale\n    value: s\n  - key: id\n    value: '2'\n"},
        {"behaviour settings", "$kind: http-request\nsettings:\n  followRedirects: true\n  note: text\n",
         [](Item& i) { i.behavior.values = {{"maxRedirects", JSONValue(3)}}; },
         "$kind: http-request\nsettings:\n  note: text\n  maxRedirects: 3\n"},
    });
}

// The order in the item doesn't decide the order in the file: the test script is listed first
// here, yet `beforeRequest` is written before `afterResponse`. The word for a pre-request script
// depends on the kind, `beforeQuery` in a GraphQL file.
TEST(V3RequestFiles, Scripts)
{
    // Entries of unknown type or with blank code aren't read as events, so `events[0]` in the
    // foreign-entry row is the second entry of the file. Such entries keep their place, and new
    // ones go after them. An edited entry gains no `language`, while a new one does. When no entry
    // is left, the `scripts` key goes as well, not just its content.
    runEdits({
        {"a new pre-request and test script", "$kind: http-request\nurl: https://a.example\n",
         [](Item& i) { i.events = {Event(Event::Listen::test(), "t()"), Event(Event::Listen::prerequest(), "p()")}; },
         "$kind: http-request\nurl: https://a.example\nscripts:\n  - type: beforeRequest\n    code: p()\n    language: text/javascript\n"
         "  - type: afterResponse\n    code: t()\n    language: text/javascript\n"},
        {"graphql files write beforeQuery", "$kind: graphql-request\nurl: https://a.example\n",
         [](Item& i) { i.events = {Event(Event::Listen::prerequest(), "p()")}; },
         "$kind: graphql-request\nurl: https://a.example\nscripts:\n  - type: beforeQuery\n    code: p()\n    language: text/javascript\n"},
        {"a foreign entry stays in place", "$kind: http-request\nscripts:\n  - type: custom\n    code: c()\n  - type: beforeRequest\n    code: old()\n",
         [](Item& i) { i.events[0].script = "new()"; },
         "$kind: http-request\nscripts:\n  - type: custom\n    code: c()\n  - type: beforeRequest\n    code: new()\n"},
        {"an entry of blank code is foreign", "$kind: http-request\nscripts:\n  - type: beforeRequest\n    code: '  '\n",
         [](Item& i) { i.events = {Event(Event::Listen::prerequest(), "p()")}; },
         "$kind: http-request\nscripts:\n  - type: beforeRequest\n    code: '  '\n  - type: beforeRequest\n    code: p()\n    language: text/javascript\n"},
        {"deleting every script keeps the foreign entries", "$kind: http-request\nscripts:\n  - type: custom\n    code: c()\n  - type: afterResponse\n    code: t()\n",
         [](Item& i) { i.events.clear(); }, "$kind: http-request\nscripts:\n  - type: custom\n    code: c()\n"},
        {"deleting the only script removes scripts", "$kind: http-request\nscripts:\n  - type: afterResponse\n    code: t()\norder: 1\n",
         [](Item& i) { i.events.clear(); }, "$kind: http-request\norder: 1\n"},
    });
}

// Keys missing from an existing entry stay missing unless their value changes: topic `b` gains
// `qos: 1` but no `subscribe`. A new entry is written in full, as event `b` shows with
// `subscribeOnConnect: true`. List items that aren't mappings, such as `not an event`, are left
// where they are.
TEST(V3RequestFiles, Connections)
{
    runEdits({
        {"socket.io event switched off rewrites only subscribeOnConnect",
         "$kind: socket.io-request\nurl: https://a.example\nevents:\n  - name: joined\n    description: d\n    x-note: n\n",
         [](Item& i) { i.connection->events[0].isEnabled = false; },
         "$kind: socket.io-request\nurl: https://a.example\nevents:\n  - name: joined\n    description: d\n    subscribeOnConnect: false\n    x-note: n\n"},
        {"a new listened event", "$kind: socket.io-request\nevents:\n  - not an event\n  - name: a\n",
         [](Item& i) { i.connection->events.push_back({"b", true}); },
         "$kind: socket.io-request\nevents:\n  - not an event\n  - name: a\n  - name: b\n    subscribeOnConnect: true\n"},
        {"a topic without qos and subscribe keeps both absent",
         "$kind: mqtt-request\ntopics:\n  - name: a\n  - name: b\n", [](Item& i) { i.connection->topics[1].qos = 1; },
         "$kind: mqtt-request\ntopics:\n  - name: a\n  - name: b\n    qos: 1\n"},
        {"an empty will removes lastWill", "$kind: mqtt-request\nlastWill:\n  topic: t\n  payload: p\norder: 1\n",
         [](Item& i) { i.connection->will = MQTTWill(); }, "$kind: mqtt-request\norder: 1\n"},
        {"a new will", "$kind: mqtt-request\nurl: mqtt://a\n", [](Item& i) { i.connection->will = MQTTWill("t", "p", 1, true); },
         "$kind: mqtt-request\nurl: mqtt://a\nlastWill:\n  payload: p\n  topic: t\n  qos: 1\n  retain: true\n"},
        {"connection settings land in their key paths", "$kind: websocket-request\nurl: wss://a\nsettings:\n  handshakeTimeout: 3000\n",
         [](Item& i) {
             // The item's number is a thousandth of the file's: 5 here is written as 5000.
             // `verifyTLS` goes under another key, `strictSSL`, with its value unchanged.
             i.connection->settings["handshakeTimeout"] = 5;
             i.connection->settings["verifyTLS"] = false;
         },
         "$kind: websocket-request\nurl: wss://a\nsettings:\n  handshakeTimeout: 5000\n  strictSSL: false\n"},
        {"mqtt client id and session expiry", "$kind: mqtt-request\nurl: mqtt://a\n",
         [](Item& i) {
             // Settings don't all go under `settings`. The client id is a top-level key, and the
             // session expiry goes into `properties` as 60, without scaling.
             i.connection->settings["clientId"] = "me";
             i.connection->settings["sessionExpiry"] = 60;
         },
         "$kind: mqtt-request\nurl: mqtt://a\nclientId: me\nproperties:\n  sessionExpiryInterval: 60\n"},
        {"a gRPC address without scheme keeps that form",
         "$kind: grpc-request\nurl: host:1\nsettings:\n  secureConnection: true\n",
         [](Item& i) { i.connection->url.setRaw("grpcs://host:2"); },
         "$kind: grpc-request\nurl: host:2\nsettings:\n  secureConnection: true\n"},
        {"a dotted method path stays dotted", "$kind: grpc-request\nmethodPath: shop.Greeter.SayHello\n",
         [](Item& i) { i.connection->method = "SayBye"; }, "$kind: grpc-request\nmethodPath: shop.Greeter.SayBye\n"},
        {"a method path without its leading slash keeps that form", "$kind: grpc-request\nmethodPath: shop.Greeter/SayHello\n",
         [](Item& i) { i.connection->method = "SayBye"; }, "$kind: grpc-request\nmethodPath: shop.Greeter/SayBye\n"},
        {"a gRPC message", "$kind: grpc-request\nurl: host:1\n", [](Item& i) { i.connection->message.text = "{}"; },
         "$kind: grpc-request\nurl: host:1\nmessage:\n  content: '{}'\n"},
    });
}

// A new file is made by the same patching as an edit: the skeleton holds just `$kind` and `order`,
// and the item's values are written between them.
TEST(V3RequestFiles, NewFilesFromTheirSkeleton)
{
    struct Row {
        const char* name;
        std::string skeleton;
        Item item;
        std::string expected;
    };
    Item withQuery = httpItem("Ping", "https://a.example/?q=1");
    Item switchedOff = withQuery;
    switchedOff.request->url.query[0].isEnabled = false;
    // `raw` is assigned directly here, so the row switched off just above isn't touched by another
    // parse. The text then lacks `q`, and the file has to list the row to keep it.
    switchedOff.request->url.raw = "https://a.example/";
    Item named = httpItem("Other name", "https://a.example");
    named.request->description = "About";
    Item mqtt("Ping", Connection(Connection::Kind::mqtt, "mqtt://broker"));
    mqtt.connection->topics = {MQTTTopic {"a/#", 0, true}};
    // The expected texts fix the order of new keys: name, description, url, method, then the rows,
    // with `order` last. A query that the URL text holds completely gets no `queryParams`.
    const Row rows[] = {
        {"no name key when the name is the file's", "$kind: http-request\norder: 1000\n", httpItem("Ping", "https://a.example"),
         "$kind: http-request\nurl: https://a.example\nmethod: GET\norder: 1000\n"},
        {"one query pair in the url text only", "$kind: http-request\norder: 1000\n", withQuery,
         "$kind: http-request\nurl: https://a.example/?q=1\nmethod: GET\norder: 1000\n"},
        {"a switched-off query row is listed", "$kind: http-request\norder: 1000\n", switchedOff,
         "$kind: http-request\nurl: https://a.example/\nmethod: GET\nqueryParams:\n  - key: q\n    value: '1'\n    disabled: true\norder: 1000\n"},
        {"name and description in key order", "$kind: http-request\norder: 1000\n", named,
         "$kind: http-request\nname: Other name\ndescription: About\nurl: https://a.example\nmethod: GET\norder: 1000\n"},
        {"mqtt", "$kind: mqtt-request\norder: 1000\n", mqtt,
         "$kind: mqtt-request\nurl: mqtt://broker\ntopics:\n  - name: a/#\n    qos: 0\n    subscribe: true\norder: 1000\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Forcing all keys puts `method: GET` in the file; an ordinary edit doesn't add a missing
        // method. The name is left out even so when it equals the stem, as it does for Ping.
        // `value_or` covers the case of nothing to write.
        EXPECT_EQ(CollectionV3::editedRequestFile(row.item, row.skeleton, "Ping.request.yaml", {"*"}).value_or(row.skeleton), row.expected);
    }
}

// Each row pairs an item with file bytes that can't take it, and expects both the reason and the
// exact detail.
TEST(V3RequestFiles, Refusals)
{
    const std::string http = "$kind: http-request\nurl: https://a.example\n";
    const std::string graphQL = "$kind: graphql-request\nurl: https://a.example\nquery: '{ a }'\n";
    // Most items start from the bytes they are later written to, so the one field changed
    // afterwards is what causes the refusal.
    Item variables = readItem(http);
    variables.variables = {KeyValue("a", "1")};
    Item get = readItem(graphQL);
    get.request->method = "GET";
    // Here the mode changes and the method doesn't, which leads to the sentence about GraphQL
    // bodies instead of a field name.
    Item rawBody = readItem(graphQL);
    rawBody.request->body.mode = RequestBody::Mode::raw;
    // An item holds either a request or a connection, so swapping one for the other changes two
    // fields, and the detail lists both.
    Item connection("Ping", Connection(Connection::Kind::websocket, "wss://a"));
    Item grpcTest = readItem("$kind: grpc-request\nurl: host:1\n");
    grpcTest.events = {Event(Event::Listen::test(), "t()")};
    Item kafka = httpItem("Ping", "https://a.example");
    // Marked on the item while the bytes are plain HTTP, so the item alone is enough for a
    // refusal. The next item has the kind in its bytes, and there even a new name is refused.
    kafka.unavailable = Item::Unavailable {"Kafka", ""};
    Item renamed = readItem("$kind: kafka-request\nurl: kafka://a\n");
    renamed.name = "Other";

    struct Row {
        const char* name;
        Item item;
        std::string bytes;
        WriteError::Reason reason;
        std::string detail;
    };
    // In the last row the item would need no change, but the anchor is refused anyway. The byte
    // count starts at zero: `$kind: http-request` and its line break take 20 bytes, `url: ` takes
    // 5, so `&` is at 25.
    const Row rows[] = {
        {"variables", variables, http, WriteError::Reason::notWritten, "not written yet: variables"},
        {"a GraphQL file turned into a GET", get, graphQL, WriteError::Reason::notWritten, "not written yet: request.method"},
        {"a GraphQL body that stops being GraphQL", rawBody, graphQL, WriteError::Reason::notWritten,
         "a GraphQL request stays a POST with a GraphQL body"},
        {"a request turned into a connection", connection, http, WriteError::Reason::notWritten, "not written yet: request, connection"},
        {"a test script in a gRPC file", grpcTest, "$kind: grpc-request\nurl: host:1\n", WriteError::Reason::notWritten,
         "a script the file has no place for: test"},
        {"an unavailable item", kafka, http, WriteError::Reason::unavailable, "Kafka requests aren\u2019t edited"},
        {"a file of a kind not edited", renamed, "$kind: kafka-request\nurl: kafka://a\n", WriteError::Reason::unavailable,
         "Kafka requests aren\u2019t edited"},
        {"YAML the patch doesn't edit", readItem(http), "$kind: http-request\nurl: &x https://a.example\n", WriteError::Reason::unreadable,
         "the file uses YAML the app doesn\u2019t edit: anchor, alias or tag at byte 25"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const WriteError error = refusal(row.item, row.bytes);
        EXPECT_EQ(error.reason(), row.reason);
        EXPECT_EQ(error.detail(), row.detail);
    }
    // `description` puts the detail into a full sentence and adds the closing full stop, so
    // details are written without one.
    EXPECT_EQ(refusal(variables, http).description(), "It couldn\u2019t be written as Collection v3: not written yet: variables.");
}

TEST(V3RequestFiles, FieldsOutsideTheKindLeaveTheTreeAlone)
{
    const std::string http = "$kind: http-request\nurl: https://a.example\n";
    Item item = readItem(http);
    // A name can be written to an HTTP file and variables can't. With both changed, the refusal
    // has to come before the name reaches the tree, or the caller would be left with half an edit.
    item.name = "Renamed";
    item.variables = {KeyValue("a", "1")};
    // Calling `editRequest` directly keeps the tree within reach after the exception;
    // `editedRequestFile` would only throw. The last member is the set of forced keys, empty here.
    CollectionV3::FileEdit edit {*YAMLTree::parse(http), "http-request", {}};
    const YAMLTree before = edit.tree;
    EXPECT_THROW(CollectionV3::editRequest(readItem(http), item, "Ping", edit), WriteError);
    EXPECT_EQ(edit.tree, before);
    // A kind outside the table edits nothing but the name, and refuses every other change.
    CollectionV3::FileEdit other {*YAMLTree::parse(http), "unknown-request", {}};
    Item renamed = readItem(http);
    renamed.name = "Renamed";
    // Two equal items are no edit, so even an unknown kind passes and the tree stays as parsed.
    CollectionV3::editRequest(readItem(http), readItem(http), "Ping", other);
    EXPECT_EQ(other.tree, before);
    // For this kind a new name alone is enough to throw.
    EXPECT_THROW(CollectionV3::editRequest(readItem(http), renamed, "Ping", other), WriteError);
}

// Random edits of the fields each kind's file holds, on every fixture: the written bytes read
// back as the edited item, or the edit is refused with a WriteError; never other bytes.
TEST(V3RequestFiles, SeededRandomEdits)
{
    // The fixed seed makes a failure repeatable with the same standard library. The generator's
    // numbers are set by the standard, but the distribution's aren't, so another library may pick
    // other edits.
    std::mt19937 random(17);
    // Gives an index from 0 to n - 1. `n` must not be 0, as the subtraction would wrap round to
    // the largest `size_t`; callers check for empty lists first.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    // Many of these would mean something else as plain YAML: `null` is no value, `1.50` a number,
    // `#x` a comment, `- dash` a list entry, and `'q'` would lose its quotes. The writer has to
    // quote them for the text to read back the same.
    const std::vector<std::string> texts {"", "a", "two words", "yes", "#x", "- dash", "line\nbreak", "'q'", "\u00e9", "1.50", "null"};
    // The edits capture by reference, so `random`, `pick` and `texts` have to outlive them. They
    // assume that an item without a request has a connection, and the loop stops at unavailable
    // items before using them.
    const std::vector<std::function<void(Item&)>> edits {
        [&](Item& i) { i.name = texts[pick(texts.size())]; },
        [&](Item& i) {
            auto& url = i.request ? i.request->url : i.connection->url;
            url.setRaw("https://h.example/" + texts[pick(texts.size())] + (pick(2) ? "?a=1" : ""));
        },
        [&](Item& i) {
            auto& headers = i.request ? i.request->headers : i.connection->headers;
            // Removes a header about half the time if there is one, and otherwise adds one. With
            // names from `X-0` to `X-4`, repeated keys come up soon, and about one new row in
            // three is switched off.
            if (!headers.empty() && pick(2))
                headers.erase(headers.begin() + std::ptrdiff_t(pick(headers.size())));
            else
                headers.push_back(KeyValue("X-" + std::to_string(pick(5)), texts[pick(texts.size())], std::nullopt, pick(3) != 0));
        },
        [&](Item& i) {
            auto& headers = i.request ? i.request->headers : i.connection->headers;
            if (!headers.empty())
                headers[pick(headers.size())].isEnabled ^= true;
        },
        [&](Item& i) {
            const std::string text = texts[pick(texts.size())];
            // Empty text becomes no description instead of an empty one.
            if (i.request)
                i.request->description = text.empty() ? std::nullopt : std::optional<std::string>(text);
            else
                i.connection->description = text.empty() ? std::nullopt : std::optional<std::string>(text);
        },
        [&](Item& i) {
            // GraphQL bodies are left alone, because a GraphQL file refuses any other body mode
            // and those rounds would test nothing further.
            if (i.request && i.request->body.mode != RequestBody::Mode::graphql) {
                i.request->body.mode = RequestBody::Mode::raw;
                i.request->body.raw = texts[pick(texts.size())];
            }
        },
        [&](Item& i) { i.events = {Event(Event::Listen::prerequest(), "pm.x = " + std::to_string(pick(9)))}; },
    };
    std::size_t written = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(KT_SOURCE_DIR) / "tests/fixtures/v3")) {
        const std::string fileName = entry.path().filename().string();
        if (!entry.is_regular_file() || !fileName.ends_with(".request.yaml"))
            continue;
        const std::string original = readFile(entry.path());
        auto parsed = YAML::parse(original);
        if (!parsed || !parsed.yaml->isMapping())
            continue;
        const std::string stem = fileName.substr(0, fileName.size() - std::string_view(".request.yaml").size());
        // Starts as the fixture and is replaced by each accepted write, so up to 40 rounds of
        // edits pile up on the writer's own output.
        std::string bytes = original;
        for (int round = 0; round < 40; ++round) {
            Item item = readItem(bytes, stem);
            if (item.unavailable)
                break;
            // Makes one to three edits before a single write. The same edit may come up twice, and
            // a later one can undo an earlier one.
            for (std::size_t n = 1 + pick(3); n > 0; --n)
                edits[pick(edits.size())](item);
            SCOPED_TRACE(entry.path().string() + " round " + std::to_string(round));
            try {
                const auto result = CollectionV3::editedRequestFile(item, bytes, fileName);
                // The edits left the item as the file already reads, so there is nothing to
                // compare or count.
                if (!result)
                    continue;
                EXPECT_EQ(CollectionV3::changedFields(CollectionV3::comparable(readItem(*result, stem)), CollectionV3::comparable(item)),
                          std::vector<std::string>());
                // Only a written result moves on; after a refusal the next round starts again from
                // the last accepted bytes.
                bytes = *result;
                ++written;
            } catch (const WriteError& error) {
                // A refusal is an allowed outcome, except for this reason: it says that the
                // patched text didn't read back as the item, which points to the patching and not
                // to the edit.
                EXPECT_NE(error.reason(), WriteError::Reason::readsBackDifferent) << error.detail() << "\n" << bytes;
            }
        }
    }
    // Keeps the test from passing on refusals and empty edits alone.
    EXPECT_GT(written, 100u);
}
