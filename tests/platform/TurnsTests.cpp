#include <platform/ManualExecutor.h>
#include <platform/Task.h>
#include <platform/Turns.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KelvorPlatform;
using namespace std::chrono_literals;

namespace {

using Log = std::vector<std::string>;

// Takes the turn, notes it, holds it across a timer of `hold`, notes the end.
Task<void> worker(Turns* turns, Log* log, std::string name, Duration hold)
{
    Turns::Turn turn = co_await turns->take();
    log->push_back(name + " in");
    co_await sleepFor(hold);
    log->push_back(name + " out");
}

// Takes the turn and hands it to the test.
Task<void> holder(Turns* turns, Turns::Turn* out)
{
    *out = co_await turns->take();
}

} // namespace

// Each task keeps the turn across its waits; the next is let in only once it ends, in the
// order they asked, whatever their own timers would say.
TEST(Turns, TasksTakeTurnsInTheOrderTheyAskedAndHoldThemAcrossWaits)
{
    ManualExecutor executor;
    Turns turns;
    Log log;
    spawn(executor, worker(&turns, &log, "a", 300ms));
    spawn(executor, worker(&turns, &log, "b", 10ms));
    spawn(executor, worker(&turns, &log, "c", 10ms));
    executor.runUntilIdle();
    EXPECT_EQ(log, (Log {"a in"}));
    EXPECT_TRUE(turns.busy());
    EXPECT_EQ(turns.waiting(), 2u);
    executor.advance(300ms);
    EXPECT_EQ(log, (Log {"a in", "a out", "b in"}));
    executor.advance(20ms);
    EXPECT_EQ(log, (Log {"a in", "a out", "b in", "b out", "c in", "c out"}));
    EXPECT_FALSE(turns.busy());
}

// A waiting task cancelled leaves its place; one cancelled just as the turn reached it hands it
// on, so no cancellation leaves the turn held by nobody.
TEST(Turns, CancelledWaitersNeverKeepTheTurn)
{
    for (const bool beforeGrant : {true, false}) {
        SCOPED_TRACE(beforeGrant ? "cancelled while waiting" : "cancelled as the turn came");
        ManualExecutor executor;
        Turns turns;
        Log log;
        Turns::Turn held;
        spawn(executor, holder(&turns, &held));
        executor.runUntilIdle();
        ASSERT_TRUE(held);
        const TaskHandle b = spawn(executor, worker(&turns, &log, "b", 10ms));
        spawn(executor, worker(&turns, &log, "c", 10ms));
        executor.runUntilIdle();
        if (beforeGrant) {
            b.cancel();
            executor.runUntilIdle();
            EXPECT_EQ(turns.waiting(), 1u);
            held.end();
        } else {
            b.cancel();   // its resumption is on its way when the turn reaches it
            held.end();
        }
        executor.runUntilIdle();
        executor.advance(10ms);
        EXPECT_EQ(log, (Log {"c in", "c out"}));
        EXPECT_FALSE(turns.busy());
    }
}
