// The relaunch after a language change: the program starts again from its own binary once
// the old process has gone, or when the wait runs out. The test program plays both parts: it
// relaunches itself to run only RelaunchedInstance, which leaves a marker.
#include <KelvorTrevix/model/app/Relauncher.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* markerVariable = "KT_RELAUNCH_MARKER";

// Forks a stand-in for the application that relaunches this test program and lives `life`.
pid_t relaunchingProcess(const fs::path& marker, int polls, std::chrono::milliseconds life)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv(markerVariable, marker.c_str(), 1);
        const bool started = KelvorTrevix::relaunchAfterExit(
            {"kt-relaunched", "--gtest_filter=AppLanguageRelaunch.RelaunchedInstance"}, polls, 50ms);
        std::this_thread::sleep_for(life);
        _exit(started ? 0 : 1);
    }
    return pid;
}

bool waitFor(const fs::path& file, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(file) && fs::file_size(file) > 0)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

struct Folder {
    fs::path path = fs::temp_directory_path() / ("relaunch-" + std::to_string(std::random_device {}()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

} // namespace

// Runs only inside a relaunched test program: leaves its process id in the marker.
TEST(AppLanguageRelaunch, RelaunchedInstance)
{
    const char* marker = std::getenv(markerVariable);
    if (!marker)
        GTEST_SKIP() << "only run by the relaunch tests";
    std::ofstream(marker) << getpid();
}

TEST(AppLanguageRelaunch, StartsAgainOnceTheOldProcessIsGone)
{
    Folder folder;
    const fs::path marker = folder.path / "marker";
    const pid_t old = relaunchingProcess(marker, 150, 600ms);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(fs::exists(marker)) << "not while the old process runs";
    int status = 0;
    ASSERT_EQ(waitpid(old, &status, 0), old);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(waitFor(marker, 10s));
    std::ifstream in(marker);
    pid_t relaunched = 0;
    in >> relaunched;
    EXPECT_GT(relaunched, 0);
    EXPECT_NE(relaunched, old);
}

TEST(AppLanguageRelaunch, StartsAnywayWhenTheWaitRunsOut)
{
    Folder folder;
    const fs::path marker = folder.path / "marker";
    // Three looks 50 ms apart, while the old process stays for seconds.
    const pid_t old = relaunchingProcess(marker, 3, 5s);
    EXPECT_TRUE(waitFor(marker, 4s));
    EXPECT_EQ(kill(old, 0), 0) << "the old process still runs";
    kill(old, SIGKILL);
    waitpid(old, nullptr, 0);
}
