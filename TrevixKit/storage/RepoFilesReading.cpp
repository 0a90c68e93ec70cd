// A full read of a team space's chosen paths: the snapshot of the disk, then the collections,
// environments, globals and broken files it holds, with ids stable across reads and launches.
#include <TrevixKit/storage/RepoFiles.h>

#include <TrevixKit/model/CollectionFile.h>
#include <TrevixKit/v3/EnvironmentV3.h>
#include <TrevixKit/v3/OnThisMac.h>
#include <TrevixKit/v3/SavePlan.h>
#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/UUID.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace fs = std::filesystem;
using KelvorPlatform::FileError;

namespace TrevixKit {

// Each of the three makers fills the one field that belongs to its kind, and operator== compares
// no other.
RepoFiles::OnDisk RepoFiles::OnDisk::ofFile(std::string bytes)
{
    OnDisk result;
    result.kind = Kind::file;
    result.file = std::move(bytes);
    return result;
}

RepoFiles::OnDisk RepoFiles::OnDisk::ofFolder(CollectionV3::FolderScan scan)
{
    OnDisk result;
    result.kind = Kind::folder;
    result.folder = std::move(scan);
    return result;
}

RepoFiles::OnDisk RepoFiles::OnDisk::ofProblem(std::string problem)
{
    OnDisk result;
    result.kind = Kind::unusable;
    result.problem = std::move(problem);
    return result;
}

// Names what the scan found but didn't take in as files. The prefixes keep a link and a leftover
// of the same name apart, and sorting makes two scans comparable whatever order they met the
// entries in.
std::vector<std::string> RepoFiles::OnDisk::unread() const
{
    std::vector<std::string> result;
    for (const auto& link : folder.links)
        result.push_back("link:" + link);
    for (const auto& leftover : folder.leftovers)
        result.push_back("leftover:" + leftover);
    for (const auto& leftover : folder.leftoverFolders)
        result.push_back("leftover-folder:" + leftover);
    for (const auto& unreadable : folder.unreadable)
        result.push_back("unreadable:" + unreadable.relative);
    std::sort(result.begin(), result.end());
    return result;
}

// For folders the unread entries count as well: a new link or an unreadable file must show as a
// change even when the files that were read are the same.
bool RepoFiles::OnDisk::operator==(const OnDisk& other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::file:
        return file == other.file;
    case Kind::folder:
        return folder.files == other.folder.files && unread() == other.unread();
    case Kind::unusable:
        return problem == other.problem;
    }
    return false;
}

namespace {

// Removes the folders a copy of a Collection v3 folder is built in (beside its target) that a
// kill left: each is moved in whole or not at all, so what is left is never needed.
void removeUnfinishedCopies(const std::filesystem::path& parent)
{
    constexpr std::string_view prefix = ".kelvortrevix-copy-";
    std::error_code error;
    // A parent that is missing or can't be listed sets the error and ends the loop with nothing
    // removed.
    for (std::filesystem::directory_iterator entries(parent, error), end; !error && entries != end; entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        // The rest of the name must be a UUID, so a folder such as ".kelvortrevix-copy-old" is
        // left alone.
        if (!name.starts_with(prefix) || !KelvorPlatform::UUID::fromString(std::string_view(name).substr(prefix.size())))
            continue;
        std::error_code ignored;
        // symlink_status doesn't follow links, so a link with a matching name stays and its target
        // isn't touched. A failed removal goes to the separate error code and doesn't stop the
        // loop.
        if (entries->symlink_status(ignored).type() == std::filesystem::file_type::directory)
            std::filesystem::remove_all(entries->path(), ignored);
    }
}

} // namespace

// Records what is at each chosen path. A path with nothing usable in its place gets no entry,
// which read() reports as missing; one that is there but can't be read gets an entry with its
// problem. With tidy set, this changes the disk before reading it.
RepoFiles::Snapshot RepoFiles::diskSnapshot(bool tidy) const
{
    Snapshot result;
    // New collections with no chosen folder to stand beside are built here.
    if (const std::string folder(CollectionV3::collectionsFolder); tidy && KelvorPlatform::isInside(m_root, folder))
        removeUnfinishedCopies(m_root / folder);
    for (const auto& path : m_chosen) {
        if (result.contains(path))
            continue;
        // A chosen path that is or passes a symbolic link could lead out of the space: it is
        // never read.
        if (!KelvorPlatform::isInside(m_root, path)) {
            result.emplace(path, OnDisk::ofProblem(FileError::outsideRoot(path).description()));
            continue;
        }
        if (!isFolderPath(path)) {
            try {
                result.emplace(path, OnDisk::ofFile(KelvorPlatform::FolderTree(m_root).readFile(path, WorkspaceFiles::maxFileBytes)));
            } catch (const FileError& error) {
                // These three kinds mean there is no such file, so the path is left without an
                // entry. Others, such as a file that can't be read, are kept as a problem to show.
                if (error.kind() != FileError::Kind::notFound && error.kind() != FileError::Kind::notFolder
                    && error.kind() != FileError::Kind::notRegularFile)
                    result.emplace(path, OnDisk::ofProblem(error.description()));
            } catch (const KelvorPlatform::Error& error) {
                result.emplace(path, OnDisk::ofProblem(error.description()));
            }
            continue;
        }
        struct stat info {};
        // lstat looks at the entry itself, so a plain file or a link where a folder is expected
        // counts as missing.
        if (::lstat((m_root / path).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        try {
            // A copy that stopped half-way is removed; a save, finished or undone, before the
            // folder is read.
            if (tidy) {
                removeUnfinishedCopies((m_root / path).parent_path());
                CollectionV3::SavePlan::recover(m_root / path);
            }
            result.emplace(path, OnDisk::ofFolder(CollectionV3::scanFolder(m_root / path)));
        } catch (const KelvorPlatform::Error& error) {
            // An error from recover() ends here as well: the folder isn't scanned and is shown
            // with its problem.
            result.emplace(path, OnDisk::ofProblem(error.description()));
        }
    }
    return result;
}

namespace {

// Ignores case, so "Dev.YML" counts too.
bool isYAMLPath(std::string_view path)
{
    const std::string lower = KelvorPlatform::lowercased(path);
    return lower.ends_with(".yaml") || lower.ends_with(".yml");
}

// Callers that have no text to show pass empty bytes, and set isMissing or the problem themselves.
BrokenFile brokenFile(const std::string& path, BrokenFile::Kind kind, std::string_view bytes)
{
    BrokenFile broken;
    broken.path = path;
    broken.name = CollectionV3::fileDisplayName(path);
    broken.kind = kind;
    broken.hasConflictMarkers = SpaceLayout::hasConflictMarkers(bytes);
    return broken;
}

// Visits a parent before its children and looks at the children after the visit, so the visitor
// may replace the whole item. It must not add to or remove from the list being walked.
void visitItems(std::vector<Item>& items, const std::function<void(Item&)>& visit)
{
    for (auto& item : items) {
        visit(item);
        if (item.children)
            visitItems(*item.children, visit);
    }
}

} // namespace

// Turns a snapshot into collections, environments, globals and broken files, in the order of the
// chosen paths, and rebuilds m_known, m_paths and m_v3 to match. The bases, looked up by
// collection id, lend their item ids to collections kept in single files.
RepoFiles::Parsed RepoFiles::read(const Snapshot& snapshot, const std::map<std::string, Collection>& bases)
{
    // Kept before the members are cleared: the old paths supply ids, and the old contents spare
    // unchanged folders a new parse.
    const StringMap previousPaths = m_paths;
    std::map<std::string, Known> previousKnown = std::move(m_known);
    m_known.clear();
    m_paths.clear();
    m_v3.clear();

    // The id each path should get again. Kept file ids come first and are then overwritten by
    // those of the previous read, which are newer.
    StringMap hints = m_fileIDs;
    StringMap previousIDOfPath;
    for (const auto& [id, path] : previousPaths) {
        hints[path] = id;
        previousIDOfPath.emplace(path, id);
    }
    // Sets aside the ids of files that are present, so that one earlier in the list can't take the
    // id of a later one. If "a.json" is a copy of "b.json" with the same id inside, and "b.json"
    // held that id before, "a.json" gets another.
    std::map<std::string, std::string> reserved;
    for (const auto& path : m_chosen) {
        const auto hint = hints.find(path);
        if (snapshot.contains(path) && hint != hints.end())
            reserved.emplace(hint->second, path);
    }
    std::unordered_set<std::string> given;
    // An id set aside for this very path isn't taken; one that was already given out is, whatever
    // the path.
    const auto taken = [&](const std::string& id, const std::string& path) {
        if (given.contains(id))
            return true;
        const auto owner = reserved.find(id);
        return owner != reserved.end() && owner->second != path;
    };
    // Settles the final id: the path's hint beats the suggestion, then comes an id made from the
    // path. Call it once per path in a read, since a second call would find its own id given out
    // and make another.
    const auto giveID = [&](const std::string& path, std::string first) {
        if (const auto hint = hints.find(path); hint != hints.end())
            first = hint->second;
        if (first.empty() || taken(first, path))
            first = SpaceLayout::stableID("file:" + path);
        // Derives each further id from the one before instead of picking at random, so the same
        // files in the same order end up with the same ids.
        while (taken(first, path))
            first = SpaceLayout::stableID(first);
        given.insert(first);
        return first;
    };
    // The id a path had in the previous read, or the fallback. It is also needed before giveID(),
    // to find the base.
    const auto firstID = [&](const std::string& path, const std::string& fallback) {
        const auto previous = previousIDOfPath.find(path);
        return previous != previousIDOfPath.end() ? previous->second : fallback;
    };

    Parsed result;
    const auto globals = globalsPath();
    std::set<std::string> done;
    for (const auto& path : m_chosen) {
        // A path chosen twice is read once; a second pass would also find the previous collection
        // moved away.
        if (!done.insert(path).second)
            continue;
        const bool yaml = isYAMLPath(path);
        const auto entry = snapshot.find(path);
        if (entry == snapshot.end()) {
            // With no content to judge by, the ending decides whether the path is shown as an
            // environment or a collection.
            BrokenFile broken = brokenFile(path, yaml ? BrokenFile::Kind::environment : BrokenFile::Kind::collection, {});
            broken.isMissing = true;
            result.broken.push_back(std::move(broken));
            continue;
        }
        const OnDisk& onDisk = entry->second;
        if (onDisk.kind == OnDisk::Kind::unusable) {
            BrokenFile broken = brokenFile(path, yaml ? BrokenFile::Kind::environment : BrokenFile::Kind::collection, {});
            broken.problem = onDisk.problem;
            result.broken.push_back(std::move(broken));
            continue;
        }
        if (onDisk.kind == OnDisk::Kind::folder) {
            if (!isV3Folder(onDisk.folder.files)) {
                result.broken.push_back(brokenFile(path, BrokenFile::Kind::collection, {}));
                continue;
            }
            // The fallback comes from the path, since the folder hasn't been parsed yet at this
            // point.
            const std::string id = giveID(path, firstID(path, SpaceLayout::stableID("file:" + path)));
            const std::vector<std::string> unread = onDisk.unread();
            // The records of a save cut off between its folder change and its records.
            settlePendingRecords(path, onDisk.folder.files);
            V3Read folder;
            const auto previous = previousKnown.find(path);
            // If files and unread entries are both the same as last time, the parsed collection is
            // reused. Moving it out is fine because each path comes up once. The broken files come
            // from m_brokenV3, which for this reason isn't cleared with the other members.
            if (previous != previousKnown.end() && previous->second.folder && previous->second.collection
                && *previous->second.folder == onDisk.folder.files && previous->second.unread == unread) {
                folder.collection = std::move(*previous->second.collection);
                folder.paths = std::move(previous->second.itemPaths);
                if (const auto broken = m_brokenV3.find(path); broken != m_brokenV3.end())
                    folder.broken = broken->second;
            } else {
                folder = readV3Folder(onDisk.folder, path);
            }
            // The id from parsing is noted before it is replaced: broken files at the top of the
            // collection name it as their parent and have to follow. Those inside a folder name
            // that folder's item and stay as they are.
            const std::string before = folder.collection.id;
            folder.collection.id = id;
            for (auto& broken : folder.broken) {
                if (broken.collectionID)
                    broken.collectionID = id;
                if (broken.parentID == before)
                    broken.parentID = id;
            }
            // Stored after the ids are put right, for the next read that finds the folder
            // unchanged.
            m_brokenV3[path] = folder.broken;
            Known known;
            known.folder = onDisk.folder.files;
            known.unread = unread;
            // Copied here, because the collection itself is moved into the result further down.
            known.collection = folder.collection;
            known.itemPaths = std::move(folder.paths);
            m_known[path] = std::move(known);
            m_paths[id] = path;
            m_v3.insert(id);
            result.collections.push_back(std::move(folder.collection));
            result.broken.insert(result.broken.end(), folder.broken.begin(), folder.broken.end());
            continue;
        }
        const std::string& bytes = onDisk.file;
        if (CollectionV3::isGlobalsPath(path)) {
            // Just the globals file that globalsPath() picks is read; another one among the chosen
            // paths is passed over without a report.
            if (globals != path)
                continue;
            try {
                VariableEnvironment environment = EnvironmentV3::readGlobals(bytes, path);
                Known known;
                known.disk = bytes;
                known.environment = environment;
                m_known[path] = std::move(known);
                // Globals have a fixed key and don't go through giveID().
                m_paths["globals"] = path;
                result.globals = std::move(environment);
            } catch (const KelvorPlatform::Error&) {
                result.broken.push_back(brokenFile(path, BrokenFile::Kind::environment, bytes));
            }
            continue;
        }
        // Runs after the file has been parsed, so a broken environment file takes no id and leaves
        // no entry in m_known.
        const auto addEnvironment = [&](VariableEnvironment environment) {
            environment.id = giveID(path, firstID(path, environment.id));
            Known known;
            known.disk = bytes;
            known.environment = environment;
            m_known[path] = std::move(known);
            m_paths[environment.id] = path;
            result.environments.push_back(std::move(environment));
        };
        if (yaml) {
            try {
                addEnvironment(EnvironmentV3::read(bytes, path));
            } catch (const KelvorPlatform::Error&) {
                result.broken.push_back(brokenFile(path, BrokenFile::Kind::environment, bytes));
            }
            continue;
        }
        // A file that isn't YAML is sorted by its content, not by its name.
        switch (isCollectionOrEnvironment(bytes)) {
        case JSONKind::collection:
            try {
                Collection collection = readCollectionFile(bytes, path);
                // The base is looked up under the id from the previous read, or the one in the
                // file if there was none. Item ids are carried over before the collection is
                // stored, so m_known and the result hold the same ones.
                const std::string first = firstID(path, collection.id);
                if (const auto base = bases.find(first); base != bases.end())
                    collection = CollectionFile::carryIDs(base->second, collection);
                collection.id = giveID(path, first);
                Known known;
                known.disk = bytes;
                known.collection = collection;
                m_known[path] = std::move(known);
                m_paths[collection.id] = path;
                result.collections.push_back(std::move(collection));
            } catch (const Collection::FormatError& error) {
                // A format error has a description worth showing; other errors just mark the file
                // as broken.
                BrokenFile broken = brokenFile(path, BrokenFile::Kind::collection, bytes);
                broken.problem = error.description();
                result.broken.push_back(std::move(broken));
            } catch (const KelvorPlatform::Error&) {
                result.broken.push_back(brokenFile(path, BrokenFile::Kind::collection, bytes));
            }
            break;
        case JSONKind::environment:
            try {
                addEnvironment(CollectionFile::readEnvironment(bytes, path));
            } catch (const KelvorPlatform::Error&) {
                result.broken.push_back(brokenFile(path, BrokenFile::Kind::environment, bytes));
            }
            break;
        case JSONKind::neither:
            result.broken.push_back(brokenFile(path, BrokenFile::Kind::collection, bytes));
            break;
        }
    }
    // Comes last, when m_paths holds the ids given in this read.
    keepFileIDs();
    return result;
}

// Parses the file, then gives items the ids remembered for this path, matched by item key.
Collection RepoFiles::readCollectionFile(std::string_view data, const std::string& path) const
{
    Collection collection = CollectionFile::read(data, path);
    const auto remembered = m_remembered.find(path);
    if (remembered == m_remembered.end() || remembered->second.empty())
        return collection;
    // Keys and ids are both taken before any item changes, as the visitor looks items up by the id
    // they were parsed with.
    const auto keys = CollectionFile::itemKeys(collection.items);
    const auto idList = Item::ids(collection.items);
    const std::unordered_set<std::string> ids(idList.begin(), idList.end());
    visitItems(collection.items, [&](Item& item) {
        const auto key = keys.find(item.id);
        if (key == keys.end())
            return;
        const auto id = remembered->second.find(key->second);
        // A remembered id that the file already uses is not given to another item, which would
        // leave two with the same id.
        if (id != remembered->second.end() && !ids.contains(id->second))
            item.id = id->second;
    });
    return collection;
}

// Reads a folder scan, then puts back what is remembered outside the folder: first the item ids,
// then the values kept on this Mac. Without either, the plain read is returned.
RepoFiles::V3Read RepoFiles::readV3Folder(const CollectionV3::FolderScan& scan, const std::string& path) const
{
    CollectionV3::Read read = CollectionV3::readScan(scan, path);
    V3Read result {std::move(read.collection), std::move(read.broken), std::move(read.paths)};
    const auto remembered = m_remembered.find(path);
    const auto kept = m_onThisMac.find(path);
    const bool noIDs = remembered == m_remembered.end() || remembered->second.empty();
    const bool noValues = kept == m_onThisMac.end() || kept->second.empty();
    if (noIDs && noValues)
        return result;
    const auto idList = Item::ids(result.collection.items);
    std::unordered_set<std::string> ids(idList.begin(), idList.end());
    StringMap changed;
    StringMap paths;
    visitItems(result.collection.items, [&](Item& item) {
        // Has to come before the id changes, since the paths are still listed under the ids from
        // the read.
        const auto found = result.paths.find(item.id);
        if (found == result.paths.end())
            return;
        if (!noIDs) {
            // Folders are remembered with a closing slash, so "Users/" can't be mistaken for a
            // file called "Users".
            const std::string key = item.isFolder() ? found->second + "/" : found->second;
            const auto id = remembered->second.find(key);
            // The insert both tests and claims the id. If two items are remembered with the same
            // one, the first gets it and the second keeps its own.
            if (id != remembered->second.end() && id->second != item.id && ids.insert(id->second).second) {
                changed[item.id] = id->second;
                item.id = id->second;
            }
        }
        // Listed anew under the final id, since the old list would no longer match the items.
        paths[item.id] = found->second;
        if (!noValues) {
            // Values are kept by item id, so this lookup needs the id settled just above.
            if (const auto value = kept->second.find(item.id); value != kept->second.end()) {
                try {
                    // Decoding runs before the item is moved from, so a record that can't be
                    // decoded leaves the item whole.
                    item = CollectionV3::OnThisMac::decode(value->second, CodingOptions()).apply(std::move(item));
                } catch (const KelvorPlatform::Error&) {
                    // A damaged record costs only the values it held.
                }
            }
        }
    });
    // Broken files were tied to their parents with the ids from the read, so those whose parent
    // got a remembered id are moved along.
    for (auto& broken : result.broken) {
        if (broken.parentID) {
            if (const auto id = changed.find(*broken.parentID); id != changed.end())
                broken.parentID = id->second;
        }
    }
    result.paths = std::move(paths);
    return result;
}

} // namespace TrevixKit
