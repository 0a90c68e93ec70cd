// The mock's request rate under wrk (2 threads, 64 connections, 5 s, the mock benchmark's path
// mix) while its page shows the call log offscreen with the event loop running, next to the same
// document on a bare MockServer, each in a process of its own (this binary, started again). The
// page's process also reports the worst lateness of a 16 ms timer on its main thread. Each
// process reports the CPU time it spent while wrk ran: per request, that cost does not move with
// the load of a shared machine as the rates do.
#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/ui/foundation/Foundation.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/mock/MockViews.h>
#include <bench/support/MockLoad.h>
#include <mock/MockServer.h>
#include <platform/IoRuntime.h>
#include <platform/LargeAllocations.h>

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
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace KtBench::MockLoad;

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
    KelvorPlatform::IoRuntime io(serverThreads);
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
                                                                        std::make_shared<KelvorPlatform::IoRuntime>(serverThreads));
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
    auto server = startServer(self, std::move(serverArguments));
    if (!server)
        return std::nullopt;
    if (::write(server->child->input(), "m\n", 2) != 2)
        return std::nullopt;
    const auto result = runWrk(script, server->port);
    Measured measured;
    measured.requestsPerSecond = requestRate(result);
    if (measured.requestsPerSecond <= 0)
        return std::nullopt;
    std::smatch match;
    long requests = 0;
    if (std::regex_search(result.standardOutput, match, std::regex(R"(([0-9]+) requests in)")))
        requests = std::stol(match[1]);
    if (::write(server->child->input(), "r\n", 2) == 2)
        if (auto line = readLine(server->child->output());
            line && std::regex_match(*line, match, std::regex(R"(lateness ([0-9]+) cpu ([0-9]+))"))) {
            measured.latenessMilliseconds = std::stol(match[1]);
            if (requests > 0)
                measured.cpuPerThousand = std::stod(match[2]) * 1000.0 / static_cast<double>(requests);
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

    const Run run("mock-views");
    if (!run.ready)
        return 0;
    // Rounds alternate, so that a busier moment of a shared machine weighs on both sides, and
    // each round's two sides are compared with each other: the line is the median of the
    // rounds' ratios, not a ratio of medians drawn from different rounds.
    constexpr int rounds = 3;
    std::vector<double> pageRates, bareRates, pageCPU, bareCPU, rateRatios, cpuRatios;
    long worstLateness = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto page = measure(run.self, {"--serve-page", run.document}, run.script);
        const auto bare = measure(run.self, {"--serve-bare", run.document}, run.script);
        if (!page || !bare)
            continue;
        std::printf("round %d: page %.0f requests/s, %.1f CPU ms per 1000; bare %.0f requests/s, %.1f CPU ms per 1000; rate page/bare "
                    "%.3f\n",
                    round + 1, page->requestsPerSecond, page->cpuPerThousand, bare->requestsPerSecond, bare->cpuPerThousand,
                    page->requestsPerSecond / bare->requestsPerSecond);
        rateRatios.push_back(page->requestsPerSecond / bare->requestsPerSecond);
        if (bare->cpuPerThousand > 0)
            cpuRatios.push_back(page->cpuPerThousand / bare->cpuPerThousand);
        pageRates.push_back(page->requestsPerSecond);
        bareRates.push_back(bare->requestsPerSecond);
        pageCPU.push_back(page->cpuPerThousand);
        bareCPU.push_back(bare->cpuPerThousand);
        worstLateness = std::max(worstLateness, page->latenessMilliseconds);
    }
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
    std::printf("CPU per 1000 requests: page %.1f ms, bare %.1f ms (page/bare, median of the rounds, %.2f)\n", median(pageCPU),
                median(bareCPU), cpuRatios.empty() ? 0.0 : median(cpuRatios));
    std::printf("ratio: mock_rate_page_open = %.3f (target >= 0.9)\n", median(rateRatios));
    return 0;
}
