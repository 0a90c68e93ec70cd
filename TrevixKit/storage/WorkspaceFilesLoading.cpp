// Reading a space whole, and reading it again after changes on disk.
#include <TrevixKit/storage/WorkspaceFiles.h>

#include <platform/StagedChange.h>

#include <TrevixKit/model/Lossy.h>
#include <TrevixKit/storage/StoreLookups.h>
#include <platform/Files.h>
#include <platform/ParallelFor.h>
#include <platform/StagedChange.h>

#include <algorithm>
#include <exception>

namespace fs = std::filesystem;

namespace TrevixKit {

namespace {

using SecretMap = std::map<std::string, std::string>;
using StoreLookups::firstWithID;
using StoreLookups::storedFor;

// Ids in the order the result lists them: the application's, then the disk's, then the
// remaining ones of the last reading.
template<class Mine, class Theirs, class Base>
std::vector<std::string> visitOrder(const Mine& mine, const Theirs& theirs, const Base& base)
{
    std::vector<std::string> order;
    std::unordered_set<std::string> seen;
    for (const auto& value : mine) {
        if (seen.insert(value.id).second)
            order.push_back(value.id);
    }
    for (const auto& value : theirs) {
        if (seen.insert(value.id).second)
            order.push_back(value.id);
    }
    for (const auto& [id, value] : base) {
        if (seen.insert(id).second)
            order.push_back(id);
    }
    return order;
}

// The bytes an environment's file is compared by: secret values emptied.
std::optional<std::string> comparisonBytes(const VariableEnvironment* environment)
{
    if (!environment)
        return std::nullopt;
    try {
        return WorkspaceFiles::strippingSecrets(*environment).spaceFileData();
    } catch (const KelvorPlatform::Error&) {
        return std::nullopt;
    }
}

// A deep copy of the items, the larger lists copied on a few threads: the store keeps a copy
// of every collection it reads, and a space may hold thousands of requests.
std::vector<Item> copyOf(const std::vector<Item>& items)
{
    constexpr std::size_t perThread = 4;
    if (items.size() >= 2 * perThread) {
        std::vector<Item> copy(items.size());
        KelvorPlatform::forEachIndex(items.size(), [&](std::size_t index) { copy[index] = items[index]; }, perThread);
        return copy;
    }
    // A few items (a folder or two holding everything): their children are the large lists.
    std::vector<Item> copy;
    copy.reserve(items.size());
    for (const Item& item : items) {
        Item& added = copy.emplace_back(item.withoutChildren());
        if (item.children)
            added.children = copyOf(*item.children);
    }
    return copy;
}

// A reading numbers the files without an order number by their place in their list, so once a
// request leaves that list (moved, deleted) or joins it, it numbers the others otherwise than the
// store last read or wrote them, and each would compare as changed on disk. Those the store knows
// as without a number take the number it knows again, and a file new to it one between them, as
// a reading numbers one; unless that would not keep the list in the order read.
void keepKnownNumbers(std::vector<Item>& items, const std::unordered_map<std::string, std::int64_t>& known,
                      std::unordered_map<std::string, std::int64_t>& unnumbered)
{
    std::vector<Item> numbers(items.size());
    bool changes = false;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const Item& item = items[index];
        if (!unnumbered.contains(item.id)) {
            numbers[index].seq = item.seq;
        } else if (const auto number = known.find(item.id); number != known.end()) {
            numbers[index].seq = number->second;
            changes = changes || number->second != item.seq;
        } else {
            changes = true;   // numbered again below, among the numbers kept
        }
    }
    if (changes) {
        std::vector<Item> kept = numbers;
        Item::fillSeq(numbers);
        const bool held = std::equal(kept.begin(), kept.end(), numbers.begin(),
                                     [](const Item& before, const Item& after) { return !before.seq || before.seq == after.seq; })
                       && std::adjacent_find(numbers.begin(), numbers.end(), [](const Item& a, const Item& b) {
                              return *a.seq >= *b.seq;
                          }) == numbers.end();
        if (held) {
            for (std::size_t index = 0; index < items.size(); ++index) {
                items[index].seq = numbers[index].seq;
                if (const auto bare = unnumbered.find(items[index].id); bare != unnumbered.end())
                    bare->second = *numbers[index].seq;
            }
        }
    }
    for (Item& item : items) {
        if (item.children)
            keepKnownNumbers(*item.children, known, unnumbered);
    }
}

Collection copyOf(Collection& collection)
{
    // The settings without the items, then the items.
    std::vector<Item> items = std::move(collection.items);
    Collection copy = collection;
    collection.items = std::move(items);
    copy.items = copyOf(collection.items);
    return copy;
}

} // namespace

WorkspaceFiles::Scan WorkspaceFiles::scanFolders() const
{
    using Entry = KelvorPlatform::FolderTree::Entry;
    Scan scan;
    std::optional<KelvorPlatform::FolderTree> tree;
    try {
        tree.emplace(m_root);
    } catch (const KelvorPlatform::Error&) {
        return scan;
    }
    std::vector<std::string> toRead;
    tree->walk(
        [&](const Entry& entry) {
            if (entry.relative.find('/') == std::string::npos)
                return entry.type == Entry::Type::folder && (entry.name == "collections" || entry.name == "environments");
            if (entry.name == ".DS_Store")
                return false;
            // A staging folder of a change in progress, or one recover could not clear: not ours to read.
            if (entry.type == Entry::Type::folder && entry.name.starts_with(KelvorPlatform::StagedChange::stagingPrefix)
                && !entry.name.starts_with(moveNamePrefix))
                return false;
            if (entry.name.starts_with(moveNamePrefix)) {
                // A move that stopped half-way: the folder's contents count, the file is shown.
                if (entry.type == Entry::Type::file)
                    scan.leftovers.push_back(entry.relative);
                return entry.type == Entry::Type::folder;
            }
            if (entry.type == Entry::Type::file && entry.name.ends_with(".json") && !entry.name.starts_with(".")) {
                toRead.push_back(entry.relative);
                return false;
            }
            scan.others.insert(entry.relative);
            return entry.type == Entry::Type::folder;
        },
        [](const std::string&, const KelvorPlatform::FileError&) {});

    // The files are read on a few threads: a space holds thousands of small ones.
    struct Read {
        std::optional<std::string> bytes;
        std::exception_ptr failure;   // anything but a file error, thrown here as it would have been
    };
    std::vector<Read> reads(toRead.size());
    KelvorPlatform::forEachIndex(toRead.size(), [&](std::size_t index) {
        try {
            reads[index].bytes = tree->readFile(toRead[index], maxFileBytes);
        } catch (const KelvorPlatform::Error&) {
        } catch (...) {
            reads[index].failure = std::current_exception();
        }
    });
    for (std::size_t index = 0; index < toRead.size(); ++index) {
        if (reads[index].failure)
            std::rethrow_exception(reads[index].failure);
        if (reads[index].bytes)
            scan.files.emplace(std::move(toRead[index]), std::move(*reads[index].bytes));
        else
            scan.others.insert(std::move(toRead[index]));
    }
    return scan;
}

void WorkspaceFiles::addLeftovers(const Scan& scan, std::vector<BrokenFile>& broken) const
{
    for (const auto& path : scan.leftovers) {
        BrokenFile row;
        row.path = path;
        row.name = SpaceLayout::lastComponent(path);
        row.kind = path.starts_with("environments/") ? BrokenFile::Kind::environment : BrokenFile::Kind::request;
        row.problem = BrokenFile::leftoverHint();
        broken.push_back(std::move(row));
    }
}

void WorkspaceFiles::remember(SpaceLayout::ReadResult& reading, Scan& scan)
{
    m_known.clear();
    m_known.reserve(scan.files.size());
    for (auto& [path, data] : scan.files)
        m_known.emplace(path, Known {std::move(data), std::nullopt});
    scan.files.clear();
    m_virtual.clear();
    for (auto& [path, data] : reading.rendered) {
        if (const auto found = m_known.find(path); found != m_known.end())
            found->second.rendered = std::move(data);
        else
            m_virtual.emplace(path, std::move(data));
    }
    m_paths = std::move(reading.paths);
    m_unnumbered = std::move(reading.unnumbered);
    m_base.clear();
    m_baseUnits.clear();
    m_unrendered.clear();
    for (auto& collection : reading.collections) {
        if (m_base.contains(collection.id))
            continue;
        m_base.emplace(collection.id, copyOf(collection));
        m_unrendered.insert(collection.id);
    }
    // As their files hold them, secret values included: a save keeps the values a file holds.
    m_baseEnvironments.clear();
    for (const auto& environment : reading.environments)
        m_baseEnvironments.emplace(environment.id, environment);
    m_untouchable = std::move(scan.others);
    for (const auto& [id, path] : m_paths)
        m_untouchable.erase(path);
    m_untouchable.merge(reading.untouchable);
    m_untouchable.insert(scan.leftovers.begin(), scan.leftovers.end());
    m_hasRead = true;
}

void WorkspaceFiles::renderPending()
{
    // Made from the base as read, against the paths and files as read: nothing has changed
    // them since, as every change of the store starts here.
    std::unordered_map<std::string, std::string> rendered;
    for (const auto& id : m_unrendered) {
        const auto base = m_base.find(id);
        if (base == m_base.end())
            continue;
        try {
            SpaceLayout::renderCollection(base->second, m_paths, rendered);
        } catch (const KelvorPlatform::Error&) {
            // Without its rendering every file of the collection counts as changed at the next save.
        }
    }
    m_unrendered.clear();
    for (auto& [path, data] : rendered) {
        if (const auto found = m_known.find(path); found != m_known.end())
            found->second.rendered = std::move(data);
        else
            m_virtual.emplace(path, std::move(data));
    }
}

void WorkspaceFiles::readLocalFiles(Loaded& loaded) const
{
    if (!hasGlobalsFile()) {
        if (const auto data = readLocal("globals.json")) {
            try {
                VariableEnvironment globals = VariableEnvironment::decode(JSONValue::parse(*data), CodingOptions {});
                globals.id = "globals";
                globals.scope = "globals";
                loaded.globals = std::move(globals);
            } catch (const KelvorPlatform::Error&) {
            }
        }
    }
    if (const auto data = readLocal("history.json")) {
        try {
            const JSONValue list = JSONValue::parse(*data);
            loaded.history = decodeLossyList<HistoryEntry>(&list, CodingOptions {});
        } catch (const KelvorPlatform::Error&) {
        }
    }
    if (const auto data = readLocal("values.json")) {
        try {
            loaded.localValues = LocalValues::decode(JSONValue::parse(*data), CodingOptions {});
        } catch (const KelvorPlatform::Error&) {
        }
    }
}

void WorkspaceFiles::fillStoredSecrets(Loaded& loaded) const
{
    SecretValues stored;
    try {
        stored = m_secrets->load();
        m_heldSecrets = stored;
    } catch (const KelvorPlatform::Error& error) {
        loaded.secretsError = error.description();
        return;
    } catch (const std::exception& error) {
        loaded.secretsError = error.what();
        return;
    }
    // Secret values are kept in the keyring; a value still in its file stays, so that what is
    // shown and sent is what the file says, and a save keeps it there.
    const std::string globalsScope = secretScope(loaded.globals.id);
    for (auto& environment : loaded.environments)
        environment.values = fillingSecrets(std::move(environment.values), storedFor(stored, environment.id), true);
    loaded.globals.values = fillingSecrets(std::move(loaded.globals.values), storedFor(stored, globalsScope), true);
    for (auto& collection : loaded.collections)
        collection.variables = fillingSecrets(std::move(collection.variables), storedFor(stored, collection.id), true);
}

WorkspaceFiles::Loaded WorkspaceFiles::load()
{
    const auto held = changing();
    ++m_changes;
    if (m_repo)
        return loadRepository();
    Loaded loaded;
    finishMoves();
    // New folders are built in a staging folder and moved in whole: one a crash left behind
    // is finished or removed before anything is read.
    try {
        KelvorPlatform::StagedChange::recover(m_root / "collections", m_operations);
    } catch (const KelvorPlatform::Error&) {
    }
    Scan scan = scanFolders();
    SpaceLayout::ReadResult reading = SpaceLayout::read(scan.files, SpaceLayout::Rendering::environmentsOnly);
    loaded.broken = reading.broken;
    addLeftovers(scan, loaded.broken);
    remember(reading, scan);
    loaded.collections = std::move(reading.collections);
    loaded.environments = std::move(reading.environments);
    readLocalFiles(loaded);
    fillStoredSecrets(loaded);
    return loaded;
}

std::optional<WorkspaceFiles::Reloaded> WorkspaceFiles::reload(const std::vector<Collection>& collections,
                                                               const std::vector<VariableEnvironment>& environments,
                                                               const VariableEnvironment& globals, bool force)
{
    const auto held = changing();
    if (m_repo) {
        ++m_changes;
        return reloadRepository(collections, environments, globals, force);
    }
    // A personal workspace keeps its globals on this computer, never in the space.
    if (!m_hasRead)
        load();
    Scan scan = scanFolders();
    return reloadScanned(collections, environments, scan, force);
}

std::optional<WorkspaceFiles::Reloaded> WorkspaceFiles::reload(const std::vector<Collection>& collections,
                                                               const std::vector<VariableEnvironment>& environments,
                                                               const VariableEnvironment& globals, Scan& scanned)
{
    const auto held = changing();
    if (m_repo || !m_hasRead)
        return reload(collections, environments, globals, false);
    return reloadScanned(collections, environments, scanned, false);
}

bool WorkspaceFiles::knowsAsScanned(const Scan& scanned) const
{
    const auto held = looking();
    return scanned.files.size() == m_known.size()
        && std::all_of(scanned.files.begin(), scanned.files.end(),
                       [&](const auto& entry) { return !differsFromKnown(entry.first, &entry.second); });
}

std::optional<WorkspaceFiles::Reloaded> WorkspaceFiles::reloadScanned(const std::vector<Collection>& collections,
                                                                      const std::vector<VariableEnvironment>& environments,
                                                                      Scan& scanned, bool force)
{
    // The store knows the disk as it was: what it planned ahead (a save's staging) holds.
    if (!force && knowsAsScanned(scanned))
        return std::nullopt;
    ++m_changes;
    Scan scan = std::move(scanned);
    SpaceLayout::ReadResult reading = SpaceLayout::read(scan.files, SpaceLayout::Rendering::environmentsOnly);
    if (!m_unnumbered.empty()) {
        for (auto& collection : reading.collections)
            keepKnownNumbers(collection.items, m_unnumbered, reading.unnumbered);
    }

    SecretValues stored;
    try {
        stored = m_secrets->load();
    } catch (const std::exception&) {
        // No stored values then: rows read from disk keep what their files hold.
    }

    Reloaded result;
    auto unitsOf = [](const Collection* collection) {
        if (!collection)
            return UnitMap();
        try {
            return storedUnits(*collection);
        } catch (const KelvorPlatform::Error&) {
            return UnitMap();
        }
    };
    for (const std::string& id : visitOrder(collections, reading.collections, m_base)) {
        const auto base = m_base.find(id);
        const Collection* mine = firstWithID(collections, id);
        const auto [merged, conflicts] = SpaceLayout::merge(unitsOf(base == m_base.end() ? nullptr : &base->second),
                                                             unitsOf(mine), unitsOf(firstWithID(reading.collections, id)));
        if (auto collection = SpaceLayout::collection(merged, id)) {
            const SecretMap carried = mine ? secretValues(mine->variables) : SecretMap();
            const SecretMap* values = mine ? &carried : storedFor(stored, id);
            collection->variables = fillingSecrets(std::move(collection->variables), values, true);
            result.collections.push_back(std::move(*collection));
        }
        for (const auto& conflict : conflicts)
            result.conflicts.push_back({id, conflict.unitID, conflict.name, conflict.deletedOnDisk});
    }

    for (const std::string& id : visitOrder(environments, reading.environments, m_baseEnvironments)) {
        const auto baseEntry = m_baseEnvironments.find(id);
        const VariableEnvironment* base = baseEntry == m_baseEnvironments.end() ? nullptr : &baseEntry->second;
        const VariableEnvironment* mine = firstWithID(environments, id);
        const VariableEnvironment* theirs = firstWithID(reading.environments, id);
        const auto baseBytes = comparisonBytes(base);
        const auto mineBytes = comparisonBytes(mine);
        const auto theirBytes = comparisonBytes(theirs);
        if (mineBytes == baseBytes) {
            // A value the file holds now is the one to use: it may be a teammate's new one.
            if (theirs) {
                const SecretMap carried = mine ? secretValues(*mine) : SecretMap();
                result.environments.push_back(fillingEnvironmentSecrets(*theirs, mine ? &carried : storedFor(stored, id), true));
            }
        } else if (mine) {
            result.environments.push_back(*mine);
            bool conflict = false;
            if (base && theirs)
                conflict = theirBytes != baseBytes && mineBytes != theirBytes;
            else if (base)
                conflict = mineBytes.has_value();
            else if (theirs)
                conflict = mineBytes != theirBytes;
            if (conflict)
                result.conflicts.push_back({std::nullopt, id, mine->name, theirs == nullptr});
        } else if (theirs && theirBytes != baseBytes) {
            result.environments.push_back(fillingEnvironmentSecrets(*theirs, storedFor(stored, id), true));
        }
    }

    result.broken = std::move(reading.broken);
    addLeftovers(scan, result.broken);
    remember(reading, scan);
    return result;
}

} // namespace TrevixKit
