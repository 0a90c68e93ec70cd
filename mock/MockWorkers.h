#pragma once
#include <boost/asio/thread_pool.hpp>

namespace TrevixMock {

// The threads on which running mocks serve their connections: parse requests, check them, build
// and frame answers. The io threads only wait for sockets and move their bytes, so one slow answer
// never holds up another connection. A pool of the mocks' own: clients flooding a mock can't take
// the workers that file reads and scripts need.
boost::asio::thread_pool& mockWorkers();

} // namespace TrevixMock
