/*
 * Checks the functions that write sections of an item back to YAML: form rows, bodies,
 * authorization, connection scalars and behaviour settings. Most take the new value together with
 * the old node, or null when there was none, and return a tree or nothing, where nothing means
 * that the key is left out. What the tests pin down is how much of the old node survives an edit,
 * such as unknown keys, stray items, key order and the list or map form. Results are compared as
 * rendered text, or as nodes where the old node should come back equal.
 */
#include "V3Support.h"

#include <TrevixKit/v3/Writing.h>

using namespace TrevixKit;
namespace CollectionV3 = TrevixKit::CollectionV3;

namespace {

// The parse result is dereferenced directly, so the text passed in must be valid YAML.
YAMLTree tree(std::string_view text)
{
    return *YAMLTree::parse(text);
}

// The text of a node under a key, as a whole file renders it.
std::string rendered(const std::optional<YAMLTree>& node)
{
    // Rendered output starts with "k:", so this word cannot be confused with a real node.
    if (!node)
        return "(none)";
    return YAMLTree::map({{"k", *node}}).text();
}

KeyValue formRow(std::string key, std::string value, bool file = false)
{
    return KeyValue(std::move(key), std::move(value), std::nullopt, true, file ? "file" : "text");
}

} // namespace

TEST(V3SectionWriters, FormRowsKeepItemsThatAreNotRows)
{
    // The middle item is a plain scalar and not a form row. New rows therefore pair with the first
    // and third items, and the scalar has to keep its place between them.
    const YAMLTree old = tree("k:\n  - type: text\n    key: a\n    value: '1'\n  - a note\n  - type: text\n    key: b\n    value: '2'\n");
    const auto& items = (*old["k"]).items();
    struct Row {
        const char* name;
        std::vector<KeyValue> rows;
        std::string expected;
    };
    // Pairing by plain index would match row b with the note and overwrite it. Here b finds the
    // third item, the added c follows b at the end, and an empty list of rows removes both
    // mappings but not the note.
    const Row rows[] = {
        {"edit of the first row", {formRow("a", "9"), formRow("b", "2")},
         "k:\n  - type: text\n    key: a\n    value: '9'\n  - a note\n  - type: text\n    key: b\n    value: '2'\n"},
        {"edit of the second row", {formRow("a", "1"), formRow("b", "9")},
         "k:\n  - type: text\n    key: a\n    value: '1'\n  - a note\n  - type: text\n    key: b\n    value: '9'\n"},
        {"a row added at the end goes after the note", {formRow("a", "1"), formRow("b", "2"), formRow("c", "3")},
         "k:\n  - type: text\n    key: a\n    value: '1'\n  - a note\n  - type: text\n    key: b\n    value: '2'\n  - type: text\n    key: c\n    value: '3'\n"},
        {"removed rows leave the note", {}, "k:\n  - a note\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(rendered(YAMLTree::list(CollectionV3::formRowsList(row.rows, items))), row.expected);
    }
}

TEST(V3SectionWriters, FormDataRow)
{
    struct Row {
        const char* name;
        KeyValue row;
        std::optional<std::string> old;
        std::string expected;
    };
    // This row has a src and an empty value. The expected texts show src written and no value key
    // at all.
    KeyValue file = formRow("f", "", true);
    file.src = "/tmp/a.txt";
    KeyValue off = formRow("a", "1");
    off.isEnabled = false;
    KeyValue typed = formRow("a", "1");
    typed.contentType = "text/plain";
    // The old node decides the shape. A text row whose old node had no type does not gain one,
    // while a new row does. Turning text into file drops value and replaces src, and a description
    // that the new row lacks is removed from the old node.
    const Row rows[] = {
        {"a new file row without value", file, std::nullopt, "k:\n  type: file\n  key: f\n  src: /tmp/a.txt\n"},
        {"a row without type stays without it", formRow("a", "2"), "key: a\nvalue: '1'\n", "k:\n  key: a\n  value: '2'\n"},
        {"text to file drops value and gains src", file, "type: text\nkey: f\nvalue: v\nsrc: old\n",
         "k:\n  type: file\n  key: f\n  src: /tmp/a.txt\n"},
        {"switched off", off, "key: a\nvalue: '1'\n", "k:\n  key: a\n  value: '1'\n  disabled: true\n"},
        {"content type added; description removed", typed, "key: a\nvalue: '1'\ndescription: d\n",
         "k:\n  key: a\n  value: '1'\n  contentType: text/plain\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The tree is kept in a local because the call below receives only a pointer to it; null
        // stands for a row that did not exist before.
        const std::optional<YAMLTree> old = row.old ? std::optional<YAMLTree>(tree(*row.old)) : std::nullopt;
        EXPECT_EQ(rendered(CollectionV3::formDataRowTree(row.row, old ? &*old : nullptr)), row.expected);
    }
}

TEST(V3SectionWriters, Bodies)
{
    RequestBody file;
    file.mode = RequestBody::Mode::file;
    RequestBody graphQL;
    graphQL.mode = RequestBody::Mode::graphql;
    graphQL.graphQLQuery = "{ a }";
    RequestBody none;
    struct Row {
        const char* name;
        RequestBody body;
        std::optional<std::string> old;
        std::string expected;
    };
    // A file body without a path writes an empty content map when it is new, but leaves an
    // existing map with its unknown x alone. For a body of mode none the old type decides: "none"
    // is kept along with its other keys, while "json" makes the whole key go.
    const Row rows[] = {
        {"a new file body without a path", file, std::nullopt, "k:\n  type: file\n  content: {}\n"},
        {"a file body keeps its content map", file, "type: file\ncontent:\n  x: 1\n", "k:\n  type: file\n  content:\n    x: 1\n"},
        {"graphql without variables", graphQL, std::nullopt, "k:\n  type: graphql\n  content:\n    query: '{ a }'\n"},
        {"none keeps a body that says none", none, "type: none\nx: 1\n", "k:\n  type: none\n  x: 1\n"},
        {"none removes any other body", none, "type: json\ncontent: '{}'\n", "(none)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<YAMLTree> old = row.old ? std::optional<YAMLTree>(tree(*row.old)) : std::nullopt;
        EXPECT_EQ(rendered(CollectionV3::bodyTree(row.body, old ? &*old : nullptr)), row.expected);
    }
}

TEST(V3SectionWriters, Authorization)
{
    // The token "new" differs from the one in the list form and equals the one in the map form, so
    // a single value exercises both a change and no change.
    Auth bearer("bearer");
    bearer.parameters["bearer"] = {Auth::Attribute("token", JSONValue("new"), "string")};
    // Credentials written as a list stay a list. Only value is replaced, and the unknown x on the
    // same entry survives.
    const YAMLTree listForm = tree("type: bearer\ncredentials:\n  - key: token\n    value: old\n    x: kept\n");
    EXPECT_EQ(rendered(CollectionV3::authTree(bearer, &listForm, true)),
              "k:\n  type: bearer\n  credentials:\n    - key: token\n      value: new\n      x: kept\n");
    const YAMLTree mapForm = tree("type: bearer\ncredentials:\n  token: new   # same value\n");
    // The token is already "new", so the result must equal the old node; comparing trees checks
    // more directly than comparing texts.
    EXPECT_EQ(CollectionV3::authTree(bearer, &mapForm, true), mapForm);
    // Without rows, a non-empty credentials map goes and an empty one stays.
    Auth empty("bearer");
    EXPECT_EQ(rendered(CollectionV3::authTree(empty, &mapForm, true)), "k:\n  type: bearer\n");
    const YAMLTree emptyMap = tree("type: bearer\ncredentials: {}\n");
    EXPECT_EQ(CollectionV3::authTree(empty, &emptyMap, true), emptyMap);
    // No authorization: the key goes when the old item had one, else the node stays.
    EXPECT_EQ(CollectionV3::authTree(std::nullopt, &mapForm, true), std::nullopt);
    EXPECT_EQ(CollectionV3::authTree(std::nullopt, &mapForm, false), mapForm);
}

TEST(V3SectionWriters, ScalarsOfConnections)
{
    // Clearing a path that was present writes an empty text and keeps the key, whereas with no old
    // node nothing is written. A service and method are joined as /a.B/m, even though the old
    // style here is dotted.
    const YAMLTree dotted = YAMLTree::str("a.B.m");
    EXPECT_EQ(rendered(CollectionV3::methodPathScalar("", "", &dotted)), "k: ''\n");
    EXPECT_EQ(CollectionV3::methodPathScalar("", "", nullptr), std::nullopt);
    EXPECT_EQ(rendered(CollectionV3::methodPathScalar("a.B", "m", nullptr)), "k: /a.B/m\n");

    const YAMLTree bare = YAMLTree::str("host:1");
    EXPECT_EQ(CollectionV3::grpcURLScalar("grpc://host:1", &bare, std::nullopt), bare);
    EXPECT_EQ(CollectionV3::grpcURLScalar("", nullptr, std::nullopt), std::nullopt);   // no address adds no key
    EXPECT_EQ(rendered(CollectionV3::grpcURLScalar("grpcs://host:1", &bare, std::nullopt)), "k: grpcs://host:1\n");
    EXPECT_EQ(rendered(CollectionV3::grpcURLScalar("grpc://other:2", &bare, false)), "k: other:2\n");

    struct QoS {
        const char* text;
        int qos;
    };
    // The text is trimmed, cut to a whole number and held within 0 to 2: 5 gives 2, -1 gives 0, "
    // 1.9\t" gives 1. Text that is no number gives 0.
    for (const auto& [text, expected] : {QoS {"5", 2}, QoS {"-1", 0}, QoS {" 1.9\t", 1}, QoS {"x", 0}}) {
        const YAMLTree node = YAMLTree::scalar(text, YAMLTree::intTag);
        EXPECT_EQ(CollectionV3::qos(&node), expected) << text;
    }
}

TEST(V3SectionWriters, BehaviourSettings)
{
    // Neither followRedirects nor note is among the new settings, yet only the first is removed.
    // The timeout keeps its place and the added a goes last.
    const YAMLTree old = tree("followRedirects: true\nnote: text\ntimeout: 10\n");
    const auto result = CollectionV3::behaviorSettingsTree({{"timeout", JSONValue(10)}, {"a", JSONValue(false)}}, &old);
    EXPECT_EQ(rendered(result), "k:\n  note: text\n  timeout: 10\n  a: false\n");
    EXPECT_EQ(CollectionV3::behaviorSettingsTree({}, nullptr), std::nullopt);
}
