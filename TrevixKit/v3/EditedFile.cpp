/*
 * Opens a file's bytes for one edit and turns a changed tree into new bytes that have been read
 * back and compared. The typed finishing members each build a check for their kind of content and
 * hand it to the overload that takes a function. That overload applies the patch, runs the check
 * on the resulting document and compares the bytes with the opened ones. Patch failures leave as
 * WriteError, whose reason separates a file that couldn't be opened from a result that didn't read
 * back.
 */
#include <TrevixKit/v3/EditedFile.h>

#include <TrevixKit/model/TextScan.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/Comparable.h>
#include <TrevixKit/v3/EnvironmentV3.h>
#include <TrevixKit/v3/FileEdit.h>
#include <platform/OutsideMarks.h>
#include <platform/Text.h>
#include <platform/Translate.h>

namespace TrevixKit {

using CollectionV3::WriteError;

namespace CollectionV3 {

WriteError WriteError::notWrittenYet(const std::vector<std::string>& fields)
{
    return WriteError(Reason::notWritten, "not written yet: " + TextScan::join(fields, ", "));
}

// With the fields "name" and "values" the detail becomes "reads back different: name, values".
WriteError WriteError::readsBack(const std::vector<std::string>& fields)
{
    return WriteError(Reason::readsBackDifferent, "reads back different: " + TextScan::join(fields, ", "));
}

std::string WriteError::description() const
{
    return KelvorPlatform::tr("It couldn\u2019t be written as Collection v3: %1.", {KelvorPlatform::markedName(m_detail)});
}

} // namespace CollectionV3

namespace {

// Called from the constructor's initializer list, so the patch's own failure type is turned into
// WriteError before it can leave the constructor.
YAMLPatch opened(std::string bytes)
{
    try {
        return YAMLPatch(std::move(bytes));
    } catch (const YAMLPatch::Failure& failure) {
        throw WriteError(WriteError::Reason::unreadable, failure.description());
    }
}

} // namespace

// The patch composes the bytes once; the parsed value reads that same document.
EditedFile::EditedFile(std::string bytes) : data(bytes), patch(opened(std::move(bytes))), yaml(YAML::of(patch.document()))
{
}

std::optional<std::string> EditedFile::finished(const YAMLTree& tree, const std::function<std::vector<std::string>(const YAML&)>& check) const
{
    YAMLPatch::Applied applied;
    // A tree the patch refuses counts as a read-back failure, not as unreadable: the opened bytes
    // were already accepted by the constructor.
    try {
        applied = patch.applied(tree);
    } catch (const YAMLPatch::Failure& failure) {
        throw WriteError(WriteError::Reason::readsBackDifferent, failure.description());
    }
    if (!KelvorPlatform::isValidUTF8(applied.bytes))
        throw WriteError(WriteError::Reason::readsBackDifferent, "the written file isn\u2019t valid YAML");
    // An empty function means no check; the patch then only has to apply and give valid UTF-8.
    if (check) {
        const auto differences = check(YAML::of(applied.document));
        if (!differences.empty())
            throw WriteError::readsBack(differences);
    }
    // Compared last, so even an edit that leaves the bytes as they were must pass the check before
    // the result is none.
    if (applied.bytes == data)
        return std::nullopt;
    return std::move(applied.bytes);
}

std::optional<std::string> EditedFile::finished(const YAMLTree& tree) const
{
    return finished(tree, nullptr);
}

std::optional<std::string> EditedFile::finished(const YAMLTree& tree, double order) const
{
    return finished(tree, [order](const YAML& root) -> std::vector<std::string> {
        // The numbers must be exactly equal, with no tolerance, and an "order" that is missing or
        // not a number counts as different.
        const auto value = root["order"].doubleValue();
        if (!value || *value != order)
            return {"order"};
        return {};
    });
}

std::optional<std::string> EditedFile::finished(const YAMLTree& tree, const Item& item, std::string_view name) const
{
    const Item expected = CollectionV3::comparable(item);
    // The lambda borrows its captures by reference, which holds because the check runs before this
    // call returns.
    return finished(tree, [&](const YAML& root) {
        return CollectionV3::changedFields(CollectionV3::comparable(CollectionV3::requestItem(root, name)), expected);
    });
}

std::optional<std::string> EditedFile::finished(const YAMLTree& tree, const YAMLMapping::Definition& definition,
                                                std::string_view name, bool variables) const
{
    return finished(tree, [&](const YAML& root) { return CollectionV3::definitionDifferences(root, name, definition, variables); });
}

std::optional<std::string> EditedFile::finished(const YAMLTree& tree, const VariableEnvironment& environment,
                                                std::string_view fallbackName, const std::vector<KeyValue>& rows) const
{
    return finished(tree, [&](const YAML& root) { return EnvironmentV3::changedFields(root, fallbackName, environment, rows); });
}

} // namespace TrevixKit
