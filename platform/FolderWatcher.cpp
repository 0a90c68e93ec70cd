#include <platform/FolderWatcher.h>

#include <platform/WorkerPool.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_map>

namespace KelvorPlatform {

namespace {

constexpr std::uint32_t kEventMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_EXCL_UNLINK | IN_ONLYDIR |
                                     IN_DONT_FOLLOW;

// A batch that gathers more paths than this is reported as an overflow: the owner rescans
// anyway, and memory stays bounded however busy the tree is.
constexpr std::size_t kMaxBatchPaths = 10000;

std::string realFolderPath(const std::filesystem::path& folder)
{
    char resolved[PATH_MAX];
    if (!::realpath(folder.c_str(), resolved))
        return {};
    struct stat info {};
    if (::stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode))
        return {};
    return resolved;
}

bool isUnder(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

} // namespace

// Owner-confined: gathers what the reader sends into batches and reports them.
struct FolderWatcher::Delivery : std::enable_shared_from_this<Delivery> {
    Delivery(Executor& executor, Duration latency, Filter filter, OnChange onChange)
        : executor(executor), latency(latency), filter(std::move(filter)), onChange(std::move(onChange))
    {
    }

    void receive(std::vector<std::string> received, bool mustReport)   // on the owner's executor
    {
        if (stopped)
            return;
        reportAnyway = reportAnyway || mustReport;
        if (paths.size() + received.size() > kMaxBatchPaths) {
            paths.clear();
            reportAnyway = true;
        } else if (!reportAnyway) {
            paths.insert(paths.end(), std::make_move_iterator(received.begin()), std::make_move_iterator(received.end()));
        }
        if (!timer.isPending())
            timer = executor.postAfter(latency, [self = shared_from_this()] { self->flush(); });
    }

    void flush()   // on the owner's executor
    {
        if (stopped)
            return;
        auto batch = std::move(paths);
        paths.clear();
        bool report = reportAnyway || !filter;
        reportAnyway = false;
        if (!report) {
            // A copy: the filter may stop the watcher, which releases the member.
            auto accepts = filter;
            for (const auto& path : batch) {
                if (accepts(path)) {
                    report = true;
                    break;
                }
                if (stopped)
                    return;
            }
        }
        if (report && !stopped) {
            auto call = onChange;   // onChange may destroy the watcher
            if (call)
                call();
        }
    }

    void close()   // on the owner's executor
    {
        stopped = true;
        timer.cancel();
        paths.clear();
        filter = nullptr;
        onChange = nullptr;
    }

    Executor& executor;
    Duration latency;
    Filter filter;
    OnChange onChange;
    bool stopped = false;
    std::vector<std::string> paths;
    bool reportAnyway = false;
    TimerHandle timer;
};

// Owns the inotify descriptor and the thread that reads it; only that thread touches the
// watch table once it runs.
struct FolderWatcher::Reader {
    ~Reader()
    {
        stop();
        if (inotifyFd >= 0)
            ::close(inotifyFd);
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    void stop()
    {
        if (thread.joinable()) {
            std::uint64_t one = 1;
            [[maybe_unused]] auto written = ::write(wakeFd, &one, sizeof one);
            thread.join();
        }
    }

    // Watches `folder` and, in a tree, every folder below it. Folders are listed after their
    // watch is set, so nothing made in between is missed; with `report`, what is found counts
    // as changed (a folder that appears brings its files). Returns false when a watch failed.
    bool addFolder(const std::string& folder, bool report, std::vector<std::string>& changed)
    {
        bool allWatched = true;
        std::vector<std::string> pending{folder};
        while (!pending.empty()) {
            auto current = std::move(pending.back());
            pending.pop_back();
            int wd = ::inotify_add_watch(inotifyFd, current.c_str(), kEventMask);
            if (wd < 0) {
                // Gone or replaced by a file or link already: its parent reports that.
                if (errno != ENOENT && errno != ENOTDIR)
                    allWatched = false;
                continue;
            }
            folders[wd] = current;
            if (!recursive)
                continue;
            int fd = ::open(current.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                if (errno != ENOENT && errno != ENOTDIR)
                    allWatched = false;
                continue;
            }
            DIR* listing = ::fdopendir(fd);
            if (!listing) {
                ::close(fd);
                allWatched = false;
                continue;
            }
            while (auto* entry = ::readdir(listing)) {
                std::string_view name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                std::string path = current + "/" + std::string(name);
                if (report)
                    changed.push_back(path);
                bool isFolder = entry->d_type == DT_DIR;
                if (entry->d_type == DT_UNKNOWN) {
                    struct stat info {};
                    isFolder = ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                               S_ISDIR(info.st_mode);
                }
                if (isFolder)
                    pending.push_back(std::move(path));
            }
            ::closedir(listing);
        }
        return allWatched;
    }

    // A folder moved away: its watches would report under a stale path.
    void forgetFolder(const std::string& folder)
    {
        for (auto it = folders.begin(); it != folders.end();) {
            if (isUnder(it->second, folder)) {
                ::inotify_rm_watch(inotifyFd, it->first);
                it = folders.erase(it);
            } else {
                ++it;
            }
        }
    }

    void run()   // on `thread`
    {
        alignas(inotify_event) std::array<char, 64 * 1024> buffer;
        std::array<pollfd, 2> fds{pollfd{inotifyFd, POLLIN, 0}, pollfd{wakeFd, POLLIN, 0}};
        for (;;) {
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents)
                return;
            std::vector<std::string> changed;
            bool mustReport = false;
            for (;;) {
                auto count = ::read(inotifyFd, buffer.data(), buffer.size());
                if (count <= 0) {
                    if (count < 0 && errno == EINTR)
                        continue;
                    break;
                }
                for (std::size_t offset = 0; offset < static_cast<std::size_t>(count);) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
                    offset += sizeof(inotify_event) + event->len;
                    if (!handle(*event, changed))
                        mustReport = true;
                }
                if (changed.size() > kMaxBatchPaths) {
                    changed.clear();
                    mustReport = true;
                }
            }
            if (changed.empty() && !mustReport)
                continue;
            owner.post([delivery = delivery, changed = std::move(changed), mustReport]() mutable {
                delivery->receive(std::move(changed), mustReport);
            });
        }
    }

    // Returns false when the event means changes may have been missed.
    bool handle(const inotify_event& event, std::vector<std::string>& changed)
    {
        if (event.mask & IN_Q_OVERFLOW)
            return false;
        auto found = folders.find(event.wd);
        if (found == folders.end())
            return true;
        const std::string folder = found->second;
        if (event.mask & IN_IGNORED) {
            folders.erase(found);
            changed.push_back(folder);
            return true;
        }
        if (event.len == 0 || event.name[0] == '\0') {
            // The folder itself was deleted or moved.
            changed.push_back(folder);
            return true;
        }
        std::string path = folder + "/" + event.name;
        changed.push_back(path);
        if (!recursive || !(event.mask & IN_ISDIR))
            return true;
        if (event.mask & IN_MOVED_FROM)
            forgetFolder(path);
        if (event.mask & (IN_CREATE | IN_MOVED_TO))
            return addFolder(path, true, changed);
        return true;
    }

    int inotifyFd = -1;
    int wakeFd = -1;
    bool recursive = false;
    std::unordered_map<int, std::string> folders;   // watch descriptor -> real path
    ExecutorRef owner;
    std::shared_ptr<Delivery> delivery;
    std::thread thread;
};

std::unique_ptr<FolderWatcher> FolderWatcher::watchTree(Executor& owner, const std::filesystem::path& root,
                                                        Duration latency, Filter filter, OnChange onChange)
{
    return start(owner, {root}, true, latency, std::move(filter), std::move(onChange));
}

std::unique_ptr<FolderWatcher> FolderWatcher::watchFolders(Executor& owner,
                                                           const std::vector<std::filesystem::path>& folders,
                                                           Duration latency, Filter filter, OnChange onChange)
{
    return start(owner, folders, false, latency, std::move(filter), std::move(onChange));
}

std::unique_ptr<FolderWatcher> FolderWatcher::start(Executor& owner, const std::vector<std::filesystem::path>& folders,
                                                    bool recursive, Duration latency, Filter filter, OnChange onChange)
{
    auto reader = std::make_unique<Reader>();
    reader->recursive = recursive;
    reader->inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    reader->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (reader->inotifyFd < 0 || reader->wakeFd < 0)
        return nullptr;

    std::unique_ptr<FolderWatcher> watcher(new FolderWatcher());
    bool allWatched = true;
    std::vector<std::string> unused;
    for (const auto& folder : folders) {
        auto real = realFolderPath(folder);
        if (real.empty() || std::find(watcher->m_roots.begin(), watcher->m_roots.end(), real) != watcher->m_roots.end())
            continue;
        auto before = reader->folders.size();
        bool complete = reader->addFolder(real, false, unused);
        bool rootWatched = std::any_of(reader->folders.begin(), reader->folders.end(),
                                       [&real](const auto& entry) { return entry.second == real; });
        if (!rootWatched) {
            // Whatever was watched under a failed root goes too: there is nothing to anchor it.
            if (reader->folders.size() != before)
                reader->forgetFolder(real);
            continue;
        }
        watcher->m_roots.push_back(std::move(real));
        allWatched = allWatched && complete;
    }
    if (watcher->m_roots.empty())
        return nullptr;

    watcher->m_delivery = std::make_shared<Delivery>(owner, latency, std::move(filter), std::move(onChange));
    reader->owner = owner.ref();
    reader->delivery = watcher->m_delivery;
    if (!allWatched) {
        owner.post([delivery = watcher->m_delivery] { delivery->receive({}, true); });
    }
    reader->thread = std::thread([raw = reader.get()] { raw->run(); });
    watcher->m_reader = std::move(reader);
    return watcher;
}

FolderWatcher::~FolderWatcher()
{
    stop();
}

void FolderWatcher::stop()
{
    if (!m_reader)
        return;
    m_delivery->close();
    // Joined and closed on a worker: closing an inotify descriptor that holds watches waits for
    // the kernel to retire them, tens of milliseconds the owner's thread (the window's) needn't
    // spend. Nothing of it reaches the owner any more.
    dropOnWorker(std::move(m_reader));
}

bool FolderWatcher::isRunning() const
{
    return m_reader != nullptr;
}

const std::vector<std::string>& FolderWatcher::watchedRoots() const
{
    return m_roots;
}

} // namespace KelvorPlatform
