#include <platform/LoopTurn.h>

#include <gtest/gtest.h>

#include <thread>

using namespace KelvorPlatform;
using namespace std::chrono_literals;

namespace {

// Each case on a thread of its own: whether a thread's turns are marked is the thread's own.
template <typename Body>
void onFreshThread(Body body)
{
    std::thread(body).join();
}

const LoopTurn::Clock::time_point t0 {};

} // namespace

TEST(LoopTurn, AThreadThatMarksNoTurnsGivesEverySliceItsWholeLength)
{
    onFreshThread([] {
        EXPECT_EQ(LoopTurn::sliceEnd(5ms, t0), t0 + 5ms);
        EXPECT_EQ(LoopTurn::sliceEnd(8ms, t0 + 5ms), t0 + 13ms);
        EXPECT_FALSE(LoopTurn::spent(t0 + 1s));
    });
}

TEST(LoopTurn, SlicesOfOneTurnShareItsBudgetAndTheNextTurnStartsAfresh)
{
    onFreshThread([] {
        LoopTurn::begin();
        // A copy's slice, then the outline's in the same turn: together no more than the budget.
        EXPECT_EQ(LoopTurn::sliceEnd(5ms, t0), t0 + 5ms);
        EXPECT_FALSE(LoopTurn::spent(t0 + 5ms));
        EXPECT_EQ(LoopTurn::sliceEnd(5ms, t0 + 5ms), t0 + LoopTurn::budget);
        EXPECT_TRUE(LoopTurn::spent(t0 + LoopTurn::budget));
        // Once spent, a job still gets a little, so that none stops.
        EXPECT_EQ(LoopTurn::sliceEnd(5ms, t0 + 9ms), t0 + 9ms + LoopTurn::least);
        EXPECT_EQ(LoopTurn::sliceEnd(200us, t0 + 9ms), t0 + 9ms + 200us);

        // The loop waited: the next turn's first slice is whole again, counted from itself.
        LoopTurn::begin();
        EXPECT_FALSE(LoopTurn::spent(t0 + 20ms));
        EXPECT_EQ(LoopTurn::sliceEnd(5ms, t0 + 20ms), t0 + 25ms);
        EXPECT_EQ(LoopTurn::sliceEnd(5ms, t0 + 26ms), t0 + 20ms + LoopTurn::budget);
    });
}
