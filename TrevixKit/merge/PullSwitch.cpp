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
    // git reads a lone "-" as the branch before, whatever ends the options: its own name check
    // refuses it, before anything is put aside.
    if (!remote && target == "-")
        engine.git({"check-ref-format", "--branch", target}, true);
    const auto current = status(cancel);
    const bool changed = !current.changes.empty();
    // Names come from the repository and its remote and may begin with "-": they reach git as
    // names, never as an option that makes some other branch. A name after "-c" is that
    // option's value.
    std::vector<std::string> arguments = remote
        ? std::vector<std::string>{"switch", "-q", "-c", target, "--track", "--end-of-options", remote->name + "/" + target}
        : std::vector<std::string>{"switch", "-q", "--end-of-options", target};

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
        try {
            run = engine.git(arguments, false);
        } catch (...) {
            if (backup)
                throw PullChangesKept(*backup, describe(std::current_exception()));
            throw;
        }
    }

    if (run.status != 0) {
        const GitFailure failure(arguments, run.status, run.errors + run.text());
        if (changed && mode == SwitchMode::leave) {
            // When they don't apply, they stay listed as left on the current branch.
            const auto left = stashEntries(cancel);
            const auto entry = left.find(*current.branch);
            if (entry != left.end() && engine.git({"stash", "apply", "-q", entry->second.hash}, false).status == 0)
                dropStash(entry->second.hash, cancel);
            throw failure;
        }
        if (backup) {
            // The pull's stash is listed nowhere in the application: changes that don't go back
            // are named as kept there.
            const std::vector<std::string> apply{"stash", "apply", "-q", *backup};
            const auto applied = engine.git(apply, false);
            if (applied.status != 0) {
                throw PullChangesKept(*backup, failure.description() + "\n" +
                                                   GitFailure(apply, applied.status, applied.errors + applied.text()).description());
            }
            dropStash(*backup, cancel);
        }
        throw failure;
    }

    if (backup) {
        std::vector<std::string> keptBoth;
        try {
            auto reapply = engine.reapplyStash(*backup, keptBoth, {});
            if (!reapply.conflicts.empty())
                return stoppedOn(engine, *backup, target, std::move(reapply.conflicts));
        } catch (...) {
            throw PullChangesKept(*backup, describe(std::current_exception()));
        }
        dropStash(*backup, cancel);
    }
    return restoreLeftChanges(target, cancel);
}

} // namespace TrevixKit
