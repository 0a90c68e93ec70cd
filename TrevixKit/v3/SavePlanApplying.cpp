/*
 * Carries out a finished SavePlan on disk and answers whether paths exist there. The apply methods
 * end in applyStaged, which has stagedChange gather the copies, moves, removals, deletes and
 * writes in one StagedChange and then commits it. The steps use two layouts: the sources of
 * copies, moves and removals name the tree before the save, while deletes and writes name the tree
 * after the moves. tidyResourcesFolder shares the rule for which folders may go, but acts on disk
 * at once instead of staging.
 */
#include <TrevixKit/v3/SavePlan.h>

#include <TrevixKit/storage/SpaceLayout.h>
#include <platform/StagedChange.h>
#include <platform/Text.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace TrevixKit::CollectionV3 {

namespace fs = std::filesystem;

namespace {

const std::set<std::string> ignoredInEmptyFolders {".DS_Store"};

std::string parentFolder(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// Whether tidying may remove the folder at all: a resources folder or a messages folder in one.
bool isTidyable(std::string_view path)
{
    const std::string name = SpaceLayout::lastComponent(path);
    // An ordinary folder called messages is left alone: ".resources/Get.resources/messages"
    // qualifies, "Auth/messages" does not.
    return name.ends_with(".resources") || (name == "messages" && path.find(".resources/") != std::string_view::npos);
}

struct Listed {
    std::string name;
    bool isFolder = false;
};

// The entries of a folder by folded name; none when it can't be listed. Links are listed as
// what they are, never entered.
std::optional<std::unordered_map<std::string, Listed>> listFolded(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    DIR* stream = ::fdopendir(fd);
    // fdopendir takes over the descriptor only when it succeeds, so a failure has to close it
    // here, while closedir does so otherwise.
    if (!stream) {
        ::close(fd);
        return std::nullopt;
    }
    std::unordered_map<std::string, Listed> entries;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems report no type, so the entry is looked up; a failed lookup counts as
        // not a folder.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = ::fstatat(::dirfd(stream), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        entries.emplace(KelvorPlatform::foldedKey(name), Listed {std::string(name), isFolder});
    }
    ::closedir(stream);
    return entries;
}

} // namespace

// Walks a path one component at a time through folded listings. The returned function and its
// copies share one cache, which holds failed listings too, so answers come from each folder as
// first read and later changes on disk aren't seen.
Existence folderExistence(const fs::path& folder)
{
    using Listing = std::optional<std::unordered_map<std::string, Listed>>;
    auto listings = std::make_shared<std::unordered_map<std::string, Listing>>();
    return [folder, listings](const std::string& path) {
        std::string resolved;   // the spelling on disk of the folders passed so far
        bool any = false;
        for (std::size_t start = 0; start <= path.size();) {
            const auto slash = std::min(path.find('/', start), path.size());
            const std::string_view component = std::string_view(path).substr(start, slash - start);
            const bool last = slash >= path.size();
            start = slash + 1;
            if (component.empty() || component == ".")
                continue;
            if (component == "..")
                return false;
            auto cached = listings->find(resolved);
            if (cached == listings->end())
                cached = listings->emplace(resolved, listFolded(resolved.empty() ? folder : folder / resolved)).first;
            if (!cached->second)
                return false;
            const auto found = cached->second->find(KelvorPlatform::foldedKey(component));
            if (found == cached->second->end())
                return false;
            any = true;
            // A trailing slash asks for a folder: in "a/" the component "a" isn't last, so it must
            // be a folder, and the empty rest then ends the loop with true.
            if (last)
                return true;
            if (!found->second.isFolder)
                return false;
            resolved = resolved.empty() ? found->second.name : resolved + "/" + found->second.name;
        }
        return any;
    };
}

void SavePlan::apply(const fs::path& folder) const
{
    apply(folder, KelvorPlatform::FileOperations::system());
}

void SavePlan::apply(const fs::path& folder, KelvorPlatform::FileOperations& operations) const
{
    // An empty plan still recovers, since the test for emptiness comes later, in stagedChange.
    KelvorPlatform::StagedChange::recover(folder, operations);
    applyStaged(folder, operations);
}

// For callers that have already run recover on this folder, as it is skipped here.
void SavePlan::applyRecovered(const fs::path& folder) const
{
    applyStaged(folder, KelvorPlatform::FileOperations::system());
}

void SavePlan::applyRecovered(const fs::path& folder, KelvorPlatform::FileOperations& operations) const
{
    applyStaged(folder, operations);
}

void SavePlan::applyStaged(const fs::path& folder, KelvorPlatform::FileOperations& operations) const
{
    if (const auto change = stagedChange(folder, operations))
        change->commit();
}

// Returns the change uncommitted, or null for an empty plan; the caller has to commit it, as
// applyStaged does.
std::unique_ptr<KelvorPlatform::StagedChange> SavePlan::stagedChange(const fs::path& folder, KelvorPlatform::FileOperations& operations) const
{
    if (isEmpty())
        return nullptr;
    auto made = std::make_unique<KelvorPlatform::StagedChange>(folder, operations);
    KelvorPlatform::StagedChange& change = *made;
    std::set<std::string> tidy;

    // Copies, then everything moved or removed taken aside, deepest first.
    struct Staged {
        std::string name;
        std::string target;
    };
    std::vector<Staged> staged;
    // Copies are staged before anything is moved, so a source that this save also moves or removes
    // is still at its old path.
    for (const auto& copy : copies)
        staged.push_back({change.stageCopy(copy.from), copy.to});
    for (const auto& entry : movesAndRemovals()) {
        tidy.insert(parentFolder(entry.from));
        std::string name = change.takeAside(entry.from);
        if (entry.to)
            staged.push_back({std::move(name), *entry.to});
    }
    // Parents are placed before what goes into them.
    std::stable_sort(staged.begin(), staged.end(), [](const Staged& a, const Staged& b) { return depth(a.target) < depth(b.target); });
    // By now each moved entry has left its old path, so two items that swap names don't collide.
    for (const auto& entry : staged)
        change.place(entry.name, entry.target);
    // Deleted paths name the tree after the moves, so they are looked up only once everything is
    // placed.
    for (const auto& path : deletes) {
        tidy.insert(parentFolder(path));
        change.takeAside(path);
    }
    for (const auto& [path, bytes] : writes)
        change.write(path, bytes);

    // Emptied resources folders, each before the folder that holds it.
    std::set<std::string> candidates;
    // Climbs from each touched folder while the rule allows. A delete in
    // ".resources/Get.resources/messages" makes candidates of that folder,
    // ".resources/Get.resources" and ".resources", and stops at the empty path.
    for (std::string path : tidy)
        for (; !path.empty() && isTidyable(path); path = parentFolder(path))
            candidates.insert(path);
    std::vector<std::string> ordered(candidates.begin(), candidates.end());
    std::stable_sort(ordered.begin(), ordered.end(), [](const std::string& a, const std::string& b) { return depth(a) > depth(b); });
    for (const auto& path : ordered)
        change.removeIfEmpty(path, ignoredInEmptyFolders);
    return made;
}

void SavePlan::recover(const fs::path& folder)
{
    KelvorPlatform::StagedChange::recover(folder);
}

void SavePlan::recover(const fs::path& folder, KelvorPlatform::FileOperations& operations)
{
    KelvorPlatform::StagedChange::recover(folder, operations);
}

void tidyResourcesFolder(std::string_view path, const fs::path& folder)
{
    auto& operations = KelvorPlatform::FileOperations::system();
    for (std::string current(path); !current.empty() && isTidyable(current); current = parentFolder(current)) {
        if (!KelvorPlatform::isInside(folder, current))
            return;
        try {
            // An entry besides the ignored names ends the climb, since a folder that stays keeps
            // its parents from being empty too.
            for (const auto& name : operations.list(folder / current))
                if (!ignoredInEmptyFolders.contains(name))
                    return;
            operations.removeTree(folder / current);
        } catch (const KelvorPlatform::Error&) {
            return;
        }
    }
}

} // namespace TrevixKit::CollectionV3
