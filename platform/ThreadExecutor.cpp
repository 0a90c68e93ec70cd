#include <platform/ThreadExecutor.h>

#include <cstdio>
#include <exception>

namespace KelvorPlatform {

ThreadExecutor::ThreadExecutor() : m_thread([this] { run(); }) {}

ThreadExecutor::~ThreadExecutor()
{
    closeRefs();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    // Destroying pending work may destroy suspended tasks; posts made meanwhile are dropped.
    for (;;) {
        std::deque<std::function<void()>> queue;
        std::multimap<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<detail::TimerEntry>> timers;
        {
            std::lock_guard lock(m_mutex);
            queue.swap(m_queue);
            timers = m_timers.takeAll();
        }
        if (queue.empty() && timers.empty())
            break;
    }
}

void ThreadExecutor::post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_queue.push_back(std::move(work));
            m_wake.notify_one();
            return;
        }
    }
    work = nullptr;
}

TimerHandle ThreadExecutor::postAfter(Duration delay, std::function<void()> work)
{
    const auto due = now() + std::max(delay, Duration::zero());
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return {};
    auto handle = m_timers.add(due, std::move(work));
    m_wake.notify_one();
    return handle;
}

void ThreadExecutor::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        std::function<void()> work;
        if (!m_queue.empty()) {
            work = std::move(m_queue.front());
            m_queue.pop_front();
        } else {
            work = m_timers.takeDue(now());
        }
        if (work) {
            lock.unlock();
            try {
                work();
            } catch (const std::exception& error) {
                // Work must not throw; an exception here is a bug, but it should not end the loop.
                std::fprintf(stderr, "ThreadExecutor: work threw: %s\n", error.what());
            } catch (...) {
                std::fprintf(stderr, "ThreadExecutor: work threw an unknown exception\n");
            }
            work = nullptr;   // destroyed outside the lock
            lock.lock();
            continue;
        }
        if (auto next = m_timers.nextDue())
            m_wake.wait_until(lock, *next);
        else
            m_wake.wait(lock);
    }
}

} // namespace KelvorPlatform
