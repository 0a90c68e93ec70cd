#include "V3Support.h"

#include <TrevixKit/v3/Writing.h>

using namespace TrevixKit;
namespace CollectionV3 = TrevixKit::CollectionV3;

namespace {

YAMLTree parsedTree(std::string_view text)
{
    auto parsed = YAMLTree::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : YAMLTree();
}

YAMLTree valueOf(std::string_view text)
{
    return *parsedTree("k: " + std::string(text) + "\n")["k"];
}

} // namespace

TEST(V3WriterNodes, JSONValuesAsTrees)
{
    struct Row {
        JSONValue value;
        std::optional<std::string> old;   // the old node's text after "k: "
        std::string written;              // the new node's rendering after "k:"
    };
    const Row rows[] = {
        {JSONValue(3.0), std::nullopt, " 3"},
        {JSONValue(0.5), std::nullopt, " 0.5"},
        {JSONValue(1e15), std::nullopt, " 1e+15"},
        {JSONValue(-42.0), std::nullopt, " -42"},
        {JSONValue(true), std::string("TRUE"), " TRUE"},   // reads as the same value: kept
        {JSONValue(true), std::string("yes"), " true"},    // "yes" reads as text
        {JSONValue(1.5), std::string("1.50"), " 1.50"},
        {JSONValue("x"), std::string("'x'"), " x"},   // the node is kept; the patch keeps its quotes
        {JSONValue(), std::nullopt, " null"},
        {JSONValue(JSONArray {JSONValue(1.0), JSONValue(3.0)}), std::string("[1, 2]"), "\n  - 1\n  - 3"},
        {JSONValue(JSONObject {{"b", JSONValue(1.0)}, {"a", JSONValue("t")}}), std::nullopt, "\n  a: t\n  b: 1"},
    };
    for (const auto& [value, old, written] : rows) {
        SCOPED_TRACE(written);
        const std::optional<YAMLTree> oldNode = old ? std::optional<YAMLTree>(valueOf(*old)) : std::nullopt;
        const YAMLTree node = CollectionV3::yamlValue(value, oldNode ? &*oldNode : nullptr);
        EXPECT_EQ(node.valueText(0), written);
        EXPECT_EQ(CollectionV3::jsonValue(node), value);
    }
    // An old list for a changed array is rebuilt whole: no old element is reused.
    const YAMLTree oldList = valueOf("['1', 2]");
    const YAMLTree rebuilt = CollectionV3::yamlValue(JSONValue(JSONArray {JSONValue("1"), JSONValue(3.0)}), &oldList);
    EXPECT_EQ(rebuilt.items()[0], YAMLTree::str("1"));
}

TEST(V3WriterNodes, RowLists)
{
    const std::vector<KeyValue> plain {KeyValue("Accept", "*/*"), KeyValue("X-Id", "7")};
    // Plain, unique, switched-on rows without an old node: the map form, unless a list is asked.
    EXPECT_EQ(CollectionV3::rowsTree(plain, nullptr, false)->valueText(0), "\n  Accept: '*/*'\n  X-Id: '7'");
    EXPECT_TRUE(CollectionV3::rowsTree(plain, nullptr, true)->isList());
    // One row off, a description, a type, an empty or a repeated key: a list.
    struct Row {
        const char* name;
        KeyValue extra;
    };
    const Row listRows[] = {
        {"off", KeyValue("Off", "1", std::nullopt, false)},
        {"described", KeyValue("D", "1", "why")},
        {"typed", KeyValue("T", "1", std::nullopt, true, "secret")},
        {"empty key", KeyValue("", "1")},
        {"repeated key", KeyValue("Accept", "again")},
    };
    for (const auto& [name, extra] : listRows) {
        SCOPED_TRACE(name);
        auto rows = plain;
        rows.push_back(extra);
        const auto node = CollectionV3::rowsTree(rows, nullptr, false);
        ASSERT_TRUE(node);
        ASSERT_TRUE(node->isList());
        EXPECT_EQ(CollectionV3::rows(&*node), rows);
    }
    // An old list stays a list; its unchanged items are the very same nodes.
    const YAMLTree oldList = valueOf("\n  - key: Accept\n    value: \"*/*\"\n  - key: X-Id\n    value: '6'\n    enabled: true");
    const auto list = CollectionV3::rowsTree(plain, &oldList, false);
    ASSERT_TRUE(list && list->isList());
    EXPECT_EQ(list->items()[0], oldList.items()[0]);
    EXPECT_EQ(list->items()[1].valueText(0), "\n  key: X-Id\n  value: '7'\n  enabled: true");
    // A switched-off row gets disabled "true"; a secret row secret "true".
    const YAMLTree off = CollectionV3::variableRowTree(KeyValue("a", "b", std::nullopt, false, "secret"), nullptr);
    EXPECT_EQ(off.valueText(0), "\n  key: a\n  value: b\n  disabled: true\n  secret: true");
    // No rows: the key goes where rows were; an empty old node stays; absent stays absent.
    EXPECT_FALSE(CollectionV3::rowsTree({}, &oldList, false));
    const YAMLTree emptyList = YAMLTree::list();
    EXPECT_EQ(CollectionV3::rowsTree({}, &emptyList, false), emptyList);
    EXPECT_FALSE(CollectionV3::rowsTree({}, nullptr, false));
    // Map form: an old null value and a new empty one keep the old node; a nested map goes.
    const YAMLTree oldMap = valueOf("\n  a:\n  b:\n    x: 1");
    const auto map = CollectionV3::rowsTree({KeyValue("a", ""), KeyValue("b", "v")}, &oldMap, false);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->valueText(0), "\n  a:\n  b: v");
}

TEST(V3WriterNodes, KeyOrder)
{
    const std::vector<std::string> order {"$kind", "name", "url"};
    EXPECT_TRUE(CollectionV3::keyOrderPrecedes({5, "name"}, {0, "url"}, order));
    EXPECT_TRUE(CollectionV3::keyOrderPrecedes({9, "url"}, {0, "x-team"}, order));   // unknown keys last
    EXPECT_TRUE(CollectionV3::keyOrderPrecedes({1, "x-b"}, {2, "x-a"}, order));      // in their old sequence
    EXPECT_FALSE(CollectionV3::keyOrderPrecedes({2, "x-a"}, {1, "x-b"}, order));
}

TEST(V3WriterNodes, ScalarWriters)
{
    const YAMLTree quoted = valueOf("'same'");
    const YAMLTree null = valueOf("~");
    const YAMLTree full = valueOf("text");
    const YAMLTree map = valueOf("{a: 1}");
    // The old node survives with its quoting when it says the same; null counts as empty.
    EXPECT_EQ(CollectionV3::textNode("same", &quoted), quoted);
    EXPECT_EQ(CollectionV3::textNode("", &null), null);
    EXPECT_EQ(CollectionV3::textNode("", nullptr), YAMLTree::str(""));
    // An empty text never adds a key.
    EXPECT_EQ(CollectionV3::optionalStringScalar("", nullptr), std::nullopt);
    EXPECT_EQ(CollectionV3::optionalStringScalar("", &map), map);
    EXPECT_EQ(CollectionV3::optionalStringScalar("", &null), null);
    EXPECT_EQ(CollectionV3::optionalStringScalar("", &full), YAMLTree::str(""));
    EXPECT_EQ(CollectionV3::optionalStringScalar("x", nullptr), YAMLTree::str("x"));
    // No description removes text but keeps anything else.
    EXPECT_EQ(CollectionV3::descriptionScalar(std::nullopt, &full), std::nullopt);
    EXPECT_EQ(CollectionV3::descriptionScalar(std::nullopt, &null), null);
    EXPECT_EQ(CollectionV3::descriptionScalar(std::nullopt, &map), map);
    EXPECT_EQ(CollectionV3::descriptionScalar(std::nullopt, nullptr), std::nullopt);
    EXPECT_EQ(CollectionV3::descriptionScalar(std::string("text"), &full), full);
    EXPECT_EQ(CollectionV3::descriptionScalar(std::string("new"), &map), YAMLTree::str("new"));
}
