/*
 * Tests the port probe and the search for a free port against real sockets on the loopback
 * address. Listening supplies a port that is surely taken, and one that is closed again once the
 * object goes.
 */
#include <mock/MockPort.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace TrevixMock;
using namespace std::chrono_literals;

namespace {

// A listening socket on 127.0.0.1 at a free port.
struct Listening {
    Listening()
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed, so the port is 0 and the system picks a free one at bind; getsockname then tells
        // which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd, 4), 0);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listening() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

TEST(MockPort, ProbesFindListenersAndRefusals)
{
    Listening listening;
    EXPECT_TRUE(MockPort::inUse(listening.port));
    EXPECT_TRUE(MockPort::probe(false, listening.port, 200ms));
    // The number is copied out before the socket closes, leaving a port where nothing listens.
    const int closedPort = [] {
        Listening temporary;
        return temporary.port;
    }();
    EXPECT_FALSE(MockPort::inUse(closedPort));
    for (std::int64_t port : {0LL, -1LL, 65536LL})
        EXPECT_FALSE(MockPort::inUse(port)) << port;
}

TEST(MockPort, FirstFreeCountsSkippedPortsAsTurns)
{
    // Both turns go to the skipped 4010 and 4011, so 4012 is never tried.
    EXPECT_EQ(MockPort::firstFree(4010, {4010, 4011}, 2), std::nullopt);
    EXPECT_EQ(MockPort::firstFree(4010, {}, 0), std::nullopt);
    EXPECT_EQ(MockPort::firstFree(65536, {}, 5), std::nullopt);
    Listening listening;
    auto found = MockPort::firstFree(listening.port, {}, 20);
    ASSERT_TRUE(found);
    EXPECT_GT(*found, listening.port);
    // The search ends at 65535, however many turns are left.
    EXPECT_EQ(MockPort::firstFree(65535, {65535}, 100), std::nullopt);
}

} // namespace
