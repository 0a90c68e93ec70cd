// The store of a space: its fields, lookups, secret rows, encoders and file primitives.
#include <TrevixKit/storage/WorkspaceFiles.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/JSONWriter.h>
#include <TrevixKit/storage/RepoFiles.h>
#include <TrevixKit/storage/SpaceFileData.h>
#include <platform/OutsideMarks.h>
#include <platform/AppPaths.h>
#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/Translate.h>
#include <platform/UUID.h>
#include <platform/WorkerPool.h>

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;
using KelvorPlatform::FileError;

namespace TrevixKit {

// Keeps the store's picture of a space in step with its folder: the path of each unit, the bytes
// known for each file, and the collections and environments last taken as the base. With a list of
// chosen files, a RepoFiles object answers for listings and disk versions; otherwise the maps here
// do. Work done on a copy() comes back whole through takeOver() or in part through adopt().
// changing() advances the generation, while m_changes tells listings they are stale. Direct writes
// go beside the target and are renamed over it, and journalled moves can be completed by
// finishMoves().
std::string WorkspaceFiles::ChangedOnDisk::description() const
{
    std::string joined;
    for (const auto& path : paths) {
        if (!joined.empty())
            joined += ", ";
        joined += KelvorPlatform::markedName(path);
    }
    return KelvorPlatform::tr("Some files changed on disk while KelvorTrevix was saving: %1.", {joined});
}

WorkspaceFiles::WorkspaceFiles(fs::path root, fs::path local, std::shared_ptr<SecretStore> secrets,
                               std::optional<std::vector<std::string>> chosen, KelvorPlatform::FileOperations& operations)
    : m_root(std::move(root))
    , m_local(std::move(local))
    , m_secrets(std::move(secrets))
    , m_operations(operations)
{
    // Built from the members, as the parameters root and local have been moved from. A present but
    // empty list still makes a repository store; without a list m_repo stays null.
    if (chosen)
        m_repo = std::make_unique<RepoFiles>(m_root, std::move(*chosen), m_local, m_operations);
}

WorkspaceFiles::~WorkspaceFiles() = default;

// Takes no lock itself, so the caller must hold the other store's lock, as copy() does. The secret
// store and the file operations are shared with the original. The generation is kept twice:
// m_generation goes on counting in the copy, while m_copiedAt lets adopt() tell which notes came
// after the copy.
WorkspaceFiles::WorkspaceFiles(const WorkspaceFiles& other, CopyOf)
    : WorkspaceState(other)
    , m_root(other.m_root)
    , m_local(other.m_local)
    , m_secrets(other.m_secrets)
    , m_operations(other.m_operations)
    , m_generation(other.m_generation.load())
    , m_copiedAt(other.m_generation.load())
{
}

std::unique_ptr<WorkspaceFiles> WorkspaceFiles::copy() const
{
    const std::lock_guard held(m_lock);
    return std::unique_ptr<WorkspaceFiles>(new WorkspaceFiles(*this, CopyOf {}));
}

// Swaps the copy's state in and hands the former state back in the same object, so the caller
// decides when and where it is freed.
std::unique_ptr<WorkspaceFiles> WorkspaceFiles::takeOver(std::unique_ptr<WorkspaceFiles> changed)
{
    const auto held = changing();
    // A listing the copy made of its own state comes with it.
    const bool listed = changed->m_units && changed->m_unitsAt == changed->m_changes;
    // The count is swapped with the state, so the former value is read first. With 7 here and 5 in
    // the copy it becomes 8, which matches neither a listing made at 7 nor one made at 5.
    const std::uint64_t former = m_changes;
    using std::swap;
    swap(static_cast<WorkspaceState&>(*this), static_cast<WorkspaceState&>(*changed));
    // Listings and stagings made from the former state are stale: the count moves past both.
    // The former listing goes with the former state, freed by whoever frees that (a big
    // space's listing takes long to free).
    m_changes = std::max(m_changes, former) + 1;
    // A current listing brought by the copy is stamped with the new count; 0 marks none, as the
    // count is at least 1 here.
    m_unitsAt = listed ? m_changes : 0;
    // Taken whole at the generation it was copied at: it holds every note taken so far.
    m_repositoryNotes.clear();
    return changed;
}

namespace {

// The files below a unit's folder, "collections/A/" for "collections/A".
bool below(const std::string& file, const std::string& folder)
{
    // The slash test keeps collections/AB/x.json out of collections/A, and the size test keeps out
    // the folder itself.
    return file.size() > folder.size() && file.starts_with(folder) && file[folder.size()] == '/';
}

void unitIDs(const std::vector<Item>& items, std::vector<std::string>& ids)
{
    for (const auto& item : items) {
        ids.push_back(item.id);
        if (item.children)
            unitIDs(*item.children, ids);
    }
}

} // namespace

// Takes just the named collections and environments from the copy and leaves the others as this
// store has them. Each is first forgotten here and then learnt from the copy, so one that the copy
// no longer has ends up removed.
void WorkspaceFiles::adopt(WorkspaceFiles& from, const std::set<std::string>& collections,
                           const std::set<std::string>& environments)
{
    const auto held = changing();
    ++m_changes;
    if (m_repo && from.m_repo) {
        // The repository's files as the copy wrote them, its own records with them (ids, former
        // paths, Collection v3 folders' records); the notes taken here since are taken again.
        using std::swap;
        swap(m_repo, from.m_repo);
        // Notes carry the generation they were taken at. With a copy made at generation 12, a note
        // from 12 is skipped, while one from 13 is applied again to the repository object just
        // swapped in.
        for (const auto& [at, note] : m_repositoryNotes)
            if (at > from.m_copiedAt)
                note(*m_repo);
    }
    m_repositoryNotes.clear();
    // What this store knew of each unit goes first (a rename or a removal leaves nothing of
    // its former files), then what the copy knows of it now.
    const auto forget = [this](const std::string& path, bool folder) {
        if (!folder) {
            m_known.erase(path);
            return;
        }
        std::erase_if(m_known, [&](const auto& entry) { return below(entry.first, path); });
        std::erase_if(m_untouchable, [&](const std::string& entry) { return entry == path || below(entry, path); });
    };
    const auto learn = [this, &from](const std::string& path, bool folder) {
        for (const auto& [file, known] : from.m_known) {
            if (folder ? below(file, path) : file == path) {
                m_known.insert_or_assign(file, known);
                m_virtual.erase(file);
            }
        }
        if (folder) {
            for (const auto& entry : from.m_untouchable)
                if (entry == path || below(entry, path))
                    m_untouchable.insert(entry);
        }
    };
    // Every collection's former record goes before any comes back: a request moved between two
    // of them keeps its id, and its new place must not go with its old collection's record.
    for (const auto& id : collections) {
        // The former ids come from the base tree, so they are gathered before m_base loses the
        // collection below. A request the copy deleted is still in this list, and its path goes
        // with it.
        std::vector<std::string> ids {id};
        if (const auto base = m_base.find(id); base != m_base.end())
            unitIDs(base->second.items, ids);
        if (const auto path = m_paths.find(id); path != m_paths.end())
            forget(path->second, true);
        for (const auto& unit : ids) {
            m_paths.erase(unit);
            m_unnumbered.erase(unit);
        }
        m_base.erase(id);
        m_baseUnits.erase(id);
        m_unrendered.erase(id);
    }
    for (const auto& id : collections) {
        const auto base = from.m_base.find(id);
        if (base == from.m_base.end())
            continue;   // removed
        std::vector<std::string> ids {id};
        unitIDs(base->second.items, ids);
        for (const auto& unit : ids) {
            if (const auto path = from.m_paths.find(unit); path != from.m_paths.end())
                m_paths.insert_or_assign(unit, path->second);
            if (const auto number = from.m_unnumbered.find(unit); number != from.m_unnumbered.end())
                m_unnumbered.insert_or_assign(unit, number->second);
        }
        if (const auto path = from.m_paths.find(id); path != from.m_paths.end())
            learn(path->second, true);
        m_base.insert_or_assign(id, base->second);
        if (const auto units = from.m_baseUnits.find(id); units != from.m_baseUnits.end())
            m_baseUnits.insert_or_assign(id, units->second);
        if (from.m_unrendered.contains(id))
            m_unrendered.insert(id);
    }
    for (const auto& id : environments) {
        if (const auto path = m_paths.find(id); path != m_paths.end())
            forget(path->second, false);
        m_paths.erase(id);
        m_baseEnvironments.erase(id);
        const auto base = from.m_baseEnvironments.find(id);
        if (base == from.m_baseEnvironments.end())
            continue;
        if (const auto path = from.m_paths.find(id); path != from.m_paths.end()) {
            m_paths.insert_or_assign(id, path->second);
            learn(path->second, false);
        }
        m_baseEnvironments.insert_or_assign(id, base->second);
    }
    // The space's marker, raised by a save that wrote a newer kind of item.
    learn(std::string(markerFileName), false);
    // What the keyring holds was seen last by whichever wrote it last; the copy's values of
    // these units are the newer.
    if (from.m_heldSecrets) {
        if (!m_heldSecrets)
            m_heldSecrets = from.m_heldSecrets;
    }
    m_hasRead = m_hasRead || from.m_hasRead;
}

// The returned lock must be kept for as long as the change lasts. The mutex is recursive, so a
// method holding it may call another that locks again; each such call to changing() counts one
// more generation.
std::unique_lock<std::recursive_mutex> WorkspaceFiles::changing()
{
    std::unique_lock held(m_lock);
    ++m_generation;
    return held;
}

std::unique_lock<std::recursive_mutex> WorkspaceFiles::looking() const
{
    return std::unique_lock(m_lock);
}

// A marker that is missing and one that cannot be read are treated alike: the folder is then
// judged by its entries. Names starting with a dot do not count, so a folder holding nothing but
// .git is empty, and so is one that does not exist.
WorkspaceFiles::FolderState WorkspaceFiles::folderState(const fs::path& folder)
{
    std::string marker;
    try {
        marker = KelvorPlatform::readFile(folder / markerFileName, maxFileBytes);
    } catch (const KelvorPlatform::Error&) {
        std::error_code error;
        for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
            if (!entry->path().filename().string().starts_with("."))
                return {FolderState::Kind::other};
        }
        return {FolderState::Kind::empty};
    }
    try {
        // Format 3 and above is reported as newer; 1, 2, no format at all or a marker that does
        // not parse pass as a space.
        const JSONValue value = JSONValue::parse(marker);
        if (const auto format = Coding::integer(value.member("format")); format && *format >= 3)
            return FolderState::newerFormat(*format);
    } catch (const KelvorPlatform::Error&) {
    }
    return {FolderState::Kind::workspace};
}

void WorkspaceFiles::createSpace(const fs::path& folder)
{
    // lstat does not follow links, so a marker that is a link, even a dangling one, counts as
    // present and is left alone.
    struct stat info {};
    if (::lstat((folder / markerFileName).c_str(), &info) == 0)
        return;
    fs::create_directories(folder);
    KelvorPlatform::writeFileAtomically(folder / markerFileName, spaceMarkerData());
}

std::string WorkspaceFiles::nameKey(std::string_view name)
{
    return KelvorPlatform::foldedKey(name);
}

// The kind comes from the path; the data serves for the id alone, and without a usable id in it
// the id is made from the path. So collections/A/_folder.json is a folder, collections/A/x.json a
// request, and collections/A/notes.txt is other and goes by its path.
WorkspaceFiles::FileUnit WorkspaceFiles::unit(std::string_view path, const std::string* data)
{
    FileUnit result;
    if (data) {
        try {
            const JSONValue value = JSONValue::parse(*data);
            if (const std::string* id = Coding::string(value.member("id")); id && !id->empty())
                result.id = *id;
        } catch (const KelvorPlatform::Error&) {
        }
    }
    if (result.id.empty())
        result.id = SpaceLayout::stableID(path);
    const std::string last = SpaceLayout::lastComponent(path);
    if (path.starts_with("environments/")) {
        result.kind = FileUnit::Kind::environment;
    } else if (path.starts_with("collections/") && last.ends_with(".json")) {
        result.kind = last == "_collection.json" ? FileUnit::Kind::collection
                    : last == "_folder.json"     ? FileUnit::Kind::folder
                                                 : FileUnit::Kind::request;
    } else {
        result.kind = FileUnit::Kind::other;
        result.id = std::string(path);
    }
    return result;
}

fs::path WorkspaceFiles::folder(std::string_view name)
{
    return KelvorPlatform::AppPaths::dataFolder() / name;
}

std::string WorkspaceFiles::secretScope(std::string_view environmentID) const
{
    // Globals kept on this computer are stored under "globals"; a repository's globals file
    // under its path, so two files never share their values.
    if (environmentID == "globals" && m_repo) {
        if (const auto file = m_repo->globalsPath())
            return "globals:file:" + *file;
    }
    return std::string(environmentID);
}

std::optional<fs::path> WorkspaceFiles::fileURL(std::string_view id)
{
    const auto held = looking();
    if (m_repo) {
        const auto found = path(id);
        return found ? std::optional<fs::path>(m_root / *found) : std::nullopt;
    }
    if (!m_hasRead)
        load();
    const auto found = m_paths.find(std::string(id));
    if (found == m_paths.end())
        return std::nullopt;
    return m_root / found->second;
}

// There are two levels of empty: the outer one means another thread holds the lock, the inner one
// that no file was found for the id. fileURL() locks again on the same thread, which the recursive
// mutex allows.
std::optional<std::optional<fs::path>> WorkspaceFiles::fileURLUnlessBusy(std::string_view id)
{
    const std::unique_lock held(m_lock, std::try_to_lock);
    if (!held.owns_lock())
        return std::nullopt;
    return fileURL(id);
}

WorkspaceFiles::Units WorkspaceFiles::unitsByPath()
{
    const auto held = looking();
    if (m_repo)
        return repositoryUnitsByPath();
    return *sharedUnitsByPath();
}

std::shared_ptr<const WorkspaceFiles::Units> WorkspaceFiles::sharedUnitsByPath()
{
    const auto held = looking();
    // The lock is held across the whole listing, so no other thread can move m_changes meanwhile,
    // and one step with the largest budget finishes it.
    UnitListing listing(*this);
    listing.step(std::numeric_limits<std::size_t>::max());
    return listing.units();
}

WorkspaceFiles::UnitListing::UnitListing(WorkspaceFiles& store) : m_store(store)
{
    if (!store.m_repo && store.m_units && store.m_unitsAt == store.m_changes)
        m_done = store.m_units;
}

void WorkspaceFiles::UnitListing::restart()
{
    if (m_started)
        ++m_restarts;
    m_started = true;
    if (!m_store.m_hasRead)
        m_store.load();
    // Read after load(), so a count that load() moves does not make this listing stale at its next
    // step.
    m_at = m_store.m_changes;
    // A big space's listing takes the window a long pause to free: what was listed before the
    // change goes on a worker.
    if (m_units)
        KelvorPlatform::dropOnWorker(std::move(m_units));
    m_units = std::make_unique<Units>();
    m_units->reserve(m_store.m_paths.size() + m_store.m_base.size());
    m_collection = m_store.m_base.begin();
    m_stack.clear();
    m_collectionUnit = true;
}

// Returns false while work remains and keeps its position in m_collection and m_stack for the next
// call. Visiting an item and leaving a finished list cost one step each. The position points into
// m_base, so after a change of m_changes restart() must run before it is used again.
bool WorkspaceFiles::UnitListing::step(std::size_t budget)
{
    if (m_done)
        return true;
    if (m_store.m_repo) {
        // A repository lists its collection and environment files only: no slices needed.
        m_done = std::make_shared<const Units>(m_store.repositoryUnitsByPath());
        return true;
    }
    if (!m_started || m_at != m_store.m_changes)
        restart();
    const auto& paths = m_store.m_paths;
    Units& result = *m_units;
    const auto add = [&](const std::string& id, Unit::Kind kind, const std::string& collectionID) {
        const auto path = paths.find(id);
        if (path == paths.end())
            return;
        switch (kind) {
        case Unit::Kind::collection:
            result.insert_or_assign(path->second + "/_collection.json", FileUnit {FileUnit::Kind::collection, id, collectionID});
            break;
        case Unit::Kind::folder:
            result.insert_or_assign(path->second + "/_folder.json", FileUnit {FileUnit::Kind::folder, id, collectionID});
            break;
        case Unit::Kind::request:
            result.insert_or_assign(path->second, FileUnit {FileUnit::Kind::request, id, collectionID});
            break;
        }
    };
    // The units' kinds and ids from the item tree: nothing is rendered (a space may hold a
    // hundred thousand requests). Depth first, each list in order, as the unit map is filled:
    // a later item with the same id stands for it.
    std::size_t done = 0;
    while (m_collection != m_store.m_base.end()) {
        const auto& [collectionID, collection] = *m_collection;
        // An empty stack means a collection not yet begun. A pause leaves the list it stopped in
        // on the stack, so a resumed call goes on there instead of starting the collection over.
        if (m_stack.empty())
            m_stack.emplace_back(&collection.items, 0);
        while (!m_stack.empty()) {
            // Checked before the step does anything, so a pause loses nothing: with a budget of 2,
            // the third check returns false and the stack is as the second step left it.
            if (done++ == budget)
                return false;
            auto& [items, next] = m_stack.back();
            if (next == items->size()) {
                m_stack.pop_back();
                continue;
            }
            // The index moves on before the child list is pushed, so popping back to this list
            // continues with the next sibling.
            const Item& item = (*items)[next++];
            // An item carrying the collection's own id replaces the collection's unit in the unit
            // map, so the flag then leaves out the collection's entry. It is set again for the
            // next collection.
            m_collectionUnit = m_collectionUnit && item.id != collection.id;
            add(item.id, item.children ? Unit::Kind::folder : Unit::Kind::request, collectionID);
            if (item.children)
                m_stack.emplace_back(&*item.children, 0);
        }
        if (m_collectionUnit)
            add(collection.id, Unit::Kind::collection, collectionID);
        m_collectionUnit = true;
        ++m_collection;
    }
    for (const auto& [id, environment] : m_store.m_baseEnvironments) {
        if (const auto path = paths.find(id); path != paths.end())
            result[path->second] = {FileUnit::Kind::environment, id, std::nullopt};
    }
    m_done = std::shared_ptr<const Units>(std::move(m_units));
    std::shared_ptr<const Units> former;
    {
        // Under the lock: a copy for the store's thread may be taking the listing with it.
        const auto held = m_store.looking();
        // The former listing is taken out under the lock but released after it. m_unitsAt gets the
        // count the walk was made at, which later readers compare with m_changes.
        former = std::exchange(m_store.m_units, m_done);
        m_store.m_unitsAt = m_at;
    }
    // The listing this one replaces is most often the store's last holder of it.
    KelvorPlatform::dropOnWorker(std::move(former));
    return true;
}

WorkspaceFiles::UnitListing::~UnitListing()
{
    // A listing left half-made (its space closed, its change rows no longer wanted).
    if (m_units)
        KelvorPlatform::dropOnWorker(std::move(m_units));
}

// Gives the collection in hand with one unit put back to its version on disk. A unit the disk does
// not have is taken out, which undoes an addition. The collection's own unit cannot be taken out,
// so without a disk version of it there is no result.
std::optional<Collection> WorkspaceFiles::diskVersion(std::string_view unitID, const Collection& collection) const
{
    if (m_repo) {
        const auto disk = m_repo->baseCollection(collection.id);
        if (!disk)
            return std::nullopt;
        Collection result = RepoFiles::revertingUnit(unitID, collection, *disk);
        // The repository's file holds secret values emptied; the keyring's are in hand.
        const auto values = secretValues(collection.variables);
        result.variables = fillingSecrets(std::move(result.variables), &values, true);
        return result;
    }
    UnitMap units;
    try {
        units = SpaceLayout::units(collection);
    } catch (const KelvorPlatform::Error&) {
        return collection;
    }
    UnitMap baseUnits;
    if (const auto base = m_base.find(collection.id); base != m_base.end()) {
        try {
            baseUnits = SpaceLayout::units(base->second);
        } catch (const KelvorPlatform::Error&) {
        }
    }
    const std::string id(unitID);
    const auto fromDisk = baseUnits.find(id);
    if (id == collection.id && fromDisk == baseUnits.end())
        return std::nullopt;
    if (fromDisk != baseUnits.end())
        units.insert_or_assign(id, fromDisk->second);
    else
        units.erase(id);
    // If the unit taken out was a folder, its children now name a parent that is not in the map,
    // and collection() puts them at the top level instead of losing them.
    auto result = SpaceLayout::collection(units, collection.id);
    // Secret variables live in the keyring, not in the file: keep the values in hand.
    if (result) {
        const auto values = secretValues(collection.variables);
        result->variables = fillingSecrets(std::move(result->variables), &values, true);
    }
    return result;
}

std::optional<VariableEnvironment> WorkspaceFiles::diskEnvironment(std::string_view id) const
{
    if (m_repo) {
        auto environment = m_repo->baseEnvironment(id);
        return environment ? std::optional(strippingSecrets(std::move(*environment))) : std::nullopt;
    }
    const auto found = m_baseEnvironments.find(std::string(id));
    if (found == m_baseEnvironments.end())
        return std::nullopt;
    return strippingSecrets(found->second);
}

// Null data stands for a file that is not there. An unknown path differs if there are bytes; a
// known one differs if there are none or if they are not the bytes last known on disk. Unknown and
// absent is no difference.
bool WorkspaceFiles::differsFromKnown(const std::string& path, const std::string* data) const
{
    const auto found = m_known.find(path);
    if (found == m_known.end())
        return data != nullptr;
    return data == nullptr || *data != found->second.disk;
}

// Secret rows.

std::map<std::string, std::string> WorkspaceFiles::secretValues(const std::vector<KeyValue>& rows)
{
    std::map<std::string, std::string> result;
    for (const auto& row : rows) {
        // Rows with an empty key or value are left out, and of two secret rows with the same key
        // the later value wins.
        if (row.isSecret() && !row.key.empty() && !row.value.empty())
            result[row.key] = row.value;
    }
    return result;
}

VariableEnvironment WorkspaceFiles::strippingSecrets(VariableEnvironment environment)
{
    for (auto& row : environment.values) {
        if (row.isSecret())
            row.value.clear();
    }
    return environment;
}

// Puts stored values into secret rows by key. With onlyEmpty a value already in the row stays: if
// the row holds "new" and the stored value is "old", the result is "new" with onlyEmpty and "old"
// without it. Rows with no stored value keep what they have.
std::vector<KeyValue> WorkspaceFiles::fillingSecrets(std::vector<KeyValue> rows, const std::map<std::string, std::string>* values,
                                                     bool onlyEmpty)
{
    if (!values || values->empty())
        return rows;
    for (auto& row : rows) {
        if (!row.isSecret() || (onlyEmpty && !row.value.empty()))
            continue;
        if (const auto found = values->find(row.key); found != values->end())
            row.value = found->second;
    }
    return rows;
}

VariableEnvironment WorkspaceFiles::fillingEnvironmentSecrets(VariableEnvironment environment,
                                                              const std::map<std::string, std::string>* values, bool onlyEmpty)
{
    environment.values = fillingSecrets(std::move(environment.values), values, onlyEmpty);
    return environment;
}

// Encoders.

namespace {

std::string prettySorted(const JSONValue& value)
{
    JSONWriter::Options options;
    options.prettyPrinted = true;
    options.sortedKeys = true;
    options.escapeSlashes = false;
    return JSONWriter::write(value, options);
}

CodingOptions exportOptions()
{
    CodingOptions options;
    options.isExport = true;
    return options;
}

} // namespace

std::string WorkspaceFiles::globalsData(const VariableEnvironment& globals)
{
    return prettySorted(globals.encode(CodingOptions {}));
}

std::string WorkspaceFiles::collectionData(const Collection& collection)
{
    return prettySorted(collection.encode(CodingOptions {}));
}

std::string WorkspaceFiles::exportCollectionData(const Collection& collection)
{
    return prettySorted(collection.withoutConnections().first.encode(exportOptions()));
}

std::string WorkspaceFiles::exportEnvironmentData(const VariableEnvironment& environment)
{
    return prettySorted(strippingSecrets(environment).encode(exportOptions()));
}

// Selections of a collection save.

std::set<std::string> WorkspaceFiles::untouchableEntries(std::string_view folderKey) const
{
    return untouchableIn(m_untouchable, folderKey);
}

// Picks the entries lying directly in the folder. folderKey must already be folded by nameKey(),
// as each parent is folded before the comparison. For the key of collections, collections/Old
// matches but collections/Old/a.json does not, its parent being collections/Old.
std::set<std::string> WorkspaceFiles::untouchableIn(const std::set<std::string>& untouchable, std::string_view folderKey)
{
    std::set<std::string> result;
    for (const auto& member : untouchable) {
        const auto slash = member.rfind('/');
        const std::string_view parent = slash == std::string::npos ? std::string_view() : std::string_view(member).substr(0, slash);
        if (nameKey(parent) == folderKey)
            result.insert(member);
    }
    return result;
}

namespace {

bool isAtOrBelow(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

} // namespace

// Finds units new to this collection that the store already knows at a path elsewhere, such as a
// request moved from another collection. A unit without a known path is left out. Without a
// folder, every known path counts as elsewhere.
UnitMap WorkspaceFiles::movedInUnits(const UnitMap& units, const UnitMap& old, const std::optional<std::string>& folder) const
{
    UnitMap result;
    for (const auto& [id, unit] : units) {
        if (old.contains(id))
            continue;
        const auto path = m_paths.find(id);
        if (path == m_paths.end())
            continue;
        if (!folder || !isAtOrBelow(path->second, *folder))
            result.emplace(id, unit);
    }
    return result;
}

// Gathers the present paths of units that were moved in or already lie in the folder. A unit known
// at a path outside the folder and not among the moved ones gets no entry.
std::unordered_map<std::string, std::string> WorkspaceFiles::knownPaths(const UnitMap& answered, const UnitMap& movedIn,
                                                                        const std::optional<std::string>& folder) const
{
    std::unordered_map<std::string, std::string> result;
    for (const auto& [id, unit] : answered) {
        const auto path = m_paths.find(id);
        if (path == m_paths.end())
            continue;
        if (movedIn.contains(id) || (folder && isAtOrBelow(path->second, *folder)))
            result.emplace(id, path->second);
    }
    return result;
}

// A path below a folder is longer than the folder's own, so contents come before the folder
// holding them: collections/A/x.json before collections/A. Paths of equal length keep their order.
void WorkspaceFiles::sortLongestFirst(std::vector<std::string>& paths)
{
    std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return KelvorPlatform::scalarCount(a) > KelvorPlatform::scalarCount(b);
    });
}

namespace {

// Each item's name and the id of the folder or collection holding it.
void placeItems(const std::vector<Item>& items, const std::string& parent,
                std::unordered_map<std::string, std::pair<std::string, std::string>>& placed)
{
    for (const Item& item : items) {
        placed[item.id] = {item.name, parent};
        if (item.children)
            placeItems(*item.children, item.id, placed);
    }
}

} // namespace

std::unordered_map<std::string, std::string> WorkspaceFiles::plannedPaths(const Collection& collection) const
{
    // A file follows its item's name only when the user renames or moves the item: files
    // named otherwise (by a teammate, another program, an older version) stay as they are.
    std::unordered_set<std::string> kept;
    if (const auto base = m_base.find(collection.id); base != m_base.end()) {
        if (base->second.name == collection.name)
            kept.insert(collection.id);
        std::unordered_map<std::string, std::pair<std::string, std::string>> before, now;
        placeItems(base->second.items, collection.id, before);
        placeItems(collection.items, collection.id, now);
        for (const auto& [id, place] : now) {
            // Name and parent id must both be as before. Renaming a folder drops it from kept but
            // not its requests, whose parent id is the same: they stay marked as kept while their
            // paths follow the folder's new one.
            if (const auto found = before.find(id); found != before.end() && found->second == place)
                kept.insert(id);
        }
    }
    std::unordered_map<std::string, std::string> result;
    const std::string folder = plannedFolder(collection, kept);
    result[collection.id] = folder;
    assignPaths(collection.items, folder, kept, &m_paths, m_untouchable, result);
    return result;
}

std::string WorkspaceFiles::plannedFolder(const Collection& collection, const std::unordered_set<std::string>& kept) const
{
    std::unordered_set<std::string> taken;
    for (const auto& [id, other] : m_base) {
        // The collection's own folder must not count as taken, or its present name would be
        // refused to it.
        if (id == collection.id)
            continue;
        if (const auto path = m_paths.find(id); path != m_paths.end())
            taken.insert(nameKey(SpaceLayout::lastComponent(path->second)));
    }
    for (const auto& member : untouchableEntries(nameKey("collections")))
        taken.insert(nameKey(SpaceLayout::lastComponent(member)));
    std::unordered_map<std::string, std::string> current;
    if (const auto path = m_paths.find(collection.id); path != m_paths.end())
        current[collection.id] = SpaceLayout::lastComponent(path->second);
    const auto names = SpaceLayout::fileNames({{collection.id, collection.name, true}}, current, std::move(taken), kept);
    return "collections/" + names.at(collection.id);
}

// Names the items of one list against each other and the untouchable entries of that folder, then
// goes down with the path just chosen, so children follow a renamed parent. paths supplies the
// present file names and may be null, in which case no item has one.
void WorkspaceFiles::assignPaths(const std::vector<Item>& items, const std::string& folder,
                                 const std::unordered_set<std::string>& kept,
                                 const std::unordered_map<std::string, std::string>* paths,
                                 const std::set<std::string>& untouchable,
                                 std::unordered_map<std::string, std::string>& result)
{
    std::unordered_map<std::string, std::string> current;
    std::vector<SpaceLayout::NameEntry> entries;
    entries.reserve(items.size());
    for (const Item& item : items) {
        if (paths) {
            if (const auto path = paths->find(item.id); path != paths->end())
                current[item.id] = SpaceLayout::lastComponent(path->second);
        }
        entries.push_back({item.id, item.name, item.children.has_value()});
    }
    std::unordered_set<std::string> taken;
    if (!untouchable.empty()) {
        for (const auto& member : untouchableIn(untouchable, nameKey(folder)))
            taken.insert(nameKey(SpaceLayout::lastComponent(member)));
    }
    const auto names = SpaceLayout::fileNames(entries, current, std::move(taken), kept);
    for (const Item& item : items) {
        const std::string path = folder + "/" + names.at(item.id);
        result[item.id] = path;
        if (item.children)
            assignPaths(*item.children, path, kept, paths, untouchable, result);
    }
}

// Secret values are cleared in the bytes but not in the unit's collection member, which still
// holds them. The settings are rendered a second time just when a secret row has a value, as
// otherwise the first rendering has none to clear.
UnitMap WorkspaceFiles::storedUnits(const Collection& collection)
{
    UnitMap units = SpaceLayout::units(collection);
    const bool holdsSecret = std::any_of(collection.variables.begin(), collection.variables.end(),
                                         [](const KeyValue& row) { return row.isSecret() && !row.value.empty(); });
    if (holdsSecret) {
        Unit& settings = units.at(collection.id);
        Collection stripped = *settings.collection;
        for (auto& row : stripped.variables) {
            if (row.isSecret())
                row.value.clear();
        }
        settings.data = SpaceLayout::CollectionSettings {stripped}.spaceFileData();
    }
    return units;
}

// Secrets in the keyring.

void WorkspaceFiles::storeSecrets(const std::map<std::string, std::string>& values, const std::string& scope)
{
    storeSecretScopes({{scope, values}});
}

SecretValues WorkspaceFiles::loadSecrets()
{
    const auto held = changing();
    SecretValues all = m_secrets->load();
    m_heldSecrets = all;
    return all;
}

namespace {

// Whether storing the scopes' values would change nothing of `all`.
bool holdsAlready(const SecretValues& all, const std::map<std::string, std::map<std::string, std::string>>& byScope)
{
    return std::all_of(byScope.begin(), byScope.end(), [&all](const auto& entry) {
        const auto found = all.find(entry.first);
        // A scope missing from the keyring equals an empty map of values, since storing an empty
        // map erases the scope.
        return found == all.end() ? entry.second.empty() : found->second == entry.second;
    });
}

std::string describeError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const KelvorPlatform::Error& caught) {
        return caught.description();
    } catch (const std::exception& caught) {
        return caught.what();
    } catch (...) {
        return {};
    }
}

} // namespace

// Replaces the values of the given scopes and keeps the others, which is why all values are
// loaded, changed and saved back together. An empty map removes its scope. Nothing is saved when
// the keyring already holds the values.
void WorkspaceFiles::storeSecretScopes(const std::map<std::string, std::map<std::string, std::string>>& byScope)
{
    // A keyring that refuses (locked, say) is not needed for values it already holds: the save
    // of an edit that changed no secret value goes on without it.
    const auto refused = [&](std::exception_ptr error) {
        // Values seen in the keyring earlier are enough to go on. Otherwise the refusal becomes
        // SecretsRefused with the error's text, except for ChangedOnDisk, which passes through as
        // it is.
        if (m_heldSecrets && holdsAlready(*m_heldSecrets, byScope))
            return;
        try {
            std::rethrow_exception(error);
        } catch (const ChangedOnDisk&) {
            throw;   // a store of secrets kept in files: the save asks about the disk as ever
        } catch (...) {
        }
        throw SecretsRefused(describeError(std::move(error)));
    };
    SecretValues all;
    try {
        all = loadSecrets();
    } catch (...) {
        refused(std::current_exception());
        return;
    }
    if (holdsAlready(all, byScope))
        return;
    for (const auto& [scope, values] : byScope) {
        if (values.empty())
            all.erase(scope);
        else
            all[scope] = values;
    }
    try {
        m_secrets->save(all);
    } catch (...) {
        refused(std::current_exception());
        return;
    }
    // Remembered once the save has succeeded, so m_heldSecrets does not claim values the keyring
    // refused.
    m_heldSecrets = std::move(all);
}

void WorkspaceFiles::dropSecrets(const std::string& scope)
{
    try {
        storeSecrets({}, scope);
    } catch (const std::exception&) {
        // The owner is gone; stale values under its id harm nothing.
    }
}

// File primitives. Paths are relative to the space folder; none may pass through a link.

fs::path WorkspaceFiles::inside(const std::string& path) const
{
    return KelvorPlatform::pathInside(m_root, path);
}

bool WorkspaceFiles::fileExists(const std::string& path) const
{
    struct stat info {};
    return ::lstat((m_root / path).c_str(), &info) == 0;
}

// A read error comes back as no value, so a caller cannot tell a missing file from an unreadable
// one.
std::optional<std::string> WorkspaceFiles::contents(const std::string& path) const
{
    try {
        return KelvorPlatform::FolderTree(m_root).readFile(path, maxFileBytes);
    } catch (const KelvorPlatform::Error&) {
        return std::nullopt;
    }
}

namespace {

// A folder only its owner can enter (the personal space): what is made inside it is the
// owner's alone too. Other folders keep the umask's modes, as git does in a repository.
bool isPrivate(mode_t folderMode)
{
    // Mode 0700 has no group or other bits and is private; 0755 leaves 055 and is not.
    return (folderMode & 0077) == 0;
}

} // namespace

void WorkspaceFiles::createFolder(const std::string& path) const
{
    if (path.empty())
        return;
    inside(path);
    using Type = KelvorPlatform::FileOperations::Status::Type;
    // Goes through the path from the top: for a/b/c it handles a, then a/b, then a/b/c, where no
    // further slash is found and substr takes the whole path.
    for (std::size_t end = 0; end != std::string::npos;) {
        end = path.find('/', end + 1);
        const fs::path folder = m_root / path.substr(0, end);
        const auto status = m_operations.status(folder);
        if (status.type == Type::folder)
            continue;
        if (status.type != Type::none)
            throw FileError::notFolder(folder);
        m_operations.makeFolder(folder);
        // Parents are made first, so privacy passes down a chain of new folders: each level is set
        // to 0700 before the next one looks at its parent's mode.
        if (isPrivate(m_operations.status(folder.parent_path()).mode))
            m_operations.setMode(folder, 0700);
    }
}

namespace {

std::string parentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

// Hands the bytes to the staging if placeStaged() accepts them, else writes them at once. The
// records are changed last: if the write throws, m_known still has the former bytes. Afterwards
// the disk and rendered bytes of the path are the same.
void WorkspaceFiles::write(const std::string& data, const std::string& path, Staging* staged, const std::string* source)
{
    if (!placeStaged(staged, path, data, source ? *source : data)) {
        createFolder(parentOf(path));
        writeAtomically(path, data);
    }
    // Copied into the buffers of the bytes known before: a large file's save allocates nothing.
    Known& known = m_known[path];
    known.disk.assign(data);
    if (known.rendered)
        known.rendered->assign(data);
    else
        known.rendered.emplace(data);
    m_virtual.erase(path);
}

fs::path WorkspaceFiles::temporaryBeside(const fs::path& target)
{
    return target.parent_path() / ("." + target.filename().string() + ".tmp-" + KelvorPlatform::UUID::random().string());
}

// Leaves the temporary file ready and does not rename it. If its mode cannot be set, the file is
// removed again and the first error goes on to the caller, even when the removal fails too.
void WorkspaceFiles::writeReplacement(KelvorPlatform::FileOperations& operations, const fs::path& target, const fs::path& temporary,
                                      std::string_view data, const KelvorPlatform::FileOperations::Status& existing)
{
    const bool privateFolder = isPrivate(operations.status(target.parent_path()).mode);
    operations.writeNewFile(temporary, data, privateFolder ? 0600 : 0666);
    try {
        // In a private folder a replaced file passes on just its owner bits, so 0644 becomes 0600;
        // elsewhere the mode is carried over whole.
        if (existing.type == KelvorPlatform::FileOperations::Status::Type::file)
            operations.setMode(temporary, privateFolder ? existing.mode & 0700 : existing.mode);
    } catch (const KelvorPlatform::Error&) {
        try {
            operations.removeTree(temporary);
        } catch (const KelvorPlatform::Error&) {
        }
        throw;
    }
}

void WorkspaceFiles::writeAtomically(const std::string& path, std::string_view data)
{
    // Written beside the file under a hidden name, synced, then renamed over it: a file is
    // old or new, never half-written. A replaced file keeps its permissions.
    using Type = KelvorPlatform::FileOperations::Status::Type;
    const fs::path target = inside(path);
    const auto existing = m_operations.status(target);
    if (existing.type != Type::none && existing.type != Type::file)
        throw FileError::notRegularFile(target);
    const fs::path temporary = temporaryBeside(target);
    writeReplacement(m_operations, target, temporary, data, existing);
    try {
        m_operations.replace(temporary, target);
    } catch (const KelvorPlatform::Error&) {
        try {
            m_operations.removeTree(temporary);
        } catch (const KelvorPlatform::Error&) {
        }
        throw;
    }
    // Syncing the file does not cover its new name; the folder is synced so that the rename lasts
    // through a power failure as well.
    m_operations.syncFolder(target.parent_path());
}

void WorkspaceFiles::rename(const std::string& from, const std::string& to) const
{
    m_operations.move(inside(from), inside(to));
}

// Adds the moves to m_parked and writes the whole list anew, each entry an array of temporary,
// from and to. An empty argument rewrites the journal from m_parked as it stands, which is how
// endMoves() and finishMoves() use it. The journal is replaced by rename, so a reader finds the
// old list or the new one.
void WorkspaceFiles::journalMoves(const std::vector<Parked>& moves)
{
    m_parked.insert(m_parked.end(), moves.begin(), moves.end());
    JSONArray entries;
    entries.reserve(m_parked.size());
    for (const auto& move : m_parked)
        entries.push_back(JSONValue(JSONArray {JSONValue(move.temporary), JSONValue(move.from), JSONValue(move.to)}));
    KelvorPlatform::createPrivateFolder(m_local);
    const fs::path journal = movesJournal();
    const fs::path temporary = temporaryBeside(journal);
    m_operations.writeNewFile(temporary, JSONValue(std::move(entries)).serialized(), 0600);
    m_operations.replace(temporary, journal);
    m_operations.syncFolder(m_local);
}

// A move is over once nothing lies at its temporary name. Entries still parked stay in the journal
// for finishMoves(); when none is left, the journal goes.
void WorkspaceFiles::endMoves()
{
    using Type = KelvorPlatform::FileOperations::Status::Type;
    if (m_parked.empty())
        return;
    std::erase_if(m_parked, [&](const Parked& move) { return m_operations.status(m_root / move.temporary).type == Type::none; });
    if (m_parked.empty())
        m_operations.removeTree(movesJournal());
    else
        journalMoves({});
}

// Carries on the moves a journal still lists. m_parked is rebuilt on the way: what cannot be moved
// goes back into it, the rest drops out, and the journal is then rewritten or removed to match.
void WorkspaceFiles::finishMoves()
{
    using Type = KelvorPlatform::FileOperations::Status::Type;
    m_parked.clear();
    std::string text;
    try {
        if (m_operations.status(movesJournal()).type != Type::file)
            return;
        text = m_operations.readFile(movesJournal(), maxFileBytes);
    } catch (const KelvorPlatform::Error&) {
        return;
    }
    std::vector<Parked> moves;
    try {
        const JSONValue journal = JSONValue::parse(text);
        if (const JSONArray* entries = journal.asArray()) {
            for (const auto& entry : *entries) {
                const JSONArray* fields = entry.asArray();
                if (!fields || fields->size() != 3 || !(*fields)[0].asString() || !(*fields)[1].asString() || !(*fields)[2].asString())
                    continue;
                moves.push_back({*(*fields)[0].asString(), *(*fields)[1].asString(), *(*fields)[2].asString()});
            }
        }
    } catch (const KelvorPlatform::Error&) {
        // A damaged journal carries nothing on; what it parked shows as left behind.
    }
    // In journal order: a folder reaches its new name before the moves inside it were planned.
    for (const auto& move : moves) {
        try {
            // Only the store's own temporary names are carried on.
            if (!SpaceLayout::lastComponent(move.temporary).starts_with(moveNamePrefix))
                continue;
            // Nothing at the temporary name means there is nothing left to carry on, so the entry
            // drops out of the journal.
            if (m_operations.status(inside(move.temporary)).type == Type::none)
                continue;
            // The new place is tried first, then the former one. With collections/B taken and
            // collections/A free, the parked folder goes back to A; with both taken it stays
            // parked rather than replace either.
            std::string target = move.to;
            if (fileExists(target))
                target = move.from;
            if (fileExists(target)) {
                m_parked.push_back(move);
                continue;
            }
            createFolder(parentOf(target));
            rename(move.temporary, target);
        } catch (const KelvorPlatform::Error&) {
            m_parked.push_back(move);
        }
    }
    try {
        if (m_parked.empty())
            m_operations.removeTree(movesJournal());
        else
            journalMoves({});
    } catch (const KelvorPlatform::Error&) {
    }
}

std::string WorkspaceFiles::temporaryName(const std::string& folder) const
{
    const std::string name = std::string(moveNamePrefix) + KelvorPlatform::UUID::random().string();
    return folder.empty() ? name : folder + "/" + name;
}

void WorkspaceFiles::move(const std::string& from, const std::string& to)
{
    createFolder(parentOf(to));
    // Two names with the same folded key may be one entry to the file system, so the rename goes
    // through a temporary name that differs from both.
    if (nameKey(from) == nameKey(to)) {
        const std::string parked = temporaryName(parentOf(from));
        rename(from, parked);
        rename(parked, to);
    } else {
        rename(from, to);
    }
}

// Follows a move in the caller's paths, m_paths and m_known; nothing on disk is touched. From
// collections/A to collections/B, collections/A/x.json becomes collections/B/x.json, while
// collections/AB stays as it is.
void WorkspaceFiles::rebase(const std::string& from, const std::string& to, std::unordered_map<std::string, std::string>& paths)
{
    auto rewrite = [&](std::string& path) {
        if (isAtOrBelow(path, from))
            path = to + path.substr(from.size());
    };
    for (auto& [id, path] : paths)
        rewrite(path);
    for (auto& [id, path] : m_paths)
        rewrite(path);
    // Entries are collected first and put back after the walk, so the loop does not meet a
    // rewritten key: with a move from a to a/b, the new key would match again.
    std::vector<std::pair<std::string, Known>> moved;
    for (auto entry = m_known.begin(); entry != m_known.end();) {
        if (isAtOrBelow(entry->first, from)) {
            moved.emplace_back(to + entry->first.substr(from.size()), std::move(entry->second));
            entry = m_known.erase(entry);
        } else {
            ++entry;
        }
    }
    for (auto& [path, known] : moved)
        m_known.insert_or_assign(std::move(path), std::move(known));
}

void WorkspaceFiles::removeFileIfPresent(const std::string& path) const
{
    using Type = KelvorPlatform::FileOperations::Status::Type;
    const fs::path target = inside(path);
    const auto status = m_operations.status(target);
    if (status.type == Type::none)
        return;
    // A folder goes only when empty.
    if (status.type == Type::folder && !m_operations.list(target).empty())
        throw FileError::fromErrno(ENOTEMPTY, FileError::Kind::writeFailed, target);
    m_operations.removeTree(target);
}

void WorkspaceFiles::removeFolderIfEmpty(const std::string& path) const
{
    if (!KelvorPlatform::isInside(m_root, path))
        return;
    const fs::path folder = m_root / path;
    try {
        if (m_operations.status(folder).type != KelvorPlatform::FileOperations::Status::Type::folder)
            return;
        // A lone .DS_Store does not keep the folder; it is removed along with it.
        for (const auto& name : m_operations.list(folder)) {
            if (name != ".DS_Store")
                return;
        }
        m_operations.removeTree(folder);
    } catch (const KelvorPlatform::Error&) {
        // The folder simply stays.
    }
}

// Raises the marker's format and does not lower it: a marker at 2 stays when 2 is asked for. A
// marker that is missing, does not parse or has no format counts as 1, so asking for 1 writes
// nothing and asking for 2 writes the marker. A format that is not an integer counts as 1 too.
void WorkspaceFiles::raiseFormat(std::int64_t format)
{
    const std::string name(markerFileName);
    std::optional<std::int64_t> current;
    if (const auto marker = contents(name)) {
        try {
            const JSONValue value = JSONValue::parse(*marker);
            if (const JSONValue* member = value.member("format"))
                current = Coding::integer(member).value_or(1);
        } catch (const KelvorPlatform::Error&) {
        }
    }
    if (current ? *current >= format : format <= 1)
        return;
    JSONObject marker;
    marker.set("format", format);
    writeAtomically(name, JSONWriter::spaceFileData(JSONValue(std::move(marker))));
}

void WorkspaceFiles::writeLocal(std::string_view name, std::string_view data) const
{
    KelvorPlatform::createPrivateFolder(m_local);
    KelvorPlatform::writeFileAtomically(KelvorPlatform::pathInside(m_local, name), data, 0600);
}

std::optional<std::string> WorkspaceFiles::readLocal(std::string_view name) const
{
    try {
        return KelvorPlatform::FolderTree(m_local).readFile(name, maxFileBytes);
    } catch (const KelvorPlatform::Error&) {
        return std::nullopt;
    }
}

} // namespace TrevixKit
