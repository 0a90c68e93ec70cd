#pragma once
#include <platform/Executor.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <string>
#include <thread>

namespace KelvorPlatform {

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

private:
    void run();   // on m_thread
    // Under the lock, which it releases: wakes the thread if it sleeps.
    void wake(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    detail::TimerQueue m_timers;
    bool m_stopping = false;
    bool m_sleeping = false;   // the thread waits on m_wake and no wake-up is on its way
    std::atomic<int> m_waking {0};   // posts waking the thread after their unlock
    std::thread m_thread;   // last: starts once everything above exists
};

} // namespace KelvorPlatform
