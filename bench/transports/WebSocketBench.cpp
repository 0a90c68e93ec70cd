// Echo of small messages through the WebSocket transport, against a plain npm ws client doing the
// same with the same server (tests/peers/ws-server.js) in the same run: all messages sent at
// once and their echoes awaited (the message rate of the target), and one at a time (each sent
// when the echo of the one before arrived: the round trip, shown for information).
#include "RatioReport.h"

#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/transports/WebSocketTransport.h>
#include <platform/IoRuntime.h>
#include <platform/ThreadExecutor.h>
#include <tests/support/PeerProcess.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>

using namespace TrevixKit;

namespace {

constexpr int echoCount = 10'000;
const std::string message = "kelvortrevix-echo-benchmark-0123";

bool peersAvailable()
{
    return KtTest::programExists("node") && std::filesystem::exists(std::string(KT_SOURCE_DIR) + "/tests/peers/node_modules/ws");
}

// The ws server, started once for the whole binary.
const std::string& echoURL()
{
    static std::unique_ptr<KtTest::PeerProcess> process;
    static std::string url;
    if (!process) {
        const auto port = KtTest::freeLoopbackPort();
        process = std::make_unique<KtTest::PeerProcess>(
            std::vector<std::string> {"node", std::string(KT_SOURCE_DIR) + "/tests/peers/ws-server.js", std::to_string(port)});
        if (!process->waitForPort(port))
            throw std::runtime_error("the ws server did not start");
        url = "ws://127.0.0.1:" + std::to_string(port) + "/echo";
    }
    return url;
}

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
            seconds.set_exception(std::make_exception_ptr(std::runtime_error("the connection ended")));
        }
    }
    void sendNext() { KelvorPlatform::spawn(*executor, transport->send(ConnectionPayload::text(message))); }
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
    TransportEventSink sink(executor, [run](TransportEvent event) { run->handle(std::move(event)); });
    ResolvedConnection connection(Connection::Kind::websocket, echoURL(), {}, ConnectionSettings());
    connection.options = {{"pingInterval", JSONValue(0.0)}};
    run->transport->open(connection, sink);
    const double seconds = result.get();
    KelvorPlatform::blockOn(executor, run->transport->close());
    sink.close();
    return seconds;
}

// The same with the npm ws client in its own process.
double referenceRun(int count, bool burst)
{
    const auto command = "node " + std::string(KT_SOURCE_DIR) + "/tests/peers/ws-client-bench.js " + echoURL() + " "
        + std::to_string(count) + (burst ? " burst" : " sequential");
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

void BM_WebSocketEcho(benchmark::State& state)
{
    if (!peersAvailable()) {
        state.SkipWithError("node or the npm ws package is missing");
        return;
    }
    KelvorPlatform::IoRuntime runtime;
    HTTPClient client;
    KelvorPlatform::ThreadExecutor executor;
    for (auto _ : state)
        benchmark::DoNotOptimize(transportRun(runtime, client, executor, 1000, state.range(0) != 0));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WebSocketEcho)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Best of three alternating runs each, so neither side gets a warmer machine; seconds of ours
// and of the reference.
std::pair<double, double> compare(KelvorPlatform::IoRuntime& runtime, HTTPClient& client, KelvorPlatform::ThreadExecutor& executor,
                                  bool burst)
{
    transportRun(runtime, client, executor, 500, burst);   // warm up both sides
    referenceRun(500, burst);
    double ours = 1e9;
    double reference = 1e9;
    for (int round = 0; round < 3; ++round) {
        reference = std::min(reference, referenceRun(echoCount, burst));
        ours = std::min(ours, transportRun(runtime, client, executor, echoCount, burst));
    }
    std::printf("%d echoes %s: transport %.3f s (%.0f/s), node ws client %.3f s (%.0f/s), ratio %.3f\n", echoCount,
                burst ? "all sent at once" : "one at a time", ours, echoCount / ours, reference, echoCount / reference,
                reference / ours);
    return {ours, reference};
}

KtBench::RatioReport report([] {
    if (!peersAvailable()) {
        std::printf("websocket echo: node or the npm ws package is missing\n");
        return;
    }
    try {
        KelvorPlatform::IoRuntime runtime;
        HTTPClient client;
        KelvorPlatform::ThreadExecutor executor;
        compare(runtime, client, executor, false);
        const auto [ours, reference] = compare(runtime, client, executor, true);
        std::printf("ratio: websocket_echo_rate = %.3f (target >= 1)\n", reference / ours);
    } catch (const std::exception& error) {
        std::printf("websocket echo: %s\n", error.what());
    }
});

} // namespace
