#include <TrevixKit/transports/StrandLoop.h>
#include <platform/IoRuntime.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

using namespace TrevixKit;
namespace asio = boost::asio;

// What a connection's handlers post while they run (a completion Beast has at once) runs in
// the same turn on the strand, in order, before other work queued on the strand; the end of
// each turn is told once. Work posted from elsewhere still runs on the strand, as a turn.
TEST(StrandLoop, WorkPostedDuringATurnRunsInItInOrderBeforeOtherStrandWork)
{
    KelvorPlatform::IoRuntime io(2);
    auto strand = asio::make_strand(io.context());
    auto loop = StrandLoop::make(strand);
    std::vector<std::string> heard;   // touched on the strand only
    loop->onIdle = [&] { heard.push_back("idle"); };

    std::promise<void> first;
    asio::post(strand, [&] {
        loop->run([&] {
            heard.push_back("run");
            for (int i = 0; i < 3; ++i)
                asio::post(asio::bind_executor(loop->executor(), [&, i] {
                    EXPECT_TRUE(strand.running_in_this_thread());
                    heard.push_back(std::to_string(i));
                    if (i == 0)
                        asio::post(loop->executor(), [&] { heard.push_back("nested"); });
                }));
            asio::post(strand, [&] {
                heard.push_back("strand");
                first.set_value();
            });
        });
    });
    ASSERT_EQ(first.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);

    std::promise<void> second;
    asio::post(loop->executor(), [&] {   // from a thread off the strand
        EXPECT_TRUE(strand.running_in_this_thread());
        heard.push_back("outside");
        asio::post(strand, [&] { second.set_value(); });
    });
    ASSERT_EQ(second.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(heard, (std::vector<std::string> {"run", "0", "1", "2", "nested", "idle", "strand", "outside", "idle"}));
}
