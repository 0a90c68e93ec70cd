/*
 * Checks an executor that runs its work on an Asio strand, and the bridges between Task coroutines
 * and Asio coroutines. The helpers build chains that cross from one kind to the other, carrying
 * either a value or an exception. The tests then check that work, timers and events run on the
 * strand in the expected order, and that results and errors arrive on the far side. Results come
 * back through futures or a blocking call, with the future waits limited so that lost work fails a
 * test instead of hanging it.
 */
#include <platform/EventSink.h>
#include <platform/IoRuntime.h>
#include <platform/StrandExecutor.h>
#include <platform/ThreadExecutor.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_future.hpp>

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

using namespace KelvorPlatform;
namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

StrandExecutor::Strand makeStrand(IoRuntime& runtime)
{
    return asio::make_strand(runtime.context());
}

Task<int> doubled(int value)
{
    co_await sleepFor(1ms);
    co_return value * 2;
}

Task<int> failing()
{
    // The pause comes first, so the exception is thrown after the task has been suspended and
    // resumed, not during its first step.
    co_await sleepFor(1ms);
    throw std::runtime_error("no value");
}

asio::awaitable<int> onStrandThenTask(StrandExecutor* executor, int value)
{
    EXPECT_TRUE(executor->isCurrentThread());
    // The task may finish on another thread; the await has to bring the coroutine back to the
    // strand before it goes on.
    const int result = co_await awaitTask(*executor, doubled(value));
    // Back on the strand after the task.
    EXPECT_TRUE(executor->isCurrentThread());
    co_return result;
}

asio::awaitable<std::string> strandFailure(StrandExecutor* executor)
{
    try {
        co_await awaitTask(*executor, failing());
    } catch (const std::runtime_error& error) {
        co_return error.what();
    }
    co_return "no error";
}

asio::awaitable<int> strandWork(StrandExecutor::Strand strand, int value)
{
    EXPECT_TRUE(strand.running_in_this_thread());
    asio::steady_timer timer(strand, 1ms);
    co_await timer.async_wait(asio::use_awaitable);
    co_return value + 1;
}

asio::awaitable<void> strandThrow()
{
    throw std::runtime_error("strand failed");
    // Never reached, but it makes the function a coroutine. Without it the exception would leave
    // the call itself instead of the await.
    co_return;
}

Task<int> waitOnStrand(StrandExecutor::Strand strand, int value)
{
    // Runs the Asio coroutine on the strand and suspends this task until its result is there.
    co_return co_await awaitOn<int>(strand, strandWork(strand, value));
}

Task<void> waitForThrow(StrandExecutor::Strand strand)
{
    co_await awaitOn<void>(strand, strandThrow());
}

} // namespace

TEST(StrandExecutor, PostedWorkAndTimersRunOnTheStrandInOrder)
{
    IoRuntime runtime(3);
    StrandExecutor executor(makeStrand(runtime));
    std::promise<std::vector<int>> done;
    auto order = std::make_shared<std::vector<int>>();
    bool allOnStrand = true;
    for (int i = 0; i < 2; ++i)
        executor.post([&, order, i] {
            // A plain bool is enough: the strand runs one handler at a time, and the test reads it
            // only after the future has become ready.
            allOnStrand &= executor.isCurrentThread();
            order->push_back(i);
        });
    // Timers set out of order fire by due time (far apart, so a slow machine keeps the order).
    executor.postAfter(500ms, [&, order] {
        allOnStrand &= executor.isCurrentThread();
        order->push_back(3);
        done.set_value(*order);
    });
    executor.postAfter(20ms, [&, order] {
        allOnStrand &= executor.isCurrentThread();
        order->push_back(2);
    });
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(future.get(), (std::vector<int> {0, 1, 2, 3}));
    EXPECT_TRUE(allOnStrand);
}

TEST(StrandExecutor, CancelledTimersAndWorkLeftAtDestructionNeverRun)
{
    IoRuntime runtime(2);
    std::atomic<int> ran {0};
    {
        StrandExecutor executor(makeStrand(runtime));
        // Long enough that a loaded machine can't reach them before the cancel and the end of scope.
        auto handle = executor.postAfter(1s, [&] { ++ran; });
        handle.cancel();
        // The handle is dropped here, which does not cancel a timer: those of the previous test
        // fire without one. Only the executor's destruction can stop this one.
        executor.postAfter(1s, [&] { ++ran; });
    }
    // Waits past the 1 s due time, so a timer that survived would have raised the count by now.
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(ran.load(), 0);
}

TEST(StrandExecutor, EventSinkDeliversOnTheStrand)
{
    IoRuntime runtime(3);
    StrandExecutor executor(makeStrand(runtime));
    std::promise<std::vector<int>> done;
    std::vector<int> seen;
    bool onStrand = true;
    // The sink is called from another thread, while the handler must run on the strand. That makes
    // it right for the handler to touch the vector without a lock.
    EventSink<int> sink(executor, [&](int value) {
        onStrand &= executor.isCurrentThread();
        seen.push_back(value);
        if (value == 99)
            done.set_value(seen);
    });
    std::thread other([sink] {
        for (int i = 0; i < 50; ++i)
            sink(i);
        // 99 marks the end. It is sent last, so in-order delivery means the 50 earlier values are
        // already stored when the promise is set, giving 51.
        sink(99);
    });
    other.join();
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    auto values = future.get();
    ASSERT_EQ(values.size(), 51u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(values[i], i);
    EXPECT_TRUE(onStrand);
}

TEST(StrandExecutor, AsioCoroutineAwaitsATask)
{
    IoRuntime runtime(3);
    StrandExecutor executor(makeStrand(runtime));
    auto value = asio::co_spawn(executor.strand(), onStrandThenTask(&executor, 21), asio::use_future);
    ASSERT_EQ(value.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(value.get(), 42);
    auto failure = asio::co_spawn(executor.strand(), strandFailure(&executor), asio::use_future);
    ASSERT_EQ(failure.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(failure.get(), "no value");
}

TEST(StrandExecutor, TaskAwaitsAStrandCoroutine)
{
    IoRuntime runtime(3);
    auto strand = makeStrand(runtime);
    ThreadExecutor owner;
    // The strand coroutine gets 4 and returns 5, which passes through the waiting task to the
    // blocked caller.
    EXPECT_EQ(blockOn(owner, waitOnStrand(strand, 4)), 5);
    // The exception crosses the same two layers and must arrive with its type intact.
    EXPECT_THROW(blockOn(owner, waitForThrow(strand)), std::runtime_error);
}
