#pragma once
// The longest turn of the window thread's event loop while a step runs: a zero timer ticks once
// a turn, and the gap between two ticks is a turn. Wall-clock gaps also count the time the
// machine gave to other programs; the thread's own CPU time between ticks does not, so a line
// printed from a busy machine is judged by the latter. GUI thread, with a QCoreApplication.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

namespace KtBench {

class StallMeter {
public:
    StallMeter()
    {
        m_ticks.setInterval(0);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_lastCPU = threadCPUNanoseconds();
        m_ticks.start();
    }
    void stop()
    {
        tick();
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
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const long long cpu = threadCPUNanoseconds();
        m_longest = std::max(m_longest, now - m_last);
        m_longestCPU = std::max(m_longestCPU, cpu - m_lastCPU);
        m_last = now;
        m_lastCPU = cpu;
    }
    QTimer m_ticks;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    long long m_lastCPU = 0;
    long long m_longestCPU = 0;
};

// Stall lines in milliseconds, the longest of a benchmark's runs, printed after the ratios.
struct StallLine {
    double target = 50;
    double wallMs = 0;
    double cpuMs = 0;
    void add(const StallMeter& meter)
    {
        wallMs = std::max(wallMs, meter.longestMs());
        cpuMs = std::max(cpuMs, meter.longestCPUMs());
    }
};

inline std::map<std::string, StallLine>& stallLines()
{
    static std::map<std::string, StallLine> lines;
    return lines;
}

// "ratio: <name> = <wall> (target <= <target>); …its own CPU time <cpu> ms": the line is judged
// by the CPU figure when the machine is busy.
inline void printStallLines()
{
    for (const auto& [name, line] : stallLines())
        std::printf("ratio: %s = %.3f (target <= %g); window thread's longest turn by its own CPU time %.3f ms\n", name.c_str(),
                    line.wallMs, line.target, line.cpuMs);
}

} // namespace KtBench
