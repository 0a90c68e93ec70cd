/*
 * Lets other threads post to an executor that may already be gone, and keeps timers whose work is
 * taken at most once. An ExecutorRef shares a link holding a bare pointer to the executor, which
 * closeRefs() clears. A TimerHandle weakly shares an entry with the queue; whichever of cancel()
 * and takeDue() locks the entry first takes its work, and the other finds it empty.
 */
#include <platform/Executor.h>

namespace KelvorPlatform {

void TimerHandle::cancel() const
{
    std::function<void()> dropped;
    if (auto entry = m_entry.lock()) {
        std::lock_guard lock(entry->mutex);
        dropped = std::move(entry->work);
        // A moved-from std::function is in an unspecified state, so it is emptied explicitly;
        // isPending() and the queue read an empty one as fired or cancelled.
        entry->work = nullptr;
    }
    // `dropped` is destroyed here, outside the entry's lock.
}

bool TimerHandle::isPending() const
{
    auto entry = m_entry.lock();
    if (!entry)
        return false;
    std::lock_guard lock(entry->mutex);
    return static_cast<bool>(entry->work);
}

bool ExecutorRef::post(std::function<void()> work) const
{
    return m_link && m_link->post(work);
}

Executor::Executor() : m_link(std::make_shared<detail::ExecutorLink>(this)) {}

Executor::~Executor()
{
    closeRefs();
}

void Executor::closeRefs()
{
    m_link->close();
}

namespace detail {

bool ExecutorLink::post(std::function<void()>& work)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_executor) {
            // Posting under the lock makes close() wait for a post in progress, so the executor
            // cannot go away during it.
            m_executor->post(std::move(work));
            return true;
        }
    }
    work = nullptr;   // destroyed outside the lock: it may own things whose destructors post
    return false;
}

void ExecutorLink::close()
{
    std::lock_guard lock(m_mutex);
    m_executor = nullptr;
}

TimerHandle TimerQueue::add(TimePoint due, std::function<void()> work)
{
    auto entry = std::make_shared<TimerEntry>();
    entry->work = std::move(work);
    // Two timers due at T get keys such as (T, 0) and (T, 1), which keeps them in the order set.
    m_entries.emplace(std::pair(due, m_sequence++), entry);
    return TimerHandle(entry);
}

std::optional<TimePoint> TimerQueue::nextDue()
{
    while (!m_entries.empty()) {
        auto first = m_entries.begin();
        {
            // This lock ends before the erase below, which may destroy the entry and its mutex.
            std::lock_guard lock(first->second->mutex);
            if (first->second->work)
                return first->first.first;
        }
        m_entries.erase(first);
    }
    return std::nullopt;
}

std::function<void()> TimerQueue::takeDue(TimePoint now)
{
    while (!m_entries.empty() && m_entries.begin()->first.first <= now) {
        auto entry = std::move(m_entries.begin()->second);
        m_entries.erase(m_entries.begin());
        std::lock_guard lock(entry->mutex);
        if (entry->work) {
            auto work = std::move(entry->work);
            entry->work = nullptr;
            return work;
        }
    }
    return {};
}

std::size_t TimerQueue::pendingCount() const
{
    std::size_t count = 0;
    for (const auto& [key, entry] : m_entries) {
        std::lock_guard lock(entry->mutex);
        count += entry->work ? 1 : 0;
    }
    return count;
}

std::multimap<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<TimerEntry>> TimerQueue::takeAll()
{
    return std::exchange(m_entries, {});
}

} // namespace detail
} // namespace KelvorPlatform
