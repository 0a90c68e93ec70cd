#pragma once
#include <platform/Executor.h>
#include <platform/Task.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace KelvorPlatform {

// An executor for tests: work runs only inside the run/advance calls, on the calling
// thread, and time is virtual, so timer-driven behaviour is tested exactly and at once.
// post() and postAfter() may be called from any thread (workers hand results back that way).
// The virtual clock starts at an arbitrary fixed point and only moves in advance().
class ManualExecutor final : public Executor {
public:
    ManualExecutor();
    // Pending work and timers are destroyed without running.
    ~ManualExecutor() override;

    void post(std::function<void()> work) override;
    TimerHandle postAfter(Duration delay, std::function<void()> work) override;
    TimePoint now() const override;

    // Runs posted work, and what that work posts, plus timers already due, until there is
    // nothing left to run now. Does not move the clock. Returns how many items ran.
    // An exception thrown by work propagates to the caller.
    std::size_t runUntilIdle();

    // Moves the clock forward by `duration`, firing due timers in time order. Each timer
    // runs with now() at its due time, followed by everything it posts.
    void advance(Duration duration);

    // Runs work until `done()` is true. When idle, waits (in real time, at most
    // `timeout`) for work posted by other threads. Does not move the virtual clock.
    // Returns done().
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

    std::size_t pendingTimerCount() const;
    bool hasPostedWork() const;

private:
    std::function<void()> takeNext();

    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_queue;
    detail::TimerQueue m_timers;
    TimePoint m_now;
    bool m_closing = false;
};

// Spawns `task` on `executor` and runs the executor until the task finishes; returns its
// value or rethrows its error. Waits for workers and callbacks from other threads, but
// does not move the virtual clock: a task left waiting on a timer fails the call with
// std::runtime_error after `timeout`. For a task that sleeps, spawn it and call advance().
template<class T>
T runToCompletion(ManualExecutor& executor, Task<T> task, CancelToken token = {},
                  std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    // Shared, so that a task that ends after the call gave up on it writes to nothing gone.
    auto outcome = std::make_shared<std::optional<Outcome<T>>>();
    spawn(executor, std::move(task), [outcome](Outcome<T> result) { outcome->emplace(std::move(result)); },
          std::move(token));
    if (!executor.runUntil([&outcome] { return outcome->has_value(); }, timeout)) {
        // Said at once: the task still holds what the caller is about to destroy, so what follows
        // the throw may be a crash that says nothing.
        const std::string said = "the task did not finish in " + std::to_string(timeout.count()) + " ms";
        std::fprintf(stderr, "%s\n", said.c_str());
        std::fflush(stderr);
        throw std::runtime_error(said);
    }
    return (*outcome)->get();
}

} // namespace KelvorPlatform
