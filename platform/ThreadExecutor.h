#pragma once
#include <platform/Executor.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace KelvorPlatform {

class ThreadExecutor;

namespace detail {
class IdleWatchLink;
}

// Lets another thread hand a ThreadExecutor a descriptor to wait for while it has nothing to
// run: the executor's thread then notices the descriptor itself, where a watching thread would
// wake and post to it, waking a second thread. Copies refer to the same executor; the ref does
// not keep it alive and may outlive it.
class IdleWatchRef {
public:
    IdleWatchRef() = default;
    // Any thread. `ready` runs once on the executor's thread, as ordinary work, after the
    // descriptor turned readable (`write`: writable) or failed; it replaces a watch of the same
    // descriptor, which is dropped unrun. False, and `ready` destroyed unrun, once the executor
    // is gone. A pending watch is dropped unrun with the executor, or by unwatch().
    bool watch(int descriptor, bool write, std::function<void()> ready) const;
    // Any thread. Drops a pending watch of the descriptor unrun (destroyed on this thread).
    void unwatch(int descriptor) const;
    explicit operator bool() const { return static_cast<bool>(m_link); }
    friend bool operator==(const IdleWatchRef& a, const IdleWatchRef& b) { return a.m_link == b.m_link; }

private:
    friend class ThreadExecutor;
    explicit IdleWatchRef(std::shared_ptr<detail::IdleWatchLink> link) : m_link(std::move(link)) {}
    std::shared_ptr<detail::IdleWatchLink> m_link;
};

// An executor with its own thread: runs posted work and timers there, one at a time.
// For programs without Qt (the helper programs, tools); the application binds its main
// thread's executor to Qt's event loop instead.
class ThreadExecutor final : public Executor {
public:
    ThreadExecutor();
    // Stops the thread after the work it is running, joins it, then destroys the work and
    // timers still pending without running them. Must not be called on the executor's thread.
    ~ThreadExecutor() override;

    void post(std::function<void()> work) override;
    TimerHandle postAfter(Duration delay, std::function<void()> work) override;
    TimePoint now() const override { return std::chrono::steady_clock::now(); }

    bool isCurrentThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    IdleWatchRef idleWatchRef() const { return IdleWatchRef(m_idleLink); }

private:
    friend class detail::IdleWatchLink;
    struct IdleWatch {
        bool write = false;
        std::function<void()> ready;
    };

    void run();   // on m_thread
    // Under the lock, which it releases: wakes the thread if it sleeps.
    void wake(std::unique_lock<std::mutex>& lock);
    // Under the lock, which it releases: waits for work, the next timer or a watched descriptor,
    // and takes the watches that fired.
    void pollWatches(std::unique_lock<std::mutex>& lock, std::deque<std::function<void()>>& fired);
    bool addWatch(int descriptor, bool write, std::function<void()>& ready);
    std::function<void()> removeWatch(int descriptor);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    detail::TimerQueue m_timers;
    bool m_stopping = false;
    bool m_sleeping = false;   // the thread waits on m_wake or polls, and no wake-up is on its way
    bool m_polling = false;    // it sleeps in poll(): woken through m_wakeDescriptor
    std::map<int, IdleWatch> m_watches;
    int m_wakeDescriptor = -1;   // an eventfd, made with the first watch
    std::atomic<int> m_waking {0};   // posts waking the thread after their unlock
    std::shared_ptr<detail::IdleWatchLink> m_idleLink;
    std::thread m_thread;   // last: starts once everything above exists
};

} // namespace KelvorPlatform
