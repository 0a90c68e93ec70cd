#include <platform/WorkerPool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <mutex>
#include <thread>

using namespace KelvorPlatform;

TEST(WorkerPool, DestructionWaitsForQueuedAndRunningWork)
{
    std::atomic<int> finished = 0;
    std::set<std::thread::id> threads;
    std::mutex mutex;
    {
        WorkerPool pool(2);
        for (int i = 0; i < 50; ++i)
            pool.submit([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                {
                    std::lock_guard lock(mutex);
                    threads.insert(std::this_thread::get_id());
                }
                ++finished;
            });
    }
    EXPECT_EQ(finished, 50);   // queued writes are not lost when the pool goes away
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    EXPECT_LE(threads.size(), 2u);
}

TEST(WorkerPool, ThrowingWorkDoesNotStopThePool)
{
    std::atomic<int> finished = 0;
    {
        WorkerPool pool(1);
        pool.submit([] { throw std::runtime_error("bug"); });
        pool.submit([&] { ++finished; });
    }
    EXPECT_EQ(finished, 1);
}
