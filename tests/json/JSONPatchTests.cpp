/*
 * Writes a changed model back into JSON text while keeping the bytes that the change does not
 * touch. A case has a file, a base (the model as read from that file) and a next (the model now);
 * the patch compares base with next and carries the differences over to the file's own text. A
 * member that only the file has is therefore not taken for a removal. The collection rules set on
 * the patch decide how array items are matched and where new members go. Expected texts are
 * spelled out to the byte, so spacing counts as much as values.
 */
#include <json/JSONPatch.h>
#include <json/JSONReader.h>
#include <json/JSONWriter.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using KelvorJSON::JSONSource;
using Patch = JSONSource::Patch;

namespace {

// Binary mode keeps CRLF line ends as they are on any platform. A file that cannot be opened gives
// an empty string and no error, so a caller has to check for that where an empty text would let
// its test pass.
std::string fixture(const std::string& name)
{
    std::ifstream file(std::string(KT_SOURCE_DIR) + "/tests/fixtures/json/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// What a model does with a file: read it into values and encode them again (sorted keys,
// compact), so numbers, spacing and order are normalised.
JSONSource encoded(std::string_view text)
{
    KelvorJSON::JSONWriter::Options options;
    options.sortedKeys = true;
    return JSONSource::parse(KelvorJSON::JSONWriter::write(KelvorJSON::JSONReader::read(text), options));
}

std::string replaced(std::string text, std::string_view from, std::string_view to)
{
    // Only the first occurrence is changed. A missing text is reported with EXPECT because ASSERT
    // needs a function returning void; the text then comes back unchanged.
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Rules in the manner of a collection file: items identified by "id", ranked keys.
Patch collectionPatch(const JSONSource& source)
{
    Patch patch(source);
    // The path is cut down to the last key, so one rule covers every depth: an item inside nested
    // folders still has the path "item". The root's path is empty.
    patch.place = [](std::string_view, std::string_view key) { return std::string(key); };
    patch.identity = [](std::string_view path) -> std::optional<std::string> {
        // Elements of an "item" array are matched by their id; arrays under other keys have no
        // identity.
        if (path == "item")
            return "id";
        return std::nullopt;
    };
    patch.order = [](std::string_view path, std::string_view key) -> std::optional<int> {
        // The rank is the key's index in its list, so within an item "id" is 1 and "request" is 4.
        // A path or key that is not listed has no rank. std::less<> lets find take the string_view
        // without building a string.
        static const std::map<std::string, std::vector<std::string>, std::less<>> table = {
            {"", {"id", "info", "name", "item", "values"}},
            {"item", {"name", "id", "description", "item", "request"}},
        };
        auto keys = table.find(path);
        if (keys == table.end())
            return std::nullopt;
        for (std::size_t i = 0; i < keys->second.size(); ++i) {
            if (keys->second[i] == key)
                return static_cast<int>(i);
        }
        return std::nullopt;
    };
    return patch;
}

std::string applyCollection(const std::string& file, std::string_view base, std::string_view next)
{
    // The file is parsed as it stands, since its bytes are to be kept, while base and next both go
    // through encoded() so that a mere difference in spelling between them is no change.
    const JSONSource source = JSONSource::parse(file);
    const JSONSource baseSource = encoded(base);
    const JSONSource newSource = encoded(next);
    return collectionPatch(source).apply(baseSource.root(), newSource.root());
}

// The model's view of the BOM/CRLF fixture: everything but the members it does not know.
const char* shopModel = R"({"info":{"name":"Shop"},"item":[
    {"name":"List","id":"a1","request":{"method":"GET","timeout":1}},
    {"name":"Create","id":"b2","request":{"method":"POST"}}]})";

} // namespace

TEST(JSONPatch, UnchangedValueGivesTheSameBytes)
{
    for (const char* name : {"bom-crlf-4space.json", "tabs-folders.json", "one-line.json", "two-space-env.json"}) {
        SCOPED_TRACE(name);
        const std::string file = fixture(name);
        ASSERT_FALSE(file.empty());
        // The same model serves as base and next, so there is no difference to carry over.
        const JSONSource model = encoded(file);
        EXPECT_EQ(collectionPatch(JSONSource::parse(file)).apply(model.root(), model.root()), file);
    }
    // Also when the model knows only part of the file.
    const std::string file = fixture("bom-crlf-4space.json");
    EXPECT_EQ(applyCollection(file, shopModel, shopModel), file);
}

TEST(JSONPatch, OneChangedFieldChangesOnlyItsBytes)
{
    const std::string file = fixture("bom-crlf-4space.json");
    const std::string next = replaced(shopModel, "\"GET\"", "\"PUT\"");
    // BOM, CRLF, four-space indentation, the unknown members, the 1.0 and the trailing
    // blank line all stay.
    EXPECT_EQ(applyCollection(file, shopModel, next), replaced(file, "\"GET\"", "\"PUT\""));

    const std::string renamed = replaced(shopModel, "\"Shop\"", "\"Shop \\\"2\\\"\"");
    EXPECT_EQ(applyCollection(file, shopModel, renamed), replaced(file, "\"Shop\"", "\"Shop \\\"2\\\"\""));

    // The file writes 1.0 where the model has 1; the file's spelling gives way only once the value
    // itself changes.
    const std::string timeout = replaced(shopModel, "\"timeout\":1", "\"timeout\":2.5");
    EXPECT_EQ(applyCollection(file, shopModel, timeout), replaced(file, "1.0", "2.5"));
}

TEST(JSONPatch, AddedMemberTakesItsRankedPlace)
{
    const std::string file = fixture("bom-crlf-4space.json");
    struct Row {
        const char* why;
        std::string from, to;          // change of the model
        std::string after, insertion;  // where the file gains the new member
    };
    // CRLF and twelve spaces: the members of an item stand three levels deep at four spaces each.
    const std::string gap = "\r\n            ";
    // "description" ranks 2, so it goes between "id" (1) and "request" (4). "zz" has no rank and
    // goes behind "x-note", which the model does not know. The comma ends the insertion in the
    // first row because more members follow, and begins it in the second because none do.
    const Row rows[] = {
        {"ranked between name/id and request", "\"id\":\"a1\",", "\"id\":\"a1\",\"description\":\"Lists\",",
         "\"id\": \"a1\",", gap + "\"description\": \"Lists\","},
        {"no rank: last", "\"id\":\"a1\",", "\"id\":\"a1\",\"zz\":[1,{\"k\":true}],", "\"x-note\": \"kept\"",
         "," + gap + "\"zz\": [\r\n                1,\r\n                {\r\n                    \"k\": true\r\n"
                     "                }\r\n            ]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string next = replaced(shopModel, row.from, row.to);
        std::string expected = file;
        expected.insert(expected.find(row.after) + row.after.size(), row.insertion);
        EXPECT_EQ(applyCollection(file, shopModel, next), expected);
    }
}

TEST(JSONPatch, RankBelowEveryMemberGoesFirst)
{
    // The lead is a line break and two spaces, the gap between members a line break and four, so
    // the output shows which of them was used where. "id" ranks 0, below "name" at 2 and "item" at
    // 3.
    const std::string file = "{\n  \"name\": \"x\",\n    \"item\": []\n}";
    const std::string got = applyCollection(file, R"({"name":"x","item":[]})", R"({"id":"i","name":"x","item":[]})");
    // Written anew: the lead stays, and every gap between members becomes the first one.
    EXPECT_EQ(got, "{\n  \"id\": \"i\",\n    \"name\": \"x\",\n    \"item\": []\n}");
}

TEST(JSONPatch, MembersThatAreNotWritten)
{
    const std::string file = "{\"name\": \"x\", \"item\": [{\"name\": \"r\"}]}";
    // A default the model had all along although the file lacks it.
    EXPECT_EQ(applyCollection(file, R"({"name":"x","enabled":true,"item":[{"name":"r"}]})",
                              R"({"name":"y","enabled":true,"item":[{"name":"r"}]})"),
              "{\"name\": \"y\", \"item\": [{\"name\": \"r\"}]}");
    // A skipped key is never added, even when it changes.
    const JSONSource source = JSONSource::parse(file);
    Patch patch = collectionPatch(source);
    // The members of an array's elements are asked about under the array's path, so "item" here
    // means the items themselves.
    patch.skip = [](std::string_view path, std::string_view key) { return path == "item" && key == "id"; };
    EXPECT_EQ(patch.apply(encoded(R"({"name":"x","item":[{"name":"r","id":"1"}]})").root(),
                          encoded(R"({"name":"x","item":[{"name":"r","id":"2"}]})").root()),
              file);
}

TEST(JSONPatch, RemovalsAndFirstMembers)
{
    struct Row {
        const char* why;
        std::string file, base, next, expected;
    };
    // In the unknown-member row "a" is in base but not in next and goes, while "x", absent from
    // base, stays. In the differing-length row the file has three elements and base two, so
    // positions cannot be paired and the array is written out in full with the file's two-space
    // indentation. In the one-line row "name" ranks 2 and "values" 4; "a" has no rank and so
    // offers no place to go after, and "name" lands first.
    const Row rows[] = {
        {"every member removed", "{\"a\": {\n  \"b\": 1,\n  \"c\": 2\n}}", R"({"a":{"b":1,"c":2}})", R"({"a":{}})",
         "{\"a\": {}}"},
        {"every element removed", "{\"a\": [ 1, 2 ]}", R"({"a":[1,2]})", R"({"a":[]})", "{\"a\": []}"},
        {"unknown member survives removal", "{\n\t\"a\": 1,\n\t\"x\": 0,\n\t\"b\": 2\n}", R"({"a":1,"b":2})",
         R"({"b":2})", "{\n\t\"x\": 0,\n\t\"b\": 2\n}"},
        {"one member gets a second: comma and the first gap", "{\n\t\"o\": {  \"a\": 1 }\n}", R"({"o":{"a":1}})",
         R"({"o":{"a":1,"b":2}})", "{\n\t\"o\": {  \"a\": 1,  \"b\": 2 }\n}"},
        {"empty object gets a member in the file's style", "{\n    \"o\": {   },\n    \"p\": 1\n}",
         R"({"o":{},"p":1})", R"({"o":{"a":[true]},"p":1})",
         "{\n    \"o\": {\n        \"a\": [\n            true\n        ]\n    },\n    \"p\": 1\n}"},
        {"empty array gets an element", "[\n  [ ]\n]", "[[]]", "[[null]]", "[\n  [\n    null\n  ]\n]"},
        {"array whose length differs from the base is rendered", "{\n  \"a\": [1, 2, 3]\n}", R"({"a":[1,2]})",
         R"({"a":[1,2,4]})", "{\n  \"a\": [\n    1,\n    2,\n    4\n  ]\n}"},
        {"root of another kind keeps the mark and whitespace", "\xEF\xBB\xBF  [1]\n", "[1]", R"({"a":1})",
         "\xEF\xBB\xBF  {\"a\": 1}\n"},
        {"one-line file stays on one line; an unranked member is passed over", "{\"a\":1,\"values\":[]}",
         R"({"a":1,"values":[]})", R"({"a":1,"values":[{"k":"v"}],"name":"n"})",
         "{\"name\":\"n\",\"a\":1,\"values\":[{\"k\":\"v\"}]}"},
        {"number spelling kept when unchanged", "[1.0, 2]", "[1,2]", "[1,3]", "[1.0, 3]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(applyCollection(row.file, row.base, row.next), row.expected);
    }
}

TEST(JSONPatch, ReorderedItemsKeepTheirText)
{
    const std::string file = fixture("bom-crlf-4space.json");
    const std::string swapped = R"({"info":{"name":"Shop"},"item":[
        {"name":"Create","id":"b2","request":{"method":"POST"}},
        {"name":"List","id":"a1","request":{"method":"GET","timeout":1}}]})";
    // "x-note" and the 1.0 spelling are in the file but not in the model, so they survive only if
    // the item's own text is moved rather than written from the model.
    const std::string list = "{\r\n            \"name\": \"List\",\r\n            \"id\": \"a1\",\r\n"
                             "            \"request\": {\r\n                \"method\": \"GET\",\r\n"
                             "                \"timeout\": 1.0\r\n            },\r\n            \"x-note\": \"kept\"\r\n        }";
    const std::string create = "{\r\n            \"name\": \"Create\",\r\n            \"id\": \"b2\",\r\n"
                               "            \"request\": {\r\n                \"method\": \"POST\"\r\n            }\r\n        }";
    // The separator belongs to the place between two items, not to either of them, so it stays
    // while the texts around it change places.
    const std::string gap = ",\r\n        ";
    ASSERT_NE(file.find(list + gap + create), std::string::npos);
    EXPECT_EQ(applyCollection(file, shopModel, swapped), replaced(file, list + gap + create, create + gap + list));
}

TEST(JSONPatch, ItemMovedBetweenFoldersAndBack)
{
    const std::string file = fixture("tabs-folders.json");
    const std::string model = R"({"info":{"name":"Tabs","schema":"https://example.invalid/v2.1.0/collection.json"},
        "item":[{"name":"Folder A","id":"fa","item":[{"name":"Moved","id":"m1"},{"name":"Stays","id":"s1"}]},
                {"name":"Folder B","id":"fb","item":[{"name":"Inner","id":"fc","item":[]}]}]})";
    const std::string moved = R"({"info":{"name":"Tabs","schema":"https://example.invalid/v2.1.0/collection.json"},
        "item":[{"name":"Folder A","id":"fa","item":[{"name":"Stays","id":"s1"}]},
                {"name":"Folder B","id":"fb","item":[{"name":"Inner","id":"fc","item":[{"name":"Moved","id":"m1"}]}]}]})";
    const std::string there = applyCollection(file, model, moved);
    // The item's opening brace moves from four tabs to six, so each line after its first gains
    // two: its members go from five tabs to seven. "x-unknown", which the model lacks, comes along
    // with the text.
    const std::string movedText = "{\n\t\t\t\t\t\t\t\"name\": \"Moved\",\n\t\t\t\t\t\t\t\"id\": \"m1\",\n"
                                  "\t\t\t\t\t\t\t\"x-unknown\": {\n\t\t\t\t\t\t\t\t\"deep\": true\n"
                                  "\t\t\t\t\t\t\t}\n\t\t\t\t\t\t}";
    EXPECT_NE(there.find("\"item\": [\n\t\t\t\t\t\t" + movedText + "\n\t\t\t\t\t]"), std::string::npos) << there;
    EXPECT_NE(there.find("\"item\": [\n\t\t\t\t{\n\t\t\t\t\t\"name\": \"Stays\""), std::string::npos) << there;
    EXPECT_NE(there.find("\"x-team\": \"kept\""), std::string::npos);
    // Moved back up, it loses the indentation again: the original bytes come back.
    EXPECT_EQ(applyCollection(there, moved, model), file);
}

TEST(JSONPatch, ItemMovedIntoANewContainerIsRendered)
{
    // Folder "f" has no "item" in the file, so the whole new member is written from the model.
    // That includes "a", whose "x" is known only to the file and does not appear in the result.
    const std::string file = "{\n\t\"item\": [\n\t\t{\"id\": \"a\", \"x\": 1},\n\t\t{\"id\": \"f\"}\n\t]\n}";
    const std::string got = applyCollection(file, R"({"item":[{"id":"a"},{"id":"f"}]})",
                                            R"({"item":[{"id":"f","item":[{"id":"a"}]}]})");
    // A one-member object: the separator is a comma and the (empty) text before the first key.
    EXPECT_EQ(got, "{\n\t\"item\": [\n\t\t{\"id\": \"f\",\"item\": [\n\t\t\t\t{\n\t\t\t\t\t\"id\": \"a\"\n"
                   "\t\t\t\t}\n\t\t\t]}\n\t]\n}");
}

TEST(JSONPatch, IncomingItemFromAnotherFileIsReindented)
{
    const std::string other = "{\n  \"item\": [\n    {\n      \"id\": \"z\",\n      \"x-other\": [\n        1\n      ]\n    }\n  ]\n}";
    const JSONSource otherSource = JSONSource::parse(other);
    // An item's identity is read from the base, not from the source, so the other file needs a
    // base of its own before its items can be indexed.
    const JSONSource otherBase = encoded(R"({"item":[{"id":"z"}]})");
    Patch otherPatch = collectionPatch(otherSource);

    const std::string file = "{\n\t\"item\": []\n}\n";
    Patch patch = collectionPatch(JSONSource::parse(file));
    // The index is a temporary, so its entries can be moved out. Each one is first tied to the
    // patch of its own file, because its text and indentation come from there and not from the
    // patch that receives it.
    for (auto& [id, item] : otherPatch.carriedIndex(otherSource.root(), otherBase.root(), 0, "")) {
        item.from = {otherPatch};
        patch.incoming.emplace(id, std::move(item));
    }
    ASSERT_EQ(patch.incoming.size(), 1u);
    const JSONSource base = encoded(R"({"item":[]})");
    const JSONSource next = encoded(R"({"item":[{"id":"z"}]})");
    // Two spaces per level become one tab: the 1 stands at eight spaces in the other file and at
    // four tabs here. "x-other" arrives although next does not mention it.
    EXPECT_EQ(patch.apply(base.root(), next.root()),
              "{\n\t\"item\": [\n\t\t{\n\t\t\t\"id\": \"z\",\n\t\t\t\"x-other\": [\n\t\t\t\t1\n\t\t\t]\n\t\t}\n\t]\n}\n");
}

TEST(JSONPatch, LongArraysDifferingInTheMiddle)
{
    // 1500 x 1500 exceeds the matching table, so prefix and suffix are matched first.
    std::string file = "[", base = "[", next = "[";
    // The .0 spelling, found only in the file, shows which elements keep their text. 750 elements
    // match from the front and 749 from the back, which leaves a single pair to compare.
    for (int i = 0; i < 1500; ++i) {
        const std::string sep = i ? ", " : "";
        file += sep + std::to_string(i) + ".0";
        base += (i ? "," : "") + std::to_string(i);
        next += (i ? "," : "") + (i == 750 ? std::string("\"x\"") : std::to_string(i));
    }
    file += "]";
    base += "]";
    next += "]";
    EXPECT_EQ(applyCollection(file, base, next), replaced(file, " 750.0,", " \"x\","));
}

TEST(JSONPatch, ReshapeRuleWritesCustomText)
{
    const std::string file = "{\"url\": \"http://a\"}";
    Patch patch = collectionPatch(JSONSource::parse(file));
    // The rule sees the file's node and the new one. A returned text takes the place of the file's
    // value as it is, while nullopt leaves that value to the usual patching.
    patch.reshape = [](std::string_view path, const JSONSource::Node& source,
                       const JSONSource::Node& next) -> std::optional<std::string> {
        // The file has a string where the model has an object. The returned text must be JSON
        // itself, hence quote(), and the dereference relies on the new object having a "raw"
        // member, as it does here.
        if (path == "url" && source.kind() == JSONSource::Kind::string && next.kind() == JSONSource::Kind::object)
            return JSONSource::quote(next.member("raw")->string());
        return std::nullopt;
    };
    EXPECT_EQ(patch.apply(encoded(R"({"url":{"raw":"http://a"}})").root(), encoded(R"({"url":{"raw":"http://b"}})").root()),
              "{\"url\": \"http://b\"}");
}

TEST(JSONPatch, RenderFollowsRankAndSkip)
{
    // The source lends only its two-space indentation; its member "a" does not appear in the
    // output.
    Patch patch = collectionPatch(JSONSource::parse("{\n  \"a\": 1\n}"));
    patch.skip = [](std::string_view path, std::string_view key) { return path == "item" && key == "id"; };
    // "z" comes first here but has no rank and ends up last. Within the item, "name" (0) overtakes
    // "request" (4).
    const JSONSource value = JSONSource::parse(R"({"z":1,"item":[{"request":{},"id":"1","name":"n"}],"name":"c"})");
    EXPECT_EQ(patch.render(value.root(), 0, ""),
              "{\n  \"name\": \"c\",\n  \"item\": [\n    {\n      \"name\": \"n\",\n      \"request\": {}\n    }\n  ],\n"
              "  \"z\": 1\n}");
}

TEST(JSONPatch, InvalidUTF8IsRepairedInKeptText)
{
    const std::string file = "[\"a\xFF\", 1]";
    // The byte FF cannot occur in UTF-8 and becomes U+FFFD, written EF BF BD. Seven bytes reach
    // through the closing quotation mark: three up to the letter a, three for the replacement and
    // one for the mark.
    EXPECT_EQ(applyCollection(file, "[\"a\"]", "[\"a\"]").substr(0, 7), "[\"a\xEF\xBF\xBD\"");
    const JSONSource source = JSONSource::parse(file);
    // Both sides hold the bad byte here, so only the second element differs, and the repair shows
    // in the first one, which is kept.
    const JSONSource next = JSONSource::parse("[\"a\xFF\", 2]");
    EXPECT_EQ(collectionPatch(source).apply(source.root(), next.root()), "[\"a\xEF\xBF\xBD\", 2]");
}

TEST(JSONPatch, DeepDocumentsPatchWithoutCrashing)
{
    // Only the innermost digit differs, so the patch has to descend through all maxDepth arrays to
    // reach it. Without any white space in the file, the expected output is simply the text of
    // next.
    const std::size_t depth = JSONSource::maxDepth;
    const std::string file = std::string(depth, '[') + "1" + std::string(depth, ']');
    const std::string next = std::string(depth, '[') + "2" + std::string(depth, ']');
    const JSONSource source = JSONSource::parse(file);
    const JSONSource target = JSONSource::parse(next);
    EXPECT_EQ(collectionPatch(source).apply(source.root(), target.root()), next);
}

TEST(JSONPatch, ReindentingNeverGoesBelowNoIndentation)
{
    // Item "a" moves from level 4 to level 2, which takes two tabs off its later lines. Its second
    // line starts at the margin and has none to give, so it stays there with its text uncut.
    const std::string file = "{\n\t\"item\": [\n\t\t{\"id\": \"f\", \"item\": [{\"id\": \"a\",\n\"x\": 1}]},\n"
                             "\t\t{\"id\": \"g\", \"item\": []}\n\t]\n}";
    const std::string got = applyCollection(file, R"({"item":[{"id":"f","item":[{"id":"a"}]},{"id":"g","item":[]}]})",
                                            R"({"item":[{"id":"f","item":[]},{"id":"a"},{"id":"g","item":[]}]})");
    EXPECT_EQ(got, "{\n\t\"item\": [\n\t\t{\"id\": \"f\", \"item\": []},\n\t\t{\"id\": \"a\",\n\"x\": 1},\n"
                   "\t\t{\"id\": \"g\", \"item\": []}\n\t]\n}");
}

TEST(JSONPatch, CarriedIndexReadsIdentityFromTheBaseAndKeepsTheFirst)
{
    // The source's own "id" texts differ from the base's: the base decides.
    const JSONSource source = JSONSource::parse(
        R"({"item":[{"id":"file-1","n":1},{"item":[{"id":"file-2","n":2}]},{"id":"file-3","n":3}],"other":[{"id":"z"}]})");
    const JSONSource base =
        JSONSource::parse(R"({"item":[{"id":"a"},{"item":[{"id":"b"}]},{"id":"a"}],"other":[{"id":"z"}]})");
    const auto index = collectionPatch(source).carriedIndex(source.root(), base.root(), 0, "");
    ASSERT_EQ(index.size(), 2u);   // "z" stands in an array without identity
    // The key "a" comes from the base, the text from the file. The third element has the id "a" in
    // the base as well, but the first entry stands.
    EXPECT_EQ(index.at("a").original.rawText(), R"({"id":"file-1","n":1})");
    // The root is level 0, its members 1 and the elements of its array 2; the nested array adds
    // two more for "b". The element around "b" has no id and gets no entry, yet it is still
    // searched.
    EXPECT_EQ(index.at("a").level, 2u);
    EXPECT_EQ(index.at("b").original.rawText(), R"({"id":"file-2","n":2})");
    EXPECT_EQ(index.at("b").level, 4u);
    // Arrays whose length differs from the base's hold no carried items.
    const JSONSource shorter = JSONSource::parse(R"({"item":[{"id":"a"}]})");
    // Three elements stand against one here, so positions cannot be paired and no element of the
    // file can be given an id.
    EXPECT_TRUE(collectionPatch(source).carriedIndex(source.root(), shorter.root(), 0, "").empty());
}
