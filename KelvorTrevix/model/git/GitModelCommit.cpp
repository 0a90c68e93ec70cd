#include <KelvorTrevix/model/git/GitModel.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/execution/SecretMask.h>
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

const std::string& secretsSentence()
{
    static const std::string text = KT_TR_NOOP("Move the token or password to a secret variable first, or choose Commit Anyway.");
    return text;
}

// Whether the bytes of a committed space file hold a written token or password, or a value the
// keyring keeps for this space.
bool holdsSecret(const std::string& path, const std::string& bytes, const TrevixKit::SecretMask& mask)
{
    if (!mask.mask(bytes).hidden.empty())
        return true;
    const auto unit = WorkspaceFiles::unit(path, &bytes);
    try {
        TrevixKit::Collection holder;
        switch (unit.kind) {
        case WorkspaceFiles::FileUnit::Kind::request:
        case WorkspaceFiles::FileUnit::Kind::folder:
            holder.items.push_back(TrevixKit::SpaceLayout::itemFromJSON(bytes));
            break;
        case WorkspaceFiles::FileUnit::Kind::collection:
            holder = TrevixKit::SpaceLayout::decodeCollectionSettings(bytes).collection;
            break;
        default:
            return false;
        }
        return !TrevixKit::WrittenSecrets::findings(holder).empty();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::optional<std::string> GitModel::commitProblem() const
{
    if (hasPull() && pullIsByEditor())
        return tr("Finish the merge started in your editor first.");
    if (hasPull())
        return tr("Finish or cancel the pull first.");
    if (status->isMerging)
        return TrevixKit::MergeInProgress().description();
    std::vector<const ChangeRow*> chosen;
    for (const auto& row : rows.get()) {
        if (included->contains(row.id))
            chosen.push_back(&row);
    }
    if (chosen.empty())
        return tr("Tick at least one change.");
    if (std::ranges::any_of(chosen, [](const ChangeRow* row) { return row->letter == GitChange::Kind::conflicted; }))
        return tr("Resolve the conflict first.");
    const auto warnings = secretWarnings();
    for (const auto* row : chosen) {
        for (const auto& key : warningKeys(*row)) {
            if (warnings.contains(key) && !tokensAllowed->contains(key))
                return tr(secretsSentence());
        }
    }
    return std::nullopt;
}

bool GitModel::canCommit() const
{
    return !commitProblem() && !trimmedMessage(summary.get()).empty()
        && (!operation.get() || *operation.get() == Operation::fetch);
}

void GitModel::commit(bool andPush)
{
    if (!canCommit() || !repository.get())
        return;
    std::set<std::string> ids;
    for (const auto& row : rows.get()) {
        if (included->contains(row.id))
            ids.insert(row.id);
    }
    start(startCommit(*repository.get(), std::move(ids), andPush));
}

Task<void> GitModel::startCommit(GitRepository repo, std::set<std::string> ids, bool andPush)
{
    auto self = shared_from_this();
    const auto identity = co_await git([repo](const CancelToken& cancel) { return repo.identity(cancel); });
    if (!identity) {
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
    auto saved = m_app->saveOpenTabs(items);
    co_await perform(Operation::commit, true, [self, ids, saved, andPush](GitRepository copy) {
        return self->performCommit(std::move(copy), ids, saved, andPush);
    });
}

Task<void> GitModel::performCommit(GitRepository repo, std::set<std::string> ids, std::vector<std::string> saved, bool andPush)
{
    auto self = shared_from_this();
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
    for (const auto& row : built) {
        if (std::ranges::find(row.paths, WorkspaceFiles::markerFileName) != row.paths.end())
            paths.insert(paths.end(), row.paths.begin(), row.paths.end());
    }

    // What goes into the commit is checked again as it now is on disk: a token saved from a
    // tab by this commit, or written by another editor, is caught here. Values the keyring
    // keeps for the space count as well.
    std::vector<TrevixKit::SecretMask::Secret> secrets;
    if (m_app && m_app->files.get()) {
        auto store = m_app->files.get();
        auto values = co_await onWorker([store]() -> TrevixKit::SecretValues {
            try {
                return store->secrets().load();
            } catch (const std::exception&) {
                return {};
            }
        });
        for (const auto& [owner, named] : values) {
            for (const auto& [name, value] : named)
                secrets.push_back({name, value});
        }
    }
    const auto mask = std::make_shared<TrevixKit::SecretMask>(std::move(secrets));
    struct Candidate {
        std::string rowID;
        std::vector<std::string> keys;
        std::vector<std::string> paths;
    };
    std::vector<Candidate> candidates;
    for (const auto& row : selected)
        candidates.push_back({row.id, warningKeys(row), row.paths});
    const auto top = repo.top;
    const auto prefix = repo.prefix;
    auto hits = co_await onWorker([candidates, mask, top, prefix] {
        std::vector<std::string> found;
        for (const auto& candidate : candidates) {
            for (const auto& path : candidate.paths) {
                std::string bytes;
                try {
                    const auto read = readFileBytesInside(top, prefix + path, WorkspaceFiles::maxFileBytes);
                    bytes.assign(read.begin(), read.end());
                } catch (const std::exception&) {
                    continue;   // gone or unreadable: nothing of it is committed as text
                }
                if (holdsSecret(path, bytes, *mask)) {
                    found.push_back(candidate.rowID);
                    break;
                }
            }
        }
        return found;
    });
    for (const auto& hit : hits) {
        const auto candidate = std::ranges::find(candidates, hit, &Candidate::rowID);
        const bool allowed = std::ranges::any_of(candidate->keys, [&](const std::string& key) { return tokensAllowed->contains(key); });
        if (!allowed) {
            showNotice(tr(secretsSentence()));
            co_return;
        }
    }

    const std::string message = trimmedMessage(summary.get());
    const std::string description = details.get();
    co_await git([repo, message, description, paths](const CancelToken& cancel) {
        return repo.commit(message, description, paths, cancel);
    });

    resolvedInLastPull.set({});
    summary.set({});
    details.set({});
    auto allowed = tokensAllowed.get();
    for (const auto& row : selected) {
        for (const auto& key : warningKeys(row))
            allowed.erase(key);
    }
    for (const auto& id : ids)
        allowed.erase(id);
    tokensAllowed.set(std::move(allowed));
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
        co_await performPush(repo, text);
        co_return;
    }
    showNotice(text + " " + tr("It stays on this computer until you push."));
}

void GitModel::saveIdentity(const std::string& name, const std::string& email)
{
    if (!identityRequest.get() || !repository.get())
        return;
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
        if (m_app)
            m_app->errorMessage.set(error.description());
        co_return;
    }
    commit(andPush);
}

} // namespace KelvorTrevix
