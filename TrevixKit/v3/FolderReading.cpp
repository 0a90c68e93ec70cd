/*
 * Turns a collection folder on disk into a Collection. scanFolder walks the disk and gathers the
 * bytes of the kept files, along with lists of links, leftovers and unreadable entries. read then
 * builds the item tree from those bytes alone, with Reader going down a FolderIndex from the root,
 * and readScan adds a broken entry for everything the scan listed but didn't take. Ids are made
 * from paths, not contents, so editing a file leaves its item's id alone while moving it doesn't.
 * A file that isn't a YAML mapping is reported as broken and the rest is still read.
 */
#include <TrevixKit/v3/CollectionV3.h>

#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/v3/YAMLMapping.h>
#include <platform/OutsideMarks.h>
#include <platform/ByteCount.h>
#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

namespace TrevixKit::CollectionV3 {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view requestSuffix = ".request.yaml";
constexpr std::string_view messageSuffix = ".message.yaml";
constexpr std::string_view definitionName = "definition.yaml";
// Entries with this prefix are listed apart by scanFolder and their bytes never reach the files
// map.
constexpr std::string_view leftoverPrefix = ".kelvortrevix-";
bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// substr cuts at the end of the text, so a text shorter than the prefix just compares unequal.
bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool isKeptFileName(std::string_view name)
{
    return name == definitionName || endsWith(name, requestSuffix) || endsWith(name, messageSuffix);
}

std::string joined(std::string_view collectionPath, std::string_view relative)
{
    if (collectionPath.empty())
        return std::string(relative);
    return std::string(collectionPath) + "/" + std::string(relative);
}

// The NUL, which no path can hold, keeps the two parts from running together: collection "a" with
// folder "b/c" and collection "a/b" with folder "c" give different keys. The closing "/" keeps a
// folder's key apart from a request key for the same path.
std::string folderID(std::string_view collectionPath, std::string_view folder)
{
    std::string key = "v3:" + std::string(collectionPath);
    key.push_back('\0');
    key += std::string(folder) + "/";
    return SpaceLayout::stableID(key);
}

std::string requestID(std::string_view collectionPath, std::string_view path)
{
    std::string key = "v3:" + std::string(collectionPath);
    key.push_back('\0');
    key += path;
    return SpaceLayout::stableID(key);
}

std::string collectionID(std::string_view collectionPath)
{
    return SpaceLayout::stableID("file:" + std::string(collectionPath));
}

struct Sibling {
    Item item;
    double order;
};

// Lower order first, then by name. Siblings without an order all carry infinity, so they come
// last, by name among themselves. A NaN here would break the ordering that the sort relies on;
// orderOf keeps it out.
void sortSiblings(std::vector<Sibling>& siblings)
{
    std::stable_sort(siblings.begin(), siblings.end(), [](const Sibling& a, const Sibling& b) {
        if (a.order != b.order)
            return a.order < b.order;
        return KelvorPlatform::fileBrowserLess(a.item.name, b.item.name);
    });
}

double orderOf(const YAML& yaml)
{
    const auto order = yaml["order"].doubleValue();
    if (!order || std::isnan(*order))
        return std::numeric_limits<double>::infinity();
    return *order;
}

class Reader {
public:
    Reader(const FolderFiles& files, std::string_view path)
        : m_files(files), m_path(path), m_index(FolderIndex::of(files)), m_collectionID(collectionID(path))
    {
    }

    Read run()
    {
        Read result;
        Collection& collection = result.collection;
        collection.id = m_collectionID;
        collection.name = SpaceLayout::lastComponent(m_path);
        // Without a readable definition, or without a name in it, the collection keeps the last
        // component of its path as its name.
        if (const auto definition = lookUpDefinition("")) {
            const auto read = YAMLMapping::definition(*definition);
            if (read.name)
                collection.name = *read.name;
            collection.description = read.description;
            collection.auth = read.auth;
            collection.events = read.events;
            collection.variables = read.variables;
        }
        collection.items = items("", m_collectionID);
        // Moved out only after items() has filled both members, so a Reader is good for a single
        // run.
        result.broken = std::move(m_broken);
        result.paths = std::move(m_paths);
        return result;
    }

private:
    void addBroken(std::string_view relative, std::string name, BrokenFile::Kind kind, std::optional<std::string> parentID,
                   std::string_view bytes)
    {
        BrokenFile broken;
        broken.path = joined(m_path, relative);
        broken.name = std::move(name);
        broken.kind = kind;
        // The collection's own broken definition isn't inside any other item, so it carries no
        // collection id.
        if (kind != BrokenFile::Kind::collection)
            broken.collectionID = m_collectionID;
        broken.parentID = std::move(parentID);
        broken.hasConflictMarkers = SpaceLayout::hasConflictMarkers(bytes);
        m_broken.push_back(std::move(broken));
    }

    // None means either no file or a broken one; only the second is recorded. The callers go on
    // without a definition in both cases, so a folder with a broken definition still shows its
    // children under the folder's own name.
    std::optional<YAML> lookUpDefinition(std::string_view folder)
    {
        const std::string path = definitionPath(folder);
        const auto found = m_files.find(path);
        if (found == m_files.end())
            return std::nullopt;
        auto parsed = YAML::parse(found->second);
        if (parsed && parsed.yaml->isMapping())
            return std::move(*parsed.yaml);
        addBroken(path, std::string(definitionName), folder.empty() ? BrokenFile::Kind::collection : BrokenFile::Kind::folder,
                  std::nullopt, found->second);
        return std::nullopt;
    }

    // Builds one level and calls itself for each subfolder; the empty string is the collection
    // root. Requests are collected before folders, which decides their place only when both order
    // and name compare equal, as the sort is stable.
    std::vector<Item> items(const std::string& folder, const std::string& parentID)
    {
        const std::string prefix = folder.empty() ? std::string() : folder + "/";
        std::vector<Sibling> siblings;
        const auto* entry = m_index.entry(folder);
        if (!entry)
            return {};
        for (const auto& name : entry->files) {
            if (endsWith(name, requestSuffix)) {
                if (auto sibling = request(prefix + name, parentID))
                    siblings.push_back(std::move(*sibling));
            }
        }
        for (const auto& name : entry->folders) {
            // Folders such as ".resources" hold definitions and messages, not items. Their files
            // are reached by exact path, through lookUpDefinition and savedMessages.
            if (startsWith(name, "."))
                continue;
            const std::string sub = prefix + name;
            const auto definition = lookUpDefinition(sub);
            std::optional<YAMLMapping::Definition> read;
            if (definition)
                read = YAMLMapping::definition(*definition);
            Item item = Item::folder(read && read->name ? *read->name : name);
            // Has to be set before the children are read, since they are given it as their parent
            // id.
            item.id = folderID(m_path, sub);
            m_paths[item.id] = sub;
            if (read) {
                item.description = read->description;
                item.auth = read->auth;
                item.events = read->events;
                item.variables = read->variables;
            }
            item.children = items(sub, item.id);
            const double order = definition ? orderOf(*definition) : std::numeric_limits<double>::infinity();
            siblings.push_back({std::move(item), order});
        }
        sortSiblings(siblings);
        std::vector<Item> result;
        result.reserve(siblings.size());
        for (auto& sibling : siblings)
            result.push_back(std::move(sibling.item));
        return result;
    }

    // None when the file is broken, which is recorded under the parent's id so that it can be
    // shown where the request would be.
    std::optional<Sibling> request(const std::string& path, const std::string& parentID)
    {
        const auto found = m_files.find(path);
        if (found == m_files.end())
            return std::nullopt;
        const std::string fileName = SpaceLayout::lastComponent(path);
        // The caller passes only paths ending in the suffix, so the subtraction can't wrap around.
        const std::string name = fileName.substr(0, fileName.size() - requestSuffix.size());
        auto parsed = YAML::parse(found->second);
        if (!parsed || !parsed.yaml->isMapping()) {
            addBroken(path, name, BrokenFile::Kind::request, parentID, found->second);
            return std::nullopt;
        }
        const YAML& yaml = *parsed.yaml;
        const auto slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
        // Where messages lie when the file names no place: for "chat/Echo.request.yaml" the folder
        // is "chat" and this is ".resources/Echo.resources/messages", relative to "chat".
        const std::string defaultFolder = ".resources/" + name + ".resources/messages";
        Item item = requestItem(yaml, name, [&] {
            return YAMLMapping::savedMessages(yaml["messages"], folder, defaultFolder, m_files, m_index);
        });
        item.id = requestID(m_path, path);
        m_paths[item.id] = path;
        return Sibling {std::move(item), orderOf(yaml)};
    }

    // Held by reference: the map has to outlive the Reader.
    const FolderFiles& m_files;
    std::string m_path;
    FolderIndex m_index;
    std::string m_collectionID;
    std::vector<BrokenFile> m_broken;
    std::map<std::string, std::string> m_paths;
};

// The id of the item folder nearest to a relative path: its enclosing folders up to the first
// one whose name begins with ".", or the collection.
std::string nearestFolderID(std::string_view collectionPath, std::string_view relative)
{
    // For "a/b/.resources/definition.yaml" the walk takes "a", then "a/b", and stops at
    // ".resources", giving the id of "a/b". The last component is never looked at, so a path
    // without a slash gives the collection.
    std::string folder;
    std::size_t start = 0;
    while (true) {
        const auto slash = relative.find('/', start);
        if (slash == std::string_view::npos)
            break;
        const auto piece = relative.substr(start, slash - start);
        if (piece.empty() || piece.front() == '.')
            break;
        folder = std::string(relative.substr(0, slash));
        start = slash + 1;
    }
    return folder.empty() ? collectionID(collectionPath) : folderID(collectionPath, folder);
}

} // namespace

// Made from file paths alone, so a folder with no kept file anywhere below it doesn't appear.
FolderIndex FolderIndex::of(const FolderFiles& files)
{
    FolderIndex index;
    for (const auto& [path, bytes] : files) {
        std::vector<std::string> pieces;
        std::size_t start = 0;
        while (true) {
            const auto slash = path.find('/', start);
            if (slash == std::string::npos) {
                pieces.push_back(path.substr(start));
                break;
            }
            pieces.push_back(path.substr(start, slash - start));
            start = slash + 1;
        }
        auto join = [&](std::size_t count) {
            std::string result;
            for (std::size_t i = 0; i < count; ++i) {
                if (i > 0)
                    result.push_back('/');
                result += pieces[i];
            }
            return result;
        };
        // For "a/b/c.yaml" this puts "c.yaml" in the files of "a/b"; the loop below then puts "b"
        // in the folders of "a" and "a" in the folders of the root, "". Folders that hold only
        // other folders get their entry this way.
        index.folders[join(pieces.size() - 1)].files.push_back(pieces.back());
        for (std::size_t count = pieces.size() - 1; count > 0; --count)
            index.folders[join(count - 1)].folders.insert(pieces[count - 1]);
    }
    return index;
}

// Null for a folder the index doesn't know. The pointer is into the index and lasts no longer than
// it.
const FolderIndex::Entry* FolderIndex::entry(std::string_view folder) const
{
    const auto found = folders.find(std::string(folder));
    return found == folders.end() ? nullptr : &found->second;
}

std::string FolderTooLarge::description() const
{
    return KelvorPlatform::tr("The collection folder \u201c%1\u201d is too large to read: its collection files add up to more than %2.",
                              {KelvorPlatform::markedName(m_folder.string()), KelvorPlatform::formatByteCount(static_cast<std::int64_t>(m_limit))});
}

FolderScan scanFolder(const fs::path& given, const FolderLimits& limits)
{
    using KelvorPlatform::FileError;
    using KelvorPlatform::FolderTree;
    FolderScan scan;
    fs::path folder = given.lexically_normal();
    if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path())
        folder = folder.parent_path();   // "a/b/" names the folder "a/b"

    std::optional<FolderTree> tree;
    try {
        tree.emplace(folder);
    } catch (const FileError& error) {
        // A folder that doesn't exist, or a path that isn't one, reads as an empty scan; other
        // errors go to the caller.
        if (error.kind() == FileError::Kind::notFound || error.kind() == FileError::Kind::notFolder)
            return scan;
        throw;
    }
    std::size_t total = 0;
    const auto visit = [&](const FolderTree::Entry& entry) {
        const std::string& name = entry.name;
        const std::string& relative = entry.relative;
        if (entry.type == FolderTree::Entry::Type::link) {
            // Never followed: a link could lead out of the collection folder.
            std::error_code targetError;
            // Only links that would have mattered are reported: those with a kept file's name, and
            // those to a directory that isn't hidden. With the error_code form a dangling link
            // counts as no directory instead of throwing.
            if (isKeptFileName(name) || (!startsWith(name, ".") && fs::is_directory(folder / relative, targetError)))
                scan.links.push_back(relative);
            return false;
        }
        // Tested before the kept names, so a leftover ending in ".request.yaml" isn't taken for a
        // request.
        if (startsWith(name, leftoverPrefix)) {
            if (entry.type == FolderTree::Entry::Type::folder)
                scan.leftoverFolders.push_back(relative);
            else
                scan.leftovers.push_back(relative);
            return false;
        }
        if (entry.type == FolderTree::Entry::Type::folder) {
            const auto slash = relative.rfind('/');
            const std::string parent = slash == std::string::npos ? std::string() : SpaceLayout::lastComponent(relative.substr(0, slash));
            // Leaves out "Echo.resources/examples" but not an "examples" folder elsewhere, which
            // may well be an item folder.
            return !((name == "examples" && endsWith(parent, ".resources")) || name == ".git");
        }
        if (!isKeptFileName(name))
            return false;
        try {
            std::string bytes = tree->readFile(relative, limits.fileBytes);
            // Counts only kept files. A sum equal to the limit still passes; the check comes after
            // the read, so memory can exceed the limit by one file, itself bounded by fileBytes.
            total += bytes.size();
            if (total > limits.folderBytes)
                throw FolderTooLarge(folder, limits.folderBytes);
            scan.files[relative] = std::move(bytes);
        } catch (const FileError& error) {
            // One unreadable file doesn't end the scan; readScan turns it into a broken entry,
            // readFolder into an exception.
            scan.unreadable.push_back({relative, false, error});
        }
        return false;
    };
    const auto failed = [&](const std::string& relative, const FileError& error) {
        // The empty path is the scanned folder itself: with that unreadable there is no result to
        // give, whereas a subfolder is noted and skipped.
        if (relative.empty())
            throw error;
        scan.unreadable.push_back({relative, true, error});
    };
    tree->walk(visit, failed);
    return scan;
}

// Judges by the path alone, without touching the disk, by the rules scanFolder and Reader::items
// apply: "a/x.request.yaml" reads as an item, "a/.resources/x.request.yaml" doesn't.
bool readsAsItem(std::string_view path, bool isFolder)
{
    if (path.empty())
        return false;
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // For a folder its own name is checked too, for a file only the folders around it.
    for (std::string_view rest = isFolder ? path : path.substr(0, slash == std::string_view::npos ? 0 : slash); !rest.empty();) {
        const auto end = rest.find('/');
        if (startsWith(rest.substr(0, end), "."))
            return false;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return isFolder ? !last.empty() : endsWith(last, requestSuffix) && !startsWith(last, leftoverPrefix);
}

// The strict form of the scan: any unreadable entry fails the whole read. Links and leftovers are
// passed over silently.
FolderFiles readFolder(const fs::path& folder, const FolderLimits& limits)
{
    FolderScan scan = scanFolder(folder, limits);
    if (!scan.unreadable.empty())
        throw scan.unreadable.front().error;
    return std::move(scan.files);
}

Read read(const FolderFiles& files, std::string_view path)
{
    return Reader(files, path).run();
}

Read readScan(const FolderScan& scan, std::string_view path)
{
    using KelvorPlatform::tr;
    Read result = read(scan.files, path);
    auto add = [&](const std::string& relative, BrokenFile::Kind kind, std::string problem) {
        BrokenFile broken;
        broken.path = joined(path, relative);
        std::string name = SpaceLayout::lastComponent(relative);
        if (endsWith(name, requestSuffix))
            name.resize(name.size() - requestSuffix.size());
        broken.name = std::move(name);
        broken.kind = kind;
        // The parent is found from the path, as an entry that wasn't read has no item to ask.
        if (kind != BrokenFile::Kind::collection) {
            broken.collectionID = collectionID(path);
            broken.parentID = nearestFolderID(path, relative);
        }
        broken.problem = std::move(problem);
        result.broken.push_back(std::move(broken));
    };
    const auto kindOf = [](const std::string& relative) {
        // The order of the tests matters: the root definition is told apart by its full path
        // before any other definition falls through to folder, as does a linked folder. A message
        // file counts as a request.
        return relative == ".resources/definition.yaml"                                    ? BrokenFile::Kind::collection
             : endsWith(relative, requestSuffix) || endsWith(relative, messageSuffix) ? BrokenFile::Kind::request
                                                                                        : BrokenFile::Kind::folder;
    };
    for (const auto& link : scan.links)
        add(link, kindOf(link), tr("Is a symbolic link, which isn\u2019t read. Put the file or folder itself here instead."));
    for (const auto& unreadable : scan.unreadable)
        add(unreadable.relative, unreadable.isFolder ? BrokenFile::Kind::folder : kindOf(unreadable.relative),
            unreadable.error.description());
    const std::string leftoverHint = BrokenFile::leftoverHint();
    for (const auto& leftover : scan.leftovers)
        add(leftover, BrokenFile::Kind::request, leftoverHint);
    for (const auto& leftover : scan.leftoverFolders)
        add(leftover, BrokenFile::Kind::folder, leftoverHint);
    return result;
}

// A request directly under the root or in a folder is enough, even with no definition; one inside
// the root's ".resources" doesn't count.
bool isCollectionFolder(const FolderFiles& files)
{
    for (const auto& [path, bytes] : files) {
        if (path == ".resources/definition.yaml")
            return true;
        if (endsWith(path, requestSuffix) && !startsWith(path, ".resources/"))
            return true;
    }
    return false;
}

// Reads just the root definition instead of scanning the folder. The folder's own name stands in
// when that file can't be read, doesn't parse or has no text as "name".
std::string collectionName(const fs::path& folder)
{
    std::string last = SpaceLayout::lastComponent(folder.generic_string());
    std::string bytes;
    try {
        // A linked definition could lead out of the folder: it names nothing.
        bytes = KelvorPlatform::FolderTree(folder).readFile(definitionPath(""), FolderLimits().fileBytes);
    } catch (const KelvorPlatform::FileError&) {
        return last;
    }
    const auto parsed = YAML::parse(bytes);
    if (!parsed)
        return last;
    return (*parsed.yaml)["name"].string().value_or(last);
}

bool isGlobalsPath(std::string_view path)
{
    constexpr std::string_view globals = "postman/globals/workspace.globals.yaml";
    // The added "/" demands a whole component, so "mypostman/globals/workspace.globals.yaml"
    // doesn't match.
    return path == globals || endsWith(path, "/" + std::string(globals));
}

std::string displayName(std::string_view path)
{
    if (isGlobalsPath(path))
        return KelvorPlatform::tr("Globals");
    std::string last = SpaceLayout::lastComponent(path);
    constexpr std::string_view suffix = ".environment.yaml";
    if (endsWith(last, suffix))
        last.resize(last.size() - suffix.size());
    return last;
}

std::string fileDisplayName(std::string_view path)
{
    // Used only to test the extension, so "Notes.JSON" is shown as "Notes" with its own capitals.
    // Other extensions stay: "readme.txt" is shown whole.
    const std::string lower = KelvorPlatform::lowercased(path);
    std::string last = SpaceLayout::lastComponent(path);
    if (!endsWith(lower, ".json") && !endsWith(lower, ".yaml") && !endsWith(lower, ".yml"))
        return last;
    // Has to come before the cut at the last dot, which would leave "Dev.environment" of
    // "Dev.environment.yaml".
    if (isGlobalsPath(path) || endsWith(last, ".environment.yaml"))
        return displayName(path);
    const auto dot = last.rfind('.');
    if (dot != std::string::npos)
        last.resize(dot);
    return last;
}

} // namespace TrevixKit::CollectionV3
