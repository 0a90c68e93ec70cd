#pragma once
// The longest turn of the window thread's event loop while a step runs: a zero timer ticks once
// a turn, and the gap between two ticks is a turn. Wall-clock gaps also count the time the
// machine gave to other programs; the thread's own CPU time between ticks does not, so a line
// printed from a busy machine is judged by the latter. GUI thread, with a QCoreApplication.
// With KT_BENCH_TURN_STACKS set, a turn longer than 40 ms of CPU is reported on stderr with its
// kernel share, its page faults and the window thread's stacks sampled every 10 ms meanwhile.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <execinfo.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

namespace KtBench {

// Stacks of the window thread, taken by a signal its watcher sends while a turn runs long.
class TurnStacks {
public:
    static bool wanted()
    {
        static const bool on = [] {
            if (!std::getenv("KT_BENCH_TURN_STACKS"))
                return false;
            void* warm[2];
            ::backtrace(warm, 2);   // loads the unwinder before any signal needs it
            std::signal(SIGPROF, [](int) { take(); });
            return true;
        }();
        return on;
    }
    static void clear() { s_count.store(0); }
    static void print()
    {
        for (int sample = 0; sample < s_count.load(); ++sample) {
            std::fprintf(stderr, "-- stack %d\n", sample + 1);
            ::backtrace_symbols_fd(s_frames[sample], s_depth[sample], STDERR_FILENO);
        }
    }

private:
    static constexpr int samples = 32;
    static constexpr int depth = 48;
    static void take()
    {
        const int sample = s_count.load();
        if (sample >= samples)
            return;
        s_depth[sample] = ::backtrace(s_frames[sample], depth);
        s_count.store(sample + 1);
    }
    static inline void* s_frames[samples][depth];
    static inline int s_depth[samples];
    static inline std::atomic<int> s_count {0};
};

class StallMeter {
public:
    StallMeter()
    {
        m_ticks.setInterval(0);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
    }
    ~StallMeter() { stopWatching(); }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_lastCPU = threadCPUNanoseconds();
        m_lastUsage = threadUsage();
        m_ticks.start();
        if (TurnStacks::wanted())
            startWatching();
    }
    void stop()
    {
        tick();
        stopWatching();
        m_ticks.stop();
    }
    // Wall clock.
    double longestMs() const { return double(m_longest) / 1e6; }
    // The window thread's own CPU time.
    double longestCPUMs() const { return double(m_longestCPU) / 1e6; }

    static long long threadCPUNanoseconds()
    {
        timespec now {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }

private:
    static rusage threadUsage()
    {
        rusage usage {};
        ::getrusage(RUSAGE_THREAD, &usage);
        return usage;
    }
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const long long cpu = threadCPUNanoseconds();
        m_longest = std::max(m_longest, now - m_last);
        m_longestCPU = std::max(m_longestCPU, cpu - m_lastCPU);
        if (TurnStacks::wanted()) {
            const rusage usage = threadUsage();
            if (cpu - m_lastCPU > 40'000'000LL || now - m_last > 40'000'000LL) {
                const auto ms = [](const timeval& time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; };
                std::fprintf(stderr, "long turn: %.1f ms of wall clock, %.1f ms of CPU, %.1f ms of it in the kernel, %ld page faults\n",
                             double(now - m_last) / 1e6, double(cpu - m_lastCPU) / 1e6, ms(usage.ru_stime) - ms(m_lastUsage.ru_stime),
                             usage.ru_minflt - m_lastUsage.ru_minflt);
                TurnStacks::print();
            }
            TurnStacks::clear();
            m_lastUsage = usage;
            m_turnStarted.store(m_clock.nsecsElapsed());
        }
        m_last = now;
        m_lastCPU = cpu;
    }
    void startWatching()
    {
        m_thread = ::pthread_self();
        m_turnStarted.store(m_clock.nsecsElapsed());
        m_watching = true;
        m_watcher = std::thread([this] {
            while (m_watching) {
                ::usleep(10'000);
                if (m_clock.nsecsElapsed() - m_turnStarted.load() > 30'000'000LL)
                    ::pthread_kill(m_thread, SIGPROF);
            }
        });
    }
    void stopWatching()
    {
        m_watching = false;
        if (m_watcher.joinable())
            m_watcher.join();
    }
    rusage m_lastUsage {};
    pthread_t m_thread {};
    std::thread m_watcher;
    std::atomic<bool> m_watching {false};
    std::atomic<long long> m_turnStarted {0};
    QTimer m_ticks;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    long long m_lastCPU = 0;
    long long m_longestCPU = 0;
};

// Stall lines in milliseconds, the longest of a benchmark's checked runs, printed after the
// ratios. A line exists only once a benchmark recorded runs into it (StallRuns::record).
struct StallLine {
    double target = 50;
    double wallMs = 0;
    double cpuMs = 0;
};

inline std::map<std::string, StallLine>& stallLines()
{
    static std::map<std::string, StallLine> lines;
    return lines;
}

// The longest turns of one benchmark's runs, held until the benchmark has checked what they
// did: a figure from a run that failed would read as a plausible one, so only runs whose own
// result was checked are added, and a benchmark that failed records nothing.
class StallRuns {
public:
    // One run, measured and then checked.
    void add(const StallMeter& meter)
    {
        m_wallMs = std::max(m_wallMs, meter.longestMs());
        m_cpuMs = std::max(m_cpuMs, meter.longestCPUMs());
        m_kept = true;
    }
    // Once every check of the benchmark passed: the runs go to the line `name`.
    void record(const std::string& name, double target = 50) const
    {
        if (!m_kept)
            return;
        StallLine& line = stallLines()[name];
        line.target = target;
        line.wallMs = std::max(line.wallMs, m_wallMs);
        line.cpuMs = std::max(line.cpuMs, m_cpuMs);
    }

private:
    double m_wallMs = 0;
    double m_cpuMs = 0;
    bool m_kept = false;
};

// "ratio: <name> = <wall> (target <= <target>); …its own CPU time <cpu> ms": the line is judged
// by the CPU figure when the machine is busy.
inline void printStallLines()
{
    for (const auto& [name, line] : stallLines())
        std::printf("ratio: %s = %.3f (target <= %g); window thread's longest turn by its own CPU time %.3f ms\n", name.c_str(),
                    line.wallMs, line.target, line.cpuMs);
}

} // namespace KtBench
