#include <platform/StrandExecutor.h>

#include <cstdio>
#include <exception>

namespace KelvorPlatform {

namespace {

void runGuarded(std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        // Work must not throw; an exception here is a bug, but it must not unwind into asio.
        std::fprintf(stderr, "StrandExecutor: work threw: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "StrandExecutor: work threw an unknown exception\n");
    }
}

} // namespace

// Shared with the handlers queued on the strand, which may outlive the executor.
struct StrandExecutor::State {
    explicit State(const Strand& strand) : timer(strand) {}

    // Held while work runs, so the executor's destructor on another thread waits for the
    // running item; recursive because that destructor may itself run inside work.
    std::recursive_mutex runMutex;
    bool alive = true;

    std::mutex timerMutex;
    detail::TimerQueue timers;
    boost::asio::steady_timer timer;   // only touched on the strand
    std::optional<TimePoint> armedFor;  // on the strand

    void run(std::function<void()>& work)
    {
        std::lock_guard lock(runMutex);
        if (alive)
            runGuarded(work);
    }

    // On the strand: runs the timers that are due and waits for the next one.
    static void fireAndRearm(const std::shared_ptr<State>& state)
    {
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard lock(state->timerMutex);
                work = state->timers.takeDue(std::chrono::steady_clock::now());
            }
            if (!work)
                break;
            state->run(work);
            work = nullptr;
        }
        rearm(state);
    }

    // On the strand.
    static void rearm(const std::shared_ptr<State>& state)
    {
        std::optional<TimePoint> next;
        {
            std::lock_guard lock(state->timerMutex);
            next = state->timers.nextDue();
        }
        {
            std::lock_guard lock(state->runMutex);
            if (!state->alive)
                return;
        }
        if (!next || (state->armedFor && *state->armedFor <= *next))
            return;
        state->armedFor = next;
        state->timer.expires_at(*next);
        state->timer.async_wait([state](const boost::system::error_code& error) {
            if (error == boost::asio::error::operation_aborted)
                return;   // re-armed for an earlier time, or the executor went
            state->armedFor.reset();
            fireAndRearm(state);
        });
    }
};

StrandExecutor::StrandExecutor(Strand strand) : m_strand(std::move(strand)), m_state(std::make_shared<State>(m_strand)) {}

StrandExecutor::~StrandExecutor()
{
    closeRefs();
    {
        std::lock_guard lock(m_state->runMutex);
        m_state->alive = false;
    }
    boost::asio::post(m_strand, [state = m_state] { state->timer.cancel(); });
    // Pending timers are destroyed here (they may hold suspended tasks), not run.
    std::multimap<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<detail::TimerEntry>> timers;
    {
        std::lock_guard lock(m_state->timerMutex);
        timers = m_state->timers.takeAll();
    }
}

void StrandExecutor::post(std::function<void()> work)
{
    boost::asio::post(m_strand, [state = m_state, work = std::move(work)]() mutable {
        state->run(work);
        work = nullptr;
    });
}

TimerHandle StrandExecutor::postAfter(Duration delay, std::function<void()> work)
{
    TimerHandle handle;
    {
        std::lock_guard lock(m_state->timerMutex);
        handle = m_state->timers.add(now() + std::max(delay, Duration::zero()), std::move(work));
    }
    boost::asio::post(m_strand, [state = m_state] { State::rearm(state); });
    return handle;
}

} // namespace KelvorPlatform
