// ajv (2020-12, all errors, ajv-formats) as the verdict oracle of the schema cases: it agrees with
// every row that doesn't name a reason to differ.
#include "SchemaCases.h"

#include <Davazure/JSONReader.h>
#include <platform/Process.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace Davazure;

TEST(SchemaCasesPeer, AjvAgreesOutsideTheListedRows)
{
    const std::string peers = std::string(KT_SOURCE_DIR) + "/tests/peers";
    if (!KtTest::programExists("node") || !std::filesystem::exists(peers + "/node_modules/ajv-formats")) {
        // Under CI a missing peer fails the test, so the comparison can't drop out there
        // unnoticed; elsewhere it is only skipped.
        if (KtTest::underCI())
            FAIL() << "node with ajv and ajv-formats is missing (run scripts/setup.sh)";
        GTEST_SKIP() << "node with ajv and ajv-formats is missing";
    }
    KelvorPlatform::Process::Options options;
    options.program = "node";
    options.arguments = {peers + "/schema-verdicts.js", DavazureTest::schemaCasesPath()};
    options.timeLimit = std::chrono::seconds(120);
    const auto result = KelvorPlatform::Process::run(options);
    ASSERT_TRUE(result.succeeded()) << result.standardError;
    const auto verdicts = JSONReader::parse(result.standardOutput);
    const auto groups = DavazureTest::schemaCases();
    // Verdicts carry no names here and are matched to groups by position, so the sizes must agree
    // before anything is indexed.
    ASSERT_EQ(verdicts.arrayValue()->size(), groups.size());
    std::size_t compared = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& verdict = (*verdicts.arrayValue())[g];
        // The script keeps a null entry for a group it doesn't judge, which keeps the later
        // positions aligned.
        if (groups[g].dialect != "3.1") {
            EXPECT_TRUE(verdict.isNull());
            continue;
        }
        for (std::size_t r = 0; r < groups[g].rows.size(); ++r) {
            const auto& row = groups[g].rows[r];
            // The index still advances past a skipped row, so verdict r keeps belonging to row r.
            if (row.ajv)
                continue;
            SCOPED_TRACE(groups[g].keyword + " " + row.data.jsonText(false));
            EXPECT_EQ((*verdict.arrayValue())[r].boolValue(), row.valid);
            ++compared;
        }
    }
    // Without a floor the test would pass even if nearly all rows were skipped; 101 compared rows
    // are the least it accepts.
    EXPECT_GT(compared, 100u);
}
