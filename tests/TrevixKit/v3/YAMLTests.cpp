/*
 * Checks how YAML nodes are read as strings, booleans, numbers and JSON, and how YAMLMapping turns
 * them into key-value and variable rows. YAML::parse gives either a failure with a kind or a root,
 * and an empty document is a success whose root has no node. The tests then read values through
 * the yaml helper and operator[], which answers with an absent node instead of failing. The
 * readers follow different rules on purpose of the assertions here: "yes" is true for boolValue
 * but stays text in json().
 */
#include "V3Support.h"

#include <TrevixKit/v3/YAML.h>

#include <cmath>
#include <string>

using TrevixKit::JSONValue;
using TrevixKit::YAML;
using V3Test::yaml;

TEST(YAMLValues, ParseFailuresAndEmptyDocuments)
{
    // Not UTF-8: nothing else is tried.
    auto bad = YAML::parse("name: \xff\xfe\n");
    ASSERT_FALSE(bad);
    // The byte 0xFF cannot occur in UTF-8. Such input has a failure kind of its own, apart from
    // text that is readable but malformed.
    EXPECT_EQ(bad.failure->kind, YAML::Failure::Kind::notText);

    struct Row { std::string_view text; const char* why; };
    const Row syntax[] = {
        {"a: 1\n---\nb: 2\n", "two documents"},
        {"a: [1, 2\n", "unclosed flow sequence"},
        {"a: *nowhere\n", "alias without an anchor"},
        {"key: 'open\n", "unclosed quote"},
    };
    for (const auto& [text, why] : syntax) {
        SCOPED_TRACE(why);
        auto parsed = YAML::parse(text);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.failure->kind, YAML::Failure::Kind::syntax);
        // A syntax failure must carry a message, but its wording is left open.
        EXPECT_FALSE(parsed.failure->text.empty());
    }

    // A document without content parses. Each reader on the absent root then gives an empty or
    // null result, so callers can chain lookups without testing every step.
    for (std::string_view text : {"", "# only a comment\n\n"}) {
        auto parsed = YAML::parse(text);
        ASSERT_TRUE(parsed);
        const YAML root = *parsed.yaml;
        EXPECT_FALSE(root.hasNode());
        EXPECT_FALSE(root["name"].hasNode());
        EXPECT_TRUE(root.items().empty());
        EXPECT_TRUE(root.entries().empty());
        EXPECT_TRUE(root.json().isNull());
    }
}

TEST(YAMLValues, NestingPastTheLimitIsASyntaxFaultNotACrash)
{
    // A parser that recursed once per bracket with no limit would use up its stack on this input.
    // The fault has to come back as an ordinary syntax failure.
    const std::string deepFlow = std::string(100000, '[') + std::string(100000, ']');
    auto flow = YAML::parse(deepFlow);
    ASSERT_FALSE(flow);
    EXPECT_EQ(flow.failure->kind, YAML::Failure::Kind::syntax);

    std::string block;
    for (int level = 0; level < 300; ++level)
        block += std::string(level * 2, ' ') + "k:\n";
    EXPECT_FALSE(YAML::parse(block));

    // 200 levels must parse and the 300 above must not. The tests leave open where between the two
    // the limit lies.
    std::string allowed;
    for (int level = 0; level < 200; ++level)
        allowed += std::string(level * 2, ' ') + "k:\n";
    EXPECT_TRUE(YAML::parse(allowed));
}

TEST(YAMLValues, AliasesReadAsAbsentAndCannotBlowUp)
{
    const YAML root = yaml("base: &b {x: 1}\ncopy: *b\nname: &n Ping\nother: *n\n*n : keyed\n");
    // An anchor does not hide the node that carries it; just the aliases to it read as absent.
    EXPECT_TRUE(root["base"].isMapping());
    EXPECT_FALSE(root["copy"].hasNode());
    EXPECT_EQ(root["other"].string(), std::nullopt);
    EXPECT_TRUE(root["copy"].json().isNull());
    // "copy" and "other" still count as entries although their values are absent.
    EXPECT_EQ(root.entries().size(), 4u);   // the aliased key has no text and is left out

    // A billion laughs: nine levels of ten aliases each would be 10^9 nodes if expanded.
    std::string laughs = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
    for (int level = 1; level < 10; ++level) {
        const std::string previous = "*a" + std::to_string(level - 1);
        laughs += "a" + std::to_string(level) + ": &a" + std::to_string(level) + " [";
        // The separator goes before each alias but the first, which gives "[*a0, *a0, ...]" with
        // ten aliases.
        for (int i = 0; i < 10; ++i)
            laughs += (i ? ", " : "") + previous;
        laughs += "]\n";
    }
    const YAML bomb = yaml(laughs);
    const JSONValue json = bomb.json();
    ASSERT_TRUE(json.isObject());
    // Each of the ten lists keeps its ten elements, with null for every alias, so the whole
    // document converts to 100 leaf values.
    EXPECT_EQ(json.member("a9")->asArray()->size(), 10u);
    EXPECT_TRUE((*json.member("a9")->asArray())[0].isNull());
}

TEST(YAMLValues, LookupAndScalarText)
{
    const YAML root = yaml(
        "name: first\n"
        "name: second\n"
        "tilde: ~\n"
        "nothing:\n"
        "quotedTilde: '~'\n"
        "quotedNull: \"null\"\n"
        "emptyQuoted: ''\n"
        "mixedCase: nULL\n"
        "block: |\n  two\n  lines\n"
        "list: [a, b]\n"
        "caf\u00e9: composed\n");
    EXPECT_EQ(root["name"].string(), "second");   // the last of duplicated keys wins
    // Conversion to JSON has to settle duplicate keys in the same way as the lookup.
    EXPECT_EQ(root.json().member("name")->text(), "second");
    // A plain "~" and a missing value are null and have no string. The same characters in quotes
    // are text.
    EXPECT_EQ(root["tilde"].string(), std::nullopt);
    EXPECT_EQ(root["nothing"].string(), std::nullopt);
    EXPECT_EQ(root["quotedTilde"].string(), "~");
    EXPECT_EQ(root["quotedNull"].string(), "null");
    EXPECT_EQ(root["emptyQuoted"].string(), "");
    // YAML knows null, Null and NULL; any other mix of case is plain text.
    EXPECT_EQ(root["mixedCase"].string(), "nULL");
    // A "|" block without a sign keeps one line break at its end.
    EXPECT_EQ(root["block"].string(), "two\nlines\n");
    EXPECT_EQ(root["list"].string(), std::nullopt);
    EXPECT_EQ(root["list"].items().size(), 2u);
    EXPECT_EQ(root["cafe\u0301"].string(), "composed");   // canonically equivalent keys match
    // A lookup below a scalar gives an absent node, not an error.
    EXPECT_FALSE(root["name"]["deeper"].hasNode());
    EXPECT_EQ(root.entries().size(), 11u);                // duplicates included
}

TEST(YAMLValues, BooleansAndNumbers)
{
    struct BoolRow { std::string_view scalar; std::optional<bool> expected; };
    // Case is ignored and quotes make no difference, but spaces are not trimmed. Other text gives
    // nullopt rather than false, which leaves the default to the caller.
    const BoolRow bools[] = {
        {"true", true}, {"Yes", true}, {"ON", true}, {"'yes'", true},
        {"false", false}, {"No", false}, {"off", false},
        {"maybe", std::nullopt}, {"1", std::nullopt}, {"' true'", std::nullopt}, {"~", std::nullopt},
    };
    for (const auto& [scalar, expected] : bools) {
        SCOPED_TRACE(std::string(scalar));
        EXPECT_EQ(yaml("v: " + std::string(scalar))["v"].boolValue(), expected);
    }

    struct NumberRow { std::string_view scalar; std::optional<double> expected; };
    // The number is read from the decoded text, so "\t" in YAML double quotes arrives as a tab,
    // and quoted numbers count. After trimming, the whole text must be used up: "2.5x" gives
    // nothing, not 2.5.
    const NumberRow numbers[] = {
        {"'  2.5  '", 2.5},      // trimmed spaces
        {"\"\\t7\\t\"", 7},      // tabs too
        {"2.5x", std::nullopt},  // left over
        {"\"\\n3\"", std::nullopt},   // a leading line break is not trimmed
        {"-1e3", -1000},
        {"+4", 4},
        {"0x10", 16},
        {"\"\u00a05\"", 5},      // a no-break space is a space separator
        {"''", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& [scalar, expected] : numbers) {
        SCOPED_TRACE(std::string(scalar));
        EXPECT_EQ(yaml("v: " + std::string(scalar))["v"].doubleValue(), expected);
    }
    EXPECT_TRUE(std::isinf(*yaml("v: Infinity")["v"].doubleValue()));
    // NaN is unequal to itself, so it cannot stand in the table above, which compares with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(*yaml("v: nan")["v"].doubleValue()));
}

TEST(YAMLValues, JSONConversion)
{
    struct Row { std::string_view scalar; JSONValue expected; };
    // Plain text becomes a number when JSON could write it that way, so "007", ".5" and "+1" stay
    // text and lose no characters. "1." is the exception and reads as 1. Quoted and block scalars
    // stay text whatever they hold.
    const Row rows[] = {
        {"007", "007"},
        {"1.", 1},
        {".5", ".5"},
        {"+1", "+1"},
        {"1e3", 1000},
        {"-0.25", -0.25},
        {"'12'", "12"},
        {"yes", "yes"},
        {"TRUE", true},
        {"False", false},
        {"Null", nullptr},
        {"~", nullptr},
        {"\"~\"", "~"},
        {"|\n  12\n", "12\n"},
    };
    for (const auto& [scalar, expected] : rows) {
        SCOPED_TRACE(std::string(scalar));
        EXPECT_EQ(yaml("v: " + std::string(scalar))["v"].json(), expected);
    }
    const JSONValue nested = yaml("a: [1, {b: x}]\n").json();
    EXPECT_EQ(nested, JSONValue(TrevixKit::JSONObject {{"a", TrevixKit::JSONArray {1, TrevixKit::JSONObject {{"b", "x"}}}}}));
}

TEST(YAMLValues, KeyValueRows)
{
    using TrevixKit::YAMLMapping::keyValue;
    // An empty description counts as none, a row without a type is "text", and "disabled" takes
    // the same words as boolValue.
    auto row = keyValue(yaml("key: a\nvalue: b\ndescription: ''\ndisabled: Yes\ncontentType: text/plain\n"));
    EXPECT_EQ(row.key, "a");
    EXPECT_EQ(row.value, "b");
    EXPECT_EQ(row.description, std::nullopt);
    EXPECT_FALSE(row.isEnabled);
    EXPECT_EQ(row.type, "text");
    EXPECT_EQ(row.src, std::nullopt);
    EXPECT_EQ(row.contentType, "text/plain");

    // A "disabled" that is not a boolean leaves the row enabled.
    EXPECT_TRUE(keyValue(yaml("key: a\ndisabled: maybe\n")).isEnabled);

    auto file = keyValue(yaml("key: f\ntype: file\nsrc: [one.png, two.png]\n"));
    EXPECT_EQ(file.type, "file");
    // Of a list of sources, the first is taken.
    EXPECT_EQ(file.src, "one.png");
    // An empty source is kept as "", unlike an empty description; an empty list gives no source at
    // all.
    EXPECT_EQ(keyValue(yaml("type: file\nsrc: ''\n")).src, "");
    EXPECT_EQ(keyValue(yaml("type: file\nsrc: []\n")).src, std::nullopt);

    auto capitals = keyValue(yaml("type: FILE\nsrc: x.png\n"));
    // The type is compared with its case. "FILE" falls back to "text", and the source is dropped
    // with it.
    EXPECT_EQ(capitals.type, "text");
    EXPECT_EQ(capitals.src, std::nullopt);

    // Text that is no mapping gives an empty row. variable differs: it turns a bare scalar into a
    // key and can return nothing.
    auto scalar = keyValue(yaml("just text"));
    EXPECT_EQ(scalar.key, "");
    EXPECT_EQ(scalar.value, "");
    EXPECT_NE(keyValue(yaml("key: a")).id, keyValue(yaml("key: a")).id);   // fresh ids
}

TEST(YAMLValues, VariableRows)
{
    using TrevixKit::YAMLMapping::variable;
    auto row = variable(yaml("key: k\nvalue: v\nenabled: off\ndisabled: false\n"));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isEnabled);   // "enabled" decides before "disabled"
    // An "enabled" that is not a boolean leaves the variable enabled.
    EXPECT_TRUE(variable(yaml("key: k\nenabled: sometimes\n"))->isEnabled);
    EXPECT_FALSE(variable(yaml("key: k\ndisabled: true\n"))->isEnabled);

    struct TypeRow { std::string_view text; std::optional<std::string> type; };
    // Either a true "secret" or the exact type "secret" is enough, so "secret: false" does not
    // overrule the type. Any other type here gives none.
    const TypeRow types[] = {
        {"key: s\nsecret: false\ntype: secret\n", "secret"},
        {"key: s\nsecret: yes\n", "secret"},
        {"key: s\ntype: default\n", std::nullopt},
        {"key: s\ntype: Secret\n", std::nullopt},
    };
    for (const auto& [text, type] : types) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(variable(yaml(text))->type, type);
    }

    auto bare = variable(yaml("token"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->key, "token");
    EXPECT_EQ(bare->value, "");
    EXPECT_TRUE(bare->isEnabled);
    EXPECT_EQ(bare->type, std::nullopt);

    // Null, a list and an absent node hold no key, so there is no row to build.
    EXPECT_FALSE(variable(yaml("~")));
    EXPECT_FALSE(variable(yaml("[a, b]")));
    EXPECT_FALSE(variable(YAML()));
}
