#include <Davazure/FollowedSchemas.h>

#include <Davazure/ReferenceResolver.h>

#include <mutex>

namespace Davazure {

std::size_t FollowedSchemas::KeyHash::operator()(const Key& key) const noexcept
{
    return std::hash<std::int64_t>{}(key.file) ^ (key.value.hash() * 31);
}

const OpenAPISchema* FollowedSchemas::target(const OpenAPIDocument& document, const OpenAPISchema& referring)
{
    Key key{referring.place.file, referring.value};
    {
        std::shared_lock lock(m_lock);
        if (const auto found = m_entries.find(key); found != m_entries.end())
            return found->second ? &*found->second : nullptr;
    }
    // Resolved outside the lock; when another check got there first, its entry stays.
    auto target = ReferenceResolver::resolveSchema(document, referring);
    // A "$ref" that isn't a text is its own target: it leads nowhere.
    if (target && target->value.value("$ref"))
        target.reset();
    std::unique_lock lock(m_lock);
    const auto found = m_entries.emplace(std::move(key), std::move(target)).first;
    return found->second ? &*found->second : nullptr;
}

OpenAPIDocumentCache::OpenAPIDocumentCache() : m_followed(std::make_unique<FollowedSchemas>()) {}

OpenAPIDocumentCache::~OpenAPIDocumentCache() = default;

OpenAPIDocumentCache::OpenAPIDocumentCache(const OpenAPIDocumentCache&) : OpenAPIDocumentCache() {}

OpenAPIDocumentCache& OpenAPIDocumentCache::operator=(const OpenAPIDocumentCache&)
{
    m_followed = std::make_unique<FollowedSchemas>();
    return *this;
}

} // namespace Davazure
