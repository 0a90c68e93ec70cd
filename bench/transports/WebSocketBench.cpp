// Echo of small messages through the WebSocket transport, against a plain npm ws client doing the
// same with the same server (tests/peers/ws-server.js) in the same run: all messages sent at
// once and their echoes awaited (the message rate of the target), and one at a time (each sent
// when the echo of the one before arrived: the round trip, shown for information). Then the
// received-message rate: the server pushes 100,000 small messages, taken in by a whole
// connection session (each one in its log) against the npm ws client taking in the same stream.
// The io runtime runs its default number of threads.
#include "RatioReport.h"

#include <TrevixKit/connections/ConnectionSession.h>
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/transports/WebSocketTransport.h>
#include <bench/support/IoThreads.h>
#include <platform/IoRuntime.h>
#include <platform/ThreadExecutor.h>
#include <tests/support/PeerProcess.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace TrevixKit;

namespace {

constexpr int echoCount = 10'000;
constexpr int pushCount = 100'000;
const std::string message = "kelvortrevix-echo-benchmark-0123";

bool peersAvailable()
{
    return KtTest::programExists("node") && std::filesystem::exists(std::string(KT_SOURCE_DIR) + "/tests/peers/node_modules/ws");
}

// The ws server's address, started once for the whole binary.
const std::string& serverURL()
{
    static std::unique_ptr<KtTest::PeerProcess> process;
    static std::string url;
    if (!process) {
        const auto port = KtTest::freeLoopbackPort();
        process = std::make_unique<KtTest::PeerProcess>(
            std::vector<std::string> {"node", std::string(KT_SOURCE_DIR) + "/tests/peers/ws-server.js", std::to_string(port)});
        if (!process->waitForPort(port))
            throw std::runtime_error("the ws server did not start");
        url = "ws://127.0.0.1:" + std::to_string(port);
    }
    return url;
}

std::string echoURL() { return serverURL() + "/echo"; }
std::string pushURL(int count) { return serverURL() + "/push?count=" + std::to_string(count); }

// Sends the next message from each echo, on the executor; tells the waiting thread at the end.
struct EchoRun {
    std::shared_ptr<WebSocketTransport> transport;
    KelvorPlatform::ThreadExecutor* executor = nullptr;
    int count = 0;
    bool burst = false;
    int received = 0;
    std::chrono::steady_clock::time_point start;
    std::promise<double> seconds;

    void handle(TransportEvent event)   // on the executor
    {
        if (std::holds_alternative<TransportEvent::Opened>(event.value)) {
            start = std::chrono::steady_clock::now();
            for (int i = 0; i < (burst ? count : 1); ++i)
                sendNext();
        } else if (std::holds_alternative<TransportEvent::Received>(event.value)) {
            if (++received < count) {
                if (!burst)
                    sendNext();
            }
            else
                seconds.set_value(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        } else {
            // A Sent event comes only for a message that failed.
            seconds.set_exception(std::make_exception_ptr(std::runtime_error("the connection ended or a send failed")));
        }
    }
    // The session's way: straight into the transport's write queue, no task per message.
    void sendNext() { transport->queue(ConnectionPayload::text(message), static_cast<std::uint64_t>(++sent)); }
    std::uint64_t sent = 0;
};

// Seconds from the opening to the last of `count` echoes through our transport.
double transportRun(KelvorPlatform::IoRuntime& runtime, HTTPClient& client, KelvorPlatform::ThreadExecutor& executor, int count,
                    bool burst)
{
    auto run = std::make_shared<EchoRun>();
    run->transport = std::make_shared<WebSocketTransport>(runtime, client);
    run->executor = &executor;
    run->count = count;
    run->burst = burst;
    auto result = run->seconds.get_future();
    auto sink = TransportEventSink::batched(executor, [run](TransportEvent event) { run->handle(std::move(event)); });
    ResolvedConnection connection(Connection::Kind::websocket, echoURL(), {}, ConnectionSettings());
    connection.options = {{"pingInterval", JSONValue(0.0)}};
    run->transport->open(connection, sink);
    const double seconds = result.get();
    KelvorPlatform::blockOn(executor, run->transport->close());
    sink.close();
    return seconds;
}

// The same with the npm ws client in its own process; mode is burst, sequential or receive.
double referenceRun(int count, const std::string& mode)
{
    const auto url = mode == "receive" ? pushURL(count) : echoURL();
    const auto command = "node " + std::string(KT_SOURCE_DIR) + "/tests/peers/ws-client-bench.js " + url + " "
        + std::to_string(count) + " " + mode;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot start the node client");
    double seconds = -1;
    char line[256];
    while (std::fgets(line, sizeof line, pipe))
        std::sscanf(line, "seconds %lf", &seconds);
    pclose(pipe);
    if (seconds <= 0)
        throw std::runtime_error("the node client reported nothing");
    return seconds;
}

struct SessionRun {
    double seconds = 0;
    std::size_t logEntries = 0;
    std::int64_t logBytes = 0;
};

// Seconds from the opening to the last of `count` pushed messages in a session's log.
SessionRun sessionRun(KelvorPlatform::IoRuntime& runtime, HTTPClient& client, KelvorPlatform::ThreadExecutor& executor,
                      int count)
{
    std::promise<SessionRun> finished;
    auto result = finished.get_future();
    std::shared_ptr<ConnectionSession> session;
    std::chrono::steady_clock::time_point start;
    executor.post([&] {
        session = ConnectionSession::make(executor, [&](Connection::Kind) {
            return std::make_shared<WebSocketTransport>(runtime, client);
        });
        session->stateChanged.connect([&] {
            if (session->isOpen())
                start = std::chrono::steady_clock::now();
            else if (!session->isActive())
                finished.set_exception(std::make_exception_ptr(std::runtime_error("the connection ended")));
        });
        session->receivedChanged.connect([&] {
            if (session->received() != count)
                return;
            const auto& log = session->log();
            finished.set_value({std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                                log.entries.size(), log.keptBytes});
        });
        ResolvedConnection connection(Connection::Kind::websocket, pushURL(count), {}, ConnectionSettings());
        connection.options = {{"pingInterval", JSONValue(0.0)}};
        session->connect(connection);
    });
    const auto run = result.get();
    std::promise<void> released;
    executor.post([&] {
        session->stateChanged.disconnect_all_slots();
        session->disconnect();
        session.reset();
        released.set_value();
    });
    released.get_future().wait();
    return run;
}

void BM_WebSocketEcho(benchmark::State& state)
{
    if (!peersAvailable()) {
        state.SkipWithError("node or the npm ws package is missing");
        return;
    }
    KelvorPlatform::IoRuntime runtime(KtBench::ioThreads());
    HTTPClient client;
    KelvorPlatform::ThreadExecutor executor;
    for (auto _ : state)
        benchmark::DoNotOptimize(transportRun(runtime, client, executor, 1000, state.range(0) != 0));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WebSocketEcho)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median of three alternating runs each, so neither side gets a warmer machine; seconds of
// ours and of the reference.
std::pair<double, double> compare(KelvorPlatform::IoRuntime& runtime, HTTPClient& client, KelvorPlatform::ThreadExecutor& executor,
                                  bool burst)
{
    transportRun(runtime, client, executor, 500, burst);   // warm up both sides
    referenceRun(500, burst ? "burst" : "sequential");
    std::vector<double> ours;
    std::vector<double> reference;
    for (int round = 0; round < 3; ++round) {
        reference.push_back(referenceRun(echoCount, burst ? "burst" : "sequential"));
        ours.push_back(transportRun(runtime, client, executor, echoCount, burst));
    }
    const double oursMedian = median(ours);
    const double referenceMedian = median(reference);
    std::printf("%d echoes %s: transport %.3f s (%.0f/s), node ws client %.3f s (%.0f/s), ratio %.3f\n", echoCount,
                burst ? "all sent at once" : "one at a time", oursMedian, echoCount / oursMedian, referenceMedian,
                echoCount / referenceMedian, referenceMedian / oursMedian);
    return {oursMedian, referenceMedian};
}

KtBench::RatioReport report([] {
    if (!peersAvailable()) {
        std::printf("websocket echo: node or the npm ws package is missing\n");
        return;
    }
    try {
        KelvorPlatform::IoRuntime runtime(KtBench::ioThreads());
        HTTPClient client;
        KelvorPlatform::ThreadExecutor executor;
        std::printf("websocket: io runtime of %zu thread%s\n", runtime.threadCount(), runtime.threadCount() == 1 ? "" : "s");
        compare(runtime, client, executor, false);
        const auto [ours, reference] = compare(runtime, client, executor, true);

        // Received messages: median of three alternating runs each.
        sessionRun(runtime, client, executor, 1000);   // warm up both sides
        referenceRun(1000, "receive");
        std::vector<double> received;
        std::vector<double> referenceReceived;
        SessionRun last;
        for (int round = 0; round < 3; ++round) {
            referenceReceived.push_back(referenceRun(pushCount, "receive"));
            last = sessionRun(runtime, client, executor, pushCount);
            received.push_back(last.seconds);
        }
        const double oursReceived = median(received);
        const double referenceMedian = median(referenceReceived);
        std::printf("%d pushed messages: session %.3f s (%.0f/s), node ws client %.3f s (%.0f/s)\n", pushCount,
                    oursReceived, pushCount / oursReceived, referenceMedian, pushCount / referenceMedian);
        std::printf("session log after %d messages: %zu entries, %lld bytes of text (bound: %zu entries, %lld bytes)%s\n",
                    pushCount, last.logEntries, static_cast<long long>(last.logBytes), ConnectionLog::maxEntries,
                    static_cast<long long>(ConnectionLog::maxKeptBytes),
                    last.logEntries <= ConnectionLog::maxEntries && last.logBytes <= ConnectionLog::maxKeptBytes ? ""
                                                                                                                : " EXCEEDED");
        std::printf("ratio: websocket_echo_rate = %.3f (target >= 1)\n", reference / ours);
        std::printf("ratio: websocket_receive_rate = %.3f (target >= 1)\n", referenceMedian / oursReceived);
    } catch (const std::exception& error) {
        std::printf("websocket echo: %s\n", error.what());
    }
});

} // namespace
