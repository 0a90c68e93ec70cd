#include <platform/WorkerPool.h>

#include <platform/Crypto.h>

#include <gtest/gtest.h>
#include <openssl/crypto.h>

#include <atomic>
#include <cstdlib>
#include <future>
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

namespace {

std::atomic<bool> poolThreadEnded = false;

struct MarksThreadEnd {
    ~MarksThreadEnd() { poolThreadEnded = true; }
};

// Exits the process as the application does, with a static pool whose thread was the first
// to use OpenSSL; fails (exit code 3) if OpenSSL's exit clean-up runs while that thread lives,
// as its per-thread state can then no longer be freed.
[[noreturn]] void exitAfterOpenSSLOnAStaticPool()
{
    static WorkerPool pool(1);
    std::promise<void> used;
    pool.submit([&used] {
        thread_local MarksThreadEnd mark;
        (void)mark;
        (void)secureRandomBytes(16);
        used.set_value();
    });
    used.get_future().wait();
    OPENSSL_atexit([] {
        if (!poolThreadEnded)
            std::_Exit(3);
    });
    std::exit(0);
}

} // namespace

TEST(WorkerPoolDeathTest, AStaticPoolsThreadsEndBeforeOpenSSLCleansUp)
{
    // A fresh process, so that the pool's thread is OpenSSL's first user there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitAfterOpenSSLOnAStaticPool(), testing::ExitedWithCode(0), "");
}
