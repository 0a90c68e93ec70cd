/*
 * Finds the repository file behind an item and turns versions of such files into histories and
 * rows of changed fields. itemFile() gives paths relative to the space folder, and the other
 * methods compare and read by those. chosenFilesHistory() picks a reader by what the id belongs
 * to, trying a Collection v3 location, then a collection file, then another file of the
 * repository, and passes it to keptHistory() for running and caching. Work handed to git or to the
 * worker captures copies, because the model can change while it runs.
 */
#include <KelvorTrevix/model/git/GitModel.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/git/GitModelText.h>
#include <TrevixKit/merge/CollectionV3History.h>
#include <TrevixKit/merge/FieldDiff.h>
#include <TrevixKit/storage/RepoFiles.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/EnvironmentV3.h>
#include <platform/Files.h>
#include <platform/Translate.h>

namespace KelvorTrevix {

using namespace KelvorPlatform;
using TrevixKit::FieldChange;
using TrevixKit::FileHistoryEntry;
using TrevixKit::GitRepository;
using TrevixKit::ItemChange;
namespace CollectionV3 = TrevixKit::CollectionV3;
namespace fs = std::filesystem;

namespace {

// Histories in a repository with chosen files look this far back.
constexpr int chosenFilesHistoryLimit = 100;

// The separator keeps {"ab", "c"} and {"a", "bc"} apart. A flag rather than key.empty() decides
// where it goes, so an empty first part, as with no HEAD, still holds its place.
std::string joinedKey(std::initializer_list<std::string_view> parts)
{
    std::string key;
    bool first = true;
    for (const auto part : parts) {
        if (!first)
            key += '\x1f';
        key += part;
        first = false;
    }
    return key;
}

// The folder with symbolic links resolved as far as it exists, without a trailing separator.
fs::path resolved(const fs::path& path)
{
    std::error_code error;
    // The overload with an error code does not throw for a failed lookup; the path is then tidied
    // as text only, with its links left in.
    auto result = fs::weakly_canonical(path, error);
    if (error)
        result = path.lexically_normal();
    // For "/a/b/" the file name is empty and the parent is "/a/b". The root "/" is its own parent
    // and keeps its slash, which itemFile() allows for.
    if (!result.has_filename() && result.has_parent_path())
        result = result.parent_path();
    return result;
}

// The commits of a space log that changed one file, as history entries of that file. The log
// lists paths from the work-tree top.
std::vector<FileHistoryEntry> fileEntries(const std::vector<TrevixKit::GitCommit>& commits, const GitRepository& repo,
                                          const std::string& path)
{
    const std::string fromTop = repo.prefixed(path);
    std::vector<FileHistoryEntry> entries;
    for (const auto& commit : commits) {
        // Merge commits are left out, even when they list the file.
        if (commit.parents.size() > 1)
            continue;
        if (std::ranges::find(commit.files, fromTop) == commit.files.end())
            continue;
        FileHistoryEntry entry;
        entry.commit = commit;
        // The log gives names only, so each entry is marked modified, even for the commit that
        // added or deleted the file. historyChanges() therefore asks for both versions of chosen
        // files whatever the status says.
        entry.file.status = TrevixKit::CommitFile::Status::modified;
        entry.file.path = path;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

std::optional<std::string> GitModel::itemFile(const std::string& id) const
{
    if (!repository.get() || !m_app || !m_app->files.get())
        return std::nullopt;
    return itemFile(id, m_app->files.get()->fileURL(id));
}

std::optional<std::string> GitModel::itemFile(const std::string& id, const std::optional<fs::path>& file) const
{
    // The file is passed in so that history() can hand over one it got from the store without
    // waiting. A file outside the space folder gives no path.
    if (!repository.get() || !m_app || !file)
        return std::nullopt;
    const GitRepository& repo = *repository.get();
    // Compared with links resolved on both sides, so a space folder reached through a link
    // still gives paths inside it.
    const std::string folder = resolved(repo.top / repo.prefix).generic_string();
    const std::string full = resolved(*file).generic_string();
    // The character after the prefix has to be a separator: with folder "/r/api", "/r/api/x.json"
    // gives "x.json" while "/r/api2/x.json" is turned down. The size test comes first, since it
    // rules out the folder itself and keeps the index in range.
    if (full.size() <= folder.size() || !full.starts_with(folder) || (full[folder.size()] != '/' && !folder.ends_with('/')))
        return std::nullopt;
    std::string path = full.substr(folder.size());
    if (path.starts_with('/'))
        path.erase(0, 1);
    // With chosen files the store's path is already the file. In a space folder, a collection or
    // folder is a directory, and its own data lies in a marker file inside: folder "col/auth"
    // becomes "col/auth/_folder.json".
    if (repo.files)
        return path;
    if (findCollection(*m_app, id))
        return path + "/_collection.json";
    for (const auto& collection : m_app->collections.get()) {
        // `children` tells a folder from a request. An id that no open collection holds keeps its
        // path as it is.
        if (const auto* item = collection.item(id); item && item->children)
            return path + "/_folder.json";
    }
    return path;
}

Task<std::vector<FileHistoryEntry>> GitModel::chosenFilesHistory(std::string id, GitRepository repo)
{
    auto self = shared_from_this();
    // Taken from the change row as a fallback, for an item the application's files no longer know,
    // such as a deleted one.
    std::optional<std::string> itemPath;
    for (const auto& row : rows.get()) {
        if (row.id != id)
            continue;
        for (const auto& path : row.paths) {
            if (CollectionV3::isItemFile(path)) {
                itemPath = path;
                break;
            }
        }
        break;
    }
    std::optional<std::pair<std::string, CollectionV3::Owner>> location;
    if (m_app && m_app->files.get())
        location = m_app->files.get()->v3Owner(id);
    if (!location && itemPath)
        location = v3Item(*itemPath);
    // HEAD is the first part of the keys below, so kept histories stop matching once it moves.
    const std::string head = status->head.value_or("");

    if (location) {
        const auto [folder, owner] = *location;
        co_return co_await keptHistory(joinedKey({head, folder, owner.filePath().value_or(""), id}),
                                       [repo, folder, owner, id](const CancelToken& cancel) {
                                           return CollectionV3::history(owner, folder, id, chosenFilesHistoryLimit, repo, cancel);
                                       });
    }

    // A copy, because the read runs later and the open collections may have changed by then.
    std::optional<TrevixKit::Collection> collection;
    bool isCollection = false;
    if (m_app) {
        if (auto own = m_app->collection(id)) {
            collection = std::move(own);
            isCollection = true;
        } else {
            for (const auto& open : m_app->collections.get()) {
                if (open.containsItem(id)) {
                    collection = open;
                    break;
                }
            }
        }
    }
    const auto collectionFile = collection ? itemFile(collection->id) : std::nullopt;
    // The commits of the space log that changed one file.
    const auto fileLog = [repo](std::string path) {
        return [repo, path](const CancelToken& cancel) { return fileEntries(repo.log(chosenFilesHistoryLimit, "HEAD", cancel), repo, path); };
    };
    if (collection && collectionFile) {
        const std::string path = *collectionFile;
        const std::string key = joinedKey({head, path, id});
        // A collection's history is that of its whole file. An item shares the file with others,
        // so its reader also gets the id and the current collection.
        if (isCollection)
            co_return co_await keptHistory(key, fileLog(path));
        co_return co_await keptHistory(key, [repo, id, path, current = *collection](const CancelToken& cancel) {
            return repo.itemHistory(id, path, current, chosenFilesHistoryLimit, cancel);
        });
    }

    // An environment or globals file of the repository: read every time, never kept.
    const auto file = itemFile(id);
    if (!file)
        co_return std::vector<FileHistoryEntry> {};
    co_return co_await keptHistory(std::nullopt, fileLog(*file));
}

// The path is tested first, then the content, and what is left is treated as a collection file. No
// value means the versions could not be compared as one; an empty list means nothing differs.
std::optional<std::vector<FieldChange>> GitModel::fieldChanges(const std::optional<std::string>& before,
                                                               const std::optional<std::string>& after,
                                                               const std::string& path) const
{
    using TrevixKit::SpaceFileKind;
    if (TrevixKit::EnvironmentV3::isEnvironmentPath(path)) {
        return TrevixKit::FieldDiff::fieldChanges(SpaceFileKind::environment, TrevixKit::EnvironmentV3::jsonData(before, path),
                                                  TrevixKit::EnvironmentV3::jsonData(after, path));
    }
    // Either version can tell the kind: an added file has only `after`, a deleted one only
    // `before`.
    const auto& version = before ? before : after;
    if (version && TrevixKit::RepoFiles::isCollectionOrEnvironment(*version) == TrevixKit::RepoFiles::JSONKind::environment)
        return TrevixKit::FieldDiff::fieldChanges(SpaceFileKind::environment, before, after);
    std::optional<TrevixKit::Collection> collection;
    if (m_app) {
        for (const auto& open : m_app->collections.get()) {
            if (itemFile(open.id) == path) {
                collection = open;
                break;
            }
        }
    }
    const auto items = TrevixKit::CollectionFileChanges::itemChanges(before, after, path, collection);
    if (!items)
        return std::nullopt;
    std::vector<FieldChange> rows;
    for (const auto& item : *items) {
        for (auto& row : fieldRows(item))
            rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<FieldChange> GitModel::fieldRows(const ItemChange& change)
{
    const bool isItem = change.kind != ItemChange::Kind::collection;
    const std::string prefix = isItem ? change.name + " \u00B7 " : std::string();
    if (isItem && change.isNew) {
        // A request added, beside Deleted and Moved.
        return {FieldChange {change.id, prefix + tr("New"), std::nullopt, change.method, {}}};
    }
    if (change.isGone)
        return {FieldChange {change.id, prefix + tr("Deleted"), change.method, std::nullopt, {}}};
    std::vector<FieldChange> rows;
    rows.reserve(change.changes.size());
    for (const auto& field : change.changes)
        rows.push_back(FieldChange {change.id + "/" + field.id, prefix + field.label, field.before, field.after, field.lines});
    return rows;
}

// Reads an item's name from its file when the open collection does not hold it. No value means
// that the item is held there, is neither folder nor request, or cannot be read.
Task<std::optional<std::string>> GitModel::v3ItemName(std::string path, TrevixKit::WorkspaceFiles::FileUnit unit,
                                                      GitRepository repo)
{
    using Kind = TrevixKit::WorkspaceFiles::FileUnit::Kind;
    auto self = shared_from_this();
    if (unit.kind != Kind::folder && unit.kind != Kind::request)
        co_return std::nullopt;
    if (m_app) {
        const TrevixKit::Collection* collection = unit.collectionID ? findCollection(*m_app, *unit.collectionID) : nullptr;
        if (collection && collection->item(unit.id))
            co_return std::nullopt;
    }
    const auto location = v3Item(path);
    if (!location)
        co_return std::nullopt;
    const auto owner = location->second;
    const auto ownFile = owner.filePath();
    if (!ownFile)
        co_return std::nullopt;
    const std::string file = location->first + "/" + *ownFile;
    std::optional<std::string> data;
    // HEAD is asked first, so a deleted item still gets its name; a file not committed yet is
    // found in the work tree below.
    if (auto bytes = co_await git([repo, file](const CancelToken& cancel) { return repo.blob("HEAD", file, cancel); }))
        data = std::string(bytes->begin(), bytes->end());
    if (!data) {
        const auto top = repo.top;
        // blob() is given the path as the space sees it, while the work-tree read starts at the
        // top and needs the prefix.
        const auto relative = repo.prefixed(file);
        data = co_await onWorker([top, relative] { return GitModelText::workingFileText(top, relative); });
    }
    if (!data)
        co_return std::nullopt;
    co_return CollectionV3::requestName(*data, owner);
}

} // namespace KelvorTrevix
