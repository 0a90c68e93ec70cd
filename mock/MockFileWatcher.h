#pragma once
#include <platform/Executor.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace KelvorPlatform {
class FolderWatcher;
class ThreadExecutor;
} // namespace KelvorPlatform

namespace TrevixMock {

// Tells the mock server that one of its files changed on disk (written, replaced, removed or
// moved), by watching the folders that hold them. Events run on the watcher's own thread, one at
// a time; onChange runs there too and must only hand work elsewhere.
class MockFileWatcher {
public:
    // The path the file system reports for a file: links resolved; for a file that does not
    // exist (between an editor's delete and re-create), its resolved folder and its name.
    static std::string resolvedPath(const std::filesystem::path& file);
    // The parent folder of each path, each once, in ascending order.
    static std::vector<std::string> folders(const std::set<std::string>& paths);

    // A running watcher, or nothing when no folder can be watched.
    static std::unique_ptr<MockFileWatcher> start(const std::vector<std::filesystem::path>& files, KelvorPlatform::Duration latency,
                                                  std::function<void()> onChange);

    // Stops, as stop() does.
    ~MockFileWatcher();
    MockFileWatcher(const MockFileWatcher&) = delete;
    MockFileWatcher& operator=(const MockFileWatcher&) = delete;

    const std::set<std::string>& paths() const { return m_paths; }

    // Any thread but the watcher's own: when it returns, no onChange is running or will come.
    // A second call does nothing.
    void stop();

private:
    MockFileWatcher() = default;
    std::set<std::string> m_paths;
    std::unique_ptr<KelvorPlatform::ThreadExecutor> m_queue;
    std::unique_ptr<KelvorPlatform::FolderWatcher> m_watcher;   // on m_queue
};

} // namespace TrevixMock
