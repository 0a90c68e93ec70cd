#pragma once
#include <TrevixKit/model/VariableEnvironment.h>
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

} // namespace TrevixKit::EnvironmentV3
