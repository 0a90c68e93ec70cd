/*
 * Works out which fields differ between two versions of an item, for uncommitted rows, for history
 * entries and for the files of a commit. The methods copy the repository, fetch both versions as
 * text through git() or the worker, and pass them to FieldDiff with the kind of data they hold.
 * Collection v3 items are compared in their comparable form, chosen v2.1 files by item changes and
 * fieldRows(), and a space's own files by the kind their path gives. For a space's own files
 * changes() only names the entries, and entryChanges() reads the fields of one entry later.
 * Histories pass through keptHistory(), which caches them by key.
 */
#include <KelvorTrevix/model/git/GitModel.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/git/GitModelText.h>
#include <TrevixKit/merge/CollectionV3History.h>
#include <TrevixKit/merge/FieldDiff.h>
#include <TrevixKit/merge/SpaceFileKind.h>
#include <TrevixKit/storage/RepoFiles.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <TrevixKit/v3/Comparable.h>
#include <TrevixKit/v3/EnvironmentV3.h>
#include <json/JSONValue.h>
#include <platform/Files.h>

namespace KelvorTrevix {

using namespace KelvorPlatform;
using TrevixKit::CommitFile;
using TrevixKit::FieldChange;
using TrevixKit::GitRepository;
using TrevixKit::SpaceFileKind;
namespace CollectionV3 = TrevixKit::CollectionV3;
namespace EnvironmentV3 = TrevixKit::EnvironmentV3;

using GitModelText::jsonName;
using GitModelText::lastComponent;

namespace {

constexpr int historyLimit = 300;

// Keeps a missing version apart from an empty one: no bytes at all stays no value, while a file of
// zero length becomes an empty string.
std::optional<std::string> asText(const std::optional<Bytes>& bytes)
{
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// For callers that show a plain list, where versions that cannot be compared look the same as
// versions without a difference.
std::vector<FieldChange> orEmpty(std::optional<std::vector<FieldChange>> changes)
{
    return changes ? std::move(*changes) : std::vector<FieldChange> {};
}

// An owner of kind `other` is compared as a request.
SpaceFileKind ownerKind(const CollectionV3::Owner& owner)
{
    switch (owner.kind()) {
    case CollectionV3::Owner::Kind::collection:
        return SpaceFileKind::collection;
    case CollectionV3::Owner::Kind::folder:
        return SpaceFileKind::folder;
    case CollectionV3::Owner::Kind::request:
    case CollectionV3::Owner::Kind::other:
        break;
    }
    return SpaceFileKind::request;
}

// Rows of kind `other` are compared as requests, as in ownerKind().
SpaceFileKind rowKind(ChangeRow::Kind kind)
{
    switch (kind) {
    case ChangeRow::Kind::collection:
        return SpaceFileKind::collection;
    case ChangeRow::Kind::folder:
        return SpaceFileKind::folder;
    case ChangeRow::Kind::environment:
        return SpaceFileKind::environment;
    case ChangeRow::Kind::request:
    case ChangeRow::Kind::other:
        break;
    }
    return SpaceFileKind::request;
}

// A space file's text at a revision through the model's gate; none when git has none.
Task<std::optional<std::string>> blobText(GitModel& model, GitRepository repo, std::string revision, std::string path)
{
    // The model is taken by reference, so the caller has to keep it alive until this ends, which
    // the methods here do with `self`. The other arguments are values, because a coroutine may
    // outlive what its caller passed.
    co_return asText(co_await model.git([repo, revision, path](const CancelToken& cancel) {
        return repo.blob(revision, path, cancel);
    }));
}

// A Collection v3 item as one revision holds it, in its comparable form.
Task<std::optional<std::string>> committedItem(GitModel& model, GitRepository repo, std::string folder,
                                               CollectionV3::Owner owner, std::string revision, std::string id)
{
    co_return co_await model.git([repo, folder, owner, revision, id](const CancelToken& cancel) {
        return CollectionV3::committedData(owner, folder, revision, id, repo, cancel);
    });
}

// The item an open request or connection tab shows, with its edits not saved yet; the
// collection tells apart the tabs of copies of one file, which share item ids.
const ItemTab* openItemTab(const AppModel& app, const std::optional<std::string>& collectionID, const std::string& id)
{
    // The first matching tab wins. The pointer is borrowed from the tab list, so use it before the
    // next suspension, after which the tab may be closed.
    for (const auto& tab : app.tabs.get()) {
        const auto& item = tab.itemTab();
        if (item && item->itemID().get() == id && item->collectionID().get() == collectionID)
            return item.get();
    }
    return nullptr;
}

} // namespace

// Tries the sources in order: Collection v3 items, chosen v2.1 files, environments, an open tab,
// and last the file in the work tree. The row comes by value because it is read again after each
// wait.
Task<std::vector<FieldChange>> GitModel::uncommittedChanges(ChangeRow row)
{
    auto self = shared_from_this();
    if (!repository.get())
        co_return std::vector<FieldChange> {};
    const GitRepository repo = *repository.get();

    // Collection v3 items compare HEAD with what the application holds, edits of tabs included.
    if (repo.files && row.collectionID && m_app && m_app->files.get() && m_app->files.get()->isV3(*row.collectionID)) {
        if (row.kind == ChangeRow::Kind::environment || row.kind == ChangeRow::Kind::other)
            co_return std::vector<FieldChange> {};
        std::optional<std::string> head;
        // Several paths of a row can belong to one item, and its owner is then asked for only
        // once. The search stops at the first owner for which HEAD has data.
        std::vector<CollectionV3::Owner> tried;
        for (const auto& path : row.paths) {
            const auto location = v3Item(path);
            if (!location || !location->second.filePath() || std::ranges::find(tried, location->second) != tried.end())
                continue;
            tried.push_back(location->second);
            head = co_await committedItem(*this, repo, location->first, location->second, "HEAD", row.id);
            if (head)
                break;
        }
        // Both can have changed during the waits above. Without this test a stopped read would
        // leave `head` empty and the item would look newly added.
        if ((co_await currentCancelToken()).isCancelled() || !m_app)
            co_return std::vector<FieldChange> {};
        std::optional<std::string> current;
        // `current` stays empty when the collection or the item is no longer held, and the
        // comparison then sees HEAD's data on one side only, as for a deletion.
        if (const TrevixKit::Collection* collection = row.collectionID ? findCollection(*m_app, *row.collectionID) : nullptr) {
            if (row.kind == ChangeRow::Kind::collection) {
                current = CollectionV3::comparableData(*collection, row.id);
            } else if (const auto* stored = collection->item(row.id)) {
                const ItemTab* tab = openItemTab(*m_app, row.collectionID, row.id);
                // tab->item() is given the stored item and answers with what the tab shows. Both
                // sides use the comparable form, so differences in how the files are written do
                // not count as changes.
                current = CollectionV3::comparableData(tab ? tab->item(*stored) : *stored, row.id);
            }
        }
        co_return orEmpty(TrevixKit::FieldDiff::fieldChanges(rowKind(row.kind), head, current));
    }

    // Rows of chosen Collection v2.1 files carry their item changes already.
    if (repo.files && row.kind == ChangeRow::Kind::collection) {
        // No git run is needed here: the rows are built from the changes that were found when the
        // list of changes was made.
        std::vector<FieldChange> all;
        for (const auto& item : row.items) {
            for (auto& change : fieldRows(item))
                all.push_back(std::move(change));
        }
        co_return all;
    }

    std::optional<std::string> head;
    std::string headPath;
    // The first path that HEAD holds supplies the old version. If none is there, `head` stays
    // empty and the row counts as new.
    for (const auto& path : row.paths) {
        head = co_await blobText(*this, repo, "HEAD", path);
        if (head)
            break;
    }

    if (repo.files && row.kind == ChangeRow::Kind::environment) {
        const auto path = std::ranges::find_if(row.paths, [](const std::string& p) { return EnvironmentV3::isEnvironmentPath(p); });
        if (path != row.paths.end()) {
            // Both sides are brought to the same JSON form, the old one from the file's text and
            // the new one from the environment the application holds.
            const auto before = EnvironmentV3::jsonData(head, *path);
            std::optional<std::string> after;
            if (m_app) {
                if (const auto environment = m_app->environment(row.id))
                    after = EnvironmentV3::jsonData(*environment);
            }
            co_return orEmpty(TrevixKit::FieldDiff::fieldChanges(SpaceFileKind::environment, before, after));
        }
    }

    // An item open in a tab compares with what the tab shows now, saved or not.
    if (m_app) {
        // Taken only when the tab's stored item is found too; otherwise the comparison goes on to
        // the file on disk. `m_app` was tested again just above because the reads of HEAD may have
        // suspended.
        if (const ItemTab* tab = openItemTab(*m_app, row.collectionID, row.id)) {
            const TrevixKit::Collection* collection = row.collectionID ? findCollection(*m_app, *row.collectionID) : nullptr;
            if (const TrevixKit::Item* stored = collection ? collection->item(row.id) : nullptr)
                co_return orEmpty(TrevixKit::FieldDiff::changes(tab->item(*stored), head));
        }
    }

    std::optional<std::string> working;
    const auto top = repo.top;
    for (const auto& path : row.paths) {
        // The work tree is read from its top, so the space's prefix goes in front of the path.
        // `top` and `relative` are captured as copies for the worker.
        const auto relative = repo.prefixed(path);
        working = co_await onWorker([top, relative] { return GitModelText::workingFileText(top, relative); });
        if (working)
            break;
    }
    // Stays a request when no path tells a kind. For other rows the first path that does decides,
    // without regard to which path supplied the text.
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

// The commits that changed an item, limited in number. Chosen files take their own route, as many
// items can share one file there; in a space folder the item's path is enough.
Task<std::vector<TrevixKit::FileHistoryEntry>> GitModel::history(std::string id)
{
    auto self = shared_from_this();
    if (!repository.get())
        co_return std::vector<TrevixKit::FileHistoryEntry> {};
    const GitRepository repo = *repository.get();
    if (repo.files)
        co_return co_await chosenFilesHistory(std::move(id), repo);
    // Asked again a little later while the store's thread holds the store (it copies a big
    // space for a save or a reread), rather than waiting for it here on the window's thread.
    std::optional<std::optional<std::filesystem::path>> url;
    // The outer optional is empty while the store is busy, the inner one when the item has no
    // file, so an inner empty value ends the loop too. `m_app` and its files are tested again
    // after each 10 ms pause, since either can go away during it.
    for (;;) {
        if (!m_app || !m_app->files.get())
            co_return std::vector<TrevixKit::FileHistoryEntry> {};
        if ((url = m_app->files.get()->fileURLUnlessBusy(id)))
            break;
        co_await sleepFor(std::chrono::milliseconds(10));
    }
    const auto file = itemFile(id, *url);
    if (!file)
        co_return std::vector<TrevixKit::FileHistoryEntry> {};
    const std::string path = *file;
    // The key joins HEAD and the path, so a new commit makes the next call read again. The
    // separator keeps the two parts apart.
    co_return co_await keptHistory(status->head.value_or("") + "\x1f" + path,
                                   [repo, path](const CancelToken& cancel) { return repo.history(path, historyLimit, cancel); });
}

// Runs a history read, or answers from the cache when the key is known. Without a key the cache is
// neither asked nor filled.
Task<std::vector<TrevixKit::FileHistoryEntry>> GitModel::keptHistory(std::optional<std::string> key, HistoryRead read)
{
    auto self = shared_from_this();
    // Two calls made before the first read ends both run it, and the later one overwrites the
    // entry under the same key.
    if (key) {
        if (const auto cached = histories->find(*key); cached != histories->end())
            co_return cached->second;
    }
    std::vector<TrevixKit::FileHistoryEntry> entries;
    // A stopped run answers nothing and keeps nothing: an empty list kept here would hide the
    // history until HEAD moves.
    try {
        entries = co_await git(std::move(read));
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        entries.clear();
    }
    if (key)
        histories.modify([&](auto& map) { map[*key] = entries; });
    co_return entries;
}

// The fields one history entry changed. No value means that the versions cannot be compared, that
// there is no repository, or that the read was stopped.
Task<std::optional<std::vector<FieldChange>>> GitModel::historyChanges(TrevixKit::FileHistoryEntry entry)
{
    auto self = shared_from_this();
    if (!repository.get())
        co_return std::nullopt;
    const GitRepository repo = *repository.get();
    // Entries that carry the item's two versions need no further git run. The others name only a
    // commit and a file, and their versions are fetched below.
    if (entry.hasContents()) {
        // Folder is the starting guess. A Collection v3 path settles the kind by itself; otherwise
        // the JSON is looked at: {"name": "A", "item": []} stays a folder, {"name": "B",
        // "request": {}} becomes a request. Text that does not parse leaves the guess standing.
        SpaceFileKind kind = SpaceFileKind::folder;
        if (const auto location = v3Item(entry.file.path)) {
            kind = ownerKind(location->second);
        } else if (const auto data = asText(entry.itemAfter ? entry.itemAfter : entry.itemBefore)) {
            try {
                const auto value = KelvorJSON::JSONValue::parse(std::string_view(*data));
                if (value.isObject() && value.member("request"))
                    kind = SpaceFileKind::request;
            } catch (const std::exception&) {
            }
        }
        co_return TrevixKit::FieldDiff::fieldChanges(kind, asText(entry.itemBefore), asText(entry.itemAfter));
    }
    const auto kind = TrevixKit::spaceFileKindOfPath(entry.file.path);
    // From here on a missing kind means chosen files, and these return before `kind` is
    // dereferenced at the end.
    if (!repo.files && !kind)
        co_return std::nullopt;
    std::optional<std::string> before;
    try {
        // A merge is compared with its first parent, and a root commit has no old version.
        // pathBefore() is used so that a renamed file is found under the name the parent knew.
        if (!entry.commit.parents.empty())
            before = co_await blobText(*this, repo, entry.commit.parents.front(), entry.file.pathBefore());
        std::optional<std::string> after;
        // Entries of chosen files are marked modified whatever happened, so their status cannot
        // rule out the read. A deleted file has no blob at the commit, which leaves `after` empty.
        if (repo.files || entry.file.status != CommitFile::Status::deleted)
            after = co_await blobText(*this, repo, entry.commit.id, entry.file.path);
        if (repo.files)
            co_return fieldChanges(before, after, entry.file.path);
        if (!before && !after)
            co_return std::nullopt;
        co_return TrevixKit::FieldDiff::fieldChanges(*kind, before, after);
    } catch (const CancellationError&) {
        co_return std::nullopt;
    }
}

void GitModel::revealInFileManager(const std::string& path) const
{
    if (!repository.get() || !m_options.reveal)
        return;
    // The path is relative to the space folder and gets the prefix before it is joined to the
    // work-tree top.
    m_options.reveal(repository.get()->top / repository.get()->prefixed(path));
}


// ---- Changes in a commit -----------------------------------------------------------------------

std::optional<TrevixKit::GitCommit> GitModel::commit(const std::string& id) const
{
    // The listed commits come first. Those opened earlier serve a tab whose commit the current
    // list does not hold.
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
    // Stored before the tab opens, because the tab is given only the id and the commit has to be
    // found by commit().
    openedCommits.modify([&](auto& map) { map[opened.id] = opened; });
    if (m_app)
        m_app->openTab(Tab::commit(opened.id));
}

// Lists what a commit changed. No repository or a failed file list gives an empty list, while a
// stopped read gives no value, so a caller can tell a stop from a commit with nothing to show.
Task<std::optional<std::vector<GitModel::CommitEntry>>> GitModel::changes(TrevixKit::GitCommit shown)
{
    auto self = shared_from_this();
    std::vector<CommitEntry> entries;
    try {
        if (!repository.get())
            co_return entries;
        const GitRepository repo = *repository.get();
        std::vector<CommitFile> files;
        try {
            files = co_await git([repo, shown](const CancelToken& cancel) { return repo.changedFiles(shown, cancel); });
        } catch (const CancellationError&) {
            // Passed on to the outer handler, which turns it into no value.
            throw;
        } catch (const std::exception&) {
            co_return entries;
        }
        // An empty string marks a root commit, and the reads of an old version below are skipped
        // for it. For a merge only the first parent counts.
        const std::string parent = shown.parents.empty() ? std::string() : shown.parents.front();

        // A space's own files are named on the worker, read in a few runs of git; what each
        // changed waits for its row to be shown.
        if (!repo.files) {
            co_return co_await git([repo, id = shown.id, parent, files = std::move(files)](const CancelToken& cancel) mutable {
                // Files that are not the space's own are dropped before `asked` and `named` are
                // built. Both then follow the order of `files`, so the index readBlobs() reports
                // fits `named` as well.
                std::erase_if(files, [](const CommitFile& file) { return !TrevixKit::spaceFileKindOfPath(file.path); });
                std::vector<std::pair<std::string, std::string>> asked;
                asked.reserve(files.size());
                // Builds pairs of revision and path. A changed col/r.json is asked for at the
                // commit itself; a deleted one at the parent, where it still exists.
                for (const auto& file : files) {
                    // The name the file has after the commit, or had before it was deleted.
                    if (file.status != CommitFile::Status::deleted || parent.empty())
                        asked.emplace_back(id, file.path);
                    else
                        asked.emplace_back(parent, file.pathBefore());
                }
                std::vector<CommitEntry> named;
                named.reserve(files.size());
                // Moved, not copied: what the run holds is freed here, not on the window's thread.
                for (auto& file : files) {
                    // The name is taken before the file is moved into its entry, as moving empties
                    // the path. It remains the entry's name if the contents give none.
                    std::string name = fileName(file.path);
                    named.push_back(CommitEntry {std::move(file), std::move(name), std::nullopt, true});
                }
                files = {};
                repo.readBlobs(asked, [&](std::size_t index, std::optional<Bytes> bytes) {
                    if (auto name = jsonName(asText(bytes)))
                        named[index].name = std::move(*name);
                }, cancel);
                return std::optional(std::move(named));
            });
        }

        // Collection v3 files, grouped by the item whose own file they share.
        struct Group {
            // An index rather than a pointer, since `entries` grows while groups are added and may
            // move its elements.
            std::size_t entry;
            std::string folder;
            CollectionV3::Owner owner;
            CollectionV3::Owner ownerBefore;
            std::string id;
        };
        std::vector<std::optional<std::pair<std::string, CollectionV3::Owner>>> locations;
        locations.reserve(files.size());
        for (const auto& file : files)
            locations.push_back(v3Item(file.path));
        std::vector<Group> groups;
        std::map<std::string, std::size_t> groupByKey;
        // Sorts the Collection v3 files into groups. The first file of an item adds a group and an
        // entry whose name is filled in later; files without a v3 location wait for the last loop.
        for (std::size_t index = 0; index < files.size(); ++index) {
            const auto& location = locations[index];
            if (!location)
                continue;
            const auto& file = files[index];
            const auto ownFile = location->second.filePath();
            // Without an own file there is no item to compare, so the changed file is listed by
            // its name alone, with no field changes.
            if (!ownFile) {
                entries.push_back(CommitEntry {file, std::string(lastComponent(file.path)), std::nullopt});
                continue;
            }
            // `groups.size()` is the index the new group is about to get. For a key already
            // present try_emplace() changes nothing and answers with the index of the existing
            // group.
            const auto [found, added] = groupByKey.try_emplace(location->first + "\x1f" + *ownFile, groups.size());
            if (!added) {
                // The entry should show the item's own file. If a companion file came first, it is
                // replaced here; two files of one item still give one entry.
                if (CollectionV3::isItemFile(file.path))
                    entries[groups[found->second].entry].file = file;
                continue;
            }
            groups.push_back(Group {entries.size(), location->first, location->second, location->second, {}});
            entries.push_back(CommitEntry {file, {}, std::nullopt});
        }
        std::vector<std::string> groupPaths;
        for (auto& group : groups) {
            const auto& file = entries[group.entry].file;
            // The group's file may be a later one than the first: its own location decides.
            if (const auto location = v3Item(file.path)) {
                group.folder = location->first;
                group.owner = group.ownerBefore = location->second;
            }
            // After a rename the old version belongs to another owner, so the parent has to be
            // asked with the location of the old path.
            if (CollectionV3::isItemFile(file.path)) {
                if (const auto old = v3Item(file.pathBefore()))
                    group.ownerBefore = old->second;
            }
            groupPaths.push_back(file.path);
        }
        // The paths of the groups are looked up together, in one call, after the loop above has
        // settled which file stands for each group.
        std::map<std::string, TrevixKit::WorkspaceFiles::FileUnit> units;
        if (m_app && m_app->files.get() && !groupPaths.empty())
            units = m_app->files.get()->itemsByPath(groupPaths);
        for (auto& group : groups) {
            const auto& path = entries[group.entry].file.path;
            const auto unit = units.find(path);
            // An item the application does not hold, such as one deleted since, goes by its path
            // instead of an id.
            group.id = unit != units.end() && !unit->second.id.empty() ? unit->second.id : path;
        }

        // Groups are read one after another, and `entries` does not grow in this loop, so the
        // reference taken below stays valid.
        for (const auto& group : groups) {
            const auto after = co_await committedItem(*this, repo, group.folder, group.owner, shown.id, group.id);
            std::optional<std::string> before;
            // For a root commit `before` stays empty and the item appears as added.
            if (!parent.empty())
                before = co_await committedItem(*this, repo, group.folder, group.ownerBefore, parent, group.id);
            std::optional<std::string> name;
            if (const auto ownFile = group.owner.filePath()) {
                if (const auto data = co_await blobText(*this, repo, shown.id, group.folder + "/" + *ownFile))
                    name = CollectionV3::requestName(*data, group.owner);
            }
            // The commit has no file for an item it deleted, so the name is read from the parent.
            // When that gives nothing either, the last part of the folder's path is used.
            if (!name) {
                const auto& named = group.ownerBefore.filePath() ? group.ownerBefore : group.owner;
                if (const auto ownFile = named.filePath()) {
                    const std::string revision = parent.empty() ? shown.id : parent;
                    if (const auto data = co_await blobText(*this, repo, revision, group.folder + "/" + *ownFile))
                        name = CollectionV3::requestName(*data, named);
                }
            }
            auto& entry = entries[group.entry];
            entry.name = name ? *name : std::string(lastComponent(group.folder));
            // With neither version readable the entry keeps no value for its changes, which
            // differs from an empty list of differences.
            if (before || after)
                entry.changes = TrevixKit::FieldDiff::fieldChanges(ownerKind(group.owner), before, after);
        }

        // Every other file of a code repository.
        for (std::size_t index = 0; index < files.size(); ++index) {
            // Files with a v3 location have their entries already. `locations` was filled in the
            // order of `files`, so one index serves both.
            if (locations[index])
                continue;
            const auto& file = files[index];
            std::optional<std::string> before;
            if (!parent.empty())
                before = co_await blobText(*this, repo, parent, file.pathBefore());
            std::optional<std::string> after;
            if (file.status != CommitFile::Status::deleted)
                after = co_await blobText(*this, repo, shown.id, file.path);
            // The new version is preferred, and a deleted file falls back on the old one. It
            // decides the name and the kind below, and is empty when neither could be read.
            const auto& version = after ? after : before;
            if (EnvironmentV3::isEnvironmentPath(file.path)) {
                std::string name = CollectionV3::displayName(file.path);
                if (version) {
                    // An environment that cannot be read keeps the name made from its path, and
                    // its entry is still listed.
                    try {
                        name = EnvironmentV3::read(*version, file.path).name;
                    } catch (const std::exception&) {
                    }
                }
                entries.push_back(CommitEntry {file, std::move(name),
                                               TrevixKit::FieldDiff::fieldChanges(SpaceFileKind::environment,
                                                                                  EnvironmentV3::jsonData(before, file.path),
                                                                                  EnvironmentV3::jsonData(after, file.path))});
                continue;
            }
            // Told by content, since other environment files have no path of their own kind. Where
            // neither version exists there is nothing to look at and the file is tried as a
            // collection.
            if (version && TrevixKit::RepoFiles::isCollectionOrEnvironment(*version) == TrevixKit::RepoFiles::JSONKind::environment) {
                entries.push_back(CommitEntry {file, jsonName(version).value_or(fileName(file.path)),
                                               TrevixKit::FieldDiff::fieldChanges(SpaceFileKind::environment, before, after)});
                continue;
            }
            std::optional<TrevixKit::Collection> collection;
            if (m_app) {
                for (const auto& open : m_app->collections.get()) {
                    // The open collection stored in this file, if there is one, is passed along to
                    // the comparison of items. Both paths are relative to the space folder.
                    if (itemFile(open.id) == file.path) {
                        collection = open;
                        break;
                    }
                }
            }
            const auto items = TrevixKit::CollectionFileChanges::itemChanges(before, after, file.path, collection);
            // A file that gives no item changes adds no entry, so JSON that is not a collection
            // does not appear in the list.
            for (const auto& item : items.value_or(std::vector<TrevixKit::ItemChange> {})) {
                // One file can give several entries. If the collection itself and two of its
                // requests changed, three entries share the file: the first is called by the file
                // name, the others by the requests' names.
                entries.push_back(CommitEntry {file,
                                               item.kind == TrevixKit::ItemChange::Kind::collection ? fileName(file.path) : item.name,
                                               fieldRows(item)});
            }
        }
    } catch (const CancellationError&) {
        // Entries gathered before the stop are dropped, so a partial list is not taken for the
        // whole commit.
        co_return std::nullopt;
    }
    co_return entries;
}

// Reads the fields of one entry of a space's own files, the part that changes() leaves for later.
// Any other path has no kind and gives no value.
Task<std::optional<std::vector<FieldChange>>> GitModel::entryChanges(TrevixKit::GitCommit shown, CommitEntry entry)
{
    auto self = shared_from_this();
    try {
        if (!repository.get())
            co_return std::nullopt;
        const GitRepository repo = *repository.get();
        const auto kind = TrevixKit::spaceFileKindOfPath(entry.file.path);
        if (!kind)
            co_return std::nullopt;
        std::optional<std::string> before;
        // The old version comes from the first parent under the file's earlier name, the same rule
        // by which changes() picks its revisions.
        if (!shown.parents.empty())
            before = co_await blobText(*this, repo, shown.parents.front(), entry.file.pathBefore());
        std::optional<std::string> after;
        // A deleted file is not asked for at the commit; with `after` empty the comparison sees
        // only the old side.
        if (entry.file.status != CommitFile::Status::deleted)
            after = co_await blobText(*this, repo, shown.id, entry.file.path);
        // With both versions missing there is nothing to compare, and no value is returned rather
        // than an empty list that would read as unchanged.
        if (!before && !after)
            co_return std::nullopt;
        co_return TrevixKit::FieldDiff::fieldChanges(*kind, before, after);
    } catch (const CancellationError&) {
        co_return std::nullopt;
    }
}

} // namespace KelvorTrevix
