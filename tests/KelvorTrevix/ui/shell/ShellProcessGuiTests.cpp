// The process side of the shell on the GUI loop: one running instance per user through a
// locked file and a private socket, and SIGTERM/SIGINT turned into loop events.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/ui/shell/SignalPipe.h>
#include <KelvorTrevix/ui/shell/SingleInstance.h>

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <thread>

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
