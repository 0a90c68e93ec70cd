/*
 * Recognises collections, environments and globals in a work tree and gives them names to show.
 * There are two ways in: a single path goes through recognised(), which judges JSON by its
 * contents and the rest by the path, while a list of tracked paths goes through v3Candidates(),
 * which reads no file. v3Files() then names those candidates with named(), the step that opens
 * them. A file that can't be read or parsed does not fail the call there: its name falls back to
 * one made from the path.
 */
#include <TrevixKit/git/FoundFile.h>

#include <TrevixKit/git/GitText.h>
#include <TrevixKit/model/JSONReader.h>
#include <TrevixKit/storage/RepoFiles.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/EnvironmentV3.h>
#include <platform/Files.h>
#include <platform/Text.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace TrevixKit {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t workTreeReadLimit = 64u << 20;

// Turns a platform read error into no value, so callers have one case to handle for a file that is
// missing, too big or outside the top. Other exceptions pass through.
std::optional<KelvorPlatform::Bytes> readBelow(const fs::path& top, const std::string& path, std::size_t limit)
{
    try {
        return KelvorPlatform::readFileBytesInside(top, path, limit);
    } catch (const KelvorPlatform::Error&) {
        return std::nullopt;
    }
}

// Where a marker stands when its first occurrence starts the path or follows a "/".
std::optional<std::size_t> markerAtBoundary(std::string_view path, std::string_view marker)
{
    const auto at = path.find(marker);
    // The test for a start at 0 comes first and keeps path[at - 1] inside the text. For the marker
    // "postman/globals/", "api/postman/globals/x" gives 4 and "mypostman/globals/x" gives none.
    if (at == std::string_view::npos || (at > 0 && path[at - 1] != '/'))
        return std::nullopt;
    return at;
}

} // namespace

std::optional<FoundFile> FoundFile::fromData(const std::string& path, std::string_view data)
{
    // The kind is judged from the raw text before the parse. Text that passes here can still fail
    // to parse or hold something other than an object, and both give none.
    const auto kind = RepoFiles::isCollectionOrEnvironment(data);
    if (kind == RepoFiles::JSONKind::neither)
        return std::nullopt;
    JSONValue value;
    try {
        value = JSONReader::read(data);
    } catch (const KelvorPlatform::Error&) {
        return std::nullopt;
    }
    if (!value.isObject())
        return std::nullopt;
    // Used when the contents hold no name string: "api/orders.json" gives "orders". A name that is
    // present but empty is kept as it is.
    const std::string defaultName = fs::path(path).stem().string();
    if (kind == RepoFiles::JSONKind::collection) {
        const auto* info = value.member("info");
        const auto* name = info && info->isObject() ? info->member("name") : nullptr;
        return FoundFile {path, Kind::collection, name && name->asString() ? *name->asString() : defaultName};
    }
    const auto* name = value.member("name");
    return FoundFile {path, Kind::environment, name && name->asString() ? *name->asString() : defaultName};
}

FoundFile FoundFile::named(const std::string& path, Kind kind, const fs::path& top)
{
    if (kind == Kind::collection) {
        // A folder reached through a link names nothing beyond its path.
        if (!KelvorPlatform::isInside(top, path))
            return {path, kind, CollectionV3::fileDisplayName(path)};
        return {path, kind, CollectionV3::collectionName(top / path)};
    }
    // Environments and globals share this reader. A failed read or parse falls through to the name
    // made from the path.
    if (const auto bytes = readBelow(top, path, workTreeReadLimit)) {
        try {
            return {path, kind, EnvironmentV3::read(GitText::view(*bytes), path).name};
        } catch (const KelvorPlatform::Error&) {
        }
    }
    return {path, kind, CollectionV3::fileDisplayName(path)};
}

FoundFile FoundFile::recognised(const std::string& path, const fs::path& top)
{
    // The lowered copy serves the extension tests only; the path that is opened and returned keeps
    // its case.
    const auto lower = KelvorPlatform::asciiLowercased(path);
    if (lower.ends_with(".json")) {
        if (const auto bytes = readBelow(top, path, workTreeReadLimit))
            if (auto found = fromData(path, GitText::view(*bytes)))
                return *found;
        // Reached when the file can't be read or its contents are neither kind, so a chosen .json
        // path still gives a result.
        return {path, Kind::collection, CollectionV3::fileDisplayName(path)};
    }
    constexpr std::string_view globals = "postman/globals/workspace.globals.yaml";
    Kind kind = Kind::collection;
    // Tested before the extensions, since this path ends in ".yaml" too and would pass for an
    // environment. The added "/" makes the match start at a folder name, and the case must match
    // exactly.
    if (path == globals || path.ends_with("/" + std::string(globals)))
        kind = Kind::globals;
    else if (lower.ends_with(".yaml") || lower.ends_with(".yml"))
        kind = Kind::environment;
    return named(path, kind, top);
}

std::vector<FoundFile> FoundFile::v3Candidates(const std::vector<std::string>& paths)
{
    constexpr std::string_view collections = "postman/collections/";
    constexpr std::string_view environments = "postman/environments/";
    constexpr std::string_view globals = "postman/globals/";
    std::vector<FoundFile> found;
    // Gathers, for each collection folder, the paths inside it. The folder can be judged only once
    // the whole list has been seen, so nothing is added to the result for it in this loop.
    std::map<std::string, std::vector<std::string>> folders;
    for (const auto& path : paths) {
        if (const auto at = markerAtBoundary(path, collections)) {
            const auto start = *at + collections.size();
            const auto rest = std::string_view(path).substr(start);
            if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
                // For "api/postman/collections/Orders/get/x.yaml" the marker is at 4 and start is
                // 24, so the key is "api/postman/collections/Orders" and the inner path is
                // "get/x.yaml".
                folders[path.substr(0, start) + std::string(rest.substr(0, slash))].emplace_back(rest.substr(slash + 1));
                continue;
            }
        }
        if (const auto at = markerAtBoundary(path, environments)) {
            const auto rest = std::string_view(path).substr(*at + environments.size());
            // Only files directly in the environments folder count; one in a subfolder goes on to
            // the globals test.
            if (rest.find('/') == std::string_view::npos && rest.ends_with(EnvironmentV3::fileSuffix)) {
                found.push_back({path, Kind::environment, ""});
                continue;
            }
        }
        if (const auto at = markerAtBoundary(path, globals)) {
            if (std::string_view(path).substr(*at + globals.size()) == CollectionV3::globalsFileName)
                found.push_back({path, Kind::globals, ""});
        }
    }
    for (const auto& [folder, inner] : folders)
        if (RepoFiles::isV3Folder(inner))
            found.push_back({folder, Kind::collection, ""});
    // Environments and globals were added in input order and the folders after them, so this sort
    // is what gives the order by path.
    std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
    return found;
}

std::vector<FoundFile> FoundFile::v3Files(const std::vector<std::string>& paths, const fs::path& top)
{
    auto candidates = v3Candidates(paths);
    // Path and kind stay the same and only the name is filled in, so the sorted order still holds.
    for (auto& candidate : candidates)
        candidate = named(candidate.path, candidate.kind, top);
    return candidates;
}

} // namespace TrevixKit
