#pragma once
// How long the window thread of another program leaves the window manager's ping unanswered:
// a thread of our own sends `_NET_WM_PING` to the program's main window every 20 ms, as a
// window manager does to tell a hung window, and notes when each answer comes. Qt answers the
// ping from its window thread's event loop, so an answer that takes 300 ms is a window the user
// could not use for 300 ms. The answer is sent to the root window for the clients that listen
// there for structure changes, so the probe listens there too.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace KtBench {

class PingProbe {
public:
    // Connects to $DISPLAY on a connection of its own; `window` is the program's main window,
    // `program` its process, whose main thread is the window thread.
    PingProbe(xcb_window_t window, int program);
    ~PingProbe();
    PingProbe(const PingProbe&) = delete;
    PingProbe& operator=(const PingProbe&) = delete;

    // Empty when the probe runs; else why it could not start.
    const std::string& problem() const { return m_problem; }
    // Starts a new measure: gaps are counted from now on.
    void restart();
    // The longest time a ping waited for its answer since restart(), in milliseconds, counting
    // a ping still waiting as waiting until now.
    double longestGapMs();
    // The CPU time the window thread used while the longest-waiting ping answered since
    // restart() waited, in milliseconds (10 ms steps): on a busy machine the wall-clock gap
    // also counts the time other programs had the processors; this does not.
    double longestGapCPUMs();
    // When the longest answered wait began, in seconds of the steady clock (CLOCK_MONOTONIC):
    // to find the gap in a profile taken on that clock (perf record -k CLOCK_MONOTONIC).
    double longestGapFromSeconds();
    // How many pings were answered since restart().
    long answered();

private:
    using Clock = std::chrono::steady_clock;
    void run();
    void send();
    void receive(Clock::time_point now);
    double threadCPUMs() const;

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = 0;
    xcb_atom_t m_ping = 0;
    std::string m_stat;   // /proc/<program>/task/<program>/stat
    std::string m_problem;
    std::thread m_thread;
    bool m_stop = false;   // under m_lock

    std::mutex m_lock;
    std::uint32_t m_next = 1;
    struct Sent {
        Clock::time_point at;
        double cpuMs = 0;
    };
    std::map<std::uint32_t, Sent> m_waiting;   // sent, not yet answered
    Clock::time_point m_since = Clock::now();
    Clock::duration m_longest {};
    double m_longestCPU = 0;
    Clock::time_point m_longestFrom {};
    long m_answered = 0;
};

} // namespace KtBench
