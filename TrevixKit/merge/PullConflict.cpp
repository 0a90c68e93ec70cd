/*
 * Finds the name to show for a conflict by trying ever plainer sources: the environment's name,
 * the name inside a v3 collection file, the name member of a JSON file, and last the file name.
 * Each source goes through the versions as mine, theirs, base, so a file deleted on my side is
 * still named from theirs. Versions that do not read are passed over, not reported.
 */
#include <TrevixKit/merge/PullConflict.h>

#include <TrevixKit/merge/FieldNode.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/EnvironmentV3.h>

#include <exception>

namespace TrevixKit {
namespace {

std::string withoutSuffix(std::string text, std::string_view suffix)
{
    if (std::string_view(text).ends_with(suffix))
        text.resize(text.size() - suffix.size());
    return text;
}

// Unparsable text and YAML that is not a mapping both give none, so callers simply go on to the
// next version.
std::optional<YAML> mappingOf(const std::string& bytes)
{
    auto parsed = YAML::parse(bytes);
    if (!parsed || !parsed.yaml->isMapping())
        return std::nullopt;
    return *parsed.yaml;
}

} // namespace

std::string PullConflict::displayName() const
{
    const std::optional<std::string>* versions[] = {&mine, &theirs, &base};

    constexpr std::string_view globals = "postman/globals/workspace.globals.yaml";
    // The added slash makes the globals file match below a folder, but not as the tail of a longer
    // folder name.
    if (std::string_view(path).ends_with(".environment.yaml") || path == globals || std::string_view(path).ends_with("/" + std::string(globals))) {
        for (const auto* version : versions) {
            if (!*version)
                continue;
            try {
                return EnvironmentV3::read(**version, path).name;
            } catch (const std::exception&) {
            }
        }
        return CollectionV3::displayName(path);
    }

    if (v3Folder && std::string_view(path).starts_with(*v3Folder + "/")) {
        // With the folder "api/orders", the path "api/orders/a.request.yaml" becomes
        // "a.request.yaml".
        const std::string rel = path.substr(v3Folder->size() + 1);
        const CollectionV3::Owner owner(rel);
        const std::string requestFile = withoutSuffix(SpaceLayout::lastComponent(owner.payload()), ".request.yaml");
        // True when the file is the item's own. A file that merely belongs to a request takes the
        // branch below and is labelled with the request's name first.
        if (owner.kind() != CollectionV3::Owner::Kind::other && owner.filePath() == rel) {
            for (const auto* version : versions) {
                if (!*version)
                    continue;
                auto root = mappingOf(**version);
                if (!root)
                    continue;
                if (auto name = (*root)["name"].string())
                    return *name;
                // The first version that parses decides for folders and requests: without a name
                // in it, the path gives the name and later versions are not asked.
                if (owner.kind() == CollectionV3::Owner::Kind::folder)
                    return SpaceLayout::lastComponent(owner.payload());
                if (owner.kind() == CollectionV3::Owner::Kind::request)
                    return requestFile;
            }
        } else if (owner.kind() == CollectionV3::Owner::Kind::request) {
            std::optional<std::string> message;
            for (const auto* version : versions) {
                auto root = *version ? mappingOf(**version) : std::nullopt;
                if (root && (message = (*root)["name"].string()))
                    break;
            }
            // At most one suffix fits: "ok.example.yaml" passes the inner call unchanged and
            // leaves the outer one as "ok".
            if (!message)
                message = withoutSuffix(withoutSuffix(SpaceLayout::lastComponent(rel), ".message.yaml"), ".example.yaml");
            return requestFile + std::string(labelSeparator) + *message;
        }
    }

    // Also reached by v3 files for which the branches above found no name.
    for (const auto* version : versions) {
        if (!*version)
            continue;
        try {
            const JSONValue value = JSONValue::parse(**version);
            if (const JSONValue* name = value.member("name"); name && name->isString())
                return *name->asString();
        } catch (const std::exception&) {
        }
    }
    return withoutSuffix(SpaceLayout::lastComponent(path), ".json");
}

} // namespace TrevixKit
