#pragma once
// One turn of a thread's event loop shared by the sliced jobs it runs. Each job (a reread's
// copy, a save's copy, the outline's rebuild) keeps its thread for a slice and then lets go; when
// several are due at once they run one after another in the same turn, and their slices together
// would hold the window for several frames. On a thread whose loop marks its turns, a slice ends
// by the time the turn's budget is spent, whichever job spent it.
//
//   KelvorPlatform::LoopTurn::begin();                      // by the loop, before it waits
//   while (!job.step(KelvorPlatform::LoopTurn::sliceEnd(slice))) co_await ...;
#include <chrono>

namespace KelvorPlatform::LoopTurn {

using Clock = std::chrono::steady_clock;

// What the sliced work of one turn may take together: half a frame, so that input and paint
// fit in the same frame.
inline constexpr Clock::duration budget = std::chrono::milliseconds(8);
// What a slice gets even once the budget is spent, so that every job goes on.
inline constexpr Clock::duration least = std::chrono::milliseconds(1);

// On the loop's thread, each time it is about to wait: the next slice starts a new turn.
void begin();
// When a slice of `slice` that starts `now` ends: then, or sooner where earlier slices of this
// turn spent its budget. A thread whose loop marks no turns gets the whole slice.
Clock::time_point sliceEnd(Clock::duration slice, Clock::time_point now = Clock::now());
// Whether this turn's sliced work has spent its budget; never on a thread that marks no turns.
bool spent(Clock::time_point now = Clock::now());

} // namespace KelvorPlatform::LoopTurn
