#pragma once
#include <TrevixKit/merge/FieldMerge.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace TrevixKit {

// How the readers of YAML files hand a field merge back as a file of theirs.
struct SideWriter {
    // The merged JSON onto a version's bytes: new bytes, or none when they stay; may throw.
    std::function<std::optional<std::string>(std::string_view json, std::string_view onto)> write;
    // Whether written bytes read back to the merged JSON form.
    std::function<bool(std::string_view written, std::string_view json)> readsBack;
};

// A merge with unanswered conflicts loses its data; a clean one is written onto one side: the
// side the other one's file can't be told apart from, when the writer makes that other file
// exactly from the base. None when neither side is made so, the writer fails, or the written
// file reads back otherwise. `forms` are the JSON forms of base, mine and theirs.
std::optional<FieldMerge> writtenOntoSide(FieldMerge merged, const FieldChoices& choices, const std::string& base,
                                          const std::optional<std::string>& mine, const std::optional<std::string>& theirs,
                                          const std::optional<std::string> (&forms)[3], const SideWriter& writer);

} // namespace TrevixKit
