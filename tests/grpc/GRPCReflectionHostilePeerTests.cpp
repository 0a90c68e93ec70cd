// Server reflection against servers that misbehave (tests/peers/grpc-reflection-hostile.js): ones
// that name new files or send bytes without end, one that never ends its stream, one that stops
// answering.
#include "GRPCTestPeer.h"

#include <grpc/GRPCChannel.h>
#include <grpc/GRPCFailure.h>
#include <grpc/GRPCReflection.h>
#include <grpc/RawCall.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

using namespace TrevixGRPC;
using namespace std::chrono_literals;
using KtTest::GRPCPeer;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

struct HostilePeer {
    unsigned short port = 0;
    std::unique_ptr<KtTest::PeerProcess> process;

    explicit HostilePeer(const std::string& mode)
    {
        port = KtTest::freeLoopbackPort();
        process = std::make_unique<KtTest::PeerProcess>(std::vector<std::string> {
            "node", std::string(KT_SOURCE_DIR) + "/tests/peers/grpc-reflection-hostile.js", std::to_string(port), mode});
        if (!process->waitForPort(port, 30s))
            throw std::runtime_error("the hostile gRPC server did not start");
    }
    std::string address() const { return "grpc://127.0.0.1:" + std::to_string(port); }

    // The reflection streams the server still holds open, as it counts them.
    int openStreams() const
    {
        std::promise<int> answer;
        auto counted = answer.get_future();
        RawCall::Handlers handlers;
        auto count = std::make_shared<int>(-1);
        handlers.message = [count](KelvorPlatform::Bytes bytes) { *count = bytes.empty() ? -1 : bytes[0]; };
        handlers.done = [&answer, count](const grpc::Status&, std::vector<TrevixKit::HTTPHeader>) {
            answer.set_value(*count);
        };
        const auto channel = GRPCChannel::make(address(), true, std::nullopt, std::nullopt, 1024);
        RawUnaryCall::start(channel.makeTransport(), "/hostile.Probe/Open", {}, 10, {}, std::move(handlers));
        return counted.get();
    }
    // The server learns of a cancel a moment after the client sends it.
    int openStreamsAfterAMoment() const
    {
        int open = openStreams();
        for (int poll = 0; poll < 20 && open != 0; ++poll) {
            std::this_thread::sleep_for(50ms);
            open = openStreams();
        }
        return open;
    }
};

// What a load ends with, and how long it took.
struct Ending {
    std::string reason;   // "<loaded>" when it succeeded
    std::chrono::steady_clock::duration took {};
};

Ending load(const std::string& address, double deadline)
{
    const auto started = std::chrono::steady_clock::now();
    Ending ending {"<loaded>"};
    try {
        GRPCReflection::load(address, {}, true, std::nullopt, std::nullopt, deadline, KelvorPlatform::CancelToken());
    } catch (const GRPCReflection::Failure& failure) {
        ending.reason = failure.reason();
    }
    ending.took = std::chrono::steady_clock::now() - started;
    return ending;
}

bool peersAvailable()
{
    if (GRPCPeer::available())
        return true;
    if (KtTest::underCI())
        ADD_FAILURE() << "node and the npm gRPC packages are needed (scripts/setup.sh)";
    return false;
}

} // namespace

TEST(GRPCReflectionHostilePeer, EndlessDependenciesStopAtTheFileBound)
{
    if (!peersAvailable())
        GTEST_SKIP();
    // Every file names 1,000 new ones: the load stops at the bound, long before its deadline,
    // instead of working through ever more files past it.
    HostilePeer sprawl("sprawl");
    auto running = std::async(std::launch::async, [&] { return load(sprawl.address(), 15); });
    ASSERT_EQ(running.wait_for(20s), std::future_status::ready) << "the load ran past its deadline";
    const auto ending = running.get();
    EXPECT_EQ(ending.reason, "Reflection stopped: the server names more than 10,000 files. Import its .proto files "
                             "instead (Service Definition › .proto Files).");
    EXPECT_LT(ending.took, 10s);
}

TEST(GRPCReflectionHostilePeer, EndlessBytesStopAtTheByteBound)
{
    if (!peersAvailable())
        GTEST_SKIP();
    // Every file carries 40 MiB and names one more: the fourth answer passes the bound. The
    // deadline only stops a load that ignores the bound; a loaded machine moves 128 MB slowly.
    HostilePeer heavy("heavy");
    const auto ending = load(heavy.address(), 240);
    EXPECT_EQ(ending.reason, "Reflection stopped: the server’s answers come to more than 128 MB. Import its .proto files "
                             "instead (Service Definition › .proto Files).");
}

TEST(GRPCReflectionHostilePeer, ASilentServerEndsAtTheDeadline)
{
    if (!peersAvailable())
        GTEST_SKIP();
    HostilePeer stall("stall");
    const auto ending = load(stall.address(), 2);
    EXPECT_THAT(ending.reason, StartsWith("Reflection failed: "));
    EXPECT_THAT(ending.reason, HasSubstr(GRPCFailure::deadlineText(2)));
    EXPECT_GE(ending.took, 1900ms);
    EXPECT_LT(ending.took, 4s);
    // The stream the server kept open is over once the load has returned.
    EXPECT_EQ(stall.openStreamsAfterAMoment(), 0);
}

TEST(GRPCReflectionHostilePeer, TheCallIsOverWhenTheLoadReturns)
{
    if (!peersAvailable())
        GTEST_SKIP();
    // The server keeps its side open long after the collection is complete: the load still ends
    // its call before it returns, and nothing of the call is left for grpc to finish later.
    HostilePeer linger("linger");
    for (int round = 0; round < 2; ++round) {
        const auto started = std::chrono::steady_clock::now();
        const auto loaded = GRPCReflection::load(linger.address(), {}, true, std::nullopt, std::nullopt, 15,
                                                 KelvorPlatform::CancelToken());
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
        EXPECT_NE(loaded.schema.service("hostile.Service"), nullptr);
        EXPECT_EQ(linger.openStreamsAfterAMoment(), 0);
    }
}
