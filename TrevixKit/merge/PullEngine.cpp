/*
 * Turns git's unmerged index into conflicts with up to three versions, and writes and stages their
 * results. unmergedEntries feeds mergeUnits, which joins the paths of one item; pairMovedItems
 * adds moves that git did not pair, and conflictOfUnit tries the field merge. writeMerged must
 * come before stage, which looks at the work tree to choose between adding and removing.
 * checkCleanMerges then covers files that git merged without a conflict. Space paths and git paths
 * differ: git runs at the repository's top, so space paths pass through prefixed on the way in and
 * spacePath on the way out.
 */
#include <TrevixKit/merge/PullEngine.h>

#include <TrevixKit/git/GitText.h>
#include <TrevixKit/git/ItemID.h>
#include <TrevixKit/merge/PullV3.h>
#include <TrevixKit/merge/SpaceFileKind.h>
#include <TrevixKit/model/JSONReader.h>
#include <TrevixKit/storage/RepoFiles.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/EnvironmentV3.h>
#include <TrevixKit/v3/YAML.h>
#include <platform/Error.h>
#include <platform/ErrorText.h>
#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/UUID.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <unordered_set>

namespace fs = std::filesystem;
using KelvorPlatform::CancelToken;

namespace TrevixKit {
namespace {

// None stays apart from an empty string, so an absent file is not taken for an empty one.
std::optional<std::string> text(const std::optional<KelvorPlatform::Bytes>& bytes)
{
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string trimmedLineBreaks(std::string_view text)
{
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

// "a/b.json" gives "a", and "b.json" gives an empty string, not a dot.
std::string folderOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

bool isEnvironmentPath(std::string_view path)
{
    constexpr std::string_view globals = "postman/globals/workspace.globals.yaml";
    // The size test comes first so that the index of the character before the match cannot wrap
    // below zero.
    return path.ends_with(".environment.yaml") || path == globals ||
           (path.size() > globals.size() && path.ends_with(globals) && path[path.size() - globals.size() - 1] == '/');
}

// Unreadable text and JSON that is not an object both give none.
std::optional<JSONValue> jsonObject(std::string_view data)
{
    try {
        auto value = JSONReader::read(data);
        if (value.isObject())
            return value;
    } catch (const KelvorPlatform::Error&) {
    }
    return std::nullopt;
}

} // namespace

// An id alone is not enough: {"id":"7","request":{}} gives "7", while {"id":"7","item":[]} gives
// none, since it has no request member.
std::optional<std::string> requestID(std::string_view data)
{
    const auto value = jsonObject(data);
    if (!value || !value->member("request"))
        return std::nullopt;
    const auto* id = value->member("id");
    return id && id->asString() ? std::optional(*id->asString()) : std::nullopt;
}

std::optional<std::string> itemName(std::string_view data)
{
    const auto value = jsonObject(data);
    const auto* name = value ? value->member("name") : nullptr;
    return name && name->asString() ? std::optional(*name->asString()) : std::nullopt;
}

std::string describe(const std::exception_ptr& error)
{
    return KelvorPlatform::describe(error, "Unknown failure");
}

// Keeps the order of first appearance: A, B, A gives A, B.
std::vector<std::string> distinctAuthors(const std::vector<std::string>& authors)
{
    std::vector<std::string> distinct;
    std::unordered_set<std::string> seen;
    for (const auto& author : authors) {
        if (seen.insert(author).second)
            distinct.push_back(author);
    }
    return distinct;
}

// ---- git

GitOutput PullEngine::git(const std::vector<std::string>& arguments, bool check) const
{
    // Runs at the repository's top, so paths in the arguments must be git paths. Without the check
    // the caller has to look at the status itself.
    return m_repository.tool.run(arguments, m_repository.top, check, m_cancel);
}

// The double dash ends the options and revisions, so it must be added after them and before the
// first pathspec.
std::vector<std::string> PullEngine::withPathspecs(std::vector<std::string> arguments) const
{
    arguments.push_back("--");
    for (auto& spec : m_repository.pathspecs())
        arguments.push_back(std::move(spec));
    return arguments;
}

std::optional<std::string> PullEngine::blob(const std::string& revision, std::string_view path) const
{
    return text(m_repository.blob(revision, path, m_cancel));
}

// Reads many versions with one git process. The result has one slot per requested version, in the
// same order; none stands for a version that is missing, is not a blob or could not be read.
std::vector<std::optional<std::string>> PullEngine::blobs(const std::vector<std::pair<std::string, std::string>>& versions) const
{
    std::vector<std::optional<std::string>> result(versions.size());
    std::string input;
    std::vector<std::size_t> batched;
    for (std::size_t index = 0; index < versions.size(); ++index) {
        const auto& [revision, path] = versions[index];
        const std::string name = revision + ":" + m_repository.prefixed(path);
        if (name.find('\n') != std::string::npos || name.find('\r') != std::string::npos) {
            result[index] = blob(revision, path);   // a line of its own would not hold it
            continue;
        }
        input += name;
        input += '\n';
        // Answers come in the order of the input lines, and this maps each back to its slot. With
        // slot 1 read on its own, the second answer belongs to slot 2.
        batched.push_back(index);
    }
    if (batched.empty())
        return result;
    GitOutput output;
    try {
        output = m_repository.tool.run({"cat-file", "--batch"}, m_repository.top,
                                       KelvorPlatform::Bytes(input.begin(), input.end()), true, {}, m_cancel);
    } catch (const KelvorPlatform::CancellationError&) {
        // Cancellation must not end as a list of nones, which callers would read as files that do
        // not exist.
        throw;
    } catch (const KelvorPlatform::Error&) {
        return result;   // every version unreadable
    }
    const std::string_view data = GitText::view(output.data);
    std::size_t position = 0;
    for (const auto index : batched) {
        const auto end = data.find('\n', position);
        if (end == std::string_view::npos)
            break;
        const std::string_view header = data.substr(position, end - position);
        position = end + 1;
        // "<object> <type> <size>"; a name git could not find comes back with its ":" and a word.
        const auto words = GitText::splitDroppingEmpty(header, ' ');
        // A missing "a b.json" comes back as "HEAD:a b.json missing", which also has three words;
        // the colon in the first tells it from an object id. No content follows such a line, so
        // position already stands at the next header.
        if (words.size() != 3 || words[0].find(':') != std::string_view::npos)
            continue;
        const auto size = GitText::decimal(words[2]);
        // Without a usable size the next header cannot be found, so the remaining versions stay
        // none.
        if (!size || *size < 0 || position + static_cast<std::size_t>(*size) > data.size())
            break;
        if (words[1] == "blob")
            result[index] = std::string(data.substr(position, static_cast<std::size_t>(*size)));
        // Skips the content and the line break git puts after it: a size of 5 at position 50 puts
        // the next header at 56. This happens for other object types too, or their content would
        // be read as headers.
        position += static_cast<std::size_t>(*size) + 1;
    }
    return result;
}

// With a file list, a space path equals the git path and has to match the list. Otherwise the
// prefix is cut off: with "api/", "api/a.json" gives "a.json" and "web/a.json" gives none.
std::optional<std::string> PullEngine::spacePath(std::string_view gitPath) const
{
    if (gitPath.empty())
        return std::nullopt;
    if (m_repository.files)
        return pathList(*m_repository.files, gitPath) ? std::optional(std::string(gitPath)) : std::nullopt;
    if (!gitPath.starts_with(m_repository.prefix))
        return std::nullopt;
    auto path = gitPath.substr(m_repository.prefix.size());
    return path.empty() ? std::nullopt : std::optional(std::string(path));
}

// Empty when git finds no common commit, as with unrelated histories. Callers then work without a
// base version.
std::string PullEngine::mergeBase() const
{
    try {
        return GitText::trimmed(git({"merge-base", "HEAD", "MERGE_HEAD"}, true).text());
    } catch (const KelvorPlatform::CancellationError&) {
        throw;
    } catch (const KelvorPlatform::Error&) {
        return {};
    }
}

bool PullEngine::mergeOpen() const
{
    return m_repository.isMerging(m_cancel);
}

// ---- work-tree files

std::optional<std::string> PullEngine::readFile(std::string_view path) const
{
    try {
        return text(KelvorPlatform::readFileBytesInside(m_repository.top, m_repository.prefixed(path), maxMergeBytes));
    } catch (const KelvorPlatform::Error&) {
        // Missing, too large and unreadable all give none here; readVersion is the one that tells
        // them apart.
        return std::nullopt;
    }
}

// None means that the file does not exist, and nothing else. Any other failure throws, so a file
// that is too large cannot pass for a deleted one.
std::optional<std::string> PullEngine::readVersion(std::string_view path) const
{
    try {
        return text(KelvorPlatform::readFileBytesInside(m_repository.top, m_repository.prefixed(path), maxMergeBytes));
    } catch (const KelvorPlatform::FileError& error) {
        if (error.kind() == KelvorPlatform::FileError::Kind::notFound)
            return std::nullopt;
        throw FileNotMerged(error.kind() == KelvorPlatform::FileError::Kind::tooLarge ? FileNotMerged::Kind::tooLarge
                                                                                      : FileNotMerged::Kind::unreadable,
                            std::string(path));
    } catch (const KelvorPlatform::Error&) {
        throw FileNotMerged(FileNotMerged::Kind::unreadable, std::string(path));
    }
}

bool PullEngine::exists(std::string_view path) const
{
    if (!KelvorPlatform::isInside(m_repository.top, m_repository.prefixed(path)))
        return false;
    struct stat info {};
    // Looks at the entry itself and does not follow a link, so a link to a missing target still
    // counts as present.
    return ::lstat((m_repository.top / m_repository.prefixed(path)).c_str(), &info) == 0;
}

void PullEngine::writeFile(std::string_view path, std::string_view bytes) const
{
    const auto target = KelvorPlatform::pathInside(m_repository.top, m_repository.prefixed(path));
    std::error_code error;
    fs::create_directories(target.parent_path(), error);   // a folder not made fails the write below
    KelvorPlatform::writeFileAtomically(target, bytes);
}

// Fails rather than replace an existing file. The content is complete under a temporary name
// before the rename, and that name is in the target's own folder so the rename stays on one file
// system. The folder must already exist.
void PullEngine::createFile(std::string_view path, std::string_view bytes) const
{
    const auto target = KelvorPlatform::pathInside(m_repository.top, m_repository.prefixed(path));
    const auto staged = target.parent_path() / ("." + target.filename().string() + "." + KelvorPlatform::UUID::random().string() + ".tmp");
    KelvorPlatform::writeFileAtomically(staged, bytes);
    try {
        KelvorPlatform::renameNoReplace(staged, target);
    } catch (...) {
        std::error_code ignored;
        // The error of the rename is the one that counts, so a failure to clean up is dropped.
        fs::remove(staged, ignored);
        throw;
    }
}

// Reports nothing: a file that could not be removed looks the same as one that was. Folders are
// left alone, and a link is removed without touching its target.
void PullEngine::removeFile(std::string_view path) const noexcept
{
    try {
        if (!KelvorPlatform::isInside(m_repository.top, m_repository.prefixed(path)))
            return;
        const auto target = m_repository.top / m_repository.prefixed(path);
        struct stat info {};
        if (::lstat(target.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            ::unlink(target.c_str());
    } catch (...) {
    }
}

// ---- merge units

UnmergedMap PullEngine::unmergedEntries() const
{
    UnmergedMap map;
    // A record is mode, object and stage, then a tab and the path; stage 1 is the base, 2 mine, 3
    // theirs. With the prefix "api/", a stage 2 record for "api/a.json" lands in map["a.json"][2].
    // The z option keeps git from quoting unusual paths.
    for (const auto& piece : git(withPathspecs({"ls-files", "-u", "-z"}), true).fields()) {
        const auto tab = piece.find('\t');
        if (piece.empty() || tab == std::string::npos)
            continue;
        const auto parts = GitText::splitDroppingEmpty(std::string_view(piece).substr(0, tab), ' ');
        if (parts.size() != 3)
            continue;
        const auto stage = GitText::decimal(parts[2]);
        if (!stage || parts[2].front() == '+' || parts[2].front() == '-')
            continue;
        const auto path = spacePath(std::string_view(piece).substr(tab + 1));
        if (!path)
            continue;
        map[*path][static_cast<int>(*stage)] = std::string(parts[1]);
    }
    return map;
}

// Without a prefix or a file list the space is the whole repository, so nothing can lie outside
// it.
std::vector<std::string> PullEngine::unmergedOutside() const
{
    if (m_repository.prefix.empty() && !m_repository.files)
        return {};
    // A path has up to three stage records; the set reduces them to one and sorts the result.
    std::set<std::string> paths;
    // Asked without pathspecs, unlike unmergedEntries, because the paths wanted here are those the
    // pathspecs would leave out.
    for (const auto& piece : git({"ls-files", "-u", "-z"}, true).fields()) {
        const auto tab = piece.find('\t');
        if (tab == std::string::npos)
            continue;
        const auto path = piece.substr(tab + 1);
        const bool inSpace = m_repository.files ? pathList(*m_repository.files, path) : path.starts_with(m_repository.prefix);
        if (!inSpace)
            paths.insert(path);
    }
    return {paths.begin(), paths.end()};
}

// Maps the new path to the old one, so that a path found in the merge leads back to its name in
// the base.
PathMap PullEngine::renames(const std::string& from, const std::string& to) const
{
    PathMap map;
    const auto pieces = git(withPathspecs({"diff", "-M", "--name-status", "-z", from, to}), true).fields();
    std::size_t index = 0;
    while (index < pieces.size()) {
        const auto& status = pieces[index];
        // A rename or copy takes three fields, status, old and new; other records take two.
        // Stepping by the wrong count would shift every later record.
        const bool pair = (status.starts_with("R") || status.starts_with("C")) && index + 2 < pieces.size();
        if (!pair) {
            index += 2;
            continue;
        }
        const auto& oldPath = pieces[index + 1];
        const auto& newPath = pieces[index + 2];
        index += 3;
        // Copies are stepped over but not recorded, since their old path still holds the original.
        if (!status.starts_with("R"))
            continue;
        if (m_repository.files) {
            // A rename counts only with both ends inside the space; a file moved in or out has no
            // base path the space could name.
            if (pathList(*m_repository.files, oldPath) && pathList(*m_repository.files, newPath))
                map[newPath] = oldPath;
        } else if (oldPath.starts_with(m_repository.prefix) && newPath.starts_with(m_repository.prefix)) {
            map[newPath.substr(m_repository.prefix.size())] = oldPath.substr(m_repository.prefix.size());
        }
    }
    return map;
}

// An item renamed on one or both sides can leave several unmerged paths. This reads three versions
// for each path, then joins paths with the same item id, or the same base path for v3 files
// without one, into a single unit.
std::vector<MergeUnit> PullEngine::mergeUnits(const UnmergedMap& unmerged) const
{
    const auto base = mergeBase();
    PathMap mineRenames;
    PathMap theirRenames;
    if (!base.empty()) {
        mineRenames = renames(base, "HEAD");
        theirRenames = renames(base, "MERGE_HEAD");
    }

    // One unmerged path before joining. basePath is where the base version is read and differs
    // from path after a rename.
    struct Entry {
        std::string path;
        std::string basePath;
        std::optional<std::string> base;
        std::optional<std::string> mine;
        std::optional<std::string> theirs;
        bool isV3 = false;
    };
    std::vector<Entry> entries;
    std::vector<std::pair<std::string, std::string>> reads;
    for (const auto& [path, stages] : unmerged) {
        Entry entry;
        entry.path = path;
        if (auto found = mineRenames.find(path); found != mineRenames.end())
            entry.basePath = found->second;
        else if (auto other = theirRenames.find(path); other != theirRenames.end())
            entry.basePath = other->second;
        else
            entry.basePath = path;
        entry.isV3 = v3Folder(path).has_value();
        // The order of these reads is what the stride below relies on: base if there is one, then
        // mine, then theirs.
        if (!base.empty())
            reads.emplace_back(base, entry.basePath);
        reads.emplace_back("HEAD", path);
        reads.emplace_back("MERGE_HEAD", path);
        entries.push_back(std::move(entry));
    }
    // One batch for the three versions of every path, one more for the reads at the base path.
    auto versions = blobs(reads);
    std::vector<std::pair<std::string, std::string>> retries;
    std::vector<std::pair<std::size_t, bool>> retried;   // entry, mine (else theirs)
    const std::size_t stride = base.empty() ? 2 : 3;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        auto& entry = entries[index];
        // With a base, entry 2 has its base at 6, mine at 7 and theirs at 8. Without one it starts
        // at 4, with mine there and theirs at 5. Stepping past the base lets both cases use the
        // same two indexes.
        auto* version = &versions[index * stride];
        if (!base.empty())
            entry.base = std::move(*version++);
        entry.mine = std::move(version[0]);
        entry.theirs = std::move(version[1]);
        if (entry.basePath == entry.path)
            continue;
        if (!entry.mine) {
            retries.emplace_back("HEAD", entry.basePath);
            retried.emplace_back(index, true);
        }
        if (!entry.theirs) {
            retries.emplace_back("MERGE_HEAD", entry.basePath);
            retried.emplace_back(index, false);
        }
    }
    if (!retries.empty()) {
        auto again = blobs(retries);
        for (std::size_t index = 0; index < retried.size(); ++index) {
            auto& entry = entries[retried[index].first];
            (retried[index].second ? entry.mine : entry.theirs) = std::move(again[index]);
        }
    }

    std::vector<MergeUnit> units;
    std::map<std::string, std::size_t> keys;
    for (auto& entry : entries) {
        const std::optional<std::string>* source = nullptr;
        bool ownUnit = false;
        // Points to the bytes whose item id will stand for this path; it refers into the entry, so
        // the key must be taken before the versions are moved out.
        if (entry.base) {
            source = entry.mine ? &entry.mine : entry.theirs ? &entry.theirs : &entry.base;
        } else if (entry.mine && entry.theirs) {
            // Both sides added this path and there is no base. Equal ids mean one item; different
            // ids mean two items that happen to share a path, and such a unit is kept out of the
            // joining.
            const auto mineID = itemID(*entry.mine);
            const auto theirID = itemID(*entry.theirs);
            if (mineID == theirID)
                source = &entry.mine;
            else
                ownUnit = true;
        } else if (entry.mine) {
            source = &entry.mine;
        } else if (entry.theirs) {
            source = &entry.theirs;
        }
        std::optional<std::string> key;
        if (source && !ownUnit) {
            key = itemID(**source);
            // Lets v3 files without an id still meet when both come from one base file. The
            // "base:" in front marks such keys as paths, not ids.
            if (!key && entry.isV3)
                key = "base:" + entry.basePath;
        }
        if (key) {
            if (auto found = keys.find(*key); found != keys.end()) {
                // The first version found is kept, and the unit moves to my path once one is
                // known. If a.json became b.json on my side and c.json on theirs, entries taken in
                // that order end as path b.json, other paths a.json and c.json, and theirPath
                // c.json.
                auto& unit = units[found->second];
                if (!unit.base)
                    unit.base = entry.base;
                if (!unit.mine && entry.mine) {
                    unit.otherPaths.push_back(unit.path);
                    unit.path = entry.path;
                    unit.mine = entry.mine;
                } else {
                    unit.otherPaths.push_back(entry.path);
                }
                if (!unit.theirs && entry.theirs) {
                    unit.theirs = entry.theirs;
                    unit.theirPath = entry.path;
                }
                // The old name is kept among the paths so that resolving the conflict clears it as
                // well.
                if (entry.basePath != entry.path)
                    unit.otherPaths.push_back(entry.basePath);
                continue;
            }
        }
        MergeUnit unit;
        unit.path = entry.path;
        unit.base = std::move(entry.base);
        unit.mine = std::move(entry.mine);
        unit.theirs = std::move(entry.theirs);
        if (unit.theirs)
            unit.theirPath = entry.path;
        if (entry.basePath != entry.path)
            unit.otherPaths.push_back(entry.basePath);
        if (key)
            keys.emplace(*key, units.size());
        units.push_back(std::move(unit));
    }
    for (auto& unit : units) {
        // Joining can add the same path twice or the unit's own path; afterwards the others are
        // distinct, sorted and without it.
        std::set<std::string> distinct(unit.otherPaths.begin(), unit.otherPaths.end());
        distinct.erase(unit.path);
        unit.otherPaths.assign(distinct.begin(), distinct.end());
    }
    return units;
}

// Looks for moves that git's rename detection left as a deletion on one side and a new file. It
// applies to item files in the chosen folders and matches by comparing the new file with the base
// version. With no file list or no base, the units come back unchanged.
std::vector<MergeUnit> PullEngine::pairMovedItems(std::vector<MergeUnit> units) const
{
    if (!m_repository.files)
        return units;
    const auto base = mergeBase();
    if (base.empty())
        return units;

    std::set<std::string> used;
    // Paths already claimed by a unit, extended with each match, so that no file is paired twice.
    for (const auto& unit : units) {
        used.insert(unit.path);
        used.insert(unit.otherPaths.begin(), unit.otherPaths.end());
    }
    std::map<std::string, std::vector<std::string>> added;
    for (auto& unit : units) {
        const bool inChosenFolder = std::any_of(m_repository.files->begin(), m_repository.files->end(), [&](const std::string& entry) {
            return !isFileEntry(entry) && unit.path.size() > entry.size() && unit.path.starts_with(entry) && unit.path[entry.size()] == '/';
        });
        // Needs a readable base and exactly one side with a version: the equality is true when
        // both sides or neither have one. A unit with other paths already has its move explained.
        if (!inChosenFolder || !CollectionV3::isItemFile(unit.path) || !unit.otherPaths.empty() || !unit.base ||
            unit.mine.has_value() == unit.theirs.has_value() || !YAML::parse(*unit.base))
            continue;
        // The side without a version is the one that may have moved the file, so the search is
        // among its added files.
        const std::string side = unit.mine ? "MERGE_HEAD" : "HEAD";
        // The list is fetched once per side and then reused for later units.
        auto list = added.find(side);
        if (list == added.end()) {
            std::vector<std::string> paths;
            // With rename detection off, a moved file shows as added and passes the filter.
            for (const auto& piece : git(withPathspecs({"diff", "--name-only", "-z", "--diff-filter=A", "--no-renames", base, side}), true).fields()) {
                if (!piece.empty() && pathList(*m_repository.files, piece))
                    paths.push_back(piece);
            }
            list = added.emplace(side, std::move(paths)).first;
        }
        const auto folder = folderOf(unit.path);
        for (const auto& file : list->second) {
            // A move is looked for within the same folder only.
            if (folderOf(file) != folder || !CollectionV3::isItemFile(file) || used.contains(file))
                continue;
            std::optional<std::string> bytes;
            try {
                bytes = text(git({"cat-file", "blob", side + ":" + m_repository.prefixed(file)}, true).data);
            } catch (const KelvorPlatform::CancellationError&) {
                throw;
            } catch (const KelvorPlatform::Error&) {
                continue;
            }
            if (!YAML::parse(*bytes) || !CollectionV3::isSameRequest(*bytes, *unit.base))
                continue;
            used.insert(file);
            unit.otherPaths = {unit.path};
            unit.path = file;
            if (side == "HEAD") {
                unit.mine = std::move(bytes);
            } else {
                unit.theirs = std::move(bytes);
                unit.theirPath = file;
            }
            // The first file that matches is taken, in the order git lists them.
            break;
        }
    }
    return units;
}

// Handles two different requests added under one file name by writing mine to a new file beside it
// and returning that path. None means that nothing was written, and the caller goes on with an
// ordinary merge of the unit. Placing their version and staging both files is left to the caller.
std::optional<std::string> PullEngine::keepBothRequests(const std::string& path, const std::string& mine,
                                                        const std::string& theirs) const
{
    const auto name = SpaceLayout::lastComponent(path);
    if (!std::string_view(name).ends_with(".json") || name.starts_with("_"))
        return std::nullopt;
    const auto mineID = requestID(mine);
    const auto theirID = requestID(theirs);
    // Equal ids are two versions of one request, which should be merged and not doubled.
    if (!mineID || !theirID || *mineID == *theirID)
        return std::nullopt;
    const auto folder = folderOf(path);
    // Names are compared by their folded key, so a candidate that matches an existing file after
    // folding counts as taken. If the folder cannot be listed the set stays short, but createFile
    // still refuses to replace a file.
    std::set<std::string> taken;
    try {
        const auto location = KelvorPlatform::pathInside(m_repository.top, m_repository.prefixed(folder.empty() ? "." : folder));
        std::error_code error;
        for (fs::directory_iterator it(location, error), end; !error && it != end; it.increment(error))
            taken.insert(KelvorPlatform::foldedKey(it->path().filename().string()));
    } catch (const KelvorPlatform::Error&) {
    }
    // The 5 is the length of ".json". "Login.json" gives "Login 2.json", and "Login 3.json" if
    // that is taken.
    const std::string stem = name.substr(0, name.size() - 5);
    for (int number = 2;; ++number) {
        const std::string candidate = stem + " " + std::to_string(number) + ".json";
        if (taken.contains(KelvorPlatform::foldedKey(candidate)))
            continue;
        const std::string newPath = (folder.empty() ? "" : folder + "/") + candidate;
        try {
            createFile(newPath, mine);
            return newPath;
        } catch (const KelvorPlatform::Error&) {
            // Ends the search instead of trying the next number, since a folder that cannot be
            // written would fail for each of them.
            return std::nullopt;
        }
    }
}

// ---- shared file operations

std::pair<std::optional<std::string>, std::optional<std::string>> PullEngine::lastAuthor(std::string_view path,
                                                                                         const std::string& range) const
{
    // The result is information for display, so a failure gives two nones and does not stop the
    // merge.
    try {
        const auto output = git({"log", "-1", "--format=%an%x1f%s", range, "--", m_repository.prefixed(path)}, true);
        const auto line = trimmedLineBreaks(output.text());
        const auto separator = line.find('\x1f');
        // Exactly one separator is accepted; with a second one, the border between author and
        // subject would be unclear.
        if (separator == std::string::npos || line.find('\x1f', separator + 1) != std::string::npos)
            return {};
        return {line.substr(0, separator), line.substr(separator + 1)};
    } catch (const KelvorPlatform::Error&) {
        return {};
    }
}

// Gives true or none, but not false: none covers both the case without a file list and the one
// where no version reads as a collection.
std::optional<bool> PullEngine::isCollectionFile(const PullConflict& conflict) const
{
    if (!m_repository.files)
        return std::nullopt;
    for (const auto* version : {&conflict.mine, &conflict.theirs, &conflict.base}) {
        if (*version && RepoFiles::isCollectionOrEnvironment(**version) == RepoFiles::JSONKind::collection)
            return true;
    }
    return std::nullopt;
}

std::optional<std::string> PullEngine::v3Folder(std::string_view path) const
{
    if (!m_repository.files)
        return std::nullopt;
    for (const auto& entry : *m_repository.files) {
        if (isFileEntry(entry))
            continue;
        // The slash after the entry is required: "api/orders" holds "api/orders/a.yaml" but not
        // "api/orders-old/a.yaml". The first matching entry in the list wins.
        if (path.size() > entry.size() && path.starts_with(entry) && path[entry.size()] == '/')
            return entry;
    }
    return std::nullopt;
}

void PullEngine::writeMerged(const std::optional<std::string>& bytes, const PullConflict& conflict) const
{
    const auto target = conflict.targetPath(bytes);
    for (const auto& path : conflict.paths()) {
        if (path != target)
            removeFile(path);
    }
    if (bytes)
        writeFile(target, *bytes);
    else
        removeFile(target);
}

void PullEngine::stage(const std::vector<std::string>& paths) const
{
    // Split by what is in the work tree now, because git add fails for a path that matches no
    // file. Removed files are taken out of the index instead, and one that is not there is
    // ignored.
    std::vector<std::string> present{"add", "--"};
    std::vector<std::string> missing{"rm", "--cached", "-q", "--ignore-unmatch", "--"};
    for (const auto& path : paths)
        (exists(path) ? present : missing).push_back(m_repository.prefixed(path));
    // 5 and 2 are the numbers of fixed arguments above, so each command runs only when a path was
    // added. They must change along with those lists.
    if (missing.size() > 5)
        git(missing, true);
    if (present.size() > 2)
        git(present, true);
}

// Also hands back the field merge it tried, so that the caller can write a merge without open
// fields and drop the conflict. Nothing is written or staged here.
PullConflict PullEngine::conflictOfUnit(const MergeUnit& unit, std::optional<FieldMerge>& merge) const
{
    PullConflict conflict;
    conflict.path = unit.path;
    conflict.stage = PullConflict::Stage::merge;
    conflict.mine = unit.mine;
    conflict.theirs = unit.theirs;
    conflict.base = unit.base;
    // Their commits know the file by their own name for it, which after a rename is not the unit's
    // path.
    std::tie(conflict.theirAuthor, conflict.theirSummary) = lastAuthor(unit.theirPath.value_or(unit.path), "HEAD..MERGE_HEAD");
    if (!unit.otherPaths.empty())
        conflict.otherPaths = unit.otherPaths;
    // Set before the merge is tried and taken back below if the file cannot be merged field by
    // field.
    conflict.byField = true;
    conflict.isCollectionFile = isCollectionFile(conflict);
    conflict.v3Folder = v3Folder(conflict.path);
    merge = conflict.fieldMerge();
    if (!merge)
        conflict.byField = false;
    return conflict;
}

// Git merges by lines, so two edits that are each valid can combine into a file that no longer
// reads. Files changed on both sides are read here; a broken one is merged again by field, or
// added to the state's conflicts if that does not settle it.
void PullEngine::checkCleanMerges(PullState& state) const
{
    const auto base = mergeBase();
    // Without a common commit there is no telling what each side changed, so nothing is checked.
    if (base.empty())
        return;
    const auto changed = [&](const std::string& side) {
        // With rename detection off, a moved file is listed under its old and its new name.
        const auto pieces = git(withPathspecs({"diff", "--name-only", "-z", "--no-renames", base, side}), true).fields();
        return std::set<std::string>(pieces.begin(), pieces.end());
    };
    const auto mine = changed("HEAD");
    const auto theirs = changed("MERGE_HEAD");
    // Paths that already belong to a conflict. Their files still await an answer and are not
    // judged here.
    std::set<std::string> held;
    for (const auto& conflict : state.conflicts) {
        const auto paths = conflict.paths();
        held.insert(paths.begin(), paths.end());
    }
    std::vector<std::string> both;
    // Needs sorted input, which the sets give. A file changed on one side alone was not combined
    // from two versions, so it is left out.
    std::set_intersection(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(both));
    for (const auto& gitPath : both) {
        const auto path = spacePath(gitPath);
        if (!path || held.contains(*path))
            continue;
        const auto bytes = readFile(*path);
        // Passes over files the merge removed, and those readFile cannot return.
        if (!bytes)
            continue;
        const auto folder = v3Folder(*path);
        bool reads = true;
        // Tested before the folder, because an environment file inside a chosen folder would
        // otherwise be checked as part of a collection.
        if (isEnvironmentPath(*path)) {
            try {
                EnvironmentV3::read(*bytes, *path);
            } catch (const std::exception&) {
                reads = false;
            }
        } else if (folder) {
            if (!std::string_view(*path).ends_with(".yaml"))
                continue;
            reads = CollectionV3::yamlMapping(*bytes).has_value();
        } else {
            const auto kind = spaceFileKindOfPath(*path);
            if (!kind)
                continue;
            try {
                // Called for the exception it may throw; the normalized text itself is not used
                // and the file stays as it is.
                normalized(*kind, *bytes);
            } catch (const std::exception&) {
                reads = false;
            }
        }
        if (reads)
            continue;
        // Read from the commits, because the work tree holds the combined text that failed to
        // read. The results come back in this order: mine, theirs, base.
        const auto versions = blobs({{"HEAD", *path}, {"MERGE_HEAD", *path}, {base, *path}});
        PullConflict conflict;
        conflict.path = *path;
        conflict.stage = PullConflict::Stage::merge;
        conflict.mine = versions[0];
        conflict.theirs = versions[1];
        conflict.base = versions[2];
        conflict.byField = true;
        conflict.v3Folder = folder;
        const auto merge = conflict.fieldMerge();
        if (merge && merge->conflicts.empty()) {
            writeMerged(merge->data, conflict);
            // With the A option the path is staged even if the merge result was to remove the
            // file.
            git({"add", "-A", "--", m_repository.prefixed(*path)}, true);
            continue;
        }
        if (!merge)
            conflict.byField = false;
        state.conflicts.push_back(std::move(conflict));
    }
}

} // namespace TrevixKit
