/*
 * Gives the types of a read document their hashes, their dialect and status readings, and the
 * lookup of references. The hashes cover the same fields as the defaulted equality, so equal
 * values hash alike; a field added to one of these types must be added to its hash only if
 * equality compares it too. Reference lookup is passed on to ReferenceResolver with the document's
 * own files and indexes.
 */
#include <Davazure/OpenAPIDocument.h>

#include <Davazure/ReferenceResolver.h>
#include <platform/NumberText.h>

namespace Davazure {

namespace {

// The result depends on the order of the calls, so swapped fields or list entries generally hash
// differently.
void mix(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

std::size_t textHash(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

} // namespace

std::string OpenAPIPlace::description() const
{
    std::string text = "#" + std::string(pointer.view());
    if (file != 0)
        text += " in file " + std::to_string(file);
    return text;
}

std::size_t OpenAPIPlace::hash() const
{
    std::size_t seed = 0;
    mix(seed, static_cast<std::size_t>(file));
    mix(seed, textHash(pointer.view()));
    return seed;
}

std::size_t OpenAPISchema::hash() const
{
    std::size_t seed = value.hash();
    mix(seed, place.hash());
    return seed;
}

std::size_t OpenAPIServer::hash() const
{
    std::size_t seed = 0;
    mix(seed, textHash(url));
    mix(seed, textHash(resolvedURL));
    mix(seed, textHash(basePath));
    // Presence is mixed in by itself, so an absent description and an empty one, which are
    // unequal, take different paths.
    mix(seed, description ? 1 : 0);
    if (description)
        mix(seed, textHash(*description));
    return seed;
}

std::size_t OpenAPISecurityRequirement::Entry::hash() const
{
    std::size_t seed = textHash(scheme);
    mix(seed, scopes.size());
    for (const auto& scope : scopes)
        mix(seed, textHash(scope));
    return seed;
}

std::size_t OpenAPISecurityRequirement::hash() const
{
    std::size_t seed = entries.size();
    for (const auto& entry : entries)
        mix(seed, entry.hash());
    return seed;
}

// "200" gives 200, while "2XX" and "default" give none.
std::optional<std::int64_t> OpenAPIResponse::statusCode() const
{
    return KelvorPlatform::NumberText::decimalInteger(status);
}

// "3.0.3" falls under the older dialect; any text not matched here, even an empty one, gets the
// 2020 dialect.
OpenAPISchemaDialect schemaDialectOf(std::string_view version)
{
    if (version == "2.0" || version.starts_with("3.0"))
        return OpenAPISchemaDialect::openAPI30;
    return OpenAPISchemaDialect::jsonSchema2020;
}

OpenAPISchemaDialect OpenAPIDocument::schemaDialect() const
{
    return schemaDialectOf(version);
}

std::optional<OpenAPIPlace> OpenAPIDocument::target(std::string_view reference, std::int64_t from) const
{
    return ReferenceResolver::target(reference, from, files, fileIndex, &schemaIDs);
}

} // namespace Davazure
