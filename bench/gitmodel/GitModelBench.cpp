// One read pass of the git model (status, change rows, commits, unpushed commits, branches) at
// an unchanged HEAD, against one bare "git status" on the same tree: 10,000 files, 100 commits,
// 100 of the files changed. And the status and change rows of a space with 100,000 new request
// files, against "git status --porcelain" listing the same files (rounds taking turns, their
// medians printed), and the longest turn of the model's thread in the first read of that space.
// And a click on a listed commit (the commit asked of the model and opened in its tab): the
// first commit, of 10,000 files, against the second, of one.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/ManualExecutor.h>
#include <platform/Process.h>
#include <platform/UserDefaults.h>
#include <tests/support/UnsyncedOperations.h>

#include <bench/support/GitBenchRoot.h>
#include <bench/support/TimeRecorder.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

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
Model* big = nullptr;
fs::path bigFolder;
constexpr int bigCount = 100000;

using KtTest::UnsyncedOperations;

// A space with one committed request, then a collection of 100,000 requests in 500 folders
// that is not committed.
void makeBigSpace(const fs::path& root, const Space& space)
{
    bigFolder = root / "big";
    git(root, {"init", "-q", "-b", "main", bigFolder.string()});
    git(bigFolder, {"config", "user.name", "Bench"});
    git(bigFolder, {"config", "user.email", "bench@example.invalid"});
    TrevixKit::WorkspaceFiles::createSpace(bigFolder);
    git(bigFolder, {"add", "-A"});
    git(bigFolder, {"commit", "-q", "-m", "space"});
    UnsyncedOperations unsynced;
    TrevixKit::WorkspaceFiles writer(bigFolder, space.dataFolder(), std::make_shared<TrevixKit::MemorySecretStore>(), std::nullopt,
                                     unsynced);
    writer.load();
    std::vector<TrevixKit::Item> folders;
    for (int f = 0; f < bigCount / 200; ++f) {
        std::vector<TrevixKit::Item> requests;
        for (int r = 0; r < 200; ++r) {
            TrevixKit::Item item("Request " + std::to_string(f * 200 + r),
                                 TrevixKit::Request("GET", "https://example.test/items/" + std::to_string(f * 200 + r)));
            item.id = "r" + std::to_string(f * 200 + r);
            requests.push_back(std::move(item));
        }
        auto folder = TrevixKit::Item::folder("Folder " + std::to_string(f), std::move(requests));
        folder.id = "f" + std::to_string(f);
        folders.push_back(std::move(folder));
    }
    writer.save(TrevixKit::Collection("Big", std::move(folders), "big"), true);
}

// A status read and its change rows, with the time the read alone took (git's run and its
// parse) and the number of rows.
struct StatusRowsTimes {
    double read = 0;
    std::size_t count = 0;
};

KelvorPlatform::Task<StatusRowsTimes> statusAndRows(std::shared_ptr<GitModel> git)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const TrevixKit::GitRepository repo = *git->repository.get();
    auto status = co_await KelvorPlatform::onWorker([repo](const CancelToken& cancel) { return repo.status(cancel); });
    const auto read = Clock::now();
    auto rows = co_await git->changeRows(std::move(status), repo);
    co_return StatusRowsTimes {std::chrono::duration<double, std::milli>(read - start).count(), rows.size()};
}

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

double bareStatusMilliseconds()
{
    KelvorPlatform::Process::Options options;
    options.program = tool.executable.string();
    // The same files listed one by one, as the rows need them.
    options.arguments = {"status", "--porcelain", "--untracked-files=all"};
    options.workingDirectory = bigFolder;
    options.environment.set = tool.processEnvironment();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(KelvorPlatform::Process::run(options));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct BigFigures {
    double rows = 0;
    double read = 0;
    double git = 0;
    double ratio = 0;
};
std::optional<BigFigures> bigFigures;
constexpr int bigRounds = 9;

// Rounds of one bare "git status" and one status read with its rows, the two taking turns to
// go first, so a change of the machine's load meets both alike; the medians stand for them.
void bigStatusRows(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<double> rows, reads, gits, ratios;
        for (int round = 0; round < bigRounds; ++round) {
            double bare = 0;
            if (round % 2)
                bare = bareStatusMilliseconds();
            // The whole wait: from the start to the task's end, its scheduled slices included.
            const auto start = std::chrono::steady_clock::now();
            const auto times = KelvorPlatform::runToCompletion(big->executor, statusAndRows(big->git), {}, std::chrono::minutes(5));
            const double whole = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (round % 2 == 0)
                bare = bareStatusMilliseconds();
            if (times.count < std::size_t(bigCount)) {
                state.SkipWithError("the rows do not hold the 100,000 new files");
                return;
            }
            rows.push_back(whole);
            reads.push_back(times.read);
            gits.push_back(bare);
            ratios.push_back(whole / bare);
        }
        bigFigures = BigFigures {median(rows), median(reads), median(gits), median(ratios)};
        state.counters["rows_ms"] = bigFigures->rows;
        state.counters["status_read_ms"] = bigFigures->read;
        state.counters["git_status_ms"] = bigFigures->git;
    }
}

std::chrono::microseconds threadTime()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::microseconds(now.tv_nsec / 1000);
}

// The longest turn of the executor's thread (its own CPU time) from the status read to the rows
// stored whole, found by a probe set again at every turn; the window's events wait that long.
// None when the rows were not all stored in time: a figure from a read that failed is no figure.
std::optional<std::chrono::microseconds> longestTurn(Model& made, std::size_t rowCount)
{
    auto last = threadTime();
    std::chrono::microseconds longest {0};
    bool counting = false;
    bool finished = false;
    bool whole = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    std::function<void()> probe = [&] {
        const auto now = threadTime();
        if (counting)
            longest = std::max(longest, now - last);
        last = now;
        whole = made.git->rows->size() >= rowCount && made.git->included->size() >= rowCount;
        counting = made.git->refreshesDone.get() >= 1 && !whole;
        finished = (whole && !counting) || std::chrono::steady_clock::now() > deadline;
        // Due now, as the model's own pauses: those run in the order they were set.
        if (!finished)
            made.executor.postAfter(KelvorPlatform::Duration::zero(), probe);
    };
    made.executor.postAfter(KelvorPlatform::Duration::zero(), probe);
    made.executor.runUntil([&] { return finished; }, std::chrono::minutes(5));
    if (!whole)
        return std::nullopt;
    return longest;
}

// Binds a model to a space and waits for its first read; with a row count, measures the read's
// longest turn of the executor's thread.
void bindModel(Model& made, const fs::path& root, const Space& space, const std::string& defaultsName, std::size_t rowCount = 0,
          std::optional<std::chrono::microseconds>* longest = nullptr)
{
    made.defaults = std::make_unique<KelvorPlatform::UserDefaults>(root / defaultsName);
    auto store = std::make_shared<TrevixKit::WorkspaceFiles>(fs::path(space.path), space.dataFolder(),
                                                             std::make_shared<TrevixKit::MemorySecretStore>());
    AppModel::Services services {made.executor, *made.defaults};
    GitModel::Options options;
    options.environment = tool.environment;
    services.makeGit = [&made, options](AppModel& app) -> std::shared_ptr<GitLink> {
        made.git = GitModel::create(app, options);
        return std::make_shared<GitModelLink>(made.git);
    };
    made.app = std::make_unique<AppModel>(std::move(services), space, store, std::make_shared<TermsAcceptance>());
    if (longest)
        *longest = longestTurn(made, rowCount);
    made.executor.runUntil([&] { return made.git->refreshesDone.get() >= 1 && !made.git->reading.get(); }, std::chrono::minutes(5));
}

void unbind(Model& made)
{
    made.app.reset();
    made.git.reset();
    made.executor.runUntilIdle();
}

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

// The listed commit, asked for and opened as a click on its row does, again and again; the
// commit's tab is open after the first.
void openCommit(benchmark::State& state, bool first)
{
    const auto& listed = model->git->commits.get();
    if (listed.size() < 2) {
        state.SkipWithError("the commits are not listed");
        return;
    }
    // Beside each other at the list's end, so that finding either walks the same commits.
    const std::string id = listed[listed.size() - (first ? 1 : 2)].id;
    const std::size_t files = first ? 10000 : 1;
    for (auto _ : state) {
        const auto commit = model->git->commit(id);
        if (!commit || commit->files.size() < files) {
            state.SkipWithError("the commit does not hold its files");
            return;
        }
        model->git->openCommit(*commit);
    }
    const auto opened = model->git->openedCommits->find(id);
    if (opened == model->git->openedCommits->end() || opened->second.files.size() < files)
        state.SkipWithError("the opened commit does not hold its files");
}

void openFirstCommit(benchmark::State& state) { openCommit(state, true); }
void openSecondCommit(benchmark::State& state) { openCommit(state, false); }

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
    bindModel(made, root, Space {"7d3c1b7e-0a52-4c8e-9d5f-1b2a3c4d5e6f", folder.string(), std::nullopt}, "defaults.json");
    model = &made;

    const Space bigSpace {"5b0e4c1a-6f2d-4e8b-9c3a-2d1e0f9a8b7c", (root / "big").string(), std::nullopt};
    makeBigSpace(root, bigSpace);
    Model madeBig;
    // The first read of the big space lists its files and indexes its items from scratch.
    std::optional<std::chrono::microseconds> longest;
    bindModel(madeBig, root, bigSpace, "big-defaults.json", bigCount, &longest);
    big = &madeBig;

    // The work is in git's processes, not this one's CPU: the number of runs follows the clock.
    benchmark::RegisterBenchmark("ReadPass", readPass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    benchmark::RegisterBenchmark("StatusGit", statusGit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
    benchmark::RegisterBenchmark("StatusRows100kNewFiles", bigStatusRows)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("OpenCommit10kFiles", openFirstCommit)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("OpenCommitOneFile", openSecondCommit)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    recorder.printRatio("read_pass_vs_git_status", "ReadPass", "StatusGit", "<= 3");
    recorder.printRatio("open_commit_10k_files_vs_one", "OpenCommit10kFiles", "OpenCommitOneFile", "<= 2");
    if (bigFigures) {
        std::printf("status_100k_new_files: status and rows %.1f ms (the status read %.1f ms of it), bare git status %.1f ms; medians of %d rounds\n",
                    bigFigures->rows, bigFigures->read, bigFigures->git, bigRounds);
        std::printf("ratio: status_100k_new_files = %.3f (target <= 2)\n", bigFigures->ratio);
    }
    if (longest)
        std::printf("ratio: status_100k_longest_turn_ms = %.1f (target <= 50)\n", double(longest->count()) / 1000.0);
    else
        std::fprintf(stderr, "status_100k_longest_turn_ms: the first read did not store every row; no figure\n");
    unbind(madeBig);
    unbind(made);
    return 0;
}
