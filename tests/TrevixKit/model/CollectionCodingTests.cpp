/*
 * Checks how collections, items, connections, space settings and environments turn from JSON into
 * model values and back. Most tests decode a literal document and compare fields, or encode a
 * model and compare the result with literal JSON. Two option values run through them: plain for a
 * whole collection document, and spaceFile, under which a folder's children are left out, seq is
 * written and a missing id stays empty. The tests share no changing state, just a UUID pattern and
 * a helper that turns a refusal into its sentence.
 */
#include "ModelTestSupport.h"

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/LocalValues.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <TrevixKit/storage/SpaceLayout.h>

#include <gtest/gtest.h>

#include <regex>

using namespace TrevixKit;
using namespace ModelTesting;

namespace {
// An id made up during decoding can't be compared with a fixed text, so the tests check its form.
// regex_match needs the whole string to fit, and upper-case hex digits fail.
const std::regex lowerUUID("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");

std::string readError(std::string_view document)
{
    // Just the platform's Error type is caught. An exception outside that type leaves the helper
    // and fails the test, while a document that decodes gives "no error", which then shows up in
    // the failed comparison.
    try {
        Collection::decode(json(document), plain);
    } catch (const KelvorPlatform::Error& error) {
        return error.description();
    }
    return "no error";
}
} // namespace

TEST(CollectionCoding, ReadsDocuments)
{
    // An empty "info" object is enough for a collection: the name falls back to a default and an
    // id is generated.
    auto empty = Collection::decode(json(R"({"info":{}})"), plain);
    EXPECT_EQ(empty.name, "Untitled Collection");
    EXPECT_TRUE(std::regex_match(empty.id, lowerUUID));
    EXPECT_TRUE(empty.items.empty());
    EXPECT_FALSE(empty.auth);

    // A number is accepted as a name and becomes text, 42 giving "42", but it isn't accepted as an
    // id: 7 is passed over and a UUID takes its place.
    auto named = Collection::decode(json(R"({"info":{"_postman_id":7,"name":42,"schema":5}})"), plain);
    EXPECT_EQ(named.name, "42");
    EXPECT_TRUE(std::regex_match(named.id, lowerUUID));
    // A null name counts as missing and gets the default, while an empty name is a real value and
    // is kept.
    EXPECT_EQ(Collection::decode(json(R"({"info":{"name":null}})"), plain).name, "Untitled Collection");
    EXPECT_EQ(Collection::decode(json(R"({"info":{"name":""}})"), plain).name, "");

    EXPECT_THROW(Collection::decode(json(R"({"item":[]})"), plain), DecodingError);   // the reader's error, not a format error
    EXPECT_THROW(Collection::decode(json(R"({"requests":{}})"), plain), DecodingError);   // not the shape of a v1 export
    EXPECT_NO_THROW(Collection::decode(json(R"({"info":{"schema":"https://schema.getpostman.com/json/collection/v2.0.0/collection.json"}})"), plain));
}

TEST(CollectionCoding, RefusesWithTheUsersSentence)
{
    struct Case {
        const char* name;
        const char* document;
        std::string sentence;
    };
    const std::string unreadable = " of the collection can\u2019t be read. Fix it in a text editor.";
    // Positions count from 1 and "›" goes one level down. In the nested case the third top-level
    // item holds a list whose second entry is a text, hence "Item 3 › 2". For a connection the
    // second number counts its messages. "Item ?" appears when "item" itself isn't a list, so
    // there is no position to give.
    const Case cases[] = {
        {"collection v1", R"({"info":{"schema":"https://schema.getpostman.com/json/collection/v1.0.0/collection.json"}})",
         "This collection uses an older format (v1). Export it again as Collection v2.1."},
        // v1 exports have no "info" at all; their requests sit in one top-level list.
        {"collection v1 export",
         R"({"id":"2b1f","name":"Old API","order":["r1"],"folders":[],"requests":[{"id":"r1","url":"https://x","method":"GET"}]})",
         "This collection uses an older format (v1). Export it again as Collection v2.1."},
        {"collection v1 export, no requests yet", R"({"id":"2b1f","name":"Empty","requests":[]})",
         "This collection uses an older format (v1). Export it again as Collection v2.1."},
        {"item not a list", R"({"info":{},"item":{}})", "Item ?" + unreadable},
        {"nested entry a text", R"({"info":{},"item":[{},{},{"item":[{},"x"]}]})", "Item 3 \u203A 2" + unreadable},
        {"null connection", R"({"info":{},"item":[{"websocket":null,"request":"h"}]})", "Item 1" + unreadable},
        {"connection message with a bad format",
         R"({"info":{},"item":[{"socketio":{"messages":[{},{"format":"yaml"}]}}]})", "Item 1 \u203A 2" + unreadable},
        {"folder item a number", R"({"info":{},"item":[{"item":4}]})", "Item 1" + unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readError(c.document), c.sentence);
    }
}

TEST(CollectionCoding, ReadsItems)
{
    auto collection = Collection::decode(json(R"({"info":{"_postman_id":"c"},"item":[
        {"name":"A"},
        {"name":"F","item":[],"request":"h"},
        {"name":"W","item":null,"websocket":{"url":"ws://h"},"grpc":{}},
        {"name":"V","item":[],"variable":[{"key":"a"},3],"event":[null,3,{"listen":"test"}]},
        {"name":"S","seq":1500,"protocolProfileBehavior":{"strictSSL":false},"response":[{"code":200}],"auth":{"type":"bearer"}}
    ],"variable":[{"key":"a"},3],"event":[null,3,{"listen":"test"}]})"), plain);
    ASSERT_EQ(collection.items.size(), 5u);
    const auto& plainItem = collection.items[0];
    EXPECT_TRUE(std::regex_match(plainItem.id, lowerUUID));
    // An entry with neither "item", "request" nor a connection key becomes a request with default
    // values.
    EXPECT_EQ(plainItem.request, Request());
    // The "item" list decides first: even an empty one makes a folder, and the "request" beside it
    // is dropped.
    EXPECT_TRUE(collection.items[1].isFolder());
    EXPECT_FALSE(collection.items[1].request);
    // A null "item" doesn't make a folder. This entry has two connection keys, and "websocket" is
    // taken before "grpc".
    ASSERT_TRUE(collection.items[2].connection);
    EXPECT_EQ(collection.items[2].connection->kind(), Connection::Kind::websocket);
    EXPECT_TRUE(collection.items[3].variables.empty());   // one bad row: no variables at all
    // Events are more lenient than an item's variables: null and 3 are skipped and the one object
    // stays.
    EXPECT_EQ(collection.items[3].events.size(), 1u);
    EXPECT_EQ(collection.variables.size(), 1u);           // the collection drops only the bad row
    EXPECT_EQ(collection.events.size(), 1u);
    EXPECT_EQ(collection.items[4].seq, 1500);
    EXPECT_EQ(collection.items[4].behavior.strictSSL(), false);
    EXPECT_EQ(collection.items[4].responses.size(), 1u);
    EXPECT_EQ(collection.items[4].auth->type, "bearer");
}

TEST(CollectionCoding, WritesItems)
{
    Item requestItem("A", Request());
    requestItem.id = "i";
    requestItem.seq = 1500;
    requestItem.auth = Auth("basic");   // an item-level auth of a request is not written back
    // Under plain, seq is left out along with the auth, although decoding with plain does read
    // seq.
    EXPECT_EQ(requestItem.encode(plain),
              json(R"({"name":"A","id":"i","request":{"method":"GET","header":[],"url":{"raw":""}},"response":[]})"));
    EXPECT_EQ(*requestItem.encode(spaceFile).member("seq"), JSONValue(1500));

    Item folder = Item::folder("F", {requestItem});
    folder.id = "f";
    folder.seq = 2;
    folder.auth = Auth("basic");
    // An empty description counts as none, so no "description" key is expected below.
    folder.description = "";
    // In a space file the folder's record leaves out its children: requestItem is in the folder,
    // yet there is no "item" key.
    EXPECT_EQ(folder.encode(spaceFile), json(R"({"name":"F","id":"f","seq":2,"auth":{"type":"basic"}})"));
    auto written = folder.encode(plain);
    EXPECT_EQ(written.member("item")->asArray()->size(), 1u);
    EXPECT_FALSE(written.member("seq"));

    Item emptyFolder = Item::folder("E");
    // The empty list has to be written, because the presence of "item" is what makes the entry a
    // folder when it is read again.
    EXPECT_EQ(*emptyFolder.encode(plain).member("item"), json("[]"));

    // A space file: no id gives the empty id, and "item" is never read.
    auto single = Item::decode(json(R"({"name":"x","item":[{"name":"child"}]})"), spaceFile);
    EXPECT_EQ(single.id, "");
    EXPECT_FALSE(single.isFolder());
    EXPECT_TRUE(single.request);
    EXPECT_THROW(Item::decode(json(R"("x")"), spaceFile), DecodingError);

    Collection collection("C", {requestItem, folder}, "c");
    collection.description = "d";
    auto document = collection.encode(plain);
    EXPECT_EQ(*document.member("info"),
              json(R"({"_postman_id":"c","name":"C","description":"d","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"})"));
    // A missing auth and an empty event list leave no key at all, rather than null or [].
    EXPECT_FALSE(document.member("auth"));
    EXPECT_FALSE(document.member("event"));
    auto back = Collection::decode(document, plain);
    EXPECT_EQ(back.items[1].children->front().name, "A");
}

TEST(CollectionCoding, ConnectionItemsRoundTrip)
{
    // Looping over allKinds brings a newly listed kind under this test without a change here. The
    // {{p}} placeholder has to come back unresolved.
    for (auto kind : Connection::allKinds) {
        SCOPED_TRACE(std::string(Connection::rawValue(kind)));
        Item item("c", Connection(kind, "ws://h/{{p}}"));
        auto back = Item::decode(item.encode(plain), plain);
        EXPECT_EQ(back, item);
    }
}

TEST(SpaceLayout, StableIDAndSettings)
{
    // The literal ids pin the derivation. Items without a stored id get theirs from stableID, so a
    // different result would give the same item in the same file another id.
    EXPECT_EQ(SpaceLayout::stableID("abc"), "4891ebab-93a2-f31c-a72f-ef977a602f40");
    EXPECT_EQ(SpaceLayout::stableID(""), "c7bb501c-2038-abea-0791-287878a068ba");
    EXPECT_EQ(spaceFileFlag, "kelvortrevix.isSpaceFile");

    SpaceLayout::CollectionSettings settings {Collection("C", {Item("ignored", Request())}, "c")};
    settings.collection.description = "";
    // The settings wrap a whole collection, but its items aren't part of the record, and the empty
    // description is dropped too.
    EXPECT_EQ(settings.encode(spaceFile), json(R"({"id":"c","name":"C"})"));
    settings.collection.variables = {KeyValue("a", "1")};
    settings.collection.auth = Auth("noauth");
    auto back = SpaceLayout::CollectionSettings::decode(settings.encode(spaceFile), spaceFile);
    EXPECT_EQ(back.collection.variables, settings.collection.variables);
    EXPECT_EQ(back.collection.auth, settings.collection.auth);
    EXPECT_EQ(SpaceLayout::CollectionSettings::decode(json(R"({"name":"x"})"), spaceFile).collection.id, "");
}

TEST(VariableEnvironment, ReadsAndWrites)
{
    auto imported = VariableEnvironment::decode(json(R"({"name":"E","values":[]})"), plain);
    EXPECT_TRUE(std::regex_match(imported.id, lowerUUID));
    EXPECT_EQ(imported.scope, "environment");
    // Under spaceFile a missing id stays empty, where plain generates one as above.
    EXPECT_EQ(VariableEnvironment::decode(json(R"({"name":"E","values":[]})"), spaceFile).id, "");
    EXPECT_EQ(VariableEnvironment::decode(json(R"({"values":[]})"), plain).name, "Untitled Environment");
    EXPECT_EQ(VariableEnvironment::decode(json(R"({"name":7,"values":[]})"), plain).name, "7");
    // "values" is required, and one row that isn't an object refuses the whole environment. A
    // collection would merely drop such a row from its variables.
    EXPECT_THROW(VariableEnvironment::decode(json(R"({"name":"E"})"), plain), DecodingError);
    EXPECT_THROW(VariableEnvironment::decode(json(R"({"values":[1]})"), plain), DecodingError);

    auto environment = VariableEnvironment::decode(json(R"({"id":"e","name":"E","values":[
        {"key":"a","value":"1"},{"key":"b","value":"2","disabled":true,"description":"gone","type":"secret"}],
        "_postman_variable_scope":"globals"})"), plain);
    EXPECT_EQ(environment.values[1].description, "gone");
    // Encoding brings rows to one form: "disabled": true becomes "enabled": false, and a missing
    // type becomes "default". The description can be read, as checked above, but isn't written.
    EXPECT_EQ(environment.encode(plain), json(R"({"id":"e","name":"E","values":[
        {"key":"a","value":"1","type":"default","enabled":true},{"key":"b","value":"2","type":"secret","enabled":false}],
        "_postman_variable_scope":"globals"})"));

    CodingOptions exporting;
    exporting.isExport = true;
    auto exported = VariableEnvironment::globals({}).encode(exporting);
    EXPECT_EQ(*exported.member("_postman_exported_using"), JSONValue("KelvorTrevix"));
    // The time differs on each run, so the test checks its form: whole seconds, ending in Z.
    EXPECT_TRUE(std::regex_match(*exported.member("_postman_exported_at")->asString(),
                                 std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ")));
    EXPECT_EQ(VariableEnvironment::globals({}).encode(plain),
              json(R"({"id":"globals","name":"Globals","values":[],"_postman_variable_scope":"globals"})"));

    auto copy = environment;
    // Row ids take no part in comparing environments: a fresh random id on one row leaves the two
    // equal.
    copy.values[0].id = KelvorPlatform::UUID::random();
    EXPECT_EQ(copy, environment);
}
