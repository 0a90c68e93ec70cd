// Saving a team space's Collection v2.1 files, environment files and globals file in place,
// creating new ones, and keeping the remembered item ids of "ids.json".
#include <TrevixKit/storage/RepoFiles.h>

#include <TrevixKit/model/CollectionFile.h>
#include <TrevixKit/v3/EnvironmentV3.h>
#include <platform/Error.h>
#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/Translate.h>
#include <platform/UUID.h>

#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;
using KelvorPlatform::FileError;

namespace TrevixKit {

namespace {

// "x/y/a.json" gives "x/y", and a name at the root gives an empty string, which joinedPath() turns
// back into the bare name without a leading slash.
std::string parentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string joinedPath(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

bool isYAMLFilePath(std::string_view path)
{
    const std::string lower = KelvorPlatform::lowercased(path);
    return lower.ends_with(".yaml") || lower.ends_with(".yml");
}

void withStoredSecrets(std::vector<Item>& items, const Collection* base)
{
    for (auto& item : items) {
        // The old item is looked up by id in the whole base, so an item moved to another folder is
        // still compared with its own former rows. An item new to the file is compared with no
        // rows, so none of its secret values counts as stored.
        const Item* old = base ? Item::find(item.id, base->items) : nullptr;
        item.variables = RepoFiles::keepingStoredSecrets(std::move(item.variables), old ? old->variables : std::vector<KeyValue>());
        if (item.children)
            withStoredSecrets(*item.children, base);
    }
}

// Secret values typed in the application never reach a shared file: a secret keeps its value
// only when the file already held that value for the key.
Collection withStoredSecrets(Collection collection, const Collection* base)
{
    collection.variables = RepoFiles::keepingStoredSecrets(std::move(collection.variables), base ? base->variables : std::vector<KeyValue>());
    withStoredSecrets(collection.items, base);
    return collection;
}

} // namespace

// Takes a path relative to the space's root, creates the missing folders and replaces the file
// atomically, so a reader finds the old bytes or the new ones. It overwrites without asking:
// callers first compare the disk with the bytes they remember, or go through createFile().
void RepoFiles::writeFile(std::string_view data, const std::string& path) const
{
    const std::string parent = parentOf(path);
    if (!parent.empty()) {
        const fs::path folder = KelvorPlatform::pathInside(m_root, parent);
        // The error_code form keeps create_directories from throwing its own exception type, so a
        // failure reaches callers as a FileError like other file errors.
        std::error_code error;
        fs::create_directories(folder, error);
        if (error)
            throw FileError::fromErrno(error.value(), FileError::Kind::writeFailed, folder);
    }
    KelvorPlatform::writeFileAtomically(KelvorPlatform::pathInside(m_root, path), data);
}

// A new file never replaces an entry: written beside its place under a temporary name, then
// moved there only while the name is free.
void RepoFiles::createFile(std::string_view data, const std::string& path) const
{
    const fs::path target = KelvorPlatform::pathInside(m_root, path);
    // The temporary name lies in the target's own folder, which keeps the rename within one file
    // system, and its random part keeps two creations apart.
    const std::string staged = joinedPath(parentOf(path), ".kelvortrevix-new-" + KelvorPlatform::UUID::random().string());
    writeFile(data, staged);
    const fs::path temporary = m_root / staged;
    // If the move fails, for instance because the name was taken meanwhile, the temporary file is
    // removed and the error goes on to the caller.
    try {
        KelvorPlatform::renameNoReplace(temporary, target);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

// Picks the way to save by what is known of the id: a collection with a path is updated in its own
// format, one whose file exists but isn't loaded is left alone, and one without a file gets a new
// one. `staged` matters only for updating a v3 collection.
void RepoFiles::save(const Collection& collection, V3SaveStaging* staged)
{
    readOnDemand();
    const std::string& id = collection.id;
    if (const auto path = m_paths.find(id); path != m_paths.end()) {
        if (m_v3.contains(id)) {
            saveV3(collection, path->second, std::nullopt, staged);
            return;
        }
        const auto known = m_known.find(path->second);
        if (known != m_known.end() && known->second.collection)
            patchCollectionFile(collection, path->second);
        return;
    }
    // The id belongs to a chosen file that has no loaded path. Going on would create a second file
    // for the same collection.
    if (hasFile(id))
        return;
    const auto copy = m_collectionCopies.find(id);
    // Without a copy entry `source` is the end iterator, so the test below fails before `copy` is
    // dereferenced. A copy whose source is no longer a v3 collection falls through to the other
    // two ways.
    const auto source = copy == m_collectionCopies.end() ? m_paths.end() : m_paths.find(copy->second.source);
    if (source != m_paths.end() && m_v3.contains(copy->second.source))
        saveV3Copy(collection, source->second, copy->second.items);
    else if (m_newV3.contains(id))
        createV3(collection);
    else
        createCollectionFile(collection, newFilePath(collection.name, BrokenFile::Kind::collection));
    // The marks go only after the file was created. If creation throws they stay, and the next
    // save takes the same way.
    m_collectionCopies.erase(id);
    m_newV3.erase(id);
}

// Writes the edits into the existing file's text, starting from the bytes and collection last
// read. The caller must have checked that `path` is known and holds a collection.
void RepoFiles::patchCollectionFile(const Collection& given, const std::string& path)
{
    Known& known = m_known.at(path);
    const Collection base = *known.collection;
    const std::string old = known.disk;
    const Collection collection = withStoredSecrets(given, &base);

    const std::vector<std::string> ids = Item::ids(collection.items);
    std::vector<CollectionFile::OtherFile> sources;
    for (const auto& itemID : ids) {
        const auto carry = m_carries.find(itemID);
        // Only items new to this file need the text of the file they came from. Several items
        // carried from one file share the same original bytes, so that file is listed once.
        if (carry == m_carries.end() || Item::find(itemID, base.items))
            continue;
        const bool listed = std::any_of(sources.begin(), sources.end(),
                                        [&](const CollectionFile::OtherFile& source) { return source.bytes == carry->second.original; });
        if (!listed)
            sources.push_back({carry->second.original, carry->second.base});
    }
    const std::string data = CollectionFile::write(collection, old, base, sources);
    if (data != old) {
        // The file must still hold the bytes the patch was built from. If it changed or vanished,
        // the save stops here and the outside change isn't overwritten. When the patch yields the
        // old bytes, neither the check nor the write takes place.
        const auto current = contents(path);
        if (!current || *current != old)
            throw ChangedOnDisk(path);
        writeFile(data, path);
    }
    // Memory follows only after a successful write, so a failed save leaves the old base in place.
    // What is remembered is the version with unstored secrets removed, which matches the file and
    // serves as the base of the next reload.
    Known& entry = m_known.at(path);
    entry = Known();
    entry.disk = data;
    entry.collection = collection;
    Item::clearSeq(entry.collection->items);
    // The carried texts have done their work once they are in this file; a throw further up keeps
    // them for another attempt.
    for (const auto& itemID : ids)
        m_carries.erase(itemID);
    rememberItemIDs(collection, path);
}

// Creates a v2.1 file and registers it as known. An existing file at `path` is an error here, and
// createFile() covers a file that appears after this check.
void RepoFiles::createCollectionFile(const Collection& given, const std::string& path)
{
    readOnDemand();
    if (contents(path))
        throw ChangedOnDisk(path);
    // A new file holds no secrets yet, so with a null base no secret value is kept.
    const Collection collection = withStoredSecrets(given, nullptr);
    const std::string data = CollectionFile::newFile(collection);
    makeKeepingFileID(path, collection.id, [&] { createFile(data, path); });
    if (std::find(m_chosen.begin(), m_chosen.end(), path) == m_chosen.end())
        m_chosen.push_back(path);
    Known known;
    // Remembering the exact bytes written lets the next reload recognise the new file as
    // unchanged.
    known.disk = data;
    known.collection = collection;
    m_known[path] = std::move(known);
    m_paths[collection.id] = path;
    rememberItemIDs(collection, path);
}

// True also for a file known by id alone, such as one that couldn't be loaded, but only while its
// path is among the chosen ones. save() and saveEnvironment() rely on this to avoid a second file
// for one id.
bool RepoFiles::hasFile(std::string_view id) const
{
    if (m_paths.contains(std::string(id)))
        return true;
    for (const auto& [path, fileID] : m_fileIDs) {
        if (fileID == id && std::find(m_chosen.begin(), m_chosen.end(), path) != m_chosen.end())
            return true;
    }
    return false;
}

// Finds a free path for a new v2.1 collection or environment. Environments go the v3 way as soon
// as one chosen path isn't a .json file.
std::string RepoFiles::newFilePath(std::string_view name, BrokenFile::Kind kind) const
{
    const bool environment = kind == BrokenFile::Kind::environment;
    std::vector<std::string> jsonFiles;
    bool keepsOtherFiles = false;
    for (const auto& path : m_chosen) {
        if (KelvorPlatform::lowercased(path).ends_with(".json"))
            jsonFiles.push_back(path);
        else
            keepsOtherFiles = true;
    }
    if (environment && keepsOtherFiles)
        return newV3EnvironmentPath(name);
    std::string folder = "collections";
    if (!jsonFiles.empty()) {
        // The first .json file is the fallback, and the first one that holds the same kind wins
        // over it. With a/one.json holding a collection and b/dev.json an environment, a new
        // environment goes to b. Without .json files the folder is "collections".
        std::string beside = jsonFiles.front();
        for (const auto& path : jsonFiles) {
            const auto known = m_known.find(path);
            if (known != m_known.end() && (environment ? known->second.environment.has_value() : known->second.collection.has_value())) {
                beside = path;
                break;
            }
        }
        folder = parentOf(beside);
    }
    const std::string base = SpaceLayout::safeFileName(name);
    const std::string suffix = environment ? ".environment.json" : ".collection.json";
    for (int number = 1;; ++number) {
        // Numbering starts at 2 with a space: if the name Users is taken in "collections", the
        // next try is "collections/Users 2.collection.json".
        const std::string candidate = joinedPath(folder, (number == 1 ? base : base + " " + std::to_string(number)) + suffix);
        if (!isTaken(candidate))
            return candidate;
    }
}

// Remembers only ids that can't be derived again from the file's path and the item's key. An item
// that has its derived id needs no entry, so a collection with nothing but derived ids leaves none
// behind.
void RepoFiles::rememberItemIDs(const Collection& collection, const std::string& path)
{
    StringMap remembered;
    const auto keys = CollectionFile::itemKeys(collection.items);
    for (const auto& [itemID, key] : keys) {
        // The zero byte can't occur in a path, so it marks where the path ends and the key begins;
        // without it "a" with "bc" and "ab" with "c" would give the same text. It is built as a
        // one-character string because the literal "\0" would append nothing.
        if (itemID != SpaceLayout::stableID("file:" + path + std::string(1, '\0') + key))
            remembered[key] = itemID;
    }
    const auto current = m_remembered.find(path);
    // Having no entry and having nothing to remember are the same state, so neither leads to a
    // write.
    if (current == m_remembered.end() ? remembered.empty() : current->second == remembered)
        return;
    if (remembered.empty())
        m_remembered.erase(path);
    else
        m_remembered[path] = std::move(remembered);
    saveRemembered();
}

// ---- Environments and globals

void RepoFiles::saveEnvironment(const VariableEnvironment& environment)
{
    readOnDemand();
    const auto path = m_paths.find(environment.id);
    if (path == m_paths.end()) {
        // The repository keeps a globals file that isn't on this branch or can't be read: the
        // globals have nowhere to go, and the edit stays in hand until the file is back.
        if (environment.scope == "globals" && globalsPath())
            throw KelvorPlatform::MessageError(
                KelvorPlatform::tr("The repository’s globals file isn’t on this branch, or can’t be read, so the globals weren’t saved."));
        // Globals never get a new file here, and an environment whose file exists but isn't loaded
        // must not get a second one.
        if (environment.scope == "globals" || hasFile(environment.id))
            return;
        createEnvironmentFile(environment, newFilePath(environment.name, BrokenFile::Kind::environment));
        return;
    }
    const std::string file = path->second;
    const auto known = m_known.find(file);
    if (known == m_known.end() || !known->second.environment)
        return;
    const VariableEnvironment base = *known->second.environment;
    const std::string old = known->second.disk;
    // A secret typed in the application is blanked unless the file already holds that value, so it
    // reaches neither the file nor the remembered base.
    const VariableEnvironment saved = keepingSecretValues(environment, base);
    std::string data;
    // If fileData() gives no result the old bytes stand, and the comparison below then finds
    // nothing to write.
    if (isYAMLFilePath(file))
        data = EnvironmentV3::fileData(saved, old, CollectionV3::displayName(file)).value_or(old);
    else
        data = CollectionFile::writeEnvironment(saved, old, base);
    if (data != old) {
        // As with collections, a file that changed or vanished since it was read is not
        // overwritten, and m_known stays as it was.
        const auto current = contents(file);
        if (!current || *current != old)
            throw ChangedOnDisk(file);
        writeFile(data, file);
    }
    Known entry;
    entry.disk = std::move(data);
    entry.environment = saved;
    m_known[file] = std::move(entry);
}

void RepoFiles::createEnvironmentFile(const VariableEnvironment& environment, const std::string& path)
{
    readOnDemand();
    if (contents(path))
        throw ChangedOnDisk(path);
    // The stripped version is both written and remembered, so later comparisons start from what
    // the file holds, not from what the application has in hand.
    const VariableEnvironment stripped = WorkspaceFiles::strippingSecrets(environment);
    const std::string data = isYAMLFilePath(path) ? EnvironmentV3::newFileData(stripped) : CollectionFile::newEnvironmentFile(stripped);
    makeKeepingFileID(path, environment.id, [&] { createFile(data, path); });
    if (std::find(m_chosen.begin(), m_chosen.end(), path) == m_chosen.end())
        m_chosen.push_back(path);
    Known known;
    known.disk = data;
    known.environment = stripped;
    m_known[path] = std::move(known);
    m_paths[environment.id] = path;
}

// Drops the loaded state of an id and takes its path off the chosen list; the file on disk isn't
// touched. Its entry in m_fileIDs may remain, but hasFile() no longer counts it once the path
// isn't chosen. An unknown id changes nothing.
void RepoFiles::forget(std::string_view id)
{
    const auto path = m_paths.find(std::string(id));
    if (path == m_paths.end())
        return;
    // Copied first, because erasing the entry from m_paths destroys the string the iterator points
    // to.
    const std::string file = path->second;
    m_known.erase(file);
    m_paths.erase(path);
    m_v3.erase(std::string(id));
    std::erase(m_chosen, file);
}

// Picks the folder in order of preference: beside a chosen v3 environment, next to the folder tree
// of the first v3 collection, next to the globals file, and otherwise the default environments
// folder at the root.
std::string RepoFiles::newV3EnvironmentPath(std::string_view name) const
{
    constexpr std::string_view collections = "postman/collections";
    constexpr std::string_view globalsTail = "postman/globals/workspace.globals.yaml";
    std::optional<std::string> folder;
    for (const auto& path : m_chosen) {
        if (path.ends_with(EnvironmentV3::fileSuffix)) {
            folder = parentOf(path);
            break;
        }
    }
    if (!folder) {
        const auto v3Folder = std::find_if(m_chosen.begin(), m_chosen.end(), [](const std::string& path) { return isFolderPath(path); });
        if (v3Folder != m_chosen.end()) {
            const std::string parent = parentOf(*v3Folder);
            // Cuts the fixed tail off and keeps what precedes it: "apps/postman/collections"
            // leaves "apps/", and an exact match leaves nothing. The slash in the test stops a
            // folder such as "mypostman/collections" from matching.
            if (parent == collections || parent.ends_with("/" + std::string(collections)))
                folder = parent.substr(0, parent.size() - collections.size()) + std::string(CollectionV3::environmentsFolder);
        }
    }
    if (!folder) {
        if (const auto globals = globalsPath())
            folder = globals->substr(0, globals->size() - globalsTail.size()) + std::string(CollectionV3::environmentsFolder);
    }
    const std::string parent = folder.value_or(std::string(CollectionV3::environmentsFolder));
    const std::string base = CollectionV3::safeName(name);
    std::string candidate = base;
    // The plain name is tried first, then numbers from 1 with a hyphen: dev, dev-1, dev-2. This
    // differs from newFilePath(), which goes on with a space and 2.
    for (int number = 1; isTaken(joinedPath(parent, candidate + std::string(EnvironmentV3::fileSuffix))); ++number)
        candidate = base + "-" + std::to_string(number);
    return joinedPath(parent, candidate + std::string(EnvironmentV3::fileSuffix));
}

} // namespace TrevixKit
