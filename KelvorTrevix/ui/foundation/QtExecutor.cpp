#include <KelvorTrevix/ui/foundation/QtExecutor.h>

#include <platform/Log.h>
#include <platform/LoopTurn.h>

#include <QCoreApplication>
#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QThread>

#include <exception>

namespace KelvorTrevix::ui {

using KelvorPlatform::Duration;
using KelvorPlatform::TimePoint;

TimePoint VirtualClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

void VirtualClock::set(TimePoint now)
{
    std::lock_guard lock(m_mutex);
    m_now = std::max(m_now, now);
}

QtExecutor::QtExecutor(const KelvorPlatform::Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { runDueTimers(); });
    // Each wait of this thread's loop ends a turn: the sliced jobs of the next share a new one.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] { KelvorPlatform::LoopTurn::begin(); });
}

QtExecutor::~QtExecutor()
{
    closeRefs();
    // Destroying pending work can destroy suspended tasks whose destructors post again.
    for (;;) {
        std::deque<std::function<void()>> queue;
        std::multimap<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<KelvorPlatform::detail::TimerEntry>> timers;
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
            queue.swap(m_queue);
            timers = m_timers.takeAll();
        }
        if (queue.empty() && timers.empty())
            break;
    }
}

void QtExecutor::post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_closing) {
            m_queue.push_back(std::move(work));
            if (m_drainPosted)
                return;
            m_drainPosted = true;
            // A queued call lands on this object's thread whichever thread posts.
            QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
            return;
        }
    }
    work = nullptr;   // destroyed outside the lock
}

KelvorPlatform::TimerHandle QtExecutor::postAfter(Duration delay, std::function<void()> work)
{
    KelvorPlatform::TimerHandle handle;
    {
        std::lock_guard lock(m_mutex);
        if (m_closing)
            return {};
        handle = m_timers.add(m_clock.now() + std::max(delay, Duration::zero()), std::move(work));
    }
    // The timer is armed on the GUI thread; from another thread through the queue.
    QMetaObject::invokeMethod(this, [this] { arm(); }, Qt::AutoConnection);
    return handle;
}

TimePoint QtExecutor::now() const
{
    return m_clock.now();
}

void QtExecutor::run(std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::fault,
                            std::string("work on the main executor threw: ") + error.what());
    } catch (...) {
        KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::fault,
                            "work on the main executor threw");
    }
    work = nullptr;
}

void QtExecutor::drain()
{
    // Only what was queued when this turn began runs now; what it posts waits for the next
    // turn, so a chain of posts never starves input and paint events.
    std::size_t count;
    {
        std::lock_guard lock(m_mutex);
        m_drainPosted = false;
        count = m_queue.size();
    }
    for (std::size_t index = 0; index < count; ++index) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty())
                break;
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        run(work);
    }
    std::lock_guard lock(m_mutex);
    if (!m_queue.empty() && !m_drainPosted) {
        m_drainPosted = true;
        QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
    }
}

std::optional<TimePoint> QtExecutor::nextDue()
{
    std::lock_guard lock(m_mutex);
    return m_timers.nextDue();
}

void QtExecutor::runDueTimers()
{
    // Only timers due when this turn began run now: one set meanwhile for "now" (work that
    // gives the thread back between slices) waits for the next turn, after input and paint.
    // Several sliced jobs due at once would still stack their slices into one long turn, so
    // once a turn has run for about half a frame, or the loop turn's sliced work (the outline's
    // too) has spent its budget, the rest wait for the next one.
    constexpr Duration turnBudget = std::chrono::milliseconds(8);
    const TimePoint began = m_clock.now();
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            work = m_timers.takeDue(began);
        }
        if (!work)
            break;
        run(work);
        if (m_clock.now() - began >= turnBudget || KelvorPlatform::LoopTurn::spent())
            break;
    }
    arm();
}

void QtExecutor::arm()
{
    std::optional<TimePoint> due;
    TimePoint now;
    {
        std::lock_guard lock(m_mutex);
        due = m_timers.nextDue();
        now = m_clock.now();
    }
    if (!due) {
        m_timer.stop();
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(*due - now, Duration::zero()));
    m_timer.start(std::chrono::milliseconds(wait.count()));
}

void settle()
{
    auto* dispatcher = QCoreApplication::instance() ? QCoreApplication::instance()->thread()->eventDispatcher() : nullptr;
    if (!dispatcher)
        return;
    // Posted work can post more; two quiet rounds in a row end it, the bound keeps a
    // ping-pong from hanging a test.
    int quiet = 0;
    for (int round = 0; round < 1000 && quiet < 2; ++round) {
        QCoreApplication::sendPostedEvents();
        quiet = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : quiet + 1;
    }
}

void advance(QtExecutor& executor, VirtualClock& clock, Duration duration)
{
    const TimePoint target = clock.now() + std::max(duration, Duration::zero());
    settle();
    for (;;) {
        auto next = executor.nextDue();
        if (!next || *next > target)
            break;
        clock.set(*next);
        executor.runDueTimers();
        settle();
    }
    clock.set(target);
    executor.runDueTimers();
    settle();
}

} // namespace KelvorTrevix::ui
