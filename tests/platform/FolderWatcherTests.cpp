/*
 * Runs FolderWatcher on real folders under /tmp, with a ManualExecutor as the owner's loop, so
 * that a batch closes only when a test advances the virtual clock. A usual case starts a watcher,
 * changes files, lets waitForBatch() see the batch's timer, lets drain() bring in the remaining
 * events, then advances by the latency and checks changes and asked. The kernel's events come in
 * real time, which is why those two helpers really wait. The last test does without the virtual
 * clock and runs on a ThreadExecutor.
 */
#include <platform/FolderWatcher.h>
#include <platform/ManualExecutor.h>
#include <platform/ThreadExecutor.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>

using namespace KelvorPlatform;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class FolderWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp puts the folder's final name over the X's.
        char pattern[] = "/tmp/kt-watch-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        char resolved[PATH_MAX];
        // The watcher reports real paths, so dir must be one too: if /tmp were a link, no
        // comparison with a path built from dir would match.
        ASSERT_NE(::realpath(pattern, resolved), nullptr);
        dir = resolved;
    }
    void TearDown() override
    {
        // The watcher goes first, so that it neither sees the folder's removal nor calls back into
        // asked and changes once the fixture's members are destroyed.
        watcher.reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Removes a tree too deep for whole paths, one folder descriptor at a time.
    static void removeDeep(const fs::path& parent, const std::string& name)
    {
        int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        removeDeepAt(fd, name);
        ::close(fd);
    }
    // Each level must hold a folder of the same name. The recursion goes down until openat finds
    // no further one, then removes the folders on the way back up, when each is empty. The
    // unlinkat at the very bottom names nothing and its failure is ignored. One descriptor per
    // level stays open meanwhile.
    static void removeDeepAt(int parentFd, const std::string& name)
    {
        int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            removeDeepAt(fd, name);
            ::close(fd);
        }
        ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
    }

    // The stream closes on return, so the file is completely saved before the test's next step.
    static void write(const fs::path& path, std::string_view text = "x")
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    // The reader posts what the kernel queued within microseconds; give it ample time (a loaded
    // machine may not run it for a while) to hand over everything the test did before the batch
    // is closed on the virtual clock.
    void drain() { executor.runUntil([] { return false; }, 1s); }
    // A pending timer is the sign that a batch has opened. A timeout fails the test but leaves
    // only this helper, so the caller's next lines still run.
    void waitForBatch() { ASSERT_TRUE(executor.runUntil([this] { return executor.pendingTimerCount() > 0; }, 10s)); }

    FolderWatcher::Filter recordingFilter(std::function<bool(const std::string&)> accept)
    {
        // The path is recorded before accept decides, so asked ends with the accepted path, if
        // there is one.
        return [this, accept = std::move(accept)](const std::string& path) {
            asked.push_back(path);
            return accept(path);
        };
    }
    FolderWatcher::OnChange counting()
    {
        return [this] { ++changes; };
    }
    bool wasAsked(const fs::path& path) const
    {
        return std::find(asked.begin(), asked.end(), path.string()) != asked.end();
    }

    fs::path dir;
    // Declared before watcher and so destroyed after it, since the watcher is started with a
    // reference to this executor.
    ManualExecutor executor;
    std::unique_ptr<FolderWatcher> watcher;
    std::vector<std::string> asked;
    int changes = 0;
};

TEST_F(FolderWatcherTest, BatchClosesLatencyAfterItsFirstEventOnTheOwnersClock)
{
    // With a null filter any change counts.
    watcher = FolderWatcher::watchTree(executor, dir, 300ms, nullptr, counting());
    ASSERT_TRUE(watcher);
    write(dir / "a.json");
    waitForBatch();
    drain();
    // 299 ms is one short of the latency and the next 1 ms completes it. The real second spent in
    // drain() adds nothing to this sum.
    executor.advance(299ms);
    EXPECT_EQ(changes, 0);
    executor.advance(1ms);
    EXPECT_EQ(changes, 1);

    // The next change opens a new batch.
    write(dir / "a.json", "again");
    // No drain() is needed here: an event arriving after the advance could only open a third
    // batch, whose timer this test never reaches.
    waitForBatch();
    executor.advance(300ms);
    EXPECT_EQ(changes, 2);
}

TEST_F(FolderWatcherTest, FilterIsAskedInOrderUntilItAcceptsAPath)
{
    watcher = FolderWatcher::watchTree(executor, dir, 1s,
                                       recordingFilter([this](const std::string& path) { return path == (dir / "b").string(); }),
                                       counting());
    ASSERT_TRUE(watcher);
    write(dir / "a");
    write(dir / "b");
    write(dir / "c");
    waitForBatch();
    // Without this, c might simply not have arrived yet, and its absence from asked would prove
    // nothing.
    drain();
    executor.advance(1s);
    EXPECT_EQ(changes, 1);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), (dir / "a").string());
    EXPECT_EQ(asked.back(), (dir / "b").string());
    EXPECT_FALSE(wasAsked(dir / "c"));
}

TEST_F(FolderWatcherTest, BatchTheFilterRejectsCallsNothing)
{
    watcher = FolderWatcher::watchTree(executor, dir, 200ms, recordingFilter([](const std::string&) { return false; }),
                                       counting());
    ASSERT_TRUE(watcher);
    write(dir / "notes.txt");
    waitForBatch();
    executor.advance(200ms);
    EXPECT_EQ(changes, 0);
    // Shows that the batch did close and was judged, so the zero above is the filter's doing.
    EXPECT_TRUE(wasAsked(dir / "notes.txt"));
}

TEST_F(FolderWatcherTest, PathsLieUnderTheRootsRealPath)
{
    fs::create_directory(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "alias");
    // The root itself may be a link and is resolved, unlike links found inside the tree.
    watcher = FolderWatcher::watchTree(executor, dir / "alias", 100ms,
                                       recordingFilter([](const std::string&) { return true; }), counting());
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher->watchedRoots(), std::vector<std::string>{(dir / "real").string()});
    write(dir / "alias" / "api.yaml");
    waitForBatch();
    executor.advance(100ms);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(wasAsked(dir / "real" / "api.yaml"));
}

TEST_F(FolderWatcherTest, NewFoldersAreWatchedAndTheirFilesReported)
{
    // Rejecting every path makes the watcher ask about the whole batch, so asked lists all of it;
    // one acceptance would end the asking.
    watcher = FolderWatcher::watchTree(executor, dir, 100ms, recordingFilter([](const std::string&) { return false; }),
                                       counting());
    ASSERT_TRUE(watcher);
    // Files made together with their folders may land before the folder's watch exists;
    // listing the new folder reports them all the same.
    fs::create_directories(dir / "collections" / "pets" / "deep");
    write(dir / "collections" / "pets" / "deep" / "list.json");
    waitForBatch();
    drain();
    executor.advance(100ms);
    EXPECT_TRUE(wasAsked(dir / "collections" / "pets" / "deep" / "list.json"));

    // Later changes in the new folder arrive through its own watch.
    asked.clear();
    write(dir / "collections" / "pets" / "deep" / "more.json");
    waitForBatch();
    executor.advance(100ms);
    EXPECT_TRUE(wasAsked(dir / "collections" / "pets" / "deep" / "more.json"));
}

TEST_F(FolderWatcherTest, FolderMovedWithinTheTreeReportsUnderItsNewPath)
{
    fs::create_directories(dir / "old");
    watcher = FolderWatcher::watchTree(executor, dir, 100ms, recordingFilter([](const std::string&) { return false; }),
                                       counting());
    ASSERT_TRUE(watcher);
    fs::rename(dir / "old", dir / "new");
    waitForBatch();
    // The move must be taken in before x.json is written, or the file could be reported under the
    // old name.
    drain();
    executor.advance(100ms);
    asked.clear();
    write(dir / "new" / "x.json");
    waitForBatch();
    executor.advance(100ms);
    EXPECT_TRUE(wasAsked(dir / "new" / "x.json"));
    EXPECT_FALSE(wasAsked(dir / "old" / "x.json"));
}

TEST_F(FolderWatcherTest, LinksAreNotFollowed)
{
    char pattern[] = "/tmp/kt-watch-outside-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // Lies beside dir, not in it, so TearDown() doesn't remove it and the test does.
    fs::path outside = pattern;
    fs::create_directory_symlink(outside, dir / "link");
    watcher = FolderWatcher::watchTree(executor, dir, 100ms, recordingFilter([](const std::string&) { return false; }),
                                       counting());
    ASSERT_TRUE(watcher);
    write(outside / "secret.txt");
    // Gives waitForBatch() something to see, since the write outside should open no batch at all.
    write(dir / "sentinel");
    waitForBatch();
    drain();
    executor.advance(100ms);
    EXPECT_TRUE(wasAsked(dir / "sentinel"));
    // Searches for the bare file name, to catch a report through the link as well as one under the
    // outside folder.
    EXPECT_EQ(asked.end(), std::find_if(asked.begin(), asked.end(), [](const std::string& path) {
                  return path.find("secret.txt") != std::string::npos;
              }));
    fs::remove_all(outside);
}

TEST_F(FolderWatcherTest, FoldersModeWatchesEachFolderWithoutItsSubfolders)
{
    fs::create_directories(dir / "one" / "sub");
    fs::create_directories(dir / "two");
    watcher = FolderWatcher::watchFolders(executor, {dir / "two", dir / "one", dir / "missing"}, 100ms,
                                          recordingFilter([](const std::string&) { return false; }), counting());
    ASSERT_TRUE(watcher);
    // The missing folder is left out, and the others keep the order they were given in, not a
    // sorted one.
    EXPECT_EQ(watcher->watchedRoots(), (std::vector<std::string>{(dir / "two").string(), (dir / "one").string()}));
    write(dir / "one" / "sub" / "ignored.yaml");
    write(dir / "two" / "api.yaml");
    waitForBatch();
    drain();
    executor.advance(100ms);
    EXPECT_TRUE(wasAsked(dir / "two" / "api.yaml"));
    EXPECT_FALSE(wasAsked(dir / "one" / "sub" / "ignored.yaml"));
}

TEST_F(FolderWatcherTest, EveryKindOfSaveReachesTheFilterUnderTheFilesPath)
{
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> save;
    };
    const Row rows[] = {
        {"in place", [](const fs::path& file) { write(file, "in place"); }},
        {"temp file + rename",
         [](const fs::path& file) {
             write(file.string() + ".tmp", "renamed");
             fs::rename(file.string() + ".tmp", file);
         }},
        {"delete + create",
         [](const fs::path& file) {
             fs::remove(file);
             write(file, "recreated");
         }},
        {"delete", [](const fs::path& file) { fs::remove(file); }},
    };
    const auto file = dir / "api.yaml";
    watcher = FolderWatcher::watchFolders(executor, {dir}, 100ms,
                                          [&file](const std::string& path) { return path == file.string(); }, counting());
    ASSERT_TRUE(watcher);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the first row finds no file, as the row that leaves none comes last. The batch that
        // creates it is closed before changes is reset, so it isn't counted as a save.
        if (!fs::exists(file)) {
            write(file);
            waitForBatch();
            drain();
            executor.advance(100ms);
        }
        changes = 0;
        write(dir / "other.yaml");   // a neighbour alone calls nothing
        // The neighbour's batch is closed before the save; otherwise both would share one, and the
        // count couldn't tell them apart.
        waitForBatch();
        drain();
        executor.advance(100ms);
        EXPECT_EQ(changes, 0);
        row.save(file);
        waitForBatch();
        drain();
        executor.advance(100ms);
        // A save may cause several events, such as a removal and a creation, yet they share a
        // batch and give one call.
        EXPECT_EQ(changes, 1);
    }
}

TEST_F(FolderWatcherTest, NothingArrivesAfterStop)
{
    watcher = FolderWatcher::watchTree(executor, dir, 100ms, nullptr, counting());
    ASSERT_TRUE(watcher);
    write(dir / "a");
    waitForBatch();
    // Stops while the timer is pending, so the open batch has to be dropped along with later
    // events.
    watcher->stop();
    EXPECT_FALSE(watcher->isRunning());
    write(dir / "b");
    drain();
    executor.advance(1s);
    EXPECT_EQ(changes, 0);
    watcher->stop();   // harmless twice
}

TEST_F(FolderWatcherTest, OnChangeMayDestroyTheWatcher)
{
    watcher = FolderWatcher::watchTree(executor, dir, 100ms, nullptr, [this] {
        // Counted before the reset, which may destroy this lambda along with the watcher.
        ++changes;
        watcher.reset();
    });
    ASSERT_TRUE(watcher);
    write(dir / "a");
    waitForBatch();
    executor.advance(100ms);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(watcher);
}

TEST_F(FolderWatcherTest, NoWatcherForWhatIsNotAFolder)
{
    write(dir / "file");
    EXPECT_FALSE(FolderWatcher::watchTree(executor, dir / "missing", 100ms, nullptr, counting()));
    EXPECT_FALSE(FolderWatcher::watchTree(executor, dir / "file", 100ms, nullptr, counting()));
    // An empty list gives no watcher, whereas a list with some missing folders still gives one.
    EXPECT_FALSE(FolderWatcher::watchFolders(executor, {}, 100ms, nullptr, counting()));
}

// A folder whose path is longer than the kernel takes can't be watched, whoever runs the test.
TEST_F(FolderWatcherTest, FolderThatCannotBeWatchedReportsAChangeWhateverTheFilter)
{
    // Each level adds 201 bytes with its slash, so 25 levels make 5025, past Linux's PATH_MAX of
    // 4096. The folders are therefore made and opened relative to their parent's descriptor.
    const std::string longName(200, 'd');
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int depth = 0; depth < 25; ++depth) {
        ASSERT_EQ(::mkdirat(fd, longName.c_str(), 0700), 0);
        int child = ::openat(fd, longName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(child, 0);
        fd = child;
    }
    ::close(fd);
    // The filter rejects everything and no file changes, so the one call can come only from the
    // folder that couldn't be watched.
    watcher = FolderWatcher::watchTree(executor, dir, 100ms, [](const std::string&) { return false; }, counting());
    ASSERT_TRUE(watcher);
    executor.runUntilIdle();
    executor.advance(100ms);
    EXPECT_EQ(changes, 1);
    watcher.reset();
    removeDeep(dir, longName);
}

TEST_F(FolderWatcherTest, TooManyEventsInOneBatchReportAChangeWhateverTheFilter)
{
    watcher = FolderWatcher::watchTree(executor, dir, 100ms, [](const std::string&) { return false; }, counting());
    ASSERT_TRUE(watcher);
    // The clock stands still during the writes, so no timer can split them into smaller batches.
    for (int index = 0; index < 12000; ++index)
        write(dir / ("f" + std::to_string(index)));
    waitForBatch();
    drain();
    executor.advance(100ms);
    EXPECT_EQ(changes, 1);
}

TEST(FolderWatcherRealTime, BurstOfTwentyWritesGivesOneChange)
{
    char pattern[] = "/tmp/kt-watch-burst-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    fs::path dir = pattern;
    std::mutex mutex;
    std::condition_variable changed;
    int changes = 0;
    {
        // The inner block ends the executor before the folder is removed.
        ThreadExecutor executor;
        std::unique_ptr<FolderWatcher> watcher;
        std::promise<void> started;
        // The watcher is made and destroyed on the executor's thread, where its callback also
        // runs. Waiting on the promise makes it visible to the test thread.
        executor.post([&] {
            // A latency far above the time twenty writes take, even on a loaded machine.
            watcher = FolderWatcher::watchTree(executor, dir, 3s, nullptr, [&] {
                std::lock_guard lock(mutex);
                ++changes;
                changed.notify_all();
            });
            started.set_value();
        });
        started.get_future().wait();
        ASSERT_TRUE(watcher);
        for (int index = 0; index < 20; ++index) {
            std::ofstream out(dir / "api.yaml", std::ios::trunc);
            out << "version " << index;
        }
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return changes > 0; }));
        // A second batch would close a latency after a late event; wait past that.
        changed.wait_for(lock, 3500ms, [&] { return changes > 1; });
        EXPECT_EQ(changes, 1);
        // The executor's thread takes this mutex in the callback; holding it while waiting for the
        // reset could block both threads.
        lock.unlock();
        std::promise<void> stopped;
        executor.post([&] {
            watcher.reset();
            stopped.set_value();
        });
        stopped.get_future().wait();
    }
    fs::remove_all(dir);
}

} // namespace
