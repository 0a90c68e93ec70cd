// The repository's status and commit against plain git runs on the same work trees: 10,000
// files, 100 of them modified and 20 new.
#include <TrevixKit/git/GitRepository.h>
#include <platform/Process.h>

#include <bench/support/GitBenchRoot.h>
#include <bench/support/TimeRecorder.h>

#include <filesystem>
#include <stdexcept>

using namespace TrevixKit;
using KelvorPlatform::CancelToken;
using KtBench::writeFile;
namespace fs = std::filesystem;

namespace {

fs::path root;
GitTool tool;
GitTool setUpTool;

// The default argument is evaluated at each call, so it picks up the tool that main assigns later.
// A non-zero exit status throws, so a failed step ends the run instead of being timed as a fast
// one.
void git(const fs::path& folder, const std::vector<std::string>& arguments, const GitTool& with = tool)
{
    if (with.run(arguments, folder, false, CancelToken()).status != 0)
        throw std::runtime_error("git failed: " + arguments.front());
}

void setUp(const fs::path& folder, const std::vector<std::string>& arguments)
{
    git(folder, arguments, setUpTool);
}

fs::path makeWorkTree(const std::string& name)
{
    const auto folder = root / name;
    setUp(root, {"init", "-q", "-b", "main", folder.string()});
    setUp(folder, {"config", "user.name", "Bench"});
    setUp(folder, {"config", "user.email", "bench@example.invalid"});
    // A hundred files to a folder: i = 250 writes d2/f250.json.
    for (int i = 0; i < 10000; ++i)
        writeFile(folder / ("d" + std::to_string(i / 100)) / ("f" + std::to_string(i) + ".json"),
                  "{\"id\":\"" + std::to_string(i) + "\",\"body\":\"" + std::string(200, 'x') + "\"}\n");
    setUp(folder, {"add", "-A"});
    setUp(folder, {"commit", "-q", "-m", "files"});
    // Rewrites the first file of each folder after the commit: i = 3 changes d3/f300.json. These
    // edits and the new files below stay uncommitted, which gives status something to report.
    for (int i = 0; i < 100; ++i)
        writeFile(folder / ("d" + std::to_string(i)) / ("f" + std::to_string(i * 100) + ".json"), "{\"changed\":true}\n");
    for (int i = 0; i < 20; ++i)
        writeFile(folder / "new" / ("n" + std::to_string(i) + ".json"), "{}\n");
    return folder;
}

fs::path ours, reference;

void statusOurs(benchmark::State& state)
{
    // Opened before the loop, so the timing covers the status calls alone.
    const auto repository = *GitRepository::open(ours, tool, CancelToken());
    for (auto _ : state)
        benchmark::DoNotOptimize(repository.status(CancelToken()));
}

void statusGit(benchmark::State& state)
{
    KelvorPlatform::Process::Options options;
    options.program = tool.executable.string();
    // With --untracked-files=all git lists the 20 new files one by one, where its default would
    // give only their folder.
    options.arguments = {"status", "--porcelain=v2", "-z", "--branch", "--untracked-files=all", "--", "."};
    options.workingDirectory = reference;
    options.environment.set = tool.processEnvironment();
    for (auto _ : state)
        benchmark::DoNotOptimize(KelvorPlatform::Process::run(options));
}

// Shared by both commit benchmarks and never reset. In a full run ours gets rounds 1 to 10 and
// reference 11 to 20, so the text differs each time; with unchanged files git commit would find
// nothing to commit and exit non-zero.
int round = 0;

std::vector<std::string> touchTen(const fs::path& folder)
{
    ++round;
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) {
        // The second file of folders 50 to 59: i = 0 gives d50/f5001.json, i = 9 gives
        // d59/f5901.json. None is among the 100 files makeWorkTree modified, which are the first
        // of their folders.
        const std::string path = "d" + std::to_string(50 + i) + "/f" + std::to_string((50 + i) * 100 + 1) + ".json";
        writeFile(folder / path, "{\"round\":" + std::to_string(round) + "}\n");
        paths.push_back(path);
    }
    return paths;
}

void commitOurs(benchmark::State& state)
{
    const auto repository = *GitRepository::open(ours, tool, CancelToken());
    for (auto _ : state) {
        // Writing the ten files is preparation and stays out of the measured time.
        state.PauseTiming();
        const auto paths = touchTen(ours);
        state.ResumeTiming();
        repository.commit("ten files", "", paths, CancelToken());
    }
}

void commitGit(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto paths = touchTen(reference);
        state.ResumeTiming();
        std::vector<std::string> add = {"add", "--"};
        add.insert(add.end(), paths.begin(), paths.end());
        git(reference, add);
        // Without -a only the ten paths just added are committed; the 100 modified and 20 new
        // files remain for the next round.
        git(reference, {"commit", "-q", "-m", "ten files"});
    }
}

} // namespace

int main(int argc, char** argv)
{
    const KtBench::GitBenchRoot run("git");
    // These globals must be set before makeWorkTree, which reads root and setUpTool.
    root = run.root;
    tool = run.tool;
    setUpTool = run.setUp;
    ours = makeWorkTree("ours");
    reference = makeWorkTree("reference");

    // The work is in git's processes, not this one's CPU: the number of runs follows the clock.
    benchmark::RegisterBenchmark("StatusOurs", statusOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    benchmark::RegisterBenchmark("StatusGit", statusGit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    // A fixed count gives both trees the same number of commits, so their histories grow alike.
    benchmark::RegisterBenchmark("CommitOurs", commitOurs)->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("CommitGit", commitGit)->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::Initialize(&argc, argv);
    // Passed as the display reporter, it receives the results as the benchmarks run, so the ratios
    // can only be printed afterwards.
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    recorder.printRatio("status_vs_git_status", "StatusOurs", "StatusGit", "<= 1.25");
    recorder.printRatio("commit_ten_files_vs_git_add_commit", "CommitOurs", "CommitGit", "<= 2");
    return 0;
}
