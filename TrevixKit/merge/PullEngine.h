#pragma once
#include <TrevixKit/git/GitRepository.h>
#include <TrevixKit/merge/PullState.h>

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The working parts of a pull shared by its start, finish, cancel, the stash put-back and the
// branch switch. Blocking; every git run goes through the repository's tool in its top.
namespace TrevixKit {

// One item of an open merge: its three versions and the paths the merged result replaces.
struct MergeUnit {
    std::string path;
    std::optional<std::string> base;
    std::optional<std::string> mine;
    std::optional<std::string> theirs;
    std::optional<std::string> theirPath;   // present exactly when theirs is
    std::vector<std::string> otherPaths;    // distinct, sorted, never `path`

    bool isAddedOnBothSides() const { return !base && mine && theirs; }
    bool operator==(const MergeUnit&) const = default;
};

// Work-tree files the pull reads are space files; anything larger is not one of them, and no
// version larger than this is merged.
inline constexpr std::size_t maxMergeBytes = 64u * 1024 * 1024;

// Space path -> stage -> object name.
using UnmergedMap = std::map<std::string, std::map<int, std::string>>;
using PathMap = std::map<std::string, std::string>;

// The "id" text of a JSON object that has a "request" member; none otherwise.
std::optional<std::string> requestID(std::string_view data);
// The "name" text (empty included) of a JSON object; none otherwise.
std::optional<std::string> itemName(std::string_view data);
// The user-facing description of a caught failure.
std::string describe(const std::exception_ptr& error);

class PullEngine {
public:
    PullEngine(const GitRepository& repository, const KelvorPlatform::CancelToken& cancel)
        : m_repository(repository), m_cancel(cancel)
    {
    }

    const GitRepository& repository() const { return m_repository; }
    const KelvorPlatform::CancelToken& cancel() const { return m_cancel; }

    // ---- git
    GitOutput git(const std::vector<std::string>& arguments, bool check) const;
    // The arguments, "--" and the space's pathspecs.
    std::vector<std::string> withPathspecs(std::vector<std::string> arguments) const;
    std::optional<std::string> blob(const std::string& revision, std::string_view path) const;
    // Many versions through one "cat-file --batch" run; an unreadable one is none.
    std::vector<std::optional<std::string>> blobs(const std::vector<std::pair<std::string, std::string>>& versions) const;
    // The space path of a path as git prints it; none outside the space.
    std::optional<std::string> spacePath(std::string_view gitPath) const;
    // The merge base of HEAD and MERGE_HEAD; empty when git gives none.
    std::string mergeBase() const;
    // Whether git's merge is open (MERGE_HEAD names a commit).
    bool mergeOpen() const;

    // ---- work-tree files (every path checked to stay inside the work tree, no link followed)
    std::optional<std::string> readFile(std::string_view path) const;
    // The work-tree file as a version to merge: none only when there is no file. Throws
    // FileNotMerged when it is larger than maxMergeBytes or can't be read.
    std::optional<std::string> readVersion(std::string_view path) const;
    bool exists(std::string_view path) const;
    // Replaces the file atomically, making missing folders. Throws FileError.
    void writeFile(std::string_view path, std::string_view bytes) const;
    // Creates the file atomically, failing when the name is taken. Throws FileError.
    void createFile(std::string_view path, std::string_view bytes) const;
    // Removes the file; a failure is passed over.
    void removeFile(std::string_view path) const noexcept;

    // ---- merge units
    UnmergedMap unmergedEntries() const;
    std::vector<std::string> unmergedOutside() const;
    std::vector<MergeUnit> mergeUnits(const UnmergedMap& unmerged) const;
    std::vector<MergeUnit> pairMovedItems(std::vector<MergeUnit> units) const;
    PathMap renames(const std::string& from, const std::string& to) const;
    // The path of this computer's second copy, written beside the file; none when the rule
    // does not apply or the copy cannot be written.
    std::optional<std::string> keepBothRequests(const std::string& path, const std::string& mine,
                                                const std::string& theirs) const;

    // ---- shared file operations
    std::pair<std::optional<std::string>, std::optional<std::string>> lastAuthor(std::string_view path,
                                                                                 const std::string& range) const;
    std::optional<bool> isCollectionFile(const PullConflict& conflict) const;
    std::optional<std::string> v3Folder(std::string_view path) const;
    void writeMerged(const std::optional<std::string>& bytes, const PullConflict& conflict) const;
    void stage(const std::vector<std::string>& paths) const;
    void checkCleanMerges(PullState& state) const;
    // The merge-stage conflict of a unit, its author looked up, byField decided by a first look.
    PullConflict conflictOfUnit(const MergeUnit& unit, std::optional<FieldMerge>& merge) const;

    // ---- the pull's own steps
    PullOutcome completePull(PullState state, std::int64_t commits, const std::vector<std::string>& authors,
                             std::vector<std::string> keptBoth) const;
    StashReapply reapplyStash(const std::string& hash, std::vector<std::string>& keptBoth, const PathMap& renames) const;

private:
    const GitRepository& m_repository;
    KelvorPlatform::CancelToken m_cancel;   // a copy shares the flag
};

// Distinct names in order of first appearance (case counts).
std::vector<std::string> distinctAuthors(const std::vector<std::string>& authors);

} // namespace TrevixKit
