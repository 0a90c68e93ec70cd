/*
 * Checks how CollectionV3 turns a request name into a usable file name and how it normalises and
 * derives paths inside a collection. Both tests walk a table of inputs with their exact outputs,
 * and the rows share no state.
 */
#include <TrevixKit/v3/CollectionV3.h>

#include <gtest/gtest.h>

using namespace TrevixKit;

TEST(V3Names, SafeNames)
{
    struct Row { std::string name; std::set<std::string> taken; std::string expected; };
    const std::string seventy(70, 'a');
    const std::string sixtyFour(64, 'b');
    const Row rows[] = {
        {"a/b:c", {}, "a-b-c"},
        {"a//b", {}, "a-b"},
        {"a / b", {}, "a - b"},
        {"one\r\ntwo", {}, "one-two"},
        {"soft\u00adhyphen", {}, "soft-hyphen"},
        {"line\u2028sep", {}, "line-sep"},
        {"\U0001F469\u200D\U0001F4BB", {}, "\U0001F469-\U0001F4BB"},
        {seventy, {}, std::string(64, 'a')},
        {sixtyFour, {sixtyFour}, sixtyFour + "-1"},
        {"", {}, "Untitled"},
        {"", {"untitled", "untitled-1"}, "Untitled-2"},
        {"Hello", {"hello"}, "Hello-1"},
        {"Hello", {"Hello"}, "Hello"},
        {"..", {}, ".."},
        {"e\u0301t\u00e9", {}, "e\u0301t\u00e9"},   // normalisation form kept
    };
    // A run of replaced characters becomes one dash, so `a//b` gives `a-b`, while ordinary spaces
    // stay. Taken names are compared without regard to case and the counter goes up until it is
    // free: `untitled` and `untitled-1` push an empty name to `Untitled-2`.
    for (const auto& [name, taken, expected] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CollectionV3::safeName(name, taken), expected);
    }
    // 64 characters, not bytes: accented letters made of two scalars count once.
    std::string accented;
    // 70 pairs are 140 scalars and 210 bytes; the 64 kept are 128 scalars and 192 bytes.
    for (int i = 0; i < 70; ++i)
        accented += "e\u0301";
    std::string kept;
    for (int i = 0; i < 64; ++i)
        kept += "e\u0301";
    EXPECT_EQ(CollectionV3::safeName(accented), kept);
}

TEST(V3Names, Paths)
{
    struct Row { std::string_view path; std::string expected; };
    const Row rows[] = {
        {"api/./.resources/Ping.resources/messages", "api/.resources/Ping.resources/messages"},
        {"a/b/../c", "a/c"},
        {"/a//b/", "a/b"},
        {"../x", "../x"},
        {"../../x", "x"},
        {"a/..", ""},
        {"", ""},
    };
    for (const auto& [path, expected] : rows)
        EXPECT_EQ(CollectionV3::normalizedPath(path), expected) << path;

    EXPECT_EQ(CollectionV3::definitionPath("Users/Admin"), "Users/Admin/.resources/definition.yaml");
    EXPECT_EQ(CollectionV3::definitionPath(""), ".resources/definition.yaml");
    // Only a `.request.yaml` ending is cut off; `odd.yaml` keeps its whole name before
    // `.resources` is added.
    EXPECT_EQ(CollectionV3::resourcesFolder("Users/Get user.request.yaml"), "Users/.resources/Get user.resources");
    EXPECT_EQ(CollectionV3::resourcesFolder("Ping.request.yaml"), ".resources/Ping.resources");
    EXPECT_EQ(CollectionV3::resourcesFolder("odd.yaml"), ".resources/odd.yaml.resources");
}
