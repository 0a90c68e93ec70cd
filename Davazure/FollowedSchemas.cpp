#include <Davazure/FollowedSchemas.h>

#include <Davazure/ReferenceResolver.h>

namespace Davazure {

std::size_t FollowedSchemas::KeyHash::operator()(const Key& key) const noexcept
{
    return std::hash<std::int64_t>{}(key.file) ^ (key.value.hash() * 31);
}

const OpenAPISchema* FollowedSchemas::target(const OpenAPIDocument& document, const OpenAPISchema& referring)
{
    Key key{referring.place.file, referring.value};
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        auto target = ReferenceResolver::resolveSchema(document, referring);
        // A "$ref" that isn't a text is its own target: it leads nowhere.
        if (target && target->value.value("$ref"))
            target.reset();
        found = m_entries.emplace(std::move(key), std::move(target)).first;
    }
    return found->second ? &*found->second : nullptr;
}

} // namespace Davazure
