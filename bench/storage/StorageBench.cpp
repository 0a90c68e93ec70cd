// Loading and rereading a personal workspace of 10,000 request files in 100 folders, against
// a bare walk of the same folders (readdir, then open, read and close each file).
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <bench/support/TimeRecorder.h>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace TrevixKit;
namespace fs = std::filesystem;

namespace {

// Both are set in main before any benchmark runs, since the registered functions receive nothing
// but their State.
fs::path root;
std::unique_ptr<WorkspaceFiles> store;

// Needs `root` set. Writes 100 × 100 = 10,000 request files plus 100 _folder.json and one
// _collection.json, in addition to what createSpace makes.
void makeSpace()
{
    WorkspaceFiles::createSpace(root);
    const fs::path collection = root / "collections" / "Big";
    fs::create_directories(collection);
    std::ofstream(collection / "_collection.json") << R"({"id": "big", "name": "Big"})" << '\n';
    for (int folder = 0; folder < 100; ++folder) {
        const std::string folderName = "Folder " + std::to_string(folder);
        fs::create_directories(collection / folderName);
        // The name goes into the JSON unescaped, which holds because it is only letters, a space
        // and digits. `seq` runs from 1000 for folder 0 to 100000 for folder 99.
        std::ofstream(collection / folderName / "_folder.json")
            << R"({"id": "folder-)" << folder << R"(", "name": ")" << folderName << R"(", "seq": )" << (folder + 1) * 1000 << "}\n";
        for (int request = 0; request < 100; ++request) {
            Item item("Request " + std::to_string(request),
                      Request("GET", "https://api.example.com/v1/items/" + std::to_string(request) + "?page={{page}}",
                              {KeyValue("Accept", "application/json"), KeyValue("Authorization", "Bearer {{token}}")}));
            // Request names repeat in each folder, so the folder number keeps the ids distinct:
            // "request-3-7" is request 7 of folder 3.
            item.id = "request-" + std::to_string(folder) + "-" + std::to_string(request);
            item.seq = (request + 1) * 1000;
            std::ofstream(collection / folderName / ("Request " + std::to_string(request) + ".json")) << item.spaceFileData();
        }
    }
}

// The reference: list every folder and read every file, nothing more.
std::size_t bareWalk(const fs::path& folder)
{
    std::size_t bytes = 0;
    DIR* stream = ::opendir(folder.c_str());
    if (!stream)
        return 0;
    char buffer[16384];
    while (const dirent* entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        // Following "." would make the recursion walk the same folder again and again.
        if (name == "." || name == "..")
            continue;
        const fs::path path = folder / name;
        // The type comes with the entry, so the walk needs no stat call per file.
        if (entry->d_type == DT_DIR) {
            bytes += bareWalk(path);
            continue;
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // End of file (0) and a read error (-1) both end the loop; bytes read up to then still
        // count.
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes += static_cast<std::size_t>(got);
        ::close(fd);
    }
    ::closedir(stream);
    return bytes;
}

void walk(benchmark::State& state)
{
    for (auto _ : state) {
        std::size_t bytes = bareWalk(root / "collections") + bareWalk(root / "environments");
        benchmark::DoNotOptimize(bytes);
    }
}

void load(benchmark::State& state)
{
    for (auto _ : state) {
        // A new store and secret store in each iteration, so no load can profit from what an
        // earlier instance kept. Making them is part of the time.
        WorkspaceFiles fresh(root, root.parent_path() / "local", std::make_shared<MemorySecretStore>());
        auto loaded = fresh.load();
        benchmark::DoNotOptimize(loaded);
    }
}

void reloadUnchanged(benchmark::State& state)
{
    // Loaded once outside the timed loop, as the state each reload compares the disk with.
    const auto loaded = store->load();
    for (auto _ : state) {
        // An empty result means nothing changed. Otherwise the run is marked as failed,
        // TimeRecorder skips it, and no ratio is printed from it.
        auto reloaded = store->reload(loaded.collections, loaded.environments, loaded.globals, false);
        if (reloaded)
            state.SkipWithError("the unchanged space reads as changed");
        benchmark::DoNotOptimize(reloaded);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // mkdtemp replaces the X's in place, so `pattern` then holds the real path, used below for
    // both folders and the removal.
    std::string pattern = (fs::temp_directory_path() / "kt-bench-storage-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    root = fs::path(pattern) / "space";
    makeSpace();
    store = std::make_unique<WorkspaceFiles>(root, fs::path(pattern) / "local", std::make_shared<MemorySecretStore>());

    // All three share one unit because printRatio divides the times as displayed: Load at 120 ms
    // over Walk at 40 ms gives 3.000.
    benchmark::RegisterBenchmark("Walk", walk)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Load", load)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReloadUnchanged", reloadUnchanged)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    recorder.printRatio("load_10k", "Load", "Walk", "<= 5");
    recorder.printRatio("reload_unchanged_10k", "ReloadUnchanged", "Walk", "<= 1.5");
    // The store goes before the folders it works on are removed. A failed removal is ignored and
    // leaves the exit code at 0.
    store.reset();
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return 0;
}
