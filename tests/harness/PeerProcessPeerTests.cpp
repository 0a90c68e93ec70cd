#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Ports handed to one process must stay out of another's reach while it runs, or two tests side
// by side start their peers on one port and talk to each other's.
TEST(PeerPorts, TwoProcessesNeverGetTheSamePort)
{
    constexpr int count = 300;
    int ports[2];
    int release[2];
    ASSERT_EQ(::pipe(ports), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ports[0]);
        ::close(release[1]);
        for (int i = 0; i < count; ++i) {
            const unsigned short port = KtTest::freeLoopbackPort();
            if (::write(ports[1], &port, sizeof port) != sizeof port)
                ::_exit(1);
        }
        char done = 0;
        (void)::read(release[0], &done, 1);   // keep the ports until the parent has taken its own
        ::_exit(0);
    }
    ::close(ports[1]);
    ::close(release[0]);
    std::set<unsigned short> theirs;
    unsigned short port = 0;
    for (int i = 0; i < count && ::read(ports[0], &port, sizeof port) == sizeof port; ++i)
        theirs.insert(port);
    ASSERT_EQ(theirs.size(), std::size_t(count));
    std::set<unsigned short> ours;
    for (int i = 0; i < count; ++i)
        ours.insert(KtTest::freeLoopbackPort());
    ::close(release[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(ours.size(), std::size_t(count));
    std::vector<unsigned short> shared;
    std::set_intersection(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(shared));
    EXPECT_TRUE(shared.empty()) << shared.size() << " ports handed to both processes";
}

std::string listenScript(unsigned short port)
{
    return "require('net').createServer().listen(" + std::to_string(port) + ", '127.0.0.1')";
}

// A listener that isn't the started peer's (here: the test's own socket) must not count as the
// peer being up.
TEST(PeerPorts, WaitingForAPortIgnoresAnotherProcesssListener)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, SOMAXCONN), 0);   // nothing accepts: room for every probe
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const unsigned short taken = ntohs(address.sin_port);

    KtTest::PeerProcess idle({"sleep", "30"});
    EXPECT_FALSE(idle.waitForPort(taken, std::chrono::milliseconds(300)));

    // A peer that fails to bind the taken port ends, and waiting says so.
    KtTest::PeerProcess loser({"node", "-e", listenScript(taken)});
    EXPECT_FALSE(loser.waitForPort(taken));
    ::close(fd);
}

TEST(PeerPorts, WaitingForAPortSeesThePeersOwnListenerAlsoFromAChildItStarted)
{
    const unsigned short direct = KtTest::freeLoopbackPort();
    KtTest::PeerProcess server({"node", "-e", listenScript(direct)});
    EXPECT_TRUE(server.waitForPort(direct));

    const unsigned short below = KtTest::freeLoopbackPort();
    KtTest::PeerProcess shell({"sh", "-c", "node -e \"" + listenScript(below) + "\"; true"});
    EXPECT_TRUE(shell.waitForPort(below));
}

} // namespace
