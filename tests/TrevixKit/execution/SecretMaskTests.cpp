#include <TrevixKit/execution/SecretMask.h>

#include <gtest/gtest.h>

using TrevixKit::SecretMask;
using Secret = SecretMask::Secret;

namespace {

SecretMask::Masked masked(std::vector<Secret> secrets, std::string_view text)
{
    return SecretMask(std::move(secrets)).mask(text);
}

} // namespace

TEST(SecretMask, ValuesShorterThanFourCharactersStayVisible)
{
    struct Row {
        std::string value;
        bool hidden;
    };
    const Row rows[] = {
        {"abc", false},
        {"abcd", true},
        {"e\u0301e\u0301e\u0301", false},   // three characters in six code points
        {"\u00e9\u00e9\u00e9\u00e9", true},
        {"ab\U0001F44D\U0001F3FD", false},   // thumbs up with a skin tone is one character
        {"", false},
    };
    for (const auto& [value, hidden] : rows) {
        SCOPED_TRACE(value);
        const auto result = masked({{"s", value}}, "x" + value + "x");
        EXPECT_EQ(result.text, hidden ? "x{{s}}x" : "x" + value + "x");
        EXPECT_EQ(result.hidden.count("s"), hidden ? 1u : 0u);
    }
}

TEST(SecretMask, EncodedFormsInOrderWithoutDuplicates)
{
    const std::vector<std::string> expected = {
        "a b/\u00e9",            // as written
        "a%20b%2F\u00e9",        // percent-encoded; letters of every script stay
        "a+b%2F\u00e9",          // "+" for the space
        "a b\\/\u00e9",          // JSON with "/" escaped
        "a b\\/\\u00e9",         // and non-ASCII as \u escapes
        "a b/\\u00e9",           // JSON without "/" escaped equals the value, so only its \u form is new
    };
    EXPECT_EQ(SecretMask::encodedForms("a b/\u00e9"), expected);
    // A code point outside the basic plane becomes two escapes.
    const auto forms = SecretMask::encodedForms("key\U0001F600");
    EXPECT_NE(std::find(forms.begin(), forms.end(), "key\\ud83d\\ude00"), forms.end());
    // Quotation marks, backslashes and line breaks are escaped in the JSON forms.
    const auto json = SecretMask::encodedForms("a\"b\\c\nd");
    EXPECT_NE(std::find(json.begin(), json.end(), "a\\\"b\\\\c\\nd"), json.end());
    EXPECT_NE(std::find(json.begin(), json.end(), "a%22b%5Cc%0Ad"), json.end());
}

TEST(SecretMask, EveryFormOfAValueBecomesTheReference)
{
    const auto result = masked({{"token", "my secret/key"}},
                               "raw=my secret/key url=?t=my%20secret%2Fkey form=my+secret%2Fkey "
                               "json={\"t\":\"my secret\\/key\"}");
    EXPECT_EQ(result.text, "raw={{token}} url=?t={{token}} form={{token}} json={\"t\":\"{{token}}\"}");
    EXPECT_EQ(result.hidden, std::set<std::string>{"token"});
}

TEST(SecretMask, AccentedValuesAreFoundInEveryEncoding)
{
    const auto result = masked({{"pw", "p\u00e4ssw\u00f6rd"}},
                               "p\u00e4ssw\u00f6rd|p%C3%A4ssw%C3%B6rd|p\\u00e4ssw\\u00f6rd");
    // Percent-encoding keeps the letters, so the encoded bytes of them are not a form.
    EXPECT_EQ(result.text, "{{pw}}|p%C3%A4ssw%C3%B6rd|{{pw}}");
}

TEST(SecretMask, LongerValueWinsWhereItStands)
{
    const std::vector<Secret> secrets = {{"short", "abcd"}, {"long", "abcdefgh"}};
    auto result = masked(secrets, "abcdefgh");
    EXPECT_EQ(result.text, "{{long}}");
    EXPECT_EQ(result.hidden, std::set<std::string>{"long"});
    result = masked(secrets, "abcd-abcdefgh-abcd");
    EXPECT_EQ(result.text, "{{short}}-{{long}}-{{short}}");
    EXPECT_EQ(result.hidden, (std::set<std::string>{"long", "short"}));
}

TEST(SecretMask, NamedSecretWinsOverTheSameValueWithoutAName)
{
    const auto result = masked({{std::nullopt, "s3cret!"}, {"api", "s3cret!"}}, "k=s3cret!");
    EXPECT_EQ(result.text, "k={{api}}");
    EXPECT_EQ(result.hidden, std::set<std::string>{"api"});
}

TEST(SecretMask, UnnamedSecretsBecomeHidden)
{
    const auto result = masked({{std::nullopt, "hunter22"}}, "pw hunter22, again hunter22");
    EXPECT_EQ(result.text, "pw [hidden], again [hidden]");
    EXPECT_EQ(result.hidden, std::set<std::string>{"[hidden]"});
}

TEST(SecretMask, OccurrencesOfOneValueDoNotOverlap)
{
    EXPECT_EQ(masked({{"n", "aaaa"}}, "aaaaaa").text, "{{n}}aa");
    EXPECT_EQ(masked({{"n", "aaaa"}}, "aaaaaaaa").text, "{{n}}{{n}}");
}

TEST(SecretMask, NothingToHideLeavesTheTextAlone)
{
    const SecretMask::Masked untouched {"plain text", {}};
    EXPECT_EQ(SecretMask({}).mask("plain text"), untouched);
    EXPECT_EQ(masked({{"s", "abc"}}, "plain text"), untouched);
    EXPECT_EQ(masked({{"s", "absent"}}, "plain text"), untouched);
    EXPECT_EQ(masked({{"s", "secret"}}, ""), (SecretMask::Masked {"", {}}));
}

TEST(SecretMask, KeepsTheCallersSecretsInOrder)
{
    const std::vector<Secret> secrets = {{std::nullopt, "one1"}, {"b", "two2"}, {"c", "x"}};
    EXPECT_EQ(SecretMask(secrets).secrets(), secrets);
}
