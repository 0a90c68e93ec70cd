// Saving a Collection v3 folder of 2,000 requests (20 folders of 100), against libyaml's bare
// parse of every file of the folder: a save after one URL changed, as the application makes it
// through the team space's store (plan, disk check, apply, and the records: the last-read
// state, remembered ids, former paths, values kept on this computer), and a save with no change,
// the same way.
// And a team space's reload that finds nothing changed in such a folder of a git work tree,
// against `git status --porcelain` on that tree.
#include <TrevixKit/storage/RepoFiles.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/SavePlan.h>
#include <bench/support/LibyamlEvents.h>
#include <bench/support/TimeRecorder.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace TrevixKit;
namespace fs = std::filesystem;

namespace {

fs::path folder;

// What a save starts from, as the repository store keeps it.
struct LastRead {
    Collection collection;
    std::map<std::string, std::string> paths;
    CollectionV3::FolderFiles files;
};
LastRead state;

void writeFolder(const fs::path& folder)
{
    fs::create_directories(folder / ".resources");
    std::ofstream(folder / ".resources/definition.yaml") << "$kind: collection\nname: Big\n";
    for (int f = 0; f < 20; ++f) {
        const fs::path sub = folder / ("Folder " + std::to_string(f));
        fs::create_directories(sub / ".resources");
        std::ofstream(sub / ".resources/definition.yaml") << "$kind: collection\norder: " << (f + 1) * 1000 << "\n";
        for (int r = 0; r < 100; ++r) {
            std::ofstream(sub / ("Request " + std::to_string(r) + ".request.yaml"))
                << "$kind: http-request\n"
                << "description: Reads one item of the catalogue.\n"
                << "method: GET\n"
                << "url: https://api.example.com/v1/items/" << r << "?page={{page}}\n"
                << "headers:\n  Accept: application/json\n  Authorization: Bearer {{token}}\n"
                << "queryParams:\n  - key: page\n    value: '{{page}}'\n"
                << "settings:\n  followRedirects: true\n"
                << "order: " << (r + 1) * 1000 << "\n";
        }
    }
}

void makeFolder()
{
    writeFolder(folder);
    state.files = CollectionV3::readFolder(folder);
    auto read = CollectionV3::read(state.files, "postman/collections/Big");
    state.collection = std::move(read.collection);
    state.paths = std::move(read.paths);
}

void libyamlParse(benchmark::State& run)
{
    for (auto _ : run) {
        bool ok = true;
        for (const auto& [path, bytes] : state.files)
            ok = KtBench::libyamlEvents(bytes) && ok;
        benchmark::DoNotOptimize(ok);
    }
}

// A team space holding the same folder (no git needed to save), its store, and the collection
// as the application's model keeps it: edited in place, then saved.
std::unique_ptr<RepoFiles> space;
Collection model;
constexpr const char* spaceFolder = "postman/collections/Big";

bool makeSpace(const fs::path& base)
{
    writeFolder(base / "space" / spaceFolder);
    space = std::make_unique<RepoFiles>(base / "space", std::vector<std::string> {spaceFolder}, base / "space-local");
    space->markRead();
    auto parsed = space->read(space->diskSnapshot(), {});
    if (parsed.collections.size() != 1)
        return false;
    model = std::move(parsed.collections.front());
    return true;
}

// Runs of a benchmark share the folder, so the URL alternates across all of them.
int turn = 0;

void saveOneURL(benchmark::State& run)
{
    Item& request = model.items[7].children->at(42);
    for (auto _ : run) {
        request.request->url.setRaw("https://api.example.com/v1/items/42?page={{page}}&turn=" + std::to_string(++turn % 2));
        space->save(model);
    }
    // The URL's query is written as its query parameters.
    const auto saved = space->contents(std::string(spaceFolder) + "/Folder 7/Request 42.request.yaml");
    if (!saved || saved->find("- key: turn\n    value: '" + std::to_string(turn % 2) + "'\n") == std::string::npos)
        run.SkipWithError("the changed URL did not reach its file");
}

// The whole save of a collection with no change, through the store as the application saves.
void saveUnchanged(benchmark::State& run)
{
    const auto before = space->contents(std::string(spaceFolder) + "/Folder 7/Request 42.request.yaml");
    for (auto _ : run)
        space->save(model);
    if (space->contents(std::string(spaceFolder) + "/Folder 7/Request 42.request.yaml") != before)
        run.SkipWithError("an unchanged save changed a file");
}

// A work tree holding the same folder, committed, and the team space's store on it.
fs::path repository;
std::unique_ptr<RepoFiles> team;
extern "C" char** environ;

// Runs git in the work tree with its output dropped; false when it could not run or failed.
bool git(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"git", "-C", repository.string()});
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, "git", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return failed == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool makeRepository(const fs::path& base)
{
    repository = base / "repository";
    writeFolder(repository / "postman/collections/Big");
    // No user or system configuration reaches the bench's git.
    ::setenv("HOME", base.c_str(), 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    if (!git({"init", "-q"}) || !git({"add", "-A"})
        || !git({"-c", "user.name=Bench", "-c", "user.email=bench@example.com", "commit", "-q", "-m", "Big"}))
        return false;
    team = std::make_unique<RepoFiles>(repository, std::vector<std::string> {"postman/collections/Big"}, base / "local");
    team->markRead();
    team->read(team->diskSnapshot(), {});
    return true;
}

void gitStatus(benchmark::State& run)
{
    for (auto _ : run) {
        if (!git({"status", "--porcelain"}))
            run.SkipWithError("git status failed");
    }
}

void repositoryReloadUnchanged(benchmark::State& run)
{
    const std::vector<Collection> collections {*team->baseCollection(team->paths().begin()->first)};
    for (auto _ : run) {
        auto reloaded = team->reload(collections, {}, std::nullopt, false);
        if (reloaded)
            run.SkipWithError("the unchanged folder reads as changed");
        benchmark::DoNotOptimize(reloaded);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string pattern = (fs::temp_directory_path() / "kt-bench-v3save-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    folder = fs::path(pattern) / "Big";
    makeFolder();
    if (!makeSpace(fs::path(pattern))) {
        std::fprintf(stderr, "the space's folder did not read as one collection\n");
        return 1;
    }
    const bool hasRepository = makeRepository(fs::path(pattern));

    benchmark::RegisterBenchmark("LibyamlParse", libyamlParse)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SaveOneURL", saveOneURL)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SaveUnchanged", saveUnchanged)->Unit(benchmark::kMillisecond);
    if (hasRepository) {
        benchmark::RegisterBenchmark("GitStatus", gitStatus)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("RepositoryReloadUnchanged", repositoryReloadUnchanged)->Unit(benchmark::kMillisecond);
    } else {
        std::fprintf(stderr, "git could not make the work tree: no reload benchmark\n");
    }
    benchmark::Initialize(&argc, argv);
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    recorder.printRatio("save_one_url_2k", "SaveOneURL", "LibyamlParse", "<= 1");
    recorder.printRatio("save_unchanged_2k", "SaveUnchanged", "LibyamlParse", "<= 0.2");
    recorder.printRatio("reload_unchanged_2k", "RepositoryReloadUnchanged", "GitStatus", "<= 3");
    team.reset();
    space.reset();
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return 0;
}
