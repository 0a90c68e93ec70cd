#pragma once
#include <platform/Executor.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KelvorPlatform {

// Reports changes made by anyone below a folder, through inotify, in batches on the owner's
// executor. Two modes:
//  - a tree: the root and every folder below it, including folders made later (their files
//    are reported when the folder is first seen);
//  - a few folders, each without its subfolders (for watching named files: pass their parent
//    folders and a filter that accepts the files' paths).
// Symbolic links are never followed; a link is reported as the entry it is.
//
// Reported paths are absolute and lie under the real path (realpath) of the watched folder.
// A batch opens with the first event and closes `latency` later, both on the owner's clock;
// then the filter is asked about the batch's paths in order until it accepts one, and at most
// one onChange follows. Without a filter every batch calls onChange. When the kernel's queue
// overflows or a folder can't be watched, the batch calls onChange whatever the filter says,
// so the owner rescans.
//
// The watcher belongs to its owner's executor: create it, stop it and destroy it there. The
// filter and onChange run there too; onChange may stop or destroy the watcher.
class FolderWatcher {
public:
    using Filter = std::function<bool(const std::string& path)>;
    using OnChange = std::function<void()>;

    // Watches `root` and its whole tree. Nothing (nullptr) when the root is not a folder that
    // inotify can watch.
    static std::unique_ptr<FolderWatcher> watchTree(Executor& owner, const std::filesystem::path& root, Duration latency,
                                                    Filter filter, OnChange onChange);
    // Watches each folder itself (not its subfolders). Nothing when none of them can be watched;
    // a folder that can't be watched while others can is left out.
    static std::unique_ptr<FolderWatcher> watchFolders(Executor& owner, const std::vector<std::filesystem::path>& folders,
                                                       Duration latency, Filter filter, OnChange onChange);

    // Stops, as stop() does.
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // On the owner's executor. Nothing reaches the filter or onChange after it returns, not even
    // a batch already gathered. A second call does nothing.
    void stop();
    bool isRunning() const;

    // The real paths of the folders given at the start that are watched.
    const std::vector<std::string>& watchedRoots() const;

    struct Reader;
    struct Delivery;

private:
    FolderWatcher() = default;
    static std::unique_ptr<FolderWatcher> start(Executor& owner, const std::vector<std::filesystem::path>& folders,
                                                bool recursive, Duration latency, Filter filter, OnChange onChange);

    std::shared_ptr<Delivery> m_delivery;
    std::unique_ptr<Reader> m_reader;
    std::vector<std::string> m_roots;
};

} // namespace KelvorPlatform
