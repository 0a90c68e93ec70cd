/*
 * Checks the three-way merge of environment files, where variables are rows matched by key. As the
 * versions are built either through the environment writer or by editing text, the cases can
 * decide which side's layout the result keeps. Merged text is read back into an environment to
 * check values, while comments and quotes are checked on the text itself. A missing result means
 * no field merge took place, which differs from a result that holds conflicts or has no data.
 */
#include <TrevixKit/merge/EnvironmentMerge.h>
#include <TrevixKit/v3/EnvironmentV3.h>

#include <gtest/gtest.h>

using namespace TrevixKit;

namespace {

const std::string environmentPath = "postman/environments/Staging.environment.yaml";

// The cases address these rows by position: 0 is host, 1 is token, 2 is user. Adding or moving a
// row here shifts those indexes.
const std::string baseEnvironment = R"(# Staging servers
name: Staging
values:
  - key: host
    value: staging.example.com
    enabled: true
  - key: token
    value: s3cret
    type: secret
    enabled: true
  - key: user
    value: ada
    description: who signs in
    enabled: true
)";

// A version as the application's writer makes it from the base.
std::string writtenFromBase(const std::function<void(VariableEnvironment&)>& change)
{
    VariableEnvironment environment = EnvironmentV3::read(baseEnvironment, environmentPath);
    change(environment);
    // The writer works from the base text as well as the changed values; without output from it,
    // the base text is used unchanged.
    auto data = EnvironmentV3::fileData(environment, baseEnvironment, "Staging");
    return data.value_or(baseEnvironment);
}

// The searched text must be present: otherwise find returns npos and replace throws
// std::out_of_range, which fails the test.
std::string replacedFirst(std::string text, std::string_view from, std::string_view to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

// A merge without data is recorded as a failure here, but the calling test goes on.
VariableEnvironment readBack(const FieldMerge& merge)
{
    EXPECT_TRUE(merge.data);
    return EnvironmentV3::read(merge.data.value_or(""), environmentPath);
}

} // namespace

TEST(EnvironmentMerge, OneSideEachKeepsTheOtherLayout)
{
    // Theirs adds a variable with a description through the writer; mine changes a value by hand.
    const std::string theirs = writtenFromBase([](VariableEnvironment& environment) {
        environment.values.push_back(KeyValue("region", "eu", std::string("where it runs")));
    });
    // Two hand edits: quotes around the new host and another leading comment. Neither comes from
    // the writer, so both serve as marks of mine's layout.
    const std::string mine = replacedFirst(replacedFirst(baseEnvironment, "staging.example.com", "\"stage.example.com\""), "# Staging servers", "# Mine");
    auto merged = EnvironmentV3::mergeFile(environmentPath, baseEnvironment, mine, theirs);
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged->conflicts.empty());
    ASSERT_TRUE(merged->data);
    // Written onto mine: its comment and quoting stay, theirs' variable is added.
    EXPECT_NE(merged->data->find("# Mine"), std::string::npos);
    EXPECT_NE(merged->data->find("\"stage.example.com\""), std::string::npos);
    const auto environment = readBack(*merged);
    // Three rows from the base plus the added region, which lands at index 3 after the existing
    // ones.
    ASSERT_EQ(environment.values.size(), 4u);
    EXPECT_EQ(environment.values[3].key, "region");
    EXPECT_EQ(environment.values[3].description, "where it runs");
    // Mine's row keeps mine's description; the secret value mine holds stays.
    EXPECT_EQ(environment.values[2].description, "who signs in");
    EXPECT_EQ(environment.values[1].value, "s3cret");
}

TEST(EnvironmentMerge, HandReformattedSides)
{
    // The three base rows keep their values but move to inline braces, the comment is gone and a
    // fourth row, extra, is added. Only that row is a change of content.
    const std::string reformatted = "name: Staging\nvalues:\n- {key: host, value: staging.example.com, enabled: true}\n"
                                    "- {key: token, value: s3cret, type: secret, enabled: true}\n"
                                    "- {key: user, value: ada, description: who signs in, enabled: true}\n- {key: extra, value: '1'}\n";
    const std::string mine = writtenFromBase([](VariableEnvironment& environment) { environment.values[2].value = "grace"; });
    auto merged = EnvironmentV3::mergeFile(environmentPath, baseEnvironment, mine, reformatted);
    ASSERT_TRUE(merged);
    ASSERT_TRUE(merged->data);
    // Theirs can't be made from the base, mine can: the result goes onto theirs.
    EXPECT_EQ(merged->data->rfind("name: Staging\nvalues:\n- {", 0), 0u);
    const auto environment = readBack(*merged);
    // Mine's new value reaches the user row of a file laid out by theirs, and theirs' extra row
    // stays at index 3.
    EXPECT_EQ(environment.values[2].value, "grace");
    EXPECT_EQ(environment.values[3].key, "extra");

    // Both reformatted by hand: no field merge.
    const std::string other = replacedFirst(reformatted, "{key: extra, value: '1'}", "{key: other, value: '2'}");
    EXPECT_EQ(EnvironmentV3::mergeFile(environmentPath, baseEnvironment, other, reformatted), std::nullopt);
}

TEST(EnvironmentMerge, RefusalsAndConflicts)
{
    EXPECT_EQ(EnvironmentV3::mergeFile(environmentPath, std::nullopt, baseEnvironment, baseEnvironment), std::nullopt);
    EXPECT_EQ(EnvironmentV3::mergeFile(environmentPath, baseEnvironment, std::string("values: [unclosed"), baseEnvironment), std::nullopt);
    // Valid YAML is not enough: this text is a mapping without a values list. The line before it
    // covers text that doesn't parse.
    EXPECT_EQ(EnvironmentV3::mergeFile(environmentPath, baseEnvironment, std::string("name: x\n"), baseEnvironment), std::nullopt);

    const std::string mine = writtenFromBase([](VariableEnvironment& environment) { environment.values[0].value = "a.example"; });
    const std::string theirs = writtenFromBase([](VariableEnvironment& environment) { environment.values[0].value = "b.example"; });
    auto conflict = EnvironmentV3::mergeFile(environmentPath, baseEnvironment, mine, theirs);
    ASSERT_TRUE(conflict);
    ASSERT_EQ(conflict->conflicts.size(), 1u);
    // The id is built from the row's key and the field within it, so two edits to host's value
    // meet in one conflict instead of replacing the whole row.
    EXPECT_EQ(conflict->conflicts[0].id, "/values/host#0/value");
    EXPECT_EQ(conflict->data, std::nullopt);
    auto answered = EnvironmentV3::mergeFile(environmentPath, baseEnvironment, mine, theirs, {{"/values/host#0/value", FieldChoice::theirs()}});
    ASSERT_TRUE(answered);
    EXPECT_EQ(readBack(*answered).values[0].value, "b.example");

    // Both deleted it: whatever the field merge says (no file, nothing to write).
    auto gone = EnvironmentV3::mergeFile(environmentPath, baseEnvironment, std::nullopt, std::nullopt);
    // A result is still required here. Its absent data means there is no file to write, not that
    // the merge was refused.
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->data, std::nullopt);
}
