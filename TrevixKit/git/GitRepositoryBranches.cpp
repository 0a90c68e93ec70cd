/*
 * Turns the text git prints about refs, stashes and tracked paths into branch rows and answers
 * about one branch, and creates or deletes branches. Nothing is cached: each call asks git again,
 * so an answer holds only for the moment it was read. The link between a branch and its left
 * changes is the stash subject, which ends in a marker text and the branch name. Listing, loss
 * counting and deletion all go through that one stash reading, so they agree on which stash
 * belongs to a branch.
 */
#include <TrevixKit/git/GitRepository.h>

#include <TrevixKit/git/GitText.h>
#include <TrevixKit/model/TextScan.h>

#include <algorithm>
#include <cctype>

namespace TrevixKit {

using KelvorPlatform::CancelToken;

// Reads git's tracking text without brackets: "ahead 2, behind 1" gives {2, 1}. A side that isn't
// named stays 0, and so do both for "gone" (the upstream ref no longer exists), which is a single
// word and fails the two-word test.
std::pair<std::int64_t, std::int64_t> GitBranch::parseTrack(std::string_view track)
{
    std::int64_t ahead = 0, behind = 0;
    for (auto piece : GitText::splitDroppingEmpty(track, ',')) {
        const auto words = GitText::splitDroppingEmpty(piece, ' ');
        if (words.size() != 2)
            continue;
        const auto count = GitText::decimal(words[1]);
        if (!count)
            continue;
        if (words[0] == "ahead")
            ahead = *count;
        else if (words[0] == "behind")
            behind = *count;
    }
    return {ahead, behind};
}

LeftChangesMap GitRepository::stashEntries(const CancelToken& cancel) const
{
    LeftChangesMap map;
    for (const auto& line : GitText::lines(git({"stash", "list", "--format=%H%x1f%s"}, true, cancel).text())) {
        const auto separator = line.find('\x1f');
        // A line needs both a hash and a subject around the separator.
        if (separator == std::string::npos || separator == 0 || separator + 1 == line.size())
            continue;
        const auto hash = line.substr(0, separator);
        const auto subject = std::string_view(line).substr(separator + 1);
        // The marker is searched for, not expected at the start, because git puts "On <branch>: "
        // before a stash message. That prefix names the branch the stash was made on; the key is
        // taken from the text after the marker.
        const auto at = subject.find(leftOnMessage);
        if (at == std::string_view::npos)
            continue;
        const std::string branch(subject.substr(at + leftOnMessage.size()));
        // git lists stashes newest first, so the first hit is the newest, and older ones cost no
        // extra "stash show" run.
        if (map.contains(branch))
            continue;   // only the newest stash of a branch counts
        std::int64_t files = 0;
        for (const auto& field : git({"stash", "show", "--include-untracked", "--name-only", "-z", hash}, true, cancel).fields())
            if (!field.empty())
                ++files;
        map[branch] = LeftChanges {hash, files};
    }
    return map;
}

std::vector<GitBranch> GitRepository::branches(const std::optional<Remote>& remote, const CancelToken& cancel) const
{
    // The stash ref is listed too: without it there are no changes left anywhere and the
    // stash is not read (one git run less in every read pass).
    std::vector<std::string> arguments = {"for-each-ref", "--format=%(refname)%00%(HEAD)%00%(upstream:short)%00%(upstream:track,nobracket)",
                                          "refs/heads", "refs/stash"};
    if (remote)
        arguments.push_back("refs/remotes/" + remote->name);
    std::vector<GitBranch> local;
    std::vector<std::string> remoteNames;
    bool stashed = false;
    const std::string remotePrefix = remote ? "refs/remotes/" + remote->name + "/" : std::string();
    for (const auto& line : GitText::lines(git(arguments, true, cancel).text())) {
        // The length is given because a plain "\0" literal would convert to an empty view.
        const auto fields = TextScan::split(line, std::string_view("\0", 1));
        if (fields.size() != 4)
            continue;
        if (fields[0].starts_with("refs/heads/")) {
            GitBranch branch;
            // 11 is the length of "refs/heads/", so "refs/heads/fix/a" becomes "fix/a".
            branch.name = fields[0].substr(11);
            branch.isCurrent = fields[1] == "*";
            if (!fields[2].empty())
                branch.upstream = fields[2];
            std::tie(branch.ahead, branch.behind) = GitBranch::parseTrack(fields[3]);
            local.push_back(std::move(branch));
        } else if (fields[0] == "refs/stash") {
            stashed = true;
        } else if (remote && fields[0].starts_with(remotePrefix)) {
            auto name = fields[0].substr(remotePrefix.size());
            // A remote's HEAD entry points at its default branch and is no branch itself.
            if (name != "HEAD")
                remoteNames.push_back(std::move(name));
        }
    }
    if (stashed) {
        const auto left = stashEntries(cancel);
        for (auto& branch : local) {
            if (const auto found = left.find(branch.name); found != left.end())
                branch.leftChanges = found->second.files;
        }
    }
    std::vector<GitBranch> rows = local;
    for (const auto& name : remoteNames) {
        // With remote "origin", the remote branch "feature" gets no row if a local branch is
        // called "feature" or a local "work" has the upstream "origin/feature". remoteNames is
        // filled only when there is a remote, so remote has a value here.
        const bool covered = std::any_of(local.begin(), local.end(), [&](const GitBranch& branch) {
            return branch.name == name || branch.upstream == remote->name + "/" + name;
        });
        if (!covered) {
            GitBranch row;
            row.name = name;
            row.isRemoteOnly = true;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

bool GitRepository::tracksOnlySpaceFiles(const CancelToken& cancel) const
{
    if (files)
        return false;
    for (const auto& path : git({"ls-files", "-z"}, true, cancel).fields()) {
        if (path.empty())
            continue;
        const bool nested = path.find('/') != std::string::npos;
        if (nested && path.starts_with(".github/"))
            continue;
        if (!nested) {
            std::string upper = path;
            std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            if (path.starts_with(".git") || upper.starts_with("README") || upper.starts_with("LICENSE") || path == ".DS_Store")
                continue;
        }
        // With the prefix "api/", "src/main.c" ends the search with false, while whatever lies
        // under "api/" counts as the space's.
        if (!path.starts_with(prefix))
            return false;
        if (!prefix.empty())
            continue;
        // A space at the top has no folder to tell its files apart, so only its own file and
        // folder names pass.
        if (path != "kelvortrevix.json" && !path.starts_with("collections/") && !path.starts_with("environments/"))
            return false;
    }
    return true;
}

bool GitRepository::isValidBranchName(const std::string& name, const CancelToken& cancel) const
{
    if (name.empty() || name.starts_with("-"))
        return false;
    try {
        // Run unchecked, since a non-zero status is the answer "not valid" here and not a failure.
        return git({"check-ref-format", "--branch", name}, false, cancel).status == 0;
    } catch (const KelvorPlatform::CancellationError&) {
        // Cancellation has to reach the caller; it must not read as a refused name.
        throw;
    } catch (const KelvorPlatform::Error&) {
        return false;
    }
}

void GitRepository::createBranch(const std::string& name, const CancelToken& cancel) const
{
    // The name is the value of "-c": git never reads it as an option of its own.
    git({"switch", "-q", "-c", name}, true, cancel);
}

DeletionLosses GitRepository::deletionLosses(const std::string& branch, const CancelToken& cancel) const
{
    DeletionLosses losses;
    const auto left = stashEntries(cancel);
    if (const auto found = left.find(branch); found != left.end())
        losses.leftChanges = found->second.files;
    const std::string reference = "refs/heads/" + branch;
    // Counts commits reachable from this branch alone. What follows "--not" is excluded, so the
    // branch comes before it and the remote and other local branches after it. Of 5 commits, with
    // 3 on a remote branch and 1 more on another local one, 1 is counted. Tags aren't excluded: a
    // commit held only by a tag still counts.
    std::vector<std::string> arguments = {"rev-list", "--count", reference, "--not", "--remotes"};
    for (auto& line : GitText::lines(git({"for-each-ref", "--format=%(refname)", "refs/heads"}, true, cancel).text()))
        if (line != reference)
            arguments.push_back(std::move(line));
    losses.unpublishedCommits = GitText::decimal(GitText::trimmed(git(arguments, true, cancel).text())).value_or(0);
    // Tells whether an upstream is configured, not whether the commits have reached it.
    losses.isPublished = !GitText::trimmed(git({"for-each-ref", "--format=%(upstream)", reference}, true, cancel).text()).empty();
    return losses;
}

void GitRepository::deleteBranch(const std::string& name, const CancelToken& cancel) const
{
    // Read before the deletion, so a failing stash listing throws while the branch still exists.
    // The stash is dropped last: when git refuses the deletion, as for the current branch, the
    // left changes stay.
    const auto left = stashEntries(cancel);
    // A listed name may begin with "-" (a remote's branch taken by a clone).
    git({"branch", "-q", "-D", "--end-of-options", name}, true, cancel);
    if (const auto found = left.find(name); found != left.end())
        dropStash(found->second.hash, cancel);
}

} // namespace TrevixKit
