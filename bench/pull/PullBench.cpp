// A pull bringing 500 changed request files into a clone with 50 uncommitted changes to other
// files, against git's own stash push, merge and stash pop on an identical clone.
#include <TrevixKit/git/GitRepository.h>
#include <TrevixKit/merge/PullState.h>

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
fs::path teammate, ours, reference;
// Shared by both benchmarks and never reset. With three iterations each, PullOurs uses rounds 1 to
// 3 and PullGit 4 to 6, so the files always differ from the last commit and git has something to
// commit.
int round = 0;

// A nonzero exit status becomes an exception, so a failed step can't pass for a fast one. The
// default tool is looked up at each call and so has the environment that main() gives it. The
// arguments must not be empty, since the error text uses the first.
void git(const fs::path& folder, const std::vector<std::string>& arguments, const GitTool& with = tool)
{
    const auto output = with.run(arguments, folder, false, CancelToken());
    if (output.status != 0)
        throw std::runtime_error("git failed: " + arguments.front() + ": " + output.errors);
}

void setUp(const fs::path& folder, const std::vector<std::string>& arguments)
{
    git(folder, arguments, setUpTool);
}

// The url is pasted in without JSON escaping, so it must hold no quotes or backslashes. Between
// rounds only the url line of a file changes.
std::string request(int index, const std::string& url)
{
    return "{\n  \"id\": \"r" + std::to_string(index) + "\",\n  \"name\": \"Request " + std::to_string(index) +
           "\",\n  \"request\": {\n    \"method\": \"GET\",\n\n    \"url\": \"" + url + "\"\n  }\n}\n";
}

// The teammate changes the 500 requests; both clones fetch; each gets 50 local changes.
void prepareRound()
{
    ++round;
    for (int i = 0; i < 500; ++i)
        writeFile(teammate / "collections/API" / ("Request " + std::to_string(i) + ".json"),
                  request(i, "https://x/" + std::to_string(round) + "/" + std::to_string(i)));
    setUp(teammate, {"add", "-A"});
    setUp(teammate, {"commit", "-q", "-m", "Round " + std::to_string(round)});
    setUp(teammate, {"push", "-q", "origin", "main"});
    // Fetching here, while the timer is paused, means both timed sides only integrate an
    // origin/main that is already local.
    for (const auto& clone : {ours, reference}) {
        setUp(clone, {"fetch", "-q", "origin"});
        // The teammate never edits these files after the first commit, so they can't conflict with
        // the pull. Each round overwrites the same 50, which keeps the count of uncommitted files
        // at 50.
        for (int i = 0; i < 50; ++i)
            writeFile(clone / "collections/Local" / ("Local " + std::to_string(i) + ".json"),
                      request(1000 + i, "https://local/" + std::to_string(round) + "/" + std::to_string(i)));
    }
}

void pullOurs(benchmark::State& state)
{
    const auto repository = *GitRepository::open(ours, tool, CancelToken());
    for (auto _ : state) {
        state.PauseTiming();
        prepareRound();
        state.ResumeTiming();
        const auto outcome = repository.pull("origin/main", {}, {}, CancelToken());
        // The kept count must equal the 50 local edits made by prepareRound(), so change the two
        // together.
        if (outcome.kind != PullOutcome::Kind::pulled || outcome.report.kept.size() != 50)
            state.SkipWithError("the pull did not bring everything");
    }
}

void pullGit(benchmark::State& state)
{
    // When PullOurs has run first, this clone has fetched its three rounds without merging them.
    // The first merge here then spans four commits, though they touch the same 500 files.
    for (auto _ : state) {
        state.PauseTiming();
        prepareRound();   // both clones get the same round; this one pulls it with git alone
        state.ResumeTiming();
        // The stash clears the local edits before the merge, and the pop below brings them back,
        // leaving them uncommitted for the next round.
        git(reference, {"stash", "push", "-u", "-q", "-m", "before a pull"});
        git(reference, {"merge", "-q", "--ff", "--no-edit", "origin/main"});
        git(reference, {"stash", "pop", "-q"});
    }
}

} // namespace

int main(int argc, char** argv)
{
    const KtBench::GitBenchRoot run("pull");
    root = run.root;
    tool = run.tool;
    // git needs an identity for commits, and a stash is stored as commits too, so the timed tool
    // needs these as well as the set-up one.
    tool.environment.insert({{"GIT_AUTHOR_NAME", "Bench"}, {"GIT_AUTHOR_EMAIL", "bench@example.invalid"},
                             {"GIT_COMMITTER_NAME", "Bench"}, {"GIT_COMMITTER_EMAIL", "bench@example.invalid"}});
    // Copied after the identity is added, so set-up commits have an author. The extra set-up
    // variables go into this copy alone and don't reach the timed commands.
    setUpTool = tool;
    setUpTool.environment.insert(run.setUp.environment.begin(), run.setUp.environment.end());
    setUp(root, {"init", "-q", "--bare", "-b", "main", (root / "remote").string()});
    teammate = root / "teammate";
    setUp(root, {"init", "-q", "-b", "main", teammate.string()});
    for (int i = 0; i < 500; ++i)
        writeFile(teammate / "collections/API" / ("Request " + std::to_string(i) + ".json"), request(i, "https://x/" + std::to_string(i)));
    // Committed at the start so that the later local writes are edits to tracked files, not new
    // ones.
    for (int i = 0; i < 50; ++i)
        writeFile(teammate / "collections/Local" / ("Local " + std::to_string(i) + ".json"), request(1000 + i, "https://local/" + std::to_string(i)));
    setUp(teammate, {"add", "-A"});
    setUp(teammate, {"commit", "-q", "-m", "Start"});
    setUp(teammate, {"remote", "add", "origin", (root / "remote").string()});
    // The push has to come before the clones below, which take their main branch and these files
    // from the remote.
    setUp(teammate, {"push", "-q", "-u", "origin", "main"});
    ours = root / "ours";
    reference = root / "reference";
    setUp(root, {"clone", "-q", (root / "remote").string(), ours.string()});
    setUp(root, {"clone", "-q", (root / "remote").string(), reference.string()});

    // A fixed count, because each iteration needs a full untimed round of writes, a commit, a push
    // and two fetches, which the library's own choice of count would not take into account.
    benchmark::RegisterBenchmark("PullOurs", pullOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("PullGit", pullGit)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    recorder.printRatio("pull_vs_git_stash_merge_pop", "PullOurs", "PullGit", "<= 3");
    return 0;
}
