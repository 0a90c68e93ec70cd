#pragma once
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <platform/FileOperations.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Saving a collection into its Collection v3 folder: the difference between the collection as
// last read and as edited, planned as copies, moves, removals, deletes and writes of whole files
// (planSave, pure apart from the existence test it is given), then carried out in the folder
// (SavePlan::apply) so that the folder ends byte for byte old or new.
namespace KelvorPlatform {
class StagedChange;
}

namespace TrevixKit::CollectionV3 {

// One planned copy or move of a file or folder, paths relative to the collection folder.
struct Move {
    std::string from;
    std::string to;
    bool operator==(const Move&) const = default;
};

struct SavePlan {
    std::vector<Move> copies;                  // in naming order; resources folders are entries of their own
    std::vector<std::string> removals;         // deleted items' files and folders, ascending
    std::vector<Move> moves;                   // in naming order
    std::vector<std::string> deletes;          // single files the save no longer produces, ascending
    std::map<std::string, std::string> writes; // path to complete new bytes
    FolderFiles files;                         // every file of the folder after the save
    std::map<std::string, std::string> paths;  // item id to its request file or folder after the save
    // Planned from a collection equal to its base: nothing to carry out, the paths are the base's.
    bool unchanged = false;

    // Nothing to carry out (files and paths don't count).
    bool isEmpty() const;

    // One move (with a target) or removal (without), deepest source first; at equal depth the
    // moves before the removals, each in plan order.
    struct MoveOrRemoval {
        std::string from;
        std::optional<std::string> to;
        bool operator==(const MoveOrRemoval&) const = default;
    };
    std::vector<MoveOrRemoval> movesAndRemovals() const;
    // The files as they are once the copies, moves and removals are done.
    FolderFiles projectedFiles(const FolderFiles& files) const;

    // Carries the plan out in the collection folder through one staging folder: nothing in the
    // folder changes until every copy and new content is staged, then renames only, undone in
    // reverse on failure. Every path must lie inside the folder (no "..", no symbolic link on
    // the way). Runs recover first. Throws the first FileError. Caller's thread.
    void apply(const std::filesystem::path& folder) const;
    void apply(const std::filesystem::path& folder, KelvorPlatform::FileOperations& operations) const;
    // The same for a caller that ran recover on the folder before planning, and changed nothing
    // in it since.
    void applyRecovered(const std::filesystem::path& folder) const;
    void applyRecovered(const std::filesystem::path& folder, KelvorPlatform::FileOperations& operations) const;
    // The change applyRecovered makes, staged and not committed, for a caller that commits it
    // later (its thread may differ, one at a time) after checking nothing changed in the folder
    // meanwhile; none for an empty plan. Throws FileError, having left nothing behind.
    std::unique_ptr<KelvorPlatform::StagedChange> stagedChange(const std::filesystem::path& folder,
                                                               KelvorPlatform::FileOperations& operations) const;

    // Finishes or undoes a save that a crash interrupted in the folder; call before reading it.
    static void recover(const std::filesystem::path& folder);
    static void recover(const std::filesystem::path& folder, KelvorPlatform::FileOperations& operations);

private:
    void applyStaged(const std::filesystem::path& folder, KelvorPlatform::FileOperations& operations) const;
};

// Whether a file or folder exists at a path of the collection folder.
using Existence = std::function<bool(const std::string& path)>;

// What a save starts from.
struct SaveInputs {
    const Collection& base;                                  // as last read or saved
    const Collection& edited;                                // as the user left it
    const std::map<std::string, std::string>& basePaths;     // base item id to path
    const FolderFiles& files;                                // the folder's files as last read
    std::string_view folderName;                             // last component of the folder's path
    const std::map<std::string, std::string>& copies;        // duplicate's id to its source's id
    Existence exists;
};

// The plan of one save. Throws the first WriteError of the file writers; nothing is written.
SavePlan planSave(const SaveInputs& inputs);

// The existence test of a collection folder on disk: a path exists when, component by
// component, the folder holds an entry of the same name ignoring case and Unicode composition
// (the disk is case-sensitive, names are compared as a case-insensitive one would). Links are
// not followed. Listings are cached for the life of the test.
Existence folderExistence(const std::filesystem::path& folder);

// How many names a relative path holds ("a//b/" holds two): moves and removals are ordered by it,
// deepest first, so a folder is emptied before it goes.
std::size_t depth(std::string_view path);

// "$kind: collection" and a line feed: a definition file that does not exist yet.
const std::string& defaultDefinition();

// The bytes with the top-level "order" set to the number, read back. Throws WriteError.
std::string settingOrder(const std::string& data, double order);
// A moved or copied request's "messages" and "examples" links to its own resources folder,
// rewritten from its old path to its new one; other links stay. Throws WriteError.
std::string relinkingResources(const std::string& data, std::string_view oldPath, std::string_view newPath);

// The order keys a sibling list keeps: the longest chain of keyed entries in list order whose
// keys rise (or stay equal where the earlier name sorts first); other keys are dropped.
std::vector<std::optional<double>> keptOrderKeys(const std::vector<std::optional<double>>& keys,
                                                 const std::vector<std::string>& names);

// Removes the emptied resources folders from `path` upward (a folder holding only ".DS_Store"
// counts as empty); never an item folder or the collection folder. Never fails.
void tidyResourcesFolder(std::string_view path, const std::filesystem::path& folder);

} // namespace TrevixKit::CollectionV3
