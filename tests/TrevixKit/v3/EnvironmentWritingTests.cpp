/*
 * Checks writing an environment back into the YAML it came from, byte for byte. The `edited`
 * helper reads a text, changes the environment in memory, passes both to fileData and reads the
 * output again, so a row proves the exact text as well as its meaning. fileData gives an empty
 * optional when nothing changed and throws WriteError for a text it won't edit; newFileData starts
 * without a text. The EditedFile test covers the finishing step by itself, and the random test
 * puts many edits through fileData on the fixture files.
 */
#include "V3Support.h"

#include <TrevixKit/v3/EditedFile.h>
#include <TrevixKit/v3/EnvironmentV3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

using TrevixKit::KeyValue;
using TrevixKit::VariableEnvironment;
using TrevixKit::CollectionV3::WriteError;
namespace EnvironmentV3 = TrevixKit::EnvironmentV3;

namespace {

// Its file name yields the same Staging that the tests pass to fileData as the fallback name, so a
// text without a name key isn't taken for a rename.
const std::string path = "postman/environments/Staging.environment.yaml";

VariableEnvironment readEnvironment(const std::string& bytes)
{
    return EnvironmentV3::read(bytes, path);
}

// The file after changing the environment it holds.
std::string edited(const std::string& bytes, const std::function<void(VariableEnvironment&)>& change)
{
    VariableEnvironment environment = readEnvironment(bytes);
    change(environment);
    const auto result = EnvironmentV3::fileData(environment, bytes, "Staging");
    // EXPECT is needed here because ASSERT returns without a value and can't be used in a function
    // that returns a string. The early return below avoids reading an empty optional.
    EXPECT_TRUE(result) << "nothing written";
    if (!result)
        return bytes;
    // What was written reads back as what was meant.
    const VariableEnvironment readBack = readEnvironment(*result);
    EXPECT_EQ(readBack.name, environment.name);
    EXPECT_EQ(EnvironmentV3::normalizedRows(readBack.values), EnvironmentV3::normalizedRows(environment.values));
    return *result;
}

// The reference points into environment.values, so use it before adding or removing rows. Of
// several rows with one key the first is returned. A missing key throws, which GoogleTest reports
// as a failure of the test.
KeyValue& row(VariableEnvironment& environment, std::string_view key)
{
    for (auto& value : environment.values) {
        if (value.key == key)
            return value;
    }
    throw std::runtime_error("no row");
}

} // namespace

TEST(EnvironmentWriting, UnchangedEnvironmentWritesNothing)
{
    const std::string file = "# comment\nname:   Staging   # why\nvalues:\n  - key: a\n    value: \"1\"\n  - bare\nextra: kept\n";
    EXPECT_EQ(EnvironmentV3::fileData(readEnvironment(file), file, "Staging"), std::nullopt);
    // A file without a name key stands for its fallback name.
    const std::string unnamed = "values: []\n";
    EXPECT_EQ(EnvironmentV3::fileData(readEnvironment(unnamed), unnamed, "Staging"), std::nullopt);
}

TEST(EnvironmentWriting, OneValueOfTenChangesOnlyItsText)
{
    std::string file = "name: Staging\nvalues:\n";
    for (int i = 0; i < 10; ++i)
        file += "  - key: k" + std::to_string(i) + "\n    value: 'v" + std::to_string(i) + "'\n    enabled: true\n";
    std::string expected = file;
    // The 4 covers 'v4' with its quotes. The new value is expected in single quotes too, so the
    // edit keeps the quoting of the old one.
    expected.replace(expected.find("'v4'"), 4, "'new'");
    EXPECT_EQ(edited(file, [](VariableEnvironment& e) { row(e, "k4").value = "new"; }), expected);
}

TEST(EnvironmentWriting, ItemEditsKeepTheItemsStyle)
{
    struct Row {
        const char* name;
        std::string before;
        std::function<void(VariableEnvironment&)> change;
        std::string after;
    };
    // An edited item keeps the keys it uses: one with enabled has that key changed, one with
    // disabled gets it swapped for enabled, and one with neither gets enabled when it is switched
    // off. A new row copies key order and the switch from the last map item, so b starts with type
    // when a does.
    const Row rows[] = {
        {"switching off a row that says disabled false", "values:\n  - key: a\n    value: x\n    disabled: false\n",
         [](VariableEnvironment& e) { row(e, "a").isEnabled = false; }, "values:\n  - key: a\n    value: x\n    enabled: false\n"},
        {"switching it on again keeps enabled", "values:\n  - key: a\n    value: x\n    enabled: false\n",
         [](VariableEnvironment& e) { row(e, "a").isEnabled = true; }, "values:\n  - key: a\n    value: x\n    enabled: true\n"},
        {"no switch key, switched off", "values:\n  - key: a\n    value: x\n", [](VariableEnvironment& e) { row(e, "a").isEnabled = false; },
         "values:\n  - key: a\n    value: x\n    enabled: false\n"},
        {"made secret", "values:\n  - key: a\n    value: x\n", [](VariableEnvironment& e) { row(e, "a").type = "secret"; },
         "values:\n  - key: a\n    value: x\n    type: secret\n"},
        {"secret made ordinary", "values:\n  - key: a\n    value: x\n    secret: true\n    type: any\n",
         [](VariableEnvironment& e) { row(e, "a").type.reset(); }, "values:\n  - key: a\n    value: x\n    type: default\n"},
        {"new row in the style of the last map item", "values:\n  - type: default\n    key: a\n    value: x\n    enabled: true\n",
         [](VariableEnvironment& e) { e.values.emplace_back("b", "yy"); },
         "values:\n  - type: default\n    key: a\n    value: x\n    enabled: true\n  - type: default\n    key: b\n    value: yy\n    enabled: true\n"},
        {"new row in an empty list", "name: Staging\nvalues: []\n",
         [](VariableEnvironment& e) { e.values.emplace_back("s", "v", std::nullopt, true, "secret"); },
         "name: Staging\nvalues:\n  - key: s\n    value: v\n    enabled: true\n    type: secret\n"},
        {"a bare name that gets a value", "values:\n  - bare\n  - key: b\n", [](VariableEnvironment& e) { row(e, "bare").value = "v"; },
         "values:\n  - key: bare\n    value: v\n  - key: b\n"},
        {"a nested list item goes when the values are rewritten", "values:\n  - [x]\n  - key: a\n",
         [](VariableEnvironment& e) { e.values.emplace_back("b", ""); }, "values:\n  - key: a\n  - key: b\n    value: ''\n"},   // the last map item has no switch
        {"description removed, renamed", "name: Old\nvalues:\n  - key: a\n    description: why\n",
         [](VariableEnvironment& e) {
             e.name = "New";
             row(e, "a").description.reset();
         },
         "name: New\nvalues:\n  - key: a\n"},
    };
    for (const auto& [name, before, change, after] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(edited(before, change), after);
    }
}

TEST(EnvironmentWriting, NewFiles)
{
    EXPECT_EQ(EnvironmentV3::newFileData(VariableEnvironment("Empty", {}, "id", "environment")), "name: Empty\nvalues: []\n");
    const VariableEnvironment environment("Team: A", {KeyValue("host", "example.com"), KeyValue("off", "1", "why", false)}, "id",
                                          "environment");
    // Quotes appear where plain text would change meaning: "Team: A" holds a map separator, off
    // can read as a boolean and 1 as a number. example.com needs none. enabled is written for both
    // rows, description just for the one that has it.
    EXPECT_EQ(EnvironmentV3::newFileData(environment), "name: 'Team: A'\n"
                                                       "values:\n"
                                                       "  - key: host\n"
                                                       "    value: example.com\n"
                                                       "    enabled: true\n"
                                                       "  - key: 'off'\n"
                                                       "    value: '1'\n"
                                                       "    enabled: false\n"
                                                       "    description: why\n");
}

TEST(EnvironmentWriting, Refusals)
{
    struct Row {
        std::string bytes;
        WriteError::Reason reason;
        std::string detail;
    };
    // Byte positions in the detail count from 0: in "name: &a x" the & is the seventh byte, so
    // byte 6. The first three rows have no list that the row k could go into.
    const Row rows[] = {
        {"name: x\nvalues:\n  a: 1\n", WriteError::Reason::unreadable, "the file has no list of values"},
        {"name: x\n", WriteError::Reason::unreadable, "the file has no list of values"},
        {"- a\n", WriteError::Reason::unreadable, "the file isn\u2019t a YAML map"},
        {"name: &a x\nvalues: []\n", WriteError::Reason::unreadable,
         "the file uses YAML the app doesn\u2019t edit: anchor, alias or tag at byte 6"},
    };
    for (const auto& [bytes, reason, detail] : rows) {
        SCOPED_TRACE(bytes);
        try {
            (void)EnvironmentV3::fileData(VariableEnvironment("x", {KeyValue("k", "v")}, "id", "environment"), bytes, "x");
            ADD_FAILURE() << "written";
        } catch (const WriteError& error) {
            EXPECT_EQ(error.reason(), reason);
            EXPECT_EQ(error.detail(), detail);
        }
    }
    EXPECT_EQ(WriteError(WriteError::Reason::unreadable, "the file uses YAML the app doesn\u2019t edit: anchor, alias or tag at byte 3")
                  .description(),
              "It couldn\u2019t be written as Collection v3: the file uses YAML the app doesn\u2019t edit: anchor, alias or tag at byte 3.");
}

TEST(EditedFile, FinishingChecks)
{
    const TrevixKit::EditedFile file(std::string("name: x\norder: 1000\n"));
    EXPECT_EQ(file.finished(file.patch.tree()), std::nullopt);
    auto tree = file.patch.tree();
    // `tree` is a copy, so the file's own tree stays as parsed. The scalar is given as text plus
    // tag, which is why 2000.0 keeps its decimal in the output.
    tree.set("order", TrevixKit::YAMLTree::scalar("2000.0", TrevixKit::YAMLTree::floatTag), {});
    // The second argument is the order the output must read back with. 2000.0 matches; the same
    // tree with 3000.0 below doesn't, and the error names the order key.
    EXPECT_EQ(file.finished(tree, 2000.0), "name: x\norder: 2000.0\n");
    try {
        (void)file.finished(tree, 3000.0);
        ADD_FAILURE() << "no failure";
    } catch (const WriteError& error) {
        EXPECT_EQ(error.reason(), WriteError::Reason::readsBackDifferent);
        EXPECT_EQ(error.detail(), "reads back different: order");
    }
}

TEST(EnvironmentWriting, RandomEditsOfEveryEnvironmentFixture)
{
    const std::filesystem::path root = std::filesystem::path(KT_SOURCE_DIR) / "tests/fixtures/v3";
    // A fixed seed makes mt19937 give the same numbers on each run. Directory order is
    // unspecified, though, so a file may meet different edits on another system.
    std::mt19937 random(3111);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        // Just the bare file name is tested, without its folders, so the globals file is let in by
        // its name as well.
        if (!EnvironmentV3::isEnvironmentPath(name) && name != "workspace.globals.yaml")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ++files;
        for (int round = 0; round < 30; ++round) {
            // Each round starts from the file's own content, so edits add up within a round (1 to
            // 3) but not across the 30.
            VariableEnvironment environment = readEnvironment(bytes);
            for (int edits = 1 + int(random() % 3); edits > 0; --edits) {
                auto& values = environment.values;
                // Avoids a remainder by zero on an empty list. With rows present `at` is below
                // size(), so case 4 inserts before an existing row and never at the end.
                const std::size_t at = values.empty() ? 0 : random() % values.size();
                switch (random() % 6) {
                case 0: if (!values.empty()) values[at].value = "v" + std::to_string(random() % 100); break;
                case 1: if (!values.empty()) values[at].isEnabled = !values[at].isEnabled; break;
                case 2: if (!values.empty()) values[at].type = values[at].isSecret() ? std::optional<std::string>() : "secret"; break;
                case 3: if (!values.empty()) values.erase(values.begin() + long(at)); break;
                case 4: values.insert(values.begin() + long(values.empty() ? 0 : at), KeyValue("n" + std::to_string(random() % 100), "x: y")); break;
                default: environment.name = "Renamed " + std::to_string(random() % 10); break;
                }
            }
            SCOPED_TRACE(name + " round " + std::to_string(round));
            // Edits can cancel out, such as switching one row off and on again. Then nothing is
            // written, and the old bytes have to read back as the environment.
            const auto written = EnvironmentV3::fileData(environment, bytes, "Staging");
            const VariableEnvironment readBack = readEnvironment(written.value_or(bytes));
            EXPECT_EQ(readBack.name, environment.name);
            EXPECT_EQ(EnvironmentV3::normalizedRows(readBack.values), EnvironmentV3::normalizedRows(environment.values));
        }
    }
    // Fails if the walk finds too few fixtures, as the loop would then check little or nothing.
    EXPECT_GE(files, 3u);
}
