// QoS 1 publishing of 10,000 messages to a local mosquitto: the MQTT transport (connect,
// publish every message and wait for its PUBACK, close) against the whole `mosquitto_pub -q 1
// -l` command fed the same lines, both over MQTT 5 with up to 20 messages waiting for their
// acknowledgement (the mosquitto client's own window). Ends with the ratio of the rates.
#include "RatioReport.h"

#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/transports/MQTTTransport.h>
#include <bench/support/IoThreads.h>
#include <platform/IoRuntime.h>
#include <platform/ManualExecutor.h>
#include <platform/Process.h>
#include <tests/support/MosquittoPeer.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace TrevixKit;

namespace {

constexpr int messageCount = 10'000;
constexpr int window = 20;
constexpr const char* topic = "kt/bench";

KtTest::MosquittoPeer& broker()
{
    static KtTest::MosquittoPeer instance;
    return instance;
}

std::string line(int index)
{
    char text[32];
    std::snprintf(text, sizeof text, "message %05d", index);
    return text;
}

struct Results {
    std::vector<double> ours;
    std::vector<double> reference;
    bool failed = false;
};

Results& results()
{
    static Results instance;
    return instance;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds for one whole run through the transport, or a negative number when it failed.
double transportRun(KelvorPlatform::IoRuntime& runtime, HTTPClient& client)
{
    KelvorPlatform::ManualExecutor owner;   // the session's side
    const auto start = std::chrono::steady_clock::now();

    auto transport = std::make_shared<MQTTTransport>(runtime, client);
    bool opened = false;
    bool ended = false;
    int started = 0;
    int finished = 0;
    int failures = 0;
    // The session's way: each publish goes straight into the transport's queue, and the
    // acknowledgements come back with the events, several in one post when they meet.
    const auto publishNext = [&] {
        if (started >= messageCount)
            return;
        const std::string text = line(started++);
        MQTTPublish publish(topic, KelvorPlatform::Bytes(text.begin(), text.end()), 1, false);
        transport->queue(ConnectionPayload::publish(std::move(publish)), static_cast<std::uint64_t>(started));
    };
    TransportEventSink events(owner, [&](TransportEvent event) {
        opened = opened || std::holds_alternative<TransportEvent::Opened>(event.value);
        ended = ended || std::holds_alternative<TransportEvent::Closed>(event.value)
            || std::holds_alternative<TransportEvent::Failed>(event.value);
        if (const auto* sent = std::get_if<TransportEvent::Sent>(&event.value))
            for (const auto& outcome : sent->outcomes) {
                failures += outcome.error ? 1 : 0;
                ++finished;
                publishNext();
            }
    });
    MQTTConnect connect;
    connect.clientID = "kt-bench";
    ResolvedConnection connection(Connection::Kind::mqtt, "mqtt://127.0.0.1:" + std::to_string(broker().port()), {}, {});
    connection.mqtt = connect;
    transport->open(connection, events);
    if (!owner.runUntil([&] { return opened || ended; }) || !opened)
        return -1;

    for (int i = 0; i < window; ++i)
        publishNext();
    const bool done = owner.runUntil([&] { return finished == messageCount; }, std::chrono::seconds(120));
    KelvorPlatform::runToCompletion(owner, transport->close());
    events.close();
    if (!done || failures > 0 || ended)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds for the whole mosquitto_pub command, or a negative number when it failed.
double referenceRun()
{
    KelvorPlatform::Process::Options options;
    options.program = "mosquitto_pub";
    options.arguments = {"-h", "127.0.0.1", "-p", std::to_string(broker().port()), "-V", "mqttv5",
                         "-i", "kt-bench-reference", "-q", "1", "-t", topic, "-l"};
    for (int i = 0; i < messageCount; ++i)
        options.standardInput += line(i) + "\n";
    options.timeLimit = std::chrono::seconds(120);
    const auto start = std::chrono::steady_clock::now();
    const auto result = KelvorPlatform::Process::run(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result.succeeded() ? seconds : -1;
}

void BM_MQTTTransportQoS1Publish(benchmark::State& state)
{
    KelvorPlatform::IoRuntime runtime(KtBench::ioThreads());
    HTTPClient client;
    for (auto _ : state) {
        const double seconds = transportRun(runtime, client);
        if (seconds < 0) {
            results().failed = true;
            state.SkipWithError("the transport's run failed");
            return;
        }
        results().ours.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["messages/s"] = messageCount / median(results().ours);
}

void BM_MosquittoPubQoS1Publish(benchmark::State& state)
{
    for (auto _ : state) {
        const double seconds = referenceRun();
        if (seconds < 0) {
            results().failed = true;
            state.SkipWithError("mosquitto_pub failed");
            return;
        }
        results().reference.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["messages/s"] = messageCount / median(results().reference);
}
// Three runs each, alternating, so neither side gets a warmer machine; the medians count.
BENCHMARK(BM_MosquittoPubQoS1Publish)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MQTTTransportQoS1Publish)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MosquittoPubQoS1Publish)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MQTTTransportQoS1Publish)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MosquittoPubQoS1Publish)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MQTTTransportQoS1Publish)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

KtBench::RatioReport report([] {
    const auto& measured = results();
    // Rates: ours over the reference's, the inverse of the ratio of the median times.
    const double ours = median(measured.ours);
    const double ratio = measured.failed || ours <= 0 ? 0 : median(measured.reference) / ours;
    std::printf("mqtt: io runtime of %zu thread%s\n", KtBench::ioThreads(),
                KtBench::ioThreads() == 1 ? "" : "s");
    std::printf("ratio: mqtt_qos1_publish_rate = %.3f (target >= 1.2)\n", ratio);
});

} // namespace
