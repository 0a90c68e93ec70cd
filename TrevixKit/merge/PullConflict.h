#pragma once
#include <TrevixKit/merge/FieldMerge.h>

#include <optional>
#include <string>
#include <vector>

namespace TrevixKit {

// A file in conflict after a pull: its path relative to the space, its three versions (none: the
// file does not exist in that version) and how it can be merged.
struct PullConflict {
    // merge: unmerged in git's open merge (resolving writes and stages it); reapply: met while
    // putting stashed local changes back (resolving writes it only).
    enum class Stage { merge, reapply };

    std::string path;
    Stage stage = Stage::merge;
    std::optional<std::string> mine;
    std::optional<std::string> theirs;
    std::optional<std::string> theirAuthor;
    std::optional<std::string> theirSummary;
    std::optional<std::string> base;
    std::optional<std::vector<std::string>> otherPaths;   // never stored empty by the pull
    std::optional<bool> byField;
    std::optional<bool> isCollectionFile;
    std::optional<std::string> v3Folder;

    const std::string& id() const { return path; }
    // `path`, then the other paths: what resolving the conflict writes and stages.
    std::vector<std::string> paths() const;
    // The field merge of the three versions with the choices, by the route the file's kind takes;
    // none when the file is not merged field by field or a version does not read.
    std::optional<FieldMerge> fieldMerge(const FieldChoices& choices = {}) const;
    // Where a chosen version goes: among the paths, the one named after the item in the bytes.
    std::string targetPath(const std::optional<std::string>& bytes) const;

    // The name the conflicts views show: the item's name, request and saved message joined by
    // " · ", an environment's name, or at worst the file's name. Never fails.
    std::string displayName() const;

    bool operator==(const PullConflict&) const = default;
};

std::string_view rawValue(PullConflict::Stage);

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::PullConflict> {
    std::size_t operator()(const TrevixKit::PullConflict&) const noexcept;
};
