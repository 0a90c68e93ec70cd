#include <platform/ThreadExecutor.h>

#include <gtest/gtest.h>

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

TEST(ThreadExecutor, TimersFireInDueOrderAndCancelledOnesNever)
{
    ThreadExecutor executor;
    std::vector<std::string> fired;
    std::promise<void> done;
    executor.postAfter(30ms, [&] {
        fired.push_back("30");
        done.set_value();
    });
    executor.postAfter(10ms, [&] { fired.push_back("10"); });
    TimerHandle cancelled = executor.postAfter(15ms, [&] { fired.push_back("cancelled"); });
    executor.postAfter(20ms, [&] { fired.push_back("20"); });
    cancelled.cancel();
    done.get_future().wait();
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
