/*
 * Tests a watcher that reports changes to chosen files through a callback after a short delay. The
 * path helpers come first, since watching rests on resolved paths and on the set of their folders.
 * Because events arrive asynchronously, expected changes are polled for with a generous limit,
 * while the absence of a change is checked after a fixed pause.
 */
#include <mock/MockFileWatcher.h>

#include "MockFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

using namespace TrevixMock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s)
{
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    // One last look, for a condition that came true during the final sleep.
    return condition();
}

TEST(MockFileWatcher, ResolvedPathsAndFolders)
{
    MockTest::TempFolder folder;
    fs::create_directories(folder.path() / "real");
    fs::create_directory_symlink(folder.path() / "real", folder.path() / "link");
    std::ofstream(folder.path() / "real" / "api.yaml") << "x";
    EXPECT_EQ(MockFileWatcher::resolvedPath(folder.path() / "link" / "api.yaml"), (folder.path() / "real" / "api.yaml").string());
    // The file doesn't exist, yet the link in its folder is still followed. With a missing folder,
    // as in the next check, the path comes back unchanged.
    EXPECT_EQ(MockFileWatcher::resolvedPath(folder.path() / "link" / "." / "later.yaml"), (folder.path() / "real" / "later.yaml").string());
    EXPECT_EQ(MockFileWatcher::resolvedPath("/nowhere/at/all.yaml"), "/nowhere/at/all.yaml");
    EXPECT_EQ(MockFileWatcher::folders({"/a/x.yaml", "/b/y.yaml", "/a/z.yaml"}), (std::vector<std::string>{"/a", "/b"}));
}

TEST(MockFileWatcher, ReportsChangesOfWatchedFilesOnly)
{
    MockTest::TempFolder folder;
    const auto file = folder.path() / "api.yaml";
    // Atomic because the callback runs on another thread while this one sleeps or polls.
    std::atomic<int> changes{0};
    auto watcher = MockFileWatcher::start({file}, 100ms, [&] { ++changes; });
    ASSERT_TRUE(watcher);
    std::ofstream(folder.path() / "other.yaml") << "x";
    // Four times the watcher's delay, so a wrongly reported change would have shown up by then.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(changes.load(), 0);
    std::ofstream(file) << "created";   // a file that did not exist yet
    EXPECT_TRUE(eventually([&] { return changes.load() == 1; }));
    std::ofstream(folder.path() / "tmp") << "renamed";
    // Many editors save this way. The path now holds a different file, so the watcher must go by
    // name and not by the file it first saw.
    fs::rename(folder.path() / "tmp", file);
    EXPECT_TRUE(eventually([&] { return changes.load() == 2; }));
    fs::remove(file);
    EXPECT_TRUE(eventually([&] { return changes.load() == 3; }));
    watcher->stop();
    std::ofstream(file) << "after stop";
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(changes.load(), 3);
    // A second stop must do nothing.
    watcher->stop();
}

TEST(MockFileWatcher, NothingToWatchGivesNoWatcher)
{
    EXPECT_FALSE(MockFileWatcher::start({}, 100ms, [] {}));
    EXPECT_FALSE(MockFileWatcher::start({"/nowhere/at/all.yaml"}, 100ms, [] {}));
}

} // namespace
