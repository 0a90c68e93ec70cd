#include <platform/ThreadExecutor.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace KelvorPlatform;
using namespace std::chrono_literals;

TEST(ThreadExecutor, RunsPostedWorkInOrderOnItsOwnThread)
{
    ThreadExecutor executor;
    std::vector<int> order;   // touched only on the executor's thread
    bool allOnExecutor = true;
    std::promise<void> done;
    for (int i = 0; i < 200; ++i)
        executor.post([&, i] {
            allOnExecutor = allOnExecutor && executor.isCurrentThread();
            order.push_back(i);
            if (i == 199)
                done.set_value();
        });
    done.get_future().wait();
    EXPECT_FALSE(executor.isCurrentThread());
    EXPECT_TRUE(allOnExecutor);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(order[i], i);
}

TEST(ThreadExecutor, TimersFireNoEarlierThanDueAndCancelledOnesNever)
{
    // Due order itself is the shared timer queue's, tested exactly under ManualExecutor;
    // here real time only bounds when each timer may fire.
    ThreadExecutor executor;
    std::vector<std::string> fired;   // touched only on the executor's thread
    std::promise<void> done;
    auto setTimer = [&](std::string name, Duration delay) {
        const TimePoint setAt = executor.now();
        return executor.postAfter(delay, [&, name, setAt, delay] {
            EXPECT_GE(executor.now() - setAt, delay) << name;
            EXPECT_TRUE(executor.isCurrentThread());
            fired.push_back(name);
            if (fired.size() == 3)
                done.set_value();
        });
    };
    setTimer("30", 30ms);
    setTimer("10", 10ms);
    TimerHandle cancelled = setTimer("cancelled", 15ms);
    setTimer("20", 20ms);
    cancelled.cancel();
    done.get_future().wait();
    std::promise<void> drained;   // give the cancelled timer's due time a chance to pass
    executor.postAfter(40ms, [&drained] { drained.set_value(); });
    drained.get_future().wait();
    std::sort(fired.begin(), fired.end());
    EXPECT_EQ(fired, (std::vector<std::string>{"10", "20", "30"}));
}

TEST(ThreadExecutor, DestructionDropsPendingWorkWithoutRunningIt)
{
    auto owned = std::make_shared<int>(1);
    std::weak_ptr<int> watch = owned;
    std::atomic<bool> ran = false;
    {
        ThreadExecutor executor;
        executor.postAfter(1h, [&ran, owned] { ran = true; });
        owned.reset();
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());
}

// A descriptor handed over for idle times is noticed by the executor's own thread, while posted
// work and timers keep running; a watch that never fired is destroyed unrun, and after the
// executor is gone a watch is refused.
TEST(ThreadExecutor, IdleWatchRunsOnItsThreadOnceTheDescriptorIsReady)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    auto owned = std::make_shared<int>(1);
    std::weak_ptr<int> dropped = owned;
    IdleWatchRef ref;
    {
        ThreadExecutor executor;
        ref = executor.idleWatchRef();
        std::promise<bool> readyRan;
        ASSERT_TRUE(ref.watch(pipeEnds[0], false, [&] { readyRan.set_value(executor.isCurrentThread()); }));

        // Work and timers are not held up by the watch.
        std::promise<void> posted;
        executor.post([&] { posted.set_value(); });
        EXPECT_EQ(posted.get_future().wait_for(5s), std::future_status::ready);
        std::promise<void> timer;
        executor.postAfter(5ms, [&] { timer.set_value(); });
        EXPECT_EQ(timer.get_future().wait_for(5s), std::future_status::ready);

        auto ready = readyRan.get_future();
        EXPECT_EQ(ready.wait_for(50ms), std::future_status::timeout);
        ASSERT_EQ(::write(pipeEnds[1], "x", 1), 1);
        ASSERT_EQ(ready.wait_for(5s), std::future_status::ready);
        EXPECT_TRUE(ready.get());

        // A replaced watch and an unwatched one are destroyed unrun at once, one left pending
        // with the executor.
        char byte = 0;
        ASSERT_EQ(::read(pipeEnds[0], &byte, 1), 1);
        std::atomic<int> runs = 0;
        ASSERT_TRUE(ref.watch(pipeEnds[0], false, [&runs, owned] { ++runs; }));
        ASSERT_TRUE(ref.watch(pipeEnds[0], false, [&runs] { runs += 10; }));
        owned.reset();
        EXPECT_TRUE(dropped.expired());
        ref.unwatch(pipeEnds[0]);
        owned = std::make_shared<int>(2);
        dropped = owned;
        ASSERT_TRUE(ref.watch(pipeEnds[0], false, [&runs, owned] { runs += 100; }));
        owned.reset();
        std::promise<void> drained;
        executor.post([&] { drained.set_value(); });
        drained.get_future().wait();
        EXPECT_EQ(runs, 0);
    }
    EXPECT_TRUE(dropped.expired());
    EXPECT_FALSE(ref.watch(pipeEnds[0], false, [] {}));
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}
