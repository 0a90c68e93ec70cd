#pragma once
#include <TrevixKit/model/VariableEnvironment.h>
#include <TrevixKit/v3/YAML.h>
#include <TrevixKit/v3/YAMLTree.h>
#include <platform/Error.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Environment and globals files of a space that keeps Collection v3 folders. Any thread.
namespace TrevixKit::EnvironmentV3 {

inline constexpr std::string_view fileSuffix = ".environment.yaml";

// A file that is not an environment: not YAML text, not a mapping, or "values" not a list.
class FormatError final : public KelvorPlatform::Error {
public:
    std::string description() const override;
};

// The environment of a file at a path relative to the space; throws FormatError.
VariableEnvironment read(std::string_view data, std::string_view path);
// The same, as the globals ("globals" id and scope).
VariableEnvironment readGlobals(std::string_view data, std::string_view path);

bool isEnvironmentPath(std::string_view path);
// Rows as they compare: type only when "secret", no empty description, no src or content type.
std::vector<KeyValue> normalizedRows(const std::vector<KeyValue>& rows);
// The form two versions compare in: secrets emptied, ids and scope left out. None when it
// cannot be encoded.
std::optional<std::string> jsonData(const VariableEnvironment& environment);
std::optional<std::string> jsonData(const std::optional<std::string>& data, std::string_view path);

// ---- Writing: an existing file is edited in place, item by item, in the style it has.

// How new items of a "values" list are written, worked out from the items it has.
struct ValuesStyle {
    bool writesEnabled = true;        // every new item gets "enabled"; else only switched-off rows
    bool writesDefaultType = false;   // every new ordinary row gets "type" "default"
    std::vector<std::string> keyOrder;
};

// The new bytes of an existing environment or globals file, or none when it already holds
// the environment; `fallbackName` is the name a file without "name" stands for. Throws
// CollectionV3::WriteError.
std::optional<std::string> fileData(const VariableEnvironment& environment, std::string_view editing,
                                     std::string_view fallbackName);
// The bytes of a new file. Throws CollectionV3::WriteError.
std::string newFileData(const VariableEnvironment& environment);
// The fields among "name" and "values" in which a read-back file differs.
std::vector<std::string> changedFields(const YAML& root, std::string_view fallbackName,
                                       const VariableEnvironment& environment, const std::vector<KeyValue>& rows);
ValuesStyle valuesStyle(const std::vector<YAMLTree>& items);
YAMLTree valuesTree(const std::vector<KeyValue>& rows, const YAMLTree* existing);
YAMLTree rowTree(const KeyValue& row, const YAMLTree* existing, const ValuesStyle& style);
// One item of a "values" (or other variables) list as a row; none for a list or a null scalar.
std::optional<KeyValue> valuesYAML(const YAMLTree& item);

} // namespace TrevixKit::EnvironmentV3
