// Seeded random edits of every fixture file: the patch either fails with its message or gives
// bytes that read back as the edited tree (by our reader and by python3-yaml's pure-Python
// loader) and scan again.
#include "V3Support.h"

#include <TrevixKit/v3/YAMLPatch.h>

#include <tests/support/YAMLTreeEdits.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using TrevixKit::YAMLPatch;
using TrevixKit::YAMLSpans;
using TrevixKit::YAMLTree;

namespace {

std::vector<std::pair<std::string, std::string>> fixtureFiles()
{
    std::vector<std::pair<std::string, std::string>> files;
    const std::filesystem::path root = std::filesystem::path(KT_SOURCE_DIR) / "tests/fixtures/v3";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".yaml")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files.emplace_back(entry.path().lexically_relative(root).string(), bytes.str());
    }
    return files;
}

} // namespace

TEST(YAMLPatchProperty, RandomEditsReadBackAsTheEditedTree)
{
    std::mt19937 random(20261213);
    std::vector<std::pair<std::string, std::string>> independent;
    std::size_t written = 0;
    std::vector<std::pair<std::string, YAMLPatch>> patches;
    for (const auto& [path, bytes] : fixtureFiles()) {
        try {
            patches.emplace_back(path, YAMLPatch(bytes));
        } catch (const YAMLPatch::Failure&) {
            // Files the patch refuses are covered by its own tests.
        }
    }
    const std::size_t opened = patches.size();
    // Files whose plain scalars the two readers type alike can be compared by value.
    std::vector<std::pair<std::string, std::string>> renderings;
    for (const auto& [path, patch] : patches)
        renderings.emplace_back(patch.bytes(), patch.tree().text());
    const auto incomparable = V3Test::independentReaderDifferences(renderings);
    for (std::size_t index = 0; index < patches.size(); ++index) {
        const auto& path = patches[index].first;
        const YAMLPatch* patch = &patches[index].second;
        ASSERT_EQ(patch->apply(patch->tree()), patch->bytes()) << path;
        const bool comparable = std::find(incomparable.begin(), incomparable.end(), index) == incomparable.end();
        for (int round = 0; round < 25; ++round) {
            YAMLTree tree = patch->tree();
            const int edits = 1 + int(random() % 3);
            for (int i = 0; i < edits; ++i)
                KtTest::editTree(tree, [&random] { return std::uint32_t(random()); });
            SCOPED_TRACE(path + " round " + std::to_string(round));
            std::string result;
            try {
                result = patch->apply(tree);
            } catch (const YAMLPatch::Failure& failure) {
                EXPECT_FALSE(failure.description().empty());
                continue;
            }
            ++written;
            const auto readBack = YAMLTree::parse(result);
            ASSERT_TRUE(readBack);
            EXPECT_EQ(*readBack, tree) << result;
            EXPECT_NO_THROW(EXPECT_TRUE(YAMLSpans(result).root()));
            if (comparable)
                independent.emplace_back(result, tree.text());
        }
    }
    EXPECT_GT(opened, 10u);
    EXPECT_GT(written, opened * 12);   // most edits are written, not refused
    std::vector<std::size_t> different = V3Test::independentReaderDifferences(independent);
    for (const auto index : different)
        ADD_FAILURE() << "python3-yaml reads these differently:\n" << independent[index].first << "---\n" << independent[index].second;
}
