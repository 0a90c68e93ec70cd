/*
 * Runs pulls and branch switches for the git model, and carries a stopped pull until it is
 * finished, cancelled or settled. `savedPull` holds the stopped state, and storePull mirrors it to
 * a file; while the engine pulls, that file is marked in progress, so a pull cut short can be told
 * from a stopped one at the next start. User actions copy the state and start a coroutine through
 * `perform`, and many outcomes end in reportPull, which clears the saved pull or stores it and
 * opens the conflicts tab. The user's choices wait in `keepMine` and `fieldChoices`, keyed by
 * conflict path. A merge begun in an editor shares this state with `byEditor` set, but its commit
 * is left to the editor.
 */
#include <KelvorTrevix/model/git/GitModel.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/KeptEdits.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/git/GitErrors.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <json/JSONValue.h>
#include <platform/Files.h>
#include <platform/Translate.h>

namespace KelvorTrevix {

using namespace KelvorPlatform;
using TrevixKit::GitRepository;
using TrevixKit::GitStatus;
using TrevixKit::PullConflict;
using TrevixKit::PullOutcome;
using TrevixKit::PullState;
namespace fs = std::filesystem;

namespace {

// A saved pull names the user's files and stash: 0600 in a 0700 folder. A failed write leaves
// the previous file; the model's state is set in any case.
void writePullFile(const fs::path& file, std::string_view bytes)
{
    try {
        createPrivateFolder(file.parent_path());
        writeFileAtomically(file, bytes, 0600);
        makePrivate(file);
    } catch (const std::exception&) {
    }
}

// The error-code form of remove doesn't throw, and a missing file is no error to it, so storePull
// may call this when nothing was saved.
void removePullFile(const fs::path& file)
{
    std::error_code ignored;
    fs::remove(file, ignored);
}

// Flattens the paths of the conflicts in stored order. checkPull compares two of these lists, so
// the same conflicts in another order count as changed.
std::vector<std::string> conflictPaths(const PullState& state)
{
    std::vector<std::string> paths;
    for (const auto& conflict : state.conflicts) {
        for (auto& path : conflict.paths())
            paths.push_back(std::move(path));
    }
    return paths;
}

// The file names of the conflicts, extensions kept, as one list; each with its marks and isolated.
std::string conflictNames(const PullState& state)
{
    // One name for each conflict, from its `path` alone, though paths() may list more for it.
    std::vector<std::string> names;
    for (const auto& conflict : state.conflicts)
        names.push_back(shownName(TrevixKit::SpaceLayout::lastComponent(conflict.path)));
    return joinedList(names);
}

// Empty text is blank too: the search then finds nothing and gives npos. Only these six ASCII
// characters count as space, so a no-break space is text.
bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

} // namespace

// ---- The saved pull --------------------------------------------------------------------------

fs::path GitModel::pullFile() const
{
    // The store's own path goes first, then pull.json in the space's data folder. With neither
    // there is an empty path, which callers take as nothing to read or write.
    if (m_app && m_app->files.get())
        return m_app->files.get()->pullFile();
    return space.get() ? space.get()->dataFolder() / "pull.json" : fs::path();
}

bool GitModel::hasPull() const
{
    return savedPull->has_value();
}

// An unset `byEditor` counts as false, here and in the other checks of it.
bool GitModel::pullIsByEditor() const
{
    return savedPull.get() && savedPull.get()->byEditor.value_or(false);
}

// Sets memory and file together. The state is taken by value, so passing `savedPull`'s own value
// is fine: performPull does this to write the file again without the in-progress mark, or to
// remove it when no pull is saved.
void GitModel::storePull(std::optional<PullState> state)
{
    savedPull.set(state);
    const auto file = pullFile();
    // Without a file the pull lives in memory only.
    if (file.empty())
        return;
    if (state)
        writePullFile(file, state->encode());
    else
        removePullFile(file);
}

// The method shown for a conflicted request that the open collections can't name, as rowFor asks
// for it. The path may be any of a conflict's paths, not just its main one.
std::optional<std::string> GitModel::methodInPull(const std::string& path) const
{
    if (!savedPull.get())
        return std::nullopt;
    for (const auto& conflict : savedPull.get()->conflicts) {
        const auto paths = conflict.paths();
        if (std::ranges::find(paths, path) == paths.end())
            continue;
        // Mine is tried before theirs: with GET in mine and POST in theirs the answer is GET. A
        // side that is absent, doesn't parse or isn't a plain request gives way to the other.
        for (const auto* side : {&conflict.mine, &conflict.theirs}) {
            if (!*side)
                continue;
            try {
                const auto item = TrevixKit::SpaceLayout::itemFromJSON(**side);
                if (item.request && !item.isConnection() && !item.isFolder())
                    return item.request->method;
            } catch (const std::exception&) {
            }
        }
        // The first conflict holding the path decides; later ones are not searched.
        return std::nullopt;
    }
    return std::nullopt;
}

// Gives back only a pull that was cut short, for the caller to recover. A stopped pull goes into
// `savedPull` instead and the result is none, so none doesn't mean that no pull is saved.
std::optional<PullState> GitModel::readSavedPull()
{
    const auto file = pullFile();
    if (file.empty())
        return std::nullopt;
    std::string bytes;
    try {
        // A missing, unreadable or too large file counts as no saved pull.
        bytes = readFile(file, TrevixKit::WorkspaceFiles::maxFileBytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    auto state = PullState::decode(bytes);
    if (!state)
        return std::nullopt;
    if (PullState::isInProgress(bytes))
        return state;
    // Set directly and not through storePull, since the file already holds this state.
    savedPull.set(std::move(state));
    return std::nullopt;
}

Task<void> GitModel::restoreAfterRecovery()
{
    // Holds the model while the coroutine is suspended; the other coroutines here begin the same
    // way.
    auto self = shared_from_this();
    if (!m_app)
        co_return;
    const auto editingNow = [this] {
        std::set<std::string> editing = m_app->dirtyCollections.get();
        editing.insert(m_app->dirtyEnvironments->begin(), m_app->dirtyEnvironments->end());
        return editing;
    };
    // Collected before and after the reread, because the user can go on editing during the wait.
    // With A dirty before and B dirty after, restoreKeptEdits is given both.
    std::set<std::string> editing = editingNow();
    // `m_app` is tested again after the wait: editingNow and the restore below both dereference
    // it.
    if (!co_await m_app->rereadWholeTakenIn() || !m_app)
        co_return;   // the model or its space went meanwhile: the journal waits for the next start
    editing.merge(editingNow());
    co_await restoreKeptEdits(*m_app, std::move(editing));
}

Task<void> GitModel::performRecoverPull(GitRepository repo, PullState state)
{
    auto self = shared_from_this();
    std::optional<PullOutcome> outcome;
    // The error is held and not handled on the spot, because a catch block can't co_await: the
    // kept edits are restored first, then the error goes on to the caller.
    std::exception_ptr failed;
    try {
        outcome = co_await git([repo, state](const CancelToken& cancel) { return repo.recoverPull(state, cancel); });
    } catch (const TrevixKit::PullChangesKept&) {
        // Named in the report as kept in git's stash: not tried again at every start.
        storePull(std::nullopt);
        failed = std::current_exception();
    } catch (const CancellationError&) {
        throw;   // the program is ending: the journals wait for the next start
    } catch (...) {
        // The pull stays journaled for the next start to try again; the edits are the user's
        // latest either way, and left waiting they would go over later ones.
        failed = std::current_exception();
    }
    if (!failed) {
        // Clears the state without the "Nothing new" notice that reportPull would show, as the
        // user asked for no pull here.
        if (outcome->kind == PullOutcome::Kind::upToDate)
            storePull(std::nullopt);
        else
            reportPull(*outcome);
    }
    co_await restoreAfterRecovery();
    if (failed)
        std::rethrow_exception(failed);
}

// ---- The read's pull checks ----------------------------------------------------------------

Task<void> GitModel::checkPull(GitStatus read, GitRepository repo, std::int64_t g)
{
    auto self = shared_from_this();
    // Drops a saved pull with nothing left to do: git is not merging, no merge commit is due and
    // no conflict is at the reapply stage. This runs before the operation check below, so it
    // happens even while an operation is under way.
    if (savedPull.get() && !read.isMerging && !savedPull.get()->needsMergeCommit()
        && std::ranges::none_of(savedPull.get()->conflicts,
                                [](const PullConflict& conflict) { return conflict.stage == PullConflict::Stage::reapply; }))
        storePull(std::nullopt);
    if (operation.get())
        co_return;
    // A pull that isn't the editor's is not compared with git's open merge. Past this point
    // `savedPull` is empty or an editor's merge.
    if (savedPull.get() && !savedPull.get()->byEditor.value_or(false))
        co_return;
    std::optional<PullState> open;
    if (read.isMerging) {
        try {
            open = co_await git([repo](const CancelToken& cancel) { return repo.mergeState(cancel); });
        } catch (const CancellationError&) {
            // Must not fall into the handler below: a cancelled read would look like a closed
            // merge, and the saved one would be cleared with the user's choices.
            throw;
        } catch (const std::exception&) {
            // Unreadable counts as no open merge.
            open.reset();
        }
    }
    // A newer read or an operation may have started during the wait; this answer is then out of
    // date and is dropped.
    if (generation.get() != g || operation.get())
        co_return;
    if (!savedPull.get()) {
        if (open)
            takeEditorMerge(std::move(open));
        co_return;
    }
    // Taken again only when the merge is gone or its paths differ. With a and b saved and only a
    // still open, the state is replaced; with both still open it is left as it is.
    if (!open || conflictPaths(*open) != conflictPaths(*savedPull.get()))
        takeEditorMerge(std::move(open));
}

// Stores an editor's merge, or with no state ends it: the choices are cleared and the conflicts
// tab closed.
void GitModel::takeEditorMerge(std::optional<PullState> state)
{
    // Read before storePull overwrites it; it tells a merge first seen now from an update to a
    // known one.
    const bool had = savedPull->has_value();
    storePull(state);
    if (!state) {
        keepMine.set({});
        fieldChoices.set({});
        if (m_app)
            m_app->closeTab(std::string(Tab::conflicts().id()), true);
        return;
    }
    std::set<std::string> paths;
    for (const auto& conflict : state->conflicts)
        paths.insert(conflict.path);
    // A choice whose path is no longer in conflict is dropped and the others stay, so resolving
    // one file in the editor doesn't undo choices made here for the rest.
    const auto unknown = [&](const auto& entry) { return !paths.contains(entry.first); };
    // Looked for first, so that the map is modified only when an entry really goes.
    if (std::ranges::any_of(keepMine.get(), unknown))
        keepMine.modify([&](auto& map) { std::erase_if(map, unknown); });
    if (std::ranges::any_of(fieldChoices.get(), unknown))
        fieldChoices.modify([&](auto& map) { std::erase_if(map, unknown); });
    // The tab is opened and the notice shown only when the merge is first seen; later updates
    // don't pull the user away from other work.
    if (had || !m_app)
        return;
    m_app->sidebarSection.set(SidebarSection::changes);
    m_app->openTab(Tab::conflicts());
    showNotice(tr("A merge in your editor stopped on %1. Choose which version to keep here, then commit the merge in your editor.",
                  {conflictNames(*state)}));
}

// Handles a pull that still needs its merge commit although git is no longer merging: the merge
// was committed or aborted elsewhere, and performSettlePull finds out which.
void GitModel::settleStalePull()
{
    if (!savedPull.get() || !savedPull.get()->needsMergeCommit() || savedPull.get()->byEditor.value_or(false)
        || status->isMerging || operation.get())
        return;
    // Copied, since the coroutine works on the state as it was when the operation was started.
    const PullState state = *savedPull.get();
    start(perform(Operation::finishPull, true, [self = shared_from_this(), state](GitRepository repo) {
        return self->performSettlePull(std::move(repo), state);
    }));
}

// ---- Pull and its report -------------------------------------------------------------------

Task<bool> GitModel::performPull(GitRepository repo)
{
    // The result is false with no remote or when the pull stops on conflicts. It is true when the
    // pull is done, when nothing is new and when the branch has no upstream yet.
    auto self = shared_from_this();
    // Cleared at the start, so a pull that fails or stops leaves no resolved items from an earlier
    // one.
    resolvedInLastPull.set({});
    const auto chosen = co_await chooseRemote(repo);
    if (!chosen) {
        setProblem(GitProblem {UUID::random(), GitProblem::Kind::other, {}, {}, tr("No server for this repository"),
                               tr("This repository has no remote, so there’s nothing to pull from."), {}, false});
        co_return false;
    }
    remote.set(chosen);
    co_await fetchRun(repo, chosen->name, false);
    lastFetch.set(m_executor.now());
    // Read after the fetch, so that the upstream and the changed files are those the pull will
    // meet.
    const auto fresh = co_await freshStatus(repo);
    if (!fresh.upstream) {
        showNotice(tr("%1 isn’t on %2 yet. Push publishes it.", {shownName(branchName()), shownName(chosen->host())}));
        co_return true;
    }
    const std::string upstream = *fresh.upstream;
    const auto renames = m_app && m_app->files.get() ? m_app->files.get()->renamedFiles(fresh.changes)
                                                     : std::map<std::string, std::string>();
    const auto file = pullFile();
    std::optional<PullOutcome> outcome;
    // The merge changes the space's files: edits made until now go into it, later ones wait
    // for it among the kept edits of the local folder.
    const bool wasPaused = m_app && m_app->filesPaused.get();
    if (m_app && !wasPaused) {
        co_await m_app->savePending();
        // Checked again because the model's link to the app may be gone after the save.
        if (m_app)
            m_app->filesPaused.set(true);
    }
    // Undoes only a pause made here: if files were paused before the pull, they stay paused after
    // it. It has to be called on both the failing and the normal way out.
    auto resume = [this, wasPaused] {
        if (m_app && !wasPaused)
            m_app->filesPaused.set(false);
    };
    try {
        outcome = co_await git([repo, upstream, renames, file](const CancelToken& cancel) {
            // Marked in progress until the pull returns, so that one cut short by a crash is
            // put back at the next binding.
            return repo.pull(upstream, renames, [file](const PullState& state) {
                // The callback captures the file path alone and not the model, and writes the
                // state with the in-progress mark that readSavedPull looks for.
                if (!file.empty())
                    writePullFile(file, state.encode(true));
            }, cancel);
        });
    } catch (...) {
        resume();
        // The pull was undone (or its changes wait in git's stash): the file goes back to
        // what the model holds.
        storePull(savedPull.get());
        throw;
    }
    resume();
    // The marked file must not outlast the pull, or the next start would recover one that had
    // ended. For upToDate, reportPull doesn't touch the file, so this is the only place that puts
    // it right; for a stop, reportPull writes the new state itself.
    if (outcome->kind != PullOutcome::Kind::stopped)
        storePull(savedPull.get());
    co_return reportPull(*outcome);
}

// Turns an outcome into state, tab and notice. It returns false only for a stop, whose handling
// follows the switch; the other kinds return inside it.
bool GitModel::reportPull(const PullOutcome& outcome)
{
    switch (outcome.kind) {
    case PullOutcome::Kind::pulled: {
        storePull(std::nullopt);
        const auto& report = outcome.report;
        std::vector<std::string> shownAuthors;
        for (const auto& author : report.authors)
            shownAuthors.push_back(shownName(author));
        const std::string authors = joinedList(shownAuthors);
        std::string text;
        // 1 and 3 commits give "Pulled 1 commit from …" and "Pulled 3 commits from …"; a count of
        // 0 names neither commits nor authors.
        if (report.commits == 1)
            text = tr("Pulled 1 commit from %1.", {authors});
        else if (report.commits == 0)
            text = tr("Pull finished.");
        else
            text = tr("Pulled %1 commits from %2.", {std::to_string(report.commits), authors});
        if (!report.kept.empty())
            text += " " + tr("Your changes not committed are kept on top.");
        if (!report.keptBoth.empty()) {
            std::vector<std::string> names;
            for (const auto& path : report.keptBoth)
                names.push_back("“" + shownName(fileName(path)) + "”");
            text += " " + tr("A teammate added a request with the same name: yours is now %1.", {joinedList(names)});
        }
        showNotice(text);
        return true;
    }
    case PullOutcome::Kind::upToDate:
        showNotice(tr("Nothing new on %1.", {shownName(hostName())}));
        return true;
    case PullOutcome::Kind::stopped:
        break;
    }
    const auto& state = outcome.state;
    storePull(state);
    // Earlier choices belong to earlier conflicts; a path in conflict again must not start out
    // resolved.
    keepMine.set({});
    fieldChoices.set({});
    if (m_app) {
        m_app->sidebarSection.set(SidebarSection::changes);
        m_app->openTab(Tab::conflicts());
    }
    std::string text;
    if (state.switchedTo) {
        text = tr("Switched to %1. Some of your changes meet changes on %1: choose which to keep.", {shownName(*state.switchedTo)});
    } else if (!state.conflicts.empty()) {
        // Files outside count too, but only beside a conflict that can be chosen here: 1 conflict
        // and 2 outside give "3 conflicts", while 0 and 2 give the code file message below.
        const auto count = state.conflicts.size() + state.outside.size();
        text = count == 1 ? tr("Pull stopped on a conflict. Choose which version to keep.")
                          : tr("Pull stopped on %1 conflicts. Choose which version to keep.", {std::to_string(count)});
    } else {
        text = tr("Pull stopped on a conflict in a code file. Resolve it in your editor: KelvorTrevix finishes the pull after.");
    }
    showNotice(text);
    return false;
}

// Takes only the error that says changes were kept in the stash; false leaves other errors to the
// caller. When not interactive it still returns true but shows nothing.
bool GitModel::reportPullError(const Error& error, bool interactive)
{
    const auto* kept = dynamic_cast<const TrevixKit::PullChangesKept*>(&error);
    if (!kept)
        return false;
    if (interactive)
        setProblem(GitProblem {UUID::random(), GitProblem::Kind::other, {}, {}, tr("Git couldn’t finish"), kept->description(),
                               kept->output(), false});
    return true;
}

// ---- Choices, finish, cancel and settling ---------------------------------------------------

bool GitModel::isResolved(const PullConflict& conflict) const
{
    // Asked with no choices, this tells whether the conflict can be settled field by field. If
    // not, one choice for the whole file is enough, and an entry of false (theirs) resolves it as
    // well as true (mine).
    const auto merge = conflict.fieldMerge({});
    if (!merge)
        return keepMine->contains(conflict.path);
    const auto found = fieldChoices->find(conflict.path);
    // Each conflicting field needs its own choice; one missing leaves the whole conflict open.
    for (const auto& field : merge->conflicts) {
        if (found == fieldChoices->end())
            return false;
        const auto choice = found->second.find(field.id);
        if (choice == found->second.end())
            return false;
        // An edited single-line field can't be left blank, while a multi-line one may be emptied.
        if (choice->second.kind == TrevixKit::FieldChoice::Kind::edited && !field.isMultiline && isBlank(choice->second.text))
            return false;
    }
    return true;
}

void GitModel::setFieldChoice(std::optional<TrevixKit::FieldChoice> choice, const std::string& field, const std::string& path)
{
    fieldChoices.modify([&](auto& map) {
        // Makes the inner map if there is none, even when a choice is being removed. An empty
        // inner map reads the same as no entry in isResolved and finishPull.
        auto& inner = map[path];
        if (choice)
            inner[field] = std::move(*choice);
        else
            inner.erase(field);
    });
}

void GitModel::finishPull()
{
    if (!savedPull.get())
        return;
    const PullState state = *savedPull.get();
    TrevixKit::PullResolutions resolutions;
    for (const auto& conflict : state.conflicts) {
        // A field conflict gets an entry even with no choices made; a whole-file conflict without
        // a choice gets none.
        if (conflict.fieldMerge({})) {
            const auto found = fieldChoices->find(conflict.path);
            resolutions[conflict.path] =
                TrevixKit::PullResolution::fields(found == fieldChoices->end() ? TrevixKit::FieldChoices {} : found->second);
        } else if (const auto kept = keepMine->find(conflict.path); kept != keepMine->end()) {
            // The stored flag is true for mine and false for theirs.
            resolutions[conflict.path] = kept->second ? TrevixKit::PullResolution::mine() : TrevixKit::PullResolution::theirs();
        }
    }
    start(perform(Operation::finishPull, true, [self = shared_from_this(), state, resolutions](GitRepository repo) {
        return self->performFinishPull(std::move(repo), state, resolutions);
    }));
}

std::optional<std::pair<std::string, std::string>> GitModel::resolvedEntry(
    const PullConflict& conflict, const std::map<std::string, TrevixKit::WorkspaceFiles::FileUnit>& itemsByPath,
    const std::string& head)
{
    // The first side with a string id wins. If mine was deleted, the id comes from theirs, and if
    // both are gone, from the base.
    for (const auto* side : {&conflict.mine, &conflict.theirs, &conflict.base}) {
        if (!*side)
            continue;
        try {
            const auto value = KelvorJSON::JSONValue::parse(std::string_view(**side));
            if (const auto* id = value.member("id"); id && id->asString())
                return std::pair {*id->asString(), head};
        } catch (const std::exception&) {
            // Not JSON (a YAML file): the file unit names the item.
        }
    }
    if (const auto unit = itemsByPath.find(conflict.path); unit != itemsByPath.end() && !unit->second.id.empty())
        return std::pair {unit->second.id, head};
    return std::nullopt;
}

Task<void> GitModel::performFinishPull(GitRepository repo, PullState state, TrevixKit::PullResolutions resolutions)
{
    auto self = shared_from_this();
    const auto outcome = co_await git(
        [repo, state, resolutions](const CancelToken& cancel) { return repo.finishPull(state, resolutions, cancel); });
    // Cleared only once the engine has returned: if it throws, the user's choices remain for
    // another try.
    keepMine.set({});
    fieldChoices.set({});
    const std::string conflictsTab(Tab::conflicts().id());
    if (state.byEditor.value_or(false)) {
        if (outcome.kind == PullOutcome::Kind::stopped) {
            // Conflicts remain in the editor's merge, so the state is stored anew and the tab
            // stays open.
            storePull(outcome.state);
            co_return;
        }
        storePull(std::nullopt);
        if (m_app)
            m_app->closeTab(conflictsTab, true);
        showNotice(tr("%1 resolved. Commit the merge in your editor to finish it.", {conflictNames(state)}));
        co_return;
    }
    if (outcome.kind != PullOutcome::Kind::pulled) {
        reportPull(outcome);
        co_return;
    }
    // The resolved items are noted with the commit HEAD names after the finish, so the status is
    // read again here.
    if (state.needsMergeCommit()) {
        std::optional<GitStatus> fresh;
        try {
            fresh = co_await freshStatus(repo);
        } catch (const CancellationError&) {
            throw;
        } catch (const std::exception&) {
            // The finish stands; only the resolved items stay unknown.
        }
        if (fresh && fresh->head && m_app) {
            std::vector<std::string> paths;
            for (const auto& conflict : state.conflicts)
                paths.push_back(conflict.path);
            const auto units = m_app->files.get() ? m_app->files.get()->itemsByPath(paths)
                                                  : std::map<std::string, TrevixKit::WorkspaceFiles::FileUnit>();
            std::map<std::string, std::string> resolved;
            for (const auto& conflict : state.conflicts) {
                // When two conflicts give the same item id, the first entry stays.
                if (auto entry = resolvedEntry(conflict, units, *fresh->head))
                    resolved.try_emplace(entry->first, entry->second);
            }
            resolvedInLastPull.set(std::move(resolved));
        }
    }
    // After a branch switch the changes stay uncommitted, so the usual report of pulled commits
    // would not fit.
    if (state.switchedTo) {
        storePull(std::nullopt);
        showNotice(tr("On %1, with your choices. They stay not committed.", {shownName(*state.switchedTo)}));
    } else {
        reportPull(outcome);
    }
    if (m_app) {
        const auto selected = m_app->selectedTab();
        if (selected && selected->id() == conflictsTab)
            m_app->closeTab(conflictsTab, true);
    }
}

void GitModel::cancelPull()
{
    // Only a pull still waiting for its merge commit can be cancelled here; an editor's merge is
    // left to the editor.
    if (!savedPull.get() || !savedPull.get()->needsMergeCommit() || savedPull.get()->byEditor.value_or(false))
        return;
    const PullState state = *savedPull.get();
    start(perform(Operation::cancelPull, true, [self = shared_from_this(), state](GitRepository repo) {
        return self->performCancelPull(std::move(repo), state);
    }));
}

Task<void> GitModel::performCancelPull(GitRepository repo, PullState state)
{
    auto self = shared_from_this();
    auto left = co_await git([repo, state](const CancelToken& cancel) { return repo.cancelPull(state, cancel); });
    keepMine.set({});
    fieldChoices.set({});
    // With nothing left over this clears the saved pull. Otherwise the conflicts between the
    // returning changes and newer edits become the saved pull, to be resolved in the same tab.
    storePull(left);
    if (left) {
        if (m_app)
            m_app->openTab(Tab::conflicts());
        showNotice(tr("Pull cancelled. Some of your changes meet edits you made meanwhile: choose which to keep."));
        co_return;
    }
    if (m_app)
        m_app->closeTab(std::string(Tab::conflicts().id()), true);
    showNotice(tr("Pull cancelled. Everything is as it was before."));
}

Task<void> GitModel::performSettlePull(GitRepository repo, PullState state)
{
    auto self = shared_from_this();
    const std::string conflictsTab(Tab::conflicts().id());
    // HEAD back at `before`: the merge was aborted outside, not committed.
    bool abortedOutside = false;
    // HEAD is compared before the engine settles anything. If `before` is A, a HEAD still at A
    // means an abort, and a HEAD at a merge commit M means the merge was committed.
    try {
        const auto fresh = co_await freshStatus(repo);
        abortedOutside = fresh.head && *fresh.head == state.before;
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        // Unknown: the settling tells what the engine did.
    }
    std::optional<PullOutcome> outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await git([repo, state](const CancelToken& cancel) { return repo.settlePull(state, cancel); });
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    keepMine.set({});
    if (failure) {
        // Cleared before the report, so a failing settling is not tried again.
        storePull(std::nullopt);
        if (m_app)
            m_app->closeTab(conflictsTab, true);
        // Without a stash the error goes on as it is. With one it is wrapped in PullChangesKept,
        // so that the report can name where the user's changes wait.
        if (!state.stash)
            std::rethrow_exception(failure);
        std::string description;
        try {
            // Thrown again only to read its text; an Error's own description is preferred to
            // what().
            std::rethrow_exception(failure);
        } catch (const Error& error) {
            description = error.description();
        } catch (const std::exception& error) {
            description = error.what();
        } catch (...) {
        }
        throw TrevixKit::PullChangesKept(*state.stash, description);
    }
    // The engine reports pulled after an abort too, so only the HEAD comparison above lets the
    // notice say that the pull was cancelled.
    if (outcome->kind == PullOutcome::Kind::pulled && abortedOutside) {
        storePull(std::nullopt);
        showNotice(tr("Pull cancelled. Everything is as it was before."));
    } else {
        reportPull(*outcome);
    }
    // A stopped outcome keeps the tab, which reportPull has just opened for the remaining
    // conflicts.
    if (outcome->kind == PullOutcome::Kind::pulled && m_app)
        m_app->closeTab(conflictsTab, true);
}

// ---- Switching branches ---------------------------------------------------------------------

void GitModel::requestSwitch(const TrevixKit::GitBranch& target)
{
    // No switch while a pull is saved, since its conflicts belong to the current branch.
    if (!canSwitchBranch.get() || savedPull.get() || target.isCurrent)
        return;
    if (status->isMerging) {
        showNotice(TrevixKit::MergeInProgress().description());
        return;
    }
    bool unsaved = false;
    if (m_app) {
        for (const auto& tab : m_app->tabs.get()) {
            const auto& item = tab.itemTab();
            // Only tabs with an item id count; a dirty tab that was never stored as an item
            // doesn't cause the question.
            if (item && item->itemID().get() && item->isDirty())
                unsaved = true;
        }
    }
    // With no dirty item and no changed files there is nothing to decide, so the switch starts at
    // once. Otherwise `switchRequest` asks the user for the mode first.
    if (!unsaved && rows->empty()) {
        switchBranch(target, TrevixKit::SwitchMode::bring);
        return;
    }
    switchRequest.set(SwitchRequest {target, TrevixKit::SwitchMode::bring});
}

void GitModel::switchBranch(const TrevixKit::GitBranch& target, TrevixKit::SwitchMode mode)
{
    switchRequest.set(std::nullopt);
    // Read now, before the switch, so the last notice can name the branch the changes were left
    // on.
    const std::string from = branchName();
    if (m_app) {
        std::set<std::pair<std::string, std::string>> items;
        for (const auto& tab : m_app->tabs.get()) {
            const auto& item = tab.itemTab();
            // saveOpenTabs gets only items that have both a collection and an item id.
            if (item && item->itemID().get() && item->collectionID().get())
                items.insert({*item->collectionID().get(), *item->itemID().get()});
        }
        m_app->saveOpenTabs(items);
    }
    start(perform(Operation::switchBranch, true, [self = shared_from_this(), target, mode, from](GitRepository repo) {
        return self->performSwitch(std::move(repo), target, mode, from);
    }));
}

Task<void> GitModel::performSwitch(GitRepository repo, TrevixKit::GitBranch target, TrevixKit::SwitchMode mode, std::string from)
{
    auto self = shared_from_this();
    // The remote is passed only for a branch that exists nowhere but there; a local one needs
    // none.
    const auto tracked = target.isRemoteOnly ? remote.get() : std::nullopt;
    const std::string name = target.name;
    const auto outcome = co_await git(
        [repo, name, tracked, mode](const CancelToken& cancel) { return repo.switchBranch(name, tracked, mode, cancel); });
    // The order matters: changes brought back are told first, then a stop goes to reportPull, and
    // the message about changes left behind appears only in leave mode with a list that isn't
    // empty.
    if (outcome.kind == PullOutcome::Kind::pulled && !outcome.report.kept.empty())
        showNotice(tr("Switched to %1. The changes you left on it are back.", {shownName(name)}));
    else if (outcome.kind == PullOutcome::Kind::stopped)
        reportPull(outcome);
    else if (mode == TrevixKit::SwitchMode::leave && !rows->empty())
        showNotice(tr("Switched to %1. Your changes wait on %2: the branch menu shows them.", {shownName(name), shownName(from)}));
    else
        showNotice(tr("Switched to %1.", {shownName(name)}));
}

} // namespace KelvorTrevix
