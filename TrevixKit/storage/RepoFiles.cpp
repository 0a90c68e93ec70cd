// The store of a team space: its fields, the local maps, the lookups on what was last read and
// the rules that recognise files and name new folders.
#include <TrevixKit/storage/RepoFiles.h>

#include <TrevixKit/model/JSONReader.h>
#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/UUID.h>

#include <sys/stat.h>

#include <system_error>

namespace fs = std::filesystem;

namespace TrevixKit {

// Borrows the wording of the general error by giving it a list with this one path.
std::string RepoFiles::ChangedOnDisk::description() const
{
    return WorkspaceFiles::ChangedOnDisk({path}).description();
}

namespace {

// Any platform error gives none, so a file that was never written and one that can't be read look
// the same to the callers, which then start with an empty map.
std::optional<std::string> readLocalFile(const fs::path& file)
{
    try {
        return KelvorPlatform::FolderTree(file.parent_path()).readFile(file.filename().string(), WorkspaceFiles::maxFileBytes);
    } catch (const KelvorPlatform::Error&) {
        return std::nullopt;
    }
}

// A value returned from here is an object, which is why callers dereference asObject() without a
// check.
std::optional<JSONValue> parsedObject(const fs::path& file)
{
    const auto data = readLocalFile(file);
    if (!data)
        return std::nullopt;
    try {
        JSONValue value = JSONValue::parse(*data);
        if (value.isObject())
            return value;
    } catch (const KelvorPlatform::Error&) {
    }
    return std::nullopt;
}

// All or nothing: {"a":"x","b":1} gives none, not a map with only a. An empty object gives an
// empty map, which is not the same as none.
std::optional<RepoFiles::StringMap> stringMap(const JSONValue& value)
{
    const JSONObject* object = value.asObject();
    if (!object)
        return std::nullopt;
    RepoFiles::StringMap result;
    for (const auto& [key, member] : *object) {
        const std::string* text = member.asString();
        if (!text)
            return std::nullopt;
        result[key] = *text;
    }
    return result;
}

// The whole file or nothing: one member of another shape makes the file unusable.
RepoFiles::NestedMap nestedMap(const fs::path& file)
{
    const auto value = parsedObject(file);
    if (!value)
        return {};
    RepoFiles::NestedMap result;
    for (const auto& [key, member] : *value->asObject()) {
        auto inner = stringMap(member);
        if (!inner)
            return {};
        result[key] = std::move(*inner);
    }
    return result;
}

JSONValue encoded(const RepoFiles::StringMap& map)
{
    JSONObject object;
    object.reserve(map.size());
    for (const auto& [key, value] : map)
        object.set(key, value);
    return JSONValue(std::move(object));
}

// The counterpart of nestedMap: one object per outer key, each holding only texts.
JSONValue encoded(const RepoFiles::NestedMap& map)
{
    JSONObject object;
    object.reserve(map.size());
    for (const auto& [key, inner] : map)
        object.set(key, encoded(inner));
    return JSONValue(std::move(object));
}

} // namespace

// The file paths are built from m_local, so the class has to declare m_local before them: members
// are initialised in declaration order. Only a pointer to operations is kept, so that object must
// outlive the store.
RepoFiles::RepoFiles(fs::path root, std::vector<std::string> chosen, fs::path local, KelvorPlatform::FileOperations& operations)
    : m_root(std::move(root))
    , m_chosen(std::move(chosen))
    , m_local(std::move(local))
    , m_idsFile(m_local / "ids.json")
    , m_fileIDsFile(m_local / "file-ids.json")
    , m_formerPathsFile(m_local / "former-paths.json")
    , m_onThisMacFile(m_local / "on-this-mac.json")
    , m_pendingFile(m_local / "saving.json")
    , m_operations(&operations)
{
    // Notes of saves that were not settled when the store was last in use. They are taken as they
    // are; settlePendingRecords checks their shape once the folder's files are known.
    if (const auto value = parsedObject(m_pendingFile)) {
        for (const auto& [folder, records] : *value->asObject())
            m_pendingRecords.emplace(folder, records);
    }
    m_remembered = nestedMap(m_idsFile);
    if (const auto value = parsedObject(m_fileIDsFile))
        m_fileIDs = stringMap(*value).value_or(StringMap());
    m_formerPaths = nestedMap(m_formerPathsFile);
    // The kept values may be any JSON, so nestedMap doesn't fit, but its rule holds here too: one
    // folder whose entry is not an object discards the whole file. The values are gathered aside
    // so that m_onThisMac never holds half of it.
    if (const auto value = parsedObject(m_onThisMacFile)) {
        std::map<std::string, std::map<std::string, JSONValue>> values;
        bool usable = true;
        for (const auto& [folder, items] : *value->asObject()) {
            const JSONObject* object = items.asObject();
            if (!object) {
                usable = false;
                break;
            }
            auto& inner = values[folder];
            for (const auto& [id, kept] : *object)
                inner[id] = kept;
        }
        if (usable)
            m_onThisMac = std::move(values);
    }
}

// Goes from id to path to what was last read at that path, and gives null if either step finds
// nothing. The pointer leads into m_known, so use it before that map changes.
const RepoFiles::Known* RepoFiles::knownFor(std::string_view id) const
{
    const auto path = m_paths.find(std::string(id));
    if (path == m_paths.end())
        return nullptr;
    const auto known = m_known.find(path->second);
    return known == m_known.end() ? nullptr : &known->second;
}

// None means either that the id is not known or that its file holds no collection.
std::optional<Collection> RepoFiles::baseCollection(std::string_view id) const
{
    const Known* known = knownFor(id);
    return known ? known->collection : std::nullopt;
}

std::optional<VariableEnvironment> RepoFiles::baseEnvironment(std::string_view id) const
{
    const Known* known = knownFor(id);
    return known ? known->environment : std::nullopt;
}

// The path is checked before anything is opened. A path outside the space and a file that can't be
// read give the same none.
std::optional<std::string> RepoFiles::contents(std::string_view path) const
{
    if (!KelvorPlatform::isInside(m_root, path))
        return std::nullopt;
    try {
        return KelvorPlatform::FolderTree(m_root).readFile(path, WorkspaceFiles::maxFileBytes);
    } catch (const KelvorPlatform::Error&) {
        return std::nullopt;
    }
}

// ---- Recognising files

RepoFiles::JSONKind RepoFiles::isCollectionOrEnvironment(std::string_view data)
{
    JSONValue value;
    try {
        value = JSONReader::read(data);
    } catch (const KelvorPlatform::Error&) {
        return JSONKind::neither;
    }
    if (!value.isObject())
        return JSONKind::neither;
    // Tested before the environment shape, so a file that has both counts as a collection. A
    // schema containing "/collection/v2.1.0/" matches, one with "/collection/v3." does not.
    if (const auto* info = value.member("info"); info && info->isObject()) {
        const auto* schema = info->member("schema");
        if (schema && schema->asString() && schema->asString()->find("/collection/v2.") != std::string::npos)
            return JSONKind::collection;
    }
    const auto* values = value.member("values");
    if (!values || !values->asArray())
        return JSONKind::neither;
    // Each element must be an object with a key. An empty list passes, so {"values":[]} is taken
    // as an environment.
    for (const auto& element : *values->asArray())
        if (!element.isObject() || !element.member("key"))
            return JSONKind::neither;
    // Only a scope that is text and says something else rules the file out, "globals" for example.
    // A file without the member is accepted.
    const auto* scope = value.member("_postman_variable_scope");
    if (scope && scope->asString() && *scope->asString() != "environment")
        return JSONKind::neither;
    return JSONKind::environment;
}

bool RepoFiles::isV3Folder(const CollectionV3::FolderFiles& files)
{
    return CollectionV3::isCollectionFolder(files);
}

// Judges by names alone, for when the contents are not at hand; the paths are relative to the
// folder. "Users/Get.request.yaml" is enough for true, while ".resources/Get.request.yaml" is not.
bool RepoFiles::isV3Folder(const std::vector<std::string>& paths)
{
    for (const auto& path : paths) {
        if (path == ".resources/definition.yaml")
            return true;
        if (path.ends_with(".request.yaml") && !path.starts_with(".resources/"))
            return true;
    }
    return false;
}

// Decides from the text of the path without asking the disk: "api/v1.2" is a folder,
// "api/Shop.JSON" is a file because the case is lowered first.
bool RepoFiles::isFolderPath(std::string_view path)
{
    const std::string lower = KelvorPlatform::lowercased(path);
    return !lower.ends_with(".json") && !lower.ends_with(".yaml") && !lower.ends_with(".yml");
}

std::optional<std::string> RepoFiles::globalsPath() const
{
    // The first match in the order of m_chosen wins.
    for (const auto& path : m_chosen) {
        if (CollectionV3::isGlobalsPath(path))
            return path;
    }
    return std::nullopt;
}

bool RepoFiles::exists(const std::string& path) const
{
    // A path that would leave the space counts as taken: nothing is ever made there.
    if (!KelvorPlatform::isInside(m_root, path))
        return true;
    // For "a/b/c" the folder listed is "a/b" and the name looked for is "c"; a path without a
    // slash is looked for in the root.
    const auto slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string key = KelvorPlatform::foldedKey(slash == std::string::npos ? path : path.substr(slash + 1));
    const fs::path folder = parent.empty() ? m_root : m_root / parent;
    std::error_code error;
    // The folder is listed and folded names are compared, so a name also counts as taken when the
    // disk has it in another spelling with the same folded key. A parent that is missing or can't
    // be listed sets error, which ends the loop, and the name counts as free.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (KelvorPlatform::foldedKey(entry->path().filename().string()) == key)
            return true;
    }
    return false;
}

// The chosen paths are checked as well as the disk, so a chosen path whose file is gone at the
// moment is not given to something else.
bool RepoFiles::isTaken(const std::string& candidate) const
{
    const std::string key = KelvorPlatform::foldedKey(candidate);
    for (const auto& path : m_chosen) {
        if (KelvorPlatform::foldedKey(path) == key)
            return true;
    }
    return exists(candidate);
}

std::string RepoFiles::newV3FolderPath(std::string_view name, const std::optional<std::string>& near) const
{
    std::string parent(CollectionV3::collectionsFolder);
    // The new folder goes beside near: "api/Users" gives the parent "api", and "Users" gives the
    // root. Without near it goes into the standard collections folder.
    if (near) {
        const auto slash = near->rfind('/');
        parent = slash == std::string::npos ? std::string() : near->substr(0, slash);
    }
    std::string base = CollectionV3::safeName(name);
    // A leading dot would make a hidden folder, so ".api" becomes "-api".
    if (base.starts_with("."))
        base[0] = '-';
    const auto pathOf = [&](const std::string& candidate) { return parent.empty() ? candidate : parent + "/" + candidate; };
    std::string candidate = base;
    // With "Orders" and "Orders-1" taken, number goes from 1 to 2 and "Orders-2" is returned. The
    // suffix is added to base each time, so it never grows into "Orders-1-2".
    for (int number = 1; isTaken(pathOf(candidate)); ++number)
        candidate = base + "-" + std::to_string(number);
    return pathOf(candidate);
}

// Units without a parent are gathered under the empty text. Within a parent they keep the order
// they had in the list.
std::map<std::string, std::vector<Unit>> RepoFiles::unitsByParent(const std::vector<Unit>& units)
{
    std::map<std::string, std::vector<Unit>> result;
    for (const auto& unit : units)
        result[unit.parentID.value_or(std::string())].push_back(unit);
    return result;
}

// A folder's path gets a slash at its end, "a/b" becoming "a/b/", so the result still tells
// folders from files once the ids are gone.
std::vector<std::string> RepoFiles::itemFilePaths(const StringMap& paths, const std::set<std::string>& folders)
{
    std::vector<std::string> result;
    result.reserve(paths.size());
    for (const auto& [id, path] : paths)
        result.push_back(folders.contains(id) ? path + "/" : path);
    return result;
}

// A list and not a map, because two entries can end up with one key: {a:1, b:2} with a renamed to
// b gives (b,1) and (b,2), and both are kept.
std::vector<std::pair<std::string, std::string>> RepoFiles::renamingKeys(const StringMap& map, const StringMap& keys)
{
    std::vector<std::pair<std::string, std::string>> result;
    result.reserve(map.size());
    for (const auto& [key, value] : map) {
        const auto renamed = keys.find(key);
        result.emplace_back(renamed == keys.end() ? key : renamed->second, value);
    }
    return result;
}

// ---- Local maps

void RepoFiles::writeLocalMap(const fs::path& file, const JSONValue& value) const
{
    // Losing a write costs only ids or values kept here; the next change writes the whole map.
    try {
        // Has its own try, so the write below is attempted even when this fails.
        KelvorPlatform::createPrivateFolder(m_local);
    } catch (const KelvorPlatform::Error&) {
    }
    try {
        // Written beside the file, synced, then renamed over it.
        const fs::path target = KelvorPlatform::pathInside(m_local, file.filename());
        // The temporary lies in the same folder as the target, so the rename stays within one file
        // system, and the random part keeps two writers from sharing a file.
        const fs::path temporary = m_local / ("." + file.filename().string() + ".tmp-" + KelvorPlatform::UUID::random().string());
        m_operations->writeNewFile(temporary, value.serialized(), 0600);
        try {
            m_operations->replace(temporary, target);
        } catch (const KelvorPlatform::Error&) {
            // The temporary is removed, then the error goes on to the outer catch, which drops it.
            // The former file is still at its name.
            m_operations->removeTree(temporary);
            throw;
        }
        // Syncing the folder makes the rename itself last through a crash, not just the contents.
        m_operations->syncFolder(m_local);
    } catch (const KelvorPlatform::Error&) {
    }
}

void RepoFiles::saveRemembered() const
{
    writeLocalMap(m_idsFile, encoded(m_remembered));
}

namespace {

// Writes the shape the constructor reads back: folder, then id, then the value as it was kept.
JSONValue onThisMacValue(const std::map<std::string, std::map<std::string, JSONValue>>& all)
{
    JSONObject object;
    for (const auto& [path, items] : all) {
        JSONObject inner;
        for (const auto& [id, value] : items)
            inner.set(id, value);
        object.set(path, JSONValue(std::move(inner)));
    }
    return JSONValue(std::move(object));
}

// Puts a local file a staged save wrote ahead at its name, as writeLocalMap would have written
// it; false when it was not written or can't be put there.
bool placeWritten(KelvorPlatform::FileOperations& operations, const fs::path& local, V3SaveStaging::LocalWrite& write)
{
    if (!write.written)
        return false;
    try {
        operations.replace(write.temporary, write.target);
    } catch (const KelvorPlatform::Error&) {
        return false;
    }
    // Cleared once the temporary has moved, so written tells whether there is still a file to
    // place. When replace fails it stays true and the caller writes the map itself.
    write.written = false;
    // The file is already at its name here, so a failed sync still counts as placed.
    try {
        operations.syncFolder(local);
    } catch (const KelvorPlatform::Error&) {
    }
    return true;
}

} // namespace

// Handles the three maps separately: each one that differs is changed in memory first and then
// written, and an unchanged one causes no write.
void RepoFiles::keepV3Records(const std::string& folder, V3Records records, V3SaveStaging* staged)
{
    // Compared in place: the values kept on this computer may be large.
    const auto same = [&](const auto& all, const auto& value) {
        const auto found = all.find(folder);
        // A folder without an entry equals an empty map, so a folder that has no records and gets
        // none writes nothing.
        return found == all.end() ? value.empty() : found->second == value;
    };
    const auto keep = [&](auto& all, auto&& value) {
        // An empty map removes the folder's entry, so the files don't collect folders with nothing
        // to remember. makeRecords follows the same rule.
        if (value.empty())
            all.erase(folder);
        else
            all[folder] = std::move(value);
    };
    // What a staged save wrote ahead holds these very maps: the store has not changed since.
    const auto write = [&](V3SaveStaging::RecordFile record, const fs::path& file, const auto& value) {
        // value is a function so that the whole map is encoded only when no staged file could be
        // put in place.
        if (!staged || !placeWritten(*m_operations, m_local, staged->recordWrites[record]))
            writeLocalMap(file, value());
    };
    if (!same(m_remembered, records.ids)) {
        keep(m_remembered, std::move(records.ids));
        write(V3SaveStaging::idsRecord, m_idsFile, [&] { return encoded(m_remembered); });
    }
    if (!same(m_formerPaths, records.formerPaths)) {
        keep(m_formerPaths, std::move(records.formerPaths));
        write(V3SaveStaging::formerPathsRecord, m_formerPathsFile, [&] { return encoded(m_formerPaths); });
    }
    if (!same(m_onThisMac, records.onThisMac)) {
        keep(m_onThisMac, std::move(records.onThisMac));
        write(V3SaveStaging::onThisMacRecord, m_onThisMacFile, [&] { return onThisMacValue(m_onThisMac); });
    }
}

// Prepares, from the staging alone as far as the maps go, what keepV3Records will later store, so
// that placing the files needs no more than renames. Call it once per staging: the other folders'
// maps are moved out of inputs as they are used.
void RepoFiles::makeRecords(V3SaveStaging& staging)
{
    // As saveV3 makes them: ids and former paths follow from the items' places alone.
    V3SaveStaging::RecordInputs& inputs = staging.inputs;
    const V3Records& before = inputs.before;
    V3Records records = before;
    if (!inputs.samePlaces) {
        records.ids = rememberedV3IDs(staging.edited, staging.folder, staging.plan.paths);
        records.formerPaths = formerPathsAfter(staging.edited, before.formerPaths, inputs.lastPaths, staging.plan.paths);
    }
    records.onThisMac = onThisMacOf(staging.edited);
    staging.recordsChange = records != before;
    // Each changed map's file as keepV3Records writes it: the other folders' entries and this one's.
    const auto joined = [&](auto others, const auto& own) {
        // A folder with nothing of its own is left out, as keepV3Records erases it in memory;
        // otherwise the file and the map would differ.
        if (!own.empty())
            others.insert_or_assign(staging.folder, own);
        return others;
    };
    auto& writes = staging.recordWrites;
    if (records.ids != before.ids)
        writes[V3SaveStaging::idsRecord].value = encoded(joined(std::move(inputs.otherIDs), records.ids));
    if (records.formerPaths != before.formerPaths)
        writes[V3SaveStaging::formerPathsRecord].value = encoded(joined(std::move(inputs.otherFormerPaths), records.formerPaths));
    if (records.onThisMac != before.onThisMac)
        writes[V3SaveStaging::onThisMacRecord].value = onThisMacValue(joined(std::move(inputs.otherOnThisMac), records.onThisMac));
    // Moved last, because the comparisons and encodings above still read records.
    staging.records = std::move(records);
}

// settlePendingRecords looks these four members up by name, so the names have to stay the same in
// both places. The digest says which state of the folder's files the records belong to.
JSONValue RepoFiles::pendingEntry(const std::string& digest, const V3Records& records)
{
    JSONObject onThisMac;
    for (const auto& [id, value] : records.onThisMac)
        onThisMac.set(id, value);
    JSONObject entry;
    entry.set("files", digest);
    entry.set("ids", encoded(records.ids));
    entry.set("formerPaths", encoded(records.formerPaths));
    entry.set("onThisMac", JSONValue(std::move(onThisMac)));
    return JSONValue(std::move(entry));
}

JSONValue RepoFiles::pendingValue(const std::map<std::string, JSONValue>& pending)
{
    JSONObject object;
    for (const auto& [folder, entry] : pending)
        object.set(folder, entry);
    return JSONValue(std::move(object));
}

void RepoFiles::notePendingRecords(const std::string& folder, const std::string& digest, const V3Records& records)
{
    notePendingEntry(folder, pendingEntry(digest, records));
}

void RepoFiles::notePendingEntry(const std::string& folder, JSONValue entry, V3SaveStaging* staged)
{
    m_pendingRecords.insert_or_assign(folder, std::move(entry));
    // A staged note takes the place of the whole pending file, so it must hold the entries of all
    // folders, not only this one. If it can't be placed, the file is written from
    // m_pendingRecords.
    if (staged && staged->pendingNote && placeWritten(*m_operations, m_local, *staged->pendingNote))
        return;
    writePendingRecords();
}

void RepoFiles::dropPendingRecords(const std::string& folder)
{
    // erase returns 0 for a folder without a note, and then the file is left alone.
    if (m_pendingRecords.erase(folder))
        writePendingRecords();
}

void RepoFiles::writePendingRecords()
{
    // With no notes left the file is removed instead of being written as an empty object. An error
    // in removing it is ignored.
    if (m_pendingRecords.empty()) {
        try {
            m_operations->removeTree(m_pendingFile);
        } catch (const KelvorPlatform::Error&) {
        }
        return;
    }
    writeLocalMap(m_pendingFile, pendingValue(m_pendingRecords));
}

void RepoFiles::settlePendingRecords(const std::string& folder, const CollectionV3::FolderFiles& files)
{
    const auto pending = m_pendingRecords.find(folder);
    if (pending == m_pendingRecords.end())
        return;
    // The folder holds what the save left: its records stand. Otherwise the save never
    // changed the folder (or was undone) and the records from before it stay.
    const JSONValue* digest = pending->second.member("files");
    // A note without a digest, or with one that is not text, is treated like a digest that doesn't
    // match: its records are not used.
    if (digest && digest->asString() && *digest->asString() == keptFilesDigest(files)) {
        V3Records records;
        const JSONValue* ids = pending->second.member("ids");
        const JSONValue* former = pending->second.member("formerPaths");
        const JSONValue* onThisMac = pending->second.member("onThisMac");
        const auto idMap = ids ? stringMap(*ids) : std::nullopt;
        const auto formerMap = former ? stringMap(*former) : std::nullopt;
        // All three parts must have the right shape before any is used, so ids from the note never
        // mix with former paths from before the save.
        if (idMap && formerMap && onThisMac && onThisMac->asObject()) {
            records.ids = *idMap;
            records.formerPaths = *formerMap;
            for (const auto& [id, value] : *onThisMac->asObject())
                records.onThisMac.emplace(id, value);
            keepV3Records(folder, std::move(records));
        }
    }
    // Erased only now, since the pointers above lead into this entry. The note also goes after the
    // records are written: if the program stops in between, the next start finds it again and
    // stores the same records.
    m_pendingRecords.erase(pending);
    writePendingRecords();
}

// Turns m_paths, id to path, round into path to id. What was read replaces older ids, a chosen
// file that was not read keeps the id it had, and a path no longer chosen is dropped.
void RepoFiles::keepFileIDs()
{
    StringMap kept = m_fileIDs;
    for (const auto& [id, path] : m_paths)
        kept[path] = id;
    const std::set<std::string> chosen(m_chosen.begin(), m_chosen.end());
    std::erase_if(kept, [&](const auto& entry) { return !chosen.contains(entry.first); });
    // Avoids a write when nothing changed.
    if (kept == m_fileIDs)
        return;
    m_fileIDs = std::move(kept);
    writeLocalMap(m_fileIDsFile, encoded(m_fileIDs));
}

// Returns what restoreFileID needs to undo the change: the former id, none when the path had no
// id, or id itself when it was already there and nothing was written.
std::optional<std::string> RepoFiles::keepFileID(const std::string& path, const std::string& id)
{
    const auto entry = m_fileIDs.find(path);
    std::optional<std::string> former;
    if (entry != m_fileIDs.end()) {
        if (entry->second == id)
            return id;
        former = entry->second;
    }
    m_fileIDs[path] = id;
    writeLocalMap(m_fileIDsFile, encoded(m_fileIDs));
    return former;
}

void RepoFiles::restoreFileID(const std::string& path, const std::string& id, const std::optional<std::string>& former)
{
    const auto entry = m_fileIDs.find(path);
    // Nothing is undone when keepFileID changed nothing, or when the path has since been given
    // another id or lost its entry. Only an entry that still holds id goes back.
    if (former == id || entry == m_fileIDs.end() || entry->second != id)
        return;
    if (former)
        entry->second = *former;
    else
        m_fileIDs.erase(entry);
    writeLocalMap(m_fileIDsFile, encoded(m_fileIDs));
}

void RepoFiles::readOnDemand()
{
    if (m_hasRead)
        return;
    // Set before the read, so a call made from within the read returns at once instead of starting
    // another.
    m_hasRead = true;
    read(diskSnapshot(), {});
}

} // namespace TrevixKit
