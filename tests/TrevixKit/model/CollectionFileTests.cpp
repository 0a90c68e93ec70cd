/*
 * Checks that CollectionFile saves a changed model by editing the file's existing text, so that
 * whatever didn't change keeps its bytes. The usual path is to read bytes into a base model,
 * change a copy, pass the copy, the bytes and the base to write, then compare the new text with
 * the old or read it again. The base must come from those same bytes, because the difference
 * between the two models decides what is edited. Other tests cover ids derived from a path and
 * item names, ids carried from an earlier model to a newer one, and edits that are refused.
 */
#include <TrevixKit/model/CollectionFile.h>
#include <TrevixKit/model/JSONSource.h>
#include <TrevixKit/storage/SpaceLayout.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

using namespace TrevixKit;

namespace {

// Binary mode keeps CRLF pairs as they are on platforms whose text mode would translate them. A
// stream that can't open its file doesn't throw by default, so the check for empty content is what
// reports a missing fixture. The check isn't fatal, and the caller still gets an empty string.
std::string fixture(const std::string& name)
{
    std::ifstream file(std::string(KT_SOURCE_DIR) + "/tests/fixtures/collections/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_FALSE(bytes.str().empty()) << name;
    return bytes.str();
}

// Each line keeps its line feed, and any carriage return before it, so a changed line ending
// counts as a changed line. "a\nb" gives "a\n" and "b", and a text that ends in a line feed gives
// an empty last entry.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (true) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) {
            result.push_back(text.substr(start));
            return result;
        }
        result.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
}

// The lines of after that differ from before, when both have as many lines.
std::vector<std::string> changedLines(const std::string& before, const std::string& after)
{
    auto a = lines(before), b = lines(after);
    // After an added or removed line, comparing by index would report nearly all the lines that
    // follow. A single message with both counts is easier to read in the failure.
    if (a.size() != b.size())
        return {"line count " + std::to_string(a.size()) + " became " + std::to_string(b.size())};
    std::vector<std::string> changed;
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (a[index] != b[index])
            changed.push_back(b[index]);
    }
    return changed;
}

// Searches depth first and returns the first item of that name, a parent before its children. The
// pointer leads into the collection's own vectors, so it can dangle once items are added or
// removed. An unknown name is reported, but null is still returned, so callers that use the result
// directly must pass a name that exists.
Item* find(Collection& collection, const std::string& name)
{
    // The type is spelled out as std::function because the lambda calls itself through walk, which
    // an auto variable doesn't allow in its own initializer.
    std::function<Item*(std::vector<Item>&)> walk = [&](std::vector<Item>& items) -> Item* {
        for (auto& item : items) {
            if (item.name == name)
                return &item;
            if (item.children) {
                if (Item* found = walk(*item.children))
                    return found;
            }
        }
        return nullptr;
    };
    Item* item = walk(collection.items);
    EXPECT_TRUE(item) << name;
    return item;
}

const char* const collectionFixtures[] = {
    "tabs-crlf-bom.postman_collection.json", "four-spaces.postman_collection.json", "v20.postman_collection.json",
    "stored-ids.postman_collection.json", "unreadable-rows.postman_collection.json",
};

// Takes an action instead of a document, so the same helper serves refusals from reading, writing
// and creating files.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const KelvorPlatform::Error& error) {
        return error.description();
    }
    return "no error";
}

} // namespace

TEST(CollectionFile, UnchangedModelGivesTheSameBytes)
{
    for (const char* name : collectionFixtures) {
        SCOPED_TRACE(name);
        auto bytes = fixture(name);
        auto collection = CollectionFile::read(bytes, name);
        // The same model is passed as both the changed one and the base. With no difference to
        // apply, the byte order mark, line endings, indentation and unreadable rows all have to
        // come back as they were.
        EXPECT_EQ(CollectionFile::write(collection, bytes, collection), bytes);
    }
    auto environmentBytes = fixture("staging.postman_environment.json");
    auto environment = CollectionFile::readEnvironment(environmentBytes, "staging.json");
    EXPECT_EQ(CollectionFile::writeEnvironment(environment, environmentBytes, environment), environmentBytes);
}

TEST(CollectionFile, OldExportsGetTheSentenceOfTheirFormat)
{
    // The name passed to read differs from the fixture's own: the content comes from the bytes,
    // and the name is not used to open a file.
    EXPECT_EQ(errorOf([] { CollectionFile::read(fixture("v1-export.postman_collection.json"), "Billing.json"); }),
              "This collection uses an older format (v1). Export it again as Collection v2.1.");
}

TEST(CollectionFile, OneChangedFieldChangesOnlyItsLine)
{
    struct Case {
        const char* name;
        const char* file;
        std::function<void(Collection&)> change;
        std::string line;
    };
    // Each case gives the one line expected to change, with its indentation and line ending.
    // Several also pin the form a value is stored in: a URL held as a string stays a string, a
    // description object changes just its "content", and v2.0 auth keeps the attribute as a key
    // ("password": "new") where the other auth case changes a "value" line.
    const Case cases[] = {
        {"method, tabs and CRLF", "tabs-crlf-bom.postman_collection.json",
         [](Collection& c) { find(c, "Create user")->request->method = "PUT"; }, "\t\t\t\t\t\t\"method\": \"PUT\",\r\n"},
        {"URL kept as a string", "tabs-crlf-bom.postman_collection.json",
         [](Collection& c) { find(c, "Health")->request->url.setRaw("{{base}}/healthz"); }, "\t\t\t\t\"url\": \"{{base}}/healthz\"\r\n"},
        {"description object keeps its wrapper", "tabs-crlf-bom.postman_collection.json",
         [](Collection& c) { c.description = "New text"; }, "\t\t\t\"content\": \"New text\",\r\n"},
        {"collection variable", "tabs-crlf-bom.postman_collection.json",
         [](Collection& c) { c.variables[0].value = "https://other.test"; }, "\t\t\t\"value\": \"https://other.test\",\r\n"},
        {"auth attribute", "four-spaces.postman_collection.json",
         [](Collection& c) { find(c, "Login")->request->auth->setValue("bob", "username"); }, "                            \"value\": \"bob\",\n"},
        {"path variable", "four-spaces.postman_collection.json",
         [](Collection& c) { find(c, "Upload")->request->url.pathVariables[0].value = "8"; }, "                            \"value\": \"8\"\n"},
        {"protocol behaviour", "four-spaces.postman_collection.json",
         [](Collection& c) { find(c, "Login")->behavior.setFollowRedirects(true); }, "                \"followRedirects\": true,\n"},
        {"v2.0 auth stays an object", "v20.postman_collection.json",
         [](Collection& c) { find(c, "Me")->request->auth->setValue("new", "password"); }, "            \"password\": \"new\",\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = fixture(c.file);
        auto base = CollectionFile::read(bytes, c.file);
        auto changed = base;
        c.change(changed);
        // Comparing with a list of exactly one line also fails when a second line changes or when
        // the number of lines differs.
        EXPECT_EQ(changedLines(bytes, CollectionFile::write(changed, bytes, base)), std::vector<std::string> {c.line});
    }
}

TEST(CollectionFile, NewTextFollowsTheFilesLayout)
{
    auto bytes = fixture("tabs-crlf-bom.postman_collection.json");
    auto base = CollectionFile::read(bytes, "c.json");
    auto changed = base;
    Item added("Added", Request("DELETE", "{{base}}/x"));
    // The new item goes into the Users folder, which is named by its id and not by its position.
    changed.insert(added, find(changed, "Users")->id);
    auto written = CollectionFile::write(changed, bytes, base);
    EXPECT_TRUE(written.starts_with("\xEF\xBB\xBF{\r\n"));
    // The index at - 1 stays in range because the text starts with three mark bytes, "{" and a
    // carriage return, which puts the first line feed at index 5.
    for (std::size_t at = written.find('\n'); at != std::string::npos; at = written.find('\n', at + 1))
        EXPECT_EQ(written[at - 1], '\r') << "a line feed without its carriage return at " << at;
    // Five tabs is the depth of a key in a nested item: the outer "item" key has one, its entries
    // two, their keys three, the inner entries four and their keys five. The new text therefore
    // uses the file's own indent unit.
    EXPECT_NE(written.find("\r\n\t\t\t\t\t\"name\": \"Added\",\r\n"), std::string::npos);
    // A key outside the format and the spelling of a number survive. Had 1.50 been printed again
    // from a double, it would normally have become 1.5.
    EXPECT_NE(written.find("\"x-note\": \"kept\""), std::string::npos);
    EXPECT_NE(written.find("\"ratio\": 1.50"), std::string::npos);
    EXPECT_EQ(written.find("\"id\""), std::string::npos);   // this file stores no item ids
    auto reread = CollectionFile::read(written, "c.json");
    EXPECT_EQ(find(reread, "Added")->request->method, "DELETE");
    // With no id in the file, the id comes from "file:" and the path, then each name from the
    // outer folder inwards, separated by NUL. The NUL is added as a char because a "\0" literal
    // would be taken as an empty C string and add nothing.
    EXPECT_EQ(find(reread, "Added")->id, SpaceLayout::stableID(std::string("file:c.json") + '\0' + "Users" + '\0' + "Added"));
}

TEST(CollectionFile, StableIDs)
{
    auto bytes = fixture("stored-ids.postman_collection.json");
    auto first = CollectionFile::read(bytes, "team/ids.json");
    EXPECT_EQ(first, CollectionFile::read(bytes, "team/ids.json"));
    // The collection's own id depends on the path alone, while its first item keeps the id stored
    // in the file.
    EXPECT_EQ(first.id, SpaceLayout::stableID("file:team/ids.json"));
    EXPECT_EQ(first.items[0].id, "stored-1");
    EXPECT_EQ(first.items[1].children->at(0).id,
              SpaceLayout::stableID(std::string("file:team/ids.json") + '\0' + "Folder" + '\0' + "Get"));
    // The path is part of the derived id, so the same bytes under another path give the same
    // folder a different id.
    EXPECT_NE(CollectionFile::read(bytes, "other.json").items[1].id, first.items[1].id);

    // Siblings of one name are told apart by a counter that starts at the second: "Get", "Get#2",
    // "Get#3". An empty stored id, on the collection or on an item, counts as missing.
    std::string siblings = R"({"info":{"_postman_id":""},"item":[{"name":"Get"},{"name":"Get"},{"name":"Get","id":""}]})";
    auto three = CollectionFile::read(siblings, "p");
    EXPECT_EQ(three.id, SpaceLayout::stableID("file:p"));
    EXPECT_EQ(three.items[0].id, SpaceLayout::stableID(std::string("file:p") + '\0' + "Get"));
    EXPECT_EQ(three.items[1].id, SpaceLayout::stableID(std::string("file:p") + '\0' + "Get#2"));
    EXPECT_EQ(three.items[2].id, SpaceLayout::stableID(std::string("file:p") + '\0' + "Get#3"));
    // itemKeys maps an item's id to its names joined with NUL. It is the same chain that goes into
    // a derived id, without the "file:" part.
    auto keys = CollectionFile::itemKeys(first.items);
    EXPECT_EQ(keys[first.items[1].children->at(0).id], std::string("Folder") + '\0' + "Get");

    // An item whose stored id equals the collection's id doesn't keep it. It gets a derived one,
    // so the two stay distinct.
    auto ownID = CollectionFile::read(R"({"info":{"_postman_id":"c"},"item":[{"name":"A","id":"c"}]})", "p");
    EXPECT_EQ(ownID.items[0].id, SpaceLayout::stableID(std::string("file:p") + '\0' + "A"));

    // A file whose items store ids keeps giving new items ids.
    auto changed = first;
    changed.items.push_back(Item("New", Request("GET", "h")));
    auto written = CollectionFile::write(changed, bytes, first);
    // The id given in memory has to be found again after reading, which shows that it was written.
    // In a file without stored ids the item would come back with an id derived from its name.
    EXPECT_EQ(CollectionFile::read(written, "team/ids.json").items[2].id, changed.items[2].id);
}

TEST(CollectionFile, NewFiles)
{
    Collection collection("New", {Item::folder("F", {Item("R", Request("POST", "h"))})}, "cid");
    auto bytes = CollectionFile::newFile(collection);
    // With no earlier text to follow, a new file is indented with tabs and uses bare line feeds.
    EXPECT_TRUE(bytes.starts_with("{\n\t\"info\": {\n\t\t\"_postman_id\": \"cid\",\n\t\t\"name\": \"New\",\n"));
    // Searching with both quotes skips "_postman_id", so this says that the items' ids aren't
    // written. They come back derived from the path and names, as checked below.
    EXPECT_EQ(bytes.find("\"id\""), std::string::npos);
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    auto reread = CollectionFile::read(bytes, "n.json");
    EXPECT_EQ(reread.id, "cid");
    EXPECT_EQ(reread.items[0].children->at(0).id, SpaceLayout::stableID(std::string("file:n.json") + '\0' + "F" + '\0' + "R"));

    // The connection sits inside a folder, so the check has to look below the top level. Both
    // creating a file and saving over an existing one refuse it with the same sentence.
    collection.items[0].children->push_back(Item("Live", Connection(Connection::Kind::mqtt)));
    const std::string refused = "Collection files in a code repository can\u2019t hold connections. Add them in a team space or in Personal.";
    EXPECT_EQ(errorOf([&] { CollectionFile::newFile(collection); }), refused);
    EXPECT_EQ(errorOf([&] { CollectionFile::write(collection, bytes, reread); }), refused);

    auto environment = VariableEnvironment("E", {KeyValue("a", "1")}, "eid", "environment");
    auto environmentBytes = CollectionFile::newEnvironmentFile(environment);
    // Unlike the items of a new collection file, a new environment file stores its id. The text
    // ends at the closing brace, without a line feed.
    EXPECT_EQ(environmentBytes, "{\n\t\"id\": \"eid\",\n\t\"name\": \"E\",\n\t\"values\": [\n\t\t{\n\t\t\t\"key\": \"a\",\n\t\t\t\"value\": \"1\",\n"
                                "\t\t\t\"type\": \"default\",\n\t\t\t\"enabled\": true\n\t\t}\n\t],\n\t\"_postman_variable_scope\": \"environment\"\n}");
}

TEST(CollectionFile, URLBecomesAnObjectOnlyWhenItMust)
{
    auto bytes = fixture("tabs-crlf-bom.postman_collection.json");
    auto base = CollectionFile::read(bytes, "c.json");
    struct Case {
        const char* name;
        std::function<void(RequestURL&)> change;
    };
    // A plain string has no place for a path variable's entry, a switched-off row or a row's
    // description, so these edits turn the URL into an object. Other URL edits leave it a string,
    // as the "Health" case above shows.
    const Case cases[] = {
        {"path variable", [](RequestURL& url) { url.setRaw("{{base}}/users/:id"); }},
        {"switched-off query row", [](RequestURL& url) { url.query[0].isEnabled = false; }},
        {"query row with a description", [](RequestURL& url) { url.query[0].description = "page number"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto changed = base;
        c.change(find(changed, "List users")->request->url);
        auto written = CollectionFile::write(changed, bytes, base);
        EXPECT_NE(written.find("\"url\": {\r\n"), std::string::npos);
        // The base has to keep its old URL: changed is a separate copy, and write relies on the
        // difference between the two.
        EXPECT_EQ(find(base, "List users")->request->url.raw, "{{base}}/users?page=1");
    }
}

TEST(CollectionFile, NeverWritesOverRowsItCouldNotRead)
{
    auto bytes = fixture("unreadable-rows.postman_collection.json");
    auto base = CollectionFile::read(bytes, "bad.json");
    const std::string item = "\u201D can\u2019t be read, so ";
    struct Case {
        const char* name;
        std::function<void(Collection&)> change;
        std::string error;
    };
    // Each change touches a list in which the file has an entry that couldn't be read. The model
    // doesn't hold such an entry, so writing the list from the model would lose it, and write
    // refuses instead. The "query" case changes just the raw URL, but its query rows change with
    // it, so that list is the one named.
    const Case cases[] = {
        {"collection variables", [](Collection& c) { c.variables[0].value = "2"; },
         "A variable of this collection can\u2019t be read, so its variables can\u2019t change here. Fix the file in a text editor."},
        {"folder variables", [](Collection& c) { find(c, "Folder")->variables.push_back(KeyValue("n", "1")); },
         "A variable of \u201CFolder\u201D can\u2019t be read, so its variables can\u2019t change here. Fix the file in a text editor."},
        {"item scripts", [](Collection& c) { Event::setScript("x", Event::Listen::test(), find(c, "Request")->events); },
         "A script of \u201CRequest\u201D can\u2019t be read, so its scripts can\u2019t change here. Fix the file in a text editor."},
        {"headers", [](Collection& c) { find(c, "Request")->request->headers.push_back(KeyValue("B", "2")); },
         "An entry of \u201Cheader\u201D in \u201CRequest\u201D can\u2019t be read, so that list can\u2019t change here. Fix the file in a text editor."},
        {"query", [](Collection& c) { find(c, "Request")->request->url.setRaw("h?q=2"); },
         "An entry of \u201Cquery\u201D in \u201CRequest\u201D can\u2019t be read, so that list can\u2019t change here. Fix the file in a text editor."},
        {"urlencoded", [](Collection& c) { find(c, "Request")->request->body.urlencoded.push_back(KeyValue("u", "1")); },
         "An entry of \u201Curlencoded\u201D in \u201CRequest\u201D can\u2019t be read, so that list can\u2019t change here. Fix the file in a text editor."},
        {"formdata", [](Collection& c) { find(c, "Request")->request->body.formdata.push_back(KeyValue("f", "1")); },
         "An entry of \u201Cformdata\u201D in \u201CRequest\u201D can\u2019t be read, so that list can\u2019t change here. Fix the file in a text editor."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto changed = base;
        c.change(changed);
        EXPECT_EQ(errorOf([&] { CollectionFile::write(changed, bytes, base); }), c.error);
    }
    // Other changes go through and leave the unreadable entries where they are.
    auto changed = base;
    // The refusal applies to a list, not to the item around it: both items hold unreadable
    // entries, yet their method and name can change. That makes the two changed lines counted
    // below.
    find(changed, "Request")->request->method = "POST";
    find(changed, "Folder")->name = "Renamed";
    auto written = CollectionFile::write(changed, bytes, base);
    EXPECT_EQ(changedLines(bytes, written).size(), 2u);
    EXPECT_NE(written.find("\"not a row\""), std::string::npos);
    EXPECT_NE(written.find("42"), std::string::npos);
}

TEST(CollectionFile, ItemsMovedFromAnotherFileKeepTheirText)
{
    // "x-keep" isn't a key of the collection format. It shows that unknown keys travel with an
    // item into another file.
    std::string otherBytes = "{\n  \"info\": {\"name\": \"Other\"},\n  \"item\": [\n    {\n      \"name\": \"Moved\",\n      \"x-keep\": 1,\n"
                             "      \"request\": {\"method\": \"GET\", \"url\": \"h/m\"}\n    }\n  ]\n}\n";
    auto other = CollectionFile::read(otherBytes, "other.json");
    auto bytes = fixture("four-spaces.postman_collection.json");
    auto base = CollectionFile::read(bytes, "main.json");
    auto changed = base;
    changed.items.push_back(other.items[0]);
    // The last argument pairs the bytes of other files with the models read from them. One entry
    // here isn't JSON and another is listed twice, and neither may stop the save.
    auto written = CollectionFile::write(changed, bytes, base, {{"not json", base}, {otherBytes, other}, {otherBytes, other}});
    EXPECT_NE(written.find("\"x-keep\": 1"), std::string::npos);
    auto reread = CollectionFile::read(written, "main.json");
    EXPECT_EQ(reread.items.back().name, "Moved");
    EXPECT_EQ(reread.items.back().request->url.raw, "h/m");
}

TEST(CollectionFile, CarryIDs)
{
    auto request = [](std::string name, std::string method, std::string url, std::string id) {
        Item item(std::move(name), Request(std::move(method), url));
        item.id = std::move(id);
        return item;
    };
    // The short ids make it easy to see which earlier item an id came from. The two requests named
    // "Get" differ in method and URL, so a match by name alone can't tell them apart.
    Collection earlier("C", {request("A", "GET", "h/a", "a"), request("B", "GET", "h/b", "b"), request("Get", "GET", "h/1", "g1"),
                             request("Get", "POST", "h/2", "g2"), Item::folder("F", {request("Deep", "PUT", "h/deep", "d")})}, "cid");
    earlier.items[4].id = "f";

    EXPECT_EQ(CollectionFile::carryIDs(earlier, earlier), earlier);

    // Against the earlier tree, the second item is renamed, the two "Get" requests have swapped
    // places, and "Fresh" is new but arrives with the id "a", which already belongs to the earlier
    // "A".
    Collection newer("C2", {request("A", "GET", "h/a", "n1"), request("B renamed", "GET", "h/b", "n2"),
                            request("Get", "POST", "h/2", "n3"), request("Get", "GET", "h/1", "n4"), request("Fresh", "GET", "h/new", "a")}, "other");
    Item folder = Item::folder("F", {});
    folder.id = "n5";
    newer.items.push_back(folder);
    newer.items.push_back(request("Deep", "PUT", "h/deep", "n6"));   // moved out of F
    auto carried = CollectionFile::carryIDs(earlier, newer);
    // The collection keeps its earlier id although both its name and its id differ in the newer
    // one.
    EXPECT_EQ(carried.id, "cid");
    EXPECT_EQ(carried.items[0].id, "a");
    EXPECT_EQ(carried.items[1].id, "b");    // renamed, same method and URL between matched neighbours
    EXPECT_EQ(carried.items[2].id, "g2");   // same-named requests follow method and URL
    EXPECT_EQ(carried.items[3].id, "g1");
    EXPECT_NE(carried.items[4].id, "a");    // a new item may not take an earlier id
    // The replacement is derived from the id that was taken, not random, so carrying over the same
    // pair of trees again gives the same result.
    EXPECT_EQ(carried.items[4].id, SpaceLayout::stableID("a"));
    EXPECT_EQ(carried.items[6].id, "d");    // found again across the trees
}

TEST(CollectionFile, EnvironmentsAndSpaceRecords)
{
    auto bytes = fixture("staging.postman_environment.json");
    auto base = CollectionFile::readEnvironment(bytes, "env.json");
    auto changed = base;
    changed.values[0].value = "https://prod.example.test";
    EXPECT_EQ(changedLines(bytes, CollectionFile::writeEnvironment(changed, bytes, base)),
              std::vector<std::string> {"      \"value\": \"https://prod.example.test\",\n"});

    auto globals = CollectionFile::readEnvironment(R"({"values":[],"_postman_variable_scope":"globals"})", "g.json");
    // When read as a file, the environment gets the scope "environment" even though the text says
    // "globals". Its id comes from the path because the text has none.
    EXPECT_EQ(globals.scope, "environment");
    EXPECT_EQ(globals.id, SpaceLayout::stableID("file:g.json"));

    // These decoders take no path, so there is nothing to derive an id from and a missing one
    // stays empty. As in other space records, "item" isn't read, so an empty list doesn't make a
    // folder.
    EXPECT_EQ(CollectionFile::decodeEnvironment(R"({"values":[]})").id, "");
    EXPECT_EQ(CollectionFile::decodeItem(R"({"name":"x","item":[]})").id, "");
    EXPECT_FALSE(CollectionFile::decodeItem(R"({"name":"x","item":[]})").isFolder());
    EXPECT_EQ(SpaceLayout::decodeCollectionSettings(R"({"name":"S"})").collection.name, "S");
    EXPECT_THROW(CollectionFile::read("{\"info\": ", "x"), JSONSource::ParseError);
    // The base model is valid here, but the bytes to be edited have to parse as well, since the
    // new values are placed into that text.
    EXPECT_THROW(CollectionFile::writeEnvironment(base, "[", base), JSONSource::ParseError);
}

// A moved item is written afresh from the model: its numbers must keep the digits a double
// can't hold, in saved responses and in variables alike.
TEST(CollectionFile, MovedItemsKeepEveryNumbersDigits)
{
    // 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992.
    // 12345678901234567890 is too large for a signed 64-bit integer. A double would also lose the
    // last digits of the long fraction, and the spelling of 1.0.
    const std::string bytes = "{\n  \"info\": {\"name\": \"Numbers\"},\n  \"item\": [\n    {\n      \"name\": \"Big\",\n"
                              "      \"variable\": [{\"key\": \"id\", \"value\": 12345678901234567890}],\n"
                              "      \"request\": {\"method\": \"GET\", \"url\": \"h/big\"},\n"
                              "      \"response\": [{\"name\": \"Saved\", \"code\": 200, \"x-id\": 9007199254740993,\n"
                              "        \"x-list\": [12345678901234567890, 1.0, -0, 0.30000000000000000001]}]\n"
                              "    }\n  ]\n}\n";
    auto base = CollectionFile::read(bytes, "numbers.json");
    // A number given as a variable's value is read as text, digit for digit, without passing
    // through a double.
    EXPECT_EQ(base.items[0].variables.at(0).value, "12345678901234567890");
    auto changed = base;
    // The item is copied before the list is cleared, because a reference into the list would
    // dangle after clear().
    Item moved = changed.items[0];
    changed.items.clear();
    changed.items.push_back(Item::folder("Folder", {moved}));
    auto written = CollectionFile::write(changed, bytes, base);
    // The comma marks the end of a number, so "1.0," can't be satisfied by 1.05. The last literal
    // has none because it closes its list.
    for (const char* literal : {"9007199254740993", "12345678901234567890,", "1.0,", "-0,", "0.30000000000000000001"}) {
        EXPECT_NE(written.find(literal), std::string::npos) << literal << " in\n" << written;
    }
    auto reread = CollectionFile::read(written, "numbers.json");
    // A fatal check, so that the test stops here instead of reaching through missing children on
    // the next line.
    ASSERT_TRUE(reread.items.at(0).children);
    EXPECT_EQ(reread.items[0].children->at(0).variables.at(0).value, "12345678901234567890");
}
