// The keywords of objects and the composition keywords allOf, oneOf, anyOf (with discriminator)
// and not.
#include <Davazure/SchemaValidator.h>

#include <Davazure/DocumentBuilder.h>
#include <Davazure/JSONStrings.h>
#include <Davazure/ReferenceResolver.h>
#include <Davazure/TextPieces.h>
#include <Davazure/ValueTexts.h>
#include <platform/Text.h>

#include <algorithm>

namespace Davazure {

namespace {

// Only a count of exactly 1 takes the singular, so 0 reads "0 properties" and 1 reads "1
// property".
std::string propertiesNoun(std::int64_t count)
{
    return std::to_string(count) + (count == 1 ? " property" : " properties");
}

// The members of an array-valued keyword as schemas placed under it.
std::vector<OpenAPISchema> memberSchemas(const OpenAPIValue* list, const OpenAPISchema& holder, std::string_view keyword)
{
    // A keyword that is absent or isn't an array gives an empty list, so callers can loop over the
    // result without a check of their own.
    std::vector<OpenAPISchema> members;
    if (!list || !list->isArray())
        return members;
    const std::string base = extendPointer(holder.place.pointer, keyword);
    const auto& items = *list->arrayValue();
    members.reserve(items.size());
    // Each member's place is the holder's pointer, the keyword and the index: the second allOf
    // member of a schema at /definitions/Pet sits at /definitions/Pet/allOf/1. collectAllOf
    // compares these places to see which members it already visited, so two members must not share
    // one.
    for (std::size_t i = 0; i < items.size(); ++i)
        members.push_back(OpenAPISchema{items[i], OpenAPIPlace{holder.place.file, base + "/" + std::to_string(i)}});
    return members;
}

} // namespace

// Takes just what the schema itself declares and doesn't look into allOf, unlike
// collectAllOfProperties below.
SchemaValidator::Properties SchemaValidator::declaredProperties(const OpenAPISchema& schema)
{
    Properties properties;
    properties.add(schema.value, schema.place);
    return properties;
}

// Starts the recursion with the schema's own place already visited, so an allOf that leads back to
// the schema doesn't add it a second time.
SchemaValidator::Properties SchemaValidator::collectAllOfProperties(const OpenAPISchema& schema)
{
    Properties result;
    std::vector<OpenAPIPlace> visited{schema.place};
    collectAllOf(schema, 0, visited, result);
    return result;
}

// Goes depth first: the schema's own properties are added before those of its members, and members
// follow in the order of the allOf list. The visited list is shared by the whole walk, not kept
// per branch, so a schema reached along two branches is added once.
void SchemaValidator::collectAllOf(const OpenAPISchema& schema, int depth, std::vector<OpenAPIPlace>& visited, Properties& into)
{
    // Depths 0 to 15 are collected, sixteen levels in all; anything nested deeper adds nothing.
    // This bounds the recursion even when each level has a place of its own.
    if (depth > 15)
        return;
    into.add(schema.value, schema.place);
    for (const auto& member : memberSchemas(schema.value.value("allOf"), schema, "allOf")) {
        std::optional<OpenAPISchema> taken;
        // A reference is replaced by its target before the visited check, because the target's
        // place, not the place of the reference, tells whether two members are the same schema. A
        // reference that can't be followed is skipped and the other members still count.
        if (member.value.isObject() && member.value.value("$ref")) {
            const auto* target = followed(member);
            if (!target)
                continue;
            taken = *target;
        } else if (m_isSwagger) {
            // An inline Swagger member is upgraded here before its properties are read, but it
            // keeps its original place.
            taken = OpenAPISchema{DocumentBuilder::upgradeSwaggerSchema(member.value), member.place};
        } else {
            taken = member;
        }
        if (std::find(visited.begin(), visited.end(), taken->place) != visited.end())
            continue;
        visited.push_back(taken->place);
        if (taken->value.isObject())
            collectAllOf(*taken, depth + 1, visited, into);
    }
}

// The lambda holds the actual walk and is handed to nodes(), which gives back a reference to the
// list. checkObject and checkComposition append that list to a copy of their own and leave it
// unchanged.
const std::vector<const SchemaNode*>& SchemaValidator::allOfSources(const SchemaNode& node)
{
    return nodes().allOfSources(node, [&] {
        std::vector<const SchemaNode*> sources;
        // Holds pointers to places instead of copies, so the nodes must stay where they are for
        // the whole walk.
        std::vector<const OpenAPIPlace*> visited{&node.place()};
        collectAllOf(node, 0, visited, sources);
        return sources;
    });
}

// collectAllOf over nodes.
void SchemaValidator::collectAllOf(const SchemaNode& node, int depth, std::vector<const OpenAPIPlace*>& visited,
                                   std::vector<const SchemaNode*>& into)
{
    if (depth > 15)
        return;
    // Unlike the version over schemas, this one records just the nodes that declare properties,
    // but it still descends into the allOf of a node that declares none.
    if (node.declaresProperties())
        into.push_back(&node);
    if (const auto* allOf = node.keyword(Keywords::allOf); !allOf || !allOf->isArray())
        return;
    for (std::size_t i = 0; i < node.linkCount(SchemaNode::Link::allOf); ++i) {
        const SchemaNode* member = link(node, SchemaNode::Link::allOf, i);
        const SchemaNode* taken = member;
        // The same three cases as above: follow a reference, upgrade an inline Swagger object, or
        // take the member as it is. The later steps must use the node chosen here, since its place
        // and links can differ from the member's.
        if (member->object() && member->hasReference()) {
            taken = target(*member);
            if (!taken)
                continue;
        } else if (m_isSwagger && member->object()) {
            taken = nodes().upgraded(*member);
        }
        // Compares the places themselves, not the pointers, because two nodes may describe the
        // same place.
        const auto seen = std::find_if(visited.begin(), visited.end(), [&](const OpenAPIPlace* place) { return *place == taken->place(); });
        if (seen != visited.end())
            continue;
        visited.push_back(&taken->place());
        if (taken->object())
            collectAllOf(*taken, depth + 1, visited, into);
    }
}

// Checks the object in a fixed order: counts, dependentRequired, each member, then required. The
// member loop must come before required, which reuses the bits the loop collected.
void SchemaValidator::checkObject(const OrderedObject& object, const SchemaNode& schema, const Path& at, const Known& known,
                                  Violations& into)
{
    using Link = SchemaNode::Link;
    const Keywords& keywords = schema.keywords();
    // Gives the reference below something lasting to bind to when "properties" is absent or isn't
    // an object.
    static const OrderedObject noMembers;
    const auto* propertiesValue = keywords[Keywords::properties];
    const OrderedObject& properties = propertiesValue && propertiesValue->isObject() ? *propertiesValue->objectValue() : noMembers;
    // Signed, so the comparisons with the limits below don't mix signed and unsigned numbers.
    const auto count = static_cast<std::int64_t>(object.size());

    if (const auto m = schema.integer(Keywords::minProperties); m && count < *m)
        report("minProperties", at, into, [&] { return "must have at least " + propertiesNoun(*m) + ", got " + std::to_string(count); });
    if (const auto m = schema.integer(Keywords::maxProperties); m && count > *m)
        report("maxProperties", at, into, [&] { return "must have at most " + propertiesNoun(*m) + ", got " + std::to_string(count); });
    // With {"card": ["code"]}, an object that has "card" but no "code" gets a violation placed at
    // the missing member "code". Without "card" nothing is asked, and entries that aren't arrays
    // or names that aren't strings are passed over.
    if (const auto* dependent = keywords[Keywords::dependentRequired]; dependent && dependent->isObject()) {
        for (const auto& [trigger, names] : *dependent->objectValue()) {
            if (!object.value(trigger) || !names.isArray())
                continue;
            for (const auto& name : *names.arrayValue()) {
                if (const auto* text = name.stringValue(); text && !object.value(*text))
                    reportMissing(Path{&at, *text, 0, Path::Step::member}, into,
                                  [&] { return "is required when " + trigger + " is there"; });
            }
        }
    }

    // Filled at the first member that needs it, so an object whose members are all declared
    // doesn't pay for the copy and the allOf walk.
    std::optional<Known> knownSet;
    const auto* additional = keywords[Keywords::additionalProperties];
    // The declared properties the value has, for "required" below; complete only when every
    // member was looked at and the properties fit.
    std::uint64_t present = 0;
    // The mask has one bit per declared property, so with more than 64 of them it can't answer for
    // all and "required" looks names up in the object instead.
    bool presentComplete = schema.linkCount(Link::properties) <= 64;
    std::size_t position = 0;
    for (const auto& [name, member] : object) {
        // Members after this point were not looked at, so a zero bit no longer means that the
        // property is absent. Clearing the flag keeps "required" from reporting members that are
        // there.
        if (full(into)) {
            presentComplete = false;
            break;
        }
        const Path memberPath{&at, name, 0, Path::Step::member};
        // The position grows with each member that gets here, declared or not, because it is
        // advanced in the call itself.
        if (const auto index = schema.propertyIndex(name, position++)) {
            if (*index < 64)
                present |= std::uint64_t{1} << *index;
            const SchemaNode& property = *link(schema, Link::properties, *index);
            // A hidden property's value isn't checked, but its bit is set and it still counts as
            // declared, so it doesn't fall through to additionalProperties.
            if (!isHidden(property))
                stepFresh(member, property, memberPath, into);
            continue;
        }
        // With no additionalProperties, or with true, an undeclared member is accepted without a
        // look at patternProperties.
        if (!additional || additional->boolValue() == true)
            continue;
        if (!knownSet) {
            // Joins the names known from the enclosing schemas with those from this schema's
            // allOf. A member declared in either place isn't additional here.
            knownSet = known;
            const auto& sources = allOfSources(schema);
            knownSet->insert(knownSet->end(), sources.begin(), sources.end());
        }
        if (knownProperty(*knownSet, name))
            continue;
        bool matched = false;
        if (const auto* patterns = keywords[Keywords::patternProperties]; patterns && patterns->isObject()) {
            for (const auto& entry : *patterns->objectValue()) {
                // One matching pattern is enough to keep the member from being treated as
                // additional; the member's value isn't checked against the pattern's schema in
                // this loop.
                if (patternFound(entry.key, name) == true) {
                    matched = true;
                    break;
                }
            }
        }
        if (matched)
            continue;
        // An object is a schema for each leftover member, while false forbids them. A value of any
        // other kind reports nothing.
        if (additional->isObject()) {
            stepFresh(member, *link(schema, Link::additionalProperties, 0), memberPath, into);
        } else if (additional->boolValue() == false) {
            report("additionalProperties", memberPath, into, [&] {
                std::string allowed;
                std::size_t listed = 0;
                for (const auto& entry : properties) {
                    // At most 12 names are listed: with 14 declared properties the text has the
                    // first 12 followed by ", …".
                    if (listed == 12) {
                        allowed.append(", …");
                        break;
                    }
                    if (listed > 0)
                        allowed.append(", ");
                    allowed.append(entry.key);
                    ++listed;
                }
                return "isn't allowed: the file allows " + (properties.empty() ? std::string("none") : allowed);
            });
        }
    }

    if (const auto* required = keywords[Keywords::required]; required && required->isArray()) {
        const auto& items = *required->arrayValue();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto* name = items[i].stringValue();
            if (!name)
                continue;
            // A negative index means that the required name has no link among this schema's own
            // properties.
            const std::int32_t index = schema.requiredProperty(i);
            // The bit answers when the property is declared and the mask is complete; otherwise
            // the object is searched by name. For index 3 and a mask of 1000 in binary, the shift
            // gives 1 and the property is there.
            const bool there = index >= 0 && presentComplete ? (present >> index & 1) != 0 : object.value(*name) != nullptr;
            if (there)
                continue;
            // The declaration is needed just to learn whether the property is hidden, and a hidden
            // one may be missing without a report. For a name not declared here it is looked up in
            // the schemas the caller passed as known.
            const SchemaNode* property = nullptr;
            if (index >= 0)
                property = link(schema, Link::properties, static_cast<std::size_t>(index));
            else
                property = knownProperty(known, *name);
            if (property && isHidden(*property))
                continue;
            reportMissing(Path{&at, *name, 0, Path::Step::member}, into, [&] { return "is required"; });
        }
    }
}

// Hands the value on to the schemas under the composition keywords, along with the properties
// declared around them. The order matters: allOf widens the known list first, and the alternatives
// then start from the widened one.
void SchemaValidator::checkComposition(const OpenAPIValue& value, const SchemaNode& schema, const Path& at, const Known& known,
                                       Violations& into)
{
    using Link = SchemaNode::Link;
    const Keywords& keywords = schema.keywords();
    const auto* allOf = keywords[Keywords::allOf];
    const auto* oneOf = keywords[Keywords::oneOf];
    const auto* anyOf = keywords[Keywords::anyOf];
    const auto* notSchema = keywords[Keywords::notSchema];
    if (!allOf && !oneOf && !anyOf && !notSchema)
        return;

    // Points at the caller's list until allOf needs a larger one, so no copy is made otherwise.
    // allOfKnown must outlive the pointer and is therefore declared at this level.
    const Known* widened = &known;
    Known allOfKnown;
    if (allOf && allOf->isArray()) {
        allOfKnown = known;
        const auto& sources = allOfSources(schema);
        allOfKnown.insert(allOfKnown.end(), sources.begin(), sources.end());
        widened = &allOfKnown;
        // Each member sees what its siblings declare. If one declares "name" and another declares
        // "age" with additionalProperties false, the second doesn't reject "name".
        for (std::size_t i = 0; i < schema.linkCount(Link::allOf); ++i)
            step(value, *link(schema, Link::allOf, i), at, *widened, into);
    }
    // An empty list is left out because checkAlternatives goes on to name a closest alternative,
    // and with none to try there would be none to name.
    const auto isAlternatives = [](const OpenAPIValue* list) { return list && list->isArray() && !list->arrayValue()->empty(); };
    if (isAlternatives(oneOf) || isAlternatives(anyOf)) {
        Known alternativesKnown = *widened;
        // The alternatives must know the properties declared beside oneOf or anyOf, or an
        // additionalProperties false inside one would reject them.
        if (schema.declaresProperties())
            alternativesKnown.push_back(&schema);
        const auto* discriminator = keywords[Keywords::discriminator];
        if (isAlternatives(oneOf))
            checkAlternatives(value, "oneOf", schema, Link::oneOf, discriminator, at, alternativesKnown, into);
        if (isAlternatives(anyOf))
            checkAlternatives(value, "anyOf", schema, Link::anyOf, discriminator, at, alternativesKnown, into);
    }
    if (notSchema) {
        Violations fresh;
        const bool cutBefore = m_cutShort;
        // Cleared so that the flag tells about this check alone. The earlier value is joined back
        // in below, since losing it would hide from the callers that something was cut short
        // before.
        m_cutShort = false;
        {
            const Quiet quiet(*this);
            stepFresh(value, *link(schema, Link::notSchema, 0), at, fresh);
        }
        // A step cut short by the budget or the nesting limit leaves the list empty without a match.
        const bool cut = m_cutShort;
        m_cutShort = cutBefore || cut;
        // An empty list means that the value matched, which is the violation here. After a cut it
        // proves nothing, so nothing is reported.
        if (fresh.empty() && !cut)
            report("not", at, into, [&] { return "must not match the schema in «not»"; });
    }
}

// First tries to choose by discriminator, which gives violations of the one schema meant. Without
// a usable discriminator value, or when no alternative has a name, it tries the alternatives in
// turn and reports the closest.
void SchemaValidator::checkAlternatives(const OpenAPIValue& value, std::string_view keyword, const SchemaNode& schema,
                                        SchemaNode::Link which, const OpenAPIValue* discriminator, const Path& at, const Known& known,
                                        Violations& into)
{
    const std::size_t count = schema.linkCount(which);
    const std::int64_t file = schema.place().file;
    if (discriminator) {
        const auto* propertyName = discriminator->isObject() ? discriminator->value("propertyName") : nullptr;
        const auto* chosen = propertyName && propertyName->isString() ? value.value(*propertyName->stringValue()) : nullptr;
        if (chosen && chosen->isString()) {
            std::vector<std::vector<std::string>> names;
            names.reserve(count);
            bool anyNames = false;
            for (std::size_t i = 0; i < count; ++i) {
                // Names are gathered for all alternatives before any is compared, because the
                // report below lists them all when none fits. Inline alternatives give an empty
                // list.
                names.push_back(discriminatorNames(link(schema, which, i)->schema(), discriminator, file));
                anyNames = anyNames || !names.back().empty();
            }
            for (std::size_t i = 0; i < count; ++i) {
                for (const auto& name : names[i]) {
                    if (KelvorPlatform::textEqual(name, *chosen->stringValue())) {
                        // The chosen alternative writes straight into the caller's list and the
                        // others aren't tried, even if this one fails.
                        step(value, *link(schema, which, i), at, known, into);
                        return;
                    }
                }
            }
            if (anyNames) {
                std::string list;
                for (const auto& alternativeNames : names) {
                    for (const auto& name : alternativeNames) {
                        if (!list.empty())
                            list.append(", ");
                        list.append("\"" + name + "\"");
                    }
                }
                report("discriminator", Path{&at, *propertyName->stringValue(), 0, Path::Step::member}, into,
                       [&] { return "must be one of " + list + ", got " + valueText(*chosen); });
                return;
            }
        }
    }

    // The alternatives are tried counting only: most values match one, and the texts are needed
    // only for the closest when none does, which is then checked again from the budget it had.
    std::optional<std::size_t> best;
    // Pairs compare by the first number and then the second, and the lower is closer. (0, 5) beats
    // (1, 1): five violations deeper in the value are closer than one wrong type of the value
    // itself. On a tie the earlier alternative stays.
    std::pair<int, std::size_t> bestScore{0, 0};
    std::int64_t bestStart = 0;
    Violations bestList;
    std::string pathText;
    // Covers the whole loop, including its early returns, and is ended by hand before the second
    // check.
    const Quiet quiet(*this);
    for (std::size_t i = 0; i < count; ++i) {
        Violations fresh;
        const std::int64_t start = m_steps;
        step(value, *link(schema, which, i), at, known, fresh);
        if (fresh.empty())
            return;   // a match (a spent budget also ends here, without a report)
        bool typeMismatch = false;
        for (const auto& violation : fresh) {
            if (violation.kind.kind() != OpenAPIViolation::Kind::Case::schema || violation.kind.keyword() != "type")
                continue;
            // The path is turned into text at the first type violation, as most tries may not need
            // it.
            if (pathText.empty())
                pathText = at.string();
            if (violation.at == pathText) {
                typeMismatch = true;
                break;
            }
        }
        const std::pair<int, std::size_t> score{typeMismatch ? 1 : 0, fresh.size()};
        if (!best || score < bestScore) {
            best = i;
            bestScore = score;
            bestStart = start;
            bestList = std::move(fresh);
        }
        if (m_steps >= stepBudget)
            return;
    }
    // Must come before the test of m_quiet, which then tells whether an enclosing check is
    // counting only. In that case the texts aren't wanted and the list from the first try is
    // passed on as it is.
    quiet.end();
    if (!m_quiet) {
        const std::int64_t end = m_steps;
        // The step count goes back to what it was when this alternative was first tried, so the
        // second check has the same budget. Afterwards the count from the end of the loop is put
        // back, so the repeat isn't charged.
        m_steps = bestStart;
        bestList.clear();
        step(value, *link(schema, which, *best), at, known, bestList);
        m_steps = end;
    }

    report(keyword, at, into, [&] {
        // Counted from 1, so index 1 reads "number 2". The component's name replaces it when the
        // alternative resolves to a named schema.
        std::string name = "number " + std::to_string(*best + 1);
        if (const auto target = resolved(link(schema, which, *best)->schema())) {
            if (auto component = componentName(target->place.pointer))
                name = std::move(*component);
        }
        return "matches none of the " + std::to_string(count) + " alternatives in " + std::string(keyword) + "; the closest is " + name;
    });
    for (auto& violation : bestList) {
        if (full(into))
            break;
        into.push_back(std::move(violation));
    }
}

// For a reference to Cat and a mapping of "kitty" to "Cat", the names are "kitty" and then "Cat":
// mapping keys come first, and the component's own name is added unless a key already equals it.
// An inline alternative or an unresolved reference has no names.
std::vector<std::string> SchemaValidator::discriminatorNames(const OpenAPISchema& alternative, const OpenAPIValue* discriminator,
                                                             std::int64_t file)
{
    std::vector<std::string> names;
    if (!alternative.value.isObject() || !alternative.value.value("$ref"))
        return names;
    const OpenAPISchema* target = followed(alternative);
    if (!target)
        return names;
    const OpenAPIPlace& place = target->place;
    const auto component = componentName(place.pointer);
    const auto* mapping = discriminator && discriminator->isObject() ? discriminator->value("mapping") : nullptr;
    if (mapping && mapping->isObject()) {
        for (const auto& [key, mapped] : *mapping->objectValue()) {
            const auto* text = mapped.stringValue();
            if (!text)
                continue;
            // One of these characters marks the mapped text as a reference, resolved from the file
            // of the schema that holds the alternatives and compared by place. Other text is
            // compared with the component's name.
            if (text->find_first_of("/#.") != std::string::npos) {
                const auto named = ReferenceResolver::target(*text, file, m_document->files, m_document->fileIndex);
                if (named && *named == place)
                    names.push_back(key);
            } else if (component && *text == *component) {
                names.push_back(key);
            }
        }
    }
    if (component && std::find(names.begin(), names.end(), *component) == names.end())
        names.push_back(*component);
    return names;
}

// Pointers outside the three schema containers have no name, so an inline schema under a path
// isn't called by its last key or index.
std::optional<std::string> SchemaValidator::componentName(std::string_view pointer)
{
    if (pointer.find("/schemas/") == std::string_view::npos && pointer.find("/definitions/") == std::string_view::npos
        && pointer.find("/$defs/") == std::string_view::npos)
        return std::nullopt;
    return lastPointerComponent(pointer);
}

} // namespace Davazure
