// Saving a Collection v3 folder of 2,000 requests (20 folders of 100), against libyaml's bare
// parse of every file of the folder: a save after one URL changed (plan, disk check, apply,
// and the plan's files and paths kept as the new last-read state), and a save with no change.
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/SavePlan.h>
#include <bench/support/LibyamlEvents.h>
#include <bench/support/TimeRecorder.h>

#include <benchmark/benchmark.h>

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

void makeFolder()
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
    state.files = CollectionV3::readFolder(folder);
    auto read = CollectionV3::read(state.files, "postman/collections/Big");
    state.collection = std::move(read.collection);
    state.paths = std::move(read.paths);
}

CollectionV3::SavePlan planFor(const Collection& edited)
{
    const std::map<std::string, std::string> noCopies;
    return CollectionV3::planSave({state.collection, edited, state.paths, state.files, folder.filename().string(), noCopies,
                                   CollectionV3::folderExistence(folder)});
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

// Runs of a benchmark share the folder, so the URL alternates across all of them.
int turn = 0;

void saveOneURL(benchmark::State& run)
{
    for (auto _ : run) {
        Collection edited = state.collection;
        Item& request = edited.items[7].children->at(42);
        request.request->url.setRaw("https://api.example.com/v1/items/42?page={{page}}&turn=" + std::to_string(++turn % 2));
        auto plan = planFor(edited);
        if (plan.writes.size() != 1)
            run.SkipWithError("one URL change should write one file");
        plan.apply(folder);
        state = {std::move(edited), std::move(plan.paths), std::move(plan.files)};
    }
}

void saveUnchanged(benchmark::State& run)
{
    for (auto _ : run) {
        auto plan = planFor(state.collection);
        if (!plan.isEmpty())
            run.SkipWithError("an unchanged save should plan nothing");
        benchmark::DoNotOptimize(plan);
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

    benchmark::RegisterBenchmark("LibyamlParse", libyamlParse)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SaveOneURL", saveOneURL)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SaveUnchanged", saveUnchanged)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    recorder.printRatio("save_one_url_2k", "SaveOneURL", "LibyamlParse", "<= 1");
    recorder.printRatio("save_unchanged_2k", "SaveUnchanged", "LibyamlParse", "<= 0.2");
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return 0;
}
