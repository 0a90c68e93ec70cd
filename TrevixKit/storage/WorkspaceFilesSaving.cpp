// Saving a personal workspace: collections as one file per unit, environments, and the
// files of the local folder. A repository's saves go to RepoFiles.
#include <TrevixKit/storage/WorkspaceFiles.h>

#include <TrevixKit/model/JSONWriter.h>
#include <TrevixKit/storage/RepoFiles.h>
#include <platform/Files.h>
#include <platform/Log.h>
#include <platform/StagedChange.h>
#include <platform/Text.h>
#include <platform/WorkerPool.h>

#include <sys/stat.h>

#include <algorithm>
#include <deque>

namespace TrevixKit {

namespace {

// The file that holds a unit living at a path.
std::string fileOf(Unit::Kind kind, const std::string& path)
{
    switch (kind) {
    case Unit::Kind::collection:
        return path + "/_collection.json";
    case Unit::Kind::folder:
        return path + "/_folder.json";
    case Unit::Kind::request:
        return path;
    }
    return path;
}

std::string parentPathOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::size_t depth(const std::string& path)
{
    std::size_t count = 0;
    bool inPiece = false;
    for (const char c : path) {
        if (c == '/') {
            inPiece = false;
        } else if (!inPiece) {
            inPiece = true;
            ++count;
        }
    }
    return count;
}

template<class Map>
const typename Map::mapped_type* lookup(const Map& map, const std::string& key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

constexpr std::string_view collectionsPrefix = "collections/";

using FileWrites = std::vector<std::pair<std::string, const std::string*>>;

// Takes out of `writes` the files whose folder is not on disk yet, grouped under the topmost
// such folder inside "collections" (a collection's folder, or a folder within one).
std::map<std::string, FileWrites> newTrees(const std::filesystem::path& root, KelvorPlatform::FileOperations& operations,
                                           FileWrites& writes)
{
    using Type = KelvorPlatform::FileOperations::Status::Type;
    std::unordered_map<std::string, bool> present;
    const auto exists = [&](const std::string& folder) {
        const auto known = present.find(folder);
        if (known != present.end())
            return known->second;
        const bool there = operations.status(root / folder).type != Type::none;
        present.emplace(folder, there);
        return there;
    };
    std::map<std::string, FileWrites> trees;
    FileWrites kept;
    for (auto& write : writes) {
        const std::string& file = write.first;
        std::string top;
        if (file.starts_with(collectionsPrefix)) {
            for (std::string folder = parentPathOf(file); folder.size() > collectionsPrefix.size() && !exists(folder);
                 folder = parentPathOf(folder))
                top = folder;
        }
        if (top.empty())
            kept.push_back(std::move(write));
        else
            trees[top].push_back(std::move(write));
    }
    writes = std::move(kept);
    return trees;
}

// KelvorPlatform::pathInside for the many paths of one save: each folder on the way is looked
// at once, not once per file in it (a new collection of 30,000 requests would otherwise cost as
// many looks at its parents). Throws outsideRoot for a path that leaves the root or passes
// through a link.
class PathsInside {
public:
    explicit PathsInside(const std::filesystem::path& root) : m_root(root) {}

    void check(const std::string& relative)
    {
        if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos)
            throw KelvorPlatform::FileError::outsideRoot(relative);
        bool namesSomething = false;
        bool checking = true;   // stops at the first component that doesn't exist yet
        std::size_t start = 0;
        while (start <= relative.size()) {
            const std::size_t slash = std::min(relative.find('/', start), relative.size());
            const std::string_view component(relative.data() + start, slash - start);
            start = slash + 1;
            if (component == "..")
                throw KelvorPlatform::FileError::outsideRoot(relative);
            if (component.empty() || component == ".")
                continue;
            namesSomething = true;
            if (!checking)
                continue;
            const std::string prefix = relative.substr(0, slash);
            auto known = m_seen.find(prefix);
            if (known == m_seen.end()) {
                struct stat info {};
                Seen seen = Seen::folder;
                if (::lstat((m_root / prefix).c_str(), &info) != 0)
                    seen = errno == ENOENT || errno == ENOTDIR ? Seen::missing : Seen::unknown;
                else if (S_ISLNK(info.st_mode))
                    seen = Seen::link;
                known = m_seen.emplace(prefix, seen).first;
            }
            if (known->second == Seen::link || known->second == Seen::unknown)
                throw KelvorPlatform::FileError::outsideRoot(relative);
            if (known->second == Seen::missing)
                checking = false;
        }
        if (!namesSomething)
            throw KelvorPlatform::FileError::outsideRoot(relative);
    }

private:
    enum class Seen { folder, missing, link, unknown };
    std::filesystem::path m_root;
    std::unordered_map<std::string, Seen> m_seen;
};

// Refuses a save that met files changed on disk, naming them in order.
void throwIfChanged(std::vector<std::string> paths)
{
    if (paths.empty())
        return;
    std::sort(paths.begin(), paths.end());
    throw WorkspaceFiles::ChangedOnDisk(std::move(paths));
}

} // namespace

bool WorkspaceFiles::changedSince(const std::string& path, const Known& known) const
{
    const auto now = contents(path);
    return !now || *now != known.disk;
}

WorkspaceFiles::Rendered WorkspaceFiles::render(Collection collection)
{
    collection.fillSeq();
    UnitMap units = storedUnits(collection);
    return {std::move(collection), std::move(units)};
}

void WorkspaceFiles::save(const Collection& given, bool withSecrets)
{
    const auto held = changing();
    if (m_repo) {
        ++m_changes;
        saveInRepository(given, withSecrets);
        return;
    }
    // 1-3. The collection as it will be on disk; its units fail before anything changes.
    save(render(given), withSecrets);
}

void WorkspaceFiles::save(Rendered rendered, bool withSecrets)
{
    const auto held = changing();
    saveRendered(std::move(rendered), withSecrets, nullptr);
}

void WorkspaceFiles::save(Rendered rendered, bool withSecrets, Staging& staging)
{
    const auto held = changing();
    saveRendered(std::move(rendered), withSecrets, &staging);
}

namespace {

// Smaller files are written by the save itself: a worker's trip is worth it from here.
constexpr std::size_t stagedFileBytes = 64 * 1024;

} // namespace

WorkspaceFiles::Staging& WorkspaceFiles::Staging::operator=(Staging&& other) noexcept
{
    if (this == &other)
        return *this;
    discard();
    m_store = std::exchange(other.m_store, nullptr);
    m_operations = std::exchange(other.m_operations, nullptr);
    m_root = std::move(other.m_root);
    m_at = other.m_at;
    m_id = std::move(other.m_id);
    m_checks = std::move(other.m_checks);
    m_writes = std::exchange(other.m_writes, {});
    m_base = std::move(other.m_base);
    m_basePaths = std::move(other.m_basePaths);
    m_baseRenderingWanted = other.m_baseRenderingWanted;
    m_baseUnitsWanted = other.m_baseUnitsWanted;
    m_baseRendering = std::move(other.m_baseRendering);
    m_baseUnits = std::move(other.m_baseUnits);
    m_tree = std::exchange(other.m_tree, std::nullopt);
    m_ahead = std::exchange(other.m_ahead, std::nullopt);
    m_repository = std::move(other.m_repository);
    return *this;
}

void WorkspaceFiles::Staging::discard() noexcept
{
    for (auto& write : m_writes) {
        if (!write.written)
            continue;
        write.written = false;
        try {
            m_operations->removeTree(write.temporary);
        } catch (...) {
        }
    }
    m_writes.clear();
    m_tree.reset();   // a staged tree no save took goes with its staging folder
    m_repository.reset();   // and so does a repository's staged change
}

std::optional<WorkspaceFiles::Staging::Identity> WorkspaceFiles::Staging::identity(const std::filesystem::path& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const auto nanoseconds = [](const timespec& time) { return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec; };
    return Identity {status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

WorkspaceFiles::Staging WorkspaceFiles::stage(const Rendered& rendered, bool withSecrets)
{
    const auto held = changing();
    Staging staging;
    if (m_repo) {
        stageInRepository(rendered, withSecrets, staging);
        return staging;
    }
    if (!m_hasRead)
        return staging;
    const Collection& copy = rendered.collection;
    staging.m_store = this;
    staging.m_operations = &m_operations;
    staging.m_root = m_root;
    staging.m_at = m_changes;
    staging.m_id = copy.id;
    using Type = KelvorPlatform::FileOperations::Status::Type;
    const auto collectionsFolder = [&] {
        if (m_operations.status(m_root / "collections").type == Type::none) {
            try {
                createFolder("collections");   // the space's first collection: its save would make it
            } catch (const KelvorPlatform::Error&) {
            }
        }
        return m_operations.status(m_root / "collections");
    };
    if (!m_base.contains(copy.id) && !m_paths.contains(copy.id)) {
        // A new collection (an import, a copy): only its folder's name is the store's to give
        // here; its own paths and files are planned on the worker, as none of them has a file.
        const std::string folder = plannedFolder(copy, {});
        const auto collections = collectionsFolder();
        if (collections.type == Type::folder && m_operations.status(m_root / folder).type == Type::none) {
            Staging::Tree tree;
            tree.top = folder;
            tree.ownerOnly = (collections.mode & 0077) == 0;
            staging.m_tree = std::move(tree);
            staging.m_ahead = Staging::Ahead {m_untouchable, {}, {}};
        }
        return staging;
    }
    if (const auto base = m_base.find(copy.id); base != m_base.end()) {
        staging.m_baseRenderingWanted = m_unrendered.contains(copy.id);
        staging.m_baseUnitsWanted = !m_baseUnits.contains(copy.id);
        if (staging.m_baseRenderingWanted || staging.m_baseUnitsWanted)
            staging.m_base = base->second;
        if (staging.m_baseRenderingWanted)
            staging.m_basePaths = m_paths;
    }
    // The files that stay where they are and whose bytes change: each is compared with the
    // disk and written again.
    const auto planned = plannedPaths(copy);
    const auto unnumbered = withoutOrderNumbers(rendered.units);
    for (const auto& [id, unit] : rendered.units) {
        if (unit.data.size() < stagedFileBytes)
            continue;
        const std::string* path = lookup(planned, id);
        const std::string* current = lookup(m_paths, id);
        if (!path || !current || *path != *current)
            continue;
        std::string file = fileOf(unit.kind, *path);
        const Known* known = lookup(m_known, file);
        // Not rendered since it was read: its bytes on disk stand for the rendering.
        if (!known || (known->rendered ? *known->rendered : known->disk) == unit.data)
            continue;
        std::filesystem::path target;
        try {
            target = inside(file);
        } catch (const KelvorPlatform::Error&) {
            continue;
        }
        std::filesystem::path temporary = temporaryBeside(target);
        staging.m_checks.push_back({file, known->disk.size(), std::hash<std::string_view> {}(known->disk), std::nullopt});
        std::optional<std::string> bare;
        if (unnumbered.contains(id))
            bare = withoutOrderNumber(unit);
        staging.m_writes.push_back({std::move(file), id, std::move(target), std::move(temporary), &unit.data, std::move(bare), false});
    }
    // A collection whose folder is not on disk yet: every file of it goes in that new folder.
    const std::string* folder = lookup(planned, copy.id);
    if (!folder || m_paths.contains(copy.id))
        return staging;
    const auto collections = collectionsFolder();
    if (collections.type == Type::folder && m_operations.status(m_root / *folder).type == Type::none) {
        Staging::Tree tree;
        tree.top = *folder;
        tree.ownerOnly = (collections.mode & 0077) == 0;
        const std::string prefix = *folder + "/";
        for (const auto& [id, unit] : rendered.units) {
            const std::string* path = lookup(planned, id);
            if (!path)
                continue;
            std::string file = fileOf(unit.kind, *path);
            if (!file.starts_with(prefix))
                return staging;   // not one new tree: the save makes it
            tree.files.emplace_back(std::move(file), &unit.data);
        }
        staging.m_tree = std::move(tree);
    }
    return staging;
}

void WorkspaceFiles::Staging::prepare(const Rendered& rendered)
{
    if (m_repository) {
        m_repository->prepare();
        return;
    }
    if (m_base) {
        if (m_baseRenderingWanted) {
            try {
                std::unordered_map<std::string, std::string> made;
                SpaceLayout::renderCollection(*m_base, m_basePaths, made);
                m_baseRendering = std::move(made);
            } catch (...) {
            }
        }
        if (m_baseUnitsWanted) {
            try {
                m_baseUnits = storedUnits(*m_base);
            } catch (...) {
            }
        }
        m_base.reset();
        m_basePaths.clear();
    }
    for (auto& check : m_checks) {
        try {
            const auto before = identity(m_root / check.file);
            const std::string now = KelvorPlatform::FolderTree(m_root).readFile(check.file, maxFileBytes);
            const auto after = identity(m_root / check.file);
            if (before && before == after && now.size() == check.size && std::hash<std::string_view> {}(now) == check.hash)
                check.unchanged = after;
        } catch (...) {
        }
    }
    if (m_ahead && m_tree) {
        // The new collection's paths as its save would plan them, none of its units having a
        // file yet; the save checks that still holds before it takes them.
        Ahead& ahead = *m_ahead;
        ahead.planned[rendered.collection.id] = m_tree->top;
        assignPaths(rendered.collection.items, m_tree->top, {}, nullptr, ahead.untouchable, ahead.planned);
        const std::string prefix = m_tree->top + "/";
        ahead.known.reserve(rendered.units.size());
        for (const auto& [id, unit] : rendered.units) {
            const auto path = ahead.planned.find(id);
            if (path == ahead.planned.end())
                continue;
            std::string file = fileOf(unit.kind, path->second);
            if (!file.starts_with(prefix)) {
                m_tree.reset();   // not one new tree: the save makes it
                m_ahead.reset();
                return;
            }
            ahead.known.emplace(file, Known {unit.data, unit.data});
            ahead.connection = ahead.connection || (unit.item && unit.item->connection);
            m_tree->files.emplace_back(std::move(file), &unit.data);
        }
    }
    using Type = KelvorPlatform::FileOperations::Status::Type;
    for (auto& write : m_writes) {
        const auto unit = rendered.units.find(write.unitID);
        if (unit == rendered.units.end() || &unit->second.data != write.source)
            continue;
        try {
            const auto existing = m_operations->status(write.target);
            if (existing.type != Type::file)
                continue;
            writeReplacement(*m_operations, write.target, write.temporary, write.bare ? *write.bare : unit->second.data, existing);
            write.written = true;
        } catch (...) {
        }
    }
    if (m_tree) {
        // Each file is the rendering's own, as planned; else the save makes the tree itself.
        std::unordered_set<const std::string*> own;
        own.reserve(rendered.units.size());
        for (const auto& [id, unit] : rendered.units)
            own.insert(&unit.data);
        for (const auto& [file, data] : m_tree->files) {
            if (!own.contains(data)) {
                m_tree.reset();
                return;
            }
        }
        try {
            auto change = std::make_unique<KelvorPlatform::StagedChange>(m_root / "collections", *m_operations);
            if (m_tree->ownerOnly)
                change->makeOwnerOnly();
            const std::string staged = change->stageFolder();
            for (const auto& [file, data] : m_tree->files)
                change->stageFile(staged, std::string_view(file).substr(m_tree->top.size() + 1), *data);
            change->place(staged, std::string_view(m_tree->top).substr(collectionsPrefix.size()));
            m_tree->change = std::move(change);
        } catch (...) {
            m_tree.reset();
        }
    }
}

void WorkspaceFiles::adoptStaged(Staging& staged)
{
    if (staged.m_baseRendering && m_unrendered.contains(staged.m_id)) {
        for (auto& [path, data] : *staged.m_baseRendering) {
            if (const auto found = m_known.find(path); found != m_known.end())
                found->second.rendered = std::move(data);
            else
                m_virtual.emplace(path, std::move(data));
        }
        m_unrendered.erase(staged.m_id);
    }
    staged.m_baseRendering.reset();
    if (staged.m_baseUnits && !m_baseUnits.contains(staged.m_id) && m_base.contains(staged.m_id))
        m_baseUnits.emplace(staged.m_id, std::move(*staged.m_baseUnits));
    staged.m_baseUnits.reset();
}

bool WorkspaceFiles::stagedUnchanged(const Staging* staged, const std::string& file)
{
    if (!staged)
        return false;
    for (const auto& check : staged->m_checks) {
        if (check.file == file)
            return check.unchanged && Staging::identity(staged->m_root / file) == check.unchanged;
    }
    return false;
}

namespace {

// A staged file's rename is whole by itself, and its bytes were synced before it: syncing the
// folder only makes the new name last through a power cut, where the old one is also whole.
// Waiting for the disk there would hold the window's thread, so the system's folders are synced
// on a worker; stand-in operations (tests) see it in line.
void syncFolderSoon(KelvorPlatform::FileOperations& operations, const std::filesystem::path& folder)
{
    if (&operations != &KelvorPlatform::FileOperations::system()) {
        operations.syncFolder(folder);
        return;
    }
    KelvorPlatform::WorkerPool::shared().submit([folder] {
        try {
            KelvorPlatform::FileOperations::system().syncFolder(folder);
        } catch (const KelvorPlatform::Error& error) {
            KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::error,
                                "A saved file's folder couldn't be synced: " + error.description());
        }
    });
}

} // namespace

bool WorkspaceFiles::placeStaged(Staging* staged, const std::string& file, const std::string& data, const std::string& source) const
{
    if (!staged)
        return false;
    const auto write = std::find_if(staged->m_writes.begin(), staged->m_writes.end(), [&](const Staging::Write& each) {
        return each.written && each.file == file && each.source == &source && (each.bare ? *each.bare == data : &data == &source);
    });
    if (write == staged->m_writes.end())
        return false;
    using Type = KelvorPlatform::FileOperations::Status::Type;
    if (m_operations.status(write->target).type != Type::file)
        return false;   // the save's own write reports it
    try {
        m_operations.replace(write->temporary, write->target);
    } catch (const KelvorPlatform::Error&) {
        return false;   // written again by the save; the staging removes its copy
    }
    write->written = false;
    syncFolderSoon(m_operations, write->target.parent_path());
    return true;
}

namespace {

bool holdsSecretValue(const std::vector<KeyValue>& rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const KeyValue& row) { return row.isSecret() && !row.value.empty(); });
}

// Whether a secret row holds a value that no secret row of the same key holds in `held`.
bool holdsUnheldSecret(const std::vector<KeyValue>& rows, const std::vector<KeyValue>& held)
{
    return holdsSecretValue(rows) && RepoFiles::keepingStoredSecrets(rows, held) != rows;
}

// Each secret value takes the one the last secret row of its key holds in `held`, or none: a
// file keeps the values it held, and a value cleared here is cleared there too.
std::vector<KeyValue> heldSecrets(std::vector<KeyValue> rows, const std::vector<KeyValue>& held)
{
    for (auto& row : rows) {
        if (!row.isSecret() || row.value.empty())
            continue;
        const auto match = std::find_if(held.rbegin(), held.rend(), [&](const KeyValue& other) { return other.key == row.key && other.isSecret(); });
        row.value = match == held.rend() ? std::string() : match->value;
    }
    return rows;
}

void heldSecrets(std::vector<Item>& items, const Collection* held)
{
    for (auto& item : items) {
        const Item* old = held ? Item::find(item.id, held->items) : nullptr;
        item.variables = heldSecrets(std::move(item.variables), old ? old->variables : std::vector<KeyValue>());
        if (item.children)
            heldSecrets(*item.children, held);
    }
}

} // namespace

Collection WorkspaceFiles::withHeldSecrets(Collection collection, const Collection* held)
{
    collection.variables = heldSecrets(std::move(collection.variables), held ? held->variables : std::vector<KeyValue>());
    heldSecrets(collection.items, held);
    return collection;
}

bool WorkspaceFiles::secretsNeedKeyring(const Collection& collection) const
{
    if (m_repo) {
        // The repository's files keep a secret value only where they already held it.
        const auto base = m_repo->baseCollection(collection.id);
        return holdsUnheldSecret(collection.variables, base ? base->variables : std::vector<KeyValue>());
    }
    if (m_secretsInOwnFiles)
        return false;
    const auto base = m_base.find(collection.id);
    return holdsUnheldSecret(collection.variables, base == m_base.end() ? std::vector<KeyValue>() : base->second.variables);
}

bool WorkspaceFiles::secretsNeedKeyring(const VariableEnvironment& environment) const
{
    std::optional<VariableEnvironment> held;
    if (m_repo && (environment.scope != "globals" || hasGlobalsFile())) {
        held = m_repo->baseEnvironment(environment.id);
    } else if (environment.scope != "globals") {
        if (const auto base = m_baseEnvironments.find(environment.id); base != m_baseEnvironments.end())
            held = base->second;
    }
    return holdsUnheldSecret(environment.values, held ? held->values : std::vector<KeyValue>());
}

bool WorkspaceFiles::keepSecretsInFile(Rendered& rendered) const
{
    Collection& copy = rendered.collection;
    if (!holdsSecretValue(copy.variables))
        return false;
    if (!m_secretsInOwnFiles) {
        // Others read this space's files: they keep the values they held, and take no other.
        const auto base = m_base.find(copy.id);
        copy.variables = heldSecrets(std::move(copy.variables), base == m_base.end() ? std::vector<KeyValue>() : base->second.variables);
        if (!holdsSecretValue(copy.variables))
            return false;
    }
    Unit& settings = rendered.units.at(copy.id);
    settings.collection->variables = copy.variables;
    settings.data = SpaceLayout::CollectionSettings {*settings.collection}.spaceFileData();
    return true;
}

bool WorkspaceFiles::keepHeldSecretsInFile(Rendered& rendered) const
{
    // What the collection's file holds now, as last written or read: its own bytes, since the
    // store's copies of the collection carry the keyring's values too.
    const std::string& id = rendered.collection.id;
    const std::string* bytes = nullptr;
    if (const auto written = m_baseUnits.find(id); written != m_baseUnits.end()) {
        if (const Unit* settings = lookup(written->second, id))
            bytes = &settings->data;
    } else if (const std::string* folder = lookup(m_paths, id)) {
        if (const Known* known = lookup(m_known, *folder + "/_collection.json"))
            bytes = &known->disk;
    }
    if (!bytes)
        return false;
    std::vector<KeyValue> heldRows;
    try {
        heldRows = SpaceLayout::decodeCollectionSettings(*bytes).collection.variables;
    } catch (const std::exception&) {
        return false;
    }
    if (!holdsSecretValue(heldRows))
        return false;
    // The keyring gets every value; the file keeps those it holds, unchanged, and takes no other.
    std::vector<KeyValue> written = RepoFiles::keepingStoredSecrets(rendered.collection.variables, heldRows);
    if (!holdsSecretValue(written))
        return false;
    Unit& settings = rendered.units.at(rendered.collection.id);
    settings.collection->variables = std::move(written);
    settings.data = SpaceLayout::CollectionSettings {*settings.collection}.spaceFileData();
    return true;
}

void WorkspaceFiles::saveRendered(Rendered rendered, bool withSecrets, Staging* staged)
{
    if (staged && (staged->m_store != this || staged->m_at != m_changes || staged->m_id != rendered.collection.id))
        staged = nullptr;
    ++m_changes;
    if (m_repo) {
        saveInRepository(rendered.collection, withSecrets, stagedInRepository(rendered, withSecrets, staged));
        return;
    }
    if (!m_hasRead)
        load();
    if (staged)
        adoptStaged(*staged);
    renderPending();
    // Secret values the keyring can't take stay in the file that holds them, never emptied.
    if (!withSecrets && keepSecretsInFile(rendered))
        staged = nullptr;   // what it wrote ahead has them emptied
    // A space others read keeps a teammate's committed value through an edit of the collection.
    if (withSecrets && !m_secretsInOwnFiles && keepHeldSecretsInFile(rendered))
        staged = nullptr;
    if (staged && placeNewCollection(rendered, withSecrets, *staged))
        return;
    Collection& copy = rendered.collection;
    UnitMap& units = rendered.units;

    // 4-8. What the save answers for: the units last read, and units moved in from elsewhere.
    // The base a save wrote is not rendered again.
    UnitMap renderedBase;
    const UnitMap* baseUnits = &renderedBase;
    if (const auto kept = m_baseUnits.find(copy.id); kept != m_baseUnits.end()) {
        baseUnits = &kept->second;
    } else if (const auto base = m_base.find(copy.id); base != m_base.end()) {
        try {
            renderedBase = storedUnits(base->second);
        } catch (const KelvorPlatform::Error&) {
        }
    }
    const UnitMap& old = *baseUnits;
    const auto planned = plannedPaths(copy);
    const auto oldFolder = [&]() -> std::optional<std::string> {
        if (const auto* path = lookup(m_paths, copy.id))
            return *path;
        return std::nullopt;
    }();
    const UnitMap movedIn = movedInUnits(units, old, oldFolder);
    // A copy of the base's units (messages and bodies included) only when units moved in.
    UnitMap widened;
    if (!movedIn.empty()) {
        widened = old;
        for (const auto& [id, unit] : movedIn)
            widened.emplace(id, unit);
    }
    const UnitMap& answered = movedIn.empty() ? old : widened;
    auto oldPaths = knownPaths(answered, movedIn, oldFolder);
    // Files that hold no order number and keep it so; the other files read without one whose
    // list would read back in another order are written with theirs.
    const auto unnumbered = withoutOrderNumbers(units);
    const auto numbering = [&](const std::string& id) { return m_unnumbered.contains(id) && !unnumbered.contains(id); };

    // 9. Nothing changed on disk since it was read: else refuse before touching anything.
    std::vector<std::string> changed;
    for (const auto& [id, unit] : answered) {
        const std::string* oldPath = lookup(oldPaths, id);
        if (!oldPath)
            continue;
        const std::string file = fileOf(unit.kind, *oldPath);
        const Known* known = lookup(m_known, file);
        if (!known)
            continue;
        const Unit* next = lookup(units, id);
        const std::string* newPath = lookup(planned, id);
        const bool samePlace = newPath && *newPath == *oldPath;
        if (next && samePlace && known->rendered && *known->rendered == next->data && !numbering(id))
            continue;
        if (next && !samePlace && unit.kind != Unit::Kind::request && !fileExists(*oldPath)) {
            changed.push_back(*oldPath);
            continue;
        }
        if (!stagedUnchanged(staged, file) && changedSince(file, *known))
            changed.push_back(file);
    }
    throwIfChanged(std::move(changed));
    // No path of the save may pass through a link: checked whole before the first write.
    PathsInside paths(m_root);
    for (const auto& [id, unit] : units) {
        if (const std::string* path = lookup(planned, id))
            paths.check(fileOf(unit.kind, *path));
    }
    for (const auto& [id, path] : oldPaths)
        paths.check(path);

    if (withSecrets)
        storeSecrets(secretValues(copy.variables), copy.id);

    // 10. A live connection needs a reader that knows the format.
    if (std::any_of(units.begin(), units.end(), [](const auto& entry) { return entry.second.item && entry.second.item->connection; }))
        raiseFormat(2);

    // 11. Files of units that are gone.
    std::vector<std::string> emptied;
    for (const auto& [id, unit] : old) {
        if (units.contains(id))
            continue;
        const std::string* oldPath = lookup(oldPaths, id);
        if (!oldPath)
            continue;
        const std::string file = fileOf(unit.kind, *oldPath);
        if (m_known.contains(file)) {
            removeFileIfPresent(file);
            m_known.erase(file);
        }
        if (unit.kind != Unit::Kind::request)
            emptied.push_back(*oldPath);
        m_paths.erase(id);
        oldPaths.erase(id);
    }
    sortLongestFirst(emptied);
    for (const auto& folder : emptied)
        removeFolderIfEmpty(folder);

    // 12. Folders to their new names, shallowest first. Each level goes through temporary
    // names, so that two folders can swap names and no move ever replaces anything.
    std::map<std::size_t, std::vector<std::string>> folderMoves;
    for (const auto& [id, unit] : units) {
        if (unit.kind == Unit::Kind::request)
            continue;
        const std::string* oldPath = lookup(oldPaths, id);
        const std::string* newPath = lookup(planned, id);
        if (oldPath && newPath && *oldPath != *newPath)
            folderMoves[depth(*newPath)].push_back(id);
    }
    // Every move through a temporary name is journaled before it starts; a failure ends the
    // journal's moves that are over before it is passed on.
    try {
        for (auto& [level, ids] : folderMoves) {
            std::sort(ids.begin(), ids.end());
            std::vector<Parked> parked;
            for (const auto& id : ids) {
                const std::string& from = oldPaths.at(id);
                if (from == planned.at(id))
                    continue;
                parked.push_back({temporaryName(parentPathOf(from)), from, planned.at(id)});
            }
            if (!parked.empty())
                journalMoves(parked);
            for (const auto& move : parked) {
                rename(move.from, move.temporary);
                rebase(move.from, move.temporary, oldPaths);
            }
            for (std::size_t index = 0; index < parked.size(); ++index) {
                const std::string& to = parked[index].to;
                try {
                    createFolder(parentPathOf(to));
                    rename(parked[index].temporary, to);
                } catch (const KelvorPlatform::Error&) {
                    for (std::size_t back = index; back < parked.size(); ++back) {
                        try {
                            rename(parked[back].temporary, parked[back].from);
                            rebase(parked[back].temporary, parked[back].from, oldPaths);
                        } catch (const KelvorPlatform::Error&) {
                        }
                    }
                    if (fileExists(to))
                        throw ChangedOnDisk({to});
                    throw;
                }
                rebase(parked[index].temporary, to, oldPaths);
            }
        }

        // 13. Requests to their new names in two phases: none reaches its new name before every
        // moving request has left its old one.
        struct Moving {
            std::string id, from, temporary, to;
        };
        std::vector<Moving> moving;
        for (const auto& [id, unit] : units) {
            if (unit.kind != Unit::Kind::request)
                continue;
            const std::string* oldPath = lookup(oldPaths, id);
            const std::string* newPath = lookup(planned, id);
            if (oldPath && newPath && *oldPath != *newPath)
                moving.push_back({id, *oldPath, std::string(), *newPath});
        }
        std::sort(moving.begin(), moving.end(), [](const Moving& a, const Moving& b) { return a.id < b.id; });
        auto moveKnown = [&](const std::string& from, const std::string& to) {
            if (auto entry = m_known.extract(from); !entry.empty()) {
                entry.key() = to;
                m_known.insert_or_assign(to, std::move(entry.mapped()));
            } else {
                m_known.erase(to);
            }
        };
        std::vector<Parked> parked;
        for (auto& request : moving) {
            request.temporary = temporaryName(parentPathOf(request.from));
            parked.push_back({request.temporary, request.from, request.to});
        }
        if (!parked.empty())
            journalMoves(parked);
        for (auto& request : moving) {
            rename(request.from, request.temporary);
            moveKnown(request.from, request.temporary);
        }
        for (std::size_t index = 0; index < moving.size(); ++index) {
            Moving& request = moving[index];
            try {
                createFolder(parentPathOf(request.to));
                rename(request.temporary, request.to);
            } catch (const KelvorPlatform::Error&) {
                // Parked files go back to their names before the save gives up.
                for (std::size_t back = index; back < moving.size(); ++back) {
                    try {
                        rename(moving[back].temporary, moving[back].from);
                        moveKnown(moving[back].temporary, moving[back].from);
                    } catch (const KelvorPlatform::Error&) {
                    }
                }
                if (fileExists(request.to))
                    throw ChangedOnDisk({request.to});
                throw;
            }
            moveKnown(request.temporary, request.to);
            oldPaths[request.id] = request.to;
            m_paths[request.id] = request.to;
        }
    } catch (const KelvorPlatform::Error&) {
        try {
            endMoves();
        } catch (const KelvorPlatform::Error&) {
        }
        throw;
    }
    endMoves();

    // 14. Units whose bytes changed, or that have no file yet. Those in folders not on disk yet
    // (a new collection, a copy, a folder moved in) are built in a staging folder and moved in
    // with one rename per new folder: a copy is there whole or not at all.
    std::vector<std::pair<std::string, const std::string*>> writes;
    // Files written without the order number of their unit: what the store knows of them is
    // the unit's bytes, so the next save writes them only when the item changes again.
    std::vector<std::pair<std::string, const std::string*>> withoutNumbers;
    std::deque<std::string> bareBytes;
    std::vector<std::string> numbered;
    for (const auto& [id, unit] : units) {
        const std::string* path = lookup(planned, id);
        if (!path)
            continue;
        std::string file = fileOf(unit.kind, *path);
        if (!numbering(id)) {
            if (const Known* known = lookup(m_known, file)) {
                // A file to be kept without a number is as wanted only when it holds none: one
                // moved in from a list with numbers holds its number still.
                if (known->rendered && *known->rendered == unit.data && (!unnumbered.contains(id) || m_unnumbered.contains(id)))
                    continue;
            } else {
                if (const std::string* rendered = lookup(m_virtual, file); rendered && *rendered == unit.data)
                    continue;
            }
        }
        if (unnumbered.contains(id)) {
            withoutNumbers.emplace_back(file, &unit.data);
            writes.emplace_back(std::move(file), &bareBytes.emplace_back(withoutOrderNumber(unit)));
        } else {
            if (m_unnumbered.contains(id))
                numbered.push_back(id);
            writes.emplace_back(std::move(file), &unit.data);
        }
    }
    if (!writes.empty())
        createFolder("collections");
    const auto trees = newTrees(m_root, m_operations, writes);
    std::unordered_map<std::string, const std::string*> sources(withoutNumbers.begin(), withoutNumbers.end());
    for (const auto& [file, data] : writes) {
        if (!m_known.contains(file) && fileExists(file))
            throw ChangedOnDisk({file});
        const std::string* const* source = lookup(sources, file);
        write(*data, file, staged, source ? *source : nullptr);
    }
    bool placed = false;
    if (!trees.empty() && staged && staged->m_tree && staged->m_tree->change && trees.size() == 1
        && trees.begin()->first == staged->m_tree->top && trees.begin()->second == staged->m_tree->files) {
        // Made on a worker: only its rename into place is left. A staging folder someone else
        // removed meanwhile places nothing: then the tree is made here after all.
        placed = placeStagedTree(*staged);
        if (placed) {
            for (const auto& [file, data] : trees.begin()->second) {
                m_known[file] = Known {*data, *data};
                m_virtual.erase(file);
            }
        }
    }
    if (!trees.empty() && !placed) {
        KelvorPlatform::StagedChange change(m_root / "collections", m_operations);
        // New trees in a folder only its owner can enter stay the owner's alone once moved in.
        if ((m_operations.status(m_root / "collections").mode & 0077) == 0)
            change.makeOwnerOnly();
        for (const auto& [top, files] : trees) {
            const std::string staged = change.stageFolder();
            for (const auto& [file, data] : files)
                change.stageFile(staged, std::string_view(file).substr(top.size() + 1), *data);
            change.place(staged, std::string_view(top).substr(collectionsPrefix.size()));
        }
        change.commit();
        for (const auto& [top, files] : trees) {
            for (const auto& [file, data] : files) {
                m_known[file] = Known {*data, *data};
                m_virtual.erase(file);
            }
        }
    }

    // 15. The store now describes the disk as written.
    for (const auto& [file, data] : withoutNumbers) {
        if (const auto known = m_known.find(file); known != m_known.end())
            known->second.rendered = *data;
    }
    for (const auto& id : numbered)
        m_unnumbered.erase(id);
    // What arrived without a number is kept without one by the next saves too.
    for (const auto& id : unnumbered) {
        if (const Unit* unit = lookup(units, id); unit && unit->item && unit->item->seq)
            m_unnumbered.insert_or_assign(id, *unit->item->seq);
    }
    for (const auto& [id, path] : planned)
        m_paths[id] = path;
    const std::string id = copy.id;
    m_base.insert_or_assign(id, std::move(copy));
    m_baseUnits.insert_or_assign(id, std::move(units));
    // A folder that lost its last request to a move goes as well.
    for (const auto& folder : emptied)
        removeFolderIfEmpty(folder);
}

std::string WorkspaceFiles::withoutOrderNumber(const Unit& unit)
{
    Item bare = *unit.item;
    bare.seq.reset();
    return bare.spaceFileData();
}

std::unordered_set<std::string> WorkspaceFiles::withoutOrderNumbers(const UnitMap& units) const
{
    // A list reads back with its numbered items first, then the rest by name. An item read
    // from a file without an order number that still has the number the reading gave it keeps
    // its file without one, so that saving or renaming it writes that file alone, as another
    // program or a teammate left it: unless its list would then read back in another order
    // than shown (a rename past a sibling, an item added), when the whole list takes numbers.
    std::unordered_set<std::string> result;
    if (m_unnumbered.empty())
        return result;
    const auto keepsNoNumber = [&](const Unit& unit) {
        const auto read = m_unnumbered.find(unit.id);
        return unit.item && unit.item->seq && read != m_unnumbered.end() && read->second == *unit.item->seq;
    };
    // An item new to the collection's files (a copy, a new request, one moved in from another
    // collection) in such a list is written without a number as well where its name puts it in
    // its place.
    const std::string* folder = nullptr;
    for (const auto& [id, unit] : units) {
        if (unit.kind == Unit::Kind::collection)
            folder = lookup(m_paths, id);
    }
    const auto arrives = [&](const Unit& unit) {
        if (!unit.item || !unit.item->seq)
            return false;
        const std::string* path = lookup(m_paths, unit.id);
        if (path && folder && !path->starts_with(*folder + "/"))
            return true;
        return !path && !m_unnumbered.contains(unit.id);
    };
    std::unordered_map<std::string, std::vector<const Unit*>> lists;
    for (const auto& [id, unit] : units) {
        if (unit.kind != Unit::Kind::collection && unit.parentID && unit.item)
            lists[*unit.parentID].push_back(&unit);
    }
    const auto byName = [](const Unit* a, const Unit* b) {
        if (KelvorPlatform::fileBrowserLess(a->item->name, b->item->name))
            return true;
        if (KelvorPlatform::fileBrowserLess(b->item->name, a->item->name))
            return false;
        return a->id < b->id;
    };
    for (auto& [parent, list] : lists) {
        if (std::none_of(list.begin(), list.end(), [&](const Unit* unit) { return keepsNoNumber(*unit); }))
            continue;
        // Shown as the collection is put together (no number counts as 0); read back with the
        // files as they will be.
        const auto number = [](const Unit* unit) { return unit->item->seq.value_or(0); };
        const auto bare = [&](const Unit* unit) { return !unit->item->seq || keepsNoNumber(*unit) || arrives(*unit); };
        std::vector<const Unit*> shown = list;
        std::sort(shown.begin(), shown.end(), [&](const Unit* a, const Unit* b) {
            return number(a) != number(b) ? number(a) < number(b) : byName(a, b);
        });
        std::vector<const Unit*> readBack = list;
        std::sort(readBack.begin(), readBack.end(), [&](const Unit* a, const Unit* b) {
            if (bare(a) != bare(b))
                return bare(b);
            if (!bare(a) && number(a) != number(b))
                return number(a) < number(b);
            return byName(a, b);
        });
        if (readBack != shown)
            continue;
        for (const Unit* unit : list) {
            if (keepsNoNumber(*unit) || arrives(*unit))
                result.insert(unit->id);
        }
    }
    return result;
}

bool WorkspaceFiles::placeStagedTree(Staging& staged) const
{
    using Type = KelvorPlatform::FileOperations::Status::Type;
    const std::filesystem::path top = m_root / staged.m_tree->top;
    {
        const auto change = std::move(staged.m_tree->change);
        try {
            change->commit();
        } catch (const KelvorPlatform::Error&) {
            // Undone: nothing changed. A target someone else made meanwhile is a change on disk.
            if (m_operations.status(top).type != Type::none)
                throw ChangedOnDisk({staged.m_tree->top});
        }
    }
    return m_operations.status(top).type == Type::folder;
}

bool WorkspaceFiles::placeNewCollection(Rendered& rendered, bool withSecrets, Staging& staged)
{
    Collection& copy = rendered.collection;
    if (!staged.m_ahead || !staged.m_tree || !staged.m_tree->change || m_base.contains(copy.id) || m_baseUnits.contains(copy.id))
        return false;
    Staging::Ahead& ahead = *staged.m_ahead;
    PathsInside(m_root).check(staged.m_tree->top);

    // Its paths join the store's first. They were planned as if none of its units had a path
    // yet (never otherwise for the new ids of an import or a copy): one that has is left out
    // of the merge, and then they all go again and the save plans them itself.
    m_paths.reserve(m_paths.size() + ahead.planned.size());
    m_paths.merge(ahead.planned);
    const auto unplan = [&] {
        for (const auto& [id, unit] : rendered.units) {
            if (!ahead.planned.contains(id))
                m_paths.erase(id);
        }
    };
    if (!ahead.planned.empty()) {
        unplan();
        return false;
    }
    bool placed = false;
    try {
        if (withSecrets)
            storeSecrets(secretValues(copy.variables), copy.id);
        if (ahead.connection)
            raiseFormat(2);
        placed = placeStagedTree(staged);
    } catch (...) {
        unplan();
        throw;
    }
    if (!placed) {
        unplan();
        return false;   // its staging folder went meanwhile: the save makes the tree itself
    }

    // The store now describes the disk as written, from what the worker made of it. Its files
    // are new, whatever an older record held under their names.
    if (!m_virtual.empty()) {
        for (const auto& [file, known] : ahead.known)
            m_virtual.erase(file);
    }
    m_known.reserve(m_known.size() + ahead.known.size());
    m_known.merge(ahead.known);
    for (auto& [file, known] : ahead.known)
        m_known[file] = std::move(known);
    const std::string id = copy.id;
    m_base.insert_or_assign(id, std::move(copy));
    m_baseUnits.insert_or_assign(id, std::move(rendered.units));
    return true;
}

void WorkspaceFiles::removeCollection(std::string_view givenID)
{
    const auto held = changing();
    ++m_changes;
    const std::string id(givenID);
    if (m_repo) {
        // The file stays in the repository; the store only stops keeping it.
        m_repo->forget(id);
        dropSecrets(id);
        return;
    }
    if (!m_hasRead)
        load();
    renderPending();
    const auto base = m_base.find(id);
    if (base == m_base.end())
        return;
    const UnitMap units = storedUnits(base->second);
    std::vector<std::string> files;
    std::vector<std::string> folders;
    for (const auto& [unitID, unit] : units) {
        const std::string* path = lookup(m_paths, unitID);
        if (!path)
            continue;
        files.push_back(fileOf(unit.kind, *path));
        if (unit.kind != Unit::Kind::request)
            folders.push_back(*path);
    }
    std::vector<std::string> changed;
    for (const auto& file : files) {
        const Known* known = lookup(m_known, file);
        if (!known)
            continue;
        if (changedSince(file, *known))
            changed.push_back(file);
    }
    throwIfChanged(std::move(changed));
    for (const auto& file : files) {
        if (!m_known.contains(file))
            continue;
        removeFileIfPresent(file);
        m_known.erase(file);
    }
    sortLongestFirst(folders);
    for (const auto& folder : folders)
        removeFolderIfEmpty(folder);
    for (const auto& [unitID, unit] : units)
        m_paths.erase(unitID);
    m_base.erase(id);
    m_baseUnits.erase(id);
    dropSecrets(id);
}

void WorkspaceFiles::saveEnvironment(const VariableEnvironment& environment, bool withSecrets)
{
    const auto held = changing();
    ++m_changes;
    if (m_repo && (environment.scope != "globals" || hasGlobalsFile())) {
        saveEnvironmentInRepository(environment, withSecrets);
        return;
    }
    if (environment.scope == "globals") {
        if (withSecrets)
            storeSecrets(secretValues(environment), secretScope(environment.id));
        writeLocal("globals.json", globalsData(strippingSecrets(environment)));
        return;
    }

    if (!m_hasRead)
        load();
    renderPending();
    // The file keeps the secret values it holds, as a collection's file does, and takes no
    // other: a value committed for the team survives every save, a typed one goes to the
    // keyring alone. The personal space's own files hand theirs to the keyring once it answers.
    const auto asRead = m_baseEnvironments.find(environment.id);
    const bool keepsHeld = asRead != m_baseEnvironments.end() && !(m_secretsInOwnFiles && withSecrets);
    const VariableEnvironment written = keepsHeld ? RepoFiles::keepingSecretValues(environment, asRead->second)
                                                  : strippingSecrets(environment);
    const std::string data = written.spaceFileData();
    std::unordered_set<std::string> taken;
    for (const auto& [id, other] : m_baseEnvironments) {
        if (id == environment.id)
            continue;
        if (const std::string* path = lookup(m_paths, id))
            taken.insert(nameKey(SpaceLayout::lastComponent(*path)));
    }
    for (const auto& member : untouchableEntries(nameKey("environments")))
        taken.insert(nameKey(SpaceLayout::lastComponent(member)));
    std::unordered_map<std::string, std::string> current;
    const std::string* oldPath = lookup(m_paths, environment.id);
    if (oldPath)
        current[environment.id] = SpaceLayout::lastComponent(*oldPath);
    // A file whose environment the user did not rename keeps its name, whoever chose it: a
    // reread or a pull saves every environment, and must not rename a teammate's file.
    std::unordered_set<std::string> kept;
    if (const auto base = m_baseEnvironments.find(environment.id); base != m_baseEnvironments.end() && base->second.name == environment.name)
        kept.insert(environment.id);
    const auto names = SpaceLayout::fileNames({{environment.id, environment.name, false}}, current, std::move(taken), kept);
    const std::string newPath = "environments/" + names.at(environment.id);

    const Known* known = oldPath ? lookup(m_known, *oldPath) : nullptr;
    if (known && !(*oldPath == newPath && known->rendered && *known->rendered == data)) {
        if (changedSince(*oldPath, *known))
            throw ChangedOnDisk({*oldPath});
    }
    inside(newPath);
    if (oldPath)
        inside(*oldPath);

    if (withSecrets)
        storeSecrets(secretValues(environment), environment.id);

    if (known && *oldPath != newPath) {
        const std::string from = *oldPath;
        const std::string temporary = temporaryName("environments");
        try {
            journalMoves({{temporary, from, newPath}});
            rename(from, temporary);
            try {
                rename(temporary, newPath);
            } catch (const KelvorPlatform::Error&) {
                try {
                    rename(temporary, from);
                } catch (const KelvorPlatform::Error&) {
                }
                if (fileExists(newPath))
                    throw ChangedOnDisk({newPath});
                throw;
            }
        } catch (const KelvorPlatform::Error&) {
            try {
                endMoves();
            } catch (const KelvorPlatform::Error&) {
            }
            throw;
        }
        endMoves();
        auto entry = m_known.extract(from);
        entry.key() = newPath;
        m_known.insert_or_assign(newPath, std::move(entry.mapped()));
    }
    if (const Known* atNew = lookup(m_known, newPath)) {
        if (!(atNew->rendered && *atNew->rendered == data))
            write(data, newPath);
    } else {
        if (fileExists(newPath))
            throw ChangedOnDisk({newPath});
        write(data, newPath);
    }
    m_paths[environment.id] = newPath;
    m_baseEnvironments.insert_or_assign(environment.id, written);
}

void WorkspaceFiles::removeEnvironment(std::string_view givenID)
{
    const auto held = changing();
    ++m_changes;
    const std::string id(givenID);
    if (m_repo) {
        m_repo->forget(id);
        dropSecrets(id);
        return;
    }
    if (!m_hasRead)
        load();
    renderPending();
    if (const std::string* path = lookup(m_paths, id)) {
        if (const Known* known = lookup(m_known, *path)) {
            if (changedSince(*path, *known))
                throw ChangedOnDisk({*path});
            removeFileIfPresent(*path);
            m_known.erase(*path);
        }
    }
    m_paths.erase(id);
    m_baseEnvironments.erase(id);
    dropSecrets(id);
}

void WorkspaceFiles::saveHistory(const std::vector<HistoryEntry>& history)
{
    const auto held = changing();
    JSONArray records;
    records.reserve(history.size());
    for (const auto& entry : history)
        records.push_back(entry.encode(CodingOptions {}));
    // Compact, with "/" escaped, as every earlier version wrote it.
    writeLocal("history.json", JSONWriter::write(JSONValue(std::move(records))));
}

void WorkspaceFiles::saveLocalValues(const LocalValues& values)
{
    const auto held = changing();
    writeLocal("values.json", values.spaceFileData());
}

} // namespace TrevixKit
