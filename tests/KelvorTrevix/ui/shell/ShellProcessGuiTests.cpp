// The process side of the shell on the GUI loop: one running instance per user through a
// locked file and a private socket, and SIGTERM/SIGINT turned into loop events.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/ui/shell/SignalPipe.h>
#include <KelvorTrevix/ui/shell/SingleInstance.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using namespace KelvorTrevix::ui;
namespace fs = std::filesystem;

namespace {

class ShellInstance : public Testing::GuiTest {
protected:
    Testing::TempFolder folder;
    const std::string bundle = "com.kelvor.kelvortrevix.test";
};

TEST_F(ShellInstance, ASecondLaunchRaisesTheFirstAndEnds)
{
    SingleInstance first(bundle, folder.path());
    ASSERT_FALSE(first.forwardToRunning(true));
    ASSERT_TRUE(first.holdsLock());
    std::vector<bool> reopened;
    first.listen([&](bool activate) { reopened.push_back(activate); });
    struct stat info {};
    ASSERT_EQ(::lstat(first.socketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Each later launch waits for the first's answer, so it runs beside the loop.
    for (const bool activate : {true, false}) {
        bool ends = false;
        std::thread second([&] {
            SingleInstance other(bundle, folder.path());
            ends = other.forwardToRunning(activate);
        });
        ASSERT_TRUE(Testing::waitFor([&] { return reopened.size() == (activate ? 1u : 2u); }, 5s));
        second.join();
        EXPECT_TRUE(ends);
        EXPECT_EQ(reopened.back(), activate);
    }
}

// A socket of this user connected to the first instance that says nothing.
int silentPeer(const fs::path& socket)
{
    const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
    if (peer < 0 || ::connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ADD_FAILURE() << "no connection: " << std::strerror(errno);
        return -1;
    }
    return peer;
}

// Whether the other end closed the socket, without waiting.
bool closedByServer(int peer)
{
    char byte = 0;
    return ::recv(peer, &byte, 1, MSG_DONTWAIT) == 0;
}

TEST_F(ShellInstance, SilentPeersNeverHoldTheLoop)
{
    SingleInstance first(bundle, folder.path());
    ASSERT_FALSE(first.forwardToRunning(true));
    // Long enough that no silent peer is dropped before the posted event could run.
    first.setMessageWait(std::chrono::minutes(5));
    std::vector<bool> reopened;
    first.listen([&](bool activate) { reopened.push_back(activate); });

    // Ten programs connect and stay silent; the connects run beside the loop, which accepts them.
    std::atomic<int> connected {0};
    std::vector<int> peers(10, -1);
    std::thread connecting([&] {
        for (auto& peer : peers) {
            peer = silentPeer(first.socketPath());
            ++connected;
        }
    });
    ASSERT_TRUE(Testing::waitFor([&] { return connected.load() == 10; }, 30s));
    connecting.join();

    // An event posted now runs while every silent peer is still waited for: none held the loop.
    bool ran = false;
    bool anyClosed = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ran = true;
            anyClosed = std::ranges::any_of(peers, closedByServer);
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(Testing::waitFor([&] { return ran; }, 30s));
    EXPECT_FALSE(anyClosed);

    // A real second launch is answered meanwhile.
    bool ends = false;
    std::thread second([&] {
        SingleInstance other(bundle, folder.path());
        ends = other.forwardToRunning(true);
    });
    ASSERT_TRUE(Testing::waitFor([&] { return reopened.size() == 1; }, 30s));
    second.join();
    EXPECT_TRUE(ends);
    for (const int peer : peers)
        ::close(peer);
}

TEST_F(ShellInstance, ASilentPeerIsDroppedAndAFloodIsBounded)
{
    SingleInstance first(bundle, folder.path());
    ASSERT_FALSE(first.forwardToRunning(true));
    first.setMessageWait(std::chrono::milliseconds(50));
    first.listen([](bool) {});
    const int quiet = silentPeer(first.socketPath());
    ASSERT_TRUE(Testing::waitFor([&] { return closedByServer(quiet); }, 30s));
    ::close(quiet);

    // Past the most awaited at once, further peers are closed at once.
    first.setMessageWait(std::chrono::minutes(5));
    constexpr std::size_t count = SingleInstance::maxWaiting + 4;
    std::vector<int> peers(count, -1);
    std::atomic<std::size_t> made {0};
    std::thread connecting([&] {
        for (auto& peer : peers) {
            peer = silentPeer(first.socketPath());
            ++made;
        }
    });
    ASSERT_TRUE(Testing::waitFor([&] { return made.load() == count; }, 30s));
    connecting.join();
    ASSERT_TRUE(Testing::waitFor([&] { return std::ranges::count_if(peers, closedByServer) == 4; }, 30s));
    EXPECT_TRUE(std::ranges::none_of(peers.begin(), peers.begin() + SingleInstance::maxWaiting, closedByServer));
    for (const int peer : peers)
        ::close(peer);
}

TEST_F(ShellInstance, ALockWhoseOwnerIsGoneIsTakenOver)
{
    {
        SingleInstance gone(bundle, folder.path());
        ASSERT_FALSE(gone.forwardToRunning(true));
        gone.listen([](bool) {});
    }
    // The lock file and a stale socket of ours stay behind.
    std::ofstream(folder.path() / "instance.lock") << "1234";
    SingleInstance next(bundle, folder.path());
    EXPECT_FALSE(next.forwardToRunning(true));
    EXPECT_TRUE(next.holdsLock());
}

TEST_F(ShellInstance, ASocketPathThatIsNotOursIsLeftAlone)
{
    SingleInstance first(bundle, folder.path());
    ASSERT_FALSE(first.forwardToRunning(true));
    std::ofstream(first.socketPath()) << "not a socket";
    Testing::LogCapture log;
    first.listen([](bool) {});
    EXPECT_TRUE(log.contains("is not this application's socket; starting without the link"));
    std::ifstream kept(first.socketPath());
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "not a socket");
}

TEST_F(ShellInstance, TheSignalsArriveOnTheLoop)
{
    std::vector<int> received;
    const auto loop = std::this_thread::get_id();
    bool onLoop = true;
    SignalPipe pipe([&](int signal) {
        received.push_back(signal);
        onLoop = onLoop && std::this_thread::get_id() == loop;
    });
    ::raise(SIGTERM);
    ::raise(SIGINT);
    ASSERT_TRUE(Testing::waitFor([&] { return received.size() == 2; }, 5s));
    EXPECT_EQ(received, (std::vector<int> {SIGTERM, SIGINT}));
    EXPECT_TRUE(onLoop);
}

} // namespace

// Two sessions of one user (two test runs, a nested desktop) each name their own runtime folder
// and must not find each other's instance; a variable that names no folder of the user's own
// is passed over.
TEST_F(ShellInstance, TheInstanceFolderIsTheSessionsRuntimeFolder)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    struct Case {
        std::string variable;
        fs::path expected;
    };
    const std::vector<Case> cases {
        {folder.path().string(), folder.path() / bundle},
        {(folder.path() / "missing").string(), {}},
        {"relative/run", {}},
    };
    for (const auto& [variable, expected] : cases) {
        ::setenv("XDG_RUNTIME_DIR", variable.c_str(), 1);
        const fs::path chosen = SingleInstance::defaultFolder(bundle);
        if (!expected.empty())
            EXPECT_EQ(chosen, expected) << variable;
        else
            EXPECT_NE(chosen.parent_path(), fs::path(variable)) << variable;
    }
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}
