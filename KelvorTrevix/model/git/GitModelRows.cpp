#include <KelvorTrevix/model/git/GitModel.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/git/GitItemIndex.h>
#include <KelvorTrevix/model/git/GitModelText.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <json/JSONValue.h>
#include <platform/Files.h>
#include <platform/ParallelFor.h>
#include <platform/Translate.h>
#include <platform/WorkerPool.h>

#include <sys/stat.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fstream>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace KelvorTrevix {

using namespace KelvorPlatform;
using TrevixKit::GitChange;
using TrevixKit::GitRepository;
using TrevixKit::GitStatus;
using TrevixKit::WorkspaceFiles;
using FileUnit = TrevixKit::WorkspaceFiles::FileUnit;
namespace fs = std::filesystem;

using GitModelText::jsonName;
using GitModelText::lastComponent;

namespace {

// Files that never become rows: Finder's litter and the space's own temporary files.
bool isIgnoredFile(std::string_view name)
{
    return name == ".DS_Store" || name.starts_with("._") || name.starts_with(".kelvortrevix-");
}

// Whether a path lies in a folder the space's saves stage new files in (while a save runs, or
// left by a kill until the next start clears it).
bool isInStaging(std::string_view path)
{
    return path.starts_with(".kelvortrevix-") || path.find("/.kelvortrevix-") != std::string_view::npos;
}

std::string bytesAsText(const std::optional<Bytes>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The shallow boundary of a clone ("shallow" in the shared git folder) as the file stands:
// empty for a full clone; none when it can't be told.
std::optional<std::string> shallowStamp(const GitRepository& repository)
{
    if (!repository.gitDirectory)
        return std::nullopt;
    std::filesystem::path common = *repository.gitDirectory;
    // A linked work tree names the shared folder in "commondir".
    std::error_code error;
    if (fs::exists(common / "commondir", error)) {
        std::ifstream file(common / "commondir");
        std::string line;
        if (!std::getline(file, line) || line.empty())
            return std::nullopt;
        common = std::filesystem::path(line).is_absolute() ? std::filesystem::path(line) : common / line;
    }
    struct stat state {};
    if (::stat((common / "shallow").c_str(), &state) != 0)
        return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    return std::to_string(state.st_ino) + ":" + std::to_string(state.st_size) + ":" + std::to_string(state.st_mtim.tv_sec) + "."
           + std::to_string(state.st_mtim.tv_nsec);
}

// How many files a slice of the change rows takes before the window's events run again.
constexpr std::size_t rowSlice = 1024;
// How many files are looked up together on the helper threads: a few slices at once, so the
// threads meet less often (on a busy machine each meeting may wait for a thread to be run).
constexpr std::size_t lookUpBatch = 4 * rowSlice;
// How many items a slice of the space's unit listing, and of the rows' containers, takes.
constexpr std::size_t listingSlice = 2048;
constexpr std::size_t containerSlice = 1024;

// The folders and collections holding the changes of rows [begin, end), into `result`.
void addContainers(const GitItemIndex& items, const std::vector<ChangeRow>& list, std::size_t begin, std::size_t end,
                   std::set<std::string>& result)
{
    const auto insertAncestors = [&](const TrevixKit::Collection& collection, const std::string& itemID) {
        if (const auto* entry = items.find(collection, itemID)) {
            for (const auto* folder = entry->parent; folder; folder = folder->parent)
                result.insert(folder->item->id);
        }
    };
    for (std::size_t index = begin; index < end; ++index) {
        const ChangeRow& row = list[index];
        if (!row.items.empty()) {
            if (const auto* collection = items.collection(row.id)) {
                result.insert(row.id);
                for (const auto& item : row.items) {
                    if (item.kind == TrevixKit::ItemChange::Kind::folder || item.kind == TrevixKit::ItemChange::Kind::request)
                        insertAncestors(*collection, item.id);
                }
            }
        }
        if ((row.kind == ChangeRow::Kind::request || row.kind == ChangeRow::Kind::folder) && row.collectionID) {
            if (const auto* collection = items.collection(*row.collectionID)) {
                result.insert(collection->id);
                insertAncestors(*collection, row.id);
            }
        }
    }
}

// What a list of rows gives the values stored beside it, against the list stored before and
// the user's ticks: new rows come ticked, a row kept keeps its tick.
struct RowSets {
    std::set<std::string> ids;
    std::set<std::string> ticked;
    std::set<std::string> allowed;
    std::map<std::string, GitChange::Kind> lettered;
    std::vector<std::string> conflicted;
    // Whether the ticks and allowed tokens are those they were made from: a hundred thousand
    // ids are compared here, not on the window's thread; and the new ticks, shared, when not.
    bool sameTicked = false;
    bool sameAllowed = false;
    std::shared_ptr<const std::set<std::string>> sharedTicks;
};

RowSets rowSets(const std::vector<ChangeRow>& built, const std::set<std::string>& previous, const std::set<std::string>& included,
                const std::set<std::string>& tokensAllowed)
{
    RowSets sets;
    for (const auto& row : built)
        sets.ids.insert(row.id);
    for (const auto& id : sets.ids) {
        if (!previous.contains(id) || included.contains(id))
            sets.ticked.insert(sets.ticked.end(), id);
    }
    std::set<std::string> keys;
    for (const auto& row : built) {
        for (auto& key : GitModel::warningKeys(row))
            keys.insert(std::move(key));
    }
    std::ranges::set_intersection(tokensAllowed, keys, std::inserter(sets.allowed, sets.allowed.end()));
    for (const auto& row : built) {
        sets.lettered.try_emplace(row.id, row.letter);
        if (row.letter == GitChange::Kind::conflicted)
            sets.conflicted.push_back(row.id);
    }
    for (const auto& row : built) {
        for (const auto& item : row.items) {
            if (item.isGone)
                continue;
            if (item.kind == TrevixKit::ItemChange::Kind::folder || item.kind == TrevixKit::ItemChange::Kind::request)
                sets.lettered[item.id] = item.isNew ? GitChange::Kind::added : GitChange::Kind::modified;
        }
    }
    return sets;
}

using FoldedUnits = std::unordered_map<std::string, std::pair<std::string, FileUnit>>;

// The unit whose path matches `path` case-insensitively, with that path; the folded names
// are made on first use.
std::optional<std::pair<std::string, FileUnit>> foldedMatch(const std::unordered_map<std::string, FileUnit>& index,
                                                            std::optional<FoldedUnits>& byKey, const std::string& path)
{
    if (!byKey) {
        byKey.emplace();
        byKey->reserve(index.size());
        for (const auto& [known, unit] : index) {
            if (!unit.id.empty())
                byKey->try_emplace(WorkspaceFiles::nameKey(known), known, unit);
        }
    }
    const auto found = byKey->find(WorkspaceFiles::nameKey(path));
    if (found == byKey->end())
        return std::nullopt;
    return found->second;
}

// A row of the changes list for the unit at `path`, named and placed from the open collections
// through their index.
ChangeRow rowFor(const GitModel& model, const GitItemIndex& items, const FileUnit& unit, std::string ownPath,
                 GitChange::Kind letter, const std::optional<std::string>& name)
{
    AppModel* const app = model.app();
    ChangeRow row;
    row.letter = letter;
    // The row keeps the path it is given (a status's own, moved in): no copy for each file.
    row.paths.push_back(std::move(ownPath));
    const std::string& path = row.paths.front();
    const bool chosenFiles = model.repository.get() && model.repository.get()->files.has_value();
    switch (unit.kind) {
    case FileUnit::Kind::other: {
        row.id = path;
        row.kind = ChangeRow::Kind::other;
        row.name = GitModel::fileName(path);
        if (path == WorkspaceFiles::markerFileName) {
            row.place = tr("Space settings");
        } else {
            std::vector<std::string> pieces;
            std::size_t start = 0;
            while (true) {
                const auto end = path.find('/', start);
                if (end == std::string::npos)
                    break;
                if (end > start)
                    pieces.push_back(path.substr(start, end - start));
                start = end + 1;
            }
            for (std::size_t index = 0; index < pieces.size(); ++index)
                row.place += (index ? "/" : "") + pieces[index];
        }
        row.collectionID = unit.collectionID;
        return row;
    }
    case FileUnit::Kind::environment: {
        row.id = unit.id;
        row.kind = ChangeRow::Kind::environment;
        if (auto environment = app ? app->environment(unit.id) : std::nullopt)
            row.name = environment->name;
        else
            row.name = name ? *name : GitModel::fileName(path);
        row.place = chosenFiles ? path : tr("Environments");
        return row;
    }
    case FileUnit::Kind::collection: {
        row.id = unit.id;
        row.kind = ChangeRow::Kind::collection;
        if (const auto* collection = items.collection(unit.id))
            row.name = collection->name;
        else
            row.name = name ? *name : GitModel::fileName(path);
        const bool v3 = app && app->repository().isV3(unit.id);
        row.place = chosenFiles && !v3 ? path : tr("Collection settings");
        row.collectionID = unit.id;
        return row;
    }
    case FileUnit::Kind::folder:
    case FileUnit::Kind::request:
        break;
    }
    row.id = unit.id;
    row.kind = unit.kind == FileUnit::Kind::request ? ChangeRow::Kind::request : ChangeRow::Kind::folder;
    std::optional<std::string> collectionID = unit.collectionID;
    if (!collectionID) {
        if (const auto* found = items.find(unit.id))
            collectionID = found->collection->id;
    }
    const TrevixKit::Collection* collection = collectionID ? items.collection(*collectionID) : nullptr;
    const GitItemIndex::Entry* entry = collection ? items.find(*collection, unit.id) : nullptr;
    const TrevixKit::Item* item = entry ? entry->item : nullptr;
    row.name = item ? item->name : name ? *name : GitModel::fileName(path);
    if (collection) {
        row.place = collection->name;
        if (entry && entry->parent) {
            // The enclosing folders, top level first, without a list made for each row.
            constexpr std::string_view separator = " \u203A ";
            std::size_t length = row.place.size();
            for (const auto* folder = entry->parent; folder; folder = folder->parent)
                length += separator.size() + folder->item->name.size();
            row.place.resize(length);
            std::size_t end = length;
            for (const auto* folder = entry->parent; folder; folder = folder->parent) {
                const std::string& folderName = folder->item->name;
                end -= folderName.size();
                row.place.replace(end, folderName.size(), folderName);
                end -= separator.size();
                row.place.replace(end, separator.size(), separator);
            }
        }
    }
    row.collectionID = collectionID;
    if (item && item->request && !item->isConnection() && !item->isFolder())
        row.method = item->request->method;
    else if (auto pulled = model.methodInPull(path))
        row.method = pulled;
    else if (row.kind == ChangeRow::Kind::request)
        row.method = std::string();
    if (item && item->connection)
        row.connection = item->connection->kind();
    return row;
}

} // namespace

std::optional<std::string> GitModelText::workingFileText(const std::filesystem::path& top, const std::string& relative)
{
    try {
        const auto bytes = KelvorPlatform::readFileBytesInside(top, relative, TrevixKit::WorkspaceFiles::maxFileBytes);
        return std::string(bytes.begin(), bytes.end());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string_view GitModelText::lastComponent(std::string_view path)
{
    std::string_view last;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = path.find('/', start);
        const auto piece = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty())
            last = piece;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return last.empty() ? path : last;
}

std::optional<std::string> GitModelText::jsonName(const std::optional<std::string>& bytes)
{
    if (!bytes)
        return std::nullopt;
    try {
        const auto value = KelvorJSON::JSONValue::parse(std::string_view(*bytes));
        if (const auto* name = value.member("name"); name && name->asString())
            return *name->asString();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::string GitModel::fileName(std::string_view path)
{
    std::string name(lastComponent(path));
    if (name.ends_with(".json"))
        name.resize(name.size() - 5);
    return name;
}

GitChange::Kind GitModel::containerLetter(const std::vector<std::pair<GitChange::Kind, bool>>& pairs)
{
    if (std::ranges::any_of(pairs, [](const auto& pair) { return pair.first == GitChange::Kind::conflicted; }))
        return GitChange::Kind::conflicted;
    std::optional<GitChange::Kind> itemLetter;
    bool same = true;
    for (const auto& [letter, isItemFile] : pairs) {
        if (!isItemFile)
            continue;
        if (itemLetter && *itemLetter != letter)
            same = false;
        itemLetter = letter;
    }
    return itemLetter && same ? *itemLetter : GitChange::Kind::modified;
}

std::vector<std::string> GitModel::warningKeys(const ChangeRow& row)
{
    std::vector<std::string> keys {row.id};
    for (const auto& item : row.items) {
        if (!item.isGone && item.id != row.id)
            keys.push_back(item.id);
    }
    return keys;
}

ChangeRow GitModel::makeRow(const FileUnit& unit, const std::string& path, GitChange::Kind letter,
                            const std::optional<std::string>& name) const
{
    const GitItemIndex items = m_app ? GitItemIndex(m_app->collections.get(), m_app->collections.writes()) : GitItemIndex();
    return rowFor(*this, items, unit, path, letter, name);
}

std::optional<std::pair<std::string, TrevixKit::CollectionV3::Owner>> GitModel::v3Item(std::string_view path) const
{
    if (!repository.get() || !repository.get()->files)
        return std::nullopt;
    for (const auto& entry : *repository.get()->files) {
        std::string lower = entry;
        std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.ends_with(".json"))
            continue;
        if (path.size() > entry.size() && path.starts_with(entry) && path[entry.size()] == '/')
            return std::pair {entry, TrevixKit::CollectionV3::Owner(path.substr(entry.size() + 1))};
    }
    return std::nullopt;
}

Task<std::vector<ChangeRow>> GitModel::changeRows(GitStatus read, GitRepository repo)
{
    auto self = shared_from_this();
    const auto g = generation.get();
    // Only a read pass shows its first rows early, and only into an empty list: a list already
    // shown stays until the new one is whole, so no row's tick is lost on the way.
    const bool showsFirstRows = reading.get() && rows->empty();
    // The space's files by path: kept by the store while it is unchanged, else listed a slice
    // at a time (a listing a save interrupts starts again).
    std::shared_ptr<const WorkspaceFiles::Units> listed;
    if (m_app && m_app->files.get()) {
        const auto files = m_app->files.get();
        WorkspaceFiles::UnitListing listing(*files);
        while (!listing.step(listingSlice))
            co_await sleepFor(Duration::zero());
        listed = listing.units();
    }
    if (!listed)
        listed = std::make_shared<const WorkspaceFiles::Units>();
    // A listing the store replaced meanwhile is this run's alone: freed on a worker, since a
    // big space's listing takes the window a long pause to free.
    const struct FreedOnWorker {
        std::shared_ptr<const WorkspaceFiles::Units>& listing;
        ~FreedOnWorker() { KelvorPlatform::dropOnWorker(std::move(listing)); }
    } freeListing {listed};
    const auto& index = *listed;
    // Names folded for the case-insensitive match of a file git lists under another case:
    // made on the first file that needs them.
    std::optional<std::unordered_map<std::string, std::pair<std::string, FileUnit>>> byKey;
    co_await freshItemIndex();
    const auto currentItems = [this]() -> const GitItemIndex& { return itemIndex(); };

    // Files of chosen Collection v3 folders belong to the item that owns them.
    std::map<std::string, FileUnit> v3Units;
    if (repo.files && m_app && m_app->files.get()) {
        std::vector<std::string> paths;
        paths.reserve(read.changes.size());
        for (const auto& change : read.changes)
            paths.push_back(change.path);
        v3Units = m_app->files.get()->itemsByPath(paths);
    }
    std::map<std::string, std::vector<std::pair<GitChange::Kind, bool>>> itemLetters;

    // The rows in status order, found by unit id (or path) while later files join them.
    std::vector<ChangeRow> result;
    result.reserve(read.changes.size());
    // Keyed by views into the listing, which outlives the rows' making; a unit made for one
    // file keeps its key in `ownKeys`. Open addressing: a hundred thousand new files are as many
    // insertions on this thread.
    boost::unordered_flat_map<std::string_view, std::size_t> byUnit;
    byUnit.reserve(read.changes.size());
    std::deque<std::string> ownKeys;
    const auto ownKey = [&ownKeys](const std::string& key) -> std::string_view { return ownKeys.emplace_back(key); };
    bool shownFirst = false;
    // Each batch's files are looked up in the listing on several threads first, and the rows of
    // the requests and folders found there made at once, while the executor's thread waits for
    // them (nothing changes the model meanwhile): the lookups and rows are most of a file's cost.
    // A batch spans a few slices; its rows hold copies, not views, so they stay whole whatever
    // the window does between the slices.
    // A row whose unit an earlier file already has is dropped below.
    std::vector<const FileUnit*> listedUnits;   // null where the listing has no unit with an id
    std::vector<char> skips;
    std::vector<std::optional<ChangeRow>> made;
    const auto lookUp = [&](std::size_t begin) {
        const std::size_t end = std::min(begin + lookUpBatch, read.changes.size());
        listedUnits.assign(end - begin, nullptr);
        skips.assign(end - begin, 0);
        made.clear();
        made.resize(end - begin);
        const GitItemIndex& items = currentItems();
        KelvorPlatform::forEachIndex(
            end - begin,
            [&](std::size_t offset) {
                GitChange& change = read.changes[begin + offset];
                if (isIgnoredFile(lastComponent(change.path)) || isInStaging(change.path)) {
                    skips[offset] = 1;
                    return;
                }
                const auto found = index.find(change.path);
                if (found == index.end() || found->second.id.empty())
                    return;
                const FileUnit& unit = found->second;
                listedUnits[offset] = &unit;
                if ((unit.kind == FileUnit::Kind::request || unit.kind == FileUnit::Kind::folder) && !v3Units.contains(change.path))
                    // The row takes the status's path; the loop below reads it from the row.
                    made[offset] = rowFor(*this, items, unit, std::move(change.path), change.kind, std::nullopt);
            },
            64);
        return end;
    };
    std::size_t sliceStart = 0;
    std::size_t batchStart = 0;
    std::size_t batchEnd = 0;
    for (std::size_t at = 0; at < read.changes.size(); ++at) {
        const auto& change = read.changes[at];
        // A long list is made in slices, the window's events running in between; the first
        // slice's rows are shown while the rest is made.
        if (at == 0 || at - sliceStart >= rowSlice) {
            if (at != 0) {
                if (showsFirstRows && !shownFirst && generation.get() == g && rows->empty())
                    storeRows(result);
                shownFirst = true;
                co_await sleepFor(Duration::zero());
                co_await freshItemIndex();   // an edit meanwhile stored the collections
            }
            sliceStart = at;
        }
        if (at == batchEnd) {
            batchStart = at;
            batchEnd = lookUp(at);
        }
        if (skips[at - batchStart])
            continue;
        auto& ready = made[at - batchStart];
        // A row made above holds the path the change gave it.
        const std::string& changePath = ready ? ready->paths.front() : change.path;
        if (const auto v3 = v3Units.find(changePath); v3 != v3Units.end()) {
            const FileUnit unit = v3->second;
            if (unit.kind != FileUnit::Kind::other)
                itemLetters[unit.id].emplace_back(change.kind, TrevixKit::CollectionV3::isItemFile(change.path));
            if (const auto existing = byUnit.find(unit.id); existing != byUnit.end()) {
                result[existing->second].paths.push_back(change.path);
                continue;
            }
            auto name = co_await v3ItemName(change.path, unit, repo);
            byUnit.emplace(ownKey(unit.id), result.size());
            result.push_back(rowFor(*this, currentItems(), unit, change.path, change.kind, name));
            continue;
        }
        const std::string* path = &changePath;
        const FileUnit* unit = nullptr;
        std::optional<FileUnit> fromDisk;
        std::optional<std::pair<std::string, FileUnit>> keyed;
        std::optional<std::string> name;
        bool listedUnit = false;
        if (const FileUnit* found = listedUnits[at - batchStart]) {
            unit = found;
            listedUnit = true;
        } else if (change.kind == GitChange::Kind::deleted) {
            const std::string wanted = *path;
            auto bytes = co_await git([repo, wanted](const CancelToken& cancel) { return repo.blob("HEAD", wanted, cancel); });
            std::optional<std::string> text;
            if (bytes)
                text = bytesAsText(bytes);
            unit = &fromDisk.emplace(WorkspaceFiles::unit(*path, text ? &*text : nullptr));
            name = jsonName(text);
        } else if ((keyed = foldedMatch(index, byKey, *path))) {
            unit = &keyed->second;
            path = &keyed->first;
        } else {
            const auto top = repo.top;
            const auto relative = repo.prefixed(*path);
            auto text = co_await onWorker([top, relative]() -> std::optional<std::string> {
                try {
                    return bytesAsText(readFileBytesInside(top, relative, WorkspaceFiles::maxFileBytes));
                } catch (const std::exception&) {
                    return std::nullopt;
                }
            });
            unit = &fromDisk.emplace(WorkspaceFiles::unit(*path, text ? &*text : nullptr));
            name = jsonName(text);
        }
        const std::string& key = unit->id.empty() ? *path : unit->id;
        auto existing = byUnit.end();
        bool added = false;
        if (listedUnit) {
            std::tie(existing, added) = byUnit.try_emplace(key, result.size());
        } else {
            existing = byUnit.find(key);
            added = existing == byUnit.end();
            if (added)
                byUnit.emplace(ownKey(key), result.size());
        }
        if (!added) {
            auto& row = result[existing->second];
            row.paths.push_back(*path);
            if (change.kind == GitChange::Kind::conflicted)
                row.letter = GitChange::Kind::conflicted;
            else if (row.letter != GitChange::Kind::conflicted)
                row.letter = GitChange::Kind::modified;
            continue;
        }
        if (ready) {
            result.push_back(std::move(*ready));
            continue;
        }
        result.push_back(rowFor(*this, currentItems(), *unit, *path, change.kind, name));
    }

    for (const auto& [id, pairs] : itemLetters) {
        if (const auto row = byUnit.find(id); row != byUnit.end())
            result[row->second].letter = containerLetter(pairs);
    }

    // Item changes of chosen Collection v2.1 files against the collection as open now.
    if (repo.files && m_app) {
        for (auto& row : result) {
            if (row.kind != ChangeRow::Kind::collection || row.paths.empty() || m_app->repository().isV3(row.id))
                continue;
            if (!findCollection(*m_app, row.id))
                continue;
            const auto path = row.paths.front();
            auto before = co_await git([repo, path](const CancelToken& cancel) { return repo.blob("HEAD", path, cancel); });
            std::optional<std::string> text;
            if (before)
                text = bytesAsText(before);
            // Looked up again after the wait, in place: the collection may have gone meanwhile.
            const TrevixKit::Collection* open = findCollection(*m_app, row.id);
            if (!open)
                continue;
            row.items = TrevixKit::CollectionFileChanges::changesSince(text, *open, path);
        }
    }
    co_return result;
}

std::set<std::string> GitModel::containers(const std::vector<ChangeRow>& list) const
{
    std::set<std::string> result;
    if (!m_app)
        return result;
    const GitItemIndex items(m_app->collections.get(), m_app->collections.writes());
    addContainers(items, list, 0, list.size(), result);
    return result;
}

Task<void> GitModel::freshItemIndex()
{
    auto self = shared_from_this();
    // First a slice at a time, as long as the collections stay as they are. The index it
    // replaces, or one left half-made, is freed on a worker: a big space's takes the window a
    // long pause to free.
    while (m_app && !(m_items && m_items->isFor(m_app->collections.writes()))) {
        const auto writes = m_app->collections.writes();
        auto building = std::make_shared<GitItemIndex>(m_app->collections.get(), writes, GitItemIndex::InSlices {});
        bool whole = building->step(listingSlice);
        while (!whole) {
            co_await sleepFor(Duration::zero());
            if (!m_app || m_app->collections.writes() != writes)
                break;
            whole = building->step(listingSlice);
        }
        if (whole && m_app && m_app->collections.writes() == writes)
            KelvorPlatform::dropOnWorker(std::exchange(m_items, std::move(building)));
        else
            KelvorPlatform::dropOnWorker(std::move(building));
    }
}

const GitItemIndex& GitModel::itemIndex()
{
    const std::uint64_t writes = m_app ? m_app->collections.writes() : 0;
    if (!m_items || !m_items->isFor(writes))
        KelvorPlatform::dropOnWorker(std::exchange(
            m_items, std::make_shared<GitItemIndex>(m_app ? GitItemIndex(m_app->collections.get(), writes) : GitItemIndex({}, writes))));
    return *m_items;
}

std::shared_ptr<const std::set<std::string>> GitModel::rowIDs()
{
    if (!m_rowIDs || m_rowIDsAt != rows.writes()) {
        std::set<std::string> ids;
        for (const auto& row : rows.get())
            ids.insert(row.id);
        // The ids replaced may be a whole space's: freed off this thread.
        KelvorPlatform::dropOnWorker(std::exchange(m_rowIDs, std::make_shared<const std::set<std::string>>(std::move(ids))));
        m_rowIDsAt = rows.writes();
    }
    return m_rowIDs;
}

std::shared_ptr<const std::set<std::string>> GitModel::sharedTicks()
{
    // Made here only when the ticks changed since the last row sets (a tick, a clear).
    if (!m_ticks || m_ticksAt != included.writes()) {
        KelvorPlatform::dropOnWorker(std::exchange(m_ticks, std::make_shared<const std::set<std::string>>(included.get())));
        m_ticksAt = included.writes();
    }
    return m_ticks;
}

void GitModel::storeRows(std::vector<ChangeRow> built)
{
    auto sets = rowSets(built, *rowIDs(), included.get(), tokensAllowed.get());
    std::set<std::string> holding;
    if (m_app)
        addContainers(itemIndex(), built, 0, built.size(), holding);
    // A few rows, but what they replace may be a whole space's: freed off this thread.
    KelvorPlatform::dropOnWorker(rows.replace(std::move(built)));
    KelvorPlatform::dropOnWorker(std::exchange(m_rowIDs, std::make_shared<const std::set<std::string>>(std::move(sets.ids))));
    m_rowIDsAt = rows.writes();
    KelvorPlatform::dropOnWorker(std::exchange(m_conflictedRows, std::move(sets.conflicted)));
    m_conflictedRowsAt = rows.writes();
    KelvorPlatform::dropOnWorker(included.replace(std::move(sets.ticked)));
    KelvorPlatform::dropOnWorker(tokensAllowed.replace(std::move(sets.allowed)));
    KelvorPlatform::dropOnWorker(letters.replace(std::move(sets.lettered)));
    keepChangedFileSecrets();
    KelvorPlatform::dropOnWorker(changedContainers.replace(std::move(holding)));
}

Task<void> GitModel::publishRows(std::vector<ChangeRow> built, std::int64_t g)
{
    auto self = shared_from_this();
    if (built.size() <= rowSlice) {
        co_await freshItemIndex();
        if (generation.get() != g)
            co_return;
        storeRows(std::move(built));
        co_return;
    }
    auto list = std::make_shared<std::vector<ChangeRow>>(std::move(built));
    // The folders and collections holding changes, a slice at a time; collections stored
    // meanwhile start it again.
    std::set<std::string> holding;
    if (m_app) {
        std::uint64_t writes = m_app->collections.writes();
        for (std::size_t begin = 0; begin < list->size();) {
            co_await freshItemIndex();
            if (generation.get() != g || !m_app)
                co_return;
            const std::size_t end = std::min(begin + containerSlice, list->size());
            addContainers(itemIndex(), *list, begin, end, holding);
            begin = end;
            co_await sleepFor(Duration::zero());
            if (generation.get() != g || !m_app)
                co_return;
            if (m_app->collections.writes() != writes) {
                writes = m_app->collections.writes();
                holding.clear();
                begin = 0;
            }
        }
    }
    // The ids, ticks, letters and allowed tokens on a worker, against the list and ticks as they
    // stand when stored: a tick changed meanwhile makes them again.
    for (;;) {
        const auto rowsAt = rows.writes();
        const auto includedAt = included.writes();
        const auto allowedAt = tokensAllowed.writes();
        auto sets = co_await onWorker([list, previous = rowIDs(), ticks = sharedTicks(), allowed = tokensAllowed.get()] {
            auto made = std::make_shared<RowSets>(rowSets(*list, *previous, *ticks, allowed));
            made->sameTicked = made->ticked == *ticks;
            made->sharedTicks = made->sameTicked ? ticks : std::make_shared<const std::set<std::string>>(made->ticked);
            made->sameAllowed = made->allowed == allowed;
            return made;
        });
        if (generation.get() != g)
            co_return;
        if (rows.writes() != rowsAt || included.writes() != includedAt || tokensAllowed.writes() != allowedAt)
            continue;
        // The rows replaced may be a whole space's new files: freed off this thread.
        KelvorPlatform::dropOnWorker(rows.replace(std::move(*list)));
        KelvorPlatform::dropOnWorker(std::exchange(m_rowIDs, std::make_shared<const std::set<std::string>>(std::move(sets->ids))));
        m_rowIDsAt = rows.writes();
        KelvorPlatform::dropOnWorker(std::exchange(m_conflictedRows, std::move(sets->conflicted)));
        m_conflictedRowsAt = rows.writes();
        // Their writes were checked above: what the worker compared against is what is stored.
        KelvorPlatform::dropOnWorker(included.replaceKnown(std::move(sets->ticked), sets->sameTicked));
        KelvorPlatform::dropOnWorker(std::exchange(m_ticks, std::move(sets->sharedTicks)));
        m_ticksAt = included.writes();
        KelvorPlatform::dropOnWorker(tokensAllowed.replaceKnown(std::move(sets->allowed), sets->sameAllowed));
        KelvorPlatform::dropOnWorker(letters.replace(std::move(sets->lettered)));
        keepChangedFileSecrets();
        KelvorPlatform::dropOnWorker(changedContainers.replace(std::move(holding)));
        co_return;
    }
}

bool GitModel::HeadHistory::isFor(const GitRepository& repository, const std::string& commit, const std::string& boundary) const
{
    return head == commit && shallow == boundary && top == repository.top && prefix == repository.prefix && files == repository.files;
}

Task<void> GitModel::readHistory(GitStatus read, GitRepository repo, std::int64_t g)
{
    auto self = shared_from_this();
    const auto upstream = read.upstream;
    // With an upstream that HEAD is not ahead of, no commit is unpushed and none counts ahead.
    const bool nothingAhead = upstream && read.ahead == 0;
    // The history of HEAD is read for the commit the status named (not "HEAD", which may
    // have moved since), so what is kept belongs to that commit whatever happens meanwhile.
    const auto shallow = read.head ? shallowStamp(repo) : std::nullopt;
    std::shared_ptr<const HeadHistory> known;
    if (shallow && m_headHistory && m_headHistory->isFor(repo, *read.head, *shallow))
        known = m_headHistory;
    const std::string head = read.head.value_or("HEAD");

    // The list is shared and, read anew, copied for `commits` on the worker: a commit lists
    // every file it changed, and copying or freeing a big space's first commit would hold
    // the window's thread.
    using Commits = std::vector<TrevixKit::GitCommit>;
    std::shared_ptr<const Commits> listed = known ? known->commits : std::make_shared<const Commits>();
    std::optional<Commits> shown;
    bool listedRead = known != nullptr;
    if (!known) {
        try {
            auto [shared, copy] = co_await git([repo, head](const CancelToken& cancel) {
                auto log = std::make_shared<const Commits>(repo.log(commitLimit, head, cancel));
                return std::pair {log, Commits(*log)};
            });
            listed = std::move(shared);
            shown = std::move(copy);
            listedRead = true;
        } catch (const CancellationError&) {
            throw;
        } catch (const std::exception&) {
        }
    }
    std::set<std::string> ahead;
    std::optional<std::set<std::string>> spaceCommits = known && !upstream ? known->spaceCommits : std::nullopt;
    if (spaceCommits) {
        ahead = *spaceCommits;
    } else if (!nothingAhead) {
        try {
            ahead = co_await git([repo, upstream, head](const CancelToken& cancel) {
                return upstream ? repo.unpushed(upstream, cancel) : repo.spaceCommitIDs(std::nullopt, cancel, head);
            });
        } catch (const CancellationError&) {
            throw;
        } catch (const std::exception&) {
        }
        // Kept only when it holds every listed commit: a failed run gives an empty set.
        if (!upstream && listedRead
            && std::ranges::all_of(*listed, [&](const TrevixKit::GitCommit& commit) { return ahead.contains(commit.id); }))
            spaceCommits = ahead;
    }
    std::int64_t outside = 0;
    try {
        outside = co_await git([repo](const CancelToken& cancel) { return repo.changesOutside(cancel); });
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
    }
    std::int64_t code = 0;
    std::int64_t hidden = 0;
    if (repo.files) {
        try {
            if (!nothingAhead)
                code = co_await git([repo, upstream](const CancelToken& cancel) { return repo.codeCommits(upstream, cancel); });
        } catch (const CancellationError&) {
            throw;
        } catch (const std::exception&) {
        }
        try {
            hidden = co_await git([repo, listed](const CancelToken& cancel) { return repo.commitsNotShown(*listed, cancel); });
        } catch (const CancellationError&) {
            throw;
        } catch (const std::exception&) {
        }
    }
    std::vector<TrevixKit::GitBranch> found;
    const auto knownRemote = remote.get();
    try {
        found = co_await git([repo, knownRemote](const CancelToken& cancel) { return repo.branches(knownRemote, cancel); });
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
    }
    if (generation.get() != g)
        co_return;
    if (shallow && listedRead) {
        KelvorPlatform::dropOnWorker(std::exchange(
            m_headHistory, std::make_shared<const HeadHistory>(HeadHistory {repo.top, repo.prefix, repo.files, *read.head, *shallow, listed, spaceCommits})));
    }
    // A list kept from the last read is most often the one `commits` holds already.
    if (!shown && *listed != commits.get()) {
        shown = co_await onWorker([listed] { return Commits(*listed); });
        if (generation.get() != g)
            co_return;
    }
    if (shown) {
        if (*shown != commits.get())
            commits.modify([&](Commits& list) { list.swap(*shown); });
        KelvorPlatform::dropOnWorker(std::move(*shown));
    }
    KelvorPlatform::dropOnWorker(std::move(listed));
    unpushed.set(std::move(ahead));
    changesOutside.set(outside);
    codeCommits.set(code);
    commitsNotShown.set(hidden);
    branches.set(std::move(found));

    // Whether branches may be switched, once per HEAD.
    if (!checkedHead.get() || *checkedHead.get() != read.head) {
        bool ok = false;
        try {
            ok = co_await git([repo](const CancelToken& cancel) { return repo.tracksOnlySpaceFiles(cancel); });
        } catch (const CancellationError&) {
            throw;
        } catch (const std::exception&) {
        }
        if (generation.get() != g)
            co_return;
        checkedHead.set(std::optional<std::optional<std::string>>(read.head));
        canSwitchBranch.set(ok);
        if (repo.files) {
            co_await findNewFiles(repo, g);
            if (generation.get() != g)
                co_return;
        }
    }
    co_await checkPull(read, repo, g);
}

} // namespace KelvorTrevix
