/*
 * Checks the tree of fields that describes a request, folder, collection or environment file:
 * which path gives which kind, what label, title and display text a node has, how list rows are
 * keyed and numbered, and which JSON texts count as the same file. Most tests start from
 * FieldNode::root or a Rows value, reach a nested node with at() and compare literal texts.
 * Fixtures are JSON strings read by parse() and rowsOf(). The tests share no state, so each can
 * run alone.
 */
#include <TrevixKit/merge/FieldNode.h>
#include <TrevixKit/merge/SpaceFileKind.h>

#include "MergeSupport.h"

#include <gtest/gtest.h>

using namespace TrevixKit;
using Rows = FieldNode::Rows;

namespace {

JSONValue parse(std::string_view text)
{
    return JSONValue::parse(text);
}

// The text must hold a JSON array, since the result of asArray() is dereferenced straight away.
// The rows are returned by value because the parsed value is a temporary that ends with this
// statement.
std::vector<JSONValue> rowsOf(std::string_view text)
{
    return *parse(text).asArray();
}

// Goes down with child() one name at a time: {"request", "method"} visits the root, request, then
// method. Each name must exist in the tree, and a missing one is reported with its key. An empty
// path gives node itself.
const FieldNode& at(const FieldNode& node, std::initializer_list<std::string_view> path)
{
    const FieldNode* current = &node;
    for (auto key : path) {
        current = current->child(key);
        EXPECT_NE(current, nullptr) << key;
    }
    return *current;
}

} // namespace

// Folder, file name and extension all count. Dev.json under environments is an environment while
// Dev.yaml there has no kind, and _collection.json and _folder.json are told from request files by
// their names.
TEST(FieldNode, KindsByPath)
{
    struct Row {
        std::string_view path;
        std::optional<SpaceFileKind> kind;
    };
    const Row rows[] = {
        {"collections/a/_collection.json", SpaceFileKind::collection},
        {"collections/a/b/_folder.json", SpaceFileKind::folder},
        {"collections/a/Get user.json", SpaceFileKind::request},
        {"environments/Dev.json", SpaceFileKind::environment},
        {"environments/Dev.yaml", std::nullopt},
        {"globals.json", std::nullopt},
        {"collections/a/readme.md", std::nullopt},
    };
    for (const auto& [path, kind] : rows) {
        SCOPED_TRACE(std::string(path));
        EXPECT_EQ(spaceFileKindOfPath(path), kind);
    }
    // Kind names are matched with case, so "Folder" gives nothing. rawValue goes the other way,
    // from kind to name.
    EXPECT_EQ(spaceFileKind("folder"), SpaceFileKind::folder);
    EXPECT_EQ(spaceFileKind("Folder"), std::nullopt);
    EXPECT_EQ(rawValue(SpaceFileKind::environment), "environment");
}

// A member's title can depend on its place: header is "Header" under request but "Metadata" under
// grpc. Nested labels may be joined with a middle dot, as in "Last Will · QoS", but not every
// level adds a part: request, body, graphql, variables gives just "GraphQL variables".
TEST(FieldNode, CatalogueLabelsAndTitles)
{
    const FieldNode& request = FieldNode::root(SpaceFileKind::request);
    EXPECT_EQ(request.title(), "Request");
    EXPECT_EQ(at(request, {"request", "method"}).label(), "Method");
    EXPECT_EQ(at(request, {"request", "body", "graphql", "variables"}).label(), "GraphQL variables");
    EXPECT_EQ(at(request, {"request", "url"}).title(), "URL");
    EXPECT_EQ(at(request, {"request", "auth"}).title(), "Authorization");
    EXPECT_EQ(at(request, {"request", "header"}).title(), "Header");
    EXPECT_EQ(at(request, {"grpc", "header"}).title(), "Metadata");
    EXPECT_EQ(at(request, {"mqtt", "will", "qos"}).label(), "Last Will \u00b7 QoS");
    EXPECT_EQ(at(request, {"socketio"}).label(), "Socket.IO");
    EXPECT_EQ(at(request, {"websocket", "message", "ackTimeout"}).label(), "Message \u00b7 Ack timeout");
    EXPECT_EQ(at(request, {"event"}).title(), "Scripts");
    EXPECT_EQ(at(request, {"seq"}).display().kind, FieldNode::Display::Kind::position);
    EXPECT_EQ(FieldNode::root(SpaceFileKind::environment).child("_postman_variable_scope")->label(), "Scope");
    EXPECT_EQ(FieldNode::root(SpaceFileKind::folder).title(), "Folder");
    // A collection has no seq member, and child() answers an unknown name with null.
    EXPECT_EQ(FieldNode::root(SpaceFileKind::collection).child("seq"), nullptr);
}

TEST(FieldNode, RowKeysLabelsAndSummaries)
{
    // The flag makes keys ignore case. With true, Content-Type and content-type give one key; with
    // false, A and a stay two rows.
    const Rows headers = Rows::keyValue("Header", true);
    const Rows form = Rows::keyValue("Form field", false);
    EXPECT_EQ(headers.key(parse(R"({"key": "Content-Type"})")), headers.key(parse(R"({"key": "content-type"})")));
    EXPECT_NE(form.key(parse(R"({"key": "A"})")), form.key(parse(R"({"key": "a"})")));
    // A row that is no object is keyed by its own text, never lower-cased.
    EXPECT_EQ(headers.key(parse(R"("Accept")")), "Accept");
    // An example is keyed by its id. The name is used when there is no id.
    EXPECT_EQ(Rows::of(Rows::Kind::examples).key(parse(R"({"name": "ok"})")), "ok");
    EXPECT_EQ(Rows::of(Rows::Kind::examples).key(parse(R"({"id": "e1", "name": "ok"})")), "e1");

    struct Row {
        Rows rows;
        std::string_view row;
        std::string label;
        std::string summary;
    };
    // A secret row shows the word Secret in place of its value, and an empty value leaves out the
    // " = " part. A row is off when disabled is true or the text "true", or when enabled is false;
    // the text "maybe" leaves it on. An event without listen counts as the post-response script.
    const Row table[] = {
        {headers, R"({"key": "A", "value": "1"})", "Header \u00b7 A", "A: 1"},
        {headers, R"({"key": "Token", "value": "s3cret", "type": "secret"})", "Header \u00b7 Token", "Token \u00b7 Secret"},
        {form, R"({"key": "q", "value": "", "disabled": "true"})", "Form field \u00b7 q", "q (off)"},
        {form, R"({"key": "q", "value": "1", "enabled": false})", "Form field \u00b7 q", "q = 1 (off)"},
        {form, R"({"key": "q", "value": "1", "disabled": "maybe"})", "Form field \u00b7 q", "q = 1"},
        {Rows::of(Rows::Kind::events), R"({"listen": "prerequest"})", "Pre-request script", "Pre-request script"},
        {Rows::of(Rows::Kind::events), R"({})", "Post-response script", "Post-response script"},
        {Rows::of(Rows::Kind::authParameters), R"({"key": "token", "value": "t"})", "Authorization \u00b7 token", "token = t"},
        {Rows::of(Rows::Kind::topics), R"({"filter": "a/#", "disabled": true})", "Topic \u00b7 a/#", "a/# \u00b7 QoS 0 (off)"},
        {Rows::of(Rows::Kind::listenedEvents), R"({"name": "chat", "disabled": "true"})", "Event \u00b7 chat", "chat (off)"},
        {Rows::of(Rows::Kind::messages), R"({"text": "hi"})", "Saved message \u00b7 ", ""},
        {Rows::of(Rows::Kind::examples), R"(7)", "Saved example \u00b7 ", "7"},
    };
    // The last two rows of the table cover missing names: the label then ends after its dot, and a
    // row that is no object, here the number 7, shows its own text as summary.
    for (const auto& [rows, row, label, summary] : table) {
        SCOPED_TRACE(std::string(row));
        EXPECT_EQ(rows.label(parse(row)), label);
        EXPECT_EQ(rows.summary(parse(row)), summary);
    }
}

// An id is the row's key, then "#" and a number if the row is paired with a base row, or "#new"
// and a number if the base has none left for it. With rows b, a, c against base a, b, the first
// two find their rows and c becomes c#new0. The number counts rows of the same key, not places in
// the list.
TEST(FieldNode, RowIDs)
{
    const Rows variables = Rows::keyValue("Variable", false);
    EXPECT_EQ(variables.ids(rowsOf(R"([{"key": "b"}, {"key": "a"}, {"key": "c"}])"), rowsOf(R"([{"key": "a"}, {"key": "b"}])")),
              (std::vector<std::string>{"b#0", "a#0", "c#new0"}));
    // One x against two in the base pairs with the first; the base row left over adds no id.
    EXPECT_EQ(variables.ids(rowsOf(R"([{"key": "x"}])"), rowsOf(R"([{"key": "x"}, {"key": "x"}])")),
              (std::vector<std::string>{"x#0"}));
    const Rows headers = Rows::keyValue("Header", true);
    const auto base = rowsOf(R"([{"key": "Accept", "value": "a"}])");
    // The edited header keeps its id; the added one is new.
    EXPECT_EQ(headers.ids(rowsOf(R"([{"key": "Accept", "value": "b"}, {"key": "Accept", "value": "c"}])"), base),
              (std::vector<std::string>{"accept#0", "accept#new0"}));
    // An unchanged row takes its base row first, wherever it stands.
    EXPECT_EQ(headers.ids(rowsOf(R"([{"key": "accept", "value": "c"}, {"key": "Accept", "value": "a"}])"), base),
              (std::vector<std::string>{"accept#new0", "accept#0"}));
    // In the other order the added header takes the base row's id.
    EXPECT_EQ(headers.ids(rowsOf(R"([{"key": "Accept", "value": "c"}, {"key": "Accept", "value": "b"}])"), base),
              (std::vector<std::string>{"accept#0", "accept#new0"}));
    // A list against itself numbers each key's rows.
    const auto list = rowsOf(R"([{"key": "x"}, {"key": "y"}, {"key": "x", "value": "2"}])");
    EXPECT_EQ(variables.ids(list, list), (std::vector<std::string>{"x#0", "y#0", "x#1"}));
}

// A null pointer stands for a member that is absent. The field then shows its default, such as
// "none" for the body mode or "QoS 0", or gives no text at all, as the body options do.
TEST(FieldNode, DisplayTexts)
{
    const FieldNode& request = FieldNode::root(SpaceFileKind::request);
    const FieldNode& mode = at(request, {"request", "body", "mode"});
    const FieldNode& options = at(request, {"request", "body", "options"});
    const JSONValue withLanguage = parse(R"({"raw": {"language": "json"}})");
    const JSONValue withoutLanguage = parse(R"({"raw": {}})");
    EXPECT_EQ(mode.displayText(nullptr), "none");
    EXPECT_EQ(options.displayText(nullptr), std::nullopt);
    EXPECT_EQ(options.displayText(&withLanguage), "json");
    EXPECT_EQ(options.displayText(&withoutLanguage), "text");
    EXPECT_EQ(at(request, {"mqtt", "will", "qos"}).displayText(nullptr), "QoS 0");
    EXPECT_EQ(at(request, {"request", "auth"}).displayText(nullptr), "Inherit from parent");
    const JSONValue bearer = parse(R"({"type": "bearer"})");
    EXPECT_EQ(at(request, {"request", "auth"}).displayText(&bearer), "bearer");

    const auto enabled = Rows::keyValue("Header", true).node(parse(R"({"key": "A"})"));
    // The member is named disabled but shown the other way round, labelled Enabled with On or Off.
    // So true shows Off, and an absent member shows On.
    const FieldNode& disabled = *enabled->child("disabled");
    EXPECT_EQ(disabled.label(), "Header \u00b7 A \u00b7 Enabled");
    for (auto [text, shown] : {std::pair{"\"true\"", "Off"}, std::pair{"true", "Off"}, std::pair{"false", "On"},
                               std::pair{"\"maybe\"", "On"}, std::pair{"3", "On"}}) {
        const JSONValue value = parse(text);
        EXPECT_EQ(disabled.displayText(&value), shown) << text;
    }
    EXPECT_EQ(disabled.displayText(nullptr), "On");
    const JSONValue lines = parse(R"(["a", "b"])");
    EXPECT_EQ(at(request, {"description"}).displayText(&lines), "a\nb");
    EXPECT_EQ(FieldNode::lines(&lines), (std::vector<std::string>{"a", "b"}));
    const JSONValue empty = parse(R"("")");
    // An empty text has no lines, not one empty line. A missing value differs from both and gives
    // nullopt.
    EXPECT_EQ(FieldNode::lines(&empty), std::vector<std::string>{});
    EXPECT_EQ(FieldNode::lines(nullptr), std::nullopt);
}

// The address is the raw URL without its query: ?page=2 goes, #top follows the path directly, and
// the path variable :id stays as written.
TEST(FieldNode, URLParts)
{
    RequestURL url;
    url.setRaw("https://api.example.com:8443/users/:id?page=2#top");
    EXPECT_EQ(FieldNode::address(url), "https://api.example.com:8443/users/:id#top");
    auto json = FieldNode::json(url);
    ASSERT_TRUE(json);
    // The way to JSON and back must keep the raw text, and the query rows must survive jsonRows
    // and keyValues. A value that can't be a URL, such as 3, gives nothing.
    auto back = FieldNode::requestURL(&*json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->raw, url.raw);
    EXPECT_EQ(FieldNode::keyValues(FieldNode::jsonRows(url.query)), url.query);
    const JSONValue number(3);
    EXPECT_EQ(FieldNode::requestURL(&number), std::nullopt);
}

TEST(FieldNode, CanonicalBytes)
{
    // Layout, member order and escaping do not count.
    const std::string a = R"({"name":"A","id":"r1","request":{"method":"GET","url":"https:\/\/x"}})";
    const std::string b = "{\n  \"request\": {\"url\": \"https://x\", \"method\": \"GET\"},\n  \"id\": \"r1\", \"name\": \"A\"\n}";
    EXPECT_EQ(normalized(SpaceFileKind::request, a), normalized(SpaceFileKind::request, b));
    // An environment's secret values never take part.
    const std::string withSecret = R"({"name":"Dev","values":[{"key":"token","value":"s3cret","type":"secret"}]})";
    const std::string emptied = R"({"name":"Dev","values":[{"key":"token","value":"","type":"secret"}]})";
    EXPECT_EQ(normalized(SpaceFileKind::environment, withSecret), normalized(SpaceFileKind::environment, emptied));
    EXPECT_EQ(normalized(SpaceFileKind::environment, withSecret).find("s3cret"), std::string::npos);
    // A request file without a request gets a blank one; a folder keeps no request.
    auto blank = normalizedValue(SpaceFileKind::request, R"({"name": "x"})");
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->member("request")->member("method")->text(), "GET");
    auto folder = normalizedValue(SpaceFileKind::folder, R"({"name": "f", "request": {"method": "POST"}})");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->member("request"), nullptr);
    // normalized() throws on a text that can't be such a file, here an array. normalizedValue()
    // reports an unfit file as nullopt, here an environment without its values list.
    EXPECT_THROW(normalized(SpaceFileKind::request, "[1]"), std::exception);
    EXPECT_EQ(normalizedValue(SpaceFileKind::environment, R"({"name": "no values"})"), std::nullopt);
}
