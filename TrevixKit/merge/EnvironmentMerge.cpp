/*
 * Merges three versions of an environment file by reading each as YAML, turning it into a JSON
 * form, merging the forms by field and writing the result back onto one side's bytes. The JSON
 * form lacks descriptions and blanks secret values, so the writing step restores both from the
 * parsed versions. That is why the parsed environments are kept beside their forms until the end.
 */
#include <TrevixKit/merge/EnvironmentMerge.h>

#include <TrevixKit/merge/SideWriting.h>

#include <TrevixKit/model/CollectionFile.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/EnvironmentV3.h>
#include <platform/Text.h>

#include <exception>

namespace TrevixKit::EnvironmentV3 {
namespace {

std::optional<VariableEnvironment> readVersion(std::string_view data, std::string_view path)
{
    try {
        return read(data, path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The last row with the key wins among duplicates: for A=1 followed by A=2 the second row is
// returned. The pointer refers into `environment` and is valid only as long as that is alive and
// unchanged.
const KeyValue* lastRow(const VariableEnvironment& environment, std::string_view key)
{
    const KeyValue* found = nullptr;
    for (const auto& row : environment.values)
        if (KelvorPlatform::textEqual(row.key, key))
            found = &row;
    return found;
}

// The write rule: the JSON form onto a version's bytes, with descriptions found by key (the
// form has none) and the version's own values for its secret rows (the form blanks them, a
// change neither side made). None: the bytes stay as they are. Throws on any failure.
std::optional<std::string> written(std::string_view json, std::string_view target, std::string_view path,
                                   const std::vector<VariableEnvironment>& versions, std::string_view fallbackName)
{
    VariableEnvironment environment = CollectionFile::decodeEnvironment(json);
    // If the target does not read, no row has a counterpart of its own, and descriptions come from
    // the other versions alone.
    const std::optional<VariableEnvironment> own = readVersion(target, path);
    for (auto& row : environment.values) {
        const KeyValue* ownRow = own ? lastRow(*own, row.key) : nullptr;
        if (ownRow) {
            row.description = ownRow->description;
            // The target's value is restored only if the row is secret on both sides. A row that
            // has just become secret, or ceased to be, keeps the value from the JSON.
            if (row.isSecret() && ownRow->isSecret())
                row.value = ownRow->value;
            continue;
        }
        // A key the target lacks takes the first description found in `versions`. mergeFile fills
        // that list as mine, theirs, base, so mine is asked first and a row there without a
        // description passes the search on to theirs.
        row.description.reset();
        for (const auto& version : versions)
            if (const KeyValue* other = lastRow(version, row.key); other && other->description) {
                row.description = other->description;
                break;
            }
    }
    return fileData(environment, target, fallbackName);
}

} // namespace

bool reproduces(std::string_view version, std::string_view json, std::string_view path,
                const std::vector<VariableEnvironment>& versions, std::string_view fallbackName, std::string_view base)
{
    try {
        const auto output = written(json, base, path, versions, fallbackName);
        // No output means the base needs no change, so the base itself is what gets compared with
        // the version.
        return (output ? std::string_view(*output) : base) == version;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<FieldMerge> mergeFile(std::string_view path, const std::optional<std::string>& base,
                                    const std::optional<std::string>& mine, const std::optional<std::string>& theirs,
                                    const FieldChoices& choices)
{
    if (!base)
        return std::nullopt;
    const std::string fallbackName = CollectionV3::displayName(path);
    std::optional<std::string> forms[3];
    std::vector<VariableEnvironment> versions;
    // This order sets the priority of the description lookup in written(), and it also fixes the
    // indexes: forms[0] is mine, forms[1] theirs and forms[2] base.
    const std::optional<std::string>* inputs[3] = {&mine, &theirs, &base};
    for (int i = 0; i < 3; ++i) {
        // An absent side leaves its form empty and adds nothing to `versions`, which can thus be
        // shorter than three.
        if (!*inputs[i])
            continue;
        auto environment = readVersion(**inputs[i], path);
        if (!environment)
            return std::nullopt;
        forms[i] = jsonData(*environment);
        if (!forms[i])
            return std::nullopt;
        versions.push_back(std::move(*environment));
    }
    // The merge takes the base first, hence the index order 2, 0, 1.
    auto merged = FieldMerge::merge(SpaceFileKind::environment, forms[2], forms[0], forms[1], choices);
    if (!merged)
        return std::nullopt;
    SideWriter writer;
    writer.write = [&](std::string_view json, std::string_view onto) { return written(json, onto, path, versions, fallbackName); };
    writer.readsBack = [&](std::string_view output, std::string_view json) {
        auto readBack = readVersion(output, path);
        auto form = readBack ? jsonData(*readBack) : std::nullopt;
        // Comparing normalized forms ignores layout. Secret values and descriptions are not in the
        // form, so this check does not cover them.
        return form && normalizedValue(SpaceFileKind::environment, *form) == normalizedValue(SpaceFileKind::environment, json);
    };
    // The side-writing order is base, mine, theirs.
    const std::optional<std::string> ordered[3] = {forms[2], forms[0], forms[1]};
    return writtenOntoSide(std::move(*merged), choices, *base, mine, theirs, ordered, writer);
}

} // namespace TrevixKit::EnvironmentV3
