/*
 * Checks how {{name}} references in a text are found, looked up and replaced, and what the
 * built-in variables starting with "$" produce. Each context is filled by assigning its scopes
 * directly, then asked through lookup, resolve or isSecret, which have to agree on the row that
 * wins. Resolving goes on into the substituted values, so several tests pin the limits that make
 * it end: a depth, a number of substitutions and a number of bytes. Random and clock values can't
 * be compared with fixed text and are matched by pattern, range or spread.
 */
#include <TrevixKit/execution/DynamicVariable.h>
#include <TrevixKit/execution/VariableContext.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

using TrevixKit::DynamicVariable;
using TrevixKit::KeyValue;
using TrevixKit::VariableContext;
using Scope = VariableContext::Scope;

namespace {

// Builds a row that is switched on and has no type unless told otherwise; the type "secret" is
// what the secrecy test relies on.
KeyValue row(std::string key, std::string value, bool enabled = true, std::optional<std::string> type = std::nullopt)
{
    return KeyValue(std::move(key), std::move(value), std::nullopt, enabled, std::move(type));
}

} // namespace

TEST(VariableContext, LookupOrderAndScopes)
{
    // The scopes overlap in a staircase: each shares a name with the next one, so every
    // neighbouring pair has its order checked. "b", for example, is in data and environment and
    // must come from data.
    VariableContext context;
    context.local = {{"a", "local"}};
    context.data = {{"a", "data"}, {"b", "data"}};
    context.environment = {row("a", "env"), row("b", "env"), row("c", "env")};
    context.collection = {row("c", "coll"), row("d", "coll")};
    context.globals = {row("d", "glob"), row("e", "glob"), row("empty", "")};

    struct Row {
        std::string name;
        // Empty when no scope has the name, which differs from a hit whose value is empty.
        std::optional<VariableContext::Found> found;
    };
    const Row rows[] = {
        {"a", VariableContext::Found {"local", Scope::local}},
        {"b", VariableContext::Found {"data", Scope::data}},
        {"c", VariableContext::Found {"env", Scope::environment}},
        {"d", VariableContext::Found {"coll", Scope::collection}},
        {"e", VariableContext::Found {"glob", Scope::global}},
        {"empty", VariableContext::Found {"", Scope::global}},   // an empty value is still a hit
        {"$guid", VariableContext::Found {"", Scope::dynamic}},
        {"A", std::nullopt},   // case counts
        {"missing", std::nullopt},
    };
    for (const auto& [name, found] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(context.lookup(name), found);
    }
}

TEST(VariableContext, LastSwitchedOnRowWins)
{
    // Rows are switched off one by one from the winner downwards: the earlier row of the same
    // scope takes over first, then the next scope, and at last the reference stays in the text as
    // written.
    VariableContext context;
    context.environment = {row("host", "a"), row("host", "b")};
    context.globals = {row("host", "g")};
    EXPECT_EQ(context.resolve("{{host}}"), "b");
    context.environment[1].isEnabled = false;
    EXPECT_EQ(context.resolve("{{host}}"), "a");
    context.environment[0].isEnabled = false;
    EXPECT_EQ(context.resolve("{{host}}"), "g");
    context.globals[0].isEnabled = false;
    EXPECT_EQ(context.resolve("{{host}}"), "{{host}}");
}

TEST(VariableContext, CanonicallyEquivalentNamesMatch)
{
    VariableContext context;
    // Checked in both directions: the row has the composed letter and the reference a letter plus
    // combining accent, while the local name is the other way round. A plain byte comparison would
    // miss both.
    context.environment = {row("caf\u00e9", "env")};
    context.local = {{"n\u0303", "local"}};
    EXPECT_EQ(context.resolve("{{cafe\u0301}}|{{\u00f1}}"), "env|local");
}

TEST(VariableContext, Secrecy)
{
    VariableContext context;
    // Secrecy belongs to the row that wins the lookup, not to the name: a losing row marked
    // secret, such as the first "plain", has no say.
    context.environment = {row("token", "e", true, "secret"), row("plain", "p", true, "secret"),
                           row("plain", "p2", true, "default")};
    context.collection = {row("token", "c"), row("off", "x", true, "secret")};
    context.globals = {row("$guid", "g", false, "secret")};
    EXPECT_TRUE(context.isSecret("token"));    // the winning environment row is secret
    EXPECT_FALSE(context.isSecret("plain"));   // the last switched-on row is not
    EXPECT_TRUE(context.isSecret("off"));
    EXPECT_FALSE(context.isSecret("$guid"));   // a switched-off row is invisible
    EXPECT_FALSE(context.isSecret("missing"));
    // A local value carries no type, so once it shadows the secret row the name no longer counts
    // as secret.
    context.local = {{"token", "l"}};
    EXPECT_FALSE(context.isSecret("token"));
}

TEST(VariableContext, Resolution)
{
    VariableContext context;
    // The value of "url" itself holds a reference, so the first row below needs two levels: url
    // first, then host.
    context.environment = {row("host", "example.test"), row("url", "https://{{host}}/v1"), row("b", "B"),
                           row(" padded ", "P"), row("", "E")};
    struct Row {
        std::string text;
        std::string resolved;
    };
    const Row rows[] = {
        {"{{url}}/items", "https://example.test/v1/items"},
        {"{{missing}} and {{other", "{{missing}} and {{other"},   // unknown stays; unclosed stays
        {"{{a{{b}}", "{{aB"},                                     // the inner pair is the reference
        {"{{ padded }}", "P"},                                    // blanks belong to the name
        {"{{}}", "E"},                                            // an empty name is looked up too
        {"{{{b}}}", "{B}"},
        {"no references", "no references"},
    };
    for (const auto& [text, resolved] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(context.resolve(text), resolved);
    }
}

TEST(VariableContext, TenLevelsAreSubstituted)
{
    VariableContext context;
    // Rows v1 to v11 each refer to the next. The eleventh exists too, so a result that stops at
    // {{v11}} shows the depth limit and not an unknown name.
    for (int i = 1; i <= 11; ++i)
        context.environment.push_back(row("v" + std::to_string(i), "{{v" + std::to_string(i + 1) + "}}"));
    EXPECT_EQ(context.resolve("{{v1}}"), "{{v11}}");
    // The second argument is the number of levels already used: from 9 one is left and v1 becomes
    // {{v2}}, from 10 none is left and the text comes back unchanged.
    EXPECT_EQ(context.resolve("{{v1}}", 9), "{{v2}}");
    EXPECT_EQ(context.resolve("{{v1}}", 10), "{{v1}}");

    context.environment = {row("self", "{{self}}")};
    // A value that refers to itself uses up its ten levels and ends as the same reference, so it
    // can't loop forever.
    EXPECT_EQ(context.resolve("{{self}}"), "{{self}}");
}

TEST(VariableContext, SelfMultiplyingValuesStopAtTheCaps)
{
    // Each level multiplies by eight: fully expanded this would be 8^10 substitutions.
    VariableContext context;
    std::string eight;
    for (int i = 0; i < 8; ++i)
        eight += "{{x}}";
    // Each substitution puts in exactly one digit 1, so counting that digit in the result counts
    // the substitutions made. References left when the cap is reached stay as text.
    context.environment = {row("x", eight + "1234567890")};
    std::string resolved = context.resolve("{{x}}");
    EXPECT_EQ(std::count(resolved.begin(), resolved.end(), '1'), std::ptrdiff_t(VariableContext::maxSubstitutions));
    EXPECT_NE(resolved.find("{{x}}"), std::string::npos);

    // Large values reach the byte cap first.
    context.environment = {row("x", eight + std::string(1024 * 1024, 'v'))};
    resolved = context.resolve("{{x}}");
    // Each value is slightly over 1 MiB, and the lower bound allows for about two of them. The cap
    // therefore has to be nearly used up, not merely kept.
    EXPECT_LE(resolved.size(), VariableContext::maxSubstitutedBytes);
    EXPECT_GT(resolved.size(), VariableContext::maxSubstitutedBytes - 2 * 1024 * 1024);

    // A large value used once is substituted whole.
    const std::string big(8 * 1024 * 1024, 'b');
    context.environment = {row("big", big)};
    EXPECT_EQ(context.resolve("{{big}}"), big);
}

TEST(VariableContext, DynamicVariables)
{
    VariableContext context;
    const std::string twoGuids = context.resolve("{{$guid}}{{$guid}}");
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    // Two UUIDs of 36 characters, 32 digits and 4 dashes each. ASSERT, because the cuts at 36
    // below would mean nothing, or throw, on a shorter text.
    ASSERT_EQ(twoGuids.size(), 72u);
    EXPECT_TRUE(std::regex_match(twoGuids.substr(0, 36), uuid));
    EXPECT_TRUE(std::regex_match(twoGuids.substr(36), uuid));
    // Two references to the same name in one text get a value each; the first isn't reused.
    EXPECT_NE(twoGuids.substr(0, 36), twoGuids.substr(36));

    // A made value is not resolved again, and a user variable shadows a dynamic one.
    context.globals = {row("$randomInt", "{{$guid}}")};
    // The row takes the place of the random number, and its own value is still resolved, here to a
    // UUID.
    EXPECT_TRUE(std::regex_match(context.resolve("{{$randomInt}}"), uuid));
    context.globals = {row("$guid", "mine")};
    EXPECT_EQ(context.resolve("{{$guid}}"), "mine");
}

TEST(DynamicVariable, NamesAndValueForms)
{
    std::vector<std::string> names;
    for (auto c : DynamicVariable::allCases)
        names.emplace_back(DynamicVariable {c}.name());
    // Fixes the order of allCases as well as the spelling of the names.
    EXPECT_THAT(names, testing::ElementsAre("$guid", "$randomUUID", "$timestamp", "$isoTimestamp", "$randomInt",
                                            "$randomBoolean", "$randomAlphaNumeric"));
    for (const auto& name : names)
        EXPECT_EQ(DynamicVariable::fromName(name)->name(), name);
    EXPECT_FALSE(DynamicVariable::fromName("guid"));
    EXPECT_FALSE(DynamicVariable::fromName("$GUID"));

    struct Row {
        DynamicVariable::Case variable;
        std::string pattern;
    };
    // The pattern must match the whole value. For randomInt the three alternatives stand for 0, 1
    // to 999 without a leading zero, and 1000. For randomUUID the fixed 4 and the [89ab] are the
    // version and variant digits.
    const Row rows[] = {
        {DynamicVariable::Case::randomUUID, "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"},
        {DynamicVariable::Case::timestamp, "[0-9]{10}"},
        {DynamicVariable::Case::isoTimestamp, "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z"},
        {DynamicVariable::Case::randomInt, "0|[1-9][0-9]{0,2}|1000"},
        {DynamicVariable::Case::randomBoolean, "true|false"},
        {DynamicVariable::Case::randomAlphaNumeric, "[a-z0-9]"},
    };
    for (const auto& [variable, pattern] : rows) {
        const std::string value = DynamicVariable {variable}.makeValue();
        SCOPED_TRACE(std::string(DynamicVariable {variable}.name()) + " = " + value);
        EXPECT_TRUE(std::regex_match(value, std::regex(pattern)));
    }
}

TEST(DynamicVariable, TimestampsAgreeWithTheClock)
{
    using namespace std::chrono;
    // The clock is read on both sides, so the test also holds when a second passes in between.
    const auto before = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    const long long stamp = std::stoll(DynamicVariable {DynamicVariable::Case::timestamp}.makeValue());
    const auto after = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

TEST(DynamicVariable, RandomDrawsCoverTheirRange)
{
    // 2000 draws from 36 characters miss one with probability below 1e-22.
    std::set<std::string> characters;
    std::set<std::string> booleans;
    int highest = 0;
    for (int i = 0; i < 2000; ++i) {
        characters.insert(DynamicVariable {DynamicVariable::Case::randomAlphaNumeric}.makeValue());
        booleans.insert(DynamicVariable {DynamicVariable::Case::randomBoolean}.makeValue());
        highest = std::max(highest, std::stoi(DynamicVariable {DynamicVariable::Case::randomInt}.makeValue()));
    }
    EXPECT_EQ(characters.size(), 36u);
    EXPECT_EQ(booleans.size(), 2u);
    // With even draws from 0 to 1000 the chance that all 2000 stay at 900 or below is practically
    // zero; a range cut too short would show here.
    EXPECT_GT(highest, 900);
}

TEST(VariableContext, ReferencesOfAText)
{
    using Reference = VariableContext::Reference;
    // The offsets include the braces and the end is one past the last: {{a}} covers 1 up to 6. The
    // empty {{}} isn't listed here, although resolve does look up an empty name.
    EXPECT_EQ(VariableContext::names("x{{a}} {{}} {{b{{c}}"),
              (std::vector<Reference> {{"a", 1, 6}, {"c", 15, 20}}));
    EXPECT_EQ(VariableContext::names("{{ a }}{{open"), (std::vector<Reference> {{" a ", 0, 7}}));
    EXPECT_TRUE(VariableContext::names("no references }}").empty());
}

TEST(VariableContext, ScopeNames)
{
    // Each scope must survive the way to its text and back.
    for (Scope scope : {Scope::local, Scope::data, Scope::environment, Scope::collection, Scope::global, Scope::dynamic})
        EXPECT_EQ(VariableContext::scope(VariableContext::rawValue(scope)), scope);
    EXPECT_EQ(VariableContext::rawValue(Scope::global), "global");
    // The text is "global", without the plural of the context's own field, and other words yield
    // no scope.
    EXPECT_FALSE(VariableContext::scope("globals"));
}
