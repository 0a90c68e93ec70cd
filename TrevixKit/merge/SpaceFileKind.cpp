/*
 * Sorts space files into kinds, by unit, name or path, and brings a file's bytes to one canonical
 * form for its kind. The normalizing functions all go through normalized(), which throws on bytes
 * it can't decode; the two wrappers turn that into none.
 */
#include <TrevixKit/merge/SpaceFileKind.h>

#include <TrevixKit/model/CollectionFile.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/Error.h>

#include <exception>

namespace TrevixKit {
SpaceFileKind spaceFileKind(Unit::Kind kind)
{
    switch (kind) {
    case Unit::Kind::collection:
        return SpaceFileKind::collection;
    case Unit::Kind::folder:
        return SpaceFileKind::folder;
    case Unit::Kind::request:
        return SpaceFileKind::request;
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about a new case.
    return SpaceFileKind::request;
}

std::string_view rawValue(SpaceFileKind kind)
{
    switch (kind) {
    case SpaceFileKind::request:
        return "request";
    case SpaceFileKind::folder:
        return "folder";
    case SpaceFileKind::collection:
        return "collection";
    case SpaceFileKind::environment:
        return "environment";
    }
    return "request";
}

std::optional<SpaceFileKind> spaceFileKind(std::string_view raw)
{
    // Searching through rawValue keeps both directions in step. A new kind has to be added to this
    // list too, or its name won't be found.
    for (auto kind : {SpaceFileKind::request, SpaceFileKind::folder, SpaceFileKind::collection, SpaceFileKind::environment})
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

std::optional<SpaceFileKind> spaceFileKindOfPath(std::string_view path)
{
    if (!std::string_view(path).ends_with(".json"))
        return std::nullopt;
    if (std::string_view(path).starts_with("environments/"))
        return SpaceFileKind::environment;
    if (std::string_view(path).starts_with("collections/")) {
        // The two reserved names are tested before the fallback: "collections/a/_folder.json" is a
        // folder, "collections/a/b.json" a request.
        const std::string last = SpaceLayout::lastComponent(path);
        if (last == "_collection.json")
            return SpaceFileKind::collection;
        if (last == "_folder.json")
            return SpaceFileKind::folder;
        return SpaceFileKind::request;
    }
    return std::nullopt;
}

std::string normalized(SpaceFileKind kind, std::string_view bytes)
{
    switch (kind) {
    case SpaceFileKind::request: {
        Item item = CollectionFile::decodeItem(bytes);
        // A request file holds no children, so any found in the bytes don't count.
        item.children.reset();
        // An item with neither a request nor a connection gets an empty GET, so it has the same
        // canonical form as one that spells out that blank request.
        if (!item.request && !item.connection) {
            Request blank;
            blank.method = "GET";
            blank.url.setRaw("");
            item.request = std::move(blank);
        }
        return item.spaceFileData();
    }
    case SpaceFileKind::folder: {
        Item item = CollectionFile::decodeItem(bytes);
        item.request.reset();
        item.connection.reset();
        // The list is set but empty: the item stays a folder, while its former children and any
        // request or connection are left out of the comparison.
        item.children = std::vector<Item>{};
        return item.spaceFileData();
    }
    case SpaceFileKind::collection:
        return SpaceLayout::CollectionSettings::decode(JSONValue::parse(bytes), CodingOptions::spaceFile()).spaceFileData();
    case SpaceFileKind::environment: {
        VariableEnvironment environment = CollectionFile::decodeEnvironment(bytes);
        // Whatever scope the file states is replaced, so two files that differ only in scope
        // normalize alike.
        environment.scope = "environment";
        return WorkspaceFiles::strippingSecrets(std::move(environment)).spaceFileData();
    }
    }
    return {};
}

std::optional<std::string> normalizedData(SpaceFileKind kind, const JSONValue& value)
{
    try {
        return normalized(kind, value.serialized());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<JSONValue> normalizedValue(SpaceFileKind kind, std::string_view bytes)
{
    try {
        // Decoding and the second parse share one try, so a failure of either gives none.
        return JSONValue::parse(normalized(kind, bytes));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace TrevixKit
