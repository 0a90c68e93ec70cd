#include <platform/LoopTurn.h>

#include <algorithm>
#include <optional>

namespace KelvorPlatform::LoopTurn {

namespace {

struct State {
    bool marked = false;                    // the loop marks this thread's turns
    std::optional<Clock::time_point> began;   // the first slice of this turn
};

thread_local State t_state;

} // namespace

void begin()
{
    t_state.marked = true;
    t_state.began.reset();
}

Clock::time_point sliceEnd(Clock::duration slice, Clock::time_point now)
{
    if (!t_state.marked)
        return now + slice;
    // The turn counts from its first slice: the loop's own work before it is not ours to bound.
    if (!t_state.began)
        t_state.began = now;
    const Clock::time_point end = std::min(now + slice, *t_state.began + budget);
    return std::max(end, now + std::min(slice, least));
}

bool spent(Clock::time_point now)
{
    return t_state.marked && t_state.began && now >= *t_state.began + budget;
}

} // namespace KelvorPlatform::LoopTurn
