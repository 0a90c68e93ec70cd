// One read pass of the git model (status, change rows, commits, unpushed commits, branches) at
// an unchanged HEAD, against one bare "git status" on the same tree: 10,000 files, 100 commits,
// 100 of the files changed.
#include <KelvorTrevix/model/AppModel.h>
#include <KelvorTrevix/model/GitModel.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/ManualExecutor.h>
#include <platform/Process.h>
#include <platform/UserDefaults.h>

#include <bench/support/GitBenchRoot.h>
#include <bench/support/TimeRecorder.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

using namespace KelvorTrevix;
using KelvorPlatform::CancelToken;
namespace fs = std::filesystem;

namespace {

fs::path folder;
TrevixKit::GitTool tool;
TrevixKit::GitTool setUpTool;

void git(const fs::path& where, const std::vector<std::string>& arguments)
{
    if (setUpTool.run(arguments, where, false, CancelToken()).status != 0)
        throw std::runtime_error("git set-up failed");
}

void makeWorkTree(const fs::path& root)
{
    folder = root / "space";
    git(root, {"init", "-q", "-b", "main", folder.string()});
    git(folder, {"config", "user.name", "Bench"});
    git(folder, {"config", "user.email", "bench@example.invalid"});
    TrevixKit::WorkspaceFiles::createSpace(folder);
    for (int i = 0; i < 10000; ++i)
        KtBench::writeFile(folder / ("d" + std::to_string(i / 100)) / ("f" + std::to_string(i) + ".json"),
              "{\"id\":\"" + std::to_string(i) + "\",\"name\":\"F" + std::to_string(i) + "\",\"body\":\"" + std::string(200, 'x') + "\"}\n");
    git(folder, {"add", "-A"});
    git(folder, {"commit", "-q", "-m", "files"});
    for (int i = 1; i < 100; ++i) {
        KtBench::writeFile(folder / "d0" / "f0.json", "{\"round\":" + std::to_string(i) + "}\n");
        git(folder, {"commit", "-q", "-a", "-m", "commit " + std::to_string(i)});
    }
    for (int i = 0; i < 100; ++i)
        KtBench::writeFile(folder / ("d" + std::to_string(i)) / ("f" + std::to_string(i * 100 + 1) + ".json"), "{\"changed\":true}\n");
}

struct Model {
    KelvorPlatform::ManualExecutor executor;
    std::unique_ptr<KelvorPlatform::UserDefaults> defaults;
    std::shared_ptr<GitModel> git;
    std::unique_ptr<AppModel> app;
};
Model* model = nullptr;

void readPass(benchmark::State& state)
{
    for (auto _ : state)
        KelvorPlatform::runToCompletion(model->executor, model->git->refresh(false));
    if (model->git->rows->size() != 100)
        state.SkipWithError("the read did not find the 100 changed files");
}

void statusGit(benchmark::State& state)
{
    KelvorPlatform::Process::Options options;
    options.program = tool.executable.string();
    options.arguments = {"status", "--porcelain=v2", "-z", "--branch", "--untracked-files=all"};
    options.workingDirectory = folder;
    options.environment.set = tool.processEnvironment();
    for (auto _ : state)
        benchmark::DoNotOptimize(KelvorPlatform::Process::run(options));
}

} // namespace

int main(int argc, char** argv)
{
    const KtBench::GitBenchRoot bench("gitmodel");
    const fs::path& root = bench.root;
    tool = bench.tool;
    setUpTool = bench.setUp;
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / ".local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / ".config").c_str(), 1);
    makeWorkTree(root);

    Model made;
    made.defaults = std::make_unique<KelvorPlatform::UserDefaults>(root / "defaults.json");
    const Space space {"7d3c1b7e-0a52-4c8e-9d5f-1b2a3c4d5e6f", folder.string(), std::nullopt};
    auto store = std::make_shared<TrevixKit::WorkspaceFiles>(folder, space.dataFolder(), std::make_shared<TrevixKit::MemorySecretStore>());
    AppModel::Services services {made.executor, *made.defaults};
    GitModel::Options options;
    options.environment = tool.environment;
    services.makeGit = [&](AppModel& app) -> std::shared_ptr<GitLink> {
        made.git = GitModel::create(app, options);
        return std::make_shared<GitModelLink>(made.git);
    };
    made.app = std::make_unique<AppModel>(std::move(services), space, store, std::make_shared<TermsAcceptance>());
    made.executor.runUntil([&] { return made.git->refreshesDone.get() >= 1 && !made.git->reading.get(); }, std::chrono::minutes(5));
    model = &made;

    // The work is in git's processes, not this one's CPU: the number of runs follows the clock.
    benchmark::RegisterBenchmark("ReadPass", readPass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    benchmark::RegisterBenchmark("StatusGit", statusGit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    benchmark::Initialize(&argc, argv);
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    recorder.printRatio("read_pass_vs_git_status", "ReadPass", "StatusGit", "<= 3");
    made.app.reset();
    made.git.reset();
    made.executor.runUntilIdle();
    return 0;
}
