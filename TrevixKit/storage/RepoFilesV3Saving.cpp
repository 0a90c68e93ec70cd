// Saving a collection kept as a Collection v3 folder of a team space: items carried in from other
// folders staged in moving folders, the save plan checked against the disk and applied, and the
// local records kept (remembered ids, former paths, values kept on this computer); new and
// copied Collection v3 collections get their folders first.
#include <TrevixKit/storage/RepoFiles.h>

#include <TrevixKit/model/CodingOptions.h>
#include <TrevixKit/v3/MessagesWriter.h>
#include <TrevixKit/v3/OnThisMac.h>
#include <TrevixKit/v3/SavePlan.h>
#include <platform/Crypto.h>
#include <platform/Files.h>
#include <platform/UUID.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;
using KelvorPlatform::FileError;

namespace TrevixKit {

namespace {

std::string pathInFolder(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

void visit(const std::vector<Item>& items, const std::function<void(const Item&)>& each)
{
    for (const auto& item : items) {
        each(item);
        if (item.children)
            visit(*item.children, each);
    }
}

std::vector<bool> takenTargets(const CollectionV3::SavePlan& plan, const fs::path& folder);

bool isKeptFile(std::string_view path)
{
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return last == "definition.yaml" || path.ends_with(".request.yaml") || path.ends_with(".message.yaml");
}

// Equal in every field but `seq`, at every depth: the application numbers its items, a saved
// state holds none. Every field is named, so that a field added to Item fails to compile here
// rather than going unnoticed.
bool sameApartFromSeq(const std::vector<Item>& a, const std::vector<Item>& b);

auto fieldsApartFromSeq(const Item& item)
{
    const auto& [id, name, description, request, connection, children, auth, events, variables, behavior, responses, seq,
                 unavailable] = item;
    (void)children;
    (void)seq;
    return std::tie(id, name, description, request, connection, auth, events, variables, behavior, responses, unavailable);
}

bool sameApartFromSeq(const Item& a, const Item& b)
{
    if (a.children.has_value() != b.children.has_value() || fieldsApartFromSeq(a) != fieldsApartFromSeq(b))
        return false;
    return !a.children || sameApartFromSeq(*a.children, *b.children);
}

bool sameApartFromSeq(const std::vector<Item>& a, const std::vector<Item>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Item& x, const Item& y) { return sameApartFromSeq(x, y); });
}

// The same ids in the same places, each a folder on both sides or on neither.
bool sameTree(const std::vector<Item>& a, const std::vector<Item>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Item& x, const Item& y) {
        return x.id == y.id && x.children.has_value() == y.children.has_value() && (!x.children || sameTree(*x.children, *y.children));
    });
}

bool atOrBelow(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

// Removes what a save made in the folder; a failure leaves a leftover that the next read shows.
class MovingFolders {
public:
    explicit MovingFolders(fs::path folder) : m_folder(std::move(folder)) {}
    ~MovingFolders()
    {
        for (const auto& name : m_names) {
            std::error_code error;
            fs::remove_all(m_folder / name, error);
        }
    }
    MovingFolders(const MovingFolders&) = delete;
    MovingFolders& operator=(const MovingFolders&) = delete;

    void add(const std::string& name) { m_names.push_back(name); }

private:
    fs::path m_folder;
    std::vector<std::string> m_names;
};

} // namespace

namespace {

// Whether a save of the collection hands the planner the saved collection again: equal once its
// items' order numbers are dropped and its new secret values emptied, as the save does.
bool sameAsSaved(const Collection& given, const Collection& saved)
{
    const auto& [id, name, description, items, auth, events, variables] = given;
    return id == saved.id && name == saved.name && description == saved.description && auth == saved.auth
        && events == saved.events && sameApartFromSeq(items, saved.items)
        && RepoFiles::keepingStoredSecrets(variables, saved.variables) == saved.variables;
}

} // namespace

std::vector<KeyValue> RepoFiles::keepingStoredSecrets(std::vector<KeyValue> variables, const std::vector<KeyValue>& base)
{
    for (auto& row : variables) {
        if (row.type != "secret")
            continue;
        const auto match = std::find_if(base.rbegin(), base.rend(), [&](const KeyValue& other) {
            return other.key == row.key && other.type == "secret";
        });
        if (match == base.rend() || match->value != row.value)
            row.value.clear();
    }
    return variables;
}

bool RepoFiles::willBeV3(std::string_view id) const
{
    const std::string key(id);
    if (m_paths.contains(key))
        return false;
    if (m_newV3.contains(key))
        return true;
    const auto copy = m_collectionCopies.find(key);
    return copy != m_collectionCopies.end() && m_v3.contains(copy->second.source);
}

void RepoFiles::addPendingCopies(const StringMap& pairs, std::string_view collectionID)
{
    if (!m_v3.contains(std::string(collectionID)))
        return;
    auto& pending = m_pendingCopies[std::string(collectionID)];
    for (const auto& [copy, source] : pairs)
        pending.insert_or_assign(copy, source);
}

bool RepoFiles::stageV3(const Collection& collection, V3SaveStaging& staging)
{
    if (!m_hasRead || !m_v3.contains(collection.id))
        return false;
    const auto path = m_paths.find(collection.id);
    if (path == m_paths.end())
        return false;
    const std::string& folder = path->second;
    const auto entry = m_known.find(folder);
    if (entry == m_known.end() || !entry->second.folder || !entry->second.collection)
        return false;
    // As the save starts: whatever a crash left in the folder finished or undone first.
    const fs::path folderURL = KelvorPlatform::pathInside(m_root, folder);
    CollectionV3::SavePlan::recover(folderURL, *m_operations);
    const Known& last = entry->second;
    const auto pending = m_pendingCopies.find(collection.id);
    const bool copiesPending = pending != m_pendingCopies.end() && !pending->second.empty();
    if (last.settled && !copiesPending && sameAsSaved(collection, *last.collection))
        return false;

    Collection edited = collection;
    Item::clearSeq(edited.items);
    edited.variables = keepingStoredSecrets(std::move(edited.variables), last.collection->variables);
    // Items carried in from other folders are written into this one as the save goes: that
    // save makes all of itself.
    for (const auto& [id, carry] : m_v3Carries) {
        if (edited.containsItem(id) && !last.collection->containsItem(id))
            return false;
    }
    std::map<std::string, std::string> copies;
    if (pending != m_pendingCopies.end())
        copies = pending->second;
    CollectionV3::SavePlan plan = CollectionV3::planSave({*last.collection, edited, last.itemPaths, *last.folder,
                                                          SpaceLayout::lastComponent(folder), copies,
                                                          CollectionV3::folderExistence(folderURL)});
    std::erase_if(plan.files, [](const auto& file) { return !isKeptFile(file.first); });

    // The records the save leaves are made on the worker, from the store's maps as they are now.
    V3SaveStaging::RecordInputs& inputs = staging.inputs;
    inputs.samePlaces = last.recorded && last.itemPaths == plan.paths && sameTree(last.collection->items, edited.items);
    if (!inputs.samePlaces)
        inputs.lastPaths = last.itemPaths;
    const auto split = [&](const auto& all, auto& others, auto& own) {
        for (const auto& [key, value] : all) {
            if (key == folder)
                own = value;
            else
                others.emplace(key, value);
        }
    };
    split(m_remembered, inputs.otherIDs, inputs.before.ids);
    split(m_formerPaths, inputs.otherFormerPaths, inputs.before.formerPaths);
    split(m_onThisMac, inputs.otherOnThisMac, inputs.before.onThisMac);
    inputs.pendingOthers = m_pendingRecords;
    inputs.pendingOthers.erase(folder);
    // The local files it may write, each written ahead under a hidden name beside it.
    const auto beside = [&](const fs::path& file) {
        const fs::path target = KelvorPlatform::pathInside(m_local, file.filename());
        return V3SaveStaging::LocalWrite {
            target, m_local / ("." + file.filename().string() + ".tmp-" + KelvorPlatform::UUID::random().string()), {}, false};
    };
    staging.local = m_local;
    staging.pendingNote = beside(m_pendingFile);
    staging.recordWrites[V3SaveStaging::idsRecord] = beside(m_idsFile);
    staging.recordWrites[V3SaveStaging::formerPathsRecord] = beside(m_formerPathsFile);
    staging.recordWrites[V3SaveStaging::onThisMacRecord] = beside(m_onThisMacFile);

    staging.takenTargets = takenTargets(plan, folderURL);
    staging.id = collection.id;
    staging.folder = folder;
    staging.root = m_root;
    staging.folderURL = folderURL;
    staging.operations = m_operations;
    for (const auto& file : filesToCompare(plan, *last.folder))
        staging.checks.push_back({file, last.folder->at(file), std::nullopt});
    staging.edited = std::move(edited);
    staging.plan = std::move(plan);
    return true;
}

V3SaveStaging::~V3SaveStaging()
{
    const auto remove = [&](LocalWrite& write) {
        if (!write.written)
            return;
        write.written = false;
        try {
            operations->removeTree(write.temporary);
        } catch (...) {
        }
    };
    if (pendingNote)
        remove(*pendingNote);
    for (auto& write : recordWrites)
        remove(write);
}

void V3SaveStaging::prepare() noexcept
{
    // Written and synced under its hidden name, as writeLocalMap writes it before its rename.
    const auto writeAhead = [&](LocalWrite& write) {
        try {
            try {
                KelvorPlatform::createPrivateFolder(local);
            } catch (const KelvorPlatform::Error&) {
            }
            operations->writeNewFile(write.temporary, write.value.serialized(), 0600);
            write.written = true;
        } catch (...) {
            // The save writes it itself.
        }
        write.value = JSONValue();
    };
    try {
        // Compared as the save compares them: read without following a link, byte for byte.
        bool same = true;
        for (auto& check : checks) {
            const fs::path file = folderURL / check.path;
            const auto before = WorkspaceFiles::Staging::identity(file);
            std::optional<std::string> now;
            if (KelvorPlatform::isInside(root, folder + "/" + check.path)) {
                try {
                    now = KelvorPlatform::FolderTree(root).readFile(folder + "/" + check.path, WorkspaceFiles::maxFileBytes);
                } catch (const KelvorPlatform::Error&) {
                }
            }
            const auto after = WorkspaceFiles::Staging::identity(file);
            if (now && before && before == after && *now == check.bytes)
                check.unchanged = after;
            else
                same = false;
            std::string().swap(check.bytes);
        }
        if (!same)
            return;   // the save compares again and reports the file
        RepoFiles::makeRecords(*this);
        if (recordsChange) {
            digest = RepoFiles::keptFilesDigest(plan.files);
            pendingEntry = RepoFiles::pendingEntry(*digest, records);
            if (pendingNote) {
                std::map<std::string, JSONValue> pending = std::move(inputs.pendingOthers);
                pending.insert_or_assign(folder, pendingEntry);
                pendingNote->value = RepoFiles::pendingValue(pending);
                writeAhead(*pendingNote);
            }
            for (auto& write : recordWrites) {
                if (!write.value.isNull())
                    writeAhead(write);
            }
        }
        inputs = {};
        change = plan.stagedChange(folderURL, *operations);
        // The staged files hold the new bytes now; the paths stay for the save's checks.
        for (auto& [path, bytes] : plan.writes)
            std::string().swap(bytes);
        prepared = change || plan.isEmpty();
    } catch (...) {
        change.reset();
        prepared = false;
    }
}

bool RepoFiles::commitStagedV3(const Collection& collection, const std::string& folder, V3SaveStaging& staged)
{
    const auto entry = m_known.find(folder);
    if (!staged.prepared || (!staged.change && !staged.plan.isEmpty()) || staged.id != collection.id || staged.folder != folder
        || entry == m_known.end() || !entry->second.folder || !entry->second.collection || (staged.recordsChange && !staged.digest))
        return false;
    // Each file compared on the worker is taken as unchanged only while the disk still shows
    // it as it was then; any other is compared by the save itself.
    for (const auto& check : staged.checks) {
        if (!check.unchanged || WorkspaceFiles::Staging::identity(staged.folderURL / check.path) != check.unchanged)
            return false;
    }
    // Where it moves or copies to, the disk must still hold what the plan saw there.
    if ((staged.change && !staged.change->isIntact()) || takenTargets(staged.plan, staged.folderURL) != staged.takenTargets)
        return false;
    // A file it would make that someone else made meanwhile stops it as it stops a save.
    if (!staged.plan.isEmpty())
        checkPlan(staged.plan, folder, *entry->second.folder, true);
    if (staged.recordsChange)
        notePendingEntry(folder, std::move(staged.pendingEntry), &staged);
    if (staged.change) {
        try {
            staged.change->commit();
        } catch (const KelvorPlatform::Error&) {
            if (staged.recordsChange)
                dropPendingRecords(folder);
            throw;
        }
        staged.change.reset();
    }
    settleV3Save(folder, std::move(staged.edited), std::move(staged.plan), std::move(staged.records), staged.recordsChange, false,
                 &staged);
    return true;
}

void RepoFiles::settleV3Save(const std::string& folder, Collection edited, CollectionV3::SavePlan plan, V3Records records,
                             bool recordsChange, bool carried, V3SaveStaging* staged)
{
    // The plan's files and paths become the last-read state; moved, not copied.
    const auto entry = m_known.find(folder);
    std::optional<Collection> replaced = std::move(entry->second.collection);
    Known& known = entry->second = Known();
    known.folder = std::move(plan.files);
    known.collection = std::move(edited);
    known.itemPaths = std::move(plan.paths);
    // A save settles the carried items it holds and the copies pending for it.
    if (!m_v3Carries.empty()) {
        for (const auto& id : Item::ids(known.collection->items))
            m_v3Carries.erase(id);
    }
    m_pendingCopies.erase(known.collection->id);
    m_spareCollection = std::move(replaced);
    if (recordsChange) {
        keepV3Records(folder, std::move(records), staged);
        dropPendingRecords(folder);
    }
    known.recorded = true;
    known.settled = plan.unchanged && !carried;
}

void RepoFiles::saveV3(const Collection& collection, const std::string& folder, const std::optional<std::string>& where,
                       V3SaveStaging* staged)
{
    const auto entry = m_known.find(folder);
    if (entry == m_known.end() || !entry->second.folder || !entry->second.collection)
        return;
    // Planned ahead and prepared: only the checks and the commit are left. Otherwise the save
    // plans again (a recover first removes the staged change that was not taken).
    if (staged && !where && commitStagedV3(collection, folder, *staged))
        return;
    const std::string& place = where ? *where : folder;
    const fs::path folderURL = KelvorPlatform::pathInside(m_root, place);
    CollectionV3::SavePlan::recover(folderURL, *m_operations);

    // Saved unchanged before and unchanged since: the plan would be empty again, the last-read
    // state and the local records stay as they are (the records were made from this state, and
    // only a save of this folder changes them).
    // A save, planned or not, settles the carried items it holds and the copies pending for it.
    const auto settleCarriesAndCopies = [&](const std::vector<Item>& items) {
        if (!m_v3Carries.empty()) {
            for (const auto& id : Item::ids(items))
                m_v3Carries.erase(id);
        }
        m_pendingCopies.erase(collection.id);
    };
    const auto pending = m_pendingCopies.find(collection.id);
    const bool copiesPending = pending != m_pendingCopies.end() && !pending->second.empty();
    if (entry->second.settled && !copiesPending && sameAsSaved(collection, *entry->second.collection)) {
        settleCarriesAndCopies(collection.items);
        return;
    }

    // Copied into the storage of the collection the last save replaced: most of its texts fit.
    Collection edited = m_spareCollection ? std::move(*m_spareCollection) : Collection();
    m_spareCollection.reset();
    edited = collection;
    Item::clearSeq(edited.items);
    edited.variables = keepingStoredSecrets(std::move(edited.variables), entry->second.collection->variables);

    std::vector<std::pair<std::string, const V3Carry*>> carried;
    for (const auto& [id, carry] : m_v3Carries) {
        if (edited.containsItem(id) && !entry->second.collection->containsItem(id))
            carried.emplace_back(id, &carry);
    }
    std::stable_sort(carried.begin(), carried.end(),
                     [](const auto& a, const auto& b) { return a.second->paths.size() > b.second->paths.size(); });
    // What the plan starts from: the last-read state itself, or a copy of it that the carried
    // items' moving folders join (2,000 items are not copied for a save that carries nothing).
    std::optional<Collection> carriedBase;
    std::optional<StringMap> carriedPaths;
    std::optional<CollectionV3::FolderFiles> carriedFiles;
    if (!carried.empty()) {
        carriedBase = *entry->second.collection;
        carriedPaths = entry->second.itemPaths;
        carriedFiles = *entry->second.folder;
    }
    const Collection& base = carriedBase ? *carriedBase : *entry->second.collection;
    const StringMap& paths = carriedPaths ? *carriedPaths : entry->second.itemPaths;
    const CollectionV3::FolderFiles& files = carriedFiles ? *carriedFiles : *entry->second.folder;
    MovingFolders moving(folderURL);
    for (const auto& [id, carry] : carried) {
        if (paths.contains(id))
            continue;
        const std::string name = ".kelvortrevix-moving-" + KelvorPlatform::UUID::random().string().substr(0, 8);
        Item holder = Item::folder(name, {carry->item});
        holder.id = KelvorPlatform::UUID::random().string();
        (*carriedPaths)[holder.id] = name;
        carriedBase->items.push_back(std::move(holder));
        const auto cut = [&](const std::string& old) {
            return name + "/" + (carry->dir.empty() || !old.starts_with(carry->dir + "/") ? old : old.substr(carry->dir.size() + 1));
        };
        for (const auto& [itemID, old] : carry->paths)
            (*carriedPaths)[itemID] = cut(old);
        moving.add(name);
        for (const auto& [old, bytes] : carry->files) {
            const std::string path = cut(old);
            writeFile(bytes, place + "/" + path);
            (*carriedFiles)[path] = bytes;
        }
    }

    std::map<std::string, std::string> copies;
    if (pending != m_pendingCopies.end())
        copies = pending->second;
    const std::string folderName = SpaceLayout::lastComponent(folder);
    CollectionV3::SavePlan plan = CollectionV3::planSave(
        {base, edited, paths, files, folderName, copies, CollectionV3::folderExistence(folderURL)});
    std::erase_if(plan.files, [](const auto& file) { return !isKeptFile(file.first); });

    // The records the save leaves. Remembered ids and former paths follow from the items'
    // places alone: with the same tree at the same paths as the state they were last made from,
    // they are made again unchanged.
    const Known& last = entry->second;
    const bool samePlaces = last.recorded && last.collection && last.itemPaths == plan.paths
        && sameTree(last.collection->items, edited.items);
    const V3Records before = v3Records(folder);
    V3Records records = before;
    if (!samePlaces) {
        records.ids = rememberedV3IDs(edited, folder, plan.paths);
        records.formerPaths = formerPathsAfter(edited, before.formerPaths, last.itemPaths, plan.paths);
    }
    records.onThisMac = onThisMacOf(edited);
    // Noted before the folder changes: killed between the change and the records, the next
    // reading finds the folder as the save left it and keeps them.
    const bool recordsChange = records != before;
    if (!plan.isEmpty())
        checkPlan(plan, place, files);
    if (recordsChange)
        notePendingRecords(folder, keptFilesDigest(plan.files), records);
    if (!plan.isEmpty()) {
        try {
            // Recovered above; moving folders made since then go through recovery as before.
            if (carried.empty())
                plan.applyRecovered(folderURL, *m_operations);
            else
                plan.apply(folderURL, *m_operations);
        } catch (const KelvorPlatform::Error&) {
            if (recordsChange)
                dropPendingRecords(folder);
            throw;
        }
    }

    settleV3Save(folder, std::move(edited), std::move(plan), std::move(records), recordsChange, !carried.empty());
}

namespace {

std::vector<std::string> planTargets(const CollectionV3::SavePlan& plan)
{
    std::vector<std::string> targets;
    for (const auto& move : plan.moves)
        targets.push_back(move.to);
    for (const auto& copy : plan.copies)
        targets.push_back(copy.to);
    return targets;
}

// The files the plan writes or deletes outside what it moves or copies in.
std::vector<std::string> touchedInPlace(const CollectionV3::SavePlan& plan)
{
    const std::vector<std::string> targets = planTargets(plan);
    std::vector<std::string> touched;
    for (const auto& [path, bytes] : plan.writes)
        touched.push_back(path);
    touched.insert(touched.end(), plan.deletes.begin(), plan.deletes.end());
    std::erase_if(touched, [&](const std::string& path) {
        return std::any_of(targets.begin(), targets.end(), [&](const std::string& target) { return atOrBelow(path, target); });
    });
    return touched;
}

// Which of the plan's move and copy targets are taken on disk.
std::vector<bool> takenTargets(const CollectionV3::SavePlan& plan, const fs::path& folder)
{
    const auto exists = CollectionV3::folderExistence(folder);
    std::vector<bool> taken;
    for (const auto& target : planTargets(plan))
        taken.push_back(exists(target));
    return taken;
}

} // namespace

std::set<std::string> RepoFiles::filesToCompare(const CollectionV3::SavePlan& plan, const CollectionV3::FolderFiles& files)
{
    std::vector<std::string> sources;
    for (const auto& move : plan.moves)
        sources.push_back(move.from);
    sources.insert(sources.end(), plan.removals.begin(), plan.removals.end());
    for (const auto& copy : plan.copies)
        sources.push_back(copy.from);
    std::set<std::string> checked;
    for (const auto& [path, bytes] : files) {
        if (std::any_of(sources.begin(), sources.end(), [&](const std::string& source) { return atOrBelow(path, source); }))
            checked.insert(path);
    }
    for (const auto& path : touchedInPlace(plan)) {
        if (files.contains(path))
            checked.insert(path);
    }
    return checked;
}

void RepoFiles::checkPlan(const CollectionV3::SavePlan& plan, const std::string& folder, const CollectionV3::FolderFiles& files,
                          bool compared) const
{
    const auto exists = CollectionV3::folderExistence(m_root / folder);
    for (const auto& path : touchedInPlace(plan)) {
        if (!files.contains(path) && exists(path))
            throw ChangedOnDisk(folder + "/" + path);
    }
    if (compared)
        return;
    for (const auto& path : filesToCompare(plan, files)) {
        const auto current = contents(folder + "/" + path);
        if (!current || *current != files.at(path))
            throw ChangedOnDisk(folder + "/" + path);
    }
}

RepoFiles::V3Records RepoFiles::v3Records(const std::string& folder) const
{
    V3Records records;
    if (const auto found = m_remembered.find(folder); found != m_remembered.end())
        records.ids = found->second;
    if (const auto found = m_formerPaths.find(folder); found != m_formerPaths.end())
        records.formerPaths = found->second;
    if (const auto found = m_onThisMac.find(folder); found != m_onThisMac.end())
        records.onThisMac = found->second;
    return records;
}

RepoFiles::StringMap RepoFiles::rememberedV3IDs(const Collection& collection, const std::string& folder, const StringMap& paths)
{
    StringMap remembered;
    // One key buffer for every item: its prefix stays, the item's path follows it.
    std::string key = "v3:" + folder;
    key.push_back('\0');
    const std::size_t prefix = key.size();
    visit(collection.items, [&](const Item& item) {
        const auto path = paths.find(item.id);
        if (path == paths.end())
            return;
        key.resize(prefix);
        key += path->second;
        if (item.isFolder())
            key.push_back('/');
        if (SpaceLayout::stableID(key) != item.id)
            remembered[key.substr(prefix)] = item.id;
    });
    return remembered;
}

RepoFiles::StringMap RepoFiles::formerPathsAfter(const Collection& collection, const StringMap& stored, const StringMap& old,
                                                 const StringMap& now)
{
    StringMap former = stored;
    // Nothing recorded and no item moved: nothing to record or drop.
    if (former.empty() && old == now)
        return former;
    const auto folderIDs = Item::folderIDs(collection.items);
    const std::set<std::string> folders(folderIDs.begin(), folderIDs.end());
    for (const auto& [id, path] : old) {
        const auto current = now.find(id);
        if (current != now.end() && current->second != path)
            former[folders.contains(id) ? path + "/" : path] = id;
    }
    const auto currentPaths = itemFilePaths(now, folders);
    const std::set<std::string> inUse(currentPaths.begin(), currentPaths.end());
    std::erase_if(former, [&](const auto& entry) { return inUse.contains(entry.first) || !now.contains(entry.second); });
    return former;
}

std::map<std::string, JSONValue> RepoFiles::onThisMacOf(const Collection& collection)
{
    std::map<std::string, JSONValue> values;
    visit(collection.items, [&](const Item& item) {
        auto kept = CollectionV3::OnThisMac::of(item);
        if (!kept)
            return;
        // A secret value belongs in the secret store, never in a file on disk.
        for (auto& row : kept->variables) {
            if (row.type == "secret")
                row.value.clear();
        }
        values[item.id] = kept->encode(CodingOptions());
    });
    return values;
}

std::string RepoFiles::keptFilesDigest(const CollectionV3::FolderFiles& files)
{
    std::string text;
    for (const auto& [path, bytes] : files) {
        if (!isKeptFile(path))
            continue;
        text += path;
        text.push_back('\0');
        text += std::to_string(bytes.size());
        text.push_back('\0');
        text += bytes;
    }
    return KelvorPlatform::sha256Hex(text);
}

// ---- New and copied collections

void RepoFiles::registerFolder(const std::string& id, const std::string& folder, Known known)
{
    if (std::find(m_chosen.begin(), m_chosen.end(), folder) == m_chosen.end())
        m_chosen.push_back(folder);
    m_known[folder] = std::move(known);
    m_paths[id] = folder;
    m_v3.insert(id);
}

void RepoFiles::createV3(const Collection& collection)
{
    const auto sibling = std::find_if(m_chosen.begin(), m_chosen.end(), [](const std::string& path) { return isFolderPath(path); });
    const std::string folder = newV3FolderPath(collection.name, sibling == m_chosen.end() ? std::nullopt : std::optional(*sibling));
    Collection definition = collection;
    definition.items.clear();
    definition.variables = keepingStoredSecrets(std::move(definition.variables), {});
    const std::string data = CollectionV3::collectionDefinition(definition, SpaceLayout::lastComponent(folder));
    const std::string path = CollectionV3::definitionPath("");

    // Built whole under a hidden name beside its place and moved in with one rename, as a copy
    // is: a kill on the way leaves nothing at the place, and the reading after it removes the
    // hidden folder.
    const auto slash = folder.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    const std::string staged = pathInFolder(parent, ".kelvortrevix-copy-" + KelvorPlatform::UUID::random().string());
    const fs::path stagedURL = KelvorPlatform::pathInside(m_root, staged);
    const fs::path target = KelvorPlatform::pathInside(m_root, folder);
    std::error_code error;
    fs::create_directories(stagedURL.parent_path(), error);
    if (error)
        throw FileError::fromErrno(error.value(), FileError::Kind::writeFailed, stagedURL.parent_path());
    m_operations->makeFolder(stagedURL);
    bool registered = false;
    const auto former = keepFileID(folder, collection.id);
    try {
        writeFile(data, staged + "/" + path);
        Known known;
        known.folder = CollectionV3::FolderFiles {{path, data}};
        known.collection = definition;
        registerFolder(collection.id, folder, std::move(known));
        registered = true;
        saveV3(collection, folder, staged);
        m_operations->move(stagedURL, target);
    } catch (const KelvorPlatform::Error&) {
        // Failed, not killed: the folder is not there, so neither is the collection's place.
        fs::remove_all(stagedURL, error);
        if (registered) {
            std::erase(m_chosen, folder);
            m_known.erase(folder);
            m_paths.erase(collection.id);
            m_v3.erase(collection.id);
        }
        restoreFileID(folder, collection.id, former);
        throw;
    }
    m_operations->syncFolder(target.parent_path());
}

void RepoFiles::copyFolder(const std::string& from, const std::string& to) const
{
    // Staged beside the target and moved into place only while its name is free; links are
    // neither followed nor copied.
    const fs::path source = KelvorPlatform::pathInside(m_root, from);
    const fs::path target = KelvorPlatform::pathInside(m_root, to);
    const auto slash = to.rfind('/');
    const std::string staged = pathInFolder(slash == std::string::npos ? std::string() : to.substr(0, slash),
                                          ".kelvortrevix-copy-" + KelvorPlatform::UUID::random().string());
    const fs::path stagedURL = KelvorPlatform::pathInside(m_root, staged);
    std::error_code error;
    fs::create_directories(stagedURL, error);
    if (error)
        throw FileError::fromErrno(error.value(), FileError::Kind::writeFailed, stagedURL);
    try {
        const KelvorPlatform::FolderTree tree(source);
        std::optional<FileError> failure;
        tree.walk(
            [&](const KelvorPlatform::FolderTree::Entry& entry) {
                if (failure)
                    return false;
                const fs::path copy = stagedURL / entry.relative;
                std::error_code made;
                if (entry.type == KelvorPlatform::FolderTree::Entry::Type::folder) {
                    fs::create_directory(copy, made);
                    if (made)
                        failure = FileError::fromErrno(made.value(), FileError::Kind::writeFailed, copy);
                    return !failure;
                }
                if (entry.type == KelvorPlatform::FolderTree::Entry::Type::file) {
                    try {
                        KelvorPlatform::writeFileAtomically(copy, tree.readFile(entry.relative, WorkspaceFiles::maxFileBytes));
                    } catch (const FileError& caught) {
                        failure = caught;
                    }
                }
                return false;
            },
            [&](const std::string&, const FileError& caught) {
                if (!failure)
                    failure = caught;
            });
        if (failure)
            throw *failure;
        KelvorPlatform::renameNoReplace(stagedURL, target);
    } catch (...) {
        fs::remove_all(stagedURL, error);
        throw;
    }
}

void RepoFiles::saveV3Copy(const Collection& collection, const std::string& source, const StringMap& items)
{
    const auto entry = m_known.find(source);
    if (entry == m_known.end() || !entry->second.collection) {
        createV3(collection);
        return;
    }
    const std::string folder = newV3FolderPath(collection.name, source);
    makeKeepingFileID(folder, collection.id, [&] { copyFolder(source, folder); });
    StringMap remembered;
    for (const auto& [copyID, sourceID] : items) {
        const auto path = entry->second.itemPaths.find(sourceID);
        const Item* item = Item::find(sourceID, entry->second.collection->items);
        if (path == entry->second.itemPaths.end() || !item)
            continue;
        remembered[item->isFolder() ? path->second + "/" : path->second] = copyID;
    }
    if (remembered.empty())
        m_remembered.erase(folder);
    else
        m_remembered[folder] = std::move(remembered);
    saveRemembered();
    const auto scan = CollectionV3::scanFolder(KelvorPlatform::pathInside(m_root, folder));
    V3Read read = readV3Folder(scan, folder);
    read.collection.id = collection.id;
    Known known;
    known.folder = scan.files;
    known.collection = std::move(read.collection);
    known.itemPaths = std::move(read.paths);
    registerFolder(collection.id, folder, std::move(known));
    saveV3(collection, folder);
}

} // namespace TrevixKit
