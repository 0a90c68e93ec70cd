#pragma once
#include <TrevixKit/execution/ScriptRunner.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// Sanitized builds run the engine several times slower, so checks that depend on a script
// finishing within one engine tick hold only in a normal build.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KT_UNDER_ASAN 1
#endif
#endif
#include <vector>

#include <unistd.h>

namespace ScriptTest {

inline TrevixKit::ScriptInput input(TrevixKit::Event::Listen listen = TrevixKit::Event::Listen::test())
{
    TrevixKit::ScriptInput in;
    in.listen = std::move(listen);
    in.requestID = "req-1";
    in.requestName = "Get user";
    in.request = TrevixKit::Request("GET", "https://api.test/users/1");
    return in;
}

inline TrevixKit::HTTPResponse response(int status, std::string body, std::vector<TrevixKit::HTTPHeader> headers = {})
{
    TrevixKit::HTTPResponse r;
    r.statusCode = status;
    r.body.assign(body.begin(), body.end());
    r.headers = std::move(headers);
    r.duration = 0.1234;
    r.headerBytes = 100;
    r.bodyBytes = static_cast<std::int64_t>(body.size());
    return r;
}

inline TrevixKit::ScriptOutput run(const std::string& script, const TrevixKit::ScriptInput& in, double limit = 30)
{
    TrevixKit::ScriptStop stop;
    return TrevixKit::ScriptRunner::run({script}, in, stop, limit);
}

inline std::size_t residentBytesOf(const std::string& process)
{
    std::ifstream statm("/proc/" + process + "/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// This process and its children: scripts run in worker processes.
inline std::size_t residentBytes()
{
    std::size_t total = residentBytesOf("self");
    const std::string self = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...: the name may hold spaces and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 1));
        std::string state, parent;
        fields >> state >> parent;
        if (parent == self)
            total += residentBytesOf(name);
    }
    return total;
}

// The peak of residentBytes() while it lives, sampled every 10 ms.
class PeakMemory {
public:
    PeakMemory()
        : m_before(residentBytes())
        , m_peak(m_before)
        , m_sampler([this] {
            while (m_running) {
                m_peak = std::max(m_peak.load(), residentBytes());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        })
    {
    }
    ~PeakMemory() { stop(); }
    // Stops sampling; the growth over the size when sampling began.
    std::size_t growth()
    {
        stop();
        return m_peak > m_before ? m_peak - m_before : 0;
    }

private:
    std::size_t m_before;
    std::atomic<std::size_t> m_peak;
    std::atomic<bool> m_running = true;
    std::thread m_sampler;

    void stop()
    {
        m_running = false;
        if (m_sampler.joinable())
            m_sampler.join();
    }
};

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sets a stop flag from another thread after a delay, as a user's stop button would.
class StopLater {
public:
    StopLater(TrevixKit::ScriptStop& stop, std::chrono::milliseconds delay)
        : m_thread([&stop, delay] {
            std::this_thread::sleep_for(delay);
            stop.stop();
        })
    {
    }
    ~StopLater() { m_thread.join(); }

private:
    std::thread m_thread;
};

} // namespace ScriptTest
