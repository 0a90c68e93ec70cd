/*
 * Turns the state of an unfinished pull into JSON and back, and works out for a single conflict
 * how its versions merge and which path the result belongs at. Decoding is all or nothing: the
 * small readers throw Undecodable on a bad member, and PullState::decode turns that into none, so
 * no half-read state gets out. Member names and stage texts must stay the same on the writing and
 * the reading side. The flags saved with a conflict steer fieldMerge, so a reloaded conflict takes
 * the same merge route as before.
 */
#include <TrevixKit/merge/PullState.h>

#include <TrevixKit/git/GitBranch.h>
#include <TrevixKit/merge/CollectionV3Merge.h>
#include <TrevixKit/merge/EnvironmentMerge.h>
#include <TrevixKit/merge/PullV3.h>
#include <TrevixKit/model/JSONReader.h>
#include <TrevixKit/storage/RepoFiles.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/YAML.h>
#include <json/JSONWriter.h>
#include <platform/OutsideMarks.h>
#include <platform/Base64.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <functional>

namespace TrevixKit {
namespace {

using KelvorPlatform::textHasPrefix;

// A present member of the wrong type, or a missing required one, makes the whole file undecodable.
struct Undecodable {};

// A member set to null counts as absent, so the readers built on this give none for it instead of
// failing.
const JSONValue* member(const JSONObject& object, std::string_view key)
{
    const auto* value = object.find(key);
    return value && !value->isNull() ? value : nullptr;
}

// Absent gives none, while present but not text throws. An empty text is a value and is returned
// as one.
std::optional<std::string> optionalString(const JSONObject& object, std::string_view key)
{
    const auto* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->asString())
        throw Undecodable{};
    return *value->asString();
}

std::string requiredString(const JSONObject& object, std::string_view key)
{
    auto text = optionalString(object, key);
    if (!text)
        throw Undecodable{};
    return *text;
}

std::optional<bool> optionalBool(const JSONObject& object, std::string_view key)
{
    const auto* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        throw Undecodable{};
    return *value->asBool();
}

// One element that isn't text fails the whole list. An empty array gives an empty vector, not
// none, so callers can tell it from an absent member.
std::optional<std::vector<std::string>> optionalStrings(const JSONObject& object, std::string_view key)
{
    const auto* value = member(object, key);
    if (!value)
        return std::nullopt;
    const auto* array = value->asArray();
    if (!array)
        throw Undecodable{};
    std::vector<std::string> texts;
    for (const auto& element : *array) {
        if (!element.asString())
            throw Undecodable{};
        texts.push_back(*element.asString());
    }
    return texts;
}

// File versions travel as Base64 because their bytes need not be valid JSON text. Text that can't
// be decoded throws, just as a wrong type does.
std::optional<std::string> optionalBytes(const JSONObject& object, std::string_view key)
{
    auto text = optionalString(object, key);
    if (!text)
        return std::nullopt;
    auto bytes = KelvorPlatform::base64Decoded(*text);
    if (!bytes)
        throw Undecodable{};
    return std::string(bytes->begin(), bytes->end());
}

JSONValue strings(const std::vector<std::string>& texts)
{
    JSONArray array;
    array.reserve(texts.size());
    for (const auto& text : texts)
        array.emplace_back(text);
    return array;
}

// Members without a value are left out rather than written as null. An empty version is still
// written, which keeps a file with no bytes distinct from a file that isn't there.
JSONValue encodeConflict(const PullConflict& conflict)
{
    JSONObject object;
    object.set("path", conflict.path);
    object.set("stage", std::string(rawValue(conflict.stage)));
    if (conflict.mine)
        object.set("mine", KelvorPlatform::base64Encoded(std::string_view(*conflict.mine)));
    if (conflict.theirs)
        object.set("theirs", KelvorPlatform::base64Encoded(std::string_view(*conflict.theirs)));
    if (conflict.theirAuthor)
        object.set("theirAuthor", *conflict.theirAuthor);
    if (conflict.theirSummary)
        object.set("theirSummary", *conflict.theirSummary);
    if (conflict.base)
        object.set("base", KelvorPlatform::base64Encoded(std::string_view(*conflict.base)));
    if (conflict.otherPaths)
        object.set("otherPaths", strings(*conflict.otherPaths));
    if (conflict.byField)
        object.set("byField", *conflict.byField);
    if (conflict.isCollectionFile)
        object.set("isCollectionFile", *conflict.isCollectionFile);
    if (conflict.v3Folder)
        object.set("v3Folder", *conflict.v3Folder);
    return object;
}

PullConflict decodeConflict(const JSONValue& value)
{
    const auto* object = value.asObject();
    if (!object)
        throw Undecodable{};
    PullConflict conflict;
    conflict.path = requiredString(*object, "path");
    const auto stage = requiredString(*object, "stage");
    // These are the texts rawValue gives. Any other text makes the whole state undecodable rather
    // than picking a default stage.
    if (stage == "merge")
        conflict.stage = PullConflict::Stage::merge;
    else if (stage == "reapply")
        conflict.stage = PullConflict::Stage::reapply;
    else
        throw Undecodable{};
    conflict.mine = optionalBytes(*object, "mine");
    conflict.theirs = optionalBytes(*object, "theirs");
    conflict.theirAuthor = optionalString(*object, "theirAuthor");
    conflict.theirSummary = optionalString(*object, "theirSummary");
    conflict.base = optionalBytes(*object, "base");
    conflict.otherPaths = optionalStrings(*object, "otherPaths");
    conflict.byField = optionalBool(*object, "byField");
    conflict.isCollectionFile = optionalBool(*object, "isCollectionFile");
    conflict.v3Folder = optionalString(*object, "v3Folder");
    return conflict;
}

// Gives none both for text the reader rejects and for JSON whose top value isn't an object, so
// callers have one failure to handle.
std::optional<JSONObject> savedObject(std::string_view json)
{
    try {
        auto value = JSONReader::read(json);
        if (auto* object = value.asObject())
            return std::move(*object);
    } catch (const KelvorPlatform::Error&) {
    }
    return std::nullopt;
}

bool isEnvironmentFilePath(std::string_view path)
{
    constexpr std::string_view globals = "postman/globals/workspace.globals.yaml";
    // The globals file matches at the top or below a folder:
    // "a/postman/globals/workspace.globals.yaml" does, "xpostman/globals/workspace.globals.yaml"
    // does not. The size test comes first because the index of the character before the suffix
    // would otherwise wrap below zero when both are equally long.
    return path.ends_with(".environment.yaml") || path == globals ||
           (path.size() > globals.size() && path.ends_with(globals) && path[path.size() - globals.size() - 1] == '/');
}

} // namespace

// The result becomes part of the encoded state, so changing a text here makes states saved earlier
// fail to decode.
std::string_view rawValue(PullConflict::Stage stage)
{
    return stage == PullConflict::Stage::merge ? "merge" : "reapply";
}

// Conflicts of the reapply stage alone don't count, as they come from putting the stash back and
// not from git's merge. A single path in outside is enough, even with no conflicts.
bool PullState::needsMergeCommit() const
{
    if (!outside.empty())
        return true;
    return std::any_of(conflicts.begin(), conflicts.end(),
                       [](const PullConflict& conflict) { return conflict.stage == PullConflict::Stage::merge; });
}

// The inProgress mark belongs to the saved text, not to PullState: it is written only when true,
// decode does not return it, and isInProgress reads it separately.
std::string PullState::encode(bool inProgress) const
{
    JSONObject object;
    if (stash)
        object.set("stash", *stash);
    object.set("before", before);
    JSONArray list;
    list.reserve(conflicts.size());
    for (const auto& conflict : conflicts)
        list.push_back(encodeConflict(conflict));
    object.set("conflicts", std::move(list));
    object.set("outside", strings(outside));
    if (switchedTo)
        object.set("switchedTo", *switchedTo);
    if (byEditor)
        object.set("byEditor", *byEditor);
    if (renames) {
        JSONObject map;
        // The key is the path as it is now and the value the one it had before, the same direction
        // in which reapplyStash looks up an added file.
        for (const auto& [current, former] : *renames)
            map.set(current, former);
        object.set("renames", std::move(map));
    }
    if (stashTop)
        object.set("stashTop", *stashTop);
    if (inProgress)
        object.set("inProgress", true);
    return KelvorJSON::JSONWriter::write(object);
}

// Requires before, conflicts and outside; the other members may be absent. One bad conflict in the
// list discards the entire state.
std::optional<PullState> PullState::decode(std::string_view json)
{
    const auto object = savedObject(json);
    if (!object)
        return std::nullopt;
    try {
        PullState state;
        state.stash = optionalString(*object, "stash");
        state.before = requiredString(*object, "before");
        const auto* conflicts = member(*object, "conflicts");
        if (!conflicts || !conflicts->asArray())
            throw Undecodable{};
        for (const auto& conflict : *conflicts->asArray())
            state.conflicts.push_back(decodeConflict(conflict));
        // The reader treats the list as optional, so its absence has to be turned into a failure
        // here. An empty list passes.
        auto outside = optionalStrings(*object, "outside");
        if (!outside)
            throw Undecodable{};
        state.outside = std::move(*outside);
        state.switchedTo = optionalString(*object, "switchedTo");
        state.byEditor = optionalBool(*object, "byEditor");
        if (const auto* renames = member(*object, "renames")) {
            const auto* map = renames->asObject();
            if (!map)
                throw Undecodable{};
            std::map<std::string, std::string> paths;
            for (const auto& [current, former] : *map) {
                if (!former.asString())
                    throw Undecodable{};
                paths[current] = *former.asString();
            }
            state.renames = std::move(paths);
        }
        state.stashTop = optionalString(*object, "stashTop");
        return state;
    } catch (const Undecodable&) {
        return std::nullopt;
    }
}

// Looks at the one flag without checking the rest, so it can answer true for a text decode gives
// none for. A missing flag or one that isn't a boolean counts as false.
bool PullState::isInProgress(std::string_view json)
{
    const auto object = savedObject(json);
    if (!object)
        return false;
    const auto* flag = object->find("inProgress");
    return flag && flag->asBool() == true;
}

std::string PullChangesKept::description() const
{
    // The stash message is quoted as git's stash list shows it, untranslated.
    return KelvorPlatform::tr("KelvorTrevix couldn’t put back your changes not committed. They’re kept in git’s stash as “%1”: "
                              "git stash list in a terminal shows it.",
                              {std::string(pullStashMessage)});
}

std::string FileNotMerged::description() const
{
    switch (m_kind) {
    case Kind::tooLarge:
        // The 64 MiB in this message is fixed text and has to be changed together with
        // maxMergeBytes, which is 64 * 1024 * 1024 bytes.
        return KelvorPlatform::tr("“%1” is too large to merge: it holds more than 64 MiB.", {KelvorPlatform::markedName(m_path)});
    case Kind::unreadable:
        return KelvorPlatform::tr("“%1” couldn’t be read, so it couldn’t be merged.", {KelvorPlatform::markedName(m_path)});
    }
    return {};
}

// The conflict's own path comes first, and targetPath depends on that order when more than one
// candidate fits.
std::vector<std::string> PullConflict::paths() const
{
    std::vector<std::string> all{path};
    if (otherPaths)
        all.insert(all.end(), otherPaths->begin(), otherPaths->end());
    return all;
}

// Chooses the merger by the kind of file, and gives none when the versions can't be merged by
// field. The order of the tests matters: an environment file is recognised by its path before
// v3Folder or isCollectionFile is considered, even if those are set.
std::optional<FieldMerge> PullConflict::fieldMerge(const FieldChoices& choices) const
{
    if (byField != true)
        return std::nullopt;
    if (isEnvironmentFilePath(path))
        return EnvironmentV3::mergeFile(path, base, mine, theirs, choices);
    if (v3Folder) {
        // The added slash keeps a neighbour with a longer name out: for folder "a/b", "a/b/c.yaml"
        // is merged as "c.yaml", while "a/bc/d.yaml" gives none.
        if (!textHasPrefix(path, *v3Folder + "/"))
            return std::nullopt;
        return CollectionV3::mergeFile(std::string_view(path).substr(v3Folder->size() + 1), base, mine, theirs, choices);
    }
    if (isCollectionFile == true)
        return RepoFiles::mergeCollectionFile(path, base, mine, theirs, choices);
    const auto kind = spaceFileKindOfPath(path);
    if (!kind)
        return std::nullopt;
    return FieldMerge::merge(*kind, base, mine, theirs, choices);
}

// When a moved or renamed item has several possible paths, picks the one whose file name suits the
// name inside the merged bytes. With no other paths, or no bytes because the result is a deletion,
// the conflict's own path stands.
std::string PullConflict::targetPath(const std::optional<std::string>& bytes) const
{
    if (!otherPaths || otherPaths->empty() || !bytes)
        return path;
    const auto all = paths();
    if (v3Folder) {
        if (auto found = CollectionV3::pathForItem(*bytes, all, *v3Folder))
            return *found;
        return path;
    }
    std::optional<std::string> name;
    // Bytes the reader rejects, or a name that isn't text, leave name empty, and the conflict's
    // own path is used instead of an error being raised.
    try {
        const auto value = JSONReader::read(*bytes);
        if (const auto* text = value.member("name"); text && text->asString())
            name = *text->asString();
    } catch (const KelvorPlatform::Error&) {
    }
    if (!name)
        return path;
    const auto safe = SpaceLayout::safeFileName(*name);
    // Only the last path component is compared, so the folder plays no part, and the first match
    // wins.
    for (const auto& candidate : all) {
        if (SpaceLayout::fileName(SpaceLayout::lastComponent(candidate), safe, false))
            return candidate;
    }
    return path;
}

} // namespace TrevixKit

// Authors, other paths and the merge flags are left out, so conflicts differing only in those get
// the same hash. That is allowed, but equality then has to tell them apart.
std::size_t std::hash<TrevixKit::PullConflict>::operator()(const TrevixKit::PullConflict& conflict) const noexcept
{
    std::size_t seed = std::hash<std::string>{}(conflict.path);
    // Each step also folds in the seed so far, so the order counts: swapping mine and theirs
    // normally gives another hash.
    const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(static_cast<std::size_t>(conflict.stage));
    mix(std::hash<std::optional<std::string>>{}(conflict.mine));
    mix(std::hash<std::optional<std::string>>{}(conflict.theirs));
    mix(std::hash<std::optional<std::string>>{}(conflict.base));
    return seed;
}
