#include <Davazure/YAMLReader.h>

#include <gtest/gtest.h>

using namespace Davazure;

namespace {

std::string compact(std::string_view yaml)
{
    return YAMLReader::read(yaml).jsonText(false);
}

YAMLReader::Failure failure(std::string_view yaml)
{
    try {
        YAMLReader::read(yaml);
    } catch (const YAMLReader::Failure& failure) {
        return failure;
    }
    ADD_FAILURE() << "no failure for: " << yaml.substr(0, 200);
    return YAMLReader::Failure(std::nullopt, std::nullopt, "");
}

std::string nestedSequences(int depth, std::string_view inner)
{
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

} // namespace

TEST(YAMLReader, TypesScalarsAndNormalisesNumbers)
{
    struct Row { const char* yaml; const char* json; };
    const Row rows[] = {
        {"", "null"},
        {"# nothing\n", "null"},
        {"---\n", "null"},
        {"a:\nb: ~\nc: Null\nd: NULL\n", R"({"a":null,"b":null,"c":null,"d":null})"},
        {"[yes, no, on, off, True, FALSE]", R"(["yes","no","on","off",true,false])"},
        {"[0x1F, 0o17, 1_000, .inf, .nan, 2001-12-14]", R"(["0x1F","0o17","1_000",".inf",".nan","2001-12-14"])"},
        {"[1e5, '123', \"7\", 1e+15]", R"([1e5,"123","7",1e+15])"},
        {"[+12, -012, 000, -0, 007]", "[12,-12,0,0,7]"},
        {"[.5, -.5, 1., 1.e5, 007.50, +1E+05, -0.0]", "[0.5,-0.5,1.0,1.0e5,7.50,1E+05,-0.0]"},
        {"007: a\ntrue: b\n200: c\n'q': d\n", R"({"007":"a","true":"b","200":"c","q":"d"})"},   // keys as written
        {"1: first\n'1': second\n", R"({"1":"second"})"},   // different nodes, one key text
        {"? [a, b]\n: v\n", R"({"":"v"})"},                 // a collection as key gives the empty key
        {"[!!int 0x1F, !!float 1, !!bool yes, !!null x, !!str 12, !custom 5]", R"(["0x1F",1,"yes",null,"12","5"])"},
        {"|\n  text\n", R"("text\n")"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.yaml);
        EXPECT_EQ(compact(row.yaml), row.json);
    }
}

TEST(YAMLReader, MergeKeys)
{
    struct Row { const char* yaml; const char* json; };
    const Row rows[] = {
        // Explicit members win and merged ones come after them.
        {"base: &b {a: 1, b: 2}\nm:\n  <<: *b\n  b: 3\n", R"({"base":{"a":1,"b":2},"m":{"b":3,"a":1}})"},
        // The first source of a list wins.
        {"x: &x {k: 1}\ny: &y {k: 2, z: 0}\nm: {<<: [*x, *y, 5]}\n", R"({"x":{"k":1},"y":{"k":2,"z":0},"m":{"k":1,"z":0}})"},
        {"m: {<<: scalar, a: 1}", R"({"m":{"a":1}})"},
        {"m: {'<<': quoted}", R"({"m":{"<<":"quoted"}})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.yaml);
        EXPECT_EQ(compact(row.yaml), row.json);
    }
}

TEST(YAMLReader, AliasesAreHeldOnce)
{
    const auto value = YAMLReader::read("s: &s {type: string, enum: [a, b]}\nx: *s\ny: *s\n");
    EXPECT_TRUE(value.value("x")->sharesStorageWith(*value.value("s")));
    EXPECT_TRUE(value.value("y")->sharesStorageWith(*value.value("s")));
}

TEST(YAMLReader, Limits)
{
    const std::string depthMessage = "nesting deeper than 128 levels";
    // A scalar or an empty sequence at depth 127 reads; anything at 128 fails.
    EXPECT_NO_THROW(YAMLReader::read(nestedSequences(127, "x")));
    EXPECT_NO_THROW(YAMLReader::read(nestedSequences(128, "")));
    for (const auto& deep : {nestedSequences(128, "x"), nestedSequences(129, ""), nestedSequences(50000, "")}) {
        const auto error = failure(deep);
        EXPECT_EQ(error.message, depthMessage);
        EXPECT_FALSE(error.line);
    }
    // An alias may take a shallow anchor deep: the depth is counted where it is used.
    std::string aliased = "a: &a " + nestedSequences(100, "x") + "\nb: " + nestedSequences(40, "*a") + "\n";
    EXPECT_EQ(failure(aliased).message, depthMessage);

    // Ten anchors, each a list of ten aliases to the one before: the budget stops it.
    std::string laughs = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
    for (int i = 1; i < 10; ++i) {
        laughs += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
        for (int k = 0; k < 10; ++k)
            laughs += (k ? ", *a" : "*a") + std::to_string(i - 1);
        laughs += "]\n";
    }
    const auto error = failure(laughs);
    EXPECT_EQ(error.message, "more than 5000000 values: anchors and aliases repeat too much");
    EXPECT_FALSE(error.line);
}

TEST(YAMLReader, SyntaxFailuresCarryPositions)
{
    struct Row { const char* yaml; const char* message; std::int64_t line, column; };
    const Row rows[] = {
        {"a: 1\n---\nb: 2\n", "but found another document", 2, 1},
        {"a: *missing\n", "found undefined alias", 1, 4},
        {"key: value: other\n", "mapping values are not allowed in this context", 1, 11},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.yaml);
        const auto error = failure(row.yaml);
        EXPECT_EQ(error.message, row.message);
        EXPECT_EQ(error.line, row.line);
        EXPECT_EQ(error.column, row.column);
    }
    const auto repeated = failure("a: 1\nb: 2\na: 3\n");
    EXPECT_EQ(repeated.message, "Parser: expected all keys to be unique but found the following duplicated key(s): 'a'.\n"
                                "Context:\na: 3 in line 3, column 1\n");
    EXPECT_EQ(repeated.line, 3);
}
