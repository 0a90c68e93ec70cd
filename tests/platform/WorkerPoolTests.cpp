#include <platform/WorkerPool.h>

#include <platform/Crypto.h>

#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <future>
#include <latch>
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

namespace {

// Whether every thread of a new pool of four runs ten steps below the process's own priority
// when asked to, and at it when not: 0 when so. Runs in a child: the setting is for the whole
// process.
int stepsBelowTheProcess(bool yield)
{
    if (yield)
        WorkerPool::yieldToTheWindow();
    const int own = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    std::mutex mutex;
    std::set<int> steps;
    std::set<pid_t> threads;
    // Each job waits for the other three, so each of the four threads runs one. It outlives the
    // pool, which waits for its jobs as it ends.
    std::latch together(4);
    {
        WorkerPool pool(4);
        for (int job = 0; job < 4; ++job)
            pool.submit([&] {
                together.arrive_and_wait();
                const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
                std::lock_guard lock(mutex);
                steps.insert(nice - own);
                threads.insert(::gettid());
            });
    }
    if (threads.size() != 4 || steps.size() != 1)
        return 100;
    // The lowest priority there is, 19, bounds it.
    const int expected = yield ? std::min(own + 10, 19) - own : 0;
    return *steps.begin() == expected ? 0 : 1;
}

} // namespace

TEST(WorkerPool, ThreadsYieldToTheWindowOnceAskedAndNotBefore)
{
    // Each of the pool's threads, not only some; none when not asked.
    EXPECT_EXIT(std::exit(stepsBelowTheProcess(true)), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(stepsBelowTheProcess(false)), ::testing::ExitedWithCode(0), "");
}
