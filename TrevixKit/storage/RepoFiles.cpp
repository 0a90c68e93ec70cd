#include <TrevixKit/storage/RepoFiles.h>

#include <TrevixKit/model/JSONReader.h>

namespace TrevixKit::RepoFiles {

bool isCollectionFolder(const std::vector<std::string>& paths)
{
    for (const auto& path : paths) {
        if (path == ".resources/definition.yaml")
            return true;
        if (path.ends_with(".request.yaml") && !path.starts_with(".resources/"))
            return true;
    }
    return false;
}

JSONKind isCollectionOrEnvironment(std::string_view data)
{
    JSONValue value;
    try {
        value = JSONReader::read(data);
    } catch (const KelvorPlatform::Error&) {
        return JSONKind::neither;
    }
    if (!value.isObject())
        return JSONKind::neither;
    if (const auto* info = value.member("info"); info && info->isObject()) {
        const auto* schema = info->member("schema");
        if (schema && schema->asString() && schema->asString()->find("/collection/v2.") != std::string::npos)
            return JSONKind::collection;
    }
    const auto* values = value.member("values");
    if (!values || !values->asArray())
        return JSONKind::neither;
    for (const auto& element : *values->asArray())
        if (!element.isObject() || !element.member("key"))
            return JSONKind::neither;
    const auto* scope = value.member("_postman_variable_scope");
    if (scope && scope->asString() && *scope->asString() != "environment")
        return JSONKind::neither;
    return JSONKind::environment;
}

} // namespace TrevixKit::RepoFiles
