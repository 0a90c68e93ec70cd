/*
 * Works out the field changes shown for uncommitted rows, for an item's history and for a single
 * commit, by fetching an old and a new text and handing both to the TrevixKit diff functions. The
 * tasks hold a shared pointer to the model and a copy of the repository, because the model's state
 * may change while they are suspended. Item histories and opened commits are kept in maps on the
 * model, so they can be found again by key. Where a task returns an optional, none and an empty
 * list mean different things.
 */
#include <KelvorTrevix/model/GitModel.h>

#include <KelvorTrevix/model/AppModel.h>
#include <TrevixKit/merge/FieldDiff.h>
#include <TrevixKit/merge/SpaceFileKind.h>
#include <TrevixKit/storage/RepoFiles.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <json/JSONValue.h>
#include <platform/Files.h>

namespace KelvorTrevix {

using namespace KelvorPlatform;
using TrevixKit::FieldChange;
using TrevixKit::GitRepository;
using TrevixKit::SpaceFileKind;

namespace {

// Copies the bytes as they are, without checking the encoding. A missing version stays none, which
// keeps it distinct from an empty file.
std::optional<std::string> asText(const std::optional<Bytes>& bytes)
{
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// For results that can't express "no comparison": a diff of none becomes an empty list.
std::vector<FieldChange> orEmpty(std::optional<std::vector<FieldChange>> changes)
{
    return changes ? std::move(*changes) : std::vector<FieldChange> {};
}

constexpr int historyLimit = 300;

} // namespace

// Gives the path relative to the files root with forward slashes, the form in which changes()
// compares it with a commit's paths. With root /w, the file /w/a/b.json gives a/b.json. The step
// is purely textual and doesn't touch the disk.
std::optional<std::string> GitModel::itemFile(const std::string& id) const
{
    if (!m_app || !m_app->files.get())
        return std::nullopt;
    const auto file = m_app->files.get()->fileURL(id);
    if (!file)
        return std::nullopt;
    return file->lexically_relative(m_app->files.get()->root()).generic_string();
}

// The old side is HEAD; the new side is the open tab if there is one, otherwise the file on disk.
// An empty result can mean either no differences or no repository.
Task<std::vector<FieldChange>> GitModel::uncommittedChanges(ChangeRow row)
{
    // Keeps the model alive until the coroutine ends, even if its other owners let go during a
    // co_await.
    auto self = shared_from_this();
    if (!repository.get())
        co_return std::vector<FieldChange> {};
    const GitRepository repo = *repository.get();
    // Rows of chosen collection files carry their item changes already.
    if (repo.files && row.kind == ChangeRow::Kind::collection) {
        std::vector<FieldChange> all;
        for (const auto& item : row.items) {
            for (auto change : item.changes) {
                // The rows of several items end up in one flat list, so each label names its item:
                // "URL" of item "Login" becomes "Login · URL".
                change.label = item.name + " · " + change.label;
                all.push_back(std::move(change));
            }
        }
        co_return all;
    }
    std::optional<std::string> head;
    // The first path with a blob in HEAD wins. If none has one, `head` stays none and the diff
    // gets no old side.
    for (const auto& path : row.paths) {
        auto bytes = co_await git([repo, path](const CancelToken& cancel) { return repo.blob("HEAD", path, cancel); });
        if (bytes) {
            head = asText(bytes);
            break;
        }
    }
    // An item open in a tab compares with what the tab shows now, saved or not.
    if (m_app) {
        for (const auto& tab : m_app->tabs.get()) {
            const auto item = tab.itemTab();
            if (!item || item->itemID().get() != row.id)
                continue;
            const auto collection = m_app->collection(row.collectionID);
            const TrevixKit::Item* stored = collection ? collection->item(row.id) : nullptr;
            // The tab's version is built on the stored item. If the collection or item can't be
            // found, the loop stops and the comparison falls back to the file on disk.
            if (stored)
                co_return orEmpty(TrevixKit::FieldDiff::changes(item->item(*stored), head));
            break;
        }
    }
    std::optional<std::string> working;
    const auto top = repo.top;
    for (const auto& path : row.paths) {
        const auto relative = repo.prefixed(path);
        // The lambda captures copies because it runs on a worker. A failed read gives none and the
        // next path is tried, while an empty file gives an empty string and ends the search.
        working = co_await onWorker([top, relative]() -> std::optional<std::string> {
            try {
                const auto bytes = readFileBytesInside(top, relative, TrevixKit::WorkspaceFiles::maxFileBytes);
                return std::string(bytes.begin(), bytes.end());
            } catch (const std::exception&) {
                return std::nullopt;
            }
        });
        if (working)
            break;
    }
    // Request is the fallback. An environment row decides the kind by itself; otherwise the first
    // path with a recognized kind does.
    SpaceFileKind kind = SpaceFileKind::request;
    if (row.kind == ChangeRow::Kind::environment) {
        kind = SpaceFileKind::environment;
    } else {
        for (const auto& path : row.paths) {
            if (const auto found = TrevixKit::spaceFileKindOfPath(path)) {
                kind = *found;
                break;
            }
        }
    }
    co_return orEmpty(TrevixKit::FieldDiff::fieldChanges(kind, head, working));
}

Task<std::vector<TrevixKit::FileHistoryEntry>> GitModel::history(std::string id)
{
    auto self = shared_from_this();
    if (!repository.get())
        co_return std::vector<TrevixKit::FileHistoryEntry> {};
    const GitRepository repo = *repository.get();
    const auto file = itemFile(id);
    if (!file)
        co_return std::vector<TrevixKit::FileHistoryEntry> {};
    // The head is part of the key, so a list cached under one head isn't reused after the status
    // reports another. The U+001F character separates the two parts.
    const std::string key = status->head.value_or("") + "\x1f" + *file;
    if (const auto cached = histories->find(key); cached != histories->end())
        co_return cached->second;
    std::vector<TrevixKit::FileHistoryEntry> entries;
    const std::string path = *file;
    try {
        entries = co_await git([repo, path](const CancelToken& cancel) { return repo.history(path, historyLimit, cancel); });
    } catch (const CancellationError&) {
        histories.modify([&](auto& map) { map[key] = {}; });
        throw;
    } catch (const std::exception&) {
        entries.clear();
    }
    histories.modify([&](auto& map) { map[key] = entries; });
    co_return entries;
}

// Entries that carry item contents are compared directly, without reading blobs; the others are
// read from the commit and its first parent. None means there was nothing that could be compared.
Task<std::optional<std::vector<FieldChange>>> GitModel::historyChanges(TrevixKit::FileHistoryEntry entry)
{
    auto self = shared_from_this();
    if (!repository.get())
        co_return std::nullopt;
    const GitRepository repo = *repository.get();
    if (entry.hasContents()) {
        SpaceFileKind kind = SpaceFileKind::folder;
        // The newer side decides the kind, and the older one stands in when the item no longer
        // exists after the commit.
        const auto data = asText(entry.itemAfter ? entry.itemAfter : entry.itemBefore);
        if (data) {
            try {
                const auto value = KelvorJSON::JSONValue::parse(std::string_view(*data));
                // A "request" member marks a request. Anything else, including text that doesn't
                // parse, stays a folder.
                if (value.member("request"))
                    kind = SpaceFileKind::request;
            } catch (const std::exception&) {
            }
        }
        co_return TrevixKit::FieldDiff::fieldChanges(kind, asText(entry.itemBefore), asText(entry.itemAfter));
    }
    const auto kind = TrevixKit::spaceFileKindOfPath(entry.file.path);
    if (!kind)
        co_return std::nullopt;
    std::optional<std::string> before;
    // A root commit has no parent, so `before` stays none; a merge is compared with its first
    // parent only. The parent is read at pathBefore() and the commit at the current path, since
    // the two can differ.
    if (!entry.commit.parents.empty()) {
        const auto parent = entry.commit.parents.front();
        const auto path = entry.file.pathBefore();
        before = asText(co_await git([repo, parent, path](const CancelToken& cancel) { return repo.blob(parent, path, cancel); }));
    }
    std::optional<std::string> after;
    if (entry.file.status != TrevixKit::CommitFile::Status::deleted) {
        const auto commit = entry.commit.id;
        const auto path = entry.file.path;
        after = asText(co_await git([repo, commit, path](const CancelToken& cancel) { return repo.blob(commit, path, cancel); }));
    }
    // With neither version readable the answer is none, not an empty list that would look like "no
    // differences".
    if (!before && !after)
        co_return std::nullopt;
    co_return TrevixKit::FieldDiff::fieldChanges(*kind, before, after);
}

void GitModel::revealInFileManager(const std::string& path) const
{
    if (!repository.get() || !m_options.reveal)
        return;
    m_options.reveal(repository.get()->top / repository.get()->prefixed(path));
}


// ---- Changes in a commit -----------------------------------------------------------------------

std::optional<TrevixKit::GitCommit> GitModel::commit(const std::string& id) const
{
    // The loaded list is searched first, then the opened commits, so a commit opened earlier still
    // resolves when the list doesn't contain it.
    for (const auto& listed : commits.get()) {
        if (listed.id == id)
            return listed;
    }
    if (const auto opened = openedCommits->find(id); opened != openedCommits->end())
        return opened->second;
    return std::nullopt;
}

void GitModel::openCommit(const TrevixKit::GitCommit& opened)
{
    // Stored before the tab opens, because the tab is given only the id and commit() has to be
    // able to resolve it.
    openedCommits.modify([&](auto& map) { map[opened.id] = opened; });
    if (m_app)
        m_app->openTab(Tab::commit(opened.id));
}

// None means the task was cancelled. An empty list means there is no repository, the file list
// couldn't be read, or no file produced an entry.
Task<std::optional<std::vector<GitModel::CommitEntry>>> GitModel::changes(TrevixKit::GitCommit shown)
{
    auto self = shared_from_this();
    std::vector<CommitEntry> entries;
    if (!repository.get())
        co_return entries;
    const GitRepository repo = *repository.get();
    std::vector<TrevixKit::CommitFile> files;
    try {
        files = co_await git([repo, shown](const CancelToken& cancel) { return repo.changedFiles(shown, cancel); });
    } catch (const CancellationError&) {
        co_return std::nullopt;
    } catch (const std::exception&) {
        co_return entries;
    }
    // Gives none for missing text, for text that isn't JSON and for a "name" that isn't a string,
    // so callers can fall back to the file name.
    const auto jsonName = [](const std::optional<std::string>& bytes) -> std::optional<std::string> {
        if (!bytes)
            return std::nullopt;
        try {
            const auto value = KelvorJSON::JSONValue::parse(std::string_view(*bytes));
            if (const auto* name = value.member("name"); name && name->asString())
                return *name->asString();
        } catch (const std::exception&) {
        }
        return std::nullopt;
    };
    // An empty string stands for "no parent" and makes the loop skip reading an old version.
    const std::string parent = shown.parents.empty() ? std::string() : shown.parents.front();
    for (const auto& file : files) {
        if (v3Item(file.path))
            continue;   // Collection v3 folders are shown item by item elsewhere
        std::optional<std::string> before;
        std::optional<std::string> after;
        try {
            if (!parent.empty()) {
                const auto path = file.pathBefore();
                before = asText(co_await git([repo, parent, path](const CancelToken& cancel) { return repo.blob(parent, path, cancel); }));
            }
            if (file.status != TrevixKit::CommitFile::Status::deleted) {
                const auto id = shown.id;
                const auto path = file.path;
                after = asText(co_await git([repo, id, path](const CancelToken& cancel) { return repo.blob(id, path, cancel); }));
            }
        } catch (const CancellationError&) {
            // Entries gathered so far are dropped, so a cancelled task never passes off a partial
            // list as complete.
            co_return std::nullopt;
        }
        // Without chosen collection files, each file becomes one entry, and paths of unknown kind
        // are left out.
        if (!repo.files) {
            const auto kind = TrevixKit::spaceFileKindOfPath(file.path);
            if (!kind)
                continue;
            CommitEntry entry;
            entry.file = file;
            // The new version names the entry, the old one does so when there is no new version,
            // and the file name is the last resort.
            entry.name = jsonName(after ? after : before).value_or(fileName(file.path));
            if (before || after)
                entry.changes = TrevixKit::FieldDiff::fieldChanges(*kind, before, after);
            entries.push_back(std::move(entry));
            continue;
        }
        // A chosen collection file: one entry per item the commit changed in it.
        std::optional<TrevixKit::Collection> collection;
        // Looks for the open collection stored in this file. An open collection without a file
        // gives none here, which never equals a path.
        if (m_app) {
            for (const auto& open : m_app->collections.get()) {
                if (itemFile(open.id) == file.path) {
                    collection = open;
                    break;
                }
            }
        }
        const auto& version = after ? after : before;
        // An environment has no items to list, so it is compared as a whole and gives a single
        // entry.
        if (version && TrevixKit::RepoFiles::isCollectionOrEnvironment(*version) == TrevixKit::RepoFiles::JSONKind::environment) {
            entries.push_back(CommitEntry {file, jsonName(version).value_or(fileName(file.path)),
                                           TrevixKit::FieldDiff::fieldChanges(TrevixKit::SpaceFileKind::environment, before, after)});
            continue;
        }
        const auto items = TrevixKit::CollectionFileChanges::itemChanges(before, after, file.path, collection);
        if (!items)
            continue;
        for (const auto& item : *items) {
            CommitEntry entry;
            entry.file = file;
            // A change to the collection itself is listed under the file's name, a change to an
            // item under the item's own name.
            entry.name = item.kind == TrevixKit::ItemChange::Kind::collection ? fileName(file.path) : item.name;
            std::vector<FieldChange> rows;
            for (auto change : item.changes) {
                change.label = item.name + " · " + change.label;
                rows.push_back(std::move(change));
            }
            entry.changes = std::move(rows);
            entries.push_back(std::move(entry));
        }
    }
    co_return entries;
}

} // namespace KelvorTrevix
