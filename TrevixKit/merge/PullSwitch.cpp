#include <TrevixKit/git/GitBranch.h>
#include <TrevixKit/git/GitErrors.h>
#include <TrevixKit/git/GitFailure.h>
#include <TrevixKit/git/GitText.h>
#include <TrevixKit/merge/PullEngine.h>

namespace TrevixKit {

using KelvorPlatform::CancelToken;

namespace {

// The stopped state of changes put back onto a branch: they wait in their stash.
PullOutcome stoppedOn(const PullEngine& engine, const std::string& stash, const std::string& branch,
                      std::vector<PullConflict> conflicts)
{
    PullState state;
    state.stash = stash;
    state.before = GitText::trimmed(engine.git({"rev-parse", "HEAD"}, true).text());
    state.conflicts = std::move(conflicts);
    state.switchedTo = branch;
    return PullOutcome::stopped(std::move(state));
}

} // namespace

PullOutcome GitRepository::restoreLeftChanges(const std::string& branch, const CancelToken& cancel) const
{
    const auto left = stashEntries(cancel);
    const auto entry = left.find(branch);
    if (entry == left.end())
        return PullOutcome::upToDate();
    const PullEngine engine(*this, cancel);
    std::vector<std::string> keptBoth;
    auto reapply = engine.reapplyStash(entry->second.hash, keptBoth, {});
    if (!reapply.conflicts.empty())
        return stoppedOn(engine, entry->second.hash, branch, std::move(reapply.conflicts));
    dropStash(entry->second.hash, cancel);
    return PullOutcome::pulled({0, {}, std::move(reapply.kept), std::move(keptBoth)});
}

PullOutcome GitRepository::switchBranch(const std::string& target, const std::optional<Remote>& remote, SwitchMode mode,
                                        const CancelToken& cancel) const
{
    const PullEngine engine(*this, cancel);
    const auto current = status(cancel);
    const bool changed = !current.changes.empty();
    std::vector<std::string> arguments = remote
        ? std::vector<std::string>{"switch", "-q", "-c", target, "--track", remote->name + "/" + target}
        : std::vector<std::string>{"switch", "-q", target};

    if (changed && mode == SwitchMode::leave) {
        if (!current.branch)
            throw NotOnABranch();
        engine.git(engine.withPathspecs({"stash", "push", "--include-untracked", "-q", "-m", std::string(leftOnMessage) + *current.branch}), true);
    }
    auto run = engine.git(arguments, false);
    std::optional<std::string> backup;
    if (run.status != 0 && changed && mode == SwitchMode::bring &&
        GitFailure::classify(run.errors) == GitFailure::Reason::localChanges) {
        backup = stashChanges(cancel);
        run = engine.git(arguments, false);
    }

    if (run.status != 0) {
        const GitFailure failure(arguments, run.status, run.errors + run.text());
        std::optional<std::string> putAside;
        if (changed && mode == SwitchMode::leave) {
            const auto left = stashEntries(cancel);
            if (auto entry = left.find(*current.branch); entry != left.end())
                putAside = entry->second.hash;
        } else {
            putAside = backup;
        }
        if (putAside && engine.git({"stash", "apply", "-q", *putAside}, false).status == 0)
            dropStash(*putAside, cancel);
        throw failure;
    }

    if (backup) {
        std::vector<std::string> keptBoth;
        auto reapply = engine.reapplyStash(*backup, keptBoth, {});
        if (!reapply.conflicts.empty())
            return stoppedOn(engine, *backup, target, std::move(reapply.conflicts));
        dropStash(*backup, cancel);
    }
    return restoreLeftChanges(target, cancel);
}

} // namespace TrevixKit
