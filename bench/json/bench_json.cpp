// Source parsing, patching and memory of a generated 10 MB collection file, against
// nlohmann::json::parse of the same bytes. Ends with one ratio line per target.
#include <json/JSONPatch.h>
#include <json/JSONReader.h>
#include <json/JSONSource.h>
#include <json/JSONWriter.h>

#include <bench/support/TimeRecorder.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>

// Allocation accounting for the memory peak (bytes currently allocated, and the highest
// value since the last reset).
namespace {
// These atomics are initialised at compile time, so they are ready for allocations made by other
// static initialisers before main.
std::atomic<std::size_t> g_current{0};
std::atomic<std::size_t> g_peak{0};
// True only during sourceParsePeakBytes. In the timed runs the accounting costs one relaxed load
// for each allocation or release.
std::atomic<bool> g_tracking{false};

void noteAllocation(std::size_t size)
{
    if (!g_tracking.load(std::memory_order_relaxed))
        return;
    // fetch_add returns the value before the addition, so size is added again to get the new
    // total: with 100 bytes in use and 50 requested, now is 150.
    std::size_t now = g_current.fetch_add(size) + size;
    std::size_t peak = g_peak.load();
    // A failed exchange loads the current peak into `peak`, and the loop compares again. It ends
    // when this total is stored or another thread has stored one at least as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}
} // namespace

// Replaces the global allocation function for the whole program, nlohmann and the benchmark
// library included; the default array and nothrow forms forward to it. The header takes 16 bytes,
// not just the 8 of a 64-bit size, so that the returned pointer keeps malloc's 16-byte alignment.
// operator delete must step back by the same 16.
void* operator new(std::size_t size)
{
    // The size is stored in front of the block so that delete can account for it.
    void* block = std::malloc(size + 16);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    // Counts the bytes requested, without the header, so the peak does not include the cost of the
    // accounting itself.
    noteAllocation(size);
    return static_cast<char*>(block) + 16;
}

void operator delete(void* pointer) noexcept
{
    // Deleting null must do nothing, and there is no header in front of a null pointer to read.
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - 16;
    std::size_t size = *static_cast<std::size_t*>(block);
    // A block allocated before tracking began can be released during it. Without the limit the
    // unsigned counter would wrap: releasing 40 such bytes while the count is 0 subtracts 0.
    if (g_tracking.load(std::memory_order_relaxed))
        g_current.fetch_sub(std::min(size, g_current.load()));
    std::free(block);
}

// The size passed in is ignored, as the header already holds it.
void operator delete(void* pointer, std::size_t) noexcept
{
    operator delete(pointer);
}

namespace {

using namespace KelvorJSON;

// A collection in the Collection v2.1 shape, written as a new collection file is (tabs,
// "\n", ": "), grown until it reaches the wanted size.
std::string generateCollection(std::size_t wanted)
{
    JSONArray folders;
    std::size_t estimate = 0;
    // The loop runs on an estimate, not on the written size: each folder counts as 40 * 1450 =
    // 58,000 bytes, so 10,485,760 wanted bytes take 181 folders, or 7,240 requests.
    for (int f = 0; estimate < wanted; ++f) {
        JSONArray requests;
        for (int r = 0; r < 40; ++r) {
            // Unique across the file because a folder has fewer than 1,000 requests: request 5 of
            // folder 2 is 2005.
            const std::string id = std::to_string(f * 1000 + r);
            // The values hold quotes, line breaks and a non-ASCII letter, so the parsers meet
            // escapes and multi-byte text as well as plain strings.
            JSONObject request{
                {"method", r % 3 == 0 ? "POST" : "GET"},
                {"header", JSONArray{JSONObject{{"key", "Accept"}, {"value", "application/json"}},
                                     JSONObject{{"key", "Authorization"}, {"value", "Bearer {{token}}"}},
                                     JSONObject{{"key", "X-Trace"}, {"value", "t-" + id}, {"disabled", true}}}},
                {"body", JSONObject{{"mode", "raw"},
                                    {"raw", "{\n  \"id\": " + id + ",\n  \"name\": \"User é " + id + "\"\n}"},
                                    {"options", JSONObject{{"raw", JSONObject{{"language", "json"}}}}}}},
                {"url", JSONObject{{"raw", "https://api.example.com/v1/users/" + id + "?limit=10&page=2"},
                                   {"protocol", "https"},
                                   {"host", JSONArray{"api", "example", "com"}},
                                   {"path", JSONArray{"v1", "users", id}},
                                   {"query", JSONArray{JSONObject{{"key", "limit"}, {"value", "10"}},
                                                       JSONObject{{"key", "page"}, {"value", "2"}}}}}},
                {"description", "Reads user " + id + " with its settings / preferences."},
            };
            // The id is padded with zeros by its length: 5 becomes 5c1a0005-item and 2005 becomes
            // 5c1a2005-item. The timeout, 1.5 * r, gives both whole and fractional numbers.
            JSONObject item{
                {"name", "Get user " + id},
                {"id", "5c1a" + std::string(4 - std::min<std::size_t>(4, id.size() % 5), '0') + id + "-item"},
                {"event", JSONArray{JSONObject{
                              {"listen", "test"},
                              {"script", JSONObject{{"exec", JSONArray{"pm.test(\"status\", function () {",
                                                                      "    pm.response.to.have.status(200);",
                                                                      "});"}},
                                                    {"type", "text/javascript"}}}}}},
                {"request", request},
                {"response", JSONArray{}},
                {"protocolProfileBehavior", JSONObject{{"followRedirects", r % 2 == 0}, {"timeout", 1.5 * r}}},
            };
            requests.emplace_back(std::move(item));
        }
        folders.emplace_back(JSONObject{{"name", "Folder " + std::to_string(f)},
                                        {"id", "f01d-" + std::to_string(f)},
                                        {"item", std::move(requests)}});
        estimate += 40 * 1450;
    }
    JSONValue collection(JSONObject{
        {"info", JSONObject{{"_postman_id", "0f9b5a4e-8a43-4c51-9a51-0d5bbd0a7a55"},
                            {"name", "Generated"},
                            {"schema", "https://schema.example.com/json/collection/v2.1.0/collection.json"}}},
        {"item", std::move(folders)},
        {"variable", JSONArray{JSONObject{{"key", "token"}, {"value", "abc"}}}},
    });
    JSONWriter::Options options;
    options.prettyPrinted = true;
    options.indent = "\t";
    options.colon = ": ";
    return JSONWriter::write(collection, options);
}

const std::string& collectionFile()
{
    static const std::string file = generateCollection(10 * 1024 * 1024);
    return file;
}

// The base and changed values as the collection writer makes them: compact, sorted keys.
struct PatchInput {
    // The file's own text with its tabs and spacing, which the patched output keeps; base and next
    // only tell what changed.
    JSONSource source;
    JSONSource base;
    JSONSource next;
};

const PatchInput& patchInput()
{
    static const PatchInput input = [] {
        JSONValue model = JSONReader::read(collectionFile());
        JSONWriter::Options sorted;
        sorted.sortedKeys = true;
        // Must be written before the edit below, which changes the same model in place; otherwise
        // base and next would be equal.
        std::string baseText = JSONWriter::write(model, sorted);
        JSONArray& folders = *model.asObject()->find("item")->asArray();
        // With 181 folders this is folder 90, and its item 20 is request 90020. As 20 % 3 is 2,
        // its method is GET. PUT is just as long, so the patched file should keep its size.
        JSONValue& folder = folders[folders.size() / 2];
        JSONValue& item = (*folder.asObject()->find("item")->asArray())[20];
        item.asObject()->find("request")->asObject()->set("method", "PUT");
        std::string nextText = JSONWriter::write(model, sorted);
        return PatchInput{JSONSource::parse(collectionFile()), JSONSource::parse(baseText), JSONSource::parse(nextText)};
    }();
    return input;
}

JSONSource::Patch collectionRules(const JSONSource& source)
{
    JSONSource::Patch patch(source);
    // Keys in the table get their listed name under any path, so header, query and variable all
    // become row. Another key becomes authrow under auth and otherwise keeps its own name: method
    // stays method.
    patch.place = [](std::string_view path, std::string_view key) -> std::string {
        static const std::map<std::string_view, std::string_view> own = {
            {"info", "info"}, {"item", "item"}, {"request", "request"}, {"url", "url"}, {"body", "body"},
            {"event", "event"}, {"script", "script"}, {"auth", "auth"}, {"header", "row"},
            {"query", "row"}, {"variable", "row"}};
        if (auto found = own.find(key); found != own.end())
            return std::string(found->second);
        return path == "auth" ? "authrow" : std::string(key);
    };
    // Names id as the identifying member for item and nothing for other paths. The generator gives
    // each folder and request an id of its own.
    patch.identity = [](std::string_view path) -> std::optional<std::string> {
        if (path == "item")
            return "id";
        return std::nullopt;
    };
    // Ranks apply only under item. A key without a rank there, such as event, gets nullopt, as
    // does any key elsewhere.
    patch.order = [](std::string_view path, std::string_view key) -> std::optional<int> {
        if (path != "item")
            return std::nullopt;
        static const std::map<std::string_view, int> ranks = {{"name", 0}, {"id", 1}, {"description", 2},
                                                              {"item", 3}, {"request", 7}, {"response", 8}};
        auto found = ranks.find(key);
        return found == ranks.end() ? std::nullopt : std::optional<int>(found->second);
    };
    return patch;
}

void BM_SourceParse(benchmark::State& state)
{
    const std::string& file = collectionFile();
    for (auto _ : state) {
        // The parsed source is destroyed in each round, so the time includes its release.
        // BM_NlohmannParse does the same, which keeps the two comparable.
        JSONSource source = JSONSource::parse(file);
        benchmark::DoNotOptimize(source.root().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_SourceParse)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state)
{
    const std::string& file = collectionFile();
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(file);
        benchmark::DoNotOptimize(value.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_PatchOneField(benchmark::State& state)
{
    // Fetched before the loop so that the three parses behind it are not timed. Building the rules
    // is timed, as it happens in each round.
    const PatchInput& input = patchInput();
    for (auto _ : state) {
        JSONSource::Patch patch = collectionRules(input.source);
        std::string out = patch.apply(input.base.root(), input.next.root());
        benchmark::DoNotOptimize(out.data());
    }
    // The rate is based on the size of the file, not on the compact base and next texts.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * collectionFile().size()));
}
BENCHMARK(BM_PatchOneField)->Unit(benchmark::kMillisecond);

double sourceParsePeakBytes()
{
    // Fetched before tracking starts, so generating the file can't count towards the peak.
    const std::string& file = collectionFile();
    g_current = 0;
    g_peak = 0;
    g_tracking = true;
    {
        // The source is released while tracking is still on. That lowers g_current but not g_peak,
        // which only rises between resets.
        JSONSource source = JSONSource::parse(file);
        benchmark::DoNotOptimize(source.root().size());
    }
    g_tracking = false;
    return static_cast<double>(g_peak.load());
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    (void)patchInput();   // generate outside the timed runs
    std::printf("collection file: %zu bytes\n", collectionFile().size());
    {
        // The patch must give the file with only the method changed.
        JSONSource::Patch patch = collectionRules(patchInput().source);
        std::string out = patch.apply(patchInput().base.root(), patchInput().next.root());
        // Compares position by position over the shorter length. Changing GET to PUT should give
        // 2, since the T stays; a shift in length would make many later bytes differ as well, and
        // the printed sizes would show it.
        std::size_t differing = 0;
        for (std::size_t i = 0; i < std::min(out.size(), collectionFile().size()); ++i)
            differing += out[i] != collectionFile()[i];
        std::printf("patched file: %zu bytes, %zu bytes differ from the original\n", out.size(), differing);
    }
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    // Measured after the benchmarks, so tracking is off while they run.
    const double peak = sourceParsePeakBytes();
    const double size = static_cast<double>(collectionFile().size());

    recorder.printRatio("source_parse_time_vs_nlohmann_parse", "BM_SourceParse", "BM_NlohmannParse", "<= 0.5");
    recorder.printRatio("patch_one_field_time_vs_source_parse", "BM_PatchOneField", "BM_SourceParse", "<= 1.5");
    std::printf("ratio: source_parse_memory_peak_vs_file_size = %.3f (target <= 4)\n", peak / size);
    benchmark::Shutdown();
    return 0;
}
