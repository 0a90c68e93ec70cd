#pragma once
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/SchemaNode.h>

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

namespace Davazure {

// The $ref targets of a document's schemas, each resolved once (failures too) per referring
// object: its file and its whole value, $ref and siblings. One lives in each read document
// (OpenAPIDocument::cache), shared by every check over it; the keys are the document's own
// schema values, so it grows no larger than the document. It also keeps the document's schema
// nodes (SchemaNodes), which lead through these targets. Any thread.
class FollowedSchemas {
public:
    // The end of the schema's $ref chain (brought to the 3.x form for Swagger 2.0), or null when
    // it leads nowhere. The result stays valid as long as this cache.
    const OpenAPISchema* target(const OpenAPIDocument& document, const OpenAPISchema& referring);
    // The document's schemas as the validator walks them, built on first use.
    SchemaNodes& nodes() { return m_nodes; }

private:
    struct Key {
        std::int64_t file;
        OpenAPIValue value;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    std::shared_mutex m_lock;
    // Never erased: pointers to the entries stay valid.
    std::unordered_map<Key, std::optional<OpenAPISchema>, KeyHash> m_entries;
    SchemaNodes m_nodes;
};

} // namespace Davazure
