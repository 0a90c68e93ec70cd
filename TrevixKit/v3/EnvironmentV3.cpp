/*
 * Reads environment and globals files into a VariableEnvironment and reduces environments to a
 * form in which two versions can be compared. Reading goes from parsed YAML through the shared row
 * mapping, and globals are an environment read the same way with a fixed identity put on top. The
 * JSON form builds on the normalized rows, which the writing code also compares by.
 */
#include <TrevixKit/v3/EnvironmentV3.h>

#include <TrevixKit/model/CodingOptions.h>
#include <TrevixKit/model/JSONWriter.h>
#include <TrevixKit/model/SettledRows.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/YAMLMapping.h>
#include <platform/Translate.h>

namespace TrevixKit::EnvironmentV3 {

namespace {

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

std::string FormatError::description() const
{
    return KelvorPlatform::tr("The file isn\u2019t a valid environment.");
}

VariableEnvironment read(std::string_view data, std::string_view path)
{
    const auto parsed = YAML::parse(data);
    if (!parsed || !parsed.yaml->isMapping())
        throw FormatError();
    const YAML& root = *parsed.yaml;
    const YAML values = root["values"];
    if (!values.isSequence())
        throw FormatError();
    std::vector<KeyValue> rows = YAMLMapping::rows(values);
    // A row without a type is read as "default", so a type is set on every row returned.
    for (auto& row : rows) {
        if (!row.type)
            row.type = "default";
    }
    // A file without a string "name" takes its name from the path. The id is derived from the path
    // alone, so renaming the environment inside the file leaves it unchanged.
    std::string name = root["name"].string().value_or(CollectionV3::displayName(path));
    return VariableEnvironment(std::move(name), std::move(rows), SpaceLayout::stableID("file:" + std::string(path)), "environment");
}

VariableEnvironment readGlobals(std::string_view data, std::string_view path)
{
    VariableEnvironment environment = read(data, path);
    environment.id = "globals";
    environment.scope = "globals";
    return environment;
}

bool isEnvironmentPath(std::string_view path)
{
    return endsWith(path, fileSuffix) || CollectionV3::isGlobalsPath(path);
}

std::vector<KeyValue> normalizedRows(const std::vector<KeyValue>& rows)
{
    std::vector<KeyValue> result = settledRows(rows);
    for (auto& row : result) {
        row.src.reset();
        row.contentType.reset();
    }
    return result;
}

std::optional<std::string> jsonData(const VariableEnvironment& environment)
{
    std::vector<KeyValue> rows = normalizedRows(environment.values);
    // Secret values are emptied, so two versions that differ only in a secret's value give the
    // same data. Other rows all get "default", so a missing type and a written one compare equal.
    for (auto& row : rows) {
        if (row.isSecret())
            row.value.clear();
        else
            row.type = "default";
    }
    // The id and scope are constants here, which keeps the same content at two paths from looking
    // different.
    const VariableEnvironment form(environment.name, std::move(rows), "v3", "environment");
    try {
        return form.spaceFileData();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> jsonData(const std::optional<std::string>& data, std::string_view path)
{
    if (!data)
        return std::nullopt;
    // A file that isn't an environment gives none, just as absent data does; only FormatError is
    // caught here.
    try {
        return jsonData(read(*data, path));
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

} // namespace TrevixKit::EnvironmentV3
