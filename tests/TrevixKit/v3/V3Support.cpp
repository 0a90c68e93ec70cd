/*
 * Lets a second YAML reader judge pairs of texts: both sides of each pair go to numbered files in
 * a temporary folder, one Python process compares them, and the indexes it prints become the
 * result.
 */
#include "V3Support.h"

#include <platform/Process.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace V3Test {

namespace {

// yaml.SafeLoader is the pure-Python loader (CSafeLoader would be libyaml again).
constexpr const char* script = R"(
import sys, yaml
folder, count = sys.argv[1], int(sys.argv[2])
def load(path):
    with open(path, 'rb') as f:
        return yaml.load(f.read().decode('utf-8'), Loader=yaml.SafeLoader)
for i in range(count):
    try:
        same = load('%s/%d.a.yaml' % (folder, i)) == load('%s/%d.b.yaml' % (folder, i))
    except Exception as e:
        same = False
    if not same:
        print(i)
)";

} // namespace

std::vector<std::size_t> independentReaderDifferences(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    namespace fs = std::filesystem;
    // The process id keeps test programs that run at once out of each other's folder; the random
    // part separates calls within one.
    const fs::path folder = fs::temp_directory_path() / ("kt-yaml-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    fs::create_directories(folder);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // Each unnamed stream closes at the end of its statement, so the files are complete before
        // Python starts.
        std::ofstream(folder / (std::to_string(i) + ".a.yaml"), std::ios::binary) << pairs[i].first;
        std::ofstream(folder / (std::to_string(i) + ".b.yaml"), std::ios::binary) << pairs[i].second;
    }
    KelvorPlatform::Process::Options options;
    options.program = "/usr/bin/python3";   // Debian's, with python3-yaml (not a user-installed one)
    options.arguments = {"-c", script, folder.string(), std::to_string(pairs.size())};
    const auto result = KelvorPlatform::Process::run(options);
    fs::remove_all(folder);
    EXPECT_TRUE(result.succeeded()) << result.standardError;
    std::vector<std::size_t> different;
    std::istringstream lines(result.standardOutput);
    // No output gives an empty result, also when Python couldn't start; only the expectation above
    // tells that apart from no differences.
    for (std::size_t index; lines >> index;)
        different.push_back(index);
    return different;
}

} // namespace V3Test
