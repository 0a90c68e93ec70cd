#pragma once
#include <TrevixKit/merge/FieldMerge.h>
#include <TrevixKit/merge/PullConflict.h>
#include <platform/Error.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// The state of a stopped pull (or of a branch switch whose carried changes stopped on conflicts).
// Saved by the git model as "pull.json" in the space's local folder.
struct PullState {
    std::optional<std::string> stash;     // the stash entry holding the local changes (full hash)
    std::string before;                   // HEAD when the state was made
    std::vector<PullConflict> conflicts;
    std::vector<std::string> outside;     // unmerged paths of the work tree outside the space
    std::optional<std::string> switchedTo;
    std::optional<bool> byEditor;         // a merge git shows that the application did not start
    std::optional<std::map<std::string, std::string>> renames;   // current path -> former path
    // Only in the journal a pull writes just before it stashes: the stash on top before it ("" for
    // none). A newer top entry with the pull's message is then the pull's own, even when the
    // pull was cut short before it could journal its hash.
    std::optional<std::string> stashTop;

    // Stopped inside git's merge (outside paths, or a conflict of the merge stage).
    bool needsMergeCommit() const;

    // The compact JSON of "pull.json" ("/" as "\/", absent members left out). With inProgress
    // the object ends with "inProgress": true: the state a pull hands its journal before the merge.
    std::string encode(bool inProgress = false) const;
    // None for bytes that are no such object (a required member missing, a wrong type, an
    // unknown stage). Unknown members are ignored, null reads as absent.
    static std::optional<PullState> decode(std::string_view json);
    // Whether saved bytes carry "inProgress": true (a pull that never returned: recoverPull it).
    static bool isInProgress(std::string_view json);

    bool operator==(const PullState&) const = default;
};

// The user's answer for one conflicting file.
struct PullResolution {
    enum class Kind { mine, theirs, fields };
    Kind kind = Kind::mine;
    FieldChoices choices;   // fields only

    static PullResolution mine() { return {Kind::mine, {}}; }
    static PullResolution theirs() { return {Kind::theirs, {}}; }
    static PullResolution fields(FieldChoices choices) { return {Kind::fields, std::move(choices)}; }
    bool operator==(const PullResolution&) const = default;
};
using PullResolutions = std::map<std::string, PullResolution>;   // by conflict path

// What a completed pull brought.
struct PullReport {
    std::int64_t commits = 0;
    std::vector<std::string> authors;    // distinct, in order of first appearance (newest first)
    std::vector<std::string> kept;       // local changes put back
    std::vector<std::string> keptBoth;   // new paths of this computer's copies of requests added on both sides
    bool operator==(const PullReport&) const = default;
};

// The result of a pull, a finish, a settle, a switch or a recovery.
struct PullOutcome {
    enum class Kind { pulled, stopped, upToDate };
    Kind kind = Kind::upToDate;
    PullReport report;   // pulled
    PullState state;     // stopped

    static PullOutcome pulled(PullReport report) { return {Kind::pulled, std::move(report), {}}; }
    static PullOutcome stopped(PullState state) { return {Kind::stopped, {}, std::move(state)}; }
    static PullOutcome upToDate() { return {}; }
    bool operator==(const PullOutcome&) const = default;
};

// The local changes a pull stashed could not be put back; they stay in git's stash.
class PullChangesKept final : public KelvorPlatform::Error {
public:
    PullChangesKept(std::string stash, std::string output) : m_stash(std::move(stash)), m_output(std::move(output)) {}
    const std::string& stash() const { return m_stash; }
    // What failed: the failure's description, and the undo's own failure after a line feed.
    const std::string& output() const { return m_output; }
    std::string description() const override;

private:
    std::string m_stash;
    std::string m_output;
};

// A file the put-back of stashed changes has to merge is too large to merge, or is there and
// can't be read: the put-back stops and the changes stay in their stash. Never taken as a
// missing file, so nothing is deleted or overwritten for it.
class FileNotMerged final : public KelvorPlatform::Error {
public:
    enum class Kind { tooLarge, unreadable };
    FileNotMerged(Kind kind, std::string path) : m_kind(kind), m_path(std::move(path)) {}
    Kind kind() const { return m_kind; }
    const std::string& path() const { return m_path; }   // space path
    std::string description() const override;

private:
    Kind m_kind;
    std::string m_path;
};

// What putting a stash back did: the paths written or removed, and the files left in conflict
// (all of the reapply stage).
struct StashReapply {
    std::vector<std::string> kept;
    std::vector<PullConflict> conflicts;
};

} // namespace TrevixKit
