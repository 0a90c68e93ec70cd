#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace TrevixKit {

// One row of the branch list: a local branch, or a branch only the remote has.
struct GitBranch {
    std::string name;
    bool isCurrent = false;
    bool isRemoteOnly = false;
    std::optional<std::string> upstream;   // "<remote>/<branch>"; absent when it tracks nothing
    std::int64_t ahead = 0;
    std::int64_t behind = 0;
    std::int64_t leftChanges = 0;          // files in the newest stash left on this branch

    std::string id() const { return isRemoteOnly ? "remote/" + name : name; }
    // "ahead 2, behind 3" (git's track text without brackets) into counts; anything else is 0.
    static std::pair<std::int64_t, std::int64_t> parseTrack(std::string_view track);

    bool operator==(const GitBranch&) const = default;
};

// What a switch does with the space's uncommitted changes.
enum class SwitchMode { bring, leave };

// Changes left on a branch by a switch: the newest such stash and its file count.
struct LeftChanges {
    std::string hash;
    std::int64_t files = 0;
    bool operator==(const LeftChanges&) const = default;
};
using LeftChangesMap = std::map<std::string, LeftChanges>;

// What deleting a branch loses.
struct DeletionLosses {
    std::int64_t leftChanges = 0;
    std::int64_t unpublishedCommits = 0;
    bool isPublished = false;
    bool operator==(const DeletionLosses&) const = default;
};

// The message of a stash that holds the changes left on a branch, before the branch's name.
inline constexpr std::string_view leftOnMessage = "KelvorTrevix: left on ";
// The message of the stash that holds the changes a pull (or a switch bringing them) put aside.
inline constexpr std::string_view pullStashMessage = "KelvorTrevix: changes before a pull";

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::GitBranch> {
    std::size_t operator()(const TrevixKit::GitBranch& branch) const noexcept
    {
        std::size_t seed = std::hash<std::string>()(branch.name);
        seed = seed * 31 + (branch.isCurrent ? 1 : 0) * 2 + (branch.isRemoteOnly ? 1 : 0);
        seed = seed * 31 + std::hash<std::string>()(branch.upstream.value_or(""));
        seed = seed * 31 + static_cast<std::size_t>(branch.ahead * 7 + branch.behind * 13 + branch.leftChanges);
        return seed;
    }
};
