/*
 * Watches the folders of a set of files and calls back when one of those files changes. start
 * resolves the files, derives their folders and builds the folder watcher on a thread of its own;
 * stop takes it down on that same thread, then lets the thread go. m_queue doubles as the running
 * flag: while it is null, stop has nothing to do.
 */
#include <mock/MockFileWatcher.h>

#include <platform/FolderWatcher.h>
#include <platform/ThreadExecutor.h>

#include <climits>
#include <cstdlib>
#include <future>

namespace TrevixMock {

namespace {

std::optional<std::string> realPath(const std::filesystem::path& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return std::nullopt;
    return std::string(resolved);
}

} // namespace

std::string MockFileWatcher::resolvedPath(const std::filesystem::path& file)
{
    const auto standardised = std::filesystem::absolute(file).lexically_normal();
    if (auto resolved = realPath(standardised))
        return *resolved;
    // For a missing /link/api.yaml, where /link leads to /data, this gives /data/api.yaml. A root
    // folder becomes empty, so the result is /api.yaml and not //api.yaml.
    if (auto folder = realPath(standardised.parent_path()))
        return (*folder == "/" ? "" : *folder) + "/" + standardised.filename().string();
    return standardised.string();
}

std::vector<std::string> MockFileWatcher::folders(const std::set<std::string>& paths)
{
    std::set<std::string> folders;
    for (const auto& path : paths) {
        const auto slash = path.rfind('/');
        if (slash != std::string::npos)
            folders.insert(slash == 0 ? std::string("/") : path.substr(0, slash));
    }
    return {folders.begin(), folders.end()};
}

std::unique_ptr<MockFileWatcher> MockFileWatcher::start(const std::vector<std::filesystem::path>& files,
                                                        KelvorPlatform::Duration latency, std::function<void()> onChange)
{
    std::unique_ptr<MockFileWatcher> watcher(new MockFileWatcher());
    for (const auto& file : files)
        watcher->m_paths.insert(resolvedPath(file));
    const auto watched = folders(watcher->m_paths);
    if (watched.empty())
        return nullptr;
    watcher->m_queue = std::make_unique<KelvorPlatform::ThreadExecutor>();
    std::promise<std::unique_ptr<KelvorPlatform::FolderWatcher>> made;
    auto& queue = *watcher->m_queue;
    // The captures by reference hold because the calling thread waits on the future below until
    // the task has set it.
    queue.post([&] {
        std::vector<std::filesystem::path> folderPaths(watched.begin(), watched.end());
        made.set_value(KelvorPlatform::FolderWatcher::watchFolders(
            queue, folderPaths, latency, [paths = watcher->m_paths](const std::string& path) { return paths.contains(path); },
            std::move(onChange)));
    });
    watcher->m_watcher = made.get_future().get();
    if (!watcher->m_watcher) {
        watcher->m_queue.reset();
        return nullptr;
    }
    return watcher;
}

MockFileWatcher::~MockFileWatcher()
{
    stop();
}

void MockFileWatcher::stop()
{
    if (!m_queue)
        return;
    std::promise<void> stopped;
    // The folder watcher is reset on the thread its events run on, so no event can be under way
    // meanwhile. Called from that thread, the wait below would block the very task it waits for.
    m_queue->post([&] {
        m_watcher.reset();
        stopped.set_value();
    });
    stopped.get_future().wait();
    m_queue.reset();
}

} // namespace TrevixMock
