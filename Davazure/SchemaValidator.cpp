/*
 * Checks a parsed JSON value against an OpenAPI schema and appends one violation per failed
 * keyword to the caller's list. A check enters through stepFresh, which opens a new set of walked
 * places. Then step settles references, Swagger upgrades and loops, and walk applies the keywords
 * that fit the value's kind. The walked places, nesting depth and step count are members shared by
 * the whole recursion, so small scope objects restore them on each return. The rest decides
 * whether a property is hidden in the current direction, and compares values or turns them into
 * keys.
 */
#include <Davazure/SchemaValidator.h>

#include <Davazure/DocumentBuilder.h>
#include <Davazure/JSONStrings.h>
#include <Davazure/ReferenceResolver.h>
#include <Davazure/ValueTexts.h>
#include <platform/Text.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <unordered_set>

namespace Davazure {

// A fresh, empty set of walked places for a child value, for as long as it lives.
class SchemaValidator::Segment {
public:
    // Moves the base to the current end of m_visited without removing anything. With three places
    // recorded, the base becomes 3 and isVisited starts looking there, so it finds nothing until a
    // new place is pushed.
    explicit Segment(SchemaValidator& validator)
        : m_validator(validator), m_base(validator.m_visitedBase), m_size(validator.m_visited.size())
    {
        validator.m_visitedBase = m_size;
    }
    ~Segment()
    {
        // Puts both the length and the base back, so segments must end in the reverse order of
        // their making. Holding one as a local variable guarantees that.
        m_validator.m_visited.resize(m_size);
        m_validator.m_visitedBase = m_base;
    }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

private:
    SchemaValidator& m_validator;
    std::size_t m_base;
    std::size_t m_size;
};

// Counts the step calls now on the stack. As a scope object it also counts down on the early
// returns of step, so the depth can't drift.
class SchemaValidator::Nesting {
public:
    explicit Nesting(SchemaValidator& validator) : m_validator(validator) { ++validator.m_nesting; }
    ~Nesting() { --m_validator.m_nesting; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    SchemaValidator& m_validator;
};

std::string SchemaValidator::Path::string() const
{
    std::string result;
    append(result);
    return result;
}

// Writes the parents first, by recursion, so the text comes out from the root down. A path is a
// chain of raw parent pointers, so each parent has to outlive its children. The text is put
// together only when someone asks for it: index 2 below a root "body" gives "body[2]".
void SchemaValidator::Path::append(std::string& into) const
{
    switch (step) {
    case Step::root: into.append(text); return;
    case Step::member:
        parent->append(into);
        appendMemberPath(into, text);
        return;
    case Step::index: {
        parent->append(into);
        // Holds any 64-bit integer, which takes at most 20 characters, so the conversion can't run
        // out of room and only its end pointer is used.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
        into.push_back('[');
        into.append(digits, end);
        into.push_back(']');
        return;
    }
    }
}

// MARK: Properties

std::optional<OpenAPISchema> SchemaValidator::Properties::find(std::string_view name) const
{
    // The first source that declares the name wins, so the order of add and merge calls decides
    // between competing declarations. The pointer is extended by "properties" and then the name,
    // so the result carries its own place in the document.
    for (const auto& source : m_sources) {
        const auto* properties = source.schema.value("properties");
        if (const auto* schema = properties ? properties->value(name) : nullptr)
            return OpenAPISchema{*schema, OpenAPIPlace{source.place.file, extendPointer(extendPointer(source.place.pointer, "properties"), name)}};
    }
    return std::nullopt;
}

bool SchemaValidator::Properties::contains(std::string_view name) const
{
    for (const auto& source : m_sources) {
        const auto* properties = source.schema.value("properties");
        if (properties && properties->value(name))
            return true;
    }
    return false;
}

void SchemaValidator::Properties::add(OpenAPIValue schema, OpenAPIPlace place)
{
    // Keeps only schemas with a non-empty "properties" object. entries() relies on this when it
    // dereferences "properties" and its object without checking them.
    const auto* properties = schema.value("properties");
    if (!properties || !properties->isObject() || properties->objectValue()->empty())
        return;
    m_sources.push_back(Source{std::move(schema), std::move(place)});
}

void SchemaValidator::Properties::merge(const Properties& other)
{
    // The other's sources go behind the ones already here, so on a shared name the existing
    // declaration still wins.
    m_sources.insert(m_sources.end(), other.m_sources.begin(), other.m_sources.end());
}

std::vector<std::pair<std::string, OpenAPISchema>> SchemaValidator::Properties::entries() const
{
    std::vector<std::pair<std::string, OpenAPISchema>> result;
    // Holds views of keys owned by the sources, which stay put during the call. A name already
    // taken is skipped, so this list agrees with find on which declaration counts.
    std::unordered_set<std::string_view> taken;
    for (const auto& source : m_sources) {
        const std::string base = extendPointer(source.place.pointer, "properties");
        for (const auto& entry : *source.schema.value("properties")->objectValue()) {
            if (taken.insert(entry.key).second)
                result.emplace_back(entry.key, OpenAPISchema{entry.value, OpenAPIPlace{source.place.file, extendPointer(base, entry.key)}});
        }
    }
    return result;
}

const SchemaValidator::Known& SchemaValidator::noKnown()
{
    // Static, so the reference handed out stays valid for however long a walk holds it.
    static const Known none;
    return none;
}

const SchemaNode* SchemaValidator::knownProperty(const Known& known, std::string_view name) const
{
    // Takes the first node that declares the name. The position found there picks the matching
    // child link of that same node, so index and node must stay paired.
    for (const auto* source : known) {
        if (const auto index = source->propertyIndex(name))
            return link(*source, SchemaNode::Link::properties, *index);
    }
    return nullptr;
}

// MARK: Making and entry points

SchemaValidator::SchemaValidator(const OpenAPIDocument& document, Direction direction, OpenAPIViolation::Location location,
                                 std::int64_t limit)
    : m_document(&document)
    , m_direction(direction)
    , m_location(location)
    , m_limit(limit)
    , m_is30(document.version == "2.0" || document.version.starts_with("3.0"))
    , m_isSwagger(document.version == "2.0")
{
    // Room for the places of a usual nesting, taken once rather than grown step by step.
    m_visited.reserve(16);
}

SchemaValidator::Violations SchemaValidator::validate(const OpenAPIValue& value, const OpenAPISchema& schema, std::string_view at,
                                                      const OpenAPIDocument& document, Direction direction,
                                                      OpenAPIViolation::Location location, std::int64_t limit)
{
    // A new validator for each call, so the step count and the walked places start afresh.
    SchemaValidator validator(document, direction, location, limit);
    Violations list;
    validator.check(value, schema, at, list);
    return list;
}

void SchemaValidator::check(const OpenAPIValue& value, const OpenAPISchema& schema, std::string_view at, Violations& into)
{
    const Path path{nullptr, at};
    // A schema that isn't an object, such as true or false, gets a temporary node here. That node
    // may die after the call because step returns for such schemas before it stores a pointer to
    // their place.
    if (!schema.value.isObject()) {
        const SchemaNode node(schema);
        stepFresh(value, node, path, into);
        return;
    }
    stepFresh(value, *nodes().root(schema), path, into);
}

// MARK: Resolving

const OpenAPISchema* SchemaValidator::followed(const OpenAPISchema& schema)
{
    return m_document->cache.followed().target(*m_document, schema);
}

SchemaNodes& SchemaValidator::nodes() const
{
    return m_document->cache.followed().nodes();
}

const OpenAPISchema* SchemaValidator::resolvedPointer(const OpenAPISchema& schema, std::optional<OpenAPISchema>& storage)
{
    // The result points to one of three things: the followed target, the caller's storage, or the
    // argument itself. The caller must keep both arguments alive while using it. It is null when
    // the reference leads nowhere.
    if (schema.value.value("$ref"))
        return followed(schema);
    if (m_isSwagger && schema.value.isObject()) {
        storage = OpenAPISchema{DocumentBuilder::upgradeSwaggerSchema(schema.value), schema.place};
        return &*storage;
    }
    return &schema;
}

std::optional<OpenAPISchema> SchemaValidator::resolved(const OpenAPISchema& schema)
{
    std::optional<OpenAPISchema> storage;
    const auto* result = resolvedPointer(schema, storage);
    if (!result)
        return std::nullopt;
    // Copies the schema out, since the pointer may refer to the local storage that ends with this
    // call.
    return *result;
}

bool SchemaValidator::isVisited(const SchemaNode& node) const
{
    // The hash is compared first so that the full place comparison runs only on likely hits. It
    // can't be left out, as different places may share a hash.
    const std::size_t hash = node.placeHash();
    for (std::size_t i = m_visitedBase; i < m_visited.size(); ++i) {
        if (m_visited[i].hash == hash && *m_visited[i].place == node.place())
            return true;
    }
    return false;
}

// MARK: The schema step and the walk

void SchemaValidator::countOnly(std::string_view keyword, const Path& at, Violations& into) const
{
    // The alternatives are scored by the type mismatches at their own path: those keep theirs.
    if (keyword == "type")
        into.push_back(OpenAPIViolation{m_location, at.string(), {}, OpenAPIViolation::Kind::schema("type")});
    else
        into.emplace_back();
}

void SchemaValidator::stepFresh(const OpenAPIValue& value, const SchemaNode& schema, const Path& at, Violations& into)
{
    // A child value needs its own segment because a recursive schema may rightly apply again one
    // level down. Only meeting the same place twice for the same value is a loop.
    Segment segment(*this);
    step(value, schema, at, noKnown(), into);
}

void SchemaValidator::step(const OpenAPIValue& value, const SchemaNode& schema, const Path& at, const Known& known, Violations& into)
{
    if (full(into))
        return;
    // Running out of steps or depth adds no violation and only sets m_cutShort. An empty list
    // alone therefore doesn't prove that everything was checked.
    if (m_steps >= stepBudget || m_nesting >= maxNesting) {
        m_cutShort = true;
        return;
    }
    ++m_steps;
    const Nesting nesting(*this);

    const OrderedObject* object = schema.object();
    if (!object) {
        // Of the schemas that aren't objects, only false rejects the value; true and anything else
        // accept it.
        if (schema.value().boolValue() == false)
            report("false", at, into, [&] { return "isn't allowed here"; });
        return;
    }
    if (schema.hasReference()) {
        // A "nullable" beside the reference lets null through before the target is looked at, so
        // the target's own type can't reject it.
        const auto* nullable = schema.keyword(Keywords::nullable);
        if (value.isNull() && nullable && nullable->boolValue() == true)
            return;
        // After 3.0, the keywords beside "$ref" count as well as the target, so they are walked
        // first. Two members or more means there is something besides the reference. In 2.0 and
        // 3.0 they are ignored, apart from "nullable" above.
        if (!m_is30 && object->size() >= 2)
            walk(value, *nodes().siblings(schema), at, known, into);
        const SchemaNode* found = target(schema);
        // Ends quietly on a reference without a target or one that closes a loop. If schema A is
        // being walked and a reference for the same value leads back to A, its place is still
        // recorded and the recursion stops here.
        if (!found || isVisited(*found))
            return;
        step(value, *found, at, known, into);
        return;
    }
    const SchemaNode& result = m_isSwagger ? *nodes().upgraded(schema) : schema;
    if (!result.object() || isVisited(result))
        return;
    // Records the place only while this schema is being walked. Two branches side by side can thus
    // both use the same schema, while a branch that comes back to its own ancestor is caught. The
    // entry points into the node, which has to stay alive until the pop.
    m_visited.emplace_back(result.placeHash(), &result.place());
    walk(value, result, at, known, into);
    m_visited.pop_back();
}

void SchemaValidator::walk(const OpenAPIValue& value, const SchemaNode& schema, const Path& at, const Known& known, Violations& into)
{
    const Keywords& keywords = schema.keywords();
    // In 2.0 and 3.0, a nullable schema accepts null before any other keyword is read, so an
    // "enum" that doesn't list null can't reject it.
    if (m_is30 && value.isNull()) {
        const auto* nullable = keywords[Keywords::nullable];
        if (nullable && nullable->boolValue() == true)
            return;
    }
    // checkType runs only when typeNames hasn't already accepted the value. A wrong type ends the
    // walk, so the value gets one type violation instead of further ones from its other keywords.
    if (!schema.typeNames(value) && !checkType(value, keywords, at, into))
        return;
    // Unlike a wrong type, a failure here doesn't stop the walk: the checks below still run and
    // may add violations.
    if (schema.hasEnumOrConst())
        checkEnumAndConst(value, keywords, at, into);
    switch (value.kind()) {
    case OpenAPIValue::Kind::string: checkString(*value.stringValue(), schema, at, into); break;
    case OpenAPIValue::Kind::number: checkNumber(value, schema, at, into); break;
    case OpenAPIValue::Kind::array: checkArray(*value.arrayValue(), schema, at, into); break;
    case OpenAPIValue::Kind::object: checkObject(*value.objectValue(), schema, at, known, into); break;
    case OpenAPIValue::Kind::boolean:
    case OpenAPIValue::Kind::null: break;
    }
    // Composition applies to values of every kind, so it stands outside the switch, and it
    // receives the same known list as the object check.
    if (schema.hasComposition())
        checkComposition(value, schema, at, known, into);
}

// MARK: type, enum, const

namespace {

bool matchesType(const OpenAPIValue& value, std::string_view type)
{
    switch (value.kind()) {
    case OpenAPIValue::Kind::object: return type == "object";
    case OpenAPIValue::Kind::array: return type == "array";
    case OpenAPIValue::Kind::string: return type == "string";
    case OpenAPIValue::Kind::boolean: return type == "boolean";
    case OpenAPIValue::Kind::null: return type == "null";
    // A number always matches "number", but matches "integer" only if its text passes
    // isIntegerText. An unknown type name matches no value.
    case OpenAPIValue::Kind::number: return type == "number" || (type == "integer" && isIntegerText(*value.numberText()));
    }
    return false;
}

std::string typeWithArticle(const std::string& type)
{
    if (type == "integer" || type == "object" || type == "array")
        return "an " + type;
    if (type == "null")
        return "null";
    return "a " + type;
}

} // namespace

bool SchemaValidator::checkType(const OpenAPIValue& value, const Keywords& schema, const Path& at, Violations& into)
{
    // Returns true when the walk may go on, which includes a schema without "type".
    const auto* type = schema[Keywords::type];
    if (!type)
        return true;
    // Handles the usual single type before the vector of names is built, so a matching value costs
    // no string copies.
    if (const auto* single = type->stringValue()) {
        if (matchesType(value, *single))
            return true;
    }
    std::vector<std::string> types;
    if (const auto* single = type->stringValue()) {
        types.push_back(*single);
    } else if (const auto* list = type->arrayValue()) {
        // One matching name is enough. Entries that aren't strings are skipped, and the names
        // collected up to then serve only the message.
        for (const auto& item : *list) {
            if (const auto* name = item.stringValue()) {
                if (matchesType(value, *name))
                    return true;
                types.push_back(*name);
            }
        }
    }
    // Without a single usable name there is nothing to compare with, so the keyword is treated as
    // absent.
    if (types.empty())
        return true;
    std::vector<std::string> named;
    named.reserve(types.size());
    for (const auto& name : types)
        named.push_back(typeWithArticle(name));
    report("type", at, into, [&] { return "must be " + listText(named) + ", got " + describedValue(value); });
    return false;
}

void SchemaValidator::checkEnumAndConst(const OpenAPIValue& value, const Keywords& schema, const Path& at, Violations& into)
{
    if (const auto* members = schema[Keywords::enumeration]; members && members->isArray()) {
        const auto& list = *members->arrayValue();
        // Compares by value rather than by text, so 1.0 is found in an enum that lists 1.
        const bool found = std::any_of(list.begin(), list.end(), [&](const OpenAPIValue& member) { return valuesEqual(value, member); });
        if (!found) {
            report("enum", at, into, [&] {
                std::string message = "must be one of ";
                // Writes at most ten members to keep the message short: an enum of twelve shows
                // the first ten, then an ellipsis.
                for (std::size_t i = 0; i < list.size() && i < 10; ++i) {
                    if (i > 0)
                        message.append(", ");
                    list[i].writeJSON(message, false, 0);
                }
                if (list.size() > 10)
                    message.append(", …");
                message.append(", got ");
                message.append(valueText(value));
                return message;
            });
        }
    }
    if (const auto* constant = schema[Keywords::constant]; constant && !valuesEqual(value, *constant))
        report("const", at, into, [&] { return "must be " + constant->jsonText(false) + ", got " + valueText(value); });
}

// MARK: Hidden properties

bool SchemaValidator::isHidden(const OpenAPISchema& schema, int depth)
{
    const OrderedObject* object = schema.value.objectValue();
    // Looks at depths 0 to 7 and counts anything deeper as not hidden, which also ends reference
    // loops that pass through several schemas.
    if (depth > 7 || !object)
        return false;
    // A request hides what is read-only, and a response hides what is write-only.
    const std::string_view keyword = m_direction == Direction::request ? "readOnly" : "writeOnly";
    const auto* mark = object->value(keyword);
    if (mark && mark->boolValue() == true)
        return true;
    if (object->value("$ref")) {
        // After 3.0, a mark beside the reference overrides the target. A true mark has already
        // returned above, so one that remains, such as "readOnly": false, keeps the property
        // visible even if the target is marked true.
        const bool siblingsDecide = !m_is30 && object->size() > 1 && mark;
        if (!siblingsDecide) {
            const OpenAPISchema* target = followed(schema);
            // A target at the schema's own place is skipped, as following it would only repeat
            // this call.
            if (target && !(target->place == schema.place) && isHidden(*target, depth + 1))
                return true;
        }
    }
    if (const auto* allOf = object->value("allOf"); allOf && allOf->isArray()) {
        const auto& members = *allOf->arrayValue();
        // Each member gets a place of its own, such as ".../allOf/0", so that a reference inside
        // it is followed from the right location.
        const std::string base = extendPointer(schema.place.pointer, "allOf");
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (isHidden(OpenAPISchema{members[i], OpenAPIPlace{schema.place.file, base + "/" + std::to_string(i)}}, depth + 1))
                return true;
        }
    }
    return false;
}

bool SchemaValidator::isHidden(const SchemaNode& node)
{
    // The direction goes along with the node because the same schema can be hidden in requests and
    // visible in responses. The lambda starts the search at depth 0.
    return nodes().hidden(node, m_direction == Direction::request, [&] { return hiddenFrom(node, 0); });
}

// isHidden over nodes.
bool SchemaValidator::hiddenFrom(const SchemaNode& node, int depth)
{
    const OrderedObject* object = node.object();
    if (depth > 7 || !object)
        return false;
    const bool request = m_direction == Direction::request;
    if (node.markIsTrue(request))
        return true;
    if (node.hasReference()) {
        // Same rule as in the overload for plain schemas: after 3.0, a mark beside the reference
        // decides instead of the target. Both versions have to change together.
        const bool siblingsDecide = !m_is30 && object->size() > 1 && node.hasMark(request);
        if (!siblingsDecide) {
            const SchemaNode* found = target(node);
            if (found && !(found->place() == node.place()) && hiddenFrom(*found, depth + 1))
                return true;
        }
    }
    if (const auto* allOf = node.keyword(Keywords::allOf); allOf && allOf->isArray()) {
        // Counts the node's links rather than the array's items, so each index is valid for the
        // link call below.
        for (std::size_t i = 0; i < node.linkCount(SchemaNode::Link::allOf); ++i) {
            if (hiddenFrom(*link(node, SchemaNode::Link::allOf, i), depth + 1))
                return true;
        }
    }
    return false;
}

// MARK: Value equality and item keys

bool valuesEqual(const OpenAPIValue& a, const OpenAPIValue& b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case OpenAPIValue::Kind::object: {
        const auto& x = *a.objectValue();
        const auto& y = *b.objectValue();
        // With equal sizes and unique keys, finding each member of one object in the other is
        // enough. Member order doesn't matter: {"a":1,"b":2} equals {"b":2,"a":1}.
        if (x.size() != y.size())
            return false;
        for (const auto& entry : x) {
            const auto* other = y.value(entry.key);
            if (!other || !valuesEqual(entry.value, *other))
                return false;
        }
        return true;
    }
    case OpenAPIValue::Kind::array: {
        const auto& x = *a.arrayValue();
        const auto& y = *b.arrayValue();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!valuesEqual(x[i], y[i]))
                return false;
        }
        return true;
    }
    case OpenAPIValue::Kind::string: return KelvorPlatform::textEqual(*a.stringValue(), *b.stringValue());
    case OpenAPIValue::Kind::number: {
        // Identical text settles it without conversion, and is the only way to be equal for a
        // number that has no double value. Otherwise 1 and 1.0 differ as text but match as
        // doubles.
        if (*a.numberText() == *b.numberText())
            return true;
        const auto x = a.doubleValue();
        const auto y = b.doubleValue();
        return x && y && *x == *y;
    }
    case OpenAPIValue::Kind::boolean: return a.boolValue() == b.boolValue();
    case OpenAPIValue::Kind::null: return true;
    }
    return false;
}

namespace {

void appendItemKey(const OpenAPIValue& value, std::string& key)
{
    switch (value.kind()) {
    case OpenAPIValue::Kind::object: {
        std::vector<const OrderedObject::Entry*> members;
        for (const auto& entry : *value.objectValue())
            members.push_back(&entry);
        // Sorts pointers, so the value keeps its own order and no member is copied. Without the
        // sort, two objects that differ only in member order would get different keys.
        std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return a->key < b->key; });
        key.push_back('{');
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i > 0)
                key.push_back(',');
            appendJSONString(members[i]->key, key);
            key.push_back(':');
            appendItemKey(members[i]->value, key);
        }
        key.push_back('}');
        return;
    }
    case OpenAPIValue::Kind::array: {
        key.push_back('[');
        const auto& items = *value.arrayValue();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0)
                key.push_back(',');
            appendItemKey(items[i], key);
        }
        key.push_back(']');
        return;
    }
    case OpenAPIValue::Kind::number: {
        // Numbers are written from their double value, so 1 and 1.0 both become "n1". For example,
        // {"b":1.0,"a":[2]} gives {"a":[n2],"b":n1}.
        key.push_back('n');
        if (const auto number = value.doubleValue()) {
            // The shortest form of a double takes at most 24 characters, so it always fits.
            char buffer[32];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, *number);
            key.append(buffer, result.ptr);
        } else {
            // A number without a double value keeps its original text, so it shares a key only
            // with numbers spelled the same way.
            key.append(*value.numberText());
        }
        return;
    }
    case OpenAPIValue::Kind::string:
    case OpenAPIValue::Kind::boolean:
    case OpenAPIValue::Kind::null: value.writeJSON(key, false, 0); return;
    }
}

} // namespace

std::string itemKey(const OpenAPIValue& value)
{
    // The key is built in one string passed down the recursion, so nested items append to it
    // instead of returning strings of their own.
    std::string key;
    appendItemKey(value, key);
    return key;
}

} // namespace Davazure
