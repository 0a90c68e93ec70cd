#include <platform/WorkerPool.h>

#include <platform/Crypto.h>
#include <platform/WorkerJobs.h>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <exception>
#include <latch>
#include <thread>

namespace KelvorPlatform {

namespace {

// Jobs of every pool not finished yet. Never destroyed: pool threads still finish their jobs
// while a program's statics go.
struct JobCount {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t inFlight = 0;
};

JobCount& jobCount()
{
    static JobCount* count = new JobCount;
    return *count;
}

} // namespace

std::size_t workerJobsInFlight()
{
    auto& count = jobCount();
    std::lock_guard lock(count.mutex);
    return count.inFlight;
}

bool waitForWorkerJobs(std::chrono::milliseconds limit)
{
    auto& count = jobCount();
    std::unique_lock lock(count.mutex);
    return count.changed.wait_for(lock, limit, [&] { return count.inFlight == 0; });
}

namespace {

// Set once at the start of main: the pools made later run below normal priority.
std::atomic<bool> g_yieldToTheWindow = false;

// Below the window's thread, well enough that it runs first when every core is busy.
constexpr int backgroundNice = 10;

} // namespace

struct WorkerPool::Impl {
    explicit Impl(std::size_t threads) : pool(threads)
    {
        if (!g_yieldToTheWindow)
            return;
        // Each of the pool's threads takes one of these first, as they are queued first and
        // none leaves before all have come: every thread is lowered before any work runs.
        auto arrived = std::make_shared<std::latch>(static_cast<std::ptrdiff_t>(threads));
        for (std::size_t index = 0; index < threads; ++index) {
            boost::asio::post(pool, [arrived] {
                // A thread starts at its maker's priority: it goes that much lower.
                const auto thread = static_cast<id_t>(::gettid());
                errno = 0;
                const int nice = ::getpriority(PRIO_PROCESS, thread);
                if (errno == 0)
                    ::setpriority(PRIO_PROCESS, thread, std::min(nice + backgroundNice, 19));
                arrived->arrive_and_wait();
            });
        }
    }
    boost::asio::thread_pool pool;
};

void WorkerPool::yieldToTheWindow()
{
    g_yieldToTheWindow = true;
}

WorkerPool::WorkerPool(std::size_t threadCount)
{
    // A thread's OpenSSL state (the random generators behind UUID::random and the rest) is freed
    // when the thread ends, but only while OpenSSL's exit handler has not run: that handler drops
    // the thread-local keys, and threads still running then lose theirs for good. The handler is
    // registered at OpenSSL's first initialization, so a static pool whose threads were the first
    // to use it would be joined after it. Initializing it here registers the handler before a
    // static pool's destructor, and exit handlers run last-registered first: the threads end first.
    initializeCrypto();
    m_impl = std::make_unique<Impl>(std::max<std::size_t>(threadCount, 1));
}

WorkerPool::~WorkerPool()
{
    // Without stop(), join() waits until the queue is empty: queued file writes still happen.
    m_impl->pool.join();
}

void WorkerPool::submit(std::function<void()> work)
{
    {
        auto& count = jobCount();
        std::lock_guard lock(count.mutex);
        ++count.inFlight;
    }
    boost::asio::post(m_impl->pool, [work = std::move(work)]() mutable {
        try {
            work();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "WorkerPool: work threw: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "WorkerPool: work threw an unknown exception\n");
        }
        work = nullptr;   // captures are released on the worker, before the next job
        auto& count = jobCount();
        std::lock_guard lock(count.mutex);
        if (--count.inFlight == 0)
            count.changed.notify_all();
    });
}

WorkerPool& WorkerPool::shared()
{
    // Blocking work waits on disks and child processes more than on the CPU, so the pool is
    // a little larger than the core count on small machines.
    static WorkerPool pool(std::max(4u, std::thread::hardware_concurrency()));
    return pool;
}

} // namespace KelvorPlatform
