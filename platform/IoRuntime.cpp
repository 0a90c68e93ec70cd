#include <platform/IoRuntime.h>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace KelvorPlatform {

namespace {

// Told that only one thread runs it, Asio keeps the work a handler starts on that thread
// instead of offering it to other threads (posts from other threads are still locked).
int concurrencyHint(std::size_t threadCount)
{
    return threadCount <= 1 ? 1 : BOOST_ASIO_CONCURRENCY_HINT_DEFAULT;
}

} // namespace

IoRuntime::IoRuntime(std::size_t threadCount)
    : m_context(concurrencyHint(threadCount)), m_threadCount(std::max<std::size_t>(threadCount, 1))
{
    start();
}

IoRuntime::~IoRuntime()
{
    stop();
}

void IoRuntime::start()
{
    if (isRunning())
        return;
    m_context.restart();
    m_workGuard.emplace(m_context.get_executor());   // keeps run() going while idle
    for (std::size_t i = 0; i < m_threadCount; ++i)
        m_threads.emplace_back([this] { run(); });
}

void IoRuntime::stop()
{
    m_workGuard.reset();
    m_context.stop();
    for (auto& thread : m_threads)
        thread.join();
    m_threads.clear();
}

void IoRuntime::run()
{
    for (;;) {
        try {
            m_context.run();
            return;
        } catch (const std::exception& error) {
            // A handler must not throw; report it and keep the other connections served.
            std::fprintf(stderr, "IoRuntime: handler threw: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "IoRuntime: handler threw an unknown exception\n");
        }
    }
}

} // namespace KelvorPlatform
