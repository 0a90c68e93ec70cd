#pragma once
// What the git group of the toolbar and its branch menu say for the git model's state.
#include <KelvorTrevix/model/app/AppModelLinks.h>
#include <TrevixKit/git/GitBranch.h>
#include <TrevixKit/git/GitStatus.h>

#include <cstdint>
#include <optional>
#include <string>

namespace KelvorTrevix::GitToolbarTexts {

struct SyncLabel {
    std::string title;
    std::string symbol;   // none while an operation runs (a spinner shows instead)
    bool busy = false;
    bool operator==(const SyncLabel&) const = default;
};

// The word a running operation shows: "Checking…", "Pulling…", …
std::string operationWord(GitLink::Operation operation);
// The words of a failed operation: "Pull Failed", "Push Failed", …
std::string failureWord(GitLink::Operation operation);
// The sync button's label: the running operation, else what pressing it does (a failure kept
// until an operation succeeds shows what failed: a press shows why). `unchecked`: the last
// check of the server failed or was cancelled, so nothing is known to be up to date.
SyncLabel syncLabel(const std::optional<GitLink::Operation>& operation, const TrevixKit::GitStatus& status, bool hasStoppedPull,
                    std::int64_t codeCommits, const std::optional<GitLink::Operation>& failed, bool unchecked = false);
// The sync button's help: the kept failure's title, else the last failed check, else what it does.
std::string syncHelp(const std::string& server, const std::optional<std::string>& fetchProblem,
                     const std::optional<std::string>& failure = std::nullopt);
// Whether the sync button and branch menu take presses: not while anything but a check runs.
bool acceptsPresses(const std::optional<GitLink::Operation>& operation);
// The second text of a local branch row; empty when it has none.
std::string branchDetail(const TrevixKit::GitBranch& branch);
std::string remoteSection(const std::string& server);
// The help of the branch name shown in place of the branch menu, when branches can't be switched
// here: a space of files chosen from a repository says so (the repository may hold nothing
// else); otherwise the repository holds code besides the space.
std::string lockedHelp(bool chosenFiles);

} // namespace KelvorTrevix::GitToolbarTexts
