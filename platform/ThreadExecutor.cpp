#include <platform/ThreadExecutor.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

namespace KelvorPlatform {

namespace detail {

// Reaches the executor from other threads until its destructor closes the link.
class IdleWatchLink {
public:
    explicit IdleWatchLink(ThreadExecutor* executor) : m_executor(executor) {}

    bool watch(int descriptor, bool write, std::function<void()>& ready)
    {
        std::lock_guard lock(m_mutex);
        return m_executor && m_executor->addWatch(descriptor, write, ready);
    }
    std::function<void()> unwatch(int descriptor)
    {
        std::lock_guard lock(m_mutex);
        return m_executor ? m_executor->removeWatch(descriptor) : nullptr;
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_executor = nullptr;
    }

private:
    std::mutex m_mutex;
    ThreadExecutor* m_executor;
};

} // namespace detail

bool IdleWatchRef::watch(int descriptor, bool write, std::function<void()> ready) const
{
    // On return `ready` holds what is to be destroyed (the replaced watch, or the refused one),
    // outside every lock.
    return m_link && m_link->watch(descriptor, write, ready);
}

void IdleWatchRef::unwatch(int descriptor) const
{
    if (!m_link)
        return;
    const auto dropped = m_link->unwatch(descriptor);   // destroyed here, outside the locks
}

ThreadExecutor::ThreadExecutor()
    : m_idleLink(std::make_shared<detail::IdleWatchLink>(this)), m_thread([this] { run(); })
{
}

ThreadExecutor::~ThreadExecutor()
{
    closeRefs();
    m_idleLink->close();
    int wakeDescriptor = -1;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        wakeDescriptor = m_wakeDescriptor;
    }
    m_wake.notify_all();
    if (wakeDescriptor >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeDescriptor, &one, sizeof one);
    }
    m_thread.join();
    while (m_waking.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
    std::map<int, IdleWatch> watches;
    {
        std::lock_guard lock(m_mutex);
        watches.swap(m_watches);
    }
    watches.clear();
    if (m_wakeDescriptor >= 0)
        ::close(m_wakeDescriptor);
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
    const int wakeDescriptor = m_polling ? m_wakeDescriptor : -1;
    // Notified after the unlock: a thread woken under it would at once wait again, for the
    // lock, and need a second wake-up. The destructor waits for this to end before the
    // condition variable and the eventfd go.
    m_waking.fetch_add(1, std::memory_order_relaxed);
    lock.unlock();
    if (wakeDescriptor >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeDescriptor, &one, sizeof one);
    } else {
        m_wake.notify_one();
    }
    m_waking.fetch_sub(1, std::memory_order_release);
}

bool ThreadExecutor::addWatch(int descriptor, bool write, std::function<void()>& ready)
{
    std::unique_lock lock(m_mutex);
    if (m_stopping)
        return false;
    if (m_wakeDescriptor < 0) {
        m_wakeDescriptor = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (m_wakeDescriptor < 0)
            return false;
    }
    auto& slot = m_watches[descriptor];
    slot.write = write;
    std::swap(slot.ready, ready);
    // A thread asleep on the condition variable, or polling without this descriptor, looks again.
    wake(lock);
    return true;
}

std::function<void()> ThreadExecutor::removeWatch(int descriptor)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_watches.find(descriptor);
    if (found == m_watches.end())
        return nullptr;
    auto ready = std::move(found->second.ready);
    m_watches.erase(found);
    return ready;   // the thread may still poll the descriptor once; nothing runs for it
}

void ThreadExecutor::pollWatches(std::unique_lock<std::mutex>& lock, std::deque<std::function<void()>>& fired)
{
    std::vector<pollfd> descriptors;
    descriptors.reserve(m_watches.size() + 1);
    descriptors.push_back({m_wakeDescriptor, POLLIN, 0});
    for (const auto& [descriptor, watch] : m_watches)
        descriptors.push_back({descriptor, static_cast<short>(watch.write ? POLLOUT : POLLIN), 0});
    timespec limit {};
    timespec* timeout = nullptr;
    if (auto next = m_timers.nextDue()) {
        const auto left = std::max(Duration::zero(), *next - now());
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        limit.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
        limit.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
        timeout = &limit;
    }
    m_polling = true;
    lock.unlock();
    const int count = ::ppoll(descriptors.data(), descriptors.size(), timeout, nullptr);
    lock.lock();
    m_polling = false;
    if (count <= 0)
        return;
    if (descriptors[0].revents != 0) {
        std::uint64_t value = 0;
        [[maybe_unused]] const auto read = ::read(m_wakeDescriptor, &value, sizeof value);
    }
    for (std::size_t i = 1; i < descriptors.size(); ++i) {
        if (descriptors[i].revents == 0)
            continue;
        const auto found = m_watches.find(descriptors[i].fd);
        // Replaced meanwhile by a watch for the other direction: that one waits on.
        if (found == m_watches.end() || (found->second.write ? POLLOUT : POLLIN) != descriptors[i].events)
            continue;
        fired.push_back(std::move(found->second.ready));
        m_watches.erase(found);
    }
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
        if (!m_watches.empty()) {
            std::deque<std::function<void()>> fired;
            pollWatches(lock, fired);
            for (auto& ready : fired)
                m_queue.push_back(std::move(ready));
        } else if (auto next = m_timers.nextDue()) {
            m_wake.wait_until(lock, *next);
        } else {
            m_wake.wait(lock);
        }
        m_sleeping = false;
    }
}

} // namespace KelvorPlatform
