/*
 * Keeps the list of team spaces as one JSON text in the user defaults and works out which space to
 * open, what to call it and whether its folder can be used. A change reads the list through
 * teamSpaces(), alters that copy and writes it back whole through saveTeamSpaces(), with decode()
 * and encode() converting single entries. The optional files decide how a team space's folder is
 * tested: as a git repository when they are present, as a workspace folder when not. The seen
 * files go into the space's own data folder, apart from the defaults.
 */
#include <KelvorTrevix/model/app/Space.h>

#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/model/Hashing.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <json/JSONWriter.h>
#include <platform/AppPaths.h>
#include <platform/Files.h>
#include <platform/Translate.h>
#include <platform/UUID.h>
#include <platform/UserDefaults.h>

#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;
using KelvorJSON::JSONArray;
using KelvorJSON::JSONObject;
using KelvorJSON::JSONValue;

namespace KelvorTrevix {

namespace {

// "." and ".." resolved without asking the disk, as a file URL is standardised.
std::string standardisedPath(const fs::path& folder)
{
    // Works on the text alone: "/work/x/../api/" becomes "/work/api/" and then "/work/api", while
    // "/" stays as it is. A symbolic link and its target remain two different paths.
    fs::path normal = folder.lexically_normal();
    std::string text = normal.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// A folder, a file (as in a git worktree) or a symbolic link named ".git" counts, even a link that
// leads nowhere, because symlink_status does not follow it. A lookup that fails, for instance for
// lack of permission, counts as no repository.
bool holdsGitEntry(const fs::path& folder)
{
    std::error_code error;
    return fs::symlink_status(folder / ".git", error).type() != fs::file_type::not_found && !error;
}

} // namespace

Space Space::personal()
{
    return Space {std::string(personalID), (KelvorPlatform::AppPaths::dataFolder() / "Personal").string(), std::nullopt};
}

fs::path Space::dataFolder() const
{
    return KelvorPlatform::AppPaths::dataFolder() / "Spaces" / id;
}

void Space::saveSeenFiles(const std::set<std::string>& paths) const
{
    const fs::path folder = dataFolder();
    // std::set of UTF-8 strings sorts bytewise, which is the order of Unicode scalar values.
    JSONArray list;
    list.reserve(paths.size());
    for (const auto& path : paths)
        list.emplace_back(path);
    try {
        KelvorJSON::JSONWriter::Options options;
        options.escapeSlashes = false;
        // Which files of the user's repository were seen is theirs alone: 0600 in a 0700 folder.
        KelvorPlatform::createPrivateFolder(folder);
        const fs::path file = folder / "seen-files.json";
        KelvorPlatform::writeFileAtomically(file, KelvorJSON::JSONWriter::write(JSONValue(list), options), 0600);
        KelvorPlatform::makePrivate(file);
    } catch (const std::exception&) {
        // The previous file stays; a later save writes the set again.
    }
}

std::optional<std::set<std::string>> Space::seenFiles() const
{
    // An empty array gives an empty set, which a caller can tell from the nullopt of a missing or
    // unusable file. One entry that isn't text discards the whole set.
    try {
        const std::string text = KelvorPlatform::readFile(dataFolder() / "seen-files.json", TrevixKit::WorkspaceFiles::maxFileBytes);
        const JSONValue value = JSONValue::parse(text);
        const JSONArray* array = value.asArray();
        if (!array)
            return std::nullopt;
        std::set<std::string> paths;
        for (const auto& entry : *array) {
            const std::string* path = entry.asString();
            if (!path)
                return std::nullopt;
            paths.insert(*path);
        }
        return paths;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<Space> Space::teamSpaces(const KelvorPlatform::UserDefaults& defaults)
{
    const auto text = defaults.stringValue(teamSpacesKey);
    if (!text)
        return {};
    // decode() throws on the first entry it can't use and the handler below then returns an empty
    // list, so the result is never a part of the saved list.
    try {
        const JSONValue value = JSONValue::parse(*text);
        const JSONArray* array = value.asArray();
        if (!array)
            return {};
        std::vector<Space> spaces;
        spaces.reserve(array->size());
        for (const auto& element : *array)
            spaces.push_back(decode(element));
        return spaces;
    } catch (const std::exception&) {
        return {};
    }
}

void Space::saveTeamSpaces(const std::vector<Space>& spaces, KelvorPlatform::UserDefaults& defaults)
{
    JSONArray list;
    list.reserve(spaces.size());
    for (const auto& space : spaces)
        list.push_back(space.encode());
    try {
        KelvorJSON::JSONWriter::Options options;
        options.escapeSlashes = false;
        defaults.setString(teamSpacesKey, KelvorJSON::JSONWriter::write(JSONValue(std::move(list)), options));
    } catch (const KelvorJSON::JSONWriteError&) {
        defaults.remove(teamSpacesKey);
    } catch (const std::exception&) {
        // A defaults file that can't be written keeps the value in memory; nothing to report.
    }
}

Space Space::addTeamSpace(const fs::path& folder, const std::optional<std::vector<std::string>>& files,
                          KelvorPlatform::UserDefaults& defaults)
{
    const std::string newPath = standardisedPath(folder);
    std::vector<Space> spaces = teamSpaces(defaults);
    for (const auto& entry : spaces) {
        if (standardisedPath(entry.path) != newPath)
            continue;
        // Without files the caller asks for no change. Lists compare in order, so {"a", "b"} given
        // for a saved {"b", "a"} counts as a change and is written. The entry keeps its id and its
        // path as saved.
        if (!files || entry.files == files)
            return entry;
        Space changed {entry.id, entry.path, files};
        for (auto& other : spaces) {
            if (other.id == changed.id)
                other = changed;
        }
        saveTeamSpaces(spaces, defaults);
        return changed;
    }
    Space added {KelvorPlatform::UUID::random().string(), newPath, files};
    spaces.push_back(added);
    saveTeamSpaces(spaces, defaults);
    return added;
}

Space Space::updateTeamSpace(const Space& space, KelvorPlatform::UserDefaults& defaults)
{
    std::vector<Space> spaces = teamSpaces(defaults);
    for (auto& entry : spaces) {
        if (entry.id == space.id)
            entry = space;
    }
    saveTeamSpaces(spaces, defaults);
    return space;
}

Space Space::relocateTeamSpace(std::string_view id, const std::optional<std::vector<std::string>>& files,
                               const fs::path& folder, KelvorPlatform::UserDefaults& defaults)
{
    // The id stays, so dataFolder() and a remembered current space still lead to this space after
    // the move. An id that isn't listed adds nothing: the list is written back as it was read, and
    // the returned space is not in it.
    Space moved {std::string(id), standardisedPath(folder), files};
    std::vector<Space> spaces = teamSpaces(defaults);
    for (auto& entry : spaces) {
        if (entry.id == id)
            entry = moved;
    }
    saveTeamSpaces(spaces, defaults);
    return moved;
}

void Space::removeTeamSpace(std::string_view id, KelvorPlatform::UserDefaults& defaults)
{
    std::vector<Space> spaces = teamSpaces(defaults);
    std::erase_if(spaces, [id](const Space& space) { return space.id == id; });
    saveTeamSpaces(spaces, defaults);
}

bool Space::isMissing() const
{
    if (files)
        return !holdsGitEntry(path);
    if (id == personalID)
        return false;
    return TrevixKit::WorkspaceFiles::folderState(path).kind != TrevixKit::WorkspaceFiles::FolderState::Kind::workspace;
}

// Applies the same tests as isMissing(), so a space made from a folder accepted here isn't
// reported missing while the folder stays as it is.
bool Space::folderMatches(const fs::path& folder, const std::optional<std::vector<std::string>>& files)
{
    if (files)
        return holdsGitEntry(folder);
    return TrevixKit::WorkspaceFiles::folderState(folder).kind == TrevixKit::WorkspaceFiles::FolderState::Kind::workspace;
}

Space::Current Space::current(const KelvorPlatform::UserDefaults& defaults)
{
    const Space personalSpace = personal();
    const auto wanted = defaults.stringValue(currentSpaceKey);
    // A remembered id that is no longer listed also ends at the personal space, but silently; only
    // a listed space whose folder fails isMissing() brings a sentence.
    if (!wanted || *wanted == personalID)
        return {personalSpace, std::nullopt};
    for (const auto& entry : teamSpaces(defaults)) {
        if (entry.id != *wanted)
            continue;
        if (entry.isMissing()) {
            // The remembered id is left in the defaults, so the team space can open again at a
            // later start once its folder is back.
            return {personalSpace, KelvorPlatform::tr("The folder of “%1” isn’t at %2 anymore, so your personal space is open.",
                                                      {shownName(entry.name()), shownName(entry.location())})};
        }
        return {entry, std::nullopt};
    }
    return {personalSpace, std::nullopt};
}

std::string Space::name() const
{
    if (id == personalID)
        return KelvorPlatform::tr("Personal");
    // A path ending in a slash has an empty filename: "/work/api/" steps up to "/work/api" and
    // gives "api". For "/" the root test ends the loop, since the root is its own parent, and the
    // name is empty.
    fs::path folder(path);
    while (!folder.empty() && folder.filename().empty() && folder != folder.root_path())
        folder = folder.parent_path();
    return folder.filename().string();
}

std::string Space::location() const
{
    if (id == personalID)
        return KelvorPlatform::tr("Only on this computer");
    return shownPath(path);
}

std::string Space::shownPath(const fs::path& file)
{
    const std::string path = file.string();
    std::string home = KelvorPlatform::AppPaths::homeFolder().string();
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    // The match must end at a slash or at the end of the path: with the home "/home/me",
    // "/home/me/api" becomes "~/api" and "/home/me" becomes "~", but "/home/me2/api" stays whole.
    if (!home.empty() && home != "/" && path.compare(0, home.size(), home) == 0
        && (path.size() == home.size() || path[home.size()] == '/'))
        return "~" + path.substr(home.size());
    return path;
}

std::string Space::displayName(const std::vector<Space>& among) const
{
    const std::string own = name();
    for (const auto& other : among) {
        // The list may hold this space too, and without the skip it would clash with its own name.
        // Another space called "api" turns this one's "api" into "api — /work/api".
        if (other.id == id)
            continue;
        if (other.name() == own)
            return own + " — " + location();
    }
    return own;
}

std::optional<fs::path> Space::cloneParent(const KelvorPlatform::UserDefaults& defaults)
{
    if (auto text = defaults.stringValue(cloneParentKey))
        return fs::path(*text);
    return std::nullopt;
}

Space Space::decode(const JSONValue& value)
{
    const JSONValue* id = value.member("id");
    const JSONValue* path = value.member("path");
    if (!id || !id->asString() || !path || !path->asString())
        throw std::invalid_argument("a space needs an id and a path");
    Space space {*id->asString(), *path->asString(), std::nullopt};
    // An absent "files" stays nullopt while an empty array becomes an empty list. encode() keeps
    // the two apart by writing the key only when there is a list.
    if (const JSONValue* files = value.member("files")) {
        const JSONArray* list = files->asArray();
        if (!list)
            throw std::invalid_argument("a space's files are a list of texts");
        std::vector<std::string> texts;
        texts.reserve(list->size());
        for (const auto& element : *list) {
            if (!element.asString())
                throw std::invalid_argument("a space's files are a list of texts");
            texts.push_back(*element.asString());
        }
        space.files = std::move(texts);
    }
    return space;
}

JSONValue Space::encode() const
{
    JSONObject object {{"id", JSONValue(id)}, {"path", JSONValue(path)}};
    if (files) {
        JSONArray list(files->begin(), files->end());
        object.set("files", JSONValue(std::move(list)));
    }
    return JSONValue(std::move(object));
}

} // namespace KelvorTrevix

std::size_t std::hash<KelvorTrevix::Space>::operator()(const KelvorTrevix::Space& space) const noexcept
{
    std::size_t seed = 0;
    const std::hash<std::string> text;
    TrevixKit::Hashing::combine(seed, text(space.id));
    TrevixKit::Hashing::combine(seed, text(space.path));
    // The hash covers the same three fields as the defaulted operator==, so equal spaces hash
    // alike. This flag feeds in whether there is a list at all, as no list and an empty one are
    // unequal.
    TrevixKit::Hashing::combine(seed, space.files ? 1 : 0);
    if (space.files) {
        TrevixKit::Hashing::combine(seed, space.files->size());
        for (const auto& file : *space.files)
            TrevixKit::Hashing::combine(seed, text(file));
    }
    return seed;
}
