#pragma once
// The models' executor on Qt's event loop.
#include <platform/Executor.h>

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace KelvorTrevix::ui {

// The monotonic clock the application runs on.
class SteadyClock final : public KelvorPlatform::Clock {
public:
    KelvorPlatform::TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

// A clock that only moves when told (GUI tests and screens); see advance() below.
class VirtualClock final : public KelvorPlatform::Clock {
public:
    KelvorPlatform::TimePoint now() const override;
    void set(KelvorPlatform::TimePoint);

private:
    mutable std::mutex m_mutex;
    KelvorPlatform::TimePoint m_now = KelvorPlatform::TimePoint() + std::chrono::hours(1);
};

// Runs work posted from any thread on the thread that owns this object (the GUI thread), in
// posting order, one item per call, between Qt's events. Timers live in a TimerQueue; one
// QTimer is armed for the earliest. Work that throws is logged and dropped.
class QtExecutor final : public QObject, public KelvorPlatform::Executor {
public:
    // `clock` outlives the executor.
    explicit QtExecutor(const KelvorPlatform::Clock& clock, QObject* parent = nullptr);
    ~QtExecutor() override;

    void post(std::function<void()> work) override;   // any thread
    KelvorPlatform::TimerHandle postAfter(KelvorPlatform::Duration delay, std::function<void()> work) override;   // any thread
    KelvorPlatform::TimePoint now() const override;

    // For a clock that does not move by itself: the earliest pending timer, and running the
    // timers due at now() (in due order, ties in the order set). GUI thread.
    std::optional<KelvorPlatform::TimePoint> nextDue();
    void runDueTimers();

private:
    void drain();
    void arm();
    void run(std::function<void()>& work);

    const KelvorPlatform::Clock& m_clock;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
    bool m_drainPosted = false;
    bool m_closing = false;
    KelvorPlatform::detail::TimerQueue m_timers;
    QTimer m_timer;
};

// Lets `duration` of virtual time pass on an executor over a VirtualClock, as
// ManualExecutor::advance does: each due timer runs with the clock at its due time, followed
// by the Qt events and posted work it causes. GUI thread.
void advance(QtExecutor&, VirtualClock&, KelvorPlatform::Duration duration);
// Runs Qt events and posted work until nothing more is waiting (without moving any clock).
void settle();

} // namespace KelvorTrevix::ui
