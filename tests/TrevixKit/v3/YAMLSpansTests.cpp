/*
 * Checks the byte ranges that YAMLSpans finds in a YAML text: the kind, style, indent, start and
 * end of a node, and the reason and offset of a Failure. The tests parse through rootOf, walk down
 * with span(), members or items, and cut the source with textAt, so an expectation compares exact
 * source bytes, quotes and block headers included. Offsets belong to the string that was parsed,
 * which is why each test keeps that string next to its root.
 */
#include <TrevixKit/v3/YAMLSpans.h>

#include <gtest/gtest.h>

#include <string>

using TrevixKit::YAMLPath;
using TrevixKit::YAMLSpan;
using TrevixKit::YAMLSpans;
using TrevixKit::YAMLStep;

namespace {

// Uses EXPECT_TRUE since gtest's ASSERT macros need a function that returns void. A text without a
// root is recorded as a failure, and the default span lets the caller go on without dereferencing
// an empty result.
YAMLSpan rootOf(const std::string& text)
{
    auto root = YAMLSpans(text).root();
    EXPECT_TRUE(root) << text;
    return root ? *root : YAMLSpan();
}

// The end is exclusive. In "a: x\n  y\n" the value runs from 3 to 8, which gives the five bytes
// "x\n  y".
std::string textAt(const std::string& text, const YAMLSpan& span)
{
    return text.substr(span.start, span.end - span.start);
}

YAMLStep key(std::string name)
{
    return YAMLStep::key(std::move(name));
}

YAMLStep index(int i)
{
    return YAMLStep::index(i);
}

} // namespace

TEST(YAMLSpans, PathsPrintAsLists)
{
    // A list index prints in brackets of its own, so it can be told from a key inside the printed
    // path.
    EXPECT_EQ(describe(YAMLPath {key("body"), key("content"), index(0)}), "[body, content, [0]]");
    EXPECT_EQ(describe(YAMLPath {}), "[]");
    EXPECT_EQ(YAMLSpans::Failure(7, "unclosed quote").description(), "unclosed quote at byte 7");
}

TEST(YAMLSpans, NoRoot)
{
    EXPECT_FALSE(YAMLSpans("").root());
    EXPECT_FALSE(YAMLSpans("# a\n\n   # b\n").root());
    EXPECT_FALSE(YAMLSpans("---\n# nothing\n").root());
}

TEST(YAMLSpans, MapsListsAndScalars)
{
    const std::string text = "---\n"
                             "$kind: http-request   # kind\n"
                             "name: 'It''s'\n"
                             "url: \"https://x\"\n"
                             "headers:\n"
                             "- key: A\n"
                             "  value: 1\n"
                             "-   plain #1\n"
                             "-\n"
                             "body:\n"
                             "  content: |\n"
                             "    line one\n"
                             "\n"
                             "    line two\n"
                             "  flow: [a, {b: ']'}]\n"
                             "empty:\n"
                             "last: a#b\n";
    const YAMLSpan root = rootOf(text);
    ASSERT_EQ(root.kind, YAMLSpan::Kind::map);
    EXPECT_EQ(root.indent, 0);
    ASSERT_EQ(root.members.size(), 7u);
    EXPECT_EQ(root.members[0].key, "$kind");
    // The span stops before the spaces that lead up to the comment.
    EXPECT_EQ(textAt(text, root.members[0].value), "http-request");
    EXPECT_EQ(root.members[1].value.style, YAMLSpan::Style::single);
    // A value's span is raw source: the outer quotes and the doubled quote inside are still there.
    // Keys, in contrast, are stored decoded.
    EXPECT_EQ(textAt(text, root.members[1].value), "'It''s'");
    EXPECT_EQ(root.members[2].value.style, YAMLSpan::Style::double_);

    const YAMLSpan& headers = root.members[3].value;
    ASSERT_EQ(headers.kind, YAMLSpan::Kind::list);
    EXPECT_EQ(headers.indent, 0);   // a list at the level of its key
    ASSERT_EQ(headers.items.size(), 3u);
    EXPECT_EQ(headers.items[0].value.kind, YAMLSpan::Kind::map);
    // The indent of a map inside an item is the column of its first key behind "- ", so 2 here,
    // although the dash stands in column 0.
    EXPECT_EQ(headers.items[0].value.indent, 2);
    EXPECT_EQ(headers.items[0].value.members.size(), 2u);
    // The extra spaces behind the dash are skipped, and " #1" is a comment because a space comes
    // before the "#". Compare "a#b" below, where the "#" is part of the value.
    EXPECT_EQ(textAt(text, headers.items[1].value), "plain");
    EXPECT_EQ(headers.items[2].value.style, YAMLSpan::Style::empty);
    // An item without a value still has a position, directly behind its dash.
    EXPECT_EQ(headers.items[2].value.start, headers.items[2].dash + 1);

    const YAMLSpan* content = root.span({key("body"), key("content")});
    ASSERT_TRUE(content);
    EXPECT_EQ(content->style, YAMLSpan::Style::literal);
    // A block scalar's span starts at its header and ends with the last content line, without that
    // line's break. The blank line between the two content lines is inside it.
    EXPECT_EQ(textAt(text, *content), "|\n    line one\n\n    line two");
    const YAMLSpan* flow = root.span({key("body"), key("flow")});
    ASSERT_TRUE(flow);
    // The "]" in quotes does not close the list, so the scan has to follow quoting inside flow
    // collections.
    EXPECT_EQ(textAt(text, *flow), "[a, {b: ']'}]");
    EXPECT_EQ(root.span({key("empty")})->style, YAMLSpan::Style::empty);
    EXPECT_EQ(textAt(text, *root.span({key("last")})), "a#b");
    // The list has the items 0 to 2. An index past the end, a negative index and a step into a
    // scalar all give null rather than throw.
    EXPECT_EQ(root.span({key("headers"), index(3)}), nullptr);
    EXPECT_EQ(root.span({key("headers"), index(-1)}), nullptr);
    EXPECT_EQ(root.span({key("name"), key("x")}), nullptr);
    // The empty path gives the very node it was asked on, not a copy, so the addresses are
    // compared.
    EXPECT_EQ(root.span({}), &root);
}

TEST(YAMLSpans, KeysAndContinuations)
{
    const std::string text = "'a''b': 1\n"
                             "\"c\\td\": 2\n"
                             "a:b: 3\n"
                             "multi: first\n"
                             "  second   \n"
                             "after: # comment\n"
                             "  value\n"
                             "dup: 1\n"
                             "dup: 2\n";
    const YAMLSpan root = rootOf(text);
    // Both "dup" members count; a repeated key is neither merged nor refused.
    ASSERT_EQ(root.members.size(), 7u);
    EXPECT_EQ(root.members[0].key, "a'b");
    EXPECT_EQ(root.members[1].key, "c\td");
    // A colon with no space behind it belongs to the key; the second colon ends it.
    EXPECT_EQ(root.members[2].key, "a:b");
    // A plain value that goes on over two lines keeps the break and the indentation between them,
    // but loses the spaces at its end.
    EXPECT_EQ(textAt(text, root.members[3].value), "first\n  second");
    // With nothing but a comment behind the key, the value is looked for on the next deeper line.
    EXPECT_EQ(textAt(text, root.members[4].value), "value");
    EXPECT_EQ(textAt(text, *root.span({key("dup")})), "2");   // the later member
}

TEST(YAMLSpans, BlockScalarExtents)
{
    const std::string keep = "a: |+\n  x\n\n  \nb: 1\n";
    const YAMLSpan keepRoot = rootOf(keep);
    // With "+" the blank lines at the end belong to the value, down to the two spaces on the last
    // of them. With "-" in the next case the span ends right behind "x".
    EXPECT_EQ(textAt(keep, keepRoot.members[0].value), "|+\n  x\n\n  ");
    const std::string strip = "a: >-\n  x\n\nb: 1\n";
    EXPECT_EQ(textAt(strip, rootOf(strip).members[0].value), ">-\n  x");
    const std::string emptyBlock = "a: |\nb: 1\n";
    // "b" stands at the level of "a" and so is not content. The block is empty and its span is the
    // header alone.
    EXPECT_EQ(textAt(emptyBlock, rootOf(emptyBlock).members[0].value), "|");
    const std::string explicitIndent = "a: |2\n   x\n  y\nb: 1\n";
    // The "2" sets the content indent. Taken from the first line it would be 3, and "  y" with its
    // two spaces would fall out of the block.
    EXPECT_EQ(textAt(explicitIndent, rootOf(explicitIndent).members[0].value), "|2\n   x\n  y");
}

TEST(YAMLSpans, DocumentMarkerOnlyOnTheFirstLine)
{
    // After a comment line "---" is content: a plain root scalar that swallows the map.
    const std::string text = "# c\n---\na: 1\n";
    const YAMLSpan root = rootOf(text);
    EXPECT_EQ(root.kind, YAMLSpan::Kind::scalar);
    // A scalar at the root has the indent -1, whereas a root map that starts in the first column
    // has 0.
    EXPECT_EQ(root.indent, -1);
    EXPECT_EQ(textAt(text, root), "---\na: 1");
}

TEST(YAMLSpans, Failures)
{
    struct Row {
        std::string text;
        std::string reason;
        std::size_t offset;
    };
    // Offsets count bytes from the start of the text. An unclosed quote or bracket is reported
    // where it opens, and a misplaced line at its first character behind the spaces: in "a: 'x'\n
    // b: 1\n" the "b" is byte 9.
    const Row rows[] = {
        {"a: &x 1\n", "anchor, alias or tag", 3},
        {"a: !!str 1\n", "anchor, alias or tag", 3},
        {"a:\n  - *x\n", "anchor, alias or tag", 7},
        {"a: 'open\n", "unclosed quote", 3},
        {"a: [1, 2\n", "unclosed flow collection", 3},
        {"a: 'x'\n  b: 1\n", "unexpected indent", 9},
        {"a: [1]\n  b\n", "unexpected indent", 9},
        {"- 'x'\n  y\n", "unexpected indent in a list", 8},
        {"a: 1\nplain\n", "expected a key", 5},
        {"a: 1\n- x\n", "content after the root value", 5},
    };
    for (const auto& [text, reason, offset] : rows) {
        SCOPED_TRACE(text);
        // Another exception type is not caught here, so it fails the test instead of passing for a
        // Failure.
        try {
            (void)YAMLSpans(text).root();
            ADD_FAILURE() << "no failure";
        } catch (const YAMLSpans::Failure& failure) {
            EXPECT_EQ(failure.reason(), reason);
            EXPECT_EQ(failure.offset(), offset);
        }
    }
    // After a plain value a deeper line continues it instead.
    const std::string plain = "a: x\n  y\n";
    // The quoted and flow values in the rows end at their closing character, which makes a deeper
    // line an error there. A plain value has no such end.
    EXPECT_EQ(textAt(plain, rootOf(plain).members[0].value), "x\n  y");
}

TEST(YAMLSpans, DeepNestingFailsWithAnOffset)
{
    std::string text;
    for (int level = 0; level < 300; ++level)
        text += std::string(std::size_t(level) * 2, ' ') + "k:\n";
    try {
        (void)YAMLSpans(text).root();
        ADD_FAILURE() << "no failure";
    } catch (const YAMLSpans::Failure& failure) {
        EXPECT_EQ(failure.reason(), "nesting too deep");
    }
    std::string list;
    // Here 3000 lists nest on a single line, so the depth limit has to count compact nesting too
    // and not just growing indentation.
    for (int i = 0; i < 3000; ++i)
        list += "- ";
    list += "x\n";
    EXPECT_THROW((void)YAMLSpans(list).root(), YAMLSpans::Failure);
}
