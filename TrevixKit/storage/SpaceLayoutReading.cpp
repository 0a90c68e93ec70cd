// The reader of the personal layout: collections as folder trees of small JSON files and
// one JSON file per environment.
#include <TrevixKit/storage/SpaceLayout.h>

#include <platform/ParallelFor.h>
#include <platform/Text.h>

#include <algorithm>
#include <exception>

namespace TrevixKit::SpaceLayout {

namespace {

// Has no slash at the end because it is also the key of the root folder in m_index.
constexpr std::string_view collectionsFolder = "collections";
constexpr std::string_view environmentsPrefix = "environments/";

// A path without a slash has the empty text as its parent, which is what ends the climb in
// indexCollections.
std::string parentOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash));
}

// Drops the last five characters without looking at them, so callers must pass a name that ends in
// ".json".
std::string withoutJSONExtension(const std::string& name)
{
    return name.size() >= 5 ? name.substr(0, name.size() - 5) : std::string();
}

// The folders compared here share a parent, so only their last components can differ.
bool fileBrowserLessByLastComponent(const std::string& a, const std::string& b)
{
    return KelvorPlatform::fileBrowserLess(lastComponent(a), lastComponent(b));
}

// Items with an order number first, by number; then by name as a file manager shows it;
// then by id.
bool itemLess(const Item& a, const Item& b)
{
    if (a.seq.has_value() != b.seq.has_value())
        return a.seq.has_value();
    if (a.seq && *a.seq != *b.seq)
        return *a.seq < *b.seq;
    if (KelvorPlatform::fileBrowserLess(a.name, b.name))
        return true;
    // Asking both ways round shows whether the names rank the same; only then does the id decide.
    // Ids are unique within a reading, so no two items tie.
    if (KelvorPlatform::fileBrowserLess(b.name, a.name))
        return false;
    return a.id < b.id;
}

// Carries out one reading of a file map and is spent after read(), which moves the result out. The
// folder index has to be built before a collection is read. One set of used ids runs through
// collections, items and environments, so an id is given out once in the whole result. The file
// map is held by reference and must outlive the reader.
class Reader {
public:
    Reader(const FileMap& files, Rendering rendering) : m_files(files), m_rendering(rendering) {}

    ReadResult read()
    {
        indexCollections();
        // The reference stays valid through the loop because reading a collection only looks
        // folders up in the index and adds none. Without collections this enters an empty root,
        // and the loop does nothing.
        auto& collectionFolders = m_index[std::string(collectionsFolder)].folders;
        // Ids are claimed in reading order, so this sort settles which of two folders with the
        // same id keeps it.
        std::sort(collectionFolders.begin(), collectionFolders.end(), fileBrowserLessByLastComponent);
        for (const std::string& folder : collectionFolders)
            readCollection(folder);
        readEnvironments();
        auto byName = [](const auto& a, const auto& b) { return KelvorPlatform::fileBrowserLess(a.name, b.name); };
        // Sorts again because the name inside a settings file may differ from the folder's. Equal
        // names stay in folder order.
        std::stable_sort(m_result.collections.begin(), m_result.collections.end(), byName);
        std::stable_sort(m_result.environments.begin(), m_result.environments.end(), byName);
        // A plain return would copy a member, so the move is spelled out.
        return std::move(m_result);
    }

private:
    // The direct contents of one folder, as full paths.
    struct Folder {
        std::vector<std::string> folders;
        std::vector<std::string> files;
    };

    // Builds the folder tree from file paths alone, so a folder is known only when a file lies
    // somewhere beneath it. "collections/A/B/r.json" is listed under "collections/A/B", which is
    // listed under "collections/A", and that under "collections".
    void indexCollections()
    {
        const std::string prefix = std::string(collectionsFolder) + "/";
        // The map is sorted, so paths with the prefix lie side by side and the first other path
        // ends the loop.
        for (auto entry = m_files.lower_bound(prefix); entry != m_files.end() && entry->first.starts_with(prefix); ++entry) {
            std::string parent = parentOf(entry->first);
            // Has to come before `parent` is moved from below.
            m_index[parent].files.push_back(entry->first);
            // Each ancestor is entered in its own parent once, up to "collections" itself.
            std::string child = std::move(parent);
            while (!child.empty()) {
                // A folder met before already has its ancestors entered, so the climb can stop.
                if (!m_known.insert(child).second)
                    break;
                std::string up = parentOf(child);
                m_index[up].folders.push_back(child);
                child = std::move(up);
            }
        }
    }

    // Null means the file is absent. For settings that is no failure: the folder then supplies the
    // name and its path the id.
    const std::string* bytes(const std::string& path) const
    {
        const auto found = m_files.find(path);
        return found == m_files.end() ? nullptr : &found->second;
    }

    void addBroken(std::string path, std::string name, BrokenFile::Kind kind, std::optional<std::string> collectionID,
                   std::optional<std::string> parentID, const std::string& data)
    {
        BrokenFile broken;
        broken.path = std::move(path);
        broken.name = std::move(name);
        broken.kind = kind;
        broken.collectionID = std::move(collectionID);
        broken.parentID = std::move(parentID);
        // The bytes are only searched for markers; the row does not keep them.
        broken.hasConflictMarkers = hasConflictMarkers(data);
        m_result.broken.push_back(std::move(broken));
    }

    // A folder whose settings cannot be read is left alone with everything in it.
    void leaveFolderAlone(const std::string& folder)
    {
        m_result.untouchable.insert(folder);
        // The slash keeps siblings out: "collections/A" must not cover "collections/AB/x.json".
        const std::string prefix = folder + "/";
        for (auto entry = m_files.lower_bound(prefix); entry != m_files.end() && entry->first.starts_with(prefix); ++entry)
            m_result.untouchable.insert(entry->first);
    }

    void readCollection(const std::string& folder)
    {
        const std::string settingsPath = folder + "/_collection.json";
        Collection collection;
        if (const std::string* data = bytes(settingsPath)) {
            try {
                collection = CollectionSettings::decode(JSONValue::parse(*data), CodingOptions::spaceFile()).collection;
            } catch (const KelvorPlatform::Error&) {
                addBroken(folder, lastComponent(folder), BrokenFile::Kind::collection, std::nullopt, std::nullopt, *data);
                leaveFolderAlone(folder);
                // Returning before uniqueID means that neither this collection nor anything in it
                // claims an id.
                return;
            }
        }
        // The settings path is the key even when no such file exists, so a bare folder still gets
        // an id that follows from its place.
        collection.id = uniqueID(collection.id, settingsPath, m_used);
        if (collection.name.empty())
            collection.name = lastComponent(folder);
        // The last argument is the parent recorded for broken files; at the top level that is the
        // collection itself.
        collection.items = readFolder(folder, collection.id, collection.id);
        // Gathered before fillSeq, since afterwards nothing tells these items apart. The pointers
        // lead into the tree, so fillSeq may set numbers but must not move items, and it has to
        // number each one because seq is read unchecked below.
        std::vector<const Item*> unnumbered;
        walk(collection.items, [&](const Item& item) {
            if (!item.seq)
                unnumbered.push_back(&item);
        });
        collection.fillSeq();
        for (const Item* item : unnumbered)
            m_result.unnumbered.insert_or_assign(item->id, *item->seq);
        // Must be set before the rendering, which skips a unit whose id has no path.
        m_result.paths[collection.id] = folder;

        if (m_rendering == Rendering::all) {
            try {
                // Works from the completed collection, with its derived ids, names and numbers, so
                // the bytes may differ from those in the files.
                renderCollection(collection, m_result.paths, m_result.rendered);
            } catch (const KelvorPlatform::Error&) {
                // Without its rendering every file of the collection counts as changed at the next save.
            }
        }
        m_result.collections.push_back(std::move(collection));
    }

    // Every item of the tree, each before its children.
    template<typename Visit>
    static void walk(const std::vector<Item>& items, const Visit& visit)
    {
        for (const Item& item : items) {
            visit(item);
            if (item.children)
                walk(*item.children, visit);
        }
    }

    // Reads the subfolders depth first, then the folder's own files, and sorts both together at
    // the end. Ids are claimed along the way, so for a repeated id an item in a subfolder wins
    // over a file beside that subfolder.
    std::vector<Item> readFolder(const std::string& folder, const std::string& collectionID, const std::string& parentID)
    {
        std::vector<Item> items;
        auto found = m_index.find(folder);
        if (found == m_index.end())
            return items;
        std::vector<std::string> folders = found->second.folders;
        const std::vector<std::string> files = found->second.files;
        // Size the list once: items are large.
        items.reserve(folders.size() + files.size());
        std::sort(folders.begin(), folders.end(), fileBrowserLessByLastComponent);

        for (const std::string& subfolder : folders) {
            const std::string settingsPath = subfolder + "/_folder.json";
            Item item;
            if (const std::string* data = bytes(settingsPath)) {
                try {
                    item = Item::decode(JSONValue::parse(*data), CodingOptions::spaceFile());
                } catch (const KelvorPlatform::Error&) {
                    addBroken(subfolder, lastComponent(subfolder), BrokenFile::Kind::folder, collectionID, parentID, *data);
                    leaveFolderAlone(subfolder);
                    continue;
                }
                // A folder is never a request.
                item.request.reset();
                item.connection.reset();
            }
            item.id = uniqueID(item.id, settingsPath, m_used);
            if (item.name.empty())
                item.name = lastComponent(subfolder);
            // The folder's id has to be settled by now, because broken files beneath it record it
            // as their parent. Children written in the settings file are replaced by what lies on
            // disk.
            item.children = readFolder(subfolder, collectionID, item.id);
            m_result.paths[item.id] = subfolder;
            items.push_back(std::move(item));
        }

        // Lines up with `files` index by index.
        std::vector<Decoded> decoded = decodedRequests(files);
        for (std::size_t index = 0; index < files.size(); ++index) {
            const std::string& path = files[index];
            // Settings files and files without the ".json" ending are passed over without a broken
            // row.
            if (!decoded[index].isRequest)
                continue;
            const std::string name = lastComponent(path);
            const std::string& data = m_files.at(path);
            Item item;
            try {
                // Thrown again so that the catch below can sort it: a platform error becomes a
                // broken row, while another exception, such as std::bad_alloc, goes on to the
                // caller.
                if (decoded[index].failure)
                    std::rethrow_exception(decoded[index].failure);
                item = std::move(*decoded[index].item);
            } catch (const KelvorPlatform::Error&) {
                addBroken(path, withoutJSONExtension(name), BrokenFile::Kind::request, collectionID, parentID, data);
                m_result.untouchable.insert(path);
                continue;
            }
            // Nesting comes from folders on disk, so children written in a request file are
            // dropped.
            item.children.reset();
            item.id = uniqueID(item.id, path, m_used);
            if (item.name.empty())
                item.name = withoutJSONExtension(name);
            m_result.paths[item.id] = path;
            items.push_back(std::move(item));
        }
        return sortedItems(std::move(items));
    }

    // For a request file either the item or the failure is set; for other files neither is.
    struct Decoded {
        bool isRequest = false;
        std::optional<Item> item;
        std::exception_ptr failure;   // what decoding threw, thrown again in reading order
    };

    // The request files of a folder, decoded on a few threads: the reading itself stays in
    // order, so ids, broken rows and failures come out as a one-by-one reading gives them.
    std::vector<Decoded> decodedRequests(const std::vector<std::string>& files) const
    {
        // The slots exist before the work starts and each index writes only its own, so no lock is
        // needed. Claiming ids is left to the caller because m_used is shared.
        std::vector<Decoded> decoded(files.size());
        KelvorPlatform::forEachIndex(files.size(), [&](std::size_t index) {
            const std::string name = lastComponent(files[index]);
            if (name == "_folder.json" || name == "_collection.json" || !name.ends_with(".json"))
                return;
            Decoded& result = decoded[index];
            result.isRequest = true;
            try {
                result.item = requestItem(m_files.at(files[index]));
            } catch (...) {
                // Kept in the slot so that a file that fails does not stop the others from being
                // decoded.
                result.failure = std::current_exception();
            }
        }, 8);
        return decoded;
    }

    // Items are large: sorted by index, each moves once into place.
    static std::vector<Item> sortedItems(std::vector<Item> items)
    {
        // Holds, for each new place, the old index of the item that goes there: order numbers 3,
        // 1, 2 give 1, 2, 0.
        std::vector<std::size_t> order(items.size());
        for (std::size_t index = 0; index < order.size(); ++index)
            order[index] = index;
        // The comparison looks into `items`, so nothing may be moved out until the sort is done.
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return itemLess(items[a], items[b]); });
        std::vector<Item> sorted;
        sorted.reserve(items.size());
        for (const std::size_t index : order)
            sorted.push_back(std::move(items[index]));
        return sorted;
    }

    // Runs after the collections, so an environment that repeats the id of a collection or item is
    // the one that gets another.
    void readEnvironments()
    {
        const std::string prefix(environmentsPrefix);
        for (auto entry = m_files.lower_bound(prefix); entry != m_files.end() && entry->first.starts_with(prefix); ++entry) {
            const std::string& path = entry->first;
            // The search for a slash starts behind the prefix, so "environments/a.json" is read
            // and "environments/old/a.json" is not.
            if (!path.ends_with(".json") || path.find('/', prefix.size()) != std::string::npos)
                continue;
            VariableEnvironment environment;
            try {
                environment = VariableEnvironment::decode(JSONValue::parse(entry->second), CodingOptions::spaceFile());
            } catch (const KelvorPlatform::Error&) {
                addBroken(path, withoutJSONExtension(lastComponent(path)), BrokenFile::Kind::environment, std::nullopt,
                          std::nullopt, entry->second);
                m_result.untouchable.insert(path);
                continue;
            }
            environment.id = uniqueID(environment.id, path, m_used);
            // Replaces whatever scope the file gives.
            environment.scope = "environment";
            m_result.paths[environment.id] = path;
            try {
                // Made under either Rendering value. The right side is evaluated first, so a throw
                // leaves no empty entry for the path, and the environment is still returned.
                m_result.rendered[path] = environment.spaceFileData();
            } catch (const KelvorPlatform::Error&) {
            }
            m_result.environments.push_back(std::move(environment));
        }
    }

    const FileMap& m_files;
    Rendering m_rendering;
    // Keyed by folder path.
    std::unordered_map<std::string, Folder> m_index;
    // Folders already listed under their parent, so that none is listed twice.
    std::unordered_set<std::string> m_known;
    std::unordered_set<std::string> m_used;
    ReadResult m_result;
};

} // namespace

void renderCollection(const Collection& collection, const std::unordered_map<std::string, std::string>& paths,
                      std::unordered_map<std::string, std::string>& rendered)
{
    // The loop keeps the map that units returns alive, so the bytes can be moved out of it.
    for (auto& [id, unit] : units(collection)) {
        const auto found = paths.find(id);
        // A unit without a path is left out and does not stop the rest.
        if (found == paths.end())
            continue;
        const std::string& path = found->second;
        // The path of a collection or folder is a directory, so the bytes belong to the settings
        // file inside it: "collections/A" gives "collections/A/_collection.json". A request's path
        // already names its file.
        switch (unit.kind) {
        case Unit::Kind::collection:
            rendered[path + "/_collection.json"] = std::move(unit.data);
            break;
        case Unit::Kind::folder:
            rendered[path + "/_folder.json"] = std::move(unit.data);
            break;
        case Unit::Kind::request:
            rendered[path] = std::move(unit.data);
            break;
        }
    }
}

ReadResult read(const FileMap& files, Rendering rendering)
{
    return Reader(files, rendering).read();
}

} // namespace TrevixKit::SpaceLayout
