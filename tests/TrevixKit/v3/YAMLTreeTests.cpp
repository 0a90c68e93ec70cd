/*
 * Checks YAMLTree in both directions: parsing a text into maps, lists and tagged scalars, editing
 * it with setting, and rendering it with text and scalarText. Rendering is mostly checked by a
 * round trip, since what is written must read back as an equal tree. That ties the writer's
 * quoting to the parser's tag rules, so a change to one has to keep the other in step. Equality
 * heeds the order of keys and treats canonically equivalent texts as the same.
 */
#include <TrevixKit/v3/YAMLTree.h>

#include "V3Support.h"

#include <string>

using TrevixKit::YAMLSpan;
using TrevixKit::YAMLTree;

namespace {

// A text without content is recorded as a failure and gives a default tree, so the caller has
// something to work on.
YAMLTree parsed(std::string_view text)
{
    auto tree = YAMLTree::parse(text);
    EXPECT_TRUE(tree) << text;
    return tree ? *tree : YAMLTree();
}

// The tag defaults to string, so scalar("1") means the text "1" and is written as '1'. A number
// needs intTag.
YAMLTree scalar(std::string text, std::string_view tag = YAMLTree::strTag)
{
    return YAMLTree::scalar(std::move(text), tag);
}

} // namespace

TEST(YAMLTree, ParseKeepsOrderTagsAndRepeatedKeys)
{
    const YAMLTree tree = parsed("b: 1\na: 'x'\nc: ~\nd: [true, yes]\nb: 2\n? [k]\n: v\n");
    ASSERT_TRUE(tree.isMap());
    // Repeated keys stay as separate pairs, so "b" is counted twice; the lookup settles which one
    // is used.
    ASSERT_EQ(tree.pairs().size(), 6u);
    EXPECT_EQ(tree.pairs()[0].key, "b");
    EXPECT_EQ(tree.pairs()[0].value, scalar("1", YAMLTree::intTag));
    EXPECT_EQ(tree.pairs()[1].value, scalar("x"));
    EXPECT_EQ(tree.pairs()[2].value, scalar("~", YAMLTree::nullTag));
    // One resolver for readers and writers: yes is text, true is a boolean.
    EXPECT_EQ(tree.pairs()[3].value, YAMLTree::list({scalar("true", YAMLTree::boolTag), scalar("yes")}));
    EXPECT_EQ(tree.pairs()[5].key, "");   // a key that is not a scalar
    // The last of repeated keys wins.
    EXPECT_EQ(*tree["b"], scalar("2", YAMLTree::intTag));
    EXPECT_EQ(tree["missing"], nullptr);

    // Callers meet three outcomes besides a tree: an empty result for a text without content,
    // Unsupported for anchors and aliases, and the platform's YAMLError for a text that cannot be
    // read as one document.
    EXPECT_FALSE(YAMLTree::parse(""));
    EXPECT_FALSE(YAMLTree::parse("# only a comment\n"));
    EXPECT_THROW(YAMLTree::parse("a: &x 1\nb: *x\n"), YAMLTree::Unsupported);
    EXPECT_THROW(YAMLTree::parse("a: 1\n---\nb: 2\n"), KelvorPlatform::YAMLError);
    // Canonically equivalent texts are equal; key order matters.
    EXPECT_EQ(scalar("caf\u00e9"), scalar("cafe\u0301"));
    EXPECT_NE(parsed("a: 1\nb: 2\n"), parsed("b: 2\na: 1\n"));
}

TEST(YAMLTree, ScalarReaders)
{
    EXPECT_EQ(scalar("Yes").boolValue(), true);
    EXPECT_EQ(scalar("OFF").boolValue(), false);
    EXPECT_EQ(scalar(" true").boolValue(), std::nullopt);
    // The tag goes before the text: a null scalar is no boolean even if it spells "true".
    EXPECT_EQ(scalar("true", YAMLTree::nullTag).boolValue(), std::nullopt);
    // An empty text has no string here, whereas YAML::string gives "" for a quoted empty scalar.
    EXPECT_EQ(scalar("").string(), std::nullopt);
    EXPECT_EQ(scalar("x").string(), "x");
    EXPECT_EQ(scalar(" 2.5\t").doubleValue(), 2.5);
    EXPECT_EQ(scalar("0x10").doubleValue(), 16.0);
    EXPECT_EQ(scalar("2x").doubleValue(), std::nullopt);
    EXPECT_EQ(YAMLTree::list().string(), std::nullopt);
}

TEST(YAMLTree, SettingKeysInAKeyOrder)
{
    const std::vector<std::string> order {"$kind", "name", "order"};
    const YAMLTree onlyOrder = YAMLTree::map({{"order", scalar("1000", YAMLTree::intTag)}});
    // No earlier key qualifies: the new key goes first.
    EXPECT_EQ(onlyOrder.setting("name", scalar("A"), order).text(), "name: A\norder: 1000\n");
    // A key outside the order goes before "order", else last.
    EXPECT_EQ(onlyOrder.setting("url", scalar("u"), order).text(), "url: u\norder: 1000\n");
    // Neither "x" nor "url" is in the order and the map has no "order" key, so the new key goes
    // last.
    EXPECT_EQ(YAMLTree::map({{"x", scalar("1")}}).setting("url", scalar("u"), order).text(), "x: '1'\nurl: u\n");
    // Right after the nearest earlier key of the order, skipping unknown keys.
    const YAMLTree file = parsed("$kind: http-request\nextra: 1\norder: 5\n");
    // "name" follows "$kind" directly and so lands before "extra", which the order does not know.
    EXPECT_EQ(file.setting("name", scalar("Nm"), order).text(), "$kind: http-request\nname: Nm\nextra: 1\norder: 5\n");
    // Existing keys keep their place; none removes; a missing key with none changes nothing.
    EXPECT_EQ(file.setting("extra", scalar("2"), order).text(), "$kind: http-request\nextra: '2'\norder: 5\n");
    // setting returns a new tree and leaves its own unchanged, so each of these cases starts from
    // the same file.
    EXPECT_EQ(file.setting("extra", std::nullopt, order).text(), "$kind: http-request\norder: 5\n");
    EXPECT_EQ(file.setting("nothing", std::nullopt, order), file);
    // A list or scalar counts as an empty map.
    EXPECT_EQ(YAMLTree::list().setting("k", scalar("v"), {}), YAMLTree::map({{"k", scalar("v")}}));
}

TEST(YAMLTree, ScalarRendering)
{
    struct Row {
        std::string text;
        std::string_view tag;
        std::string expected;
    };
    // Plain text is written bare unless it would read back as something else: "123" as a number,
    // "ends:" as a key, "a #b" with a comment. Tabs, control characters and carriage returns need
    // escapes and so double quotes. Several lines become a block whose sign tells the line breaks
    // at the end: "|-" for none, "|" for one, "|+" for more.
    const Row rows[] = {
        {"", YAMLTree::strTag, "''"},
        {"null", YAMLTree::strTag, "'null'"},   // reserved words, compared in lower case
        {"yes", YAMLTree::strTag, "'yes'"},
        {"Off", YAMLTree::strTag, "'Off'"},
        {"~", YAMLTree::strTag, "'~'"},
        {"<<", YAMLTree::strTag, "'<<'"},
        {"=", YAMLTree::strTag, "'='"},
        {"y", YAMLTree::strTag, "'y'"},
        {"123", YAMLTree::strTag, "'123'"},   // read as numbers
        {"-5", YAMLTree::strTag, "'-5'"},
        {"+1", YAMLTree::strTag, "'+1'"},
        {".5", YAMLTree::strTag, "'.5'"},
        {".inf", YAMLTree::strTag, "'.inf'"},
        {"-.NaN", YAMLTree::strTag, "'-.NaN'"},
        {"\u0663x", YAMLTree::strTag, "'\u0663x'"},   // any Unicode decimal digit
        {"123", YAMLTree::intTag, "123"},   // other tags bare
        {"yes", YAMLTree::boolTag, "yes"},
        {"", YAMLTree::nullTag, "null"},
        {"*/*", YAMLTree::strTag, "'*/*'"},   // leading indicator
        {"-x", YAMLTree::strTag, "'-x'"},
        {"#x", YAMLTree::strTag, "'#x'"},
        {"a: b", YAMLTree::strTag, "'a: b'"},
        {"a #b", YAMLTree::strTag, "'a #b'"},
        {"ends:", YAMLTree::strTag, "'ends:'"},
        {" lead", YAMLTree::strTag, "' lead'"},
        {"trail ", YAMLTree::strTag, "'trail '"},
        {"it's", YAMLTree::strTag, "it's"},
        {"a:b", YAMLTree::strTag, "a:b"},
        {"https://x.io/a?b=1#c", YAMLTree::strTag, "https://x.io/a?b=1#c"},
        {"tab\there", YAMLTree::strTag, "\"tab\\there\""},
        {"bell\x07\xc2\x85", YAMLTree::strTag, "\"bell\\x07\\x85\""},
        {"line\u2028sep\ufeff", YAMLTree::strTag, "\"line\\u2028sep\\uFEFF\""},
        {"two\nlines", YAMLTree::strTag, "|-\n    two\n    lines"},
        {"one\n", YAMLTree::strTag, "|\n    one"},
        {"keep\n\n", YAMLTree::strTag, "|+\n    keep\n"},
        {"a\n\nb", YAMLTree::strTag, "|-\n    a\n\n    b"},   // blank lines carry no spaces
        {" first\nline", YAMLTree::strTag, "\"\\ first\\nline\""},
        {"cr\r\nlf", YAMLTree::strTag, "\"cr\\r\\nlf\""},
    };
    for (const auto& [text, tag, expected] : rows) {
        SCOPED_TRACE(text);
        // The last argument is the indent of block lines, four spaces here. The forms on one line
        // do not depend on it.
        const std::string written = YAMLTree::scalarText(text, tag, std::nullopt, 4);
        // This picks out the " first\nline" row by the start of its expected text. In a block, the
        // leading space would be taken for indentation.
        if (expected.substr(0, 4) == "\"\\ f") {
            // A leading space of a multi-line text: double-quoted, reading back as the text.
            EXPECT_EQ(written.front(), '"');
            EXPECT_EQ(*parsed("k: " + written)["k"], scalar(text));
            continue;
        }
        EXPECT_EQ(written, expected);
        // Other tags are left out because they need not survive a round trip: "yes" written under
        // boolTag is read back as text.
        if (tag == YAMLTree::strTag)
            EXPECT_EQ(*parsed("k: " + written + "\n")["k"], scalar(text));
    }
}

TEST(YAMLTree, StyleWishes)
{
    using Style = YAMLSpan::Style;
    // The style is a wish. It gives way when it cannot hold the text: a tab forces double quotes
    // even though single ones were asked for.
    EXPECT_EQ(YAMLTree::scalarText("plain", YAMLTree::strTag, Style::single, 2), "'plain'");
    EXPECT_EQ(YAMLTree::scalarText("a\tb", YAMLTree::strTag, Style::single, 2), "\"a\\tb\"");
    EXPECT_EQ(YAMLTree::scalarText("plain", YAMLTree::strTag, Style::double_, 2), "\"plain\"");
    EXPECT_EQ(YAMLTree::scalarText("two\nlines", YAMLTree::strTag, Style::double_, 2), "\"two\\nlines\"");
    EXPECT_EQ(YAMLTree::scalarText("one line", YAMLTree::strTag, Style::literal, 2), "|-\n  one line");
    // Empty text has no line to put in a block, so it is written as ''. A wish for folded style
    // below likewise ends as plain text.
    EXPECT_EQ(YAMLTree::scalarText("", YAMLTree::strTag, Style::literal, 2), "''");
    EXPECT_EQ(YAMLTree::scalarText("x", YAMLTree::strTag, Style::folded, 2), "x");
}

TEST(YAMLTree, BlockRendering)
{
    // Keys are quoted by the same rules as values. "'q" starts with a quote, so it is wrapped in
    // quotes and its own quote doubled, giving three quotes before the "q".
    const YAMLTree tree = YAMLTree::map({
        {"$kind", scalar("http-request")},
        {"'q", scalar("v")},
        {"a: b", scalar("v")},
        {"empty", YAMLTree::map()},
        {"none", YAMLTree::list()},
        {"nothing", scalar("", YAMLTree::nullTag)},
        {"headers", YAMLTree::list({YAMLTree::map({{"key", scalar("A")}, {"value", scalar("1")}}),
                                    scalar("", YAMLTree::nullTag), YAMLTree::list({scalar("x"), scalar("z")}),
                                    YAMLTree::map(), YAMLTree::list()})},
        {"body", YAMLTree::map({{"content", scalar("{\n  \"a\": 1\n}")}})},
    });
    // A null as a map value leaves nothing behind the colon, but as a list item it is written out
    // as "null". A map or list inside an item starts on the line of its dash.
    const std::string expected = "$kind: http-request\n"
                                 "\'\'\'q\': v\n"
                                 "'a: b': v\n"
                                 "empty: {}\n"
                                 "none: []\n"
                                 "nothing:\n"
                                 "headers:\n"
                                 "  - key: A\n"
                                 "    value: '1'\n"
                                 "  - null\n"
                                 "  - - x\n"
                                 "    - z\n"
                                 "  - {}\n"
                                 "  - []\n"
                                 "body:\n"
                                 "  content: |-\n"
                                 "    {\n"
                                 "      \"a\": 1\n"
                                 "    }\n";
    EXPECT_EQ(tree.text(), expected);
    // Writing what was just read changes nothing, so loading and saving a file in this form keeps
    // it byte for byte.
    EXPECT_EQ(parsed(expected).text(), expected);   // an empty null item reads back as "null"
    // An empty map at the root gives an empty line, while one below a key gives "{}".
    EXPECT_EQ(YAMLTree::map().text(), "\n");
    EXPECT_EQ(scalar("root").text(), "root\n");
}

TEST(YAMLTree, DeepTreesFailInsteadOfOverflowing)
{
    // Each round moves the tree into a new map, so the levels already built are not copied again.
    YAMLTree deep = scalar("x");
    for (int level = 0; level < 1000; ++level)
        deep = YAMLTree::map({{"k", std::move(deep)}});
    // Both writers must stop at a depth limit and throw; unbounded recursion would end in a stack
    // overflow, which cannot be caught.
    EXPECT_THROW((void)deep.text(), YAMLTree::Unsupported);
    EXPECT_THROW((void)deep.valueText(0), YAMLTree::Unsupported);
}
