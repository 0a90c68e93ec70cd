#include <platform/WorkerPool.h>

#include <platform/Crypto.h>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

namespace KelvorPlatform {

struct WorkerPool::Impl {
    explicit Impl(std::size_t threads) : pool(threads) {}
    boost::asio::thread_pool pool;
};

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
    boost::asio::post(m_impl->pool, [work = std::move(work)]() mutable {
        try {
            work();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "WorkerPool: work threw: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "WorkerPool: work threw an unknown exception\n");
        }
        work = nullptr;   // captures are released on the worker, before the next job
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
