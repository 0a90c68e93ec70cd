#pragma once
#include <Davazure/FollowedSchemas.h>
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/OpenAPISampleOptions.h>
#include <Davazure/OpenAPIViolation.h>
#include <Davazure/SchemaNode.h>
#include <Davazure/SchemaPattern.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Davazure {

// Checks values against the schemas of one read document, in the OpenAPI 3.0 dialect (Swagger 2.0
// schemas upgraded on the fly) or the JSON Schema 2020-12 one (3.1, 3.2), and appends what is wrong
// as violations. A plain value that every check mutates: its step budget and its compiled
// patterns serve every value it checks in its life; the targets of references and the walked form
// of each schema (SchemaNode: keyword table, member places, hidden flags) are the document's
// (OpenAPIDocument::cache), found once for every validator over it. One owner at a time; the
// document must outlive it.
class SchemaValidator {
public:
    using Direction = OpenAPISampleOptions::Direction;
    using Violations = std::vector<OpenAPIViolation>;

    // Schema steps one validator takes in its whole life; past them it reports nothing more.
    static constexpr std::int64_t stepBudget = 200000;
    // Nested schema steps within one check; a deeper step returns without a report, like a spent
    // budget (self-referring "not" and long chains of distinct schemas would otherwise nest past
    // any stack).
    static constexpr int maxNesting = 1000;

    // Named properties of schemas: each source is a schema object whose "properties" count; an
    // earlier source wins for a name.
    class Properties {
    public:
        struct Source {
            OpenAPIValue schema;
            OpenAPIPlace place;
        };
        // The schema of a property, with its place.
        std::optional<OpenAPISchema> find(std::string_view name) const;
        bool contains(std::string_view name) const;
        bool empty() const { return m_sources.empty(); }
        void add(OpenAPIValue schema, OpenAPIPlace place);
        void merge(const Properties& other);
        // Every name with its schema, first source first, each name once.
        std::vector<std::pair<std::string, OpenAPISchema>> entries() const;

    private:
        std::vector<Source> m_sources;
    };

    using Keywords = SchemaKeywords;

    SchemaValidator(const OpenAPIDocument& document, Direction direction, OpenAPIViolation::Location location,
                    std::int64_t limit);

    // One-shot: a fresh validator checks one value.
    static Violations validate(const OpenAPIValue& value, const OpenAPISchema& schema, std::string_view at,
                               const OpenAPIDocument& document, Direction direction, OpenAPIViolation::Location location,
                               std::int64_t limit);

    // One schema step for a value at a path, with no schemas walked yet and no known properties.
    void check(const OpenAPIValue& value, const OpenAPISchema& schema, std::string_view at, Violations& into);

    // One $ref step through the cache (the whole chain), or the Swagger 2.0 upgrade of a schema
    // without one; nothing when the reference leads nowhere.
    std::optional<OpenAPISchema> resolved(const OpenAPISchema& schema);
    // readOnly (request) or writeOnly (response) on the property schema, through $ref and allOf.
    bool isHidden(const OpenAPISchema& schema, int depth = 0);
    // The schema's own "properties".
    static Properties declaredProperties(const OpenAPISchema& schema);
    // Those and, through $ref, the ones of its allOf members (not of oneOf, anyOf or not).
    Properties collectAllOfProperties(const OpenAPISchema& schema);
    // The discriminator values that select an alternative (a $ref that resolves).
    std::vector<std::string> discriminatorNames(const OpenAPISchema& alternative, const OpenAPIValue* discriminator,
                                                std::int64_t file);
    // The component name a pointer ends in (under /schemas/, /definitions/ or /$defs/).
    static std::optional<std::string> componentName(std::string_view pointer);

    const OpenAPIDocument& document() const { return *m_document; }
    Direction direction() const { return m_direction; }
    OpenAPIViolation::Location location() const { return m_location; }
    std::int64_t limit() const { return m_limit; }
    std::int64_t steps() const { return m_steps; }
    bool is30() const { return m_is30; }

private:
    // The path of the value under check, made into text only when something is reported.
    struct Path {
        enum class Step : std::uint8_t { root, member, index };
        const Path* parent = nullptr;
        std::string_view text;   // the root's path text, or a member's name
        std::size_t index = 0;
        Step step = Step::root;
        std::string string() const;
        void append(std::string& into) const;
    };
    class Segment;
    class Nesting;
    // Only counts violations (m_quiet) for as long as it lives, or until ended.
    class Quiet {
    public:
        explicit Quiet(SchemaValidator& validator) : m_validator(validator), m_was(validator.m_quiet) { validator.m_quiet = true; }
        ~Quiet() { end(); }
        void end() const { m_validator.m_quiet = m_was; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        SchemaValidator& m_validator;
        bool m_was;
    };
    struct VisitedEntry {
        std::size_t hash;
        const OpenAPIPlace* place;
    };
    // The nodes whose "properties" are known at a step, first source first.
    using Known = std::vector<const SchemaNode*>;

    static const Known& noKnown();

    // The schema to walk: the input itself, a cache entry, or `storage` for an upgraded copy.
    const OpenAPISchema* resolvedPointer(const OpenAPISchema& schema, std::optional<OpenAPISchema>& storage);
    const OpenAPISchema* followed(const OpenAPISchema& schema);
    bool isVisited(const SchemaNode& node) const;

    SchemaNodes& nodes() const;
    const SchemaNode* link(const SchemaNode& node, SchemaNode::Link which, std::size_t index) const
    {
        return nodes().link(node, which, index);
    }
    const SchemaNode* target(const SchemaNode& node) const { return nodes().target(node, *m_document); }
    // The property's node from the first source that declares it.
    const SchemaNode* knownProperty(const Known& known, std::string_view name) const;
    // isHidden of a property's node, found once per node.
    bool isHidden(const SchemaNode& node);
    bool hiddenFrom(const SchemaNode& node, int depth);
    const std::vector<const SchemaNode*>& allOfSources(const SchemaNode& node);
    void collectAllOf(const SchemaNode& node, int depth, std::vector<const OpenAPIPlace*>& visited, std::vector<const SchemaNode*>& into);

    void step(const OpenAPIValue& value, const SchemaNode& schema, const Path& at, const Known& known, Violations& into);
    // A step into a child value: no schemas walked yet and no known properties.
    void stepFresh(const OpenAPIValue& value, const SchemaNode& schema, const Path& at, Violations& into);
    void walk(const OpenAPIValue& value, const SchemaNode& schema, const Path& at, const Known& known, Violations& into);
    // Reports a failed keyword; the message is made only when the report is kept. While only
    // counting (m_quiet) a report is a placeholder: the lists' sizes, and so every limit and
    // every decision taken on them, are those of a full check.
    template<class Message>
    void report(std::string_view keyword, const Path& at, Violations& into, Message message) const
    {
        if (full(into))
            return;
        if (m_quiet)
            countOnly(keyword, at, into);
        else
            into.push_back(
                OpenAPIViolation{m_location, at.string(), std::string(message()), OpenAPIViolation::Kind::schema(std::string(keyword))});
    }
    template<class Message>
    void reportMissing(const Path& at, Violations& into, Message message) const
    {
        if (full(into))
            return;
        if (m_quiet)
            countOnly({}, at, into);
        else
            into.push_back(OpenAPIViolation{m_location, at.string(), std::string(message()), OpenAPIViolation::Kind::missing()});
    }
    void countOnly(std::string_view keyword, const Path& at, Violations& into) const;
    bool full(const Violations& list) const { return static_cast<std::int64_t>(list.size()) >= m_limit; }

    bool checkType(const OpenAPIValue& value, const Keywords& schema, const Path& at, Violations& into);
    void checkEnumAndConst(const OpenAPIValue& value, const Keywords& schema, const Path& at, Violations& into);
    void checkNumber(const OpenAPIValue& value, const SchemaNode& schema, const Path& at, Violations& into);
    void checkString(const std::string& text, const SchemaNode& schema, const Path& at, Violations& into);
    void checkArray(const OpenAPIArray& items, const SchemaNode& schema, const Path& at, Violations& into);
    void checkObject(const OrderedObject& object, const SchemaNode& schema, const Path& at, const Known& known, Violations& into);
    void checkComposition(const OpenAPIValue& value, const SchemaNode& schema, const Path& at, const Known& known, Violations& into);
    void checkAlternatives(const OpenAPIValue& value, std::string_view keyword, const SchemaNode& schema, SchemaNode::Link which,
                           const OpenAPIValue* discriminator, const Path& at, const Known& known, Violations& into);
    void collectAllOf(const OpenAPISchema& schema, int depth, std::vector<OpenAPIPlace>& visited, Properties& into);
    // Whether the pattern occurs in the text; nothing when it doesn't compile or runs out of time.
    // The pattern text must outlive the validator (the document's schemas do).
    std::optional<bool> patternFound(const std::string& pattern, std::string_view text);

    const OpenAPIDocument* m_document;
    Direction m_direction;
    OpenAPIViolation::Location m_location;
    std::int64_t m_limit;
    std::int64_t m_steps = 0;
    // By pattern text: the texts are the document's (its schema nodes hold them).
    std::unordered_map<std::string_view, std::unique_ptr<SchemaPattern>> m_patterns;
    bool m_is30;
    bool m_isSwagger;   // a Swagger 2.0 document: schemas are upgraded as they are walked
    // The places walked for the current value: a stack whose top segment (from m_visitedBase) is
    // the set in force; a child value starts a new, empty segment.
    std::vector<VisitedEntry> m_visited;
    std::size_t m_visitedBase = 0;
    int m_nesting = 0;
    bool m_cutShort = false;   // a step returned for the budget or the nesting limit
    // Violations are only counted, not made (alternatives tried, "not" and "contains"): their texts
    // are needed only for the closest alternative when none matches, which is then checked again.
    bool m_quiet = false;
};

// Equality of enum and const: member order ignored, texts under canonical equivalence, numbers
// by text or by value (1, 1.0 and 1e0 are equal).
bool valuesEqual(const OpenAPIValue& a, const OpenAPIValue& b);
// The text that decides uniqueItems: equal keys (under canonical equivalence) for equal items.
std::string itemKey(const OpenAPIValue& value);

} // namespace Davazure
