#include <TrevixKit/git/GitRepository.h>

#include <TrevixKit/git/GitErrors.h>
#include <TrevixKit/git/GitFailure.h>
#include <TrevixKit/git/GitText.h>
#include <platform/AppPaths.h>
#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/UUID.h>

#include <algorithm>
#include <map>
#include <thread>
#include <unistd.h>

namespace TrevixKit {

namespace fs = std::filesystem;
using KelvorPlatform::CancelToken;

namespace {

// Paths by their case key; a later path with the same key wins.
std::map<std::string, std::string> caseMap(const std::vector<std::string>& tracked)
{
    std::map<std::string, std::string> map;
    for (const auto& path : tracked)
        map[KelvorPlatform::foldedKey(path)] = path;
    return map;
}

// Whether the file's exact name is in its folder's listing. On a disk that ignores case a
// lookup of Foo.json finds foo.json; only the listing tells the two apart.
bool exactNameListed(const fs::path& file)
{
    std::error_code error;
    for (fs::directory_iterator entry(file.parent_path(), error), end; !error && entry != end; entry.increment(error))
        if (entry->path().filename() == file.filename())
            return true;
    return false;
}

// The tracked path that differs from `path` only in letter case and no longer exists under
// its own name: the old name of a file renamed by case alone.
std::optional<std::string> caseVariant(const GitRepository& repository, const std::map<std::string, std::string>& map,
                                       const std::string& path)
{
    const auto found = map.find(KelvorPlatform::foldedKey(path));
    if (found == map.end() || found->second == path || exactNameListed(repository.url(found->second)))
        return std::nullopt;
    return found->second;
}

bool fileExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Whether a path names an entry below the top that no link leads to; the entry itself may be
// a link (unlinking it never touches what it points at).
bool removable(const fs::path& top, const std::string& relative)
{
    const fs::path path(relative);
    const auto name = path.filename();
    if (name.empty() || name == "." || name == ".." || path.is_absolute() || relative.find('\0') != std::string::npos)
        return false;
    return !path.has_parent_path() || KelvorPlatform::isInside(top, path.parent_path());
}

void pause(std::chrono::milliseconds duration, const CancelToken& cancel)
{
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        cancel.throwIfCancelled();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    cancel.throwIfCancelled();
}

// The temporary index of one commit, in a private folder of its own; removed on every way out.
class TemporaryIndex {
public:
    TemporaryIndex()
        : m_folder(KelvorPlatform::createExclusivePrivateFolder(KelvorPlatform::AppPaths::runtimeFolder(), "kt-git-"))
        , m_file(m_folder / ("trevix-index-" + KelvorPlatform::uppercased(KelvorPlatform::UUID::random().string())))
    {
    }
    TemporaryIndex(const TemporaryIndex&) = delete;
    TemporaryIndex& operator=(const TemporaryIndex&) = delete;
    ~TemporaryIndex()
    {
        std::error_code error;
        fs::remove_all(m_folder, error);
    }
    const fs::path& file() const { return m_file; }

private:
    fs::path m_folder;
    fs::path m_file;
};

} // namespace

std::string GitRepository::commit(const std::string& summary, const std::string& details, const std::vector<std::string>& givenPaths,
                                  const CancelToken& cancel) const
{
    if (isMerging(cancel))
        throw MergeInProgress();

    std::vector<std::string> paths = givenPaths;
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());

    const auto tracked = trackedPaths(cancel);
    const auto map = caseMap(tracked);
    std::vector<std::string> variants;
    for (const auto& path : paths) {
        if (std::find(tracked.begin(), tracked.end(), path) != tracked.end())
            continue;
        if (auto variant = caseVariant(*this, map, path); variant && fileExists(url(path)))
            variants.push_back(*variant);
    }

    TemporaryIndex index;
    GitRepository temporary = *this;
    temporary.tool.environment["GIT_INDEX_FILE"] = index.file().string();

    if (git({"rev-parse", "-q", "--verify", "HEAD"}, false, cancel).status == 0) {
        // Start from a copy of the real index reset to HEAD: entries that match HEAD keep
        // their file stats, so git does not hash every file of the work tree again.
        bool seeded = false;
        const auto realIndex = GitText::trimmed(git({"rev-parse", "--git-path", "index"}, true, cancel).text());
        std::error_code error;
        // The copy keeps the real index's time: git trusts an entry's file stats only when the
        // file is older than the index, so a fresh time would hide an edit made in the same
        // second as the last index write.
        if (fs::copy_file(top / realIndex, index.file(), fs::copy_options::overwrite_existing, error) && !error) {
            const auto written = fs::last_write_time(top / realIndex, error);
            if (!error)
                fs::last_write_time(index.file(), written, error);
            if (!error)
                seeded = temporary.git({"read-tree", "--reset", "HEAD"}, false, cancel).status == 0;
        }
        if (!seeded) {
            fs::remove(index.file(), error);
            temporary.git({"read-tree", "HEAD"}, true, cancel);
        }
    }
    std::vector<std::string> prefixedVariants;
    for (const auto& variant : variants)
        prefixedVariants.push_back(prefixed(variant));
    std::vector<std::string> prefixedPaths;
    for (const auto& path : paths)
        prefixedPaths.push_back(prefixed(path));

    if (!prefixedVariants.empty()) {
        std::vector<std::string> arguments = {"rm", "--cached", "-q", "--ignore-unmatch", "--"};
        arguments.insert(arguments.end(), prefixedVariants.begin(), prefixedVariants.end());
        temporary.git(arguments, true, cancel);
    }
    std::vector<std::string> add = {"add", "-A", "--"};
    add.insert(add.end(), prefixedPaths.begin(), prefixedPaths.end());
    temporary.git(add, true, cancel);
    std::vector<std::string> commitArguments = {"commit", "-q", "-m", summary};
    if (!GitText::trimmed(details).empty()) {
        commitArguments.push_back("-m");
        commitArguments.push_back(details);
    }
    temporary.git(commitArguments, true, cancel);

    // The commit exists. Bring the real index up to date for its paths only; another git may
    // hold the index lock for a moment, so try for about three seconds.
    std::vector<std::string> resetPaths = prefixedVariants;
    resetPaths.insert(resetPaths.end(), prefixedPaths.begin(), prefixedPaths.end());
    std::vector<std::string> reset = {"reset", "-q", "--"};
    reset.insert(reset.end(), resetPaths.begin(), resetPaths.end());
    auto output = git(reset, false, cancel);
    for (int retry = 0; output.status != 0 && retry < 30; ++retry) {
        pause(std::chrono::milliseconds(100), cancel);
        output = git(reset, false, cancel);
    }
    if (output.status != 0)
        throw IndexNotUpdated(resetPaths, output.errors);

    return GitText::trimmed(git({"rev-parse", "HEAD"}, true, cancel).text());
}

bool GitRepository::existsInHead(std::string_view path, const CancelToken& cancel) const
{
    return git({"cat-file", "-e", "HEAD:" + prefixed(path)}, false, cancel).status == 0;
}

void GitRepository::discard(const std::vector<std::string>& paths, const CancelToken& cancel) const
{
    if (isMerging(cancel))
        throw MergeInProgress();
    const auto map = caseMap(trackedPaths(cancel));

    std::vector<std::string> restore;
    auto listed = [&restore](const std::string& path) { return std::find(restore.begin(), restore.end(), path) != restore.end(); };
    for (const auto& path : paths) {
        if (existsInHead(path, cancel)) {
            restore.push_back(path);
            continue;
        }
        // A new file: remove it (a link itself, never what it points at), only inside the tree.
        const auto relative = prefixed(path);
        if (removable(top, relative)) {
            ::unlink((top / relative).c_str());
            removeEmptyFolders(path);
        }
        try {
            git({"rm", "--cached", "-q", "--ignore-unmatch", "--", relative}, true, cancel);
        } catch (const GitFailure&) {
        }
        if (auto variant = caseVariant(*this, map, path); variant && !listed(*variant) && existsInHead(*variant, cancel))
            restore.push_back(*variant);
    }
    if (restore.empty())
        return;
    std::vector<std::string> arguments = {"restore", "--source=HEAD", "--staged", "--worktree", "--"};
    for (const auto& path : restore)
        arguments.push_back(prefixed(path));
    git(arguments, true, cancel);
}

void GitRepository::removeEmptyFolders(std::string_view above) const
{
    if (!files)
        return;
    const std::string path(above);
    const std::string* entry = nullptr;
    for (const auto& candidate : *files) {
        if (!isFileEntry(candidate) && path.starts_with(candidate + "/")) {
            entry = &candidate;
            break;
        }
    }
    if (!entry)
        return;
    const auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    while (entry->size() < folder.size() && folder.starts_with(*entry + "/")) {
        if (!KelvorPlatform::isInside(top, prefixed(folder)))
            return;
        std::error_code error;
        bool empty = true;
        fs::directory_iterator entries(url(folder), error);
        if (error)
            return;
        for (fs::directory_iterator end; entries != end; entries.increment(error)) {
            if (error || entries->path().filename() != ".DS_Store") {
                empty = false;
                break;
            }
        }
        if (!empty)
            return;
        fs::remove_all(url(folder), error);
        const auto up = folder.rfind('/');
        folder = up == std::string::npos ? std::string() : folder.substr(0, up);
    }
}

} // namespace TrevixKit
