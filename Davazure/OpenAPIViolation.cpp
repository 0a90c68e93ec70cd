/*
 * Names a violation's location, finds the location for a name, and hashes whole violations. Lookup
 * and hash both go through rawText, so the names are spelled in one place.
 */
#include <Davazure/OpenAPIViolation.h>

#include <functional>

namespace Davazure {

namespace {

std::size_t mixedSeed(std::size_t seed, std::size_t value)
{
    // The shifted seed makes order count, so swapping two texts changes the result.
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

std::string_view rawText(OpenAPIViolation::Location location)
{
    switch (location) {
    case OpenAPIViolation::Location::path: return "path";
    case OpenAPIViolation::Location::query: return "query";
    case OpenAPIViolation::Location::header: return "header";
    case OpenAPIViolation::Location::cookie: return "cookie";
    case OpenAPIViolation::Location::body: return "body";
    }
    return "body";
}

std::optional<OpenAPIViolation::Location> violationLocation(std::string_view text)
{
    using Location = OpenAPIViolation::Location;
    // A location left out of this list would not be found from its name.
    for (const auto location : {Location::path, Location::query, Location::header, Location::cookie, Location::body}) {
        if (rawText(location) == text)
            return location;
    }
    return std::nullopt;
}

std::size_t OpenAPIViolation::hash() const
{
    const std::hash<std::string_view> text;
    std::size_t seed = text(rawText(location));
    seed = mixedSeed(seed, text(at));
    seed = mixedSeed(seed, text(message));
    seed = mixedSeed(seed, static_cast<std::size_t>(kind.kind()));
    // Other kinds hold an empty keyword, so skipping it loses nothing.
    if (kind.kind() == Kind::Case::schema)
        seed = mixedSeed(seed, text(kind.keyword()));
    return seed;
}

} // namespace Davazure
