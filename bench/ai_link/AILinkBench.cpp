// get_request through kelvortrevix-mcp and the AI link to a real application model, against a
// reference that makes the same hops with no work at either end: this binary started again as a
// relay over the same kind of stdio pipe, passing each line over a Unix socket to a thread of
// this process that answers the same bytes the bridge answered. The hops' wake-ups, which swing
// with the scheduler, weigh on both sides alike. The bridge's own CPU time per call is printed
// beside the line.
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
#include <fstream>
#include <iterator>
#include <sstream>
#include <mutex>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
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
        // Close-on-exec keeps these ends out of other children. Setup starts the bridge first and
        // the relay second; if the relay inherited the bridge's in[1], closing m_in would never
        // give the bridge its end of input. The copies made on descriptors 0 and 1 do not carry
        // the flag.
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
        // The first argument is used as a path, with no search through PATH. Standard error is not
        // redirected, so the child's messages appear among the benchmark's own.
        if (::posix_spawn(&m_pid, argv[0].c_str(), &actions, nullptr, args.data(), environ) != 0)
            std::abort();
        // The parent then gives up the child's ends. While it held out[1] open, a read from m_out
        // would never report the end of the stream after the child exits.
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    // Closing the input is the only request to stop, so the program must exit at end of input. Its
    // remaining output is drained first, because a child blocked on a full pipe would never exit
    // and waitpid would hang.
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
    pid_t pid() const { return m_pid; }
    // Writes a line and reads one back.
    std::string roundTrip(const std::string& line)
    {
        std::size_t written = 0;
        // A pipe may take only part of a line, so the loop continues from what was written.
        // Failure gives an empty string, which cannot be mistaken for an answer, since those keep
        // their line feed.
        while (written < line.size()) {
            const ssize_t count = ::write(m_in, line.data() + written, line.size() - written);
            if (count <= 0)
                return {};
            written += static_cast<std::size_t>(count);
        }
        // Looks in the kept bytes before reading, so a line that has already arrived costs no
        // system call. With "a\nb" pending, the call returns "a\n" and leaves "b" for the next
        // one.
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

// Reads up to and with the next line feed from `fd` into `line`, keeping what follows in `pending`.
bool readLine(int fd, std::string& pending, std::string& line)
{
    // False means end of stream or an error; `line` is then unchanged and an unfinished line stays
    // in `pending`. Each descriptor needs its own `pending` across calls, or bytes read past a
    // line feed are lost.
    for (;;) {
        const auto feed = pending.find('\n');
        if (feed != std::string::npos) {
            line = pending.substr(0, feed + 1);
            pending.erase(0, feed + 1);
            return true;
        }
        char buffer[65536];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        pending.append(buffer, static_cast<std::size_t>(count));
    }
}

bool writeAll(int fd, const std::string& data)
{
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t count = ::write(fd, data.data() + written, data.size() - written);
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

sockaddr_un socketAddress(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    return address;
}

// The reference's relay, as the bridge is one: lines from standard input to the socket, each
// answer line back to standard output.
int relay(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = socketAddress(path);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 1;
    std::string fromInput, fromSocket, line;
    // Works in strict turns, one line out and one line back, so it relies on the host answering
    // each line with exactly one. End of standard input is the normal way out, and closing the
    // socket then ends the host's loop.
    while (readLine(0, fromInput, line)) {
        if (!writeAll(fd, line) || !readLine(fd, fromSocket, line) || !writeAll(1, line))
            return 1;
    }
    ::close(fd);
    return 0;
}

// The reference's host end: one thread answering each line on the socket with `answer`.
class EchoHost {
public:
    explicit EchoHost(std::string path) : m_path(std::move(path))
    {
        // The socket is already listening when the constructor returns, so a relay started
        // afterwards can connect at once; its connection waits in the backlog until the thread
        // accepts it.
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = socketAddress(m_path);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 4) != 0)
            std::abort();
        // Serves a single connection, and the thread ends when that peer closes or a write fails.
        // The content of the incoming line is ignored; only its arrival triggers an answer.
        m_thread = std::thread([this] {
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                return;
            std::string pending, line;
            while (readLine(connection, pending, line))
                if (!writeAll(connection, answer()))
                    break;
            ::close(connection);
        });
    }
    // The shutdown wakes a thread still waiting in accept4. It does not touch an accepted
    // connection, so the relay must have ended before this runs or the join would wait for it.
    ~EchoHost()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
        ::unlink(m_path.c_str());
    }
    void setAnswer(std::string answer)
    {
        std::lock_guard lock(m_mutex);
        m_answer = std::move(answer);
    }

private:
    std::string answer()
    {
        // Returns a copy, so the lock is released before the socket write and setAnswer never
        // waits for the peer.
        std::lock_guard lock(m_mutex);
        return m_answer;
    }
    std::string m_path;
    int m_listener = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_answer;
};

std::string selfPath()
{
    char path[4096];
    // readlink adds no terminating null, so the string is built from the returned length. A
    // failure gives an empty path.
    const auto length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// A process's user and system CPU time in seconds.
double processCPUSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold spaces or parentheses, so
    // counting starts after the last one. Skipping ") " lands on field 3, the state; fields 14 and
    // 15 are user and system time in clock ticks. At 100 ticks a second, 150 and 50 give 2.0 s. An
    // unreadable file gives 0.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            user = std::stoull(field);
        if (index == 15) {
            system = std::stoull(field);
            break;
        }
    }
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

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
        // Writing to a child that has exited then returns an error the write loops can handle,
        // instead of ending the benchmark. An ignored signal stays ignored across exec, so the
        // relay behaves the same way.
        std::signal(SIGPIPE, SIG_IGN);
        std::string pattern = (fs::temp_directory_path() / "kt-bench-ai-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        // mkdtemp has replaced the X's in place. HOME is changed before the first path lookup
        // below and before the children start, since they inherit this environment.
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
        // The model is built on the executor's thread, and the destructor returns there to destroy
        // it.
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
        // An empty variable counts as unset.
        const std::string program = other && *other ? other : KT_BINARY_DIR "/bin/kelvortrevix-mcp";
        bridge = std::make_unique<Piped>(std::vector<std::string> {program, "--socket", socket, "--defaults",
                                                                    KelvorPlatform::AppPaths::userDefaultsFile().string()});
        echoHost = std::make_unique<EchoHost>((home / "echo.sock").string());
        // The same binary with --relay, which main handles before anything else. It connects once
        // at its start and exits on failure, so echoHost has to exist first.
        echo = std::make_unique<Piped>(std::vector<std::string> {selfPath(), "--relay", (home / "echo.sock").string()});
    }
    ~Setup()
    {
        // The order matters: both children exit while their hosts still run, and the relay goes
        // before echoHost, whose join needs the connection closed. The model is destroyed while
        // its executor lives, the link stops before the runtime whose context it was given, and
        // the files go last.
        bridge.reset();
        echo.reset();
        echoHost.reset();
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
    std::unique_ptr<EchoHost> echoHost;
    std::unique_ptr<Piped> echo;
    double bridgeCPUPerCall = 0;   // seconds
    std::string answer;   // the bridge's answer line, which the echo sends back
};

// Built on first use, so the relay process, which returns from main earlier, never starts a model
// or children of its own.
Setup& setup()
{
    static Setup instance;
    return instance;
}

// The line feed is appended outside the raw string, where \n is an escape; without it roundTrip
// would wait for an answer to an unfinished line. "r7" is one of the fifty ids, r0 to r49, that
// Setup creates.
const std::string callLine = R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"get_request","arguments":{"request":"r7"}}})" "\n";

void BM_BridgeGetRequest(benchmark::State& state)
{
    Setup& s = setup();
    // Read before the loop, so the bridge's start-up is left out. The counter moves in whole
    // ticks: at 100 a second, one tick is 10 ms, or 5 µs per call over 2000 calls.
    const double cpuBefore = processCPUSeconds(s.bridge->pid());
    for (auto _ : state) {
        s.answer = s.bridge->roundTrip(callLine);
        // A refusal could come back faster than real work and flatter the result. The empty string
        // of a broken pipe fails this test too.
        if (s.answer.find("\"isError\":false") == std::string::npos)
            state.SkipWithError("get_request did not answer");
    }
    if (state.iterations() > 0)
        s.bridgeCPUPerCall = (processCPUSeconds(s.bridge->pid()) - cpuBefore) / double(state.iterations());
}

void BM_EchoSameBytes(benchmark::State& state)
{
    Setup& s = setup();
    // Covers a run in which a filter left out the bridge benchmark, which otherwise stores the
    // answer.
    if (s.answer.empty())
        s.answer = s.bridge->roundTrip(callLine);
    s.echoHost->setAnswer(s.answer);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.echo->roundTrip(s.answer));
}

} // namespace

// Registered first so that its answer is there for the echo.
BENCHMARK(BM_BridgeGetRequest)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EchoSameBytes)->Iterations(2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Must come before the benchmark library sees the arguments and before setup() is called.
    if (argc == 3 && std::string(argv[1]) == "--relay")
        return relay(argv[2]);
    benchmark::Initialize(&argc, argv);
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("io runtime of the application side: %zu thread%s\n", setup().runtime.threadCount(),
                setup().runtime.threadCount() == 1 ? "" : "s");
    // Seconds to microseconds; 0.0 when the bridge benchmark did not run.
    std::printf("the bridge's own CPU time per call: %.1f µs\n", setup().bridgeCPUPerCall * 1e6);
    recorder.printRatio("get_request_round_trip", "BM_BridgeGetRequest", "BM_EchoSameBytes", "<= 3");
    benchmark::Shutdown();
    return 0;
}
