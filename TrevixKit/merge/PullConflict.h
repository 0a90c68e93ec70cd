#pragma once
#include <optional>
#include <string>

namespace TrevixKit {

// A file in conflict after a pull: its path relative to the space, its three versions (none: the
// file does not exist in that version) and the Collection v3 collection folder that holds it.
struct PullConflict {
    std::string path;
    std::optional<std::string> mine;
    std::optional<std::string> theirs;
    std::optional<std::string> base;
    std::optional<std::string> v3Folder;

    // The name the conflicts views show: the item's name, request and saved message joined by
    // " · ", an environment's name, or at worst the file's name. Never fails.
    std::string displayName() const;

    bool operator==(const PullConflict&) const = default;
};

} // namespace TrevixKit
