// Start-up of the real kelvortrevix against a program that links Qt Widgets alone and shows a
// main window of the same size with what our first frame shows (menus, a tool bar, a tree, tabs,
// labels and text), on the same X server (run it under xvfb-run): the time from exec to the main
// window's first drawn frame, and the resident memory 2 s later. Each start is a fresh process
// over a temporary HOME (the application's with the terms accepted and an empty space); the
// programs alternate and their medians are compared. The same program showing an empty window
// is started too, its figures printed for information.
#include <mcp-link/TrevixMCP.h>
#include <platform/UserDefaults.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

long long monotonicNanoseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long residentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

struct Sample {
    double paintMs = 0;
    double rssKb = 0;
};

// A started program in a group of its own, ended with everything it started.
class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& environment, std::vector<std::string> arguments = {})
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv, envp;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables = environment;
        for (auto& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        started = monotonicNanoseconds();
        if (posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = out[0];
    }

    ~Child()
    {
        if (m_out >= 0)
            ::close(m_out);
        if (m_pid <= 0)
            return;
        ::kill(-m_pid, SIGTERM);
        for (int i = 0; i < 500; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                ::kill(-m_pid, SIGKILL);   // anything it left in its group
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(-m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }

    // The next line of the program's output, within `limit`.
    std::optional<std::string> line(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_pid > 0) {
            const auto newline = m_buffer.find('\n');
            if (newline != std::string::npos) {
                std::string found = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                return found;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd ready {m_out, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char chunk[512];
            const ssize_t read = ::read(m_out, chunk, sizeof chunk);
            if (read <= 0)
                return std::nullopt;   // the program ended
            m_buffer.append(chunk, static_cast<std::size_t>(read));
        }
        return std::nullopt;
    }

    pid_t pid() const { return m_pid; }
    long long started = 0;

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

std::vector<std::string> childEnvironment(const fs::path& home)
{
    std::vector<std::string> environment {"HOME=" + home.string(), "LANG=C.UTF-8", "KT_REPORT_FIRST_PAINT=1"};
    for (const char* name : {"PATH", "DISPLAY", "XAUTHORITY"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    return environment;
}

std::optional<Sample> run(const char* name, const std::string& program, std::vector<std::string> arguments = {})
{
    char pattern[] = "/tmp/kt-bench-app-XXXXXX";
    if (!::mkdtemp(pattern))
        return std::nullopt;
    const fs::path home = pattern;
    {
        // The terms accepted, as after a first launch: the main window is the first window.
        const fs::path config = home / ".config/com.kelvor.kelvortrevix";
        fs::create_directories(config);
        KelvorPlatform::UserDefaults defaults(config / "defaults.json");
        defaults.setString(TrevixMCP::termsAcceptedVersionKey, TrevixMCP::currentTermsVersion);
        defaults.setString(TrevixMCP::termsAcceptedAtKey, "2026-12-02T10:00:00Z");
    }
    std::optional<Sample> sample;
    {
        Child child(program, childEnvironment(home), std::move(arguments));
        const auto reported = child.line(std::chrono::seconds(30));
        long long painted = 0;
        if (child.pid() > 0 && reported && std::sscanf(reported->c_str(), "first-paint %lld", &painted) == 1) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            sample = Sample {(painted - child.started) / 1e6, static_cast<double>(residentKilobytes(child.pid()))};
        } else {
            std::fprintf(stderr, "bench_app: %s reported no first paint\n", name);
        }
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    if (!std::getenv("DISPLAY")) {
        std::printf("bench_app needs an X display: run it under xvfb-run -a\n");
        return 0;
    }
    // Single starts swing by tens of milliseconds on a shared X server: fifteen of each keep the
    // medians steady.
    constexpr int rounds = 15;
    std::vector<double> appPaint, appMemory, referencePaint, referenceMemory, emptyPaint, emptyMemory;
    for (int round = 0; round < rounds; ++round) {
        // Alternating, so that a slower moment of the machine weighs on every side.
        const auto ours = run("kelvortrevix", KT_APP_PROGRAM);
        const auto theirs = run("the reference", KT_REFERENCE_PROGRAM);
        const auto empty = run("the empty window", KT_REFERENCE_PROGRAM, {"--empty"});
        if (!ours || !theirs)
            continue;
        std::printf("round %d: exec to first paint %.1f ms (reference %.1f ms); memory %.0f KiB (reference %.0f KiB)\n", round + 1,
                    ours->paintMs, theirs->paintMs, ours->rssKb, theirs->rssKb);
        if (empty) {
            emptyPaint.push_back(empty->paintMs);
            emptyMemory.push_back(empty->rssKb);
        }
        appPaint.push_back(ours->paintMs);
        appMemory.push_back(ours->rssKb);
        referencePaint.push_back(theirs->paintMs);
        referenceMemory.push_back(theirs->rssKb);
    }
    if (appPaint.empty()) {
        std::printf("bench_app: no round completed\n");
        return 0;
    }
    const double paint = median(appPaint), paintReference = median(referencePaint);
    const double memory = median(appMemory), memoryReference = median(referenceMemory);
    std::printf("median: exec to first paint %.1f ms (reference %.1f ms); memory 2 s later %.0f KiB (reference %.0f KiB)\n", paint,
                paintReference, memory, memoryReference);
    std::printf("ratio: start_exec_to_paint = %.3f (target <= 1.25)\n", paint / paintReference);
    if (!emptyPaint.empty())
        std::printf("for information, against the empty window (%.1f ms, %.0f KiB): exec to first paint %.3f, memory %.3f\n",
                    median(emptyPaint), median(emptyMemory), paint / median(emptyPaint), memory / median(emptyMemory));
    std::printf("ratio: idle_memory = %.3f (target <= 2.5)\n", memory / memoryReference);
    return 0;
}
