// The application model's send against the loopback test server, on a real executor thread:
// with a ten-test after-response script against a bare client send plus a bare script run,
// and without scripts against the bare client send.
#include <KelvorTrevix/model/app/AppModel.h>
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/execution/RequestBuilder.h>
#include <TrevixKit/execution/ScriptRunner.h>
#include <TrevixKit/execution/ScriptStop.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <bench/support/OnExecutor.h>
#include <bench/support/RunBenchmarks.h>
#include <platform/ThreadExecutor.h>
#include <platform/UserDefaults.h>
#include <tests/support/HTTPTestServer.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

using namespace KelvorTrevix;
namespace fs = std::filesystem;

namespace {

// Ten one-line tests, each expecting status 200. The benchmarks compare the number of results with
// 10, so the loop's count and those checks must change together.
std::string testScript()
{
    std::string script;
    for (int i = 0; i < 10; ++i)
        script += "pm.test('check " + std::to_string(i) + "', function () { pm.expect(pm.response.code).to.equal(200); });\n";
    return script;
}

// The state the four benchmarks share: one loopback server, one client and one model that sends
// through that same client, so a difference in time comes from the work around the send and not
// from another connection.
struct Setup {
    Setup()
    {
        std::string pattern = (fs::temp_directory_path() / "kt-bench-appmodel-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        // mkdtemp has filled in the X's. The variables are set before Space::personal() is asked
        // for a path, so whatever it derives from them stays inside the temporary directory.
        home = pattern;
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        defaults = std::make_unique<KelvorPlatform::UserDefaults>(home / "defaults.json");
        client = std::make_shared<TrevixKit::HTTPClient>();
        const Space space = Space::personal();
        TrevixKit::WorkspaceFiles::createSpace(space.path);
        auto store = std::make_shared<TrevixKit::WorkspaceFiles>(space.path, space.dataFolder(),
                                                                 std::make_shared<TrevixKit::MemorySecretStore>());
        // The model lives on its executor's thread, from its making to its end.
        KtBench::onExecutor(executor, [&] {
            AppModel::Services services(executor, *defaults);
            services.client = client;
            model = std::make_unique<AppModel>(std::move(services), space, store, nullptr);
        });
        // Whichever benchmark comes first must not pay for starting the script worker and
        // the client's connection alone.
        KelvorPlatform::blockOn(executor, model->performSend(draft(true), nullptr, nullptr, nullptr));
    }
    // The model ends on the thread it was made on, while the executor still runs, and its files
    // are removed only afterwards.
    ~Setup()
    {
        KtBench::onExecutor(executor, [&] { model.reset(); });
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }
    AppModel::SendDraft draft(bool withTests) const
    {
        AppModel::SendDraft draft;
        draft.name = "Echo";
        draft.request = TrevixKit::Request("GET", server.url("/echo"));
        draft.requestID = "bench";
        // Without tests the draft carries no events at all, which is what makes BM_ModelSend
        // comparable with the bare send.
        if (withTests)
            draft.events = {TrevixKit::Event(TrevixKit::Event::Listen::test(), testScript())};
        return draft;
    }

    // Members are destroyed in reverse order, so the server, declared first, outlives the client
    // and executor that may still hold connections to it.
    KtTest::HTTPTestServer server;
    fs::path home;
    std::unique_ptr<KelvorPlatform::UserDefaults> defaults;
    std::shared_ptr<TrevixKit::HTTPClient> client;
    KelvorPlatform::ThreadExecutor executor;
    std::unique_ptr<AppModel> model;
};

// Made by the first benchmark that asks, outside its timed loop, and shared by those that follow.
Setup& setup()
{
    static Setup instance;
    return instance;
}

void sendThroughModel(benchmark::State& state, bool withTests)
{
    Setup& s = setup();
    // Built once, so assembling the script text is not timed.
    const auto draft = s.draft(withTests);
    for (auto _ : state) {
        auto result = KelvorPlatform::blockOn(s.executor, s.model->performSend(draft, nullptr, nullptr, nullptr));
        // A failed send or missing tests would end early and look fast, so either marks the run as
        // an error. Only the number of tests is compared, not whether they passed.
        if (!result.outcome.response() || (withTests && result.tests.size() != 10))
            state.SkipWithError("the send did not end with a response and its tests");
    }
}

void BM_ModelSendWithTests(benchmark::State& state) { sendThroughModel(state, true); }
void BM_ModelSend(benchmark::State& state) { sendThroughModel(state, false); }

void BM_BareSend(benchmark::State& state)
{
    Setup& s = setup();
    // Resolved before the loop, so the timed part is the send alone. It takes the model's own
    // client settings, so both sides send under the same ones.
    const auto resolved = TrevixKit::RequestBuilder::build(TrevixKit::Request("GET", s.server.url("/echo")), std::nullopt,
                                                           TrevixKit::ProtocolProfileBehavior(), TrevixKit::VariableContext(),
                                                           s.model->clientSettings());
    for (auto _ : state) {
        auto response = KelvorPlatform::blockOn(s.executor, s.client->send(resolved));
        benchmark::DoNotOptimize(response.statusCode);
    }
}

void BM_BareScript(benchmark::State& state)
{
    Setup& s = setup();
    const auto resolved = TrevixKit::RequestBuilder::build(TrevixKit::Request("GET", s.server.url("/echo")), std::nullopt,
                                                           TrevixKit::ProtocolProfileBehavior(), TrevixKit::VariableContext(),
                                                           s.model->clientSettings());
    // One real send supplies the response before timing starts, so the script examines the same
    // kind of answer as in the model's run while no network time enters the loop.
    TrevixKit::ScriptInput input {TrevixKit::Event::Listen::test(), "bench", "Echo", TrevixKit::Request("GET", s.server.url("/echo")),
                                  KelvorPlatform::blockOn(s.executor, s.client->send(resolved)), {}, std::nullopt, std::nullopt};
    const std::vector<std::string> scripts {testScript()};
    for (auto _ : state) {
        // A new stop object for each run, so nothing set on it carries over to the next; making it
        // is part of the measured time.
        TrevixKit::ScriptStop stop;
        auto output = TrevixKit::ScriptRunner::run(scripts, input, stop, 30);
        if (output.tests.size() != 10)
            state.SkipWithError("the script did not run its tests");
    }
}

} // namespace

// Real time decides how many iterations make a run: the work happens on other threads and
// in the script worker, so the benchmark thread's own CPU time says little.
BENCHMARK(BM_ModelSendWithTests)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSend)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareScript)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModelSend)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return KtBench::runBenchmarks(argc, argv, 7, [](const KtBench::TimeRecorder& recorder) {
        // The model's send does both jobs, so it is held against their sum: 2.4 ms against 1.0 ms
        // for the send and 1.2 ms for the script gives 2.4 / 2.2 = 1.091. Unless all three times
        // are above zero, as when a filter leaves one out, no ratio is printed.
        const double withTests = recorder.time("BM_ModelSendWithTests");
        const double bare = recorder.time("BM_BareSend");
        const double script = recorder.time("BM_BareScript");
        if (withTests > 0 && bare > 0 && script > 0)
            std::printf("ratio: send_with_tests = %.3f (target <= 1.2)\n", withTests / (bare + script));
        // The model's send without scripts has only the bare send as its measure.
        recorder.printRatio("send_pipeline", "BM_ModelSend", "BM_BareSend", "<= 1.5");
    });
}
