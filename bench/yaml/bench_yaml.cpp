// Editing a 2 MB request file (a literal-block body, 2,000 header rows) in place, against a
// bare libyaml event parse of the same bytes. Ends with one ratio line per target.
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/EditedFile.h>
#include <TrevixKit/v3/FileEdit.h>
#include <TrevixKit/v3/Writing.h>

#include <bench/support/LibyamlEvents.h>
#include <bench/support/TimeRecorder.h>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace TrevixKit;

const std::string& requestFile()
{
    static const std::string file = [] {
        std::string text = "$kind: http-request\nname: Big\n# the endpoint\nurl: https://api.example.com/items\nmethod: POST\nheaders:\n";
        for (int i = 0; i < 2000; ++i)
            text += "  - key: X-Header-" + std::to_string(i) + "\n    value: 'value " + std::to_string(i) + "'\n";
        text += "body:\n  type: json\n  content: |\n";
        while (text.size() < 2'000'000)
            text += "    {\"line\": \"some body text that fills the request file up to its size\"}\n";
        text += "order: 1000\n";
        return text;
    }();
    return file;
}

// The item the file holds, as the model would hand it to the writer.
const Item& requestModel()
{
    static const Item item = CollectionV3::requestItem(*YAML::parse(requestFile()).yaml, "Big");
    return item;
}

void BM_LibyamlEvents(benchmark::State& state)
{
    const std::string& file = requestFile();
    for (auto _ : state) {
        if (!KtBench::libyamlEvents(file)) {
            state.SkipWithError("libyaml failed");
            break;
        }
    }
}

// Open, edit and finish with the read-back of the whole request item: the request writer.
void BM_ChangeURL(benchmark::State& state)
{
    Item item = requestModel();
    item.request->url.setRaw("https://api.example.com/items/42");
    for (auto _ : state) {
        auto bytes = CollectionV3::editedRequestFile(item, requestFile(), "Big.request.yaml");
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_SaveUnchanged(benchmark::State& state)
{
    const Item& item = requestModel();
    for (auto _ : state) {
        auto bytes = CollectionV3::editedRequestFile(item, requestFile(), "Big.request.yaml");
        benchmark::DoNotOptimize(bytes);
    }
}

// The parts, to see where the time goes.
void BM_Compose(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(KelvorPlatform::YAMLDocument::compose(requestFile(), YAML::composeOptions()));
}

void BM_Open(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(EditedFile(requestFile()));
}

BENCHMARK(BM_LibyamlEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeURL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUnchanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("request file: %zu bytes\n", requestFile().size());
    {
        const EditedFile file(requestFile());
        YAMLTree tree = file.patch.tree();
        tree.set("url", YAMLTree::str("https://api.example.com/items/42"), {});
        const auto bytes = file.finished(tree).value_or("");
        std::printf("changed file: %zu bytes (%+zd)\n", bytes.size(), std::ptrdiff_t(bytes.size()) - std::ptrdiff_t(requestFile().size()));
    }
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    recorder.printRatio("change_url_vs_libyaml_events", "BM_ChangeURL", "BM_LibyamlEvents", "<= 8");
    recorder.printRatio("save_unchanged_vs_libyaml_events", "BM_SaveUnchanged", "BM_LibyamlEvents", "<= 4");
    benchmark::Shutdown();
    return 0;
}
