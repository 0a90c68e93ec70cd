#pragma once
#include <TrevixKit/v3/YAML.h>
#include <TrevixKit/v3/YAMLTree.h>

#include <gtest/gtest.h>

#include <ostream>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

namespace V3Test {

// The root of a document that must parse.
inline TrevixKit::YAML yaml(std::string_view text)
{
    auto parsed = TrevixKit::YAML::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed.yaml : TrevixKit::YAML();
}

} // namespace V3Test

namespace TrevixKit {
// Failures show a tree as the file text it renders to.
inline void PrintTo(const YAMLTree& tree, std::ostream* out)
{
    try {
        *out << "\n" << tree.text();
    } catch (const YAMLTree::Unsupported&) {
        *out << "(too deep)";
    }
}
} // namespace TrevixKit

namespace V3Test {

// The pairs of YAML texts that the pure-Python SafeLoader of python3-yaml (a reader
// independent of libyaml) loads to different values, by index; a text it can't load counts
// as different. Fails the test when python3 can't run.
std::vector<std::size_t> independentReaderDifferences(const std::vector<std::pair<std::string, std::string>>& pairs);

} // namespace V3Test
