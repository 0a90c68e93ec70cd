/*
 * Reads each schema object once, in the node's constructor, into a keyword table, converted
 * limits, a type mask and flags, and lays out empty slots for the schemas it leads to. SchemaNodes
 * fills those slots on demand. Most lookups first read an atomic slot without a lock; on a miss
 * the new node is built outside the lock, and fill() then keeps it or returns the one another
 * thread stored first. root() and target() go through maps under the lock instead, so that equal
 * starting schemas and equal reference targets share a node.
 */
#include <Davazure/SchemaNode.h>

#include <Davazure/DocumentBuilder.h>
#include <Davazure/FollowedSchemas.h>
#include <Davazure/JSONStrings.h>
#include <Davazure/ValueTexts.h>

#include <iterator>
#include <mutex>
#include <string>

namespace Davazure {

// Stores pointers into the schema's members, not copies, so the object must outlive the table;
// SchemaNode ensures this by holding the schema itself. Members with other names are passed over.
SchemaKeywords::SchemaKeywords(const OrderedObject& schema)
{
    struct Entry {
        std::string_view text;
        Name name;
    };
    static constexpr Entry names[] = {
        {"type", type}, {"enum", enumeration}, {"const", constant}, {"nullable", nullable},
        {"minimum", minimum}, {"maximum", maximum}, {"exclusiveMinimum", exclusiveMinimum}, {"exclusiveMaximum", exclusiveMaximum},
        {"multipleOf", multipleOf}, {"format", format}, {"minLength", minLength}, {"maxLength", maxLength}, {"pattern", pattern},
        {"minItems", minItems}, {"maxItems", maxItems}, {"uniqueItems", uniqueItems}, {"prefixItems", prefixItems}, {"items", items},
        {"contains", contains}, {"minContains", minContains}, {"maxContains", maxContains}, {"properties", properties},
        {"minProperties", minProperties}, {"maxProperties", maxProperties}, {"dependentRequired", dependentRequired},
        {"additionalProperties", additionalProperties}, {"patternProperties", patternProperties}, {"required", required},
        {"allOf", allOf}, {"oneOf", oneOf}, {"anyOf", anyOf}, {"not", notSchema}, {"discriminator", discriminator},
    };
    // Fails the build when the enum and the list differ in size. The order of the entries is free,
    // as each carries its own enum name.
    static_assert(std::size(names) == count);
    for (const auto& member : schema) {
        const std::string_view key = member.key;
        if (key.empty())
            continue;
        for (const auto& entry : names) {
            // Length and first character are compared first, so that the full comparison runs for
            // few of the entries.
            if (entry.text.size() == key.size() && entry.text[0] == key[0] && entry.text == key) {
                m_values[entry.name] = &member.value;
                break;
            }
        }
    }
}

namespace {

using Link = SchemaNode::Link;
using Name = SchemaKeywords::Name;

// Indexed by the number of a Link, so both this list and linkText must follow the order of that
// enum. The assertion below checks the size only, not the order.
constexpr Name linkKeyword[] = {Name::properties, Name::prefixItems, Name::items, Name::allOf, Name::oneOf,
                                Name::anyOf, Name::notSchema, Name::additionalProperties, Name::contains};
constexpr std::string_view linkText[] = {"properties", "prefixItems", "items", "allOf", "oneOf",
                                         "anyOf", "not", "additionalProperties", "contains"};
static_assert(std::size(linkKeyword) == static_cast<std::size_t>(Link::count));

// A keyword's position here is also its index in m_numbers, and likewise for integerKeywords and
// m_integers; the lists and the array sizes in the class have to change together.
constexpr Name numberKeywords[] = {Name::minimum, Name::maximum, Name::exclusiveMinimum, Name::exclusiveMaximum, Name::multipleOf};
constexpr Name integerKeywords[] = {Name::minLength, Name::maxLength, Name::minItems, Name::maxItems};

// Properties objects this large get a name index of their own.
constexpr std::size_t propertyIndexThreshold = 8;

constexpr std::uint8_t kindBit(OpenAPIValue::Kind kind)
{
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(kind));
}
// A bit of its own, because a value's kind only says number; "integer" needs a look at the
// number's text as well. Kind values must stay below 7 to keep clear of it.
constexpr std::uint8_t integerType = 1u << 7;

// An unknown type name gives 0 and so adds nothing to the mask.
std::uint8_t typeBit(std::string_view type)
{
    using Kind = OpenAPIValue::Kind;
    if (type == "object")
        return kindBit(Kind::object);
    if (type == "array")
        return kindBit(Kind::array);
    if (type == "string")
        return kindBit(Kind::string);
    if (type == "boolean")
        return kindBit(Kind::boolean);
    if (type == "null")
        return kindBit(Kind::null);
    if (type == "number")
        return kindBit(Kind::number);
    if (type == "integer")
        return integerType;
    return 0;
}

} // namespace

// The initialisers rely on the order of declaration: m_schema takes over the argument first, and
// the object pointer and the hash are then read from it. A schema that isn't an object keeps the
// defaults, with no keywords and no links.
SchemaNode::SchemaNode(OpenAPISchema schema)
    : m_schema(std::move(schema)), m_object(m_schema.value.objectValue()), m_placeHash(m_schema.place.hash())
{
    const OrderedObject* object = m_object;
    if (!object)
        return;
    m_keywords = SchemaKeywords(*object);
    m_hasReference = object->value("$ref") != nullptr;
    m_hasEnumOrConst = m_keywords[Name::enumeration] || m_keywords[Name::constant];
    m_hasComposition = m_keywords[Name::allOf] || m_keywords[Name::oneOf] || m_keywords[Name::anyOf] || m_keywords[Name::notSchema];
    const std::string_view markNames[2] = {"readOnly", "writeOnly"};
    // Index 0 is readOnly and 1 is writeOnly, as hasMark() and markIsTrue() expect. A mark set to
    // false is present but not true.
    for (int i = 0; i < 2; ++i) {
        if (const auto* mark = object->value(markNames[i])) {
            m_marks[i].present = true;
            m_marks[i].isTrue = mark->boolValue() == true;
        }
    }
    // A single name sets one bit and a list sets one for each known name, so ["string", "null"]
    // matches either kind. List items that aren't texts are skipped.
    if (const auto* type = m_keywords[Name::type]) {
        if (const auto* single = type->stringValue()) {
            m_typeMask = typeBit(*single);
        } else if (const auto* list = type->arrayValue()) {
            for (const auto& item : *list) {
                if (const auto* name = item.stringValue())
                    m_typeMask |= typeBit(*name);
            }
        }
    }
    for (std::size_t i = 0; i < std::size(numberKeywords); ++i) {
        if (const auto* value = m_keywords[numberKeywords[i]])
            m_numbers[i] = value->doubleValue();
    }
    for (std::size_t i = 0; i < std::size(integerKeywords); ++i) {
        if (const auto* value = m_keywords[integerKeywords[i]])
            m_integers[i] = value->intValue();
    }
    // Gives all links one shared array of slots, each link a run of it. With three properties and
    // two allOf members, properties start at 0, allOf at 3 and oneOf at 5, and total is 5. An
    // absent keyword gets a run of size 0.
    std::uint32_t total = 0;
    for (int link = 0; link < linkCountTotal; ++link) {
        const OpenAPIValue* member = m_keywords[linkKeyword[link]];
        std::uint32_t size = 0;
        if (!member) {
        } else if (static_cast<Link>(link) == Link::properties) {
            if (const auto* properties = member->objectValue())
                size = static_cast<std::uint32_t>(properties->size());
        } else if (static_cast<Link>(link) == Link::items || static_cast<Link>(link) == Link::notSchema
                   || static_cast<Link>(link) == Link::additionalProperties || static_cast<Link>(link) == Link::contains) {
            // Of these four only "items" may be a list of schemas. The others count as one member
            // whatever their value is, and so does an "items" that isn't an array.
            m_linkListed[link] = static_cast<Link>(link) == Link::items && member->isArray();
            size = m_linkListed[link] ? static_cast<std::uint32_t>(member->arrayValue()->size()) : 1;
        } else if (const auto* list = member->arrayValue()) {
            m_linkListed[link] = true;
            size = static_cast<std::uint32_t>(list->size());
        }
        m_linkFirst[link] = total;
        m_linkSize[link] = size;
        total += size;
    }
    if (total > 0) {
        m_links = std::make_unique<std::atomic<const SchemaNode*>[]>(total);
        // Relaxed stores are enough, as no other thread can see the node during construction.
        for (std::uint32_t i = 0; i < total; ++i)
            m_links[i].store(nullptr, std::memory_order_relaxed);
    }
    if (const auto* properties = m_keywords[Name::properties]; properties && properties->objectValue()) {
        const auto& members = *properties->objectValue();
        m_properties = &members;
        m_declaresProperties = !members.empty();
        // The index keys are views of the member names, which stay valid because m_schema holds
        // their storage.
        if (members.size() > propertyIndexThreshold) {
            m_propertyIndex.reserve(members.size());
            for (std::size_t i = 0; i < members.size(); ++i)
                m_propertyIndex.emplace(members.entries()[i].key, static_cast<std::uint32_t>(i));
        }
    }
    if (const auto* pattern = m_keywords[Name::pattern]; pattern && pattern->isString())
        m_anchoredPattern = AnchoredPattern::parse(*pattern->stringValue());
    // Has to follow the set-up of the link sizes and the name index, which propertyIndex() reads.
    // Each item keeps its position: required ["id", 5, "zip"] with the properties id and name
    // becomes 0, -1, -1.
    if (const auto* required = m_keywords[Name::required]; required && required->isArray() && m_declaresProperties) {
        const auto& items = *required->arrayValue();
        m_requiredProperties.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto* name = items[i].stringValue();
            const auto index = name ? propertyIndex(*name, i) : std::nullopt;
            m_requiredProperties.push_back(index ? static_cast<std::int32_t>(*index) : -1);
        }
    }
}

// The vector was released into the atomic by allOfSources(), so the node owns it. The other atomic
// pointers lead to nodes owned by SchemaNodes and aren't deleted here.
SchemaNode::~SchemaNode()
{
    delete m_allOfSources.load(std::memory_order_relaxed);
}

// Answers from the stored numbers for the keywords in numberKeywords; others are converted anew on
// each call. integer() works the same way with its own list.
std::optional<double> SchemaNode::number(SchemaKeywords::Name name) const
{
    for (std::size_t i = 0; i < std::size(numberKeywords); ++i) {
        if (numberKeywords[i] == name)
            return m_numbers[i];
    }
    const auto* value = m_keywords[name];
    return value ? value->doubleValue() : std::nullopt;
}

std::optional<std::int64_t> SchemaNode::integer(SchemaKeywords::Name name) const
{
    for (std::size_t i = 0; i < std::size(integerKeywords); ++i) {
        if (integerKeywords[i] == name)
            return m_integers[i];
    }
    const auto* value = m_keywords[name];
    return value ? value->intValue() : std::nullopt;
}

// A number under "integer" alone fails the first test, as that name sets a separate bit, and is
// then judged by its text. The text is only read once the value is known to be a number.
bool SchemaNode::typeNames(const OpenAPIValue& value) const
{
    if (m_typeMask & kindBit(value.kind()))
        return true;
    return (m_typeMask & integerType) && value.isNumber() && isIntegerText(*value.numberText());
}

std::optional<std::size_t> SchemaNode::propertyIndex(std::string_view name, std::size_t hint) const
{
    // The count is 0 whenever "properties" is missing or isn't an object, so this check also
    // guards the null m_properties.
    const std::size_t count = m_linkSize[static_cast<int>(Link::properties)];
    if (count == 0)
        return std::nullopt;
    // Keys of one object are distinct: a key equal to the name is the only one.
    const auto members = m_properties->entries();
    if (hint < count && members[hint].key == name)
        return hint;
    // A filled index holds every key, so a miss here is final and needs no search of the members.
    if (!m_propertyIndex.empty()) {
        const auto found = m_propertyIndex.find(name);
        if (found == m_propertyIndex.end())
            return std::nullopt;
        return found->second;
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].key == name)
            return i;
    }
    return std::nullopt;
}

// MARK: The document's nodes

SchemaNodes::SchemaNodes() = default;
SchemaNodes::~SchemaNodes() = default;

// The caller must hold the lock. Nodes are kept through unique_ptr, so growth of the vector moves
// the owners and not the nodes, and pointers already handed out stay valid.
const SchemaNode* SchemaNodes::keep(std::unique_ptr<SchemaNode> node)
{
    node->m_shared = true;
    m_nodes.push_back(std::move(node));
    return m_nodes.back().get();
}

const SchemaNode* SchemaNodes::fill(std::atomic<const SchemaNode*>& slot, std::unique_ptr<SchemaNode> made)
{
    // The slot is read again under the lock, since another thread may have filled it while this
    // one was building. The late node is then dropped and both threads get the same pointer.
    std::unique_lock lock(m_lock);
    if (const auto* found = slot.load(std::memory_order_acquire))
        return found;
    const SchemaNode* kept = keep(std::move(made));
    // Release pairs with the acquire loads of the readers: a thread that sees the pointer also
    // sees the finished node.
    slot.store(kept, std::memory_order_release);
    return kept;
}

const SchemaNode* SchemaNodes::root(const OpenAPISchema& schema)
{
    const OrderedObject* storage = schema.value.objectValue();
    const auto findRoot = [&]() -> const SchemaNode* {
        // One storage can be reached at several places, and each place needs its own node, so the
        // storage only narrows the search and the place decides.
        const auto [first, last] = m_roots.equal_range(storage);
        for (auto it = first; it != last; ++it) {
            if (it->second->place() == schema.place)
                return it->second;
        }
        return nullptr;
    };
    {
        std::shared_lock lock(m_lock);
        if (const auto* found = findRoot())
            return found;
    }
    std::unique_lock lock(m_lock);
    // Between the two locks another thread may have added the same root; without this second look
    // it would get two nodes.
    if (const auto* found = findRoot())
        return found;
    const SchemaNode* made = keep(std::make_unique<SchemaNode>(schema));
    m_roots.emplace(storage, made);
    return made;
}

const SchemaNode* SchemaNodes::link(const SchemaNode& node, SchemaNode::Link link, std::size_t index)
{
    const int which = static_cast<int>(link);
    // The index must be below linkCount(link) and isn't checked here: a larger one would reach
    // into the next link's run or past the array. A valid index also implies that the keyword is
    // present, so member isn't null below.
    auto& slot = node.m_links[node.m_linkFirst[which] + index];
    if (const auto* found = slot.load(std::memory_order_acquire))
        return found;

    const OpenAPIValue* member = node.m_keywords[linkKeyword[which]];
    // The place grows by the keyword and then, where there is one, by the property name or list
    // index: "properties/id", "allOf/2", or just "items" for a single schema.
    std::string pointer = extendPointer(node.place().pointer, linkText[which]);
    const OpenAPIValue* value = member;
    if (link == Link::properties) {
        const auto& entry = member->objectValue()->entries()[index];
        pointer = extendPointer(pointer, entry.key);
        value = &entry.value;
    } else if (node.m_linkListed[which]) {
        pointer += "/" + std::to_string(index);
        value = &(*member->arrayValue())[index];
    }
    auto made = std::make_unique<SchemaNode>(OpenAPISchema{*value, OpenAPIPlace{node.place().file, std::move(pointer)}});
    return fill(slot, std::move(made));
}

const SchemaNode* SchemaNodes::target(const SchemaNode& node, const OpenAPIDocument& document)
{
    // A separate flag is needed because null is a valid answer, for a reference that leads
    // nowhere. The pointer is stored before the flag is released, so a thread that sees the flag
    // can read the pointer relaxed.
    if (node.m_targetKnown.load(std::memory_order_acquire))
        return node.m_target.load(std::memory_order_relaxed);
    const OpenAPISchema* followed = document.cache.followed().target(document, node.schema());
    const SchemaNode* result = nullptr;
    {
        std::unique_lock lock(m_lock);
        if (followed) {
            // Keyed by the address of the followed schema, so all references that end at the same
            // one share a node.
            auto& entry = m_targets[followed];
            if (!entry)
                entry = keep(std::make_unique<SchemaNode>(*followed));
            result = entry;
        }
        // Only nodes kept here remember their target; for others the lookup runs on every call.
        if (node.m_shared) {
            node.m_target.store(result, std::memory_order_relaxed);
            node.m_targetKnown.store(true, std::memory_order_release);
        }
    }
    return result;
}

// The node must be an object, as its members are copied. The copy has storage of its own but keeps
// the node's place.
const SchemaNode* SchemaNodes::siblings(const SchemaNode& node)
{
    if (const auto* found = node.m_siblings.load(std::memory_order_acquire))
        return found;
    OrderedObject others = *node.object();
    others.setValue(std::nullopt, "$ref");
    auto made = std::make_unique<SchemaNode>(OpenAPISchema{OpenAPIValue::object(std::move(others)), node.place()});
    return fill(node.m_siblings, std::move(made));
}

// The upgraded schema becomes a node of its own with its own slots, so links followed from it lead
// to members of the upgraded form.
const SchemaNode* SchemaNodes::upgraded(const SchemaNode& node)
{
    if (const auto* found = node.m_upgraded.load(std::memory_order_acquire))
        return found;
    auto made = std::make_unique<SchemaNode>(OpenAPISchema{DocumentBuilder::upgradeSwaggerSchema(node.value()), node.place()});
    return fill(node.m_upgraded, std::move(made));
}

} // namespace Davazure
