#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace KelvorPlatform {

// Executor time is the monotonic clock (it never jumps with the wall clock).
// ManualExecutor replaces it with a virtual clock that only moves when a test says so.
using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;   // any thread
};

namespace detail {
struct TimerEntry;
class ExecutorLink;
class TimerQueue;
} // namespace detail

// A timer set with Executor::postAfter. Copies refer to the same timer; the handle does not
// keep the executor alive and may outlive it.
class TimerHandle {
public:
    TimerHandle() = default;
    // Any thread. The work will not run; it is destroyed here if it had not started.
    void cancel() const;
    // True until the timer fires or is cancelled.
    bool isPending() const;

private:
    friend class detail::TimerQueue;
    explicit TimerHandle(std::weak_ptr<detail::TimerEntry> entry) : m_entry(std::move(entry)) {}
    std::weak_ptr<detail::TimerEntry> m_entry;
};

// A weak way to reach an executor from other threads. post() returns false, and destroys
// the work, once the executor is gone.
class ExecutorRef {
public:
    ExecutorRef() = default;
    bool post(std::function<void()> work) const;   // any thread

private:
    friend class Executor;
    explicit ExecutorRef(std::shared_ptr<detail::ExecutorLink> link) : m_link(std::move(link)) {}
    std::shared_ptr<detail::ExecutorLink> m_link;
};

// Runs work one item at a time, in order, on one logical thread. Objects confined to an
// executor are only touched from work it runs.
// Implementations (ManualExecutor, ThreadExecutor, the application's Qt binding) keep their
// timers in a detail::TimerQueue, which makes the TimerHandles, and call closeRefs() first
// in their destructor.
class Executor : public Clock {
public:
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;
    ~Executor() override;

    // Any thread. Work posted from one thread runs in posting order. Work must not throw.
    virtual void post(std::function<void()> work) = 0;
    // Any thread. Runs `work` once `delay` has passed on now(); timers due at the same
    // time run in the order they were set.
    virtual TimerHandle postAfter(Duration delay, std::function<void()> work) = 0;

    ExecutorRef ref() const { return ExecutorRef(m_link); }

protected:
    Executor();
    // Each concrete executor calls this first in its destructor: from then on, posts
    // through refs are dropped instead of reaching a half-destroyed object.
    void closeRefs();

private:
    std::shared_ptr<detail::ExecutorLink> m_link;
};

namespace detail {

struct TimerEntry {
    std::mutex mutex;
    std::function<void()> work;   // empty once fired or cancelled
};

class ExecutorLink {
public:
    explicit ExecutorLink(Executor* executor) : m_executor(executor) {}
    bool post(std::function<void()>& work);
    void close();

private:
    std::mutex m_mutex;
    Executor* m_executor;
};

// Pending timers in due order (ties in the order set). Not thread-safe: the owner locks.
class TimerQueue {
public:
    TimerHandle add(TimePoint due, std::function<void()> work);
    // The earliest timer that is still pending, if any; cancelled entries are dropped.
    std::optional<TimePoint> nextDue();
    // Takes the work of the earliest pending timer due at or before `now`; empty if none.
    std::function<void()> takeDue(TimePoint now);
    std::size_t pendingCount() const;
    // Hands every entry over, to be destroyed by the caller outside its lock.
    std::multimap<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<TimerEntry>> takeAll();

private:
    std::multimap<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<TimerEntry>> m_entries;
    std::uint64_t m_sequence = 0;
};

} // namespace detail
} // namespace KelvorPlatform
