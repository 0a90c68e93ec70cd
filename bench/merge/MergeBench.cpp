// The line diff and the three-way line merge against git on the same files: git's start is
// part of its time, as it is of any run the application would make instead. Also the memory
// the diff of 20,000 lines against the same lines reversed takes, against the files' size.
#include <TrevixKit/merge/FieldNode.h>
#include <TrevixKit/merge/LineMerge.h>
#include <bench/support/TimeRecorder.h>
#include <platform/Process.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using namespace TrevixKit;

namespace {

// Set by main before makeFiles writes into it; runGit uses it as the working directory, so git
// gets plain file names.
fs::path root;
std::string bigBase, bigMine, bigTheirs, forward, backward;

std::string joined(const std::vector<std::string>& lines)
{
    // The last line gets a line break too: a and b become "a\nb\n".
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// 20,000 lines and the same lines reversed.
void makeReversed()
{
    std::vector<std::string> lines;
    // The number makes each line unique, so the text and its reverse share no common subsequence
    // longer than one line, a hard case for a diff.
    for (int i = 0; i < 20000; ++i)
        lines.push_back("line " + std::to_string(i) + " of the text");
    forward = joined(lines);
    std::reverse(lines.begin(), lines.end());
    backward = joined(lines);
}

// 100,000 lines of source-like text, and two versions with 500 scattered edits each.
void makeFiles()
{
    // The fixed seed gives the same random sequence in each run.
    std::mt19937 random(7);
    std::vector<std::string> base;
    for (int i = 0; i < 100000; ++i)
        base.push_back("    value_" + std::to_string(i) + " = compute(" + std::to_string(random() % 1000) + ", \"" +
                       std::to_string(random()) + "\");");
    // Takes the generator by reference, so the second version continues the sequence and edits
    // other places. The salt keeps the two versions' edited lines different even where they hit
    // the same line.
    auto edited = [&](int salt) {
        std::vector<std::string> lines = base;
        for (int e = 0; e < 500; ++e) {
            // The last edit starts at 499 * 199 = 99,301 and adds at most 199, so the index stays
            // below 100,000.
            const std::size_t at = (random() % 200) + static_cast<std::size_t>(e) * 199;   // scattered, never overlapping
            lines[at] = "    edited_" + std::to_string(salt) + "_" + std::to_string(e) + " = 0;";
        }
        return lines;
    };
    bigBase = joined(base);
    bigMine = joined(edited(1));
    bigTheirs = joined(edited(2));
    // The names are those the git benchmarks pass. forward and backward must already be filled by
    // makeReversed, or their files would be empty.
    for (auto [name, text] : {std::pair{"base", &bigBase}, std::pair{"mine", &bigMine}, std::pair{"theirs", &bigTheirs},
                              std::pair{"forward", &forward}, std::pair{"backward", &backward}})
        std::ofstream(root / name, std::ios::binary) << *text;
}

std::vector<std::string> linesOf(const std::string& text)
{
    auto lines = FieldNode::splitLines(text);
    // Drops one empty entry at the end, such as a split leaves after a final line break, so that
    // it doesn't count as a line.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

void runGit(std::vector<std::string> arguments)
{
    KelvorPlatform::Process::Options options;
    options.program = "/usr/bin/git";
    options.arguments = std::move(arguments);
    options.workingDirectory = root;
    // The exit status is not checked: git diff --no-index returns 1 when the files differ, and git
    // merge-file returns the number of conflicts.
    benchmark::DoNotOptimize(KelvorPlatform::Process::run(options));
}

void diffOurs(benchmark::State& state)
{
    // Splitting into lines is timed as well, since git also has to split the files it reads.
    for (auto _ : state)
        benchmark::DoNotOptimize(LineMerge::diff(linesOf(bigBase), linesOf(bigMine)));
}

void diffGit(benchmark::State& state)
{
    for (auto _ : state)
        runGit({"diff", "--no-index", "--numstat", "base", "mine"});
}

void mergeOurs(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LineMerge::merge(linesOf(bigBase), linesOf(bigMine), linesOf(bigTheirs)));
}

void mergeGit(benchmark::State& state)
{
    // git takes the base second, while LineMerge::merge takes it first. With -p the result goes to
    // the output; without it git would overwrite mine, and the next round would merge a different
    // file.
    for (auto _ : state)
        runGit({"merge-file", "-p", "mine", "base", "theirs"});
}

void reversedOurs(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LineMerge::diff(linesOf(forward), linesOf(backward)));
}

void reversedGit(benchmark::State& state)
{
    for (auto _ : state)
        runGit({"diff", "--no-index", "--minimal", "--numstat", "forward", "backward"});
}

long peakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux reports this in kilobytes. It is a high-water mark that never falls, so only growth
    // beyond an earlier peak shows.
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    std::string pattern = (fs::temp_directory_path() / "kt-bench-merge-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and root is taken from
    // pattern afterwards.
    if (!::mkdtemp(pattern.data()))
        return 1;
    root = pattern;

    // Memory first, while the process's peak is still its start and the two texts.
    makeReversed();
    const auto before = peakKilobytes();
    benchmark::DoNotOptimize(LineMerge::diff(linesOf(forward), linesOf(backward)));
    const double growth = static_cast<double>(peakKilobytes() - before) * 1024.0;
    makeFiles();

    benchmark::RegisterBenchmark("DiffOurs", diffOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DiffGit", diffGit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MergeOurs", mergeOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MergeGit", mergeGit)->Unit(benchmark::kMillisecond);
    // A fixed three rounds, in place of letting the library choose the number.
    benchmark::RegisterBenchmark("ReversedOurs", reversedOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("ReversedGit", reversedGit)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    recorder.printRatio("diff_100k_lines_vs_git_diff_numstat", "DiffOurs", "DiffGit", "<= 1");
    recorder.printRatio("merge_100k_lines_vs_git_merge_file", "MergeOurs", "MergeGit", "<= 1");
    recorder.printRatio("reversed_20k_lines_vs_git_diff_minimal", "ReversedOurs", "ReversedGit", "<= 2");
    // Both texts hold 448,890 bytes, so the target of 8 allows a growth of 8 * 897,780 = 7,182,240
    // bytes.
    std::printf("ratio: reversed_20k_lines_memory_growth = %.3f (target <= 8)\n",
                growth / static_cast<double>(forward.size() + backward.size()));
    // With an error code, a failed removal doesn't throw and the results still end with exit
    // status 0.
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
