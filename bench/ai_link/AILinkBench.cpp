// get_request through kelvortrevix-mcp and the AI link to a real application model, against a
// bare echo answering the same bytes over the same kind of stdio pipe, in the same run.
#include <KelvorTrevix/model/ai/AILinkServer.h>
#include <KelvorTrevix/model/app/AppModel.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <bench/support/IoThreads.h>
#include <bench/support/OnExecutor.h>
#include <bench/support/TimeRecorder.h>
#include <mcp-link/TrevixMCP.h>
#include <platform/AppPaths.h>
#include <platform/IoRuntime.h>
#include <platform/ThreadExecutor.h>
#include <platform/UserDefaults.h>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace KelvorTrevix;
namespace fs = std::filesystem;

extern char** environ;

namespace {

// A program with a pipe to its standard input and one from its standard output.
class Piped {
public:
    explicit Piped(std::vector<std::string> argv)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> args;
        for (auto& argument : argv)
            args.push_back(argument.data());
        args.push_back(nullptr);
        if (::posix_spawn(&m_pid, argv[0].c_str(), &actions, nullptr, args.data(), environ) != 0)
            std::abort();
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~Piped()
    {
        ::close(m_in);
        char buffer[4096];
        while (::read(m_out, buffer, sizeof buffer) > 0) {
        }
        ::close(m_out);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    // Writes a line and reads one back.
    std::string roundTrip(const std::string& line)
    {
        std::size_t written = 0;
        while (written < line.size()) {
            const ssize_t count = ::write(m_in, line.data() + written, line.size() - written);
            if (count <= 0)
                return {};
            written += static_cast<std::size_t>(count);
        }
        for (;;) {
            const auto feed = m_pending.find('\n');
            if (feed != std::string::npos) {
                std::string got = m_pending.substr(0, feed + 1);
                m_pending.erase(0, feed + 1);
                return got;
            }
            char buffer[65536];
            const ssize_t count = ::read(m_out, buffer, sizeof buffer);
            if (count <= 0)
                return {};
            m_pending.append(buffer, static_cast<std::size_t>(count));
        }
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_pending;
};

TrevixKit::Item request(std::string id, std::string name)
{
    TrevixKit::Item item(std::move(name), TrevixKit::Request("POST", "https://{{host}}/orders?page=1"));
    item.id = std::move(id);
    item.request->headers = {TrevixKit::KeyValue("Authorization", "Bearer {{token}}")};
    item.request->body.mode = TrevixKit::RequestBody::Mode::raw;
    item.request->body.raw = R"({"item":"book","count":2})";
    return item;
}

struct Setup {
    Setup()
    {
        std::signal(SIGPIPE, SIG_IGN);
        std::string pattern = (fs::temp_directory_path() / "kt-bench-ai-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        home = pattern;
        ::setenv("HOME", home.c_str(), 1);
        defaults = std::make_unique<KelvorPlatform::UserDefaults>(KelvorPlatform::AppPaths::userDefaultsFile());
        defaults->setBool(TrevixMCP::aiAccessKey, true);
        defaults->setString(TrevixMCP::termsAcceptedVersionKey, TrevixMCP::currentTermsVersion);
        const Space space = Space::personal();
        TrevixKit::WorkspaceFiles::createSpace(space.path);
        auto store = std::make_shared<TrevixKit::WorkspaceFiles>(space.path, space.dataFolder(), std::make_shared<TrevixKit::MemorySecretStore>());
        socket = TrevixMCP::socketPath(KelvorPlatform::bundleIdentifier);
        link = std::make_shared<AILinkServer>(runtime.context(), socket);
        auto terms = std::make_shared<TermsAcceptance>();
        terms->isAccepted = true;
        KtBench::onExecutor(executor, [&] {
            AppModel::Services services(executor, *defaults);
            services.ai = link;
            model = std::make_unique<AppModel>(std::move(services), space, store, terms);
            TrevixKit::Collection collection;
            collection.id = "c";
            collection.name = "Shop";
            for (int i = 0; i < 50; ++i)
                collection.items.push_back(request("r" + std::to_string(i), "Order " + std::to_string(i)));
            model->collections.set({collection});
            model->setAIAccess(true);
        });
        // KT_BENCH_MCP_BRIDGE names another build's bridge, to compare two of them against one host.
        const char* other = std::getenv("KT_BENCH_MCP_BRIDGE");
        const std::string program = other && *other ? other : KT_BINARY_DIR "/bin/kelvortrevix-mcp";
        bridge = std::make_unique<Piped>(std::vector<std::string> {program, "--socket", socket, "--defaults",
                                                                    KelvorPlatform::AppPaths::userDefaultsFile().string()});
        echo = std::make_unique<Piped>(std::vector<std::string> {"/bin/cat"});
    }
    ~Setup()
    {
        bridge.reset();
        echo.reset();
        KtBench::onExecutor(executor, [&] { model.reset(); });
        link->stop();
        runtime.stop();
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    fs::path home;
    std::unique_ptr<KelvorPlatform::UserDefaults> defaults;
    KelvorPlatform::IoRuntime runtime {KtBench::ioThreads()};
    std::string socket;
    std::shared_ptr<AILinkServer> link;
    KelvorPlatform::ThreadExecutor executor;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<Piped> bridge;
    std::unique_ptr<Piped> echo;
    std::string answer;   // the bridge's answer line, which the echo sends back
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

const std::string callLine = R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"get_request","arguments":{"request":"r7"}}})" "\n";

void BM_BridgeGetRequest(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        s.answer = s.bridge->roundTrip(callLine);
        if (s.answer.find("\"isError\":false") == std::string::npos)
            state.SkipWithError("get_request did not answer");
    }
}

void BM_EchoSameBytes(benchmark::State& state)
{
    Setup& s = setup();
    if (s.answer.empty())
        s.answer = s.bridge->roundTrip(callLine);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.echo->roundTrip(s.answer));
}

} // namespace

BENCHMARK(BM_BridgeGetRequest)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EchoSameBytes)->Iterations(2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("io runtime of the application side: %zu thread%s\n", setup().runtime.threadCount(),
                setup().runtime.threadCount() == 1 ? "" : "s");
    recorder.printRatio("get_request_round_trip", "BM_BridgeGetRequest", "BM_EchoSameBytes", "<= 10");
    benchmark::Shutdown();
    return 0;
}
