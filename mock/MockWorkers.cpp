#include <mock/MockWorkers.h>

#include <platform/Crypto.h>

#include <algorithm>
#include <thread>

namespace TrevixMock {

namespace {

std::size_t workerCount()
{
    // OpenSSL is set up before the pool, as for WorkerPool: its exit handler then runs after the
    // pool's threads have ended and freed their random-generator state (answers draw samples).
    KelvorPlatform::initializeCrypto();
    return std::max(4u, std::thread::hardware_concurrency() / 2);
}

} // namespace

boost::asio::thread_pool& mockWorkers()
{
    // Joined at exit; by then every listener has stopped, and a stop waits for its answers.
    static boost::asio::thread_pool pool(workerCount());
    return pool;
}

} // namespace TrevixMock
