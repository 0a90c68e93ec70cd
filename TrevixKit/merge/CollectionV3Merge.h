#pragma once
#include <TrevixKit/merge/FieldMerge.h>

#include <optional>
#include <string>
#include <string_view>

// The pull's merge of Collection v3 item files (a request file, a folder's or the collection's
// definition): comparable forms through the field merge, and a clean result written with the
// item writers onto the side whose layout it keeps. Pure; any thread.
namespace TrevixKit::CollectionV3 {

// `path` is relative to the collection folder. None when the file can't be merged field by
// field (not an item's own file, no base, a version that does not read, a kind the writers
// don't edit, a side the writer can't reproduce, a result that would read back otherwise).
// With conflicts left unanswered the result has no data.
std::optional<FieldMerge> mergeFile(std::string_view path, const std::optional<std::string>& base,
                                    const std::optional<std::string>& mine, const std::optional<std::string>& theirs,
                                    const FieldChoices& choices = {});

// The writers of merged comparable JSON onto a file's bytes: the new bytes, or none when the
// file stays as it is. Throw the decoding error or CollectionV3::WriteError.
std::optional<std::string> mergedRequestFile(std::string_view json, std::string_view onto, std::string_view fileName);
std::optional<std::string> mergedFolderFile(std::string_view json, std::string_view onto, std::string_view folderName);
std::optional<std::string> mergedCollectionFile(std::string_view json, std::string_view onto);

} // namespace TrevixKit::CollectionV3
