/*
 * Tests the path from YAML text to a tree of nodes: scalar typing by itself first, then
 * composition, then the ways composition fails. A composed document is read through node handles,
 * which its accessors turn into kind, style, type, tags, text and children. Errors are caught by a
 * shared helper and compared by kind, wording and position. Some inputs are deliberately huge or
 * deeply nested, to show that node count, message length and depth stay bounded.
 */
#include <platform/Translate.h>
#include <platform/YAMLDocument.h>

#include <gtest/gtest.h>

using namespace KelvorPlatform;

namespace {

// Turns the expected exception into a value, so tests can check its parts one by one. If nothing
// is thrown, the test is marked as failed and a placeholder error is returned so that the caller
// can still carry on.
YAMLError composeError(std::string_view text, const YAMLComposeOptions& options = {})
{
    try {
        (void)YAMLDocument::compose(text, options);
    } catch (const YAMLError& error) {
        return error;
    }
    ADD_FAILURE() << "no error for: " << text;
    return YAMLError(YAMLError::Kind::other, "");
}

} // namespace

TEST(YAMLScalarResolver, TypesPlainScalars)
{
    using T = YAMLScalarType;
    // Words count in three spellings, lower case, capitalised and upper case, so "Null" is null
    // but "nULL" is text. Leading zeros do not mean octal: "007" is an integer. A trailing space
    // is not trimmed, which makes "1 " a string.
    struct Row { const char* text; T type; };
    const Row rows[] = {
        {"", T::null}, {"~", T::null}, {"null", T::null}, {"Null", T::null}, {"NULL", T::null},
        {"nULL", T::string},
        {"true", T::boolean}, {"True", T::boolean}, {"FALSE", T::boolean},
        {"yes", T::string}, {"no", T::string}, {"on", T::string}, {"off", T::string}, {"tRUE", T::string},
        {"0", T::integer}, {"007", T::integer}, {"-12", T::integer}, {"+3", T::integer},
        {"1e+15", T::floating},     // a writer's exponent form stays a float
        {"1e5", T::floating}, {"1.", T::floating}, {".5", T::floating}, {"-.5E-3", T::floating}, {"1.e5", T::floating},
        {".", T::string}, {"1e", T::string}, {"e5", T::string}, {"+", T::string}, {"1.2.3", T::string},
        {"0x1F", T::string}, {"0o17", T::string}, {"1_000", T::string},
        {".inf", T::string}, {".nan", T::string}, {"2024-01-02", T::string}, {"1 ", T::string},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(resolvePlainScalar(row.text), row.type);
    }
}

TEST(YAMLComposer, BuildsTreeWithPositionsAndStyles)
{
    using Kind = YAMLDocument::Kind;
    using Style = YAMLDocument::Style;
    const auto document = YAMLDocument::compose("a: 1\nb:\n  - 'x'\n  - !!int 7\n  - |\n    text\nc: [y, \"2\"]\n");
    ASSERT_TRUE(document.hasRoot());
    const auto root = document.root();
    ASSERT_EQ(document.node(root).kind, Kind::mapping);
    const auto pairs = document.pairs(root);
    // Keys and values alternate in one flat list: three entries give six handles, with the value
    // of entry i at 2i + 1. So pairs[3] is the list under b and pairs[5] the one under c.
    ASSERT_EQ(pairs.size(), 6u);
    EXPECT_EQ(document.text(pairs[0]), "a");
    const auto& one = document.node(pairs[1]);
    EXPECT_EQ(one.type, YAMLScalarType::integer);
    // The resolved tag is filled in from the scalar's type even when the source has none, while
    // the explicit tag stays empty unless written, as it is for the !!int item below.
    EXPECT_EQ(document.resolvedTag(pairs[1]), "tag:yaml.org,2002:int");
    EXPECT_EQ(document.explicitTag(pairs[1]), "");
    // Lines and columns count from 1: in "a: 1" the value is the fourth character.
    EXPECT_EQ(one.line, 1u);
    EXPECT_EQ(one.column, 4u);

    const auto list = document.items(pairs[3]);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(document.node(list[0]).style, Style::singleQuoted);
    EXPECT_EQ(document.node(list[0]).type, YAMLScalarType::string);
    EXPECT_EQ(document.explicitTag(list[1]), "tag:yaml.org,2002:int");
    EXPECT_EQ(document.node(list[1]).type, YAMLScalarType::integer);
    EXPECT_EQ(document.node(list[2]).style, Style::literal);
    EXPECT_EQ(document.text(list[2]), "text\n");
    EXPECT_EQ(document.node(list[2]).line, 5u);

    const auto flow = pairs[5];
    EXPECT_EQ(document.node(flow).style, Style::flow);
    EXPECT_EQ(document.node(document.items(flow)[1]).type, YAMLScalarType::string);   // a quoted number is a string
    EXPECT_TRUE(document.items(root).empty());   // a mapping has no items
}

TEST(YAMLComposer, EmptyStreamsHaveNoDocument)
{
    EXPECT_FALSE(YAMLDocument::compose("").hasRoot());
    EXPECT_FALSE(YAMLDocument::compose("# only a comment\n\n").hasRoot());
    // The marker alone opens a document, whose root is then an empty scalar and so null; without
    // it there is no root at all.
    const auto empty = YAMLDocument::compose("---\n");
    ASSERT_TRUE(empty.hasRoot());
    EXPECT_EQ(empty.node(empty.root()).type, YAMLScalarType::null);
}

TEST(YAMLComposer, AliasesShareTheAnchoredNode)
{
    const auto document = YAMLDocument::compose("base: &b {x: 1}\none: *b\ntwo: *b\nplain: {x: 1}\n");
    const auto pairs = document.pairs(document.root());
    // Equal handles mean the very same node, not an equal copy. The mapping under "plain" has the
    // same contents but was written out separately, so it is a node of its own and not marked as
    // aliased.
    EXPECT_EQ(pairs[3], pairs[1]);
    EXPECT_EQ(pairs[5], pairs[1]);
    EXPECT_TRUE(document.node(pairs[1]).aliased);
    EXPECT_FALSE(document.node(pairs[7]).aliased);

    // A billion-laughs document stays small: every level is one node shared ten times.
    std::string laughs = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
    // Each level names the one before it ten times, so full expansion would give 10^30 scalars.
    // Shared, it takes one root, 30 keys, 30 lists and the ten x's, 71 nodes in all. One extra
    // node per alias would add 290 and break the limit of 200.
    for (int i = 1; i < 30; ++i) {
        laughs += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
        for (int k = 0; k < 10; ++k)
            laughs += (k ? ", *a" : "*a") + std::to_string(i - 1);
        laughs += "]\n";
    }
    const auto big = YAMLDocument::compose(laughs);
    EXPECT_EQ(big.pairs(big.root()).size(), 60u);
    EXPECT_LT(big.nodeCount(), 200u);
}

TEST(YAMLComposer, Failures)
{
    struct Row {
        std::string text;
        YAMLError::Kind kind;
        std::string message;
        std::int64_t line, column;
    };
    const Row rows[] = {
        {"a: *nope\n", YAMLError::Kind::syntax, "found undefined alias", 1, 4},
        {"a: &s [1, *s]\n", YAMLError::Kind::syntax, "found undefined alias", 1, 11},   // no node contains itself
        {"a: 1\n---\nb: 2\n", YAMLError::Kind::syntax, "but found another document", 2, 1},
        {"a: b: c\n", YAMLError::Kind::syntax, "mapping values are not allowed in this context", 1, 5},
        {"a: [1, 2\n", YAMLError::Kind::syntax, "did not find expected ',' or ']'", 2, 1},
        {"\t- x\n", YAMLError::Kind::syntax, "found character that cannot start any token", 1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto error = composeError(row.text);
        EXPECT_EQ(error.kind(), row.kind);
        EXPECT_EQ(error.message(), row.message);
        EXPECT_EQ(error.line(), row.line);
        EXPECT_EQ(error.column(), row.column);
    }
}

// The reader's words reach a person: libyaml's and the position's go through the catalogue.
TEST(YAMLComposer, FailuresAreInTheLanguageShown)
{
    setTranslator([](std::string_view english) {
        if (english == "did not find expected node content")
            return std::string("nodo atteso non trovato");
        // The position pattern is looked up with its placeholders still in it, and the numbers and
        // message are put in afterwards, so a translation may reorder them.
        if (english == "line %1, column %2: %3")
            return std::string("riga %1, colonna %2: %3");
        return std::string(english);
    });
    const auto error = composeError("openapi: 3.1.0\npaths:\n  /pets: [\n");
    // Taken while the translator is set, since the position wording may be looked up only when the
    // description is built.
    const std::string description = error.description();
    // The translator outlives this test unless reset, and other tests compare English wording. The
    // message checked next is still Italian, so it was translated when the error was made.
    setTranslator(nullptr);
    EXPECT_EQ(error.message(), "nodo atteso non trovato");
    EXPECT_EQ(description, "riga 4, colonna 1: nodo atteso non trovato");
}

TEST(YAMLComposer, RepeatedKeysQuoteOneLine)
{
    // Small mappings are scanned, larger ones indexed: both must find the repeat.
    for (int before : {1, 12}) {
        // The long first and last lines would swell the message if more than the offending line
        // were quoted; the exact comparison below rules that out.
        std::string text = "head: " + std::string(5000, 'h') + "\n";
        for (int i = 0; i < before; ++i)
            text += "k" + std::to_string(i) + ": v\n";
        text += "k0: again\ntail: " + std::string(5000, 't') + "\n";
        SCOPED_TRACE(before);
        const auto error = composeError(text);
        EXPECT_EQ(error.kind(), YAMLError::Kind::duplicateKey);
        const std::int64_t line = before + 2;
        EXPECT_EQ(error.line(), line);
        EXPECT_EQ(error.column(), 1);
        EXPECT_EQ(error.message(), "Parser: expected all keys to be unique but found the following duplicated key(s): 'k0'.\n"
                                   "Context:\nk0: again in line " + std::to_string(line) + ", column 1\n");
    }
    // A long source line is cut; the whole document is never quoted.
    const auto error = composeError("a: 1\na: " + std::string(100000, 'x') + "\n");
    EXPECT_LT(error.message().size(), 400u);

    // Keys differ when their tags do: a plain 1 is an integer, a quoted '1' a string.
    const auto document = YAMLDocument::compose("1: a\n'1': b\n");
    EXPECT_EQ(document.pairs(document.root()).size(), 4u);
    // An explicit !!int gives the first key the same tag that the plain 1 resolves to, so here the
    // two do clash.
    EXPECT_EQ(composeError("!!int 1: a\n1: b\n").kind(), YAMLError::Kind::duplicateKey);
    YAMLComposeOptions lenient;
    lenient.rejectDuplicateKeys = false;
    // With the check off both entries are kept, in source order, and neither replaces the other.
    const auto repeated = YAMLDocument::compose("a: 1\na: 2\n", lenient);
    EXPECT_EQ(repeated.pairs(repeated.root()).size(), 4u);
}

TEST(YAMLComposer, LimitsDepthAndSize)
{
    YAMLComposeOptions options;
    options.maxDepth = 4;
    EXPECT_NO_THROW((void)YAMLDocument::compose("[[[x]]]", options));   // the scalar stands at depth 3
    // The root is depth 0, so a limit of 4 admits depths 0 to 3. Here the scalar stands at depth
    // 4, and the error points at it: four brackets, then column 5.
    auto error = composeError("[[[[x]]]]", options);
    EXPECT_EQ(error.kind(), YAMLError::Kind::tooDeep);
    EXPECT_EQ(error.message(), "nesting deeper than 4 levels");
    EXPECT_EQ(error.column(), 5);

    // Far past the default limit: refused, not a stack overflow.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_EQ(composeError(deep).kind(), YAMLError::Kind::tooDeep);

    // Back to the defaults, so that only the size limit can cause the next refusal: the text is 14
    // bytes against a limit of 10.
    options = {};
    options.maxBytes = 10;
    EXPECT_EQ(composeError("a: 12345678901", options).kind(), YAMLError::Kind::tooLarge);
}
