// Server reflection against the npm gRPC server with reflection v1 + v1alpha, v1alpha only, or none.
#include "GRPCTestPeer.h"

#include <grpc/GRPCReflection.h>

#include <TrevixKit/connections/ConnectionError.h>

#include <gtest/gtest.h>

using namespace TrevixGRPC;
using KtTest::GRPCPeer;

namespace {

// Keeps one server for each reflection mode, shared by the tests of the suite. When the programs
// the peer needs are missing, SetUpTestSuite returns before it starts anything and the three
// pointers stay null, which is what SetUp looks at.
class GRPCReflectionPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!GRPCPeer::available())
            return;
        both = std::make_unique<GRPCPeer>("both", GRPCPeer::Security::plain);
        alphaOnly = std::make_unique<GRPCPeer>("v1alpha", GRPCPeer::Security::plain);
        none = std::make_unique<GRPCPeer>("none", GRPCPeer::Security::plain);
    }
    static void TearDownTestSuite()
    {
        both.reset();
        alphaOnly.reset();
        none.reset();
    }
    void SetUp() override
    {
        // A null both stands for all three servers, because they are made together after the same
        // check. FAIL returns from SetUp at once, so a CI run reports a failure and never reaches
        // the skip below.
        if (!both) {
            if (KtTest::underCI())
                FAIL() << "node, openssl and the npm gRPC packages are needed (scripts/setup.sh)";
            GTEST_SKIP() << "node or the npm gRPC packages are missing";
        }
    }
    static GRPCReflection::Loaded load(const std::string& address, double deadline = 15,
                                       std::vector<TrevixKit::HTTPHeader> headers = {})
    {
        return GRPCReflection::load(address, headers, true, std::nullopt, std::nullopt, deadline,
                                    KelvorPlatform::CancelToken());
    }
    // Turns only GRPCReflection::Failure into text. Other exceptions, such as ConnectionError,
    // pass through to the caller, so the tests that expect those call load directly.
    static std::string failure(const std::string& address)
    {
        try {
            load(address);
        } catch (const GRPCReflection::Failure& failure) {
            return failure.reason();
        }
        return "<loaded>";
    }

    static inline std::unique_ptr<GRPCPeer> both;
    static inline std::unique_ptr<GRPCPeer> alphaOnly;
    static inline std::unique_ptr<GRPCPeer> none;
};

} // namespace

TEST_F(GRPCReflectionPeer, V1GivesTheSchemaProtocBuilds)
{
    const auto loaded = load(both->address(false));
    EXPECT_EQ(loaded.version, "v1");
    EXPECT_TRUE(loaded.problems.empty());
    const auto* service = loaded.schema.service("peer.Echo");
    ASSERT_NE(service, nullptr);
    const auto* expected = KtTest::peerSchema().service("peer.Echo");
    // Must stop the test on a difference: the loop below indexes both lists by the length of the
    // expected one.
    ASSERT_EQ(service->methods.size(), expected->methods.size());
    for (std::size_t index = 0; index < expected->methods.size(); ++index)
        EXPECT_EQ(service->methods[index], expected->methods[index]);
    EXPECT_NE(loaded.schema.message("peer.Note"), nullptr);

    // Deadline 0: no time limit, same answer.
    EXPECT_EQ(load(both->address(false), 0).version, "v1");
}

TEST_F(GRPCReflectionPeer, FallsBackToV1Alpha)
{
    const auto loaded = load(alphaOnly->address(false));
    EXPECT_EQ(loaded.version, "v1alpha");
    EXPECT_NE(loaded.schema.service("peer.Echo"), nullptr);
}

TEST_F(GRPCReflectionPeer, Failures)
{
    EXPECT_EQ(failure(none->address(false)),
              "The server doesn’t offer reflection. Import its .proto files instead (Service Definition › .proto Files).");
    // Nothing listens on this port, so the connection itself is refused, unlike the case above,
    // where a server answers but has no reflection.
    const unsigned short closed = KtTest::freeLoopbackPort();
    EXPECT_EQ(failure("grpc://127.0.0.1:" + std::to_string(closed)),
              "Nothing answers on 127.0.0.1:" + std::to_string(closed)
                  + ": the connection was refused. Check the address and the port.");
    // The channel's own errors pass unchanged.
    EXPECT_THROW(load("ftp://127.0.0.1"), TrevixKit::ConnectionError);
    // A key ending in -bin needs a Base64 value, and one Base64 character carries 6 bits, too few
    // for a byte.
    EXPECT_THROW(load(both->address(false), 15, {{"x-bin", "a"}}), TrevixKit::ConnectionError);

    // The token is cancelled before the load begins, against a server that would answer. The
    // cancellation has to come out as its own type, not as a Failure with a reason.
    KelvorPlatform::CancelToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(GRPCReflection::load(both->address(false), {}, true, std::nullopt, std::nullopt, 15, cancelled),
                 KelvorPlatform::CancellationError);
}
