#include <Davazure/ReferenceResolver.h>

#include <Davazure/DocumentBuilder.h>
#include <Davazure/FileLoader.h>
#include <platform/PercentEncoding.h>
#include <platform/Translate.h>

#include <unordered_set>

namespace Davazure {

using KelvorPlatform::tr;

std::optional<OpenAPIPlace> ReferenceResolver::target(std::string_view reference, std::int64_t from,
                                                      const std::vector<OpenAPIFile>& files, const OpenAPIFileIndex& fileIndex)
{
    const auto hash = reference.find('#');
    const auto filePart = reference.substr(0, hash);
    const auto rawFragment = hash == std::string_view::npos ? std::string_view() : reference.substr(hash + 1);
    auto fragment = KelvorPlatform::percentDecoded(rawFragment).value_or(std::string(rawFragment));
    if (!fragment.empty() && fragment.front() != '/')
        return std::nullopt;
    if (filePart.empty())
        return OpenAPIPlace{from, std::move(fragment)};
    if (from < 0 || static_cast<std::size_t>(from) >= files.size())
        return std::nullopt;
    const auto where = FileLoader::location(filePart, files[static_cast<std::size_t>(from)].url);
    if (where.kind != FileLoader::Location::Kind::local)
        return std::nullopt;
    const auto found = fileIndex.find(FileLoader::canonicalPath(where.url));
    if (found == fileIndex.end())
        return std::nullopt;
    return OpenAPIPlace{found->second, std::move(fragment)};
}

std::optional<ReferenceResolver::Target> ReferenceResolver::follow(const OpenAPIValue& value, std::int64_t file, std::string pointer)
{
    Target current{value, OpenAPIPlace{file, std::move(pointer)}};
    std::unordered_set<OpenAPIPlace> visited{current.place};
    while (true) {
        const auto* reference = current.value.value("$ref");
        if (!reference || !reference->isString())
            return current;
        const std::string& text = *reference->stringValue();
        const auto place = target(text, current.place.file, m_files, m_fileIndex);
        if (!place) {
            addIssue(current.place.file, current.place.pointer, tr("the reference ") + text + tr(" can't be followed"));
            return std::nullopt;
        }
        if (!visited.insert(*place).second) {
            addIssue(current.place.file, current.place.pointer, tr("the reference ") + text + tr(" leads round in a loop"));
            return std::nullopt;
        }
        const auto* found = m_files[static_cast<std::size_t>(place->file)].value.valueAtPointer(place->pointer);
        if (!found) {
            addIssue(current.place.file, current.place.pointer, tr("the reference ") + text + tr(" points to nothing"));
            return std::nullopt;
        }
        current = Target{*found, *place};
    }
}

void ReferenceResolver::addIssue(std::int64_t file, std::string pointer, std::string message)
{
    std::optional<std::filesystem::path> url;
    if (file >= 0 && static_cast<std::size_t>(file) < m_files.size())
        url = m_files[static_cast<std::size_t>(file)].url;
    m_issues.add(OpenAPIIssue{std::move(url), std::move(pointer), std::move(message)});
}

std::optional<ReferenceResolver::Target> ReferenceResolver::resolve(const OpenAPIDocument& document, const OpenAPIValue& value,
                                                                    std::int64_t file, std::string pointer)
{
    ReferenceResolver resolver(document.files, document.fileIndex);
    return resolver.follow(value, file, std::move(pointer));
}

std::optional<OpenAPISchema> ReferenceResolver::resolveSchema(const OpenAPIDocument& document, const OpenAPISchema& schema)
{
    auto target = resolve(document, schema.value, schema.place.file, schema.place.pointer);
    if (!target)
        return std::nullopt;
    if (document.version != "2.0")
        return OpenAPISchema{std::move(target->value), std::move(target->place)};
    std::optional<OpenAPIValue> nullable;
    if (schema.value.value("$ref")) {
        if (const auto* mark = schema.value.value("x-nullable"))
            nullable = *mark;
        else if (const auto* plain = schema.value.value("nullable"))
            nullable = *plain;
    }
    return OpenAPISchema{DocumentBuilder::upgradeSwaggerSchema(target->value, nullable), std::move(target->place)};
}

} // namespace Davazure
