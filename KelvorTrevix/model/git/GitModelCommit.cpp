/*
 * Decides whether a commit may go ahead, then runs it and, if asked, the push after it. The ticked
 * ids are fixed first, then the identity is looked up and open tabs are saved, and only after a
 * fresh status and a second look at the files on disk does git commit. A missing identity parks
 * the run in identityRequest; storing one starts the commit again from its first check. Cached row
 * ids and the cached check carry write counts, and are used only while those counts still match.
 */
#include <KelvorTrevix/model/git/GitModel.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/git/GitErrors.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>

namespace KelvorTrevix {

using namespace KelvorPlatform;
using TrevixKit::GitChange;
using TrevixKit::GitRepository;
using TrevixKit::WorkspaceFiles;

namespace {

// Unlike the trimming of branch names, this takes line breaks off the ends too; those inside the
// text stay. A message of white space alone becomes empty, which canCommit refuses.
std::string trimmedMessage(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && isSpace(text[start]))
        ++start;
    while (end > start && isSpace(text[end - 1]))
        --end;
    return std::string(text.substr(start, end - start));
}

// Holds the untranslated text; both users pass it through tr() when they need it.
const std::string& secretsSentence()
{
    static const std::string text = KT_TR_NOOP("Move the token or password to a secret variable first, or choose Commit Anyway.");
    return text;
}

// What a space file about to be committed holds, as a collection for the rule of written
// secrets: an item's file gives that item, a collection's file its own settings. None for
// other files and for files that don't read.
std::optional<TrevixKit::Collection> committedUnit(const std::string& path, const std::string& bytes,
                                                   const std::optional<std::string>& collectionID)
{
    const auto unit = WorkspaceFiles::unit(path, &bytes);
    try {
        TrevixKit::Collection holder;
        switch (unit.kind) {
        case WorkspaceFiles::FileUnit::Kind::request:
        case WorkspaceFiles::FileUnit::Kind::folder:
            // The id comes from the caller's row, not from the item's file; without one the
            // holder's id stays empty.
            holder.id = collectionID.value_or(std::string());
            holder.items.push_back(TrevixKit::SpaceLayout::itemFromJSON(bytes));
            return holder;
        case WorkspaceFiles::FileUnit::Kind::collection:
            holder = TrevixKit::SpaceLayout::decodeCollectionSettings(bytes).collection;
            // Settings without an id of their own take the one worked out from the path and bytes.
            if (holder.id.empty())
                holder.id = unit.id;
            return holder;
        default:
            return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// Gives the first reason that blocks a commit, or nullopt. A pull or merge under way comes before
// anything about the ticks.
std::optional<std::string> GitModel::commitProblem() const
{
    if (hasPull() && pullIsByEditor())
        return tr("Finish the merge started in your editor first.");
    if (hasPull())
        return tr("Finish or cancel the pull first.");
    if (status->isMerging)
        return TrevixKit::MergeInProgress().description();
    secretWarnings();   // first: a finding stored now is part of what the check was made at
    // These four counts stand for all the stored check depends on. If it was made at {5, 3, 1, 2}
    // and a tick writes included, the key becomes {5, 4, 1, 2} and ticksProblem runs again; with
    // equal counts the stored answer is returned.
    const std::array<std::uint64_t, 4> at {rows.writes(), included.writes(), tokensAllowed.writes(), m_secretWarningsStored};
    if (!m_commitCheck || m_commitCheck->at != at)
        m_commitCheck = CommitCheck {at, ticksProblem()};
    return m_commitCheck->problem;
}

std::optional<std::string> GitModel::ticksProblem() const
{
    // A hundred thousand new files are as many rows: the ticks are looked up among the rows'
    // ids, and only rows that hold a written secret are gone through.
    bool ticked = false;
    // The id set counts only if it was built at the present write of rows. Otherwise the slower
    // walk gives the same answer. An id in included that has no row doesn't count as a tick.
    if (m_rowIDs && m_rowIDsAt == rows.writes()) {
        ticked = std::ranges::any_of(included.get(), [&](const std::string& id) { return m_rowIDs->contains(id); });
    } else {
        ticked = std::ranges::any_of(rows.get(), [&](const ChangeRow& row) { return included->contains(row.id); });
    }
    if (!ticked)
        return tr("Tick at least one change.");
    bool conflicted = false;
    // The same stamp rule as for the row ids: a list from an earlier write could miss a new
    // conflict.
    if (m_conflictedRowsAt == rows.writes()) {
        conflicted = std::ranges::any_of(m_conflictedRows, [&](const std::string& id) { return included->contains(id); });
    } else {
        conflicted = std::ranges::any_of(rows.get(), [&](const ChangeRow& row) {
            return row.letter == GitChange::Kind::conflicted && included->contains(row.id);
        });
    }
    if (conflicted)
        return tr("Resolve the conflict first.");
    // Most spaces write no secret anywhere: then no ticked row's keys need listing.
    const auto& warnings = secretWarnings();
    if (warnings.empty())
        return std::nullopt;
    // A key blocks the commit while it has a warning and hasn't been allowed.
    const auto refused = [&](const std::string& key) { return warnings.contains(key) && !tokensAllowed->contains(key); };
    for (const auto& row : rows.get()) {
        // A row also answers for the items it carries: a ticked collection row is refused when an
        // item in it has a warning that isn't allowed, even if the row's own id has none. Items
        // that are gone are passed over, and the row's own id is already tested.
        const bool holds = refused(row.id) || std::ranges::any_of(row.items, [&](const TrevixKit::ItemChange& item) {
                               return !item.isGone && item.id != row.id && refused(item.id);
                           });
        if (holds && included->contains(row.id))
            return tr(secretsSentence());
    }
    return std::nullopt;
}

bool GitModel::canCommit() const
{
    // The message first: the problem's check goes through every row.
    return !trimmedMessage(summary.get()).empty() && (!operation.get() || *operation.get() == Operation::fetch) && !commitProblem();
}

// Checks everything again itself, as it is also called after an identity is stored, when the state
// may have moved on.
void GitModel::commit(bool andPush)
{
    if (!canCommit() || !repository.get())
        return;
    std::set<std::string> ids;
    if (m_rowIDs && m_rowIDsAt == rows.writes()) {
        // Both sets are in the same sorted order, which set_intersection needs. With ticks {a, b,
        // z} and rows {a, b, c} the result is {a, b}: ticks without a row drop out.
        std::ranges::set_intersection(included.get(), *m_rowIDs, std::inserter(ids, ids.end()));
    } else {
        for (const auto& row : rows.get()) {
            if (included->contains(row.id))
                ids.insert(row.id);
        }
    }
    start(startCommit(*repository.get(), std::move(ids), andPush));
}

Task<void> GitModel::startCommit(GitRepository repo, std::set<std::string> ids, bool andPush)
{
    // The model must outlive the waits below, and the lambda passes this reference on to the
    // commit.
    auto self = shared_from_this();
    const auto identity = co_await git([repo](const CancelToken& cancel) { return repo.identity(cancel); });
    if (!identity) {
        // Carries the choice to push along, so that the commit started after the identity is
        // stored still pushes if that was asked.
        identityRequest.set(andPush);
        co_return;
    }
    if (!m_app)
        co_return;
    // The open tabs of the included rows, each of its own collection (copies share item ids).
    std::set<std::pair<std::string, std::string>> items;
    for (const auto& row : rows.get()) {
        if (ids.contains(row.id) && row.collectionID)
            items.insert({*row.collectionID, row.id});
    }
    // Must come before performCommit, which reads the status and the files from disk: the tabs'
    // edits have to be there by then. The returned names go into the final notice.
    auto saved = m_app->saveOpenTabs(items);
    co_await perform(Operation::commit, true, [self, ids, saved, andPush](GitRepository copy) {
        return self->performCommit(std::move(copy), ids, saved, andPush);
    });
}

// Commits the rows behind ids. Each early return leaves the summary, the description and the
// allowances as they were, so the user can try again.
Task<void> GitModel::performCommit(GitRepository repo, std::set<std::string> ids, std::vector<std::string> saved, bool andPush)
{
    auto self = shared_from_this();
    // The rows are built anew, as saving tabs may have changed them. An id that has no row any
    // more selects nothing.
    const auto fresh = co_await freshStatus(repo);
    const auto built = co_await changeRows(fresh, repo);
    std::vector<ChangeRow> selected;
    for (const auto& row : built) {
        if (ids.contains(row.id))
            selected.push_back(row);
    }
    std::vector<std::string> paths;
    for (const auto& row : selected)
        paths.insert(paths.end(), row.paths.begin(), row.paths.end());
    if (paths.empty())
        co_return;
    // The row holding the marker file goes along whether it is ticked or not. It is added after
    // the empty check, so unticked it can't bring about a commit by itself.
    for (const auto& row : built) {
        if (std::ranges::find(row.paths, WorkspaceFiles::markerFileName) != row.paths.end())
            paths.insert(paths.end(), row.paths.begin(), row.paths.end());
    }

    // What goes into the commit is checked again as it now is on disk, by the same rule as the
    // warnings: a token saved from a tab by this commit, or written by another editor, is caught
    // here, and a refusal always comes with its warning and Commit Anyway.
    struct Candidate {
        std::vector<std::string> keys;
        std::optional<std::string> collectionID;
        std::vector<std::string> paths;
    };
    std::vector<Candidate> candidates;
    // A collection's row is its own collection, so its id is used; other rows name the collection
    // they belong to.
    for (const auto& row : selected)
        candidates.push_back({warningKeys(row), row.kind == ChangeRow::Kind::collection ? std::optional(row.id) : row.collectionID,
                              row.paths});
    const auto top = repo.top;
    const auto prefix = repo.prefix;
    // The worker gets copies and returns its findings; the model's state is touched only after the
    // wait.
    auto found = co_await onWorker([candidates, top, prefix] {
        SecretFindings found;
        for (const auto& candidate : candidates) {
            std::map<std::string, GitChange::Kind> changed;
            for (const auto& key : candidate.keys)
                changed.emplace(key, GitChange::Kind::modified);
            for (const auto& path : candidate.paths) {
                std::string bytes;
                try {
                    // The row's path is relative to the space, so the prefix is put before it to
                    // reach the file from the repository's top. Reading is bounded by
                    // maxFileBytes.
                    const auto read = readFileBytesInside(top, prefix + path, WorkspaceFiles::maxFileBytes);
                    bytes.assign(read.begin(), read.end());
                } catch (const std::exception&) {
                    continue;   // gone or unreadable: nothing of it is committed as text
                }
                const auto unit = committedUnit(path, bytes, candidate.collectionID);
                if (!unit)
                    continue;
                for (auto& [key, findings] : writtenSecrets({*unit}, changed)) {
                    // One key can have findings in several paths, so lists are appended to, not
                    // replaced.
                    auto& list = found[key];
                    list.insert(list.end(), findings.begin(), findings.end());
                }
            }
        }
        return found;
    });
    // Old findings of the checked keys go first, then the new ones come in. A key whose secret was
    // taken out of its file thus ends with no entry; in the reverse order the erasing would drop
    // the new findings. Keys of other rows stay.
    auto stored = fileSecrets.get();
    for (const auto& candidate : candidates) {
        for (const auto& key : candidate.keys)
            stored.erase(key);
    }
    for (const auto& [key, findings] : found)
        stored[key] = findings;
    fileSecrets.set(std::move(stored));
    // Has to follow the storing above, so that the warnings read next take in the new findings.
    co_await secretWarningsNow();
    const auto warnings = secretWarnings();
    for (const auto& candidate : candidates) {
        for (const auto& key : candidate.keys) {
            // Looks at found as well as warnings: a finding just made refuses the commit even if
            // the warnings don't list its key.
            if ((warnings.contains(key) || found.contains(key)) && !tokensAllowed->contains(key)) {
                showNotice(tr(secretsSentence()));
                co_return;
            }
        }
    }

    const std::string message = trimmedMessage(summary.get());
    const std::string description = details.get();
    co_await git([repo, message, description, paths](const CancelToken& cancel) {
        return repo.commit(message, description, paths, cancel);
    });

    // From here on the commit has succeeded, since a failing one throws above. Only now may the
    // typed text be cleared.
    resolvedInLastPull.set({});
    summary.set({});
    details.set({});
    // Commit Anyway holds for one commit: the allowances of the committed rows, their keys and the
    // ticked ids are taken back, so a secret written there later must be allowed again.
    auto allowed = tokensAllowed.get();
    for (const auto& row : selected) {
        for (const auto& key : warningKeys(row))
            allowed.erase(key);
    }
    for (const auto& id : ids)
        allowed.erase(id);
    tokensAllowed.set(std::move(allowed));
    // Read again instead of reusing the earlier copy, as fileSecrets may have been written while
    // git was committing.
    auto kept = fileSecrets.get();
    for (const auto& candidate : candidates) {
        for (const auto& key : candidate.keys)
            kept.erase(key);
    }
    fileSecrets.set(std::move(kept));
    std::string text = tr("Committed on %1.", {shownName(branchName())});
    if (!saved.empty()) {
        std::vector<std::string> quoted;
        for (const auto& name : saved)
            quoted.push_back("“" + shownName(name) + "”");
        text += " " + tr("Saved %1 first.", {joinedList(quoted)});
    }
    if (andPush) {
        // The push waits on the server: edits made meanwhile are saved as usual.
        if (m_app) {
            m_app->filesPaused.set(false);
            m_app->scheduleSave();
        }
        // The commit's text is handed to the push, so no separate notice about the commit is shown
        // here.
        co_await performPush(repo, text);
        co_return;
    }
    showNotice(text + " " + tr("It stays on this computer until you push."));
}

void GitModel::saveIdentity(const std::string& name, const std::string& email)
{
    if (!identityRequest.get() || !repository.get())
        return;
    // Read before the request is cleared, as the value is gone afterwards. A call without a
    // pending request does nothing.
    const bool andPush = *identityRequest.get();
    identityRequest.set(std::nullopt);
    start(storeIdentity(*repository.get(), name, email, andPush));
}

Task<void> GitModel::storeIdentity(GitRepository repo, std::string name, std::string email, bool andPush)
{
    auto self = shared_from_this();
    try {
        co_await git([repo, name, email](const CancelToken& cancel) {
            repo.setIdentity(name, email, cancel);
            return true;
        });
    } catch (const CancellationError&) {
        throw;
    } catch (const Error& error) {
        // A failure is shown and ends the run: nothing is committed, and identityRequest has
        // already been cleared.
        if (m_app)
            m_app->errorMessage.set(error.description());
        co_return;
    }
    // Starts over at commit instead of startCommit, so ticks, secrets and running operations are
    // checked as they are now.
    commit(andPush);
}

} // namespace KelvorTrevix
