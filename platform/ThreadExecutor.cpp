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
    while (m_waking.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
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
    std::unique_lock lock(m_mutex);
    if (m_stopping) {
        lock.unlock();
        work = nullptr;
        return;
    }
    m_queue.push_back(std::move(work));
    wake(lock);
}

TimerHandle ThreadExecutor::postAfter(Duration delay, std::function<void()> work)
{
    const auto due = now() + std::max(delay, Duration::zero());
    std::unique_lock lock(m_mutex);
    if (m_stopping)
        return {};
    auto handle = m_timers.add(due, std::move(work));
    wake(lock);
    return handle;
}

void ThreadExecutor::wake(std::unique_lock<std::mutex>& lock)
{
    if (!m_sleeping)
        return;   // running work, or already being woken: it looks at the queue before it sleeps
    m_sleeping = false;
    // Notified after the unlock: a thread woken under it would at once wait again, for the
    // lock, and need a second wake-up. The destructor waits for this to end before the
    // condition variable goes.
    m_waking.fetch_add(1, std::memory_order_relaxed);
    lock.unlock();
    m_wake.notify_one();
    m_waking.fetch_sub(1, std::memory_order_release);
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
        m_sleeping = true;
        if (auto next = m_timers.nextDue())
            m_wake.wait_until(lock, *next);
        else
            m_wake.wait(lock);
        m_sleeping = false;
    }
}

} // namespace KelvorPlatform
