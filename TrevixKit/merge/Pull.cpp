/*
 * Carries a pull through stash, merge, commit and putting the stash back, and lets a stopped or
 * interrupted pull be taken up again. pull either ends the work or returns a PullState with open
 * conflicts, which the caller hands back to finishPull, settlePull or cancelPull; recoverPull
 * starts from the journaled state after a pull was cut short. The merge itself lives in git's
 * index and MERGE_HEAD, so the methods ask git whether it is still open instead of trusting the
 * state. completePull is the shared last step and expects the merge to be over. The stash entry is
 * dropped after its changes are back, so until then it remains the copy to recover from.
 */
#include <TrevixKit/git/GitErrors.h>
#include <TrevixKit/git/GitFailure.h>
#include <TrevixKit/git/GitText.h>
#include <TrevixKit/merge/PullEngine.h>

#include <algorithm>

namespace TrevixKit {
namespace {

using KelvorPlatform::CancelToken;

// Returns a reference into the state, or to one shared empty map, so the state must outlive the
// use of the result.
const PathMap& renamesOf(const PullState& state)
{
    static const PathMap none;
    return state.renames ? *state.renames : none;
}

// Undoes a pull that failed after its stash step and throws: the failure, or PullChangesKept
// when the stashed changes could not be put back. Runs under a token of its own so that a
// cancelled pull is still undone to its end.
[[noreturn]] void undoPull(const GitRepository& repository, const std::optional<std::string>& stash,
                           const std::exception_ptr& error, const PathMap& renames)
{
    const CancelToken fresh;
    const PullEngine engine(repository, fresh);
    try {
        // The failure may have come before the merge began, for instance from the journal, and git
        // refuses to abort a merge that is not open.
        if (engine.mergeOpen())
            engine.git({"merge", "--abort"}, true);
    } catch (...) {
        // With the abort failed the tree may still be half merged, so the stash is not applied on
        // top; its id goes out with both messages instead.
        if (stash)
            throw PullChangesKept(*stash, describe(error) + "\n" + describe(std::current_exception()));
        std::rethrow_exception(error);
    }
    if (!stash)
        std::rethrow_exception(error);
    StashReapply reapply;
    try {
        // Filled by the call and then let go: this function ends in an exception, which has no
        // place for the list.
        std::vector<std::string> keptBoth;
        reapply = engine.reapplyStash(*stash, keptBoth, renames);
    } catch (...) {
        throw PullChangesKept(*stash, describe(error) + "\n" + describe(std::current_exception()));
    }
    // Conflicts leave the stash entry in place, since the tree does not hold the changes in full.
    if (!reapply.conflicts.empty())
        throw PullChangesKept(*stash, describe(error));
    // The changes are back in the tree by now, so a stash entry that cannot be dropped must not
    // hide the failure that caused the undo.
    try {
        repository.dropStash(*stash, fresh);
    } catch (const KelvorPlatform::Error&) {
    }
    std::rethrow_exception(error);
}

// What is left of a stopped pull once its merge is over: the changes still in their stash, the
// conflicts of putting them back.
PullState reapplyStopped(const PullState& state, std::vector<PullConflict> conflicts)
{
    // The fields not copied keep their defaults; in particular no outside paths and no expected
    // stash top are carried over from the ended merge.
    PullState stopped;
    stopped.stash = state.stash;
    stopped.before = state.before;
    stopped.conflicts = std::move(conflicts);
    stopped.renames = state.renames;
    return stopped;
}

} // namespace

// Takes the state by value because it may become the stopped outcome. Expects HEAD to be at the
// pulled result already, by commit or fast-forward.
PullOutcome PullEngine::completePull(PullState state, std::int64_t commits, const std::vector<std::string>& authors,
                                     std::vector<std::string> keptBoth) const
{
    if (!state.stash)
        return PullOutcome::pulled({commits, distinctAuthors(authors), {}, std::move(keptBoth)});
    auto reapply = reapplyStash(*state.stash, keptBoth, renamesOf(state));
    if (!reapply.conflicts.empty()) {
        state.conflicts = std::move(reapply.conflicts);
        state.outside.clear();   // the merge is committed: nothing waits in git's index
        return PullOutcome::stopped(std::move(state));
    }
    // Reached only when the reapply neither threw nor left conflicts. Dropping earlier would lose
    // the local changes if putting them back failed.
    m_repository.dropStash(*state.stash, m_cancel);
    return PullOutcome::pulled({commits, distinctAuthors(authors), std::move(reapply.kept), std::move(keptBoth)});
}

// A failure between the stash and the merge commit is undone by undoPull. A failure after it is
// not, because HEAD has moved; PullChangesKept then names the stash that still holds the local
// changes.
PullOutcome GitRepository::pull(const std::string& upstream, const std::map<std::string, std::string>& renames,
                                const PullJournal& journal, const CancelToken& cancel) const
{
    const PullEngine engine(*this, cancel);
    if (engine.mergeOpen())
        throw MergeInProgress();
    // Counts commits that upstream has and HEAD lacks. A branch two commits ahead with nothing new
    // upstream gives 0 and returns here, before anything is stashed or journaled.
    if (GitText::trimmed(engine.git({"rev-list", "--count", "HEAD.." + upstream}, true).text()) == "0")
        return PullOutcome::upToDate();
    // Read before the merge can move HEAD: recoverPull compares it with the later HEAD to learn
    // whether the pull got through.
    const auto before = GitText::trimmed(engine.git({"rev-parse", "HEAD"}, true).text());
    // One line per commit, so the line count doubles as the commit count: three commits by two
    // people give 3 here and two names after distinctAuthors.
    const auto authors = GitText::lines(engine.git({"log", "--format=%an", "HEAD.." + upstream}, true).text());
    const auto commits = static_cast<std::int64_t>(authors.size());
    PullState state;
    state.before = before;
    if (!renames.empty())
        state.renames = renames;
    // Journaled before the push too, with the stash top it expects: a pull cut short between the
    // push and the journal below is still recognised by its own stash.
    const auto stash = stashChanges(cancel, [&](const std::string& top) {
        if (!journal)
            return;
        // The expected top is set on a copy, so the journal written after the push carries the
        // stash itself and no stashTop.
        PullState pending = state;
        pending.stashTop = top;
        journal(pending);
    });
    state.stash = stash;
    std::vector<std::string> keptBoth;
    try {
        // Inside the try on purpose: if the journal cannot be written, undoPull puts the stashed
        // changes back.
        if (journal)
            journal(state);
        // A fast-forward moves HEAD and leaves no merge open, while a true merge halts before its
        // commit so the files can be checked. Conflicts give a non-zero status, hence no check by
        // the git call. The end-of-options mark keeps an upstream that begins with a dash from
        // being read as an option.
        const auto merge = engine.git({"merge", "--ff", "--no-commit", "--no-edit", "--end-of-options", upstream}, false);
        const bool open = engine.mergeOpen();
        // Status 0 with no open merge means a fast-forward, and the whole block is skipped.
        if (merge.status != 0 || open) {
            const auto unmerged = engine.unmergedEntries();
            state.outside = engine.unmergedOutside();
            // A non-zero status without unmerged paths is not a conflict but a merge git could not
            // carry out, so it goes to the undo below.
            if (merge.status != 0 && unmerged.empty() && state.outside.empty())
                throw GitFailure({"merge", upstream}, merge.status, merge.errors + merge.text());
            for (const auto& unit : engine.pairMovedItems(engine.mergeUnits(unmerged))) {
                if (unit.isAddedOnBothSides()) {
                    // Two different requests were added at one path. keepBothRequests has already
                    // written mine under a new name when their version takes the original path;
                    // the reverse order would leave mine nowhere in the tree if the copy failed.
                    if (auto copy = engine.keepBothRequests(unit.path, *unit.mine, *unit.theirs)) {
                        engine.writeFile(unit.path, *unit.theirs);
                        // Adding the original path also clears its unmerged stages, without which
                        // the commit below would be refused.
                        engine.git({"add", "--", prefixed(unit.path), prefixed(*copy)}, true);
                        keptBoth.push_back(std::move(*copy));
                        continue;
                    }
                }
                std::optional<FieldMerge> merged;
                auto conflict = engine.conflictOfUnit(unit, merged);
                // A field merge without open fields settles the unit on the spot. Staging all its
                // paths, old names included, removes their unmerged entries too.
                if (merged && merged->conflicts.empty()) {
                    engine.writeMerged(merged->data, conflict);
                    engine.stage(conflict.paths());
                } else {
                    state.conflicts.push_back(std::move(conflict));
                }
            }
            // Runs after the loop because it skips paths already listed as conflicts, and before
            // the commit because it may add more of them. It also covers a merge that git reported
            // as clean.
            engine.checkCleanMerges(state);
            // The merge stays open and the stash untouched; units settled above are already staged
            // and do not appear in the state.
            if (!state.conflicts.empty() || !state.outside.empty())
                return PullOutcome::stopped(std::move(state));
            // Git's prepared message may list the conflicts in comment lines; strip removes them,
            // since no editor opens to do it.
            engine.git({"commit", "-q", "--no-edit", "--cleanup=strip"}, true);
        }
    } catch (...) {
        // Does not return. It gets the renames argument and not the state, which may have been
        // moved from.
        undoPull(*this, stash, std::current_exception(), renames);
    }
    try {
        return engine.completePull(std::move(state), commits, authors, std::move(keptBoth));
    } catch (...) {
        // Uses the local stash because state has been moved into completePull.
        if (stash)
            throw PullChangesKept(*stash, describe(std::current_exception()));
        throw;
    }
}

// Answers are looked up by the conflict's path. Unanswered conflicts stay in the returned state,
// so this can be called again with the rest.
PullOutcome GitRepository::finishPull(const PullState& state, const std::map<std::string, PullResolution>& resolutions,
                                      const CancelToken& cancel) const
{
    const PullEngine engine(*this, cancel);
    PullState left = state;
    left.conflicts.clear();
    for (const auto& conflict : state.conflicts) {
        const auto answer = resolutions.find(conflict.path);
        if (answer == resolutions.end()) {
            left.conflicts.push_back(conflict);
            continue;
        }
        // None means the chosen version has no such file: taking theirs where they deleted it
        // makes writeMerged remove the file.
        std::optional<std::string> bytes;
        switch (answer->second.kind) {
        case PullResolution::Kind::mine:
            bytes = conflict.mine;
            break;
        case PullResolution::Kind::theirs:
            bytes = conflict.theirs;
            break;
        case PullResolution::Kind::fields: {
            const auto merge = conflict.fieldMerge(answer->second.choices);
            // Only a merge with every conflicting field answered is written.
            if (!merge || merge->hasUnanswered(answer->second.choices)) {
                left.conflicts.push_back(conflict);
                // Continues the loop over conflicts, not the switch, so nothing is written for
                // this one.
                continue;
            }
            bytes = merge->data;
            break;
        }
        }
        engine.writeMerged(bytes, conflict);
        // A conflict met while putting the stash back has no unmerged index entry, so it is
        // written and left unstaged, as the local change it was.
        if (conflict.stage == PullConflict::Stage::merge)
            engine.stage(conflict.paths());
    }
    // The merge was not started by pull but found by mergeState, so its files are written and
    // staged and the commit is left undone.
    if (state.byEditor == true) {
        if (!left.conflicts.empty())
            return PullOutcome::stopped(std::move(left));
        return PullOutcome::pulled({});
    }
    if (engine.mergeOpen()) {
        // Asked of git afresh, since files outside the space may have been resolved there since
        // the pull stopped.
        auto outside = engine.unmergedOutside();
        if (!left.conflicts.empty() || !outside.empty()) {
            left.outside = std::move(outside);
            return PullOutcome::stopped(std::move(left));
        }
        engine.git({"commit", "-q", "--no-edit", "--cleanup=strip"}, true);
        // The state does not hold the commit count or the authors, so they are reported as 0 and
        // empty.
        return engine.completePull(std::move(left), 0, {}, {});
    }
    if (!left.conflicts.empty() || !state.outside.empty())
        return PullOutcome::stopped(std::move(left));
    // No merge is open here, so the stash is dropped without being reapplied; settlePull is the
    // route that puts it back first.
    if (state.stash)
        dropStash(*state.stash, cancel);
    // switchedTo names a second stash entry, looked up first because it may be gone. If restoring
    // it does not end as pulled, that outcome replaces this one.
    if (state.switchedTo && stashEntries(cancel).contains(*state.switchedTo)) {
        auto outcome = restoreLeftChanges(*state.switchedTo, cancel);
        if (outcome.kind != PullOutcome::Kind::pulled)
            return outcome;
    }
    return PullOutcome::pulled({});
}

// Takes the merge as already over and does not look for an open one. What remains is putting the
// stash back, so the old conflicts and outside paths are cleared.
PullOutcome GitRepository::settlePull(const PullState& state, const CancelToken& cancel) const
{
    PullState settled = state;
    settled.conflicts.clear();
    settled.outside.clear();
    return PullEngine(*this, cancel).completePull(std::move(settled), 0, {}, {});
}

// None means nothing is left to resolve. A returned state holds the conflicts of putting the stash
// back, with the stash entry still there.
std::optional<PullState> GitRepository::cancelPull(const PullState& state, const CancelToken& cancel) const
{
    if (!state.needsMergeCommit() || state.byEditor == true)
        return std::nullopt;
    const PullEngine engine(*this, cancel);
    // Comes before the reapply so that the local changes land on the tree they were taken from.
    engine.git({"merge", "--abort"}, true);
    if (!state.stash)
        return std::nullopt;
    std::vector<std::string> keptBoth;
    auto reapply = engine.reapplyStash(*state.stash, keptBoth, renamesOf(state));
    if (!reapply.conflicts.empty())
        return reapplyStopped(state, std::move(reapply.conflicts));
    dropStash(*state.stash, cancel);
    return std::nullopt;
}

// Describes an open merge from git's index alone and writes nothing. It gives none when the
// unmerged paths all lie outside the space.
std::optional<PullState> GitRepository::mergeState(const CancelToken& cancel) const
{
    const PullEngine engine(*this, cancel);
    if (!engine.mergeOpen())
        return std::nullopt;
    const auto unmerged = engine.unmergedEntries();
    if (unmerged.empty())
        return std::nullopt;
    PullState state;
    state.before = GitText::trimmed(engine.git({"rev-parse", "HEAD"}, true).text());
    for (const auto& unit : engine.pairMovedItems(engine.mergeUnits(unmerged))) {
        // The result is not used: even a unit that would merge without open fields is listed as a
        // conflict.
        std::optional<FieldMerge> merge;
        state.conflicts.push_back(engine.conflictOfUnit(unit, merge));
    }
    // Keeps finishPull from committing this merge and cancelPull from aborting it.
    state.byEditor = true;
    return state;
}

// Works from what git shows: an open merge is aborted, a HEAD that differs from the journaled one
// means the pull got through, and a stash still listed is put back.
PullOutcome GitRepository::recoverPull(const PullState& state, const CancelToken& cancel) const
{
    const PullEngine engine(*this, cancel);
    if (engine.mergeOpen())
        engine.git({"merge", "--abort"}, true);
    const auto head = GitText::trimmed(engine.git({"rev-parse", "HEAD"}, true).text());
    const bool moved = head != state.before;
    PullReport report;
    if (moved) {
        // The commits the pull brought: with a merge commit on top of `before`, those of its other side.
        std::string range = state.before + "..HEAD";
        const auto first = engine.git({"rev-parse", "-q", "--verify", "HEAD^1"}, false);
        // With before at A and upstream commits B and C, merge commit M has parents A and C.
        // A..HEAD would count B, C and M as 3, while A..HEAD^2 gives the 2 that pull counted.
        // Without a second parent the plain range stands.
        if (engine.git({"rev-parse", "-q", "--verify", "HEAD^2"}, false).status == 0 &&
            GitText::trimmed(first.text()) == state.before)
            range = state.before + "..HEAD^2";
        const auto authors = GitText::lines(engine.git({"log", "--format=%an", range}, true).text());
        report.commits = static_cast<std::int64_t>(authors.size());
        report.authors = distinctAuthors(authors);
    }
    // A pull that died after dropping its stash has nothing left to put back.
    std::vector<std::string> listed;
    std::string topSubject;
    // The newest entry comes first, so the first line gives both the top hash and the subject that
    // is compared with the pull's message.
    for (const auto& line : GitText::lines(engine.git({"stash", "list", "--format=%H%x1f%s"}, true).text())) {
        const auto separator = line.find('\x1f');
        if (listed.empty() && separator != std::string::npos)
            topSubject = line.substr(separator + 1);
        listed.push_back(line.substr(0, separator));
    }
    PullState recovered = state;
    recovered.stashTop.reset();
    // Cut short before it journaled its stash: a new top entry with the pull's message is its own.
    if (!state.stash && state.stashTop && !listed.empty() && listed.front() != *state.stashTop &&
        std::string_view(topSubject).ends_with(pullStashMessage))
        recovered.stash = listed.front();
    if (recovered.stash && std::find(listed.begin(), listed.end(), *recovered.stash) != listed.end()) {
        std::vector<std::string> keptBoth;
        StashReapply reapply;
        try {
            reapply = engine.reapplyStash(*recovered.stash, keptBoth, renamesOf(recovered));
        } catch (const KelvorPlatform::CancellationError&) {
            throw;   // the journal stays: the next start tries again
        } catch (...) {
            // The stash is still in git, so the error carries its id for the caller.
            throw PullChangesKept(*recovered.stash, describe(std::current_exception()));
        }
        if (!reapply.conflicts.empty())
            return PullOutcome::stopped(reapplyStopped(recovered, std::move(reapply.conflicts)));
        dropStash(*recovered.stash, cancel);
        report.kept = std::move(reapply.kept);
        report.keptBoth = std::move(keptBoth);
    }
    // An unmoved HEAD is reported as up to date even when a stash was put back, since no commits
    // came in.
    return moved ? PullOutcome::pulled(std::move(report)) : PullOutcome::upToDate();
}

} // namespace TrevixKit
