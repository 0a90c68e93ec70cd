// The mock's request rate under wrk (2 threads, 64 connections, 5 s, the mock benchmark's path
// mix) while its page shows the call log offscreen with the event loop running, next to the same
// document on a bare MockServer, each in a process of its own (this binary, started again). The
// page's process also reports the worst lateness of a 16 ms timer on its main thread. Each
// process reports the CPU time it spent while wrk ran: per request, that cost does not move with
// the load of a shared machine as the rates do.
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/ui/foundation/Foundation.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/mock/MockViews.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <mock/MockServer.h>
#include <platform/IoRuntime.h>
#include <platform/LargeAllocations.h>
#include <platform/Process.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both servers answer on this many threads.
constexpr std::size_t ioThreads = 2;

// 100 operations on 75 paths, behind the server base path /api.
std::string documentText()
{
    std::ostringstream out;
    out << R"({"openapi":"3.1.0","info":{"title":"Bench","version":"1"},"servers":[{"url":"http://localhost/api"}],)"
        << R"("components":{"schemas":{"Item":{"type":"object","required":["id","name"],"properties":{)"
        << R"("id":{"type":"integer","format":"int64"},"name":{"type":"string","minLength":3},"tags":{"type":"array","items":{"type":"string"},"maxItems":3},)"
        << R"("created":{"type":"string","format":"date-time"},"email":{"type":"string","format":"email"},"price":{"type":"number","minimum":0}}}}},)"
        << R"("paths":{)";
    for (int index = 0; index < 25; ++index) {
        if (index)
            out << ",";
        out << R"("/r)" << index << R"(/items":{"get":{"parameters":[{"name":"limit","in":"query","schema":{"type":"integer","maximum":100}}],)"
            << R"("responses":{"200":{"description":"list","content":{"application/json":{"schema":{"type":"array","items":{"$ref":"#/components/schemas/Item"}},)"
            << R"("example":[{"id":1,"name":"Rex","tags":["a","b"]},{"id":2,"name":"Tom","tags":[]},{"id":3,"name":"Ada","tags":["c"]}]}}},"404":{"description":"no"}}},)"
            << R"("post":{"requestBody":{"content":{"application/json":{"schema":{"$ref":"#/components/schemas/Item"}}}},)"
            << R"("responses":{"201":{"description":"made","content":{"application/json":{"schema":{"$ref":"#/components/schemas/Item"}}}}}}},)";
        out << R"("/r)" << index << R"(/items/{id}":{"get":{"parameters":[{"name":"id","in":"path","required":true,"schema":{"type":"integer"}}],)"
            << R"("responses":{"200":{"description":"one","headers":{"X-Rate-Limit":{"schema":{"type":"integer"},"example":100}},)"
            << R"("content":{"application/json":{"schema":{"$ref":"#/components/schemas/Item"}}}},"404":{"description":"no"}}}},)";
        out << R"("/r)" << index << R"(/search":{"get":{"parameters":[{"name":"q","in":"query","required":true,"schema":{"type":"string"}},)"
            << R"({"name":"offset","in":"query","schema":{"type":"integer","minimum":0}}],)"
            << R"("responses":{"200":{"description":"found","content":{"application/json":{"examples":{"few":{"value":{"total":2,"items":[1,2]}},)"
            << R"("none":{"value":{"total":0,"items":[]}}}}}}}}})";
    }
    out << "}}";
    return out.str();
}

const char* const luaScript = R"(local paths = {
  "/api/r3/items", "/api/r7/items/42", "/api/r9/search?q=cat&offset=2", "/api/r12/items?limit=5",
  "/api/r21/items/7?__code=404", "/api/r5/search?q=x&__example=none", "/api/nowhere", "/api/r18/items"
}
local index = 0
request = function()
  index = index % #paths + 1
  return wrk.format("GET", paths[index])
end
)";

std::optional<std::string> readLine(int fd)
{
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1) {
        if (c == '\n')
            return line;
        line += c;
    }
    return std::nullopt;
}

// CPU time of the whole process, user and system, in milliseconds.
long processCPUMilliseconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& value) { return static_cast<long>(value.tv_sec) * 1000 + value.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Answers the parent: "m" marks the start of the load, "r" prints the report line with the CPU
// time since the mark, the end of input ends the run.
void followParent(std::function<std::string()> report, std::function<void()> end)
{
    std::thread([report, end] {
        long mark = processCPUMilliseconds();
        while (auto line = readLine(0)) {
            if (*line == "m")
                mark = processCPUMilliseconds();
            else if (*line == "r")
                std::cout << report() << " cpu " << processCPUMilliseconds() - mark << std::endl;
        }
        end();
    }).detach();
}

int serveBareMock(const std::string& file)
{
    KelvorPlatform::IoRuntime io(ioThreads);
    // The settings of a mock made in the window (requests checked), so that only the page differs.
    TrevixMock::MockSettings settings;
    settings.checkRequests = true;
    auto server = TrevixMock::MockServer::make(io, file, std::nullopt, settings, {}, [](const TrevixMock::MockEvent&) {});
    server->start(0);
    std::cout << *server->port() << std::endl;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    followParent([] { return std::string("lateness 0"); }, [&] {
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    });
    std::unique_lock lock(mutex);
    ended.wait(lock, [&] { return done; });
    server->close();
    return 0;
}

int servePage(int argc, char** argv, const std::string& file)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KelvorTrevix::ui::startFoundation(app);
    int port = 0;
    {
        KelvorTrevix::ui::Stage stage;
        stage.tweak = [](KelvorTrevix::AppModel::Services& services) {
            services.mocks = std::make_shared<KelvorTrevix::SpaceMocks>(services.executor,
                                                                        std::make_shared<KelvorPlatform::IoRuntime>(ioThreads));
        };
        auto& model = stage.model();
        auto* mocks = KelvorTrevix::SpaceMocks::of(model);
        auto item = mocks->createMock(model, file, "Bench", 0);
        item->page.set(KelvorTrevix::MockItem::Page::log);
        QWidget window;
        stage.context().window = &window;
        auto* page = KelvorTrevix::ui::Slots::detailPage(stage.context(), KelvorTrevix::Tab::mock(item->id()), &window);
        window.resize(900, 700);
        page->resize(900, 700);
        window.show();
        KelvorTrevix::ui::runTask(model, item->start());
        QElapsedTimer waited;
        waited.start();
        while (!item->state->isRunning() && waited.elapsed() < 10000)
            app.processEvents(QEventLoop::AllEvents, 20);
        if (!item->state->isRunning())
            return 1;
        std::cout << *item->state->runningPort << std::endl;

        // The worst lateness of a 16 ms timer while the calls come in.
        std::atomic<qint64> worst = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.elapsed();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const auto now = clock.elapsed();
            worst = std::max<qint64>(worst, now - last - 16);
            last = now;
        });
        tick.start(16);
        followParent([&worst] { return "lateness " + std::to_string(worst.load()); },
                     [&app] { QMetaObject::invokeMethod(&app, [&app] { app.quit(); }, Qt::QueuedConnection); });
        app.exec();
        (void)port;
    }
    return 0;
}

struct Measured {
    double requestsPerSecond = 0;
    long latenessMilliseconds = 0;
    double cpuPerThousand = 0;   // the server's CPU milliseconds per 1,000 requests
};

std::optional<Measured> measure(const std::string& self, std::vector<std::string> serverArguments, const std::string& script)
{
    KelvorPlatform::Process::Options options;
    options.program = self;
    options.arguments = std::move(serverArguments);
    auto child = KelvorPlatform::Process::start(options);
    auto port = readLine(child->output());
    if (!port)
        return std::nullopt;
    if (::write(child->input(), "m\n", 2) != 2)
        return std::nullopt;
    KelvorPlatform::Process::Options wrk;
    wrk.program = "wrk";
    wrk.arguments = {"-t2", "-c64", "-d5s", "-s", script, "http://127.0.0.1:" + *port};
    wrk.timeLimit = std::chrono::seconds(60);
    const auto result = KelvorPlatform::Process::run(wrk);
    Measured measured;
    std::smatch match;
    if (std::regex_search(result.standardOutput, match, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        measured.requestsPerSecond = std::stod(match[1]);
    long requests = 0;
    if (std::regex_search(result.standardOutput, match, std::regex(R"(([0-9]+) requests in)")))
        requests = std::stol(match[1]);
    if (::write(child->input(), "r\n", 2) == 2)
        if (auto line = readLine(child->output());
            line && std::regex_match(*line, match, std::regex(R"(lateness ([0-9]+) cpu ([0-9]+))"))) {
            measured.latenessMilliseconds = std::stol(match[1]);
            if (requests > 0)
                measured.cpuPerThousand = std::stod(match[2]) * 1000.0 / static_cast<double>(requests);
        }
    if (measured.requestsPerSecond <= 0) {
        std::cerr << "wrk gave no rate:\n" << result.standardOutput << result.standardError << "\n";
        return std::nullopt;
    }
    return measured;
}

} // namespace

int main(int argc, char** argv)
{
    KelvorPlatform::mapLargeAllocations();   // as the window program does
    if (argc == 3 && std::string(argv[1]) == "--serve-page")
        return servePage(argc, argv, argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--serve-bare")
        return serveBareMock(argv[2]);

    char folderPattern[] = "/tmp/kt-bench-mock-views-XXXXXX";
    if (!::mkdtemp(folderPattern))
        return 0;
    const std::string folder = folderPattern;
    const std::string file = folder + "/bench.json";
    const std::string script = folder + "/paths.lua";
    std::ofstream(file) << documentText();
    std::ofstream(script) << luaScript;
    char self[4096];
    const auto length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 0;
    self[length] = '\0';
    if (::access("/usr/bin/wrk", X_OK) != 0) {
        std::printf("wrk is missing: no measurement\n");
        return 0;
    }
    // Rounds alternate, so that a busier moment of a shared machine weighs on both sides; the
    // medians are compared.
    constexpr int rounds = 3;
    std::vector<double> pageRates, bareRates, pageCPU, bareCPU;
    long worstLateness = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto page = measure(self, {"--serve-page", file}, script);
        const auto bare = measure(self, {"--serve-bare", file}, script);
        if (!page || !bare)
            continue;
        std::printf("round %d: page %.0f requests/s, %.1f CPU ms per 1000; bare %.0f requests/s, %.1f CPU ms per 1000\n", round + 1,
                    page->requestsPerSecond, page->cpuPerThousand, bare->requestsPerSecond, bare->cpuPerThousand);
        pageRates.push_back(page->requestsPerSecond);
        bareRates.push_back(bare->requestsPerSecond);
        pageCPU.push_back(page->cpuPerThousand);
        bareCPU.push_back(bare->cpuPerThousand);
        worstLateness = std::max(worstLateness, page->latenessMilliseconds);
    }
    std::filesystem::remove_all(folder);
    if (pageRates.empty()) {
        std::printf("a measurement failed\n");
        return 0;
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double pageRate = median(pageRates), bareRate = median(bareRates);
    std::printf("mock with its log page shown: %.0f requests/s; worst lateness of a 16 ms main-thread timer: %ld ms\n", pageRate,
                worstLateness);
    std::printf("bare MockServer: %.0f requests/s\n", bareRate);
    std::printf("CPU per 1000 requests: page %.1f ms, bare %.1f ms (page/bare %.2f)\n", median(pageCPU), median(bareCPU),
                median(pageCPU) / median(bareCPU));
    std::printf("ratio: mock_rate_page_open = %.3f (target >= 0.9)\n", pageRate / bareRate);
    return 0;
}
