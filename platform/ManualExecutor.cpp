/*
 * Runs queued functions and virtual-time timers on whichever thread calls the run methods. Work is
 * added under m_mutex, takeNext removes one item at a time, and the item runs with the mutex
 * released so that it can post more. advance moves m_now from one due time to the next, while
 * runUntil sleeps on m_posted between posts.
 */
#include <platform/ManualExecutor.h>

namespace KelvorPlatform {

ManualExecutor::ManualExecutor() : m_now(TimePoint() + std::chrono::hours(1)) {}

ManualExecutor::~ManualExecutor()
{
    closeRefs();
    // Destroying pending work can destroy suspended tasks, whose destructors may post
    // again; keep taking until nothing is left, destroying outside the lock.
    for (;;) {
        std::deque<std::function<void()>> queue;
        std::multimap<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<detail::TimerEntry>> timers;
        {
            std::lock_guard lock(m_mutex);
            // From here post and postAfter drop their work, so what destructors post can't refill
            // the queue.
            m_closing = true;
            queue.swap(m_queue);
            timers = m_timers.takeAll();
        }
        if (queue.empty() && timers.empty())
            break;
    }
}

void ManualExecutor::post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_closing) {
            m_queue.push_back(std::move(work));
            m_posted.notify_all();
            return;
        }
    }
    // Destroyed after the lock is released, because the work's destructor may post again and
    // m_mutex isn't recursive.
    work = nullptr;
}

TimerHandle ManualExecutor::postAfter(Duration delay, std::function<void()> work)
{
    std::lock_guard lock(m_mutex);
    if (m_closing)
        return {};
    return m_timers.add(m_now + std::max(delay, Duration::zero()), std::move(work));
}

TimePoint ManualExecutor::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

std::function<void()> ManualExecutor::takeNext()
{
    std::lock_guard lock(m_mutex);
    // Posted work goes before due timers, so what one timer posts runs before the next timer
    // fires.
    if (!m_queue.empty()) {
        auto work = std::move(m_queue.front());
        m_queue.pop_front();
        return work;
    }
    return m_timers.takeDue(m_now);
}

std::size_t ManualExecutor::runUntilIdle()
{
    std::size_t count = 0;
    while (auto work = takeNext()) {
        work();
        ++count;
    }
    return count;
}

void ManualExecutor::advance(Duration duration)
{
    TimePoint target;
    {
        std::lock_guard lock(m_mutex);
        target = m_now + std::max(duration, Duration::zero());
    }
    runUntilIdle();
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            auto next = m_timers.nextDue();
            // With timers due at +10 and +30, advancing by 20 stops the clock at +10, fires the
            // first, breaks at the second and ends at +20. A timer armed by the first counts from
            // +10, so it also fires in this call if due by +20.
            if (!next || *next > target)
                break;
            m_now = std::max(m_now, *next);
        }
        runUntilIdle();
    }
    {
        std::lock_guard lock(m_mutex);
        m_now = target;
    }
    runUntilIdle();
}

bool ManualExecutor::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        runUntilIdle();
        if (done())
            return true;
        std::unique_lock lock(m_mutex);
        // Only post wakes this wait; if done() turns true without one, that is noticed at the
        // deadline.
        if (!m_posted.wait_until(lock, deadline, [this] { return !m_queue.empty(); }))
            return done();
    }
}

std::size_t ManualExecutor::pendingTimerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_timers.pendingCount();
}

bool ManualExecutor::hasPostedWork() const
{
    std::lock_guard lock(m_mutex);
    return !m_queue.empty();
}

} // namespace KelvorPlatform
