/*
 * Exercises a parser that keeps the source bytes and offers a tree of nodes over them, each node
 * giving its kind, byte range, raw text and decoded value. With default options it is lenient
 * about content: odd number literals, raw control bytes and broken Unicode still parse, while
 * faults of structure throw a ParseError with an offset. Options turn on the stricter checks,
 * borrow the caller's bytes instead of copying them, or count scalars as a nesting level. Further
 * tests cover comparison by value, quoting, detection of layout, and how long nodes and copies
 * stay usable.
 */
#include <json/JSONSource.h>

#include <gtest/gtest.h>

using KelvorJSON::JSONSource;
using Kind = JSONSource::Kind;

namespace {

// Parses with default options and returns where the parser gave up, so that callers can compare a
// single number.
std::size_t failureOffset(std::string_view text)
{
    try {
        (void)JSONSource::parse(text);
    } catch (const JSONSource::ParseError& error) {
        return error.offset();
    }
    // ADD_FAILURE is used because FAIL returns from the function without a value, which does not
    // compile in one that returns an offset.
    ADD_FAILURE() << "accepted: " << text;
    // Callers compare this with small offsets, so accepted text fails their check as well.
    return std::string_view::npos;
}

} // namespace

TEST(JSONSource, RefusesWithTheOffsetOfTheFault)
{
    struct Row {
        std::string text;
        // Zero-based and counted in bytes, so a byte-order mark takes up three.
        std::size_t offset;
        const char* why;
    };
    const Row rows[] = {
        {"", 0, "empty input"},
        {"\xEF\xBB\xBF \n\t", 6, "only a byte-order mark and whitespace"},
        {"[1,2,]", 5, "trailing comma in an array: at the bracket"},
        {"{\"a\":1,}", 7, "trailing comma in an object: at the brace"},
        {"}", 0, "a closing brace cannot start a value"},
        {"[1 2]", 3, "neither comma nor bracket"},
        {"[1", 2, "array cut short"},
        {"{\"a\":1", 6, "object cut short"},
        {"{a:1}", 1, "key without quotation mark"},
        {"{\"a\" 1}", 5, "no colon"},
        {"{\"a\"", 4, "no colon at the end"},
        {"trux", 3, "literal differs"},
        {"nul", 3, "literal cut short"},
        {"truex", 4, "a letter glued to a top-level literal is trailing text"},
        {"\"abc", 4, "unterminated string"},
        {"\"ab\\", 4, "backslash as the last byte"},
        {"\"a\\qb\"", 4, "unknown escape: just past the letter"},
        {"\"\\u12x4\"", 3, "bad hex digits: the first of the four"},
        {"\"\\ud83d\\u12\"", 9, "bad second escape of a pair"},
        {"{} x", 3, "text after the value"},
        {"/", 0, "a slash cannot start a number"},
        {"{\"a\":1 /", 7, "comment after a member"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(failureOffset(row.text), row.offset);
    }
}

TEST(JSONSource, KeepsRangesLiteralsAndDuplicates)
{
    // Mixes uneven spacing, a repeated key and the literal +01, which is not standard JSON, to
    // show that the tree keeps what was written.
    const std::string text = "  {\"a\": 1.50, \"b\" :[true,false ,null], \"a\":\"x\\u00e9\", \"n\": +01}  ";
    const JSONSource source = JSONSource::parse(text);
    EXPECT_EQ(source.bytes(), text);
    const auto root = source.root();
    EXPECT_EQ(root.kind(), Kind::object);
    // Ranges are half-open, and the root's leaves out the two spaces on either side of it.
    EXPECT_EQ(root.range(), (JSONSource::Range{2, text.size() - 2}));
    // Both members named "a" are counted, since duplicates stay in the tree. This has to be an
    // ASSERT because the calls to memberAt below rely on the count.
    ASSERT_EQ(root.size(), 4u);
    EXPECT_EQ(root.memberAt(0).key(), "a");
    // A member starts at the opening quotation mark of its key, here byte 3, after two spaces and
    // the brace.
    EXPECT_EQ(root.memberAt(0).start, 3u);
    EXPECT_EQ(root.memberAt(0).value.number(), "1.50");
    // The key takes bytes 3 to 5, the colon 6 and the space 7, so the four characters of 1.50 fill
    // 8 to 11 and the range ends at 12.
    EXPECT_EQ(root.memberAt(0).value.range(), (JSONSource::Range{8, 12}));
    const auto array = root.memberAt(1).value;
    EXPECT_EQ(array.rawText(), "[true,false ,null]");
    EXPECT_EQ(array.element(0).kind(), Kind::boolean);
    EXPECT_TRUE(array.element(0).boolean());
    EXPECT_FALSE(array.element(1).boolean());
    EXPECT_EQ(array.element(2).kind(), Kind::null);
    EXPECT_EQ(array.element(1).range(), (JSONSource::Range{25, 30}));
    // The last member with a key wins the lookup.
    ASSERT_TRUE(root.member("a"));
    EXPECT_EQ(root.member("a")->string(), "x\u00e9");
    // The raw text keeps the quotation marks and the escape that string() decodes.
    EXPECT_EQ(root.member("a")->rawText(), "\"x\\u00e9\"");
    EXPECT_EQ(root.member("n")->number(), "+01");
    EXPECT_FALSE(root.member("z"));
    // Asking an array for a member gives an empty result, not an exception.
    EXPECT_FALSE(array.member("a"));
}

TEST(JSONSource, DecodesStrings)
{
    struct Row {
        std::string literal;
        std::string decoded;
        const char* why;
    };
    const Row rows[] = {
        {R"("\ud83d\ude00")", "\U0001F600", "surrogate pair"},
        {R"("\ud83d")", "\uFFFD", "lone high surrogate"},
        {R"("\ude00x")", "\uFFFDx", "lone low surrogate"},
        {R"("\ud83d\u0041")", "\uFFFDA", "high surrogate then a letter"},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t", "short escapes"},
        {"\"a\tb\nc\"", "a\tb\nc", "raw control bytes are accepted"},
        {"\"a\xFF" "b\"", "a\uFFFDb", "invalid UTF-8 is repaired"},
        {"\"0123456789abcdef\\n0123456789\xC3\xA9\"", "0123456789abcdef\n0123456789\u00e9", "long runs"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(JSONSource::parse(row.literal).root().string(), row.decoded);
    }
    // Keys decode the same way.
    EXPECT_TRUE(JSONSource::parse(R"({"caf\u00e9":1})").root().member("cafe\u0301"));
}

TEST(JSONSource, RefusesBrokenTextWhenAsked)
{
    // By default broken UTF-8 and lone surrogates are repaired to U+FFFD, as DecodesStrings shows.
    // These options turn the same input into errors.
    JSONSource::Options options;
    options.strict = true;
    options.refuseInvalidUTF8 = true;
    options.refuseLoneSurrogates = true;
    // Without this option 1e400 parses and compares as infinity, which SameValue relies on.
    options.refuseNumbersOutOfRange = true;
    using ErrorKind = JSONSource::ParseError::Kind;
    struct Row {
        std::string text;
        ErrorKind kind;
        std::size_t offset;
        const char* why;
    };
    const Row rows[] = {
        {"\"ab\xFF\"", ErrorKind::invalidUTF8, 3, "a byte no sequence starts with"},
        {"[\"0123456789\xC3\xA9\xED\xA0\x80\"]", ErrorKind::invalidUTF8, 14, "an encoded surrogate, past a long run"},
        {"{\"k\xC3\":1}", ErrorKind::invalidUTF8, 3, "a sequence cut short in a key"},
        {R"("\ud83d")", ErrorKind::loneSurrogate, 1, "high surrogate at the end: at its backslash"},
        {R"("\ud83dx")", ErrorKind::loneSurrogate, 1, "high surrogate before a letter"},
        {R"("\ud83d\u0041")", ErrorKind::loneSurrogate, 1, "high surrogate then another escape: still the first"},
        {R"("ab\ude00")", ErrorKind::loneSurrogate, 3, "low surrogate alone"},
        {R"("\\ud83d\ude00")", ErrorKind::loneSurrogate, 8, "an escaped backslash before lookalike text"},
        {"[1e308, 1e309]", ErrorKind::numberOutOfRange, 8, "past the largest double"},
        {"-0.00001e314", ErrorKind::numberOutOfRange, 0, "a fraction with a large exponent"},
        {"1" + std::string(309, '0'), ErrorKind::numberOutOfRange, 0, "many digits, no exponent"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        try {
            (void)JSONSource::parse(row.text, options);
            ADD_FAILURE() << "accepted";
        } catch (const JSONSource::ParseError& error) {
            EXPECT_EQ(error.kind(), row.kind);
            EXPECT_EQ(error.offset(), row.offset);
        }
    }
    // Well-formed text still reads, pairs and all.
    EXPECT_EQ(JSONSource::parse(R"(["\ud83d\ude00", "caf\u00e9"])", options).root().element(0).string(), "\U0001F600");
    EXPECT_EQ(JSONSource::parse("\"\xC3\xA9\"", options).root().string(), "\u00e9");
    // Numbers too small to tell from zero, and long ones that fit, still read.
    for (const std::string& number : {std::string("1e-400"), std::string("0e99999"), "1" + std::string(308, '0'), std::string("1.7976931348623157e308")})
        EXPECT_EQ(JSONSource::parse(number, options).root().number(), number);
}

TEST(JSONSource, SameValue)
{
    struct Row {
        std::string a, b;
        bool same;
        const char* why;
    };
    // Literals such as "-" that give no number are equal only when spelled alike. Member counts
    // alone can't settle whether objects match: `{"a":1,"a":2}` has two members and still equals
    // `{"a":2}`, because the last value for a key is the one that counts.
    const Row rows[] = {
        {"1.50", "1.5", true, "numbers as doubles"},
        {"1", "1e0", true, "exponent form"},
        {"+1", "1", true, "a leading plus reads"},
        {"1e400", "2e400", true, "both overflow to infinity"},
        {"-", "-", true, "equal literals that are not numbers"},
        {"-", "+", false, "unequal literals that are not numbers"},
        {"1..2", "1.2", false, "a literal that does not read"},
        {"1", "\"1\"", false, "number and string"},
        {R"({"a":1,"b":[1,2]})", R"({ "b" : [1, 2.0], "a" : 1 })", true, "member order and spacing"},
        {R"({"a":1,"a":2})", R"({"a":2})", true, "a later duplicate replaces an earlier one"},
        {R"({"a":1,"a":2})", R"({"a":1})", false, "the earlier duplicate does not count"},
        {R"({"a":1})", R"({"a":1,"b":1})", false, "extra member"},
        {"[1,2]", "[2,1]", false, "element order"},
        {"[]", "{}", false, "kinds differ"},
        {R"("caf\u00e9")", "\"cafe\u0301\"", true, "canonically equivalent strings"},
        {"true", "true", true, "booleans"},
        {"true", "false", false, "booleans differ"},
        {"null", " null", true, "null"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const auto a = JSONSource::parse(row.a);
        const auto b = JSONSource::parse(row.b);
        EXPECT_EQ(a.root().sameValue(b.root()), row.same);
        // Compared the other way round too, since an extra member or a duplicate may sit on either
        // side.
        EXPECT_EQ(b.root().sameValue(a.root()), row.same);
    }
    // Large objects compare through an index.
    std::string big = "{", reversed = "}";
    for (int i = 0; i < 40; ++i) {
        big += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
        // Builds the text back to front by putting each member before the earlier ones. The last
        // step, i = 39, supplies the opening brace instead of a comma, giving k39 first and k0
        // last. The added ".0" makes equality depend on numeric value, not spelling.
        reversed = (i < 39 ? ",\"k" : "{\"k") + std::to_string(i) + "\":" + std::to_string(i) + ".0" + reversed;
    }
    big += "}";
    EXPECT_TRUE(JSONSource::parse(big).root().sameValue(JSONSource::parse(reversed).root()));
}

TEST(JSONSource, Quote)
{
    EXPECT_EQ(JSONSource::quote("\t\"\x1b\u00e9/\\\b\f\n\r\x7f"), "\"\\t\\\"\\u001b\u00e9/\\\\\\b\\f\\n\\r\x7f\"");
    EXPECT_EQ(JSONSource::quote(""), "\"\"");
}

TEST(JSONSource, DetectsStyle)
{
    struct Row {
        std::string text;
        JSONSource::Style style;
        const char* why;
    };
    // The colon is taken from the first key with the whitespace around it, and falls back to ": "
    // when there is no key. A root spread over lines but without indentation gets a tab. An
    // indentation run that starts with a tab counts as one tab, however long; one that starts with
    // a space becomes that many spaces, so a space and a tab give two spaces.
    const Row rows[] = {
        {R"({"a":1,"b":2})", {"", "", ":"}, "one line, bare colon"},
        {"{\r\n    \"a\" : 1\r\n}", {"    ", "\r\n", " : "}, "CRLF with four spaces"},
        {"[\n1,\n2\n]", {"\t", "\n", ": "}, "lines without indentation"},
        {"{\n\t\t\"a\":\n 1}", {"\t", "\n", ":\n "}, "a run starting with a tab; colon and line break"},
        {"{\n \t\"a\": 1}", {"  ", "\n", ": "}, "tabs after spaces count as spaces"},
        {"\n\n  [1]", {"", "", ": "}, "line feeds outside the root do not count"},
        {"\n[1,\n2]", {"\t", "\n", ": "}, "the first line feed may lie before the root"},
        {"{\"a\\\"b\" :1,\n  \"c\":2}", {"  ", "\n", " :"}, "an escaped quotation mark inside the key"},
        {"[\n]", {"\t", "\n", ": "}, "the line feed is followed by the bracket"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const auto style = JSONSource::Style::detect(JSONSource::parse(row.text));
        // The parts are compared one by one so that a failure shows which of them differs.
        EXPECT_EQ(style.indent, row.style.indent);
        EXPECT_EQ(style.newline, row.style.newline);
        EXPECT_EQ(style.colon, row.style.colon);
    }
}

TEST(JSONSource, DeepNestingFailsCleanly)
{
    const std::size_t limit = JSONSource::maxDepth;
    EXPECT_NO_THROW((void)JSONSource::parse(std::string(limit, '[') + std::string(limit, ']')));
    EXPECT_EQ(failureOffset(std::string(200000, '[')), limit);
    std::string objects;
    for (int i = 0; i < 1000; ++i)
        objects += "{\"a\":";
    // Each `{"a":` is five bytes long, so the first object past the limit opens at limit * 5. The
    // 1000 repetitions must reach beyond maxDepth for this to hold.
    EXPECT_EQ(failureOffset(objects), limit * 5);

    // Strict, a scalar inside the deepest container may stand unless scalars count as a level.
    JSONSource::Options options;
    options.strict = true;
    const std::string scalarAtLimit = std::string(limit, '[') + "1" + std::string(limit, ']');
    EXPECT_NO_THROW((void)JSONSource::parse(scalarAtLimit, options));
    // Now the 1 is a level of its own, one more than the limit. It follows `limit` brackets, so
    // the error is placed at offset `limit`.
    options.scalarsCountTowardDepth = true;
    try {
        (void)JSONSource::parse(scalarAtLimit, options);
        ADD_FAILURE() << "accepted";
    } catch (const JSONSource::ParseError& error) {
        EXPECT_EQ(error.kind(), JSONSource::ParseError::Kind::tooDeep);
        EXPECT_EQ(error.offset(), limit);
    }
}

TEST(JSONSource, BorrowedOrCopiedBytes)
{
    std::string input = R"({"k": ["caf\u00e9", 12]})";
    JSONSource::Options options;
    // The source now reads straight from `input`, which must stay alive and unchanged while
    // `borrowed` is in use.
    options.borrowBytes = true;
    const JSONSource borrowed = JSONSource::parse(input, options);
    // Comparing addresses, not contents, proves that nothing was copied.
    EXPECT_EQ(borrowed.bytes().data(), input.data());
    EXPECT_EQ(borrowed.root().member("k")->element(0).string(), "caf\u00e9");

    std::optional<JSONSource> copied;
    {
        std::string temporary = input;
        copied = JSONSource::parse(temporary);
        // Overwrites the characters before the string is destroyed, so a source that still pointed
        // at them would show x's in the checks below.
        temporary.assign(temporary.size(), 'x');
    }
    EXPECT_EQ(copied->bytes(), input);
    EXPECT_EQ(copied->root().member("k")->element(1).number(), "12");
}

TEST(JSONSource, CopiesShareTheTree)
{
    std::optional<JSONSource::Node> node;
    JSONSource copy = JSONSource::parse("[0]");
    {
        JSONSource original = JSONSource::parse(R"({"k":[1,2,3]})");
        copy = original;
        // `original` is destroyed at the end of this block, while `node` and `copy` are read after
        // it, so the tree has to outlive the source that was first parsed.
        node = original.root().member("k");
    }
    ASSERT_TRUE(node);
    EXPECT_EQ(node->element(2).number(), "3");
    EXPECT_EQ(copy.root().size(), 1u);
}
