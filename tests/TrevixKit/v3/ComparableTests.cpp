/*
 * Checks which differences between collection items count as changes and which don't. One group of
 * tests alters a copy of an item and looks at the field names that changedFields gives for the two
 * comparable forms. The other compares the texts from comparableData and from the functions that
 * read a folder, collection or request out of YAML. Differences that must not count are expected
 * to give an empty list or equal texts.
 */
#include "V3Support.h"

#include <TrevixKit/v3/Comparable.h>

using namespace TrevixKit;
using V3Test::yaml;
namespace CollectionV3 = TrevixKit::CollectionV3;

namespace {

// The header is needed: several rows below edit headers[0], which would be out of range in an
// empty list.
Item httpItem()
{
    Item item("Get", Request("GET", "https://example.com/items"));
    item.request->headers = {KeyValue("Accept", "*/*")};
    return item;
}

// Runs both items through comparable first, so whatever that form leaves out can't appear among
// the names.
std::vector<std::string> changed(const Item& a, const Item& b)
{
    return CollectionV3::changedFields(CollectionV3::comparable(a), CollectionV3::comparable(b));
}

} // namespace

TEST(V3Comparable, WhatAFileDoesNotHoldIsNoChange)
{
    const Item base = httpItem();
    struct Row {
        const char* name;
        std::function<void(Item&)> change;
        std::vector<std::string> fields;
    };
    // An empty list of fields means that the change must go unnoticed. An empty description counts
    // as none, and "inherit" as having no auth set. Of the two header types only "secret" makes a
    // difference; "file" is dropped.
    const Row rows[] = {
        {"id, order, saved responses", [](Item& i) {
             i.id = "other";
             i.seq = 4;
             i.responses.push_back(JSONValue("r"));
         }, {}},
        {"empty header description", [](Item& i) { i.request->headers[0].description = ""; }, {}},
        {"file type on a header", [](Item& i) { i.request->headers[0].type = "file"; }, {}},
        {"secret type on a header", [](Item& i) { i.request->headers[0].type = "secret"; }, {"request.headers"}},
        {"inherit", [](Item& i) { i.request->auth = Auth("inherit"); }, {}},
        {"noauth with leftovers", [](Item& i) {
             // The difference reported here is "noauth" against no auth at all. Whether the
             // leftover token counts is settled after the loop, where both sides are "noauth".
             i.request->auth = Auth("noauth");
             i.request->auth->parameters["bearer"] = {Auth::Attribute("token", JSONValue("x"), "string")};
         }, {"request.auth"}},
        {"method", [](Item& i) { i.request->method = "POST"; }, {"request.method"}},
        {"name and url", [](Item& i) {
             i.name = "Other";
             i.request->url.setRaw("https://example.com/other");
         }, {"name", "request.url"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh copy, so no change carries over into the next row.
        Item other = base;
        row.change(other);
        EXPECT_EQ(changed(base, other), row.fields);
    }
    // "noauth" with leftover rows equals plain "noauth".
    Item plain = base;
    plain.request->auth = Auth("noauth");
    Item leftovers = plain;
    leftovers.request->auth->parameters["bearer"] = {Auth::Attribute("token", JSONValue("x"), "string")};
    EXPECT_TRUE(changed(plain, leftovers).empty());
    // An attribute's own type gives way to its value's kind.
    Item typed = base;
    typed.request->auth = Auth("apikey");
    // The value is a number while the declared type says string. Removing the type changes
    // nothing, so the form doesn't rely on it.
    typed.request->auth->parameters["apikey"] = {Auth::Attribute("in", JSONValue(3.0), "string")};
    Item untyped = typed;
    untyped.request->auth->parameters["apikey"][0].type.reset();
    EXPECT_TRUE(changed(typed, untyped).empty());
    // One side without a request names "request" alone.
    Item folder = Item::folder("Get");
    EXPECT_EQ(changed(base, folder).back(), "request");
}

TEST(V3Comparable, ScriptsInTheWritersOrder)
{
    Item a = httpItem();
    // The order is mixed on purpose: prerequest scripts are written first, then test, then other
    // kinds, and scripts of one kind keep their order. So t, p, c, p2 becomes p, p2, t, c.
    a.events = {Event(Event::Listen::test(), "t"), Event(Event::Listen::prerequest(), "p"), Event(Event::Listen{"custom"}, "c"),
                Event(Event::Listen::prerequest(), "p2")};
    Item b = a;
    // This swaps scripts of different kinds only. Swapping p and p2 would change the written
    // order.
    std::swap(b.events[0], b.events[1]);
    EXPECT_TRUE(changed(a, b).empty());
    const auto ordered = CollectionV3::writtenEvents(a.events);
    ASSERT_EQ(ordered.size(), 4u);
    EXPECT_EQ(ordered[0].script, "p");
    EXPECT_EQ(ordered[1].script, "p2");
    EXPECT_EQ(ordered[2].script, "t");
    EXPECT_EQ(ordered[3].script, "c");
}

TEST(V3Comparable, Connections)
{
    Item socket("Chat", Connection(Connection::Kind::socketio, "ws://127.0.0.1:1"));
    // The same edit to the message is ignored for Socket.IO here and reported for gRPC below, so
    // the connection's kind decides whether the message counts.
    Item composed = socket;
    composed.connection->message.text = "typed but not saved";
    EXPECT_TRUE(changed(socket, composed).empty());   // the composed message stays on this computer

    Item grpc("Call", Connection(Connection::Kind::grpc, "grpc://127.0.0.1:1"));
    Item grpcText = grpc;
    grpcText.connection->message.text = "{\"a\": 1}";
    EXPECT_EQ(changed(grpc, grpcText), std::vector<std::string> {"connection.message"});

    Item mqtt("Broker", Connection(Connection::Kind::mqtt, "mqtt://127.0.0.1:1"));
    mqtt.connection->topics = {MQTTTopic {"a/b", 2, true}};
    Item clamped = mqtt;
    // The 5 is brought down to 2, the highest quality of service in MQTT, and the topic with an
    // empty name is dropped. What remains equals the single topic above.
    clamped.connection->topics = {MQTTTopic {"a/b", 5, true}, MQTTTopic {"", 1, true}};
    EXPECT_TRUE(changed(mqtt, clamped).empty());
}

TEST(V3Comparable, ComparableDataLeavesOutWhatFilesDoNotHold)
{
    Item folder = Item::folder("Orders", {httpItem()});
    folder.events = {Event(Event::Listen::test(), "t"), Event(Event::Listen::prerequest(), "p")};
    Item otherFolder = folder;
    // Children, position, variables and the order of scripts of different kinds all differ now,
    // and the folder's text must still be the same.
    otherFolder.children = std::vector<Item>();
    otherFolder.seq = 3;
    otherFolder.variables = {KeyValue("v", "1")};
    std::swap(otherFolder.events[0], otherFolder.events[1]);
    EXPECT_EQ(CollectionV3::comparableData(folder, "id"), CollectionV3::comparableData(otherFolder, "id"));

    Collection collection;
    collection.name = "Shop";
    collection.variables = {KeyValue("token", "one", std::nullopt, true, "secret"), KeyValue("host", "h", std::nullopt, true, "text")};
    Collection otherCollection = collection;
    // The first variable is secret, so its value doesn't show and "one" equals "two". For the
    // second, the type "text" equals no type and an empty description equals none.
    otherCollection.variables[0].value = "two";
    otherCollection.variables[1].type.reset();
    otherCollection.variables[1].description = "";
    EXPECT_EQ(CollectionV3::comparableData(collection, "c"), CollectionV3::comparableData(otherCollection, "c"));

    Item socket("Chat", Connection(Connection::Kind::websocket, "ws://127.0.0.1:1"));
    ConnectionMessage saved;
    saved.name = "Hello";
    saved.text = "hi";
    socket.connection->messages = {saved};
    Item otherSocket = socket;
    // The timeout doesn't show for a WebSocket message. The change of text afterwards proves that
    // saved messages are compared at all.
    otherSocket.connection->messages[0].ackTimeout = 30;
    EXPECT_EQ(CollectionV3::comparableData(socket, "s"), CollectionV3::comparableData(otherSocket, "s"));
    otherSocket.connection->messages[0].text = "bye";
    EXPECT_NE(CollectionV3::comparableData(socket, "s"), CollectionV3::comparableData(otherSocket, "s"));

    // Only the request's description shows.
    Item described = httpItem();
    described.description = "item text";
    described.request->description = "request text";
    const auto form = CollectionV3::comparableData(described, "r");
    // The result is optional and is dereferenced below, so an empty one has to stop the test here.
    ASSERT_TRUE(form);
    EXPECT_EQ(form->find("item text"), std::string::npos);
    EXPECT_NE(form->find("request text"), std::string::npos);
    EXPECT_EQ(form->back(), '\n');
}

TEST(V3Comparable, FormsFromFiles)
{
    // A folder definition without a name takes the folder's; its variables don't count.
    const auto unnamed = CollectionV3::comparableFolder(yaml("$kind: collection\ndescription: d\n"), "Orders");
    // The name in the file wins over the "X" passed in; if "X" were used, the two texts would
    // differ.
    const auto named = CollectionV3::comparableFolder(yaml("$kind: collection\nname: Orders\ndescription: d\nvariables:\n  a: 1\n"), "X");
    // Two empty results would also compare equal, so one of them has to be known to hold a text.
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed, named);
    // No other name is passed in here, so a collection without one gets an empty name in its text
    // instead of failing.
    const auto collection = CollectionV3::comparableCollection(yaml("$kind: collection\n"));
    ASSERT_TRUE(collection);
    EXPECT_NE(collection->find("\"name\" : \"\""), std::string::npos) << *collection;
    // A request file and the in-memory item it reads as give the same form.
    const YAML request = yaml("$kind: http-request\nurl: https://example.com/items\nmethod: GET\nheaders:\n  Accept: '*/*'\n");
    // The YAML holds no name, so both ways are given the same "Get"; different names would make
    // the texts differ.
    const auto fromFile = CollectionV3::comparableRequest(request, "Get");
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile, CollectionV3::comparableData(CollectionV3::requestItem(request, "Get"), "v3"));
}
