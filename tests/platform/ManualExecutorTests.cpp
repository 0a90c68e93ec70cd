#include <platform/ManualExecutor.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace KelvorPlatform;
using namespace std::chrono_literals;

namespace {

// Milliseconds since `start` on the executor's clock.
long long msSince(const ManualExecutor& executor, TimePoint start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(executor.now() - start).count();
}

} // namespace

TEST(ManualExecutor, TimersFireInDueOrderAtTheirDueTime)
{
    struct Row { const char* name; Duration delay; };
    const Row rows[] = {
        {"c", 300ms},
        {"a", 100ms},
        {"b", 200ms},
        {"a2", 100ms},   // same due time as "a": set later, runs later
        {"now", 0ms},    // due at once, but only fires when the executor runs
        {"past", -5ms},  // a negative delay counts as zero
        {"late", 2s},    // beyond the advance: stays pending
    };
    ManualExecutor executor;
    const TimePoint start = executor.now();
    std::vector<std::string> fired;
    for (const auto& [name, delay] : rows)
        executor.postAfter(delay, [&, name = std::string(name)] {
            fired.push_back(name + "@" + std::to_string(msSince(executor, start)));
        });

    EXPECT_TRUE(fired.empty());
    executor.advance(1s);
    EXPECT_EQ(fired, (std::vector<std::string>{"now@0", "past@0", "a@100", "a2@100", "b@200", "c@300"}));
    EXPECT_EQ(msSince(executor, start), 1000);
    EXPECT_EQ(executor.pendingTimerCount(), 1u);
}

TEST(ManualExecutor, WorkPostedByATimerRunsBeforeLaterTimers)
{
    ManualExecutor executor;
    const TimePoint start = executor.now();
    std::vector<std::string> order;
    executor.postAfter(100ms, [&] {
        order.push_back("t100");
        executor.post([&] { order.push_back("posted@" + std::to_string(msSince(executor, start))); });
        // A timer set while advancing fires in the same advance, at its own due time.
        executor.postAfter(50ms, [&] { order.push_back("t150@" + std::to_string(msSince(executor, start))); });
    });
    executor.postAfter(200ms, [&] { order.push_back("t200"); });

    executor.advance(300ms);
    EXPECT_EQ(order, (std::vector<std::string>{"t100", "posted@100", "t150@150", "t200"}));
}

TEST(ManualExecutor, RunUntilIdleRunsPostedWorkButNeverMovesTheClock)
{
    ManualExecutor executor;
    const TimePoint start = executor.now();
    std::vector<int> order;
    bool timerFired = false;
    executor.postAfter(1ms, [&] { timerFired = true; });
    executor.post([&] {
        order.push_back(1);
        executor.post([&] { order.push_back(3); });
    });
    executor.post([&] { order.push_back(2); });

    EXPECT_EQ(executor.runUntilIdle(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(timerFired);
    EXPECT_EQ(executor.now(), start);
}

TEST(ManualExecutor, CancelledTimerNeverRunsAndReleasesItsWork)
{
    ManualExecutor executor;
    auto owned = std::make_shared<int>(1);
    std::weak_ptr<int> watch = owned;
    bool fired = false;
    TimerHandle timer = executor.postAfter(100ms, [&fired, owned] { fired = true; });
    owned.reset();

    EXPECT_TRUE(timer.isPending());
    timer.cancel();
    EXPECT_FALSE(timer.isPending());
    EXPECT_TRUE(watch.expired());   // the work's captures are gone at once, not at the due time
    executor.advance(1s);
    EXPECT_FALSE(fired);
    timer.cancel();   // cancelling twice, or after the due time, is harmless
}

namespace {

// The debounce pattern models use: each change restarts one save timer.
struct DebouncedSaver {
    explicit DebouncedSaver(ManualExecutor& executor) : executor(executor) {}
    void change()
    {
        pending.cancel();
        pending = executor.postAfter(400ms, [this] { saves.push_back(executor.now()); });
    }
    ManualExecutor& executor;
    TimerHandle pending;
    std::vector<TimePoint> saves;
};

} // namespace

TEST(ManualExecutor, ThreeChangesATenthApartGiveOneSaveFourTenthsAfterTheLast)
{
    ManualExecutor executor;
    DebouncedSaver saver(executor);
    const TimePoint start = executor.now();

    saver.change();
    executor.advance(100ms);
    saver.change();
    executor.advance(100ms);
    saver.change();   // the last change, at 0.2 s

    executor.advance(399ms);
    EXPECT_TRUE(saver.saves.empty());
    executor.advance(1ms);
    ASSERT_EQ(saver.saves.size(), 1u);
    EXPECT_EQ(saver.saves[0] - start, 600ms);
    executor.advance(5s);
    EXPECT_EQ(saver.saves.size(), 1u);
}

TEST(ManualExecutor, RunUntilWaitsForWorkPostedFromOtherThreads)
{
    ManualExecutor executor;
    std::vector<int> received;
    const auto testThread = std::this_thread::get_id();
    bool ranOnTestThread = true;
    std::thread producer([&executor, &received, &ranOnTestThread, testThread] {
        for (int i = 0; i < 100; ++i)
            executor.post([&received, &ranOnTestThread, testThread, i] {
                ranOnTestThread = ranOnTestThread && std::this_thread::get_id() == testThread;
                received.push_back(i);
            });
    });
    EXPECT_TRUE(executor.runUntil([&] { return received.size() == 100; }));
    producer.join();
    EXPECT_TRUE(ranOnTestThread);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(received[i], i);

    // Nothing comes: runUntil gives up after its timeout and says so.
    EXPECT_FALSE(executor.runUntil([] { return false; }, 10ms));
}

TEST(ManualExecutor, DestructionDropsPendingWorkUnrun)
{
    auto owned = std::make_shared<int>(1);
    std::weak_ptr<int> watch = owned;
    bool ran = false;
    ExecutorRef ref;
    {
        ManualExecutor executor;
        ref = executor.ref();
        executor.post([&ran, owned] { ran = true; });
        executor.postAfter(1s, [&ran, owned] { ran = true; });
        owned.reset();
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());
    // A ref outliving its executor drops what is posted through it.
    auto late = std::make_shared<int>(2);
    std::weak_ptr<int> lateWatch = late;
    EXPECT_FALSE(ref.post([late] {}));
    late.reset();
    EXPECT_TRUE(lateWatch.expired());
}
