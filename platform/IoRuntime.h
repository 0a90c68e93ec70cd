#pragma once
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <cstddef>
#include <optional>
#include <thread>
#include <vector>

namespace KelvorPlatform {

// The one Boost.Asio io_context that networking shares (transports, servers, HTTP), run by
// a small pool of threads. Each connection keeps to its own strand on this context and hands
// events to its owner through an EventSink.
class IoRuntime {
public:
    // One thread by default, as the application's runtimes run: on this scale of traffic a
    // second thread mostly hands the reactor back and forth, and each hand-over wakes a thread.
    static constexpr std::size_t defaultThreadCount = 1;

    // Starts `threadCount` threads (at least one).
    explicit IoRuntime(std::size_t threadCount = defaultThreadCount);
    // Stops and joins the threads. Objects using the context must be destroyed first.
    ~IoRuntime();
    IoRuntime(const IoRuntime&) = delete;
    IoRuntime& operator=(const IoRuntime&) = delete;

    boost::asio::io_context& context() { return m_context; }

    // Starts the threads again after stop(); does nothing while running. Not from an io thread.
    void start();
    // Stops the context (handlers not yet run stay queued for a later start()) and joins the
    // threads. Safe to call twice. Not from an io thread.
    void stop();
    bool isRunning() const { return !m_threads.empty(); }
    std::size_t threadCount() const { return m_threadCount; }

private:
    void run();   // on each io thread

    boost::asio::io_context m_context;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_workGuard;
    std::vector<std::thread> m_threads;
    std::size_t m_threadCount;
};

} // namespace KelvorPlatform
