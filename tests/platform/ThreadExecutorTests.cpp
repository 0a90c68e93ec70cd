#include <platform/ThreadExecutor.h>

#include <gtest/gtest.h>

#include <algorithm>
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
