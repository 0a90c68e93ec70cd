// Throughput of sequential keep-alive GETs against a bare libcurl loop, the memory a large
// response body takes, and a large body file's upload against bare libcurl reading the same
// file. Ends with one ratio line per target. The client runs on an io runtime
// with its default number of threads (or KT_BENCH_IO_THREADS), printed with the times. The GETs
// of the ratio are awaited one after another by a task on an executor thread, the way the
// application sends; the same through the completion callback (a thread waiting on each) is
// shown for information.
#include <TrevixKit/execution/HTTPClient.h>
#include <bench/support/IoThreads.h>
#include <platform/IoRuntime.h>
#include <platform/Task.h>
#include <platform/ThreadExecutor.h>
#include <tests/support/HTTPTestServer.h>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

using namespace TrevixKit;

namespace {

constexpr int sequentialGets = 10'000;
constexpr std::size_t largeBody = 50 * 1000 * 1000;
constexpr std::uint64_t uploadFileBytes = std::uint64_t(256) << 20;

KtTest::HTTPTestServer& server()
{
    static KtTest::HTTPTestServer instance;
    return instance;
}

HTTPResponse sendAndWait(HTTPClient& client, const ResolvedRequest& request)
{
    std::promise<HTTPResponse> promise;
    auto future = promise.get_future();
    client.send(request, [&promise](std::exception_ptr error, HTTPResponse response) {
        if (error)
            promise.set_exception(error);
        else
            promise.set_value(std::move(response));
    });
    return future.get();
}

ResolvedRequest smallGet()
{
    ResolvedRequest request;
    request.method = "GET";
    request.url = server().url("/status/200");
    request.headers = {{"User-Agent", "KelvorTrevix/0"}, {"Accept", "*/*"}};
    return request;
}

// Seconds for `count` GETs through the client.
double clientRun(HTTPClient& client, int count)
{
    const auto request = smallGet();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        benchmark::DoNotOptimize(sendAndWait(client, request).statusCode);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

KelvorPlatform::Task<int> awaitGets(HTTPClient& client, ResolvedRequest request, int count)
{
    int statuses = 0;
    for (int i = 0; i < count; ++i)
        statuses += (co_await client.send(request)).statusCode;
    co_return statuses;
}

// Seconds for `count` GETs awaited by a task on the executor.
double taskRun(HTTPClient& client, KelvorPlatform::Executor& executor, int count)
{
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(KelvorPlatform::blockOn(executor, awaitGets(client, smallGet(), count)));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

size_t discard(char*, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(size * count, ' ');
    return size * count;
}

// Seconds for `count` GETs with one reused easy handle: libcurl without anything of ours.
double bareCurlRun(int count)
{
    CURL* easy = curl_easy_init();
    const auto url = server().url("/status/200");
    curl_slist* headers = curl_slist_append(nullptr, "User-Agent: KelvorTrevix/0");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    std::string body;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        body.clear();
        curl_easy_perform(easy);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return elapsed;
}

// A sparse file of uploadFileBytes, removed at exit.
const std::string& uploadFile()
{
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / ("kt-bench-upload-" + std::to_string(::getpid()) + ".bin");
        std::ofstream(file).close();
        std::filesystem::resize_file(file, uploadFileBytes);
        std::atexit([] { std::filesystem::remove(uploadFile()); });
        return file.string();
    }();
    return path;
}

ResolvedRequest fileUpload()
{
    ResolvedRequest request;
    request.method = "POST";
    request.url = server().url("/count");
    request.body = ResolvedBody::file(uploadFile());
    return request;
}

// Seconds for one upload of the file through the client.
double clientUpload(HTTPClient& client)
{
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sendAndWait(client, fileUpload()).statusCode);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

size_t readFromFile(char* buffer, size_t size, size_t count, void* file)
{
    return std::fread(buffer, 1, size * count, static_cast<std::FILE*>(file));
}

// Seconds for the same upload by libcurl alone, reading the file through stdio.
double bareCurlUpload()
{
    CURL* easy = curl_easy_init();
    const auto url = server().url("/count");
    std::FILE* file = std::fopen(uploadFile().c_str(), "rb");
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(uploadFileBytes));
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, readFromFile);
    curl_easy_setopt(easy, CURLOPT_READDATA, file);
    std::string body;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    const auto start = std::chrono::steady_clock::now();
    curl_easy_perform(easy);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    std::fclose(file);
    return elapsed;
}

long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_ClientSmallGet(benchmark::State& state)
{
    KelvorPlatform::IoRuntime runtime(KtBench::ioThreads());
    HTTPClient client(runtime);
    const auto request = smallGet();
    for (auto _ : state)
        benchmark::DoNotOptimize(sendAndWait(client, request).statusCode);
}
BENCHMARK(BM_ClientSmallGet)->UseRealTime();

void BM_ClientSmallGetAwaited(benchmark::State& state)
{
    KelvorPlatform::IoRuntime runtime(KtBench::ioThreads());
    HTTPClient client(runtime);
    KelvorPlatform::ThreadExecutor executor;
    for (auto _ : state)
        benchmark::DoNotOptimize(taskRun(client, executor, 1));
}
BENCHMARK(BM_ClientSmallGetAwaited)->UseRealTime();

void BM_BareCurlSmallGet(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareCurlRun(1));
}
BENCHMARK(BM_BareCurlSmallGet)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Median of three alternating runs each, so neither side gets a warmer machine.
    KelvorPlatform::IoRuntime runtime(KtBench::ioThreads());
    HTTPClient client(runtime);
    KelvorPlatform::ThreadExecutor executor;
    clientRun(client, 200);
    taskRun(client, executor, 200);
    bareCurlRun(200);
    std::vector<double> oursRuns;
    std::vector<double> callbackRuns;
    std::vector<double> referenceRuns;
    for (int round = 0; round < 3; ++round) {
        referenceRuns.push_back(bareCurlRun(sequentialGets));
        oursRuns.push_back(taskRun(client, executor, sequentialGets));
        callbackRuns.push_back(clientRun(client, sequentialGets));
    }
    const double ours = median(oursRuns);
    const double callback = median(callbackRuns);
    const double reference = median(referenceRuns);
    std::printf("%d sequential GETs (io runtime: %zu thread%s): client awaited by a task %.3f s, through the "
                "completion callback %.3f s (ratio %.3f), bare libcurl %.3f s\n",
                sequentialGets, runtime.threadCount(), runtime.threadCount() == 1 ? "" : "s", ours, callback,
                reference / callback, reference);

    // Peak memory while a 50 MB body arrives, counted from the resident size just before.
    {
        std::ofstream("/proc/self/clear_refs") << "5";   // resets the peak to the current size
        const long before = statusKilobytes("VmRSS:");
        ResolvedRequest request;
        request.method = "GET";
        request.url = server().url("/bytes?n=" + std::to_string(largeBody));
        const auto response = sendAndWait(client, request);
        const long peak = statusKilobytes("VmHWM:");
        const double ratio = static_cast<double>(peak - before) * 1024.0 / static_cast<double>(largeBody);
        std::printf("50 MB body: %zu bytes received, peak growth %ld kB\n", response.body.size(), peak - before);
        std::printf("ratio: sequential_get_throughput = %.3f (target >= 0.9)\n", reference / ours);
        std::printf("ratio: large_body_peak_memory = %.3f (target <= 3)\n", ratio);
    }

    // A 256 MB body file: its upload time against bare libcurl's, and the peak memory it adds
    // (the file is read a block at a time as it goes, never held).
    {
        std::vector<double> uploads;
        std::vector<double> bareUploads;
        long growth = 0;
        for (int round = 0; round < 3; ++round) {
            bareUploads.push_back(bareCurlUpload());
            std::ofstream("/proc/self/clear_refs") << "5";
            const long before = statusKilobytes("VmRSS:");
            uploads.push_back(clientUpload(client));
            growth = std::max(growth, statusKilobytes("VmHWM:") - before);
        }
        const double upload = median(uploads);
        const double bareUpload = median(bareUploads);
        std::printf("256 MB body file: client %.3f s, bare libcurl %.3f s, peak growth %ld kB\n", upload, bareUpload, growth);
        std::printf("ratio: body_file_upload_throughput = %.3f (target >= 0.8)\n", bareUpload / upload);
        std::printf("ratio: body_file_peak_memory = %.4f (target <= 0.05)\n",
                    static_cast<double>(growth) * 1024.0 / static_cast<double>(uploadFileBytes));
    }
    return 0;
}
