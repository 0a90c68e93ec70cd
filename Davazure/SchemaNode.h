#pragma once
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/SchemaPattern.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Davazure {

// The keywords a walk reads, found in one pass over the schema object rather than by one
// search of its members per keyword.
class SchemaKeywords {
public:
    enum Name : std::uint8_t {
        type, enumeration, constant, nullable,
        minimum, maximum, exclusiveMinimum, exclusiveMaximum, multipleOf, format,
        minLength, maxLength, pattern,
        minItems, maxItems, uniqueItems, prefixItems, items, contains, minContains, maxContains,
        properties, minProperties, maxProperties, dependentRequired, additionalProperties, patternProperties, required,
        allOf, oneOf, anyOf, notSchema, discriminator,
        count
    };
    SchemaKeywords() = default;
    explicit SchemaKeywords(const OrderedObject& schema);
    // The member of that name; null when the schema lacks it.
    const OpenAPIValue* operator[](Name name) const { return m_values[name]; }

private:
    const OpenAPIValue* m_values[count] = {};
};

// One schema of a read document at one place, as the validator walks it: its keyword table and
// what it leads to (its member schemas, the end of its $ref, its Swagger 2.0 upgrade), each made
// on first use and then kept for the document's life (SchemaNodes), so the checks over a document
// build the places, tables and links of a schema once. Any thread reads it.
class SchemaNode {
public:
    // The member schemas a node links to; the ones under array keywords by index.
    enum class Link : std::uint8_t { properties, prefixItems, items, allOf, oneOf, anyOf, notSchema, additionalProperties, contains, count };

    explicit SchemaNode(OpenAPISchema schema);
    ~SchemaNode();
    SchemaNode(const SchemaNode&) = delete;
    SchemaNode& operator=(const SchemaNode&) = delete;

    const OpenAPISchema& schema() const { return m_schema; }
    const OpenAPIValue& value() const { return m_schema.value; }
    const OpenAPIPlace& place() const { return m_schema.place; }
    std::size_t placeHash() const { return m_placeHash; }
    // Null when the schema isn't an object.
    const OrderedObject* object() const { return m_object; }
    const SchemaKeywords& keywords() const { return m_keywords; }
    const OpenAPIValue* keyword(SchemaKeywords::Name name) const { return m_keywords[name]; }
    bool hasReference() const { return m_hasReference; }
    // "properties" is an object with at least one member.
    bool declaresProperties() const { return m_declaresProperties; }
    // The number a keyword holds, read once.
    std::optional<double> number(SchemaKeywords::Name name) const;
    // The whole number a keyword holds (as OpenAPIValue::intValue), read once.
    std::optional<std::int64_t> integer(SchemaKeywords::Name name) const;
    // readOnly / writeOnly: present at all, and true.
    bool hasMark(bool request) const { return m_marks[request ? 0 : 1].present; }
    bool markIsTrue(bool request) const { return m_marks[request ? 0 : 1].isTrue; }

    // How many member schemas the link has (a keyword that isn't an array holds one).
    std::size_t linkCount(Link link) const { return m_linkSize[static_cast<int>(link)]; }
    // The index of a declared property; `hint` is tried first (a value's members tend to come in
    // the order the schema declares them).
    std::optional<std::size_t> propertyIndex(std::string_view name, std::size_t hint = 0) const;
    // The declared property a "required" item names (by its position in "required"); -1 for none.
    std::int32_t requiredProperty(std::size_t item) const
    {
        return item < m_requiredProperties.size() ? m_requiredProperties[item] : -1;
    }
    // Whether "type" names the value's type (as a text or in a list); false says nothing.
    bool typeNames(const OpenAPIValue& value) const;
    // Any of enum and const; any of allOf, oneOf, anyOf and not (most schemas have neither).
    bool hasEnumOrConst() const { return m_hasEnumOrConst; }
    bool hasComposition() const { return m_hasComposition; }
    // "pattern" in the plain anchored shape that is searched without ICU; null otherwise.
    const AnchoredPattern* anchoredPattern() const { return m_anchoredPattern ? &*m_anchoredPattern : nullptr; }

private:
    friend class SchemaNodes;
    static constexpr int linkCountTotal = static_cast<int>(Link::count);
    struct Mark {
        bool present = false;
        bool isTrue = false;
    };

    OpenAPISchema m_schema;   // holds the storage its member pointers point into
    const OrderedObject* m_object;   // of m_schema, looked at on every step
    const OrderedObject* m_properties = nullptr;   // "properties" when it is an object
    std::size_t m_placeHash;
    SchemaKeywords m_keywords;
    bool m_hasReference = false;
    bool m_declaresProperties = false;
    bool m_hasEnumOrConst = false;
    bool m_hasComposition = false;
    bool m_shared = false;   // kept by the document's nodes (not by one validator)
    Mark m_marks[2];
    std::uint8_t m_typeMask = 0;   // by OpenAPIValue::Kind, and `integerType` for "integer"
    std::optional<double> m_numbers[5];
    std::optional<std::int64_t> m_integers[4];
    std::uint32_t m_linkFirst[linkCountTotal] = {};
    std::uint32_t m_linkSize[linkCountTotal] = {};
    bool m_linkListed[linkCountTotal] = {};   // the keyword is an array: members placed by index
    std::unique_ptr<std::atomic<const SchemaNode*>[]> m_links;
    std::unordered_map<std::string_view, std::uint32_t> m_propertyIndex;   // larger "properties" only
    std::vector<std::int32_t> m_requiredProperties;
    std::optional<AnchoredPattern> m_anchoredPattern;
    mutable std::atomic<const SchemaNode*> m_target{nullptr};
    mutable std::atomic<bool> m_targetKnown{false};
    mutable std::atomic<const SchemaNode*> m_siblings{nullptr};
    mutable std::atomic<const SchemaNode*> m_upgraded{nullptr};
    // Found once: hidden (readOnly in requests, writeOnly in responses) as a property; -1 unknown.
    mutable std::atomic<std::int8_t> m_hidden[2] = {-1, -1};
    // The nodes whose "properties" count through allOf, found once.
    mutable std::atomic<const std::vector<const SchemaNode*>*> m_allOfSources{nullptr};
};

// The nodes of one read document's schemas, never erased: the pointers handed out stay valid as
// long as it. Each node is made once per (schema, place) it is reached by: from the schemas the
// checks start at, through members, and through the $ref targets of the document's cache. Any
// thread.
class SchemaNodes {
public:
    SchemaNodes();
    ~SchemaNodes();

    // The node of an object schema a check starts at (one that isn't an object has no storage to
    // tell it apart and links to nothing: its checker makes its own node).
    const SchemaNode* root(const OpenAPISchema& schema);
    // The member schema of a link.
    const SchemaNode* link(const SchemaNode& node, SchemaNode::Link link, std::size_t index);
    // The end of the node's $ref chain (FollowedSchemas), or null when it leads nowhere.
    const SchemaNode* target(const SchemaNode& node, const OpenAPIDocument& document);
    // A $ref object's other members, as an object without the $ref.
    const SchemaNode* siblings(const SchemaNode& node);
    // The Swagger 2.0 schema brought to the 3.0 form, at the same place.
    const SchemaNode* upgraded(const SchemaNode& node);

    // The nodes (the node first, then through allOf and $ref) whose "properties" count for it.
    template<class Collect>
    const std::vector<const SchemaNode*>& allOfSources(const SchemaNode& node, Collect collect) const
    {
        if (const auto* found = node.m_allOfSources.load(std::memory_order_acquire))
            return *found;
        auto made = std::make_unique<std::vector<const SchemaNode*>>(collect());
        const std::vector<const SchemaNode*>* expected = nullptr;
        if (node.m_allOfSources.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
            return *made.release();
        return *expected;
    }
    // Hidden as a property, found once (`find` gives the answer).
    template<class Find>
    bool hidden(const SchemaNode& node, bool request, Find find) const
    {
        auto& slot = node.m_hidden[request ? 0 : 1];
        const auto known = slot.load(std::memory_order_acquire);
        if (known >= 0)
            return known == 1;
        const bool result = find();
        slot.store(result ? 1 : 0, std::memory_order_release);
        return result;
    }

private:
    const SchemaNode* keep(std::unique_ptr<SchemaNode> node);   // under the lock
    // Keeps `made` in an empty slot, or returns what another thread put there first.
    const SchemaNode* fill(std::atomic<const SchemaNode*>& slot, std::unique_ptr<SchemaNode> made);

    std::shared_mutex m_lock;
    std::vector<std::unique_ptr<SchemaNode>> m_nodes;
    // By the object's storage (which the node holds, so no other object can take its address),
    // then by place.
    std::unordered_multimap<const void*, const SchemaNode*> m_roots;
    std::unordered_map<const OpenAPISchema*, const SchemaNode*> m_targets;
};

} // namespace Davazure
