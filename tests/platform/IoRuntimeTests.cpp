#include <platform/EventSink.h>
#include <platform/IoRuntime.h>
#include <platform/ManualExecutor.h>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace KelvorPlatform;
namespace asio = boost::asio;

TEST(IoRuntime, EventsSentFromIoThreadsArriveOnTheExecutorInOrder)
{
    IoRuntime io(4);
    ManualExecutor executor;
    std::vector<int> received;
    bool allOnTestThread = true;
    const auto testThread = std::this_thread::get_id();
    EventSink<std::unique_ptr<int>> sink(executor, [&](std::unique_ptr<int> event) {   // move-only events fit
        allOnTestThread = allOnTestThread && std::this_thread::get_id() == testThread;
        received.push_back(*event);
    });

    // A connection's handlers run one at a time on its strand, on any of the io threads.
    auto strand = asio::make_strand(io.context());
    std::set<std::thread::id> ioThreads;
    for (int i = 0; i < 500; ++i)
        asio::post(strand, [sink, i, &ioThreads] {
            ioThreads.insert(std::this_thread::get_id());
            sink(std::make_unique<int>(i));
        });

    ASSERT_TRUE(executor.runUntil([&] { return received.size() == 500; }));
    EXPECT_TRUE(allOnTestThread);
    EXPECT_EQ(ioThreads.count(testThread), 0u);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(received[i], i);
}

TEST(EventSink, CloseStopsEventsAlreadyPosted)
{
    ManualExecutor executor;
    std::vector<int> received;
    auto owner = std::make_shared<int>(0);
    std::weak_ptr<int> ownerWatch = owner;
    EventSink<int> sink(executor, [&received, owner](int event) { received.push_back(event); });
    owner.reset();

    sink(1);
    executor.runUntilIdle();
    sink(2);          // posted, not yet delivered
    sink.close();     // the owner goes away
    sink(3);
    executor.runUntilIdle();
    EXPECT_EQ(received, (std::vector<int>{1}));
    EXPECT_FALSE(sink.isOpen());
    EXPECT_TRUE(ownerWatch.expired());   // the handler and what it held are released at close
}

TEST(EventSink, ABatchedSinkKeepsEachSendersOrderAndStopsMidBurstWhenClosed)
{
    // From several strands at once: every event once, each strand's in the order it sent them.
    IoRuntime io(4);
    ManualExecutor executor;
    std::vector<int> received;
    auto sink = EventSink<int>::batched(executor, [&](int event) { received.push_back(event); });
    std::vector<asio::strand<asio::io_context::executor_type>> strands;
    for (int s = 0; s < 4; ++s) {
        strands.push_back(asio::make_strand(io.context()));
        for (int i = 0; i < 250; ++i)
            asio::post(strands.back(), [sink, value = 1000 * s + i] { sink(value); });
    }
    ASSERT_TRUE(executor.runUntil([&] { return received.size() == 1000; }));
    std::vector<int> next(4, 0);
    for (const int value : received)
        ASSERT_EQ(value % 1000, next[value / 1000]++) << value;

    // An owner that leaves in the middle of a burst hears nothing more of it.
    std::vector<int> heard;
    EventSink<int> leaving;
    leaving = EventSink<int>::batched(executor, [&](int event) {
        heard.push_back(event);
        if (event == 1)
            leaving.close();
    });
    for (int i = 0; i < 4; ++i)
        leaving(i);
    executor.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<int> {0, 1}));
}

// The end of each burst is heard once, after its last event; a burst cut short by closing is not.
TEST(EventSink, ABatchedSinkTellsTheEndOfEachBurstOnce)
{
    ManualExecutor executor;
    std::vector<std::string> heard;
    EventSink<int> sink;
    sink = EventSink<int>::batched(
        executor,
        [&](int event) {
            heard.push_back(std::to_string(event));
            if (event == 9)
                sink.close();
        },
        [&] { heard.push_back("end"); });
    sink(1);
    sink(2);
    executor.runUntilIdle();
    sink(3);
    executor.runUntilIdle();
    executor.runUntilIdle();   // no event, no end
    sink(9);
    sink(10);
    executor.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string> {"1", "2", "end", "3", "end", "9"}));
}

// Events handed over together arrive in order with those sent one by one, as one burst; a
// plain sink takes them in one post; closing mid-way drops the rest.
TEST(EventSink, EventsHandedOverTogetherKeepTheirPlaceAndStopWhenClosed)
{
    for (const bool batched : {true, false}) {
        SCOPED_TRACE(batched);
        ManualExecutor executor;
        std::vector<std::string> heard;
        EventSink<int> sink;
        const auto handler = [&](int event) {
            heard.push_back(std::to_string(event));
            if (event == 9)
                sink.close();
        };
        sink = batched ? EventSink<int>::batched(executor, handler, [&] { heard.push_back("end"); })
                       : EventSink<int>(executor, handler);
        sink(1);
        sink(std::vector<int> {2, 3, 4});
        sink(std::vector<int> {});
        sink(5);
        executor.runUntilIdle();
        sink(std::vector<int> {6, 7});
        executor.runUntilIdle();
        sink(std::vector<int> {8, 9, 10});
        sink(11);
        executor.runUntilIdle();
        sink(std::vector<int> {12});
        executor.runUntilIdle();
        if (batched)
            EXPECT_EQ(heard, (std::vector<std::string> {"1", "2", "3", "4", "5", "end", "6", "7", "end", "8", "9"}));
        else
            EXPECT_EQ(heard, (std::vector<std::string> {"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    }
}

TEST(EventSink, SendingAfterTheExecutorIsGoneIsHarmless)
{
    EventSink<int> sink;
    {
        ManualExecutor executor;
        sink = EventSink<int>(executor, [](int) { ADD_FAILURE() << "delivered after the executor was destroyed"; });
    }
    sink(1);
}

TEST(IoRuntime, StopJoinsAndStartRunsQueuedHandlers)
{
    IoRuntime io(2);
    EXPECT_TRUE(io.isRunning());
    io.stop();
    io.stop();   // twice is fine
    EXPECT_FALSE(io.isRunning());

    std::promise<std::thread::id> ran;
    asio::post(io.context(), [&ran] { ran.set_value(std::this_thread::get_id()); });
    auto future = ran.get_future();
    EXPECT_EQ(future.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);   // stopped: not run

    io.start();
    EXPECT_NE(future.get(), std::this_thread::get_id());
}

TEST(EventSink, CallSinkRunsCallablesOnTheExecutorUntilClosed)
{
    IoRuntime io(2);
    ManualExecutor executor;
    CallSink calls(executor);
    std::vector<int> ran;
    std::promise<void> sent;
    asio::post(io.context(), [&, calls] {
        calls([&ran] { ran.push_back(1); });
        calls([&ran] { ran.push_back(2); });
        sent.set_value();
    });
    sent.get_future().wait();
    EXPECT_TRUE(ran.empty());   // nothing runs on the io thread
    executor.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    calls([&ran] { ran.push_back(3); });
    calls.close();
    executor.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}
