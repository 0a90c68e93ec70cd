#pragma once
// A stage's virtual clock moved as the real one moves, for benchmarks built on the test
// harness's Stage: the work the views and models schedule (saves after typing, batched
// refreshes) then runs when it would in the window, inside what a benchmark times, instead of
// never. GUI thread.
#include <KelvorTrevix/ui/foundation/screens/Stage.h>

#include <QElapsedTimer>

#include <chrono>

namespace KtBench {

class StageTime {
public:
    explicit StageTime(KelvorTrevix::ui::Stage& stage) : m_stage(stage) { m_real.start(); }

    // Lets the virtual clock pass as much time as really passed since the last call (or the
    // start), running the timers that fell due on the way.
    void catchUp()
    {
        const qint64 now = m_real.nsecsElapsed();
        pass(std::chrono::duration_cast<KelvorPlatform::Duration>(std::chrono::nanoseconds(now - m_last)));
        m_last = m_real.nsecsElapsed();
    }

    // At the end of a step: the work scheduled within `span` runs now, inside the step.
    void runScheduled(std::chrono::milliseconds span = std::chrono::seconds(1))
    {
        pass(span);
        m_last = m_real.nsecsElapsed();
    }

private:
    // With no timer due on the way the clock is only moved: advance() would also run the event
    // loop until quiet, which the benchmark's own loop does.
    void pass(KelvorPlatform::Duration span)
    {
        const auto target = m_stage.clock().now() + span;
        const auto next = m_stage.executor().nextDue();
        if (next && *next <= target)
            m_stage.advance(span);
        else
            m_stage.clock().set(target);
    }

    KelvorTrevix::ui::Stage& m_stage;
    QElapsedTimer m_real;
    qint64 m_last = 0;
};

} // namespace KtBench
