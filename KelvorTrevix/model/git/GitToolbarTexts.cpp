/*
 * Turns the git state into the words, symbols and help of the sync button and the branch menu.
 * syncLabel is a chain of early returns in which the first state that applies wins: a running
 * operation, a stopped pull, a kept failure, then how the branch stands against its upstream. The
 * functions hold no state, so a label is as current as the values passed in.
 */
#include <KelvorTrevix/model/git/GitToolbarTexts.h>

#include <KelvorTrevix/model/shared/OutsideText.h>
#include <platform/Translate.h>

namespace KelvorTrevix::GitToolbarTexts {

using KelvorPlatform::tr;
using Operation = GitLink::Operation;

// The three pull operations share one word. The switch has no default, which lets a compiler warn
// when a new operation has no word; the empty return below covers a value outside the enumerators.
std::string operationWord(Operation operation)
{
    switch (operation) {
    case Operation::fetch: return tr("Checking…");
    case Operation::pull:
    case Operation::finishPull:
    case Operation::cancelPull: return tr("Pulling…");
    case Operation::push: return tr("Pushing…");
    case Operation::commit: return tr("Committing…");
    case Operation::discard: return tr("Discarding…");
    case Operation::switchBranch: return tr("Switching…");
    case Operation::newBranch: return tr("Creating…");
    case Operation::deleteBranch: return tr("Deleting…");
    }
    return {};
}

// Grouped differently from operationWord: creating and deleting a branch have separate words while
// running but share one when they fail.
std::string failureWord(Operation operation)
{
    switch (operation) {
    case Operation::fetch: return tr("Check Failed");
    case Operation::pull:
    case Operation::finishPull:
    case Operation::cancelPull: return tr("Pull Failed");
    case Operation::push: return tr("Push Failed");
    case Operation::commit: return tr("Commit Failed");
    case Operation::discard: return tr("Discard Failed");
    case Operation::switchBranch: return tr("Switch Failed");
    case Operation::newBranch:
    case Operation::deleteBranch: return tr("Branch Change Failed");
    }
    return {};
}

// The order of the tests is the rule here, and moving one changes what the button shows. A kept
// failure hides "Publish Branch" and the counts, and a running operation hides everything else.
SyncLabel syncLabel(const std::optional<Operation>& operation, const TrevixKit::GitStatus& status, bool hasStoppedPull,
                    std::int64_t codeCommits, const std::optional<Operation>& failed, bool unchecked)
{
    if (operation)
        return {operationWord(*operation), {}, true};
    const auto n = [](std::int64_t value) { return std::to_string(value); };
    if (hasStoppedPull)
        return {tr("Resolve Conflict"), "exclamationmark.triangle"};
    if (failed)
        return {failureWord(*failed), "exclamationmark.triangle"};
    // Tested before the counts, since ahead and behind are measured against an upstream.
    if (!status.upstream)
        return {tr("Publish Branch"), "arrow.up"};
    // Being behind comes before being ahead, so a branch with both offers the pull: behind 1 and
    // ahead 2 reads "Pull 1 · ↑2". Code commits are named only once nothing is behind.
    if (status.behind >= 1 && status.ahead < 1)
        return {tr("Pull %1", {n(status.behind)}), "arrow.down"};
    if (status.behind >= 1)
        return {tr("Pull %1 · ↑%2", {n(status.behind), n(status.ahead)}), "arrow.down"};
    if (status.ahead >= 1 && codeCommits < 1)
        return {tr("Push %1", {n(status.ahead)}), "arrow.up"};
    if (status.ahead >= 1 && codeCommits == 1)
        return {tr("Push %1 · 1 code commit", {n(status.ahead)}), "arrow.up"};
    if (status.ahead >= 1)
        return {tr("Push %1 · %2 code commits", {n(status.ahead), n(codeCommits)}), "arrow.up"};
    // Nothing to pull or push as far as the last good check knew: after a check that failed or
    // was cancelled that is not "up to date". A press checks again.
    if (unchecked)
        return {tr("Not Checked"), "exclamationmark.triangle"};
    return {tr("Up to Date"), "checkmark"};
}

// The failure wins over the failed check, matching syncLabel, where a kept failure comes before
// the branch's standing. Both messages go in through isolated, the server name through shownName.
std::string syncHelp(const std::string& server, const std::optional<std::string>& fetchProblem,
                     const std::optional<std::string>& failure)
{
    if (failure)
        return tr("%1. Press for the details.", {isolated(*failure)});
    if (fetchProblem)
        return tr("Couldn’t check %1: %2", {shownName(server), isolated(*fetchProblem)});
    return tr("Pull and push with %1", {shownName(server)});
}

bool acceptsPresses(const std::optional<Operation>& operation)
{
    return !operation || *operation == Operation::fetch;
}

// Collects the parts that apply and joins them: 2 left changes, 1 behind and 3 ahead give "2
// changes left here · ↓1 · ↑3". A branch level with its upstream and without left changes gives an
// empty text.
std::string branchDetail(const TrevixKit::GitBranch& branch)
{
    std::string detail;
    // Writes the separator before each part except the first, so no part needs to know which ones
    // were present before it.
    const auto add = [&detail](const std::string& part) {
        if (!detail.empty())
            detail += " · ";
        detail += part;
    };
    if (branch.leftChanges == 1)
        add(tr("1 change left here"));
    else if (branch.leftChanges > 1)
        add(tr("%1 changes left here", {std::to_string(branch.leftChanges)}));
    if (branch.upstream) {
        if (branch.behind > 0)
            add("↓" + std::to_string(branch.behind));
        if (branch.ahead > 0)
            add("↑" + std::to_string(branch.ahead));
    } else {
        add(tr("only on this computer"));
    }
    return detail;
}

std::string remoteSection(const std::string& server)
{
    return tr("Only on %1", {shownName(server)});
}

std::string lockedHelp(bool chosenFiles)
{
    if (chosenFiles)
        return tr("This space shows the files you chose from the repository: switch branches in your editor.");
    return tr("This repository has code too: switch branches in your editor.");
}

} // namespace KelvorTrevix::GitToolbarTexts
