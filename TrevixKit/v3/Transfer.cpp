/*
 * Exports collections to new folders or single files, and imports collection folders into the app
 * or a repository. New folders are built under a hidden staging name beside their destination and
 * renamed into place, so a half-built folder never carries the final name. While staging exists
 * its path can stand in a list on disk, from which removeUnfinishedExports() clears what a killed
 * run left. Imports go through collectionFiles(), which refuses folders that aren't a collection
 * or lie inside one. Problems a user can solve are raised as TransferError, whose description()
 * gives the text to show.
 */
#include <TrevixKit/v3/Transfer.h>

#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/v3/MessagesWriter.h>
#include <TrevixKit/v3/OnThisMac.h>
#include <TrevixKit/v3/SavePlan.h>
#include <TrevixKit/v3/Writing.h>
#include <platform/OutsideMarks.h>
#include <platform/AppPaths.h>
#include <platform/FileOperations.h>
#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/Translate.h>
#include <platform/UUID.h>

#include <algorithm>
#include <cerrno>
#include <functional>

namespace TrevixKit::CollectionV3 {

namespace fs = std::filesystem;
using KelvorPlatform::FileError;
using KelvorPlatform::FileOperations;

namespace {

constexpr std::string_view definitionFile = ".resources/definition.yaml";

// The path absolute and plain, without a trailing "/".
fs::path standardized(const fs::path& folder)
{
    // lexically_normal() keeps a trailing slash, with which filename() would be empty and
    // parent_path() would be the folder itself. Links are not resolved here; canonicalPath() does
    // that.
    fs::path path = fs::absolute(folder).lexically_normal();
    std::string text = path.string();
    // The size check keeps the root "/" from becoming an empty path.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return fs::path(text);
}

// Works for "." too, because the path is made absolute first: the result is then the name of the
// working folder.
std::string lastComponent(const fs::path& folder)
{
    return standardized(folder).filename().string();
}

// A folder name a teammate's computer accepts, never starting with ".".
std::string safeFolderName(std::string_view name)
{
    std::string safe = safeName(name);
    if (safe.starts_with("."))
        safe[0] = '-';
    return safe;
}

// Whether the parent holds an entry of that name, ignoring case and composition (the disk is
// case-sensitive; a teammate's may not be).
bool existsIn(const fs::path& parent, const std::string& name)
{
    return folderExistence(parent)(name);
}

// symlink_status() looks at the entry itself, so a definition.yaml that is a link doesn't count. A
// missing file or an error gives false, not an exception.
bool holdsDefinition(const fs::path& folder)
{
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(folder / definitionFile, error));
}

// A switched-off script would come back switched on; a blank one comes back as none.
bool holdsNoPlace(const Event& event)
{
    return event.isDisabled || isBlankScript(event.script);
}

// Blank scripts are not counted, since dropping them loses nothing, even though holdsNoPlace()
// matches them too.
int switchedOffScripts(const std::vector<Event>& events)
{
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [](const Event& event) { return event.isDisabled && !isBlankScript(event.script); }));
}

void dropScriptsWithoutPlace(std::vector<Event>& events)
{
    std::erase_if(events, holdsNoPlace);
}

// A request file's settings hold switches and numbers only ("followRedirects": false); a text
// or an object ("disabledSystemHeaders") would not read back.
bool settingHoldsNoPlace(const std::pair<const std::string, JSONValue>& setting)
{
    return !setting.second.isBool() && !setting.second.isNumber();
}

// Scripts are counted one by one, the other kinds once per item: a request with three settings
// that don't fit adds 1 to requestSettings. The counts are added to `counts`, which lets the
// recursion share one total.
void countLeftOut(const std::vector<Item>& items, LeftOut& counts)
{
    for (const auto& item : items) {
        counts.disabledScripts += switchedOffScripts(item.events);
        if (item.children) {
            if (!item.variables.empty())
                ++counts.folderVariables;
            countLeftOut(*item.children, counts);
            continue;
        }
        if (!item.responses.empty())
            ++counts.examples;
        if (!item.variables.empty())
            ++counts.requestVariables;
        if (item.request && std::any_of(item.behavior.values.begin(), item.behavior.values.end(), settingHoldsNoPlace))
            ++counts.requestSettings;
        if (const auto record = OnThisMac::of(item); record && !record->isEmpty())
            ++counts.connectionSettings;
    }
}

// Changes the items in place, so it must be given a copy, as exportable() does. countLeftOut()
// uses the same tests for scripts and request settings; change them together, or the counts no
// longer match what is dropped.
void makeExportable(std::vector<Item>& items)
{
    for (auto& item : items) {
        dropScriptsWithoutPlace(item.events);
        if (item.children) {
            makeExportable(*item.children);
            continue;
        }
        item.variables.clear();
        if (item.request)
            std::erase_if(item.behavior.values, settingHoldsNoPlace);
    }
}

// Copies a tree without following links; skips ".DS_Store" files and ".git" entries.
void copyTree(const fs::path& from, const fs::path& to)
{
    FileOperations& operations = FileOperations::system();
    if (operations.status(from).type != FileOperations::Status::Type::folder)
        throw FileError::notFolder(from);
    operations.makeFolder(to);
    // An explicit stack stands in for recursion. A target folder is made before its pair is
    // pushed, so it exists by the time its entries are copied.
    std::vector<std::pair<fs::path, fs::path>> pending {{from, to}};
    while (!pending.empty()) {
        // The pair is moved out before pop_back(), because emplace_back() below may reallocate the
        // vector.
        auto [source, target] = std::move(pending.back());
        pending.pop_back();
        for (const auto& name : operations.list(source)) {
            if (name == ".DS_Store" || name == ".git")
                continue;
            const auto status = operations.status(source / name);
            if (status.type == FileOperations::Status::Type::folder) {
                operations.makeFolder(target / name);
                pending.emplace_back(source / name, target / name);
            } else if (status.type == FileOperations::Status::Type::file || status.type == FileOperations::Status::Type::link) {
                operations.copyEntry(source / name, target / name);
            }
        }
    }
}

// Ignores errors because it runs during cleanup, where a new failure would hide the one being
// handled.
void removeQuietly(const fs::path& folder)
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// removeUnfinishedExports() deletes only folders whose name starts with this. After a change here,
// folders listed by an earlier run would no longer be recognised.
constexpr std::string_view stagingPrefix = ".kelvortrevix-copy-";

// The list's lines but one.
std::vector<std::string> listedWithout(const fs::path& list, const std::string& line)
{
    std::vector<std::string> lines;
    std::string text;
    try {
        // A list that can't be read counts as empty, which also covers the first export, when no
        // list exists.
        text = KelvorPlatform::readFile(list, 1 << 20);
    } catch (const KelvorPlatform::Error&) {
        return lines;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        // Without a last line break find() gives npos, and min() turns that into the end of the
        // text: "a\nb" still yields both lines. Empty lines are dropped, so passing an empty
        // `line` returns the whole list.
        const auto end = std::min(text.find('\n', start), text.size());
        std::string each = text.substr(start, end - start);
        if (!each.empty() && each != line)
            lines.push_back(std::move(each));
        start = end + 1;
    }
    return lines;
}

void writeList(const fs::path& list, const std::vector<std::string>& lines)
{
    // An empty list is no file at all.
    if (lines.empty()) {
        std::error_code ignored;
        fs::remove(list, ignored);
        return;
    }
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    fs::create_directories(list.parent_path());
    // The atomic write means a kill leaves the old or the new list, not half of one. Mode 0600
    // limits it to the owner, as it holds folder paths.
    KelvorPlatform::writeFileAtomically(list, text, 0600);
}

// Names a hidden folder in the list while it is built, so the next start removes what a kill
// leaves of it.
class NotedStaging {
public:
    NotedStaging(const std::optional<fs::path>& list, const fs::path& staging) : m_list(list), m_line(staging.string())
    {
        // A line per folder: a path that holds a line break is left unlisted.
        if (!m_list || m_line.find('\n') != std::string::npos) {
            // Resetting m_list also tells the destructor that there is no line to take out.
            m_list.reset();
            return;
        }
        try {
            // The line is written before the folder exists; the other way round, a kill in between
            // would leave a folder that no list names.
            auto lines = listedWithout(*m_list, m_line);
            lines.push_back(m_line);
            writeList(*m_list, lines);
        } catch (...) {
            // The export goes on unlisted: only a kill on the way would leave its folder.
            m_list.reset();
        }
    }
    ~NotedStaging()
    {
        if (!m_list)
            return;
        try {
            writeList(*m_list, listedWithout(*m_list, m_line));
        } catch (...) {
            // Left listed: the next start finds the folder gone and drops the line.
        }
    }
    NotedStaging(const NotedStaging&) = delete;
    NotedStaging& operator=(const NotedStaging&) = delete;

private:
    std::optional<fs::path> m_list;
    std::string m_line;
};

// Builds a new folder under a hidden name beside `destination` and moves it there with one
// rename that never replaces anything: a folder that is there is whole.
void buildInPlace(const fs::path& destination, const std::function<void(const fs::path&)>& build,
                  const std::optional<fs::path>& unfinished = std::nullopt)
{
    // Staging shares the destination's parent folder, since a rename can't cross file systems. The
    // random UUID keeps two exports into one parent apart.
    const fs::path staging = destination.parent_path() / (std::string(stagingPrefix) + KelvorPlatform::UUID::random().string());
    // Declared outside the try block so that it is destroyed last: the line leaves the list only
    // after staging was renamed or the catch block has tried to remove it.
    const NotedStaging noted(unfinished, staging);
    try {
        build(staging);
        KelvorPlatform::renameNoReplace(staging, destination);
    } catch (...) {
        removeQuietly(staging);
        throw;
    }
}

} // namespace

// ---- TransferError

TransferError TransferError::notACollection(std::string folder)
{
    return TransferError(Kind::notACollection, std::move(folder));
}

TransferError TransferError::insideCollection(std::string folder, std::string collection)
{
    return TransferError(Kind::insideCollection, std::move(folder), std::move(collection));
}

TransferError TransferError::destinationInsideCollection(std::string folder, std::string collection)
{
    return TransferError(Kind::destinationInsideCollection, std::move(folder), std::move(collection));
}

TransferError TransferError::folderExists(std::string folder)
{
    return TransferError(Kind::folderExists, std::move(folder));
}

TransferError TransferError::unsafeFolderName(std::string name, std::string suggestion)
{
    return TransferError(Kind::unsafeFolderName, std::move(name), std::move(suggestion));
}

// m_first fills %1 and m_second fills %2 in each text, so the argument order in the factories
// above decides which name appears where.
std::string TransferError::description() const
{
    using KelvorPlatform::tr;
    switch (m_kind) {
    case Kind::notACollection:
        return tr("\u201c%1\u201d isn\u2019t the folder of a Collection v3. Choose a folder with .resources/definition.yaml or "
                  ".request.yaml files in it, such as postman/collections/Orders.",
                  {KelvorPlatform::markedName(m_first)});
    case Kind::insideCollection:
        return tr("\u201c%1\u201d is a folder of the Collection v3 \u201c%2\u201d. Choose the collection\u2019s own folder.",
                  {KelvorPlatform::markedName(m_first), KelvorPlatform::markedName(m_second)});
    case Kind::destinationInsideCollection:
        return tr("\u201c%1\u201d is inside the Collection v3 \u201c%2\u201d. Choose a folder outside it, such as postman/collections.",
                  {KelvorPlatform::markedName(m_first), KelvorPlatform::markedName(m_second)});
    case Kind::folderExists:
        return tr("There\u2019s already a folder named \u201c%1\u201d there. Choose another name: an export never writes over a folder.",
                  {KelvorPlatform::markedName(m_first)});
    case Kind::unsafeFolderName:
        return tr("\u201c%1\u201d has characters a teammate\u2019s computer may not accept in a folder name. Use \u201c%2\u201d instead.",
                  {KelvorPlatform::markedName(m_first), KelvorPlatform::markedName(m_second)});
    }
    return {};
}

// ---- Export

LeftOut::LeftOut(const Collection& collection)
{
    // This assigns the count of the collection's own scripts, and countLeftOut() then adds to it.
    // Swapped, the items' scripts would be lost from the total.
    disabledScripts = switchedOffScripts(collection.events);
    countLeftOut(collection.items, *this);
}

Collection exportable(const Collection& collection)
{
    Collection result = collection;
    dropScriptsWithoutPlace(result.events);
    makeExportable(result.items);
    return result;
}

// Numbers are appended to the base name, not to the last candidate: with "Orders" and "Orders-1"
// taken, the result is "Orders-2".
std::string exportFolderName(std::string_view collectionName, const fs::path& start)
{
    const std::string name = safeFolderName(collectionName);
    std::string candidate = name;
    for (int counter = 1; existsIn(start, candidate); ++counter)
        candidate = name + "-" + std::to_string(counter);
    return candidate;
}

// Returns the first problem found, or nullopt. The name is checked before the disk, so an unsafe
// name is reported even when a folder of that name exists.
std::optional<TransferError> exportProblem(const fs::path& destination)
{
    const fs::path path = standardized(destination);
    const std::string name = path.filename().string();
    const std::string safe = safeFolderName(name);
    if (safe != name)
        return TransferError::unsafeFolderName(name, safe);
    if (existsIn(path.parent_path(), name))
        return TransferError::folderExists(name);
    // The search starts at the parent, as the destination itself doesn't exist at this point.
    if (const auto enclosing = enclosingCollection(path.parent_path()))
        return TransferError::destinationInsideCollection(path.parent_path().filename().string(), collectionName(*enclosing));
    return std::nullopt;
}

void exportCollection(const Collection& collection, const fs::path& destination, const std::optional<fs::path>& keptFolder,
                      const std::optional<fs::path>& unfinished)
{
    // Checked before anything is built. A folder that appears at the destination afterwards still
    // stops the export, because the final rename doesn't replace.
    if (auto problem = exportProblem(destination))
        throw *problem;
    // With a kept folder, its files are copied as they stand and `collection` is not used; without
    // one, the files are generated from the collection.
    if (!keptFolder) {
        writeNewFolder(collection, destination, unfinished);
        return;
    }
    // Built aside and moved in whole: a failure leaves nothing at the destination.
    copyFolder(*keptFolder, destination, unfinished);
}

fs::path exportCollectionInto(const Collection& collection, const fs::path& parent, const std::optional<fs::path>& keptFolder,
                              const std::optional<fs::path>& unfinished)
{
    const fs::path destination = standardized(parent) / exportFolderName(collection.name, parent);
    exportCollection(collection, destination, keptFolder, unfinished);
    return destination;
}

// Only names the path. The folder is created by writeList() when the first line is added.
fs::path unfinishedExportsList()
{
    return KelvorPlatform::AppPaths::dataFolder() / "unfinished-exports";
}

void writeExportFile(const fs::path& destination, std::string_view bytes, const std::optional<fs::path>& unfinished,
                     KelvorPlatform::FileOperations& files)
{
    const fs::path target = standardized(destination);
    if (target.filename().empty())
        throw KelvorPlatform::FileError::notRegularFile(destination);
    const auto existing = files.status(target);
    using Type = KelvorPlatform::FileOperations::Status::Type;
    // A folder, a link or another special entry at the target is refused; only a plain file may be
    // replaced.
    if (existing.type != Type::none && existing.type != Type::file)
        throw KelvorPlatform::FileError::notRegularFile(destination);
    // Staging is a folder here as well, so removeUnfinishedExports() can clear it with the same
    // checks as an unfinished folder export.
    const fs::path staging = target.parent_path() / (std::string(stagingPrefix) + KelvorPlatform::UUID::random().string());
    const fs::path staged = staging / target.filename();
    // Listed by hand rather than by a guard: a kill runs no destructor, and the line must stay
    // for the next start whenever the folder may still be there.
    std::optional<fs::path> list = unfinished;
    const std::string line = staging.string();
    if (list && line.find('\n') == std::string::npos) {
        try {
            auto lines = listedWithout(*list, line);
            lines.push_back(line);
            writeList(*list, lines);
        } catch (const std::exception&) {
            list.reset();
        }
    } else {
        list.reset();
    }
    const auto unlist = [&] {
        if (!list)
            return;
        try {
            writeList(*list, listedWithout(*list, line));
        } catch (const std::exception&) {
            // Left listed: the next start finds the folder gone and drops the line.
        }
    };
    try {
        files.makeFolder(staging);
        // A replaced file passes its permissions on to the new one; a new file is created with
        // 0666.
        files.writeNewFile(staged, bytes, existing.type == Type::file ? existing.mode : 0666);
        files.replace(staged, target);
        // Syncing the parent folder makes the rename itself last through a power loss. If this
        // step throws, the target already holds the new bytes.
        files.syncFolder(target.parent_path());
        files.removeTree(staging);
    } catch (const std::exception&) {
        // Removal comes before unlist(), so a kill between the two leaves a line that the next
        // start can still act on.
        removeQuietly(staging);
        unlist();
        throw;
    }
    unlist();
}

// Must not run while an export is under way: that export's staging folder is listed and passes the
// checks below, so it would be deleted.
void removeUnfinishedExports(const fs::path& list)
{
    for (const auto& line : listedWithout(list, {})) {
        const fs::path staging(line);
        const std::string name = staging.filename().string();
        // A line is acted on only if it is an absolute path whose name is the prefix plus a valid
        // UUID, so a damaged list can't point the removal at an ordinary folder. The prefix test
        // comes first because substr() throws when the name is shorter than the prefix.
        if (!staging.is_absolute() || !name.starts_with(stagingPrefix)
            || !KelvorPlatform::UUID::fromString(std::string_view(name).substr(stagingPrefix.size())))
            continue;
        std::error_code error;
        // symlink_status() reports a link as a link, so one that bears a staging name is left
        // alone.
        if (fs::symlink_status(staging, error).type() == fs::file_type::directory)
            removeQuietly(staging);
    }
    std::error_code ignored;
    fs::remove(list, ignored);
}

void writeNewFolder(const Collection& collection, const fs::path& destination, const std::optional<fs::path>& unfinished)
{
    const fs::path target = standardized(destination);
    buildInPlace(target, [&](const fs::path& folder) {
        FileOperations::system().makeFolder(folder);
        Collection written = exportable(collection);
        Item::clearSeq(written.items);
        // No secret value of the collection leaves in a shared folder.
        for (auto& row : written.variables)
            if (row.type == std::optional<std::string>("secret"))
                row.value.clear();
        Collection withoutItems = written;
        withoutItems.items.clear();
        // Taken from the target, because `folder` is the staging folder and would give its hidden
        // name.
        const std::string name = target.filename().string();
        const std::string definition = collectionDefinition(withoutItems, name);
        fs::create_directories(folder / ".resources");
        KelvorPlatform::writeFileAtomically(folder / definitionFile, definition);
        // The plan is told what is on disk at this moment: the definition just written, with the
        // same text.
        const FolderFiles files {{std::string(definitionFile), definition}};
        const std::map<std::string, std::string> none;
        const SavePlan plan = planSave({withoutItems, written, none, files, name, none, folderExistence(folder)});
        plan.apply(folder);
    }, unfinished);
}

void copyFolder(const fs::path& from, const fs::path& to, const std::optional<fs::path>& unfinished)
{
    const fs::path source = standardized(from);
    const fs::path target = standardized(to);
    // Saves copying a whole tree for nothing. importIntoRepository() relies on this error's kind
    // and path to tell that the folder was there before.
    if (FileOperations::system().status(target).type != FileOperations::Status::Type::none)
        throw FileError::fromErrno(EEXIST, FileError::Kind::alreadyExists, target);
    buildInPlace(target, [&](const fs::path& staging) { copyTree(source, staging); }, unfinished);
}

// ---- Import

std::optional<fs::path> enclosingCollection(const fs::path& folder)
{
    std::optional<fs::path> outermost;
    for (fs::path current = standardized(folder); current.has_relative_path(); current = current.parent_path())
        if (holdsDefinition(current))
            outermost = current;
    return outermost;
}

FolderFiles collectionFiles(const fs::path& folder)
{
    const fs::path path = standardized(folder);
    const std::string name = path.filename().string();
    if (const auto enclosing = enclosingCollection(path.parent_path()))
        throw TransferError::insideCollection(name, collectionName(*enclosing));
    FolderFiles files = readFolder(path);
    bool qualifies = files.contains(std::string(definitionFile));
    // Without a definition, one request file at the top level is enough: "Get.request.yaml"
    // qualifies, "sub/Get.request.yaml" doesn't.
    for (auto it = files.begin(); !qualifies && it != files.end(); ++it)
        qualifies = it->first.ends_with(".request.yaml") && it->first.find('/') == std::string::npos;
    if (!qualifies)
        throw TransferError::notACollection(name);
    return files;
}

// An unavailable folder counts as one and its children are not looked at. `count` is added to, not
// reset, so the recursion shares it.
std::vector<Item> withoutUnavailable(const std::vector<Item>& items, int& count)
{
    std::vector<Item> kept;
    kept.reserve(items.size());
    for (const auto& item : items) {
        if (item.unavailable) {
            ++count;
            continue;
        }
        kept.push_back(item);
        if (item.children)
            kept.back().children = withoutUnavailable(*item.children, count);
    }
    return kept;
}

int examplesCount(const fs::path& folder)
{
    int count = 0;
    try {
        KelvorPlatform::FolderTree tree(folder);
        tree.walk(
            [&count](const KelvorPlatform::FolderTree::Entry& entry) {
                if (entry.type != KelvorPlatform::FolderTree::Entry::Type::folder)
                    return false;
                const auto slash = entry.relative.rfind('/');
                const std::string parent = slash == std::string::npos ? std::string() : entry.relative.substr(0, slash);
                // Counts folders, not the files in them: "Get.resources/examples" adds 1 however
                // many examples it holds.
                if (entry.name == "examples" && SpaceLayout::lastComponent(parent).ends_with(".resources")) {
                    ++count;
                    return false;
                }
                return true;
            },
            [](const std::string&, const FileError&) {});
    } catch (const FileError&) {
    }
    return count;
}

// Resolves links so that two routes to one folder compare equal. If that fails, for example
// because the folder doesn't exist, the plain absolute path is used.
std::string canonicalPath(const fs::path& folder)
{
    const fs::path path = standardized(folder);
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    return error ? path.string() : resolved.string();
}

Imported importFolder(const fs::path& folder)
{
    const FolderFiles files = collectionFiles(folder);
    const Read read = CollectionV3::read(files, lastComponent(folder));
    Imported imported;
    imported.collection = read.collection;
    // The collection and its items get new IDs, so importing one folder twice doesn't give two
    // collections with the same ID.
    imported.collection.id = newID();
    imported.collection.items = withoutUnavailable(read.collection.items, imported.unavailable);
    for (auto& item : imported.collection.items)
        item = item.withNewIDs();
    imported.broken = static_cast<int>(read.broken.size());
    imported.examples = examplesCount(folder);
    return imported;
}

// Returns the path relative to the repository root, and whether the folder was copied there.
std::pair<std::string, bool> importIntoRepository(const fs::path& folder, const RepositoryPlace& repository)
{
    // Called only for its checks: it throws before anything in the repository is touched.
    collectionFiles(folder);
    const std::string name = lastComponent(folder);
    const std::string source = canonicalPath(folder);
    const std::string rootPath = canonicalPath(repository.root);
    if (source == rootPath)
        throw TransferError::notACollection(name);
    // The closing slash keeps "/w/repo-old" from passing as inside "/w/repo". A folder already
    // inside is used where it is: "/w/repo/api/Orders" gives "api/Orders" and false.
    const std::string root = rootPath.ends_with("/") ? rootPath : rootPath + "/";
    if (source.starts_with(root))
        return {source.substr(root.size()), false};

    // The first chosen path without a .json, .yaml or .yml ending, in upper or lower case, serves
    // as the hint; with none, the hint stays empty.
    std::optional<std::string> hint;
    for (const auto& chosen : repository.chosen) {
        const std::string lower = KelvorPlatform::asciiLowercased(chosen);
        if (!lower.ends_with(".json") && !lower.ends_with(".yaml") && !lower.ends_with(".yml")) {
            hint = chosen;
            break;
        }
    }
    const std::string path = repository.newFolderPath(name, hint);
    const fs::path target = KelvorPlatform::pathInside(rootPath, path);
    const auto slash = path.rfind('/');
    if (slash != std::string::npos)
        fs::create_directories(KelvorPlatform::pathInside(rootPath, path.substr(0, slash)));
    try {
        copyFolder(folder, target);
    } catch (const FileError& error) {
        // alreadyExists for the target means this call didn't create the folder there, so it must
        // stay. After other file errors the target is removed before the error goes on.
        if (error.kind() != FileError::Kind::alreadyExists || error.path() != target)
            removeQuietly(target);
        throw;
    }
    return {path, true};
}

} // namespace TrevixKit::CollectionV3
