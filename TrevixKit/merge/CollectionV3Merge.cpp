/*
 * Merges three versions of one item file by turning each YAML version into a comparable JSON form,
 * merging the forms field by field, and handing the result to the shared side writer. The kind of
 * owner derived from the path selects both the maker of the form and the writer. The writer gets
 * two callbacks, one that puts merged JSON onto a side's bytes and one that checks that the
 * written text reads back to the same value. An input that cannot be handled ends in none instead
 * of a partial merge.
 */
#include <TrevixKit/merge/CollectionV3Merge.h>
#include <TrevixKit/merge/PullV3.h>

#include <TrevixKit/merge/SideWriting.h>

#include <TrevixKit/model/CollectionFile.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/Comparable.h>
#include <TrevixKit/v3/FileEdit.h>

#include <exception>
#include <functional>

namespace TrevixKit::CollectionV3 {
namespace {

constexpr std::string_view requestSuffix = ".request.yaml";

// `Login.request.yaml` gives `Login`; text without the suffix comes back unchanged.
std::string withoutSuffix(std::string text, std::string_view suffix)
{
    if (text.ends_with(suffix))
        text.resize(text.size() - suffix.size());
    return text;
}

} // namespace

std::optional<std::string> mergedRequestFile(std::string_view json, std::string_view onto, std::string_view fileName)
{
    Item item = SpaceLayout::itemFromJSON(json);
    // The description sits inside the request in the JSON form, and the item is all the writer
    // receives, so it is copied up to the item first.
    if (item.request)
        item.description = item.request->description;
    return editedRequestFile(item, onto, fileName, {});
}

std::optional<std::string> mergedFolderFile(std::string_view json, std::string_view onto, std::string_view folderName)
{
    Item item = CollectionFile::decodeItem(json);
    // An empty but present list makes the item a folder without claiming anything about its
    // contents.
    item.children = std::vector<Item>{};
    return editedFolderDefinition(item, onto, folderName);
}

std::optional<std::string> mergedCollectionFile(std::string_view json, std::string_view onto)
{
    const auto settings = SpaceLayout::CollectionSettings::decode(JSONValue::parse(json), CodingOptions::spaceFile());
    return editedCollectionDefinition(settings.collection, onto, "");
}

std::optional<FieldMerge> mergeFile(std::string_view path, const std::optional<std::string>& base,
                                    const std::optional<std::string>& mine, const std::optional<std::string>& theirs,
                                    const FieldChoices& choices)
{
    const Owner owner(path);
    // The path must be exactly the owner's own file. A saved message, for example, belongs to a
    // request but is not its file, so it is refused.
    if (owner.kind() == Owner::Kind::other || owner.filePath() != std::string(path) || !base)
        return std::nullopt;

    std::string ownName, fileName;
    SpaceFileKind kind = SpaceFileKind::collection;
    if (owner.kind() == Owner::Kind::folder) {
        ownName = SpaceLayout::lastComponent(owner.payload());
        kind = SpaceFileKind::folder;
    } else if (owner.kind() == Owner::Kind::request) {
        fileName = SpaceLayout::lastComponent(path);
        ownName = withoutSuffix(fileName, requestSuffix);
        kind = SpaceFileKind::request;
    }

    // The comparable form of one version, by the owner's maker.
    auto formOf = [&](const YAML& root) -> std::optional<std::string> {
        switch (owner.kind()) {
        case Owner::Kind::request:
            return comparableRequest(root, ownName);
        case Owner::Kind::folder:
            return comparableFolder(root, ownName);
        default:
            return comparableCollection(root);
        }
    };
    // The owner's writer onto one version's bytes (none: unchanged).
    auto write = [&](std::string_view json, std::string_view onto) -> std::optional<std::string> {
        switch (owner.kind()) {
        case Owner::Kind::request:
            return mergedRequestFile(json, onto, fileName);
        case Owner::Kind::folder:
            return mergedFolderFile(json, onto, ownName);
        default:
            return mergedCollectionFile(json, onto);
        }
    };

    std::optional<std::string> forms[3];   // base, mine, theirs
    // Pointers keep the order base, mine, theirs, matching `forms` index by index.
    const std::optional<std::string>* versions[3] = {&base, &mine, &theirs};
    try {
        for (int i = 0; i < 3; ++i) {
            // A missing side is no failure: its form stays none, and the field merge sees it as
            // absent.
            if (!*versions[i])
                continue;
            auto root = yamlMapping(**versions[i]);
            if (!root)
                return std::nullopt;
            // A request that the reader marks as unavailable is not merged, even though its YAML
            // parses.
            if (owner.kind() == Owner::Kind::request && requestItem(*root, ownName).unavailable)
                return std::nullopt;
            forms[i] = formOf(*root);
            if (!forms[i])
                return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }

    // A failure inside the field merge is passed on as none, and nothing is written.
    auto merged = FieldMerge::merge(kind, forms[0], forms[1], forms[2], choices);
    if (!merged)
        return std::nullopt;
    SideWriter writer;
    writer.write = write;
    writer.readsBack = [&](std::string_view written, std::string_view json) {
        // The check compares normalized values, not bytes, so differences in layout or key order
        // that normalizing removes do not reject a result.
        auto root = yamlMapping(written);
        auto form = root ? formOf(*root) : std::nullopt;
        return form && normalizedValue(kind, *form) == normalizedValue(kind, json);
    };
    // Both callbacks capture locals by reference, so the writer is valid only during this call.
    return writtenOntoSide(std::move(*merged), choices, *base, mine, theirs, forms, writer);
}

} // namespace TrevixKit::CollectionV3
