#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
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

// The running processes of a group, and those below a process, read from /proc here rather than
// through the helper under test.
struct Listed {
    int pid;
    int parent;
    int group;
};

std::vector<Listed> runningProcesses()
{
    std::vector<Listed> listed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        std::getline(file, stat);
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        Listed process{std::stoi(name), 0, 0};
        if (rest >> state >> process.parent >> process.group && state != 'Z' && state != 'X')
            listed.push_back(process);
    }
    return listed;
}

std::set<int> groupMembers(int group)
{
    std::set<int> members;
    for (const Listed& process : runningProcesses())
        if (process.group == group)
            members.insert(process.pid);
    return members;
}

std::set<int> below(int root)
{
    const auto table = runningProcesses();
    std::set<int> found{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const Listed& process : table)
            if (found.contains(process.parent) && found.insert(process.pid).second)
                grew = true;
    }
    found.erase(root);
    return found;
}

bool alive(int pid)
{
    for (const Listed& process : runningProcesses())
        if (process.pid == pid)
            return true;
    return false;
}

// Waits until `condition` holds; the limit is only there so a fault fails rather than hangs.
template<typename Condition>
bool eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Stopping a peer ends what it started too: a shell's child, one that ignores SIGTERM, one that
// left for a session of its own. Nothing of the peer outlives the test.
TEST(PeerProcesses, StoppingEndsEverythingThePeerStarted)
{
    const unsigned short port = KtTest::freeLoopbackPort();
    struct Case {
        const char* name;
        std::string script;
        std::size_t children;   // processes below the shell once it has started them
    };
    const std::vector<Case> cases = {
        {"a shell's listening child", "node -e \"" + listenScript(port) + "\"; true", 1},
        {"children that ignore SIGTERM", "trap '' TERM; sleep 300 & sleep 300; true", 2},
        {"a child in a session of its own", "setsid sleep 300 & sleep 300; true", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KtTest::PeerProcess peer({"sh", "-c", c.script});
        const int group = peer.processGroup();
        ASSERT_EQ(group, peer.pid());
        ASSERT_TRUE(eventually([&] { return below(peer.pid()).size() == c.children; }))
            << below(peer.pid()).size() << " processes below the shell";
        std::set<int> started = below(peer.pid());
        started.insert(peer.pid());
        peer.stop();
        EXPECT_TRUE(groupMembers(group).empty()) << groupMembers(group).size() << " processes left in the group";
        for (const int pid : started)
            EXPECT_FALSE(alive(pid)) << "process " << pid << " outlived its peer";
    }
}

// A test process ended by a signal runs no destructor: its peers' groups end with it all the same.
TEST(PeerProcesses, ATestEndedByASignalTakesItsPeersWithIt)
{
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        ::close(report[0]);
        // Heap-allocated and never freed: only the signal can end it.
        auto* peer = new KtTest::PeerProcess({"sh", "-c", "sleep 300 & sleep 300; true"});
        const int group = peer->processGroup();
        if (::write(report[1], &group, sizeof group) != sizeof group)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(report[1]);
    // Whatever fails below, the forked test and its peer don't outlive this one.
    int group = 0;
    bool collected = false;
    const std::unique_ptr<void, std::function<void(void*)>> cleanup(reinterpret_cast<void*>(1), [&](void*) {
        if (!collected) {
            ::kill(test, SIGKILL);
            ::waitpid(test, nullptr, 0);
        }
        if (group > 0 && !groupMembers(group).empty())
            ::kill(-group, SIGKILL);
    });
    ASSERT_EQ(::read(report[0], &group, sizeof group), ssize_t(sizeof group));
    ::close(report[0]);
    ASSERT_TRUE(eventually([&] { return groupMembers(group).size() == 3; }));   // the shell and its two
    ::kill(test, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(test, &status, 0), test);
    collected = true;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the test process ended otherwise: " << status;
    EXPECT_TRUE(eventually([&] { return groupMembers(group).empty(); })) << groupMembers(group).size() << " processes left";
}

} // namespace
