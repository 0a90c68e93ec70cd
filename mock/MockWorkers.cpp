#include <mock/MockWorkers.h>

#include <algorithm>
#include <thread>

namespace TrevixMock {

boost::asio::thread_pool& mockWorkers()
{
    // Joined at exit; by then every listener has stopped, and a stop waits for its answers.
    static boost::asio::thread_pool pool(std::max(4u, std::thread::hardware_concurrency() / 2));
    return pool;
}

} // namespace TrevixMock
