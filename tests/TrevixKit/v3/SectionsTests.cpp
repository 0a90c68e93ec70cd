/*
 * Checks how the sections of collection and request files are read into the model: definitions,
 * authorization, scripts, key and value rows, URLs and bodies. Each test parses a literal text and
 * hands the root, or a child picked by key, to one YAMLMapping function. Much of it pins down
 * lenient reading, where null, missing or wrongly shaped input gives a default, an empty list or
 * no value instead of an error. Rows and credentials keep file order and duplicate keys, which a
 * plain map would lose.
 */
#include "V3Support.h"

#include <TrevixKit/v3/YAMLMapping.h>

using namespace TrevixKit;
using V3Test::yaml;

TEST(V3Sections, Definition)
{
    // Name and description are both quoted empty texts but read differently: the name stays empty,
    // the description becomes no value. The script type also changes its word, from
    // http:beforeRequest to prerequest.
    auto definition = YAMLMapping::definition(yaml(
        "$kind: collection\n"
        "name: ''\n"
        "description: ''\n"
        "auth:\n  type: bearer\n  credentials:\n    token: abc\n"
        "scripts:\n  - type: http:beforeRequest\n    code: pm.x()\n"
        "variables:\n  - key: host\n    value: example.com\n"));
    EXPECT_EQ(definition.name, "");            // a quoted empty name stays
    EXPECT_EQ(definition.description, std::nullopt);
    ASSERT_TRUE(definition.auth);
    EXPECT_EQ(definition.auth->type, "bearer");
    ASSERT_EQ(definition.events.size(), 1u);
    EXPECT_EQ(definition.events[0].listen.rawValue, "prerequest");
    ASSERT_EQ(definition.variables.size(), 1u);
    EXPECT_EQ(definition.variables[0].value, "example.com");

    // A key with nothing behind it is null, not an empty text, so here the name is absent.
    EXPECT_EQ(YAMLMapping::definition(yaml("name:\n")).name, std::nullopt);
}

TEST(V3Sections, AuthInheritsNoneOrReadsCredentials)
{
    // Inherit: no authorization at all.
    for (std::string_view text : {"other: 1\n", "auth: inherit\n", "auth:\n  type: inherit\n", "auth:\n  credentials: []\n"}) {
        SCOPED_TRACE(std::string(text));
        // The first text has no auth key, so this also covers a lookup that finds nothing. The
        // last has a mapping without a type, which counts as inheriting too.
        EXPECT_EQ(YAMLMapping::auth(yaml(text)["auth"]), std::nullopt);
    }

    // "noauth" must give a value, because no value already means inherit. Merging the two would
    // turn an explicit "none" into the parent's authorization. The token beside it is ignored.
    auto none = YAMLMapping::auth(yaml("auth:\n  type: noauth\n  credentials:\n    token: x\n")["auth"]);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->type, "noauth");
    EXPECT_TRUE(none->parameters.empty());

    // Missing credentials still create an entry under the scheme's name, so at("bearer") finds an
    // empty list instead of throwing.
    auto bearer = YAMLMapping::auth(yaml("auth:\n  type: bearer\n")["auth"]);
    ASSERT_TRUE(bearer);
    ASSERT_EQ(bearer->parameters.size(), 1u);
    EXPECT_TRUE(bearer->parameters.at("bearer").empty());

    // The type of each row comes from the YAML value: 30 is a number, true a boolean, x a string,
    // and a list falls under "any". The key text appears twice, and both rows stay in file order.
    auto typed = YAMLMapping::auth(yaml(
        "auth:\n  type: hawk\n  credentials:\n    text: x\n    number: 30\n    flag: true\n    list: [1]\n    text: again\n")["auth"]);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->type, "hawk");   // a scheme the application cannot send is kept
    const auto& rows = typed->parameters.at("hawk");
    ASSERT_EQ(rows.size(), 5u);       // duplicates survive
    const std::pair<const char*, const char*> expected[] = {{"text", "string"}, {"number", "number"}, {"flag", "boolean"}, {"list", "any"}, {"text", "string"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].key, expected[i].first);
        EXPECT_EQ(rows[i].type, expected[i].second);
    }
    EXPECT_EQ(rows[1].value, JSONValue(30));

    // Each of the five items gives a row, so positions match the file. A missing key, a null key
    // and a bare scalar all lead to an empty key, and an item without a value gets null.
    auto listed = YAMLMapping::auth(yaml(
        "auth:\n  type: basic\n  credentials:\n    - key: username\n      value: ann\n    - value: nokey\n    - key: ~\n    - scalar\n    - key: missing\n")["auth"]);
    const auto& list = listed->parameters.at("basic");
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].key, "username");
    EXPECT_EQ(list[0].value, JSONValue("ann"));
    EXPECT_EQ(list[1].key, "");
    EXPECT_EQ(list[2].key, "");
    EXPECT_EQ(list[3].key, "");
    EXPECT_EQ(list[3].type, "any");
    EXPECT_TRUE(list[4].value.isNull());
}

TEST(V3Sections, Scripts)
{
    // The flag prefixed says whether script types must carry a prefix such as http:, as they do in
    // a definition. The flag grpc picks which set of type words is accepted in a request file.
    struct Row {
        const char* why;
        std::string_view scripts;
        bool prefixed;
        bool grpc;
        std::vector<std::pair<std::string, std::string>> events;   // listen, script
    };
    // GraphQL scripts only fill events that no HTTP script supplies, and they come after the HTTP
    // ones. So g for beforeQuery stands first in its file but is expected second, behind h. Two
    // HTTP scripts for the same event are both kept, in order.
    const Row rows[] = {
        {"blank code dropped, leading spaces kept", "- type: beforeRequest\n  code: \"  \\n \"\n- type: afterResponse\n  code: '  keep()'\n", false, false, {{"test", "  keep()"}}},
        {"unprefixed type in a definition", "- type: beforeRequest\n  code: a\n", true, false, {}},
        {"prefixed type in a request file", "- type: http:beforeRequest\n  code: a\n", false, false, {}},
        {"HTTP file: beforeQuery yes, beforeInvoke no", "- type: beforeQuery\n  code: q\n- type: beforeInvoke\n  code: i\n", false, false, {{"prerequest", "q"}}},
        {"gRPC file: the other way round", "- type: beforeQuery\n  code: q\n- type: beforeInvoke\n  code: i\n- type: onIncomingMessage\n  code: m\n", false, true, {{"beforeInvoke", "i"}, {"onIncomingMessage", "m"}}},
        {"one test event when HTTP and GraphQL both have one", "- type: graphql:afterResponse\n  code: g\n- type: http:afterResponse\n  code: h\n", true, false, {{"test", "h"}}},
        {"GraphQL fills a missing kind", "- type: graphql:beforeQuery\n  code: g\n- type: http:afterResponse\n  code: h\n", true, false, {{"test", "h"}, {"prerequest", "g"}}},
        {"two before-request scripts stay two", "- type: http:beforeRequest\n  code: a\n- type: http:beforeRequest\n  code: b\n", true, false, {{"prerequest", "a"}, {"prerequest", "b"}}},
        {"case matters; odd items skipped", "- type: http:BeforeRequest\n  code: a\n- just text\n- type: http:afterResponse\n- code: x\n", true, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const auto events = YAMLMapping::scripts(yaml(row.scripts), row.prefixed, row.grpc);
        // This has to stop the test on a mismatch, since the loop uses one index for both lists.
        ASSERT_EQ(events.size(), row.events.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].listen.rawValue, row.events[i].first);
            EXPECT_EQ(events[i].script, row.events[i].second);
            EXPECT_FALSE(events[i].isDisabled);
        }
    }
}

TEST(V3Sections, Rows)
{
    // Accept occurs twice and gives two rows, so the result has three rows in file order, not two.
    auto mapped = YAMLMapping::rows(yaml("headers:\n  Accept: json\n  X-List: [a]\n  Accept: again\n")["headers"]);
    ASSERT_EQ(mapped.size(), 3u);
    EXPECT_EQ(mapped[0].key, "Accept");
    EXPECT_EQ(mapped[1].value, "");   // a list value reads as the empty text
    EXPECT_EQ(mapped[2].value, "again");
    EXPECT_TRUE(mapped[1].isEnabled);

    // Of the four items, the null and the nested list are skipped. The bare text becomes a row
    // with that text as its key, which leaves two.
    auto listed = YAMLMapping::rows(yaml("- key: a\n  value: 1\n  disabled: true\n- ~\n- bare\n- [x]\n"));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_FALSE(listed[0].isEnabled);
    EXPECT_EQ(listed[1].key, "bare");
    EXPECT_TRUE(YAMLMapping::rows(yaml("scalar")).empty());
}

TEST(V3Sections, URLTextAddsMissingQueryRows)
{
    // Only the key decides whether a row is missing from the text: a is there already, so its 1
    // stays although the row says 2. The disabled d and the row with an empty key are not added.
    std::vector<KeyValue> rows = {KeyValue("a", "2"), KeyValue("b", "3"), KeyValue("c", ""), KeyValue("d", "4", std::nullopt, false), KeyValue("", "x")};
    // New pairs go in front of the fragment, so #top stays last. An empty value adds the bare key,
    // c, without an equals sign.
    EXPECT_EQ(YAMLMapping::urlText("https://h.io:8080/p?a=1#top", rows), "https://h.io:8080/p?a=1&b=3&c#top");
    EXPECT_EQ(YAMLMapping::urlText("", {KeyValue("b", "3")}), "?b=3");
    // Rows are compared with the original text, not with each other, so two rows for the missing
    // key b are both added. The placeholder in braces passes through unchanged.
    EXPECT_EQ(YAMLMapping::urlText("{{base}}/x", {KeyValue("b", "3"), KeyValue("b", "4")}), "{{base}}/x?b=3&b=4");
    EXPECT_EQ(YAMLMapping::urlText("https://h.io/p?a=1", {KeyValue("a", "9")}), "https://h.io/p?a=1");
}

TEST(V3Sections, RequestURLMergesRowsWithTheText)
{
    // The text holds one query pair and one path segment, :id. The row named off is disabled and
    // absent from the text, and stray names no segment.
    const YAML root = yaml(
        "url: https://h.io/users/:id?page=2\n"
        "queryParams:\n  - key: page\n    value: '2'\n    description: which page\n  - key: off\n    value: x\n    disabled: true\n"
        "pathVariables:\n  id: '7'\n  stray: 'no'\n");
    const auto url = YAMLMapping::requestURL(*root["url"].string(), root["queryParams"], root["pathVariables"]);
    // The text does not grow: page is already in it, and a disabled row stays in the query list
    // without being added here.
    EXPECT_EQ(url.raw, "https://h.io/users/:id?page=2");
    ASSERT_EQ(url.query.size(), 2u);
    EXPECT_EQ(url.query[0].description, "which page");   // the rows agree with the text: kept
    EXPECT_FALSE(url.query[1].isEnabled);
    ASSERT_EQ(url.pathVariables.size(), 1u);                // a row naming no segment is not kept
    EXPECT_EQ(url.pathVariables[0].key, "id");
    EXPECT_EQ(url.pathVariables[0].value, "7");
}

TEST(V3Sections, Bodies)
{
    using Mode = RequestBody::Mode;
    using Language = RequestBody::Language;

    // Without a type the content is not looked at, and the result equals a default body.
    auto none = YAMLMapping::body(yaml("content: x\n"));
    EXPECT_EQ(none, RequestBody());

    auto json = YAMLMapping::body(yaml("type: json\ncontent: '{\"a\": 1}'\n"));
    EXPECT_EQ(json.mode, Mode::raw);
    EXPECT_EQ(json.language, Language::json);
    EXPECT_EQ(json.raw, "{\"a\": 1}");

    // A type that is not known, here yaml, is read as raw text, so the content is kept.
    auto other = YAMLMapping::body(yaml("type: yaml\ncontent: |\n  a: 1\n"));
    EXPECT_EQ(other.mode, Mode::raw);
    EXPECT_EQ(other.language, Language::text);
    EXPECT_EQ(other.raw, "a: 1\n");

    // A null src gives no file, but the mode must still be file so that the choice of body is not
    // lost.
    auto file = YAMLMapping::body(yaml("type: file\ncontent:\n  src: ~\n"));
    EXPECT_EQ(file.mode, Mode::file);
    EXPECT_EQ(file.file, std::nullopt);

    auto graphql = YAMLMapping::body(yaml("type: graphql\ncontent:\n  query: '{ me }'\n  variables:\n    a: 1\n"));
    EXPECT_EQ(graphql.mode, Mode::graphql);
    EXPECT_EQ(graphql.graphQLQuery, "{ me }");
    EXPECT_EQ(graphql.graphQLVariables, "");   // a mapping is not the variables text

    // The second row has no type and reads as text.
    auto form = YAMLMapping::body(yaml("type: formdata\ncontent:\n  - key: f\n    type: file\n    src: a.png\n  - key: t\n    value: v\n"));
    EXPECT_EQ(form.mode, Mode::formdata);
    ASSERT_EQ(form.formdata.size(), 2u);
    EXPECT_EQ(form.formdata[0].src, "a.png");
    EXPECT_EQ(form.formdata[1].type, "text");

    // The content may be a mapping as well as a list of rows; each entry becomes one row.
    auto encoded = YAMLMapping::body(yaml("type: urlencoded\ncontent:\n  a: '1'\n  b: '2'\n"));
    EXPECT_EQ(encoded.mode, Mode::urlencoded);
    EXPECT_EQ(encoded.urlencoded.size(), 2u);

    EXPECT_EQ(YAMLMapping::body(yaml("type: none\ncontent: x\n")).mode, Mode::none);
    // Content of the wrong shape gives no rows instead of failing.
    EXPECT_TRUE(YAMLMapping::body(yaml("type: formdata\ncontent: x\n")).formdata.empty());
}
