/*
 * Checks the record that holds the parts of an item for which its v3 file has no place. `of` takes
 * those parts out of an item, `apply` puts them back on an item read from its file, and `encode`
 * and `decode` carry the record through JSON. `matches` compares two versions of an item and tells
 * whether the record alone accounts for the change. What is kept depends on the connection kind,
 * so the tests go through the kinds one after another.
 */
#include <TrevixKit/v3/OnThisMac.h>

#include <TrevixKit/model/CodingOptions.h>
#include <platform/Error.h>

#include <functional>

#include <gtest/gtest.h>

using namespace TrevixKit;
using CollectionV3::OnThisMac;

namespace {

Item connectionItem(Connection::Kind kind)
{
    return Item("Live", Connection(kind, "wss://live.example"));
}

// The timeout is set after construction so that tests can vary it alone. A timeout of 5 leaves no
// entry in the record, which the socket.io checks rely on.
ConnectionMessage saved(std::string name, double ackTimeout)
{
    ConnectionMessage message(std::move(name), std::string("greet"), {}, true);
    message.ackTimeout = ackTimeout;
    return message;
}

const CodingOptions options = CodingOptions::spaceFile();

} // namespace

TEST(OnThisMac, RecordsOnlyWhatTheFilesCannotHold)
{
    Item folder = Item::folder("Team");
    // With nothing to keep, `of` returns an empty optional rather than an empty record; variables
    // are what makes a folder need one.
    EXPECT_FALSE(OnThisMac::of(folder));
    folder.variables = {KeyValue("base", "https://x")};
    const auto folderRecord = OnThisMac::of(folder);
    ASSERT_TRUE(folderRecord);
    // Empty fields are written too, but an unset message gets no key. A field added to the
    // encoding changes this expected text.
    EXPECT_EQ(folderRecord->encode(options).serialized(),
              JSONValue(JSONObject {{"settings", JSONObject()}, {"handshakePayload", ""}, {"protoFiles", JSONArray()},
                                    {"ackTimeouts", JSONObject()}, {"variables", JSONArray {folder.variables[0].encode(options)}}})
                  .serialized());

    Item http("Get", Request("GET", "https://x"));
    EXPECT_FALSE(OnThisMac::of(http));

    Item websocket = connectionItem(Connection::Kind::websocket);
    // Of the two settings only `pingInterval` is recorded, because `handshakeTimeout` has its own
    // key in the file. The untouched composed message leaves `message` unset.
    websocket.connection->settings = {{"pingInterval", 30}, {"handshakeTimeout", 10}};
    const auto websocketRecord = OnThisMac::of(websocket);
    ASSERT_TRUE(websocketRecord);
    EXPECT_EQ(websocketRecord->settings, (std::map<std::string, JSONValue> {{"pingInterval", 30}}));
    EXPECT_FALSE(websocketRecord->message);

    Item socketio = connectionItem(Connection::Kind::socketio);
    socketio.connection->settings = {{"handshakeTimeout", 10}};
    // Both timeouts at 5 and a setting the file can hold add up to no record. Once `b` goes to 2,
    // the record lists `b` alone, keyed by the message's name.
    socketio.connection->messages = {saved("a", 5), saved("b", 5)};
    EXPECT_FALSE(OnThisMac::of(socketio));
    socketio.connection->messages[1].ackTimeout = 2;
    const auto socketioRecord = OnThisMac::of(socketio);
    ASSERT_TRUE(socketioRecord);
    EXPECT_EQ(socketioRecord->ackTimeouts, (std::map<std::string, double> {{"b", 2}}));

    Item grpc = connectionItem(Connection::Kind::grpc);
    grpc.connection->message.text = "{\"name\": \"x\"}";
    EXPECT_FALSE(OnThisMac::of(grpc));   // a gRPC message never goes into the record
    // A list of proto files is enough to need a record, and the message text set earlier still
    // stays out of it.
    grpc.connection->protoFiles = {"/home/me/greeter.proto"};
    const auto grpcRecord = OnThisMac::of(grpc);
    ASSERT_TRUE(grpcRecord);
    EXPECT_EQ(grpcRecord->protoFiles, std::vector<std::string>({"/home/me/greeter.proto"}));
    EXPECT_FALSE(grpcRecord->message);

    Item composed = connectionItem(Connection::Kind::websocket);
    composed.connection->message.text = "hello";
    // A composed WebSocket message is recorded, unlike the gRPC one. The assertion comes first
    // because the next line goes through the optional.
    ASSERT_TRUE(OnThisMac::of(composed));
    EXPECT_EQ(OnThisMac::of(composed)->message->text, "hello");
}

TEST(OnThisMac, ApplyPutsBackOnlyUncoveredValues)
{
    OnThisMac record;
    // 99 stands for an outdated copy of a setting the file also has. `apply` fills gaps only, so
    // 10 stays and `pingInterval` is added.
    record.settings = {{"handshakeTimeout", 99}, {"pingInterval", 30}};
    Item websocket = connectionItem(Connection::Kind::websocket);
    websocket.connection->settings = {{"handshakeTimeout", 10}};
    const Item applied = record.apply(websocket);
    EXPECT_EQ(applied.connection->settings.at("handshakeTimeout"), JSONValue(10));   // the file's value stands
    EXPECT_EQ(applied.connection->settings.at("pingInterval"), JSONValue(30));

    Item socketio = connectionItem(Connection::Kind::socketio);
    socketio.connection->handshakePayload = "{\"token\": 1}";
    socketio.connection->messages = {saved("a", 5), saved("b", 5)};
    OnThisMac socketioRecord;
    // Timeouts are matched by message name: `b` goes from 5 to 2, and `a`, which the record
    // doesn't name, keeps 5.
    socketioRecord.ackTimeouts = {{"b", 2}};
    const Item socketioApplied = socketioRecord.apply(socketio);
    EXPECT_EQ(socketioApplied.connection->handshakePayload, "");   // even an empty payload is put back
    EXPECT_EQ(socketioApplied.connection->messages[0].ackTimeout, 5);
    EXPECT_EQ(socketioApplied.connection->messages[1].ackTimeout, 2);

    Item folder = Item::folder("Team");
    folder.variables = {KeyValue("old", "1")};
    OnThisMac folderRecord;
    folderRecord.variables = {KeyValue("base", "https://x")};
    // The variables are replaced as a whole, not merged, so `old` is gone afterwards.
    EXPECT_EQ(folderRecord.apply(folder).variables, folderRecord.variables);

    Item http("Get", Request("GET", "https://x"));
    // The same record holds variables, yet an HTTP request comes back unchanged.
    EXPECT_EQ(folderRecord.apply(http), http);
}

TEST(OnThisMac, RoundTripsAndReadsLeniently)
{
    // Each field gets a value other than its default, so one left out by `encode` or `decode`
    // makes the records differ. Going through text also checks that 2.5 survives parsing.
    OnThisMac record;
    record.settings = {{"pingInterval", 30}, {"subprotocols", JSONArray {"a", "b"}}};
    record.handshakePayload = "{}";
    record.protoFiles = {"/p.proto"};
    record.ackTimeouts = {{"b", 2.5}};
    record.message = ConnectionMessage("", ConnectionMessage::Format::json, "{}", ConnectionMessage::Encoding::hex);
    record.variables = {KeyValue("k", "v")};
    const OnThisMac reread = OnThisMac::decode(JSONValue::parse(record.encode(options).serialized()), options);
    EXPECT_EQ(reread, record);
    // Equal records must have equal hashes, or unordered containers would hold them twice.
    EXPECT_EQ(std::hash<OnThisMac>()(reread), std::hash<OnThisMac>()(record));

    // Absent keys read as empty, a null message as no message, and the unknown key `other` is
    // passed over.
    const OnThisMac partial = OnThisMac::decode(JSONValue::parse(R"({"settings": {"pingInterval": 30}, "message": null, "other": 1})"), options);
    EXPECT_EQ(partial.settings.size(), 1u);
    EXPECT_TRUE(partial.handshakePayload.empty());
    EXPECT_FALSE(partial.message);
    EXPECT_TRUE(partial.variables.empty());

    // Leniency ends at a value of the wrong type: text for a list, a list for a map, text for a
    // number, or a list as the whole record.
    for (const char* bad : {R"({"protoFiles": "x.proto"})", R"({"settings": []})", R"({"ackTimeouts": {"a": "2"}})", R"([])"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(OnThisMac::decode(JSONValue::parse(bad), options), KelvorPlatform::Error);
    }
}

TEST(OnThisMac, MatchesOnlyChangesWhollyKeptHere)
{
    Item before = connectionItem(Connection::Kind::websocket);
    before.connection->settings = {{"pingInterval", 30}};
    struct Row {
        const char* why;
        std::function<void(Item&)> change;
        bool matches;
    };
    // A match needs at least one change and no change outside the record. That is why a ping
    // interval with a new URL fails, and so does no change at all.
    const Row rows[] = {
        {"only a kept setting", [](Item& item) { item.connection->settings["pingInterval"] = 60; }, true},
        {"a kept setting and the URL",
         [](Item& item) {
             item.connection->settings["pingInterval"] = 60;
             item.connection->url.setRaw("wss://other.example");
         },
         false},
        {"only a saved message",
         [](Item& item) { item.connection->messages.push_back(ConnectionMessage("m", ConnectionMessage::Format::text, "x", ConnectionMessage::Encoding::hex)); },
         false},
        {"nothing", [](Item&) {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // A fresh copy for each row keeps one row's change from reaching the next.
        Item after = before;
        row.change(after);
        EXPECT_EQ(OnThisMac::matches(before, after), row.matches);
    }
    Item http("Get", Request("GET", "https://x"));
    Item otherHTTP = http;
    otherHTTP.request->url.setRaw("https://y");
    EXPECT_FALSE(OnThisMac::matches(http, otherHTTP));
    // The answer is asked for a key together with a kind, so a new setting has to be considered
    // for each kind that uses it.
    EXPECT_TRUE(OnThisMac::keepsSetting("deadline", Connection::Kind::grpc));
    EXPECT_FALSE(OnThisMac::keepsSetting("verifyTLS", Connection::Kind::grpc));
    EXPECT_TRUE(OnThisMac::keepsSetting("reconnectTries", Connection::Kind::mqtt));
}
