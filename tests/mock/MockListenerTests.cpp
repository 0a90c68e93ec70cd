#include <mock/MockListener.h>
#include <platform/IoRuntime.h>
#include <tests/support/RawHTTPConnection.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace TrevixMock;
using namespace std::chrono_literals;

namespace {

// The app quits by dropping its servers (whose listeners stop on a worker thread) and then its
// I/O threads: a stop still waiting for a served connection must end when the context goes,
// or the quit hangs.
TEST(MockListener, StopEndsWhenTheContextGoesWithAConnectionStillServed)
{
    auto io = std::make_unique<KelvorPlatform::IoRuntime>(1);
    auto listener = MockListener::start(
        io->context(), 0,
        [](MockRequest) -> boost::asio::awaitable<MockResponse> { co_return MockResponse{}; },
        [](MockListener::Exchange) {});
    KtTest::RawHTTPConnection open(static_cast<unsigned short>(listener->port()));
    std::this_thread::sleep_for(100ms);   // let the listener take the connection
    io->stop();   // handlers stay queued: the serving loop can't end on its own now

    std::promise<void> stopped;
    auto done = stopped.get_future();
    std::thread stopper([&] {
        listener->stop();
        stopped.set_value();
    });
    io.reset();
    const bool ended = done.wait_for(30s) == std::future_status::ready;
    EXPECT_TRUE(ended);
    if (ended)
        stopper.join();
    else
        stopper.detach();
}

} // namespace
