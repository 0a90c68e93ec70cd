#pragma once
#include <TrevixKit/merge/FieldMerge.h>
#include <TrevixKit/model/VariableEnvironment.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The pull's merge of Collection v3 environment and globals files: the three YAML versions as
// JSON forms through the field merge, and a clean result written back as YAML onto the side
// whose layout it keeps. Pure; any thread.
namespace TrevixKit::EnvironmentV3 {

// None when the file can't be merged field by field (no base, a version that is no
// environment, a side the writer can't reproduce, a result that would read back otherwise).
// With conflicts left the result has no data.
std::optional<FieldMerge> mergeFile(std::string_view path, const std::optional<std::string>& base,
                                    const std::optional<std::string>& mine, const std::optional<std::string>& theirs,
                                    const FieldChoices& choices = {});
// Whether writing a version's JSON form onto the base gives exactly that version's bytes.
bool reproduces(std::string_view version, std::string_view json, std::string_view path,
                const std::vector<VariableEnvironment>& versions, std::string_view fallbackName, std::string_view base);

} // namespace TrevixKit::EnvironmentV3
