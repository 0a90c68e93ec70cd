#pragma once
#include <TrevixKit/git/CommitFile.h>
#include <TrevixKit/git/GitBranch.h>
#include <TrevixKit/git/FoundFile.h>
#include <TrevixKit/git/GitCommit.h>
#include <TrevixKit/git/GitStatus.h>
#include <TrevixKit/git/GitTool.h>
#include <TrevixKit/model/Forward.h>
#include <platform/Bytes.h>
#include <platform/CancelToken.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// The pull's values live with the merge code (TrevixKit/merge/PullState.h).
struct PullState;
struct PullOutcome;
struct PullResolution;
struct StashReapply;

// Whether a list of chosen files and folders covers a path relative to the work-tree top: an
// entry equal to the path (case counts), or a folder entry (one not ending in ".json", ".yaml"
// or ".yml", whatever its case) followed by "/".
bool pathList(const std::vector<std::string>& list, std::string_view path);
// Whether a chosen-files entry names a file rather than a folder.
bool isFileEntry(std::string_view entry);

// A space's git work tree: every git operation on the space runs through it. A plain value.
// Every operation is blocking (call it through onWorker), runs git in `top` and ends with
// CancellationError when the token is cancelled. Space paths are relative to the space folder;
// git gets them with `prefix` in front.
struct GitRepository {
    GitTool tool;
    std::filesystem::path top;                        // the work-tree top folder
    std::string prefix;                               // the space folder inside it, "" or ending in "/"
    std::optional<std::vector<std::string>> files;    // chosen files of a code repository
    // The work tree's own git folder as open() found it (a linked work tree's, not the shared
    // one); without it, merge state is asked of git.
    std::optional<std::filesystem::path> gitDirectory;

    struct Identity {
        std::string name;
        std::string email;
        bool operator==(const Identity&) const = default;
    };
    struct Remote {
        std::string name;
        std::string url;
        std::string host() const { return GitRepository::host(url); }
        bool operator==(const Remote&) const = default;
    };

    // ---- Opening, pathspecs and status

    // The repository of a folder inside a work tree (files absent); none when the folder is in
    // none, git cannot run, or the token is cancelled.
    static std::optional<GitRepository> open(const std::filesystem::path& folder, const GitTool& tool,
                                             const KelvorPlatform::CancelToken& cancel);
    // The pathspecs that keep git inside the space.
    std::vector<std::string> pathspecs() const;
    // The prefixed path git gets for a space path.
    std::string prefixed(std::string_view spacePath) const { return prefix + std::string(spacePath); }
    // The file of a space path (top, prefix and path).
    std::filesystem::path url(std::string_view spacePath) const;

    // Throws the GitFailure of the status run.
    GitStatus status(const KelvorPlatform::CancelToken& cancel) const;
    // Whether a merge waits for its commit (MERGE_HEAD names a commit). Without a MERGE_HEAD
    // file in the git folder that is known without running git; otherwise git decides.
    bool isMerging(const KelvorPlatform::CancelToken& cancel) const;
    // Changed entries of the whole work tree outside the space; 0 without running git for a
    // space at the top without chosen files.
    std::int64_t changesOutside(const KelvorPlatform::CancelToken& cancel) const;
    // Whether a path relative to the top lies outside the space's files.
    bool isOutside(std::string_view path) const;
    // Whether an untracked folder ("a/b/", relative to the top) holds the space folder or a
    // chosen file or folder.
    bool holdsSpacePaths(std::string_view folder) const;
    // Tracked paths of the space: relative to top with chosen files, else space paths.
    std::vector<std::string> trackedPaths(const KelvorPlatform::CancelToken& cancel) const;

    // ---- History, identity, remotes and transfer

    // At most `limit` commits of the space from `revision`, newest first; empty when the
    // revision does not resolve. Throws the GitFailure of the log run.
    std::vector<GitCommit> log(int limit, const std::string& revision, const KelvorPlatform::CancelToken& cancel) const;
    // Ids of the space's commits on HEAD that the upstream lacks (all of HEAD's without one).
    // Never fails: a failure gives the empty set.
    std::set<std::string> unpushed(const std::optional<std::string>& upstream, const KelvorPlatform::CancelToken& cancel) const;
    // The name and e-mail git would commit with; none when either is missing or blank.
    std::optional<Identity> identity(const KelvorPlatform::CancelToken& cancel) const;
    // Writes both into the user's global git settings.
    void setIdentity(const std::string& name, const std::string& email, const KelvorPlatform::CancelToken& cancel) const;
    // The remote to talk to: the upstream's, else "origin", else the only one; none otherwise.
    std::optional<Remote> remote(const std::optional<std::string>& upstream, const KelvorPlatform::CancelToken& cancel) const;
    // A short label for a remote address: a local repository's folder name, a hosting
    // service's name, or the host.
    static std::string host(std::string_view url);
    // The lower-cased network host of a URL or scp-like address.
    static std::string networkHost(std::string_view url);
    void fetch(const std::string& remote, const KelvorPlatform::CancelToken& cancel) const;
    void push(const Remote& remote, const std::string& branch, bool upstreamSet, const KelvorPlatform::CancelToken& cancel) const;
    // Clones into `destination` (made by git), running in its parent folder; `progress` gets
    // git's progress texts as they come.
    static void clone(const std::string& url, const std::filesystem::path& destination, const GitTool& tool,
                      const GitTool::Progress& progress, const KelvorPlatform::CancelToken& cancel);
    // A space file's bytes at a revision; none when it is missing there or the run fails.
    std::optional<KelvorPlatform::Bytes> blob(const std::string& revision, std::string_view path,
                                              const KelvorPlatform::CancelToken& cancel) const;
    // The same for many files, each handed to `take` with its index in the list (none when
    // missing), a batch of them at a time: a commit of 100,000 files is read in a few runs of
    // git, its trees listed once, not a process per file, and no more than a batch is held.
    void readBlobs(const std::vector<std::pair<std::string, std::string>>& revisionPaths,
                   const std::function<void(std::size_t, std::optional<KelvorPlatform::Bytes>)>& take,
                   const KelvorPlatform::CancelToken& cancel) const;
    std::vector<std::optional<KelvorPlatform::Bytes>> blobs(const std::vector<std::pair<std::string, std::string>>& revisionPaths,
                                                            const KelvorPlatform::CancelToken& cancel) const;
    // Ids of the commits of "<since>..<head>" (or head) that touch the space; empty on failure.
    std::set<std::string> spaceCommitIDs(const std::optional<std::string>& since, const KelvorPlatform::CancelToken& cancel,
                                         const std::string& head = "HEAD") const;

    // ---- Commit and discard

    // Commits exactly HEAD plus the given space paths, built in a temporary index so whatever
    // else is staged stays as it was; then resets the real index for those paths. Gives the
    // new commit's id. Throws MergeInProgress, GitFailure, IndexNotUpdated (the commit exists).
    std::string commit(const std::string& summary, const std::string& details, const std::vector<std::string>& paths,
                       const KelvorPlatform::CancelToken& cancel) const;
    // Restores files HEAD has, deletes those it lacks. Throws MergeInProgress or GitFailure.
    void discard(const std::vector<std::string>& paths, const KelvorPlatform::CancelToken& cancel) const;
    bool existsInHead(std::string_view path, const KelvorPlatform::CancelToken& cancel) const;
    // In chosen-files mode, removes the folders a removed file left empty, up to (never
    // including) its chosen folder entry.
    void removeEmptyFolders(std::string_view above) const;

    // ---- Item history

    // The commits (merges left out) that changed the item at a space path, followed through
    // renames by its id; at most one entry per commit, newest first, without contents.
    std::vector<FileHistoryEntry> history(std::string_view path, int limit, const KelvorPlatform::CancelToken& cancel) const;
    // The commits that changed one item of a Collection v2.1 file at a space path, newest first,
    // each with the item's bytes on its own before and after; ids follow `current` back through
    // the versions. Ends quietly at the commit that made the item or at an unreadable version.
    // Throws the failure of the log run. (Defined with the collection file changes.)
    std::vector<FileHistoryEntry> itemHistory(std::string_view id, std::string_view path, const Collection& current,
                                              int limit, const KelvorPlatform::CancelToken& cancel) const;
    // The space files a commit changed, in git's order.
    std::vector<CommitFile> changedFiles(const GitCommit& commit, const KelvorPlatform::CancelToken& cancel) const;
    // Records of a "log --name-status -z" output with GitCommit::logFormat.
    static std::vector<LogRecord> logRecords(std::string_view bytes, std::string_view prefix);
    static std::optional<LogRecord> logRecord(std::string_view bytes, std::string_view prefix);

    // ---- Space files of a code repository

    // Every tracked path of the work tree (not only the space), sorted by code point.
    std::vector<std::string> trackedFiles(const KelvorPlatform::CancelToken& cancel) const;
    // The collections and environments among JSON paths, in their order; unreadable files,
    // files outside 1 byte to 10 MiB and other contents are skipped.
    std::vector<FoundFile> jsonFiles(const std::vector<std::string>& paths) const;
    // The JSON part, then the Collection v3 part. Throws what trackedFiles throws.
    std::vector<FoundFile> findFiles(const KelvorPlatform::CancelToken& cancel) const;
    // Commits of "<since>..HEAD" (or HEAD) that touch no space file; 0 without chosen files or
    // on any failure.
    std::int64_t codeCommits(const std::optional<std::string>& since, const KelvorPlatform::CancelToken& cancel) const;
    // Commits of HEAD older than the oldest listed one (the list is newest first), less the
    // listed ones; 0 without chosen files or on failure.
    std::int64_t commitsNotShown(const std::vector<GitCommit>& commits, const KelvorPlatform::CancelToken& cancel) const;

    // ---- Branches

    // Local branches in git's order, then (with a remote) the remote's branches that no local
    // branch has or tracks.
    std::vector<GitBranch> branches(const std::optional<Remote>& remote, const KelvorPlatform::CancelToken& cancel) const;
    // The changes left on each branch (the newest stash per branch).
    LeftChangesMap stashEntries(const KelvorPlatform::CancelToken& cancel) const;
    // Whether the work tree tracks nothing but the space (and git's, README and LICENSE files);
    // false without running git in chosen-files mode.
    bool tracksOnlySpaceFiles(const KelvorPlatform::CancelToken& cancel) const;
    // git's own branch-name check; empty names and names starting with "-" are refused before.
    bool isValidBranchName(const std::string& name, const KelvorPlatform::CancelToken& cancel) const;
    // A new branch at HEAD, made current; uncommitted changes stay.
    void createBranch(const std::string& name, const KelvorPlatform::CancelToken& cancel) const;
    DeletionLosses deletionLosses(const std::string& branch, const KelvorPlatform::CancelToken& cancel) const;
    // Deletes the branch even when its commits are merged nowhere, and its left changes.
    void deleteBranch(const std::string& name, const KelvorPlatform::CancelToken& cancel) const;

    // ---- Stashes

    // Puts the space's changes (untracked files too) into a stash with the pull's message; its
    // hash, or none when there was nothing to stash. With changes, `beforePush` gets the stash
    // on top before the push ("" for none) just before git runs.
    std::optional<std::string> stashChanges(const KelvorPlatform::CancelToken& cancel,
                                            const std::function<void(const std::string&)>& beforePush = {}) const;
    // Drops the stash with that commit hash; nothing when it is not listed.
    void dropStash(const std::string& hash, const KelvorPlatform::CancelToken& cancel) const;

    // ---- Pull (defined with the merge code, TrevixKit/merge/Pull*.cpp; include
    // TrevixKit/merge/PullState.h for the values)

    // Puts the stash's changes back file by file over the work tree as it is now (three-way per
    // file; both-added requests kept twice). Appends to keptBoth. Never drops or stages anything.
    // Throws the GitFailure of its listing runs, FileError of a write, and FileNotMerged for a
    // file that is there but can't be read or is too large to merge (never taken as missing).
    StashReapply reapplyStash(const std::string& hash, std::vector<std::string>& keptBoth,
                              const std::map<std::string, std::string>& renames,
                              const KelvorPlatform::CancelToken& cancel) const;
    // Called just before the local changes are stashed (the state has `stashTop`) and again once
    // they are, before the merge runs: save the state (with "inProgress") so that a crash can
    // be recovered with recoverPull.
    using PullJournal = std::function<void(const PullState&)>;
    // Pulls the upstream into the current branch: upToDate, pulled, or stopped with the conflicts.
    // Throws MergeInProgress, GitFailure, FileError, CancellationError (all after undoing the pull:
    // work tree, index and stash list as before) or PullChangesKept.
    PullOutcome pull(const std::string& upstream, const std::map<std::string, std::string>& renames,
                     const PullJournal& journal, const KelvorPlatform::CancelToken& cancel) const;
    // Writes (and for the merge stage stages) the answered conflicts; commits and puts the changes
    // back when nothing is left. stopped with what is left, or pulled.
    PullOutcome finishPull(const PullState& state, const std::map<std::string, PullResolution>& resolutions,
                           const KelvorPlatform::CancelToken& cancel) const;
    // A saved pull whose merge git no longer shows: puts the changes back.
    PullOutcome settlePull(const PullState& state, const KelvorPlatform::CancelToken& cancel) const;
    // Aborts the pull's merge and puts the changes back; a state when putting back stopped.
    std::optional<PullState> cancelPull(const PullState& state, const KelvorPlatform::CancelToken& cancel) const;
    // An open merge with unmerged space files as a byEditor state; reads only.
    std::optional<PullState> mergeState(const KelvorPlatform::CancelToken& cancel) const;
    // A pull that never returned (its journal state, saved "inProgress"): aborts an open merge,
    // puts the stash back and drops it. pulled when HEAD moved since `before`, upToDate when it
    // did not, stopped at the reapply stage when putting back met conflicts. Throws
    // PullChangesKept when the changes can't go back.
    PullOutcome recoverPull(const PullState& state, const KelvorPlatform::CancelToken& cancel) const;

    // ---- Switching branches (defined with the pull, merge/PullSwitch.cpp)

    // Moves HEAD to the branch, bringing the space's changes along or leaving them on the branch
    // left; changes left on the target come back. Throws NotOnABranch, GitFailure, and
    // PullChangesKept when changes it put aside in the pull's stash could not go back.
    PullOutcome switchBranch(const std::string& target, const std::optional<Remote>& remote, SwitchMode mode,
                             const KelvorPlatform::CancelToken& cancel) const;
    // Puts back the changes left on the branch: upToDate when none waited.
    PullOutcome restoreLeftChanges(const std::string& branch, const KelvorPlatform::CancelToken& cancel) const;

private:
    GitOutput git(const std::vector<std::string>& arguments, bool check, const KelvorPlatform::CancelToken& cancel) const
    {
        return tool.run(arguments, top, check, cancel);
    }
    std::vector<std::string> withPathspecs(std::vector<std::string> arguments) const;
    std::optional<std::string> stashHash(const KelvorPlatform::CancelToken& cancel) const;
};

} // namespace TrevixKit
