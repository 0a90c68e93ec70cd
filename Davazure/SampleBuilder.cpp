/*
 * Builds an example value for a schema, with a SampleRandom to vary it or without one. value first
 * gathers what applies into a Shape: shape calls collect, which follows references, and merge,
 * which takes in the keywords and calls collect again for allOf, oneOf and anyOf. From the shape,
 * value then picks a result out of const, examples, enum or the type. value and chooseAlternative
 * both turn down schemas that are on m_path, which keeps a recursive schema from nesting without
 * end.
 */
#include <Davazure/SampleBuilder.h>

#include <Davazure/DocumentBuilder.h>
#include <Davazure/JSONStrings.h>
#include <Davazure/ParameterShape.h>
#include <Davazure/ReferenceResolver.h>
#include <platform/NumberText.h>

#include <algorithm>

namespace Davazure {

namespace {

// Schemas nested this many composition levels deep are not gathered.
constexpr int maxCompositionDepth = 64;

// Points to one entry of a composition list: "/components/schemas/Pet", "allOf" and 1 give
// "/components/schemas/Pet/allOf/1".
std::string placeToken(std::string_view pointer, std::string_view keyword, std::size_t index)
{
    return extendPointer(pointer, keyword) + "/" + std::to_string(index);
}

} // namespace

OpenAPIPlace SampleBuilder::Keyword::place() const
{
    return OpenAPIPlace{parent.file, extendPointer(parent.pointer, key)};
}

const OpenAPIValue* SampleBuilder::Shape::keywordValue(std::string_view key) const
{
    const auto found = keywords.find(std::string(key));
    return found == keywords.end() ? nullptr : &found->second.value;
}

std::optional<std::int64_t> SampleBuilder::Shape::intKeyword(std::string_view key) const
{
    const auto* value = keywordValue(key);
    return value ? value->intValue() : std::nullopt;
}

std::optional<double> SampleBuilder::Shape::numberKeyword(std::string_view key) const
{
    const auto* value = keywordValue(key);
    return value ? value->doubleValue() : std::nullopt;
}

SampleBuilder::SampleBuilder(const OpenAPIDocument& document, const OpenAPISampleOptions& options, SampleRandom* random)
    : m_document(document), m_options(options), m_random(random)
{
}

OpenAPIValue SampleBuilder::sample(const OpenAPISchema& schema, const OpenAPIDocument& document, const OpenAPISampleOptions& options)
{
    SampleBuilder builder(document, options, nullptr);
    return builder.top(schema);
}

OpenAPIValue SampleBuilder::sample(const OpenAPISchema& schema, const OpenAPIDocument& document, const OpenAPISampleOptions& options,
                                   SampleRandom& random)
{
    SampleBuilder builder(document, options, &random);
    return builder.top(schema);
}

OpenAPIValue SampleBuilder::top(const OpenAPISchema& schema)
{
    // The outcomes none and omitted carry no value; at the top, where no parent can leave the
    // member out, they become JSON null.
    auto result = value({schema}, nullptr, 0, nullptr);
    return result.outcome == Outcome::value ? std::move(result.value) : OpenAPIValue::null();
}

// MARK: The value of a list of schemas

SampleBuilder::Result SampleBuilder::value(const std::vector<OpenAPISchema>& schemas, const std::string* name, std::int64_t depth,
                                           const std::string* text)
{
    // The schemas all apply to one value, so they are gathered into a single shape. A shape with
    // an own place on m_path ends here with none, before it counts in m_count.
    const Shape gathered = shape(schemas);
    for (const auto& place : gathered.own) {
        if (m_path.contains(place))
            return {Outcome::none, {}};
    }
    // A request leaves out what is read-only, the other direction what is write-only. This comes
    // before const and examples, so a hidden member stays out even if it has a fixed value.
    const auto* hidden = gathered.keywordValue(m_options.direction == OpenAPISampleOptions::Direction::request ? "readOnly" : "writeOnly");
    if (hidden && hidden->boolValue() == true)
        return {Outcome::omitted, {}};
    ++m_count;
    const auto typeList = types(gathered);
    // A given text beats const and examples, but has to fit the type: "abc" for an integer
    // converts to nothing, and the steps below go on as if no text were there.
    if (text) {
        if (auto converted = valueFromText(*text, typeList.empty() ? nullptr : &typeList.front()))
            return {Outcome::value, std::move(*converted)};
    }
    if (const auto* constant = gathered.keywordValue("const"))
        return {Outcome::value, *constant};

    std::optional<OpenAPIValue> candidate;
    if (const auto* example = gathered.keywordValue("example")) {
        candidate = *example;
    } else if (const auto* examples = gathered.keywordValue("examples"); examples && examples->isArray() && !examples->arrayValue()->empty()) {
        candidate = examples->arrayValue()->front();
    } else if (const auto* fallback = gathered.keywordValue("default")) {
        candidate = *fallback;
    }
    // Without a random source the candidate is the answer. With one it is held back as a fallback,
    // and enum and type come first.
    if (candidate && !m_random)
        return {Outcome::value, std::move(*candidate)};

    if (const auto* members = gathered.keywordValue("enum"); members && members->isArray() && !members->arrayValue()->empty()) {
        // null is dropped while there is another choice: [null, "a", "b"] gives "a", or one of "a"
        // and "b" at random. A list of nothing but null gives null.
        std::vector<const OpenAPIValue*> choices;
        for (const auto& member : *members->arrayValue()) {
            if (!member.isNull())
                choices.push_back(&member);
        }
        if (choices.empty())
            return {Outcome::value, OpenAPIValue::null()};
        if (!m_random)
            return {Outcome::value, *choices.front()};
        return {Outcome::value, *choices[static_cast<std::size_t>(m_random->uniform(0, static_cast<std::int64_t>(choices.size()) - 1))]};
    }

    if (typeList.empty())
        return {Outcome::value, candidate ? std::move(*candidate) : OpenAPIValue::object({})};
    const std::string& type = typeList.front();
    if (type == "object") {
        const auto* additional = gathered.keywordValue("additionalProperties");
        // A random object is built from its properties or an additionalProperties schema. With
        // neither, there is nothing to vary and the candidate is kept; the array case below does
        // the same without items and prefixItems.
        if (!m_random || !candidate || !gathered.properties.empty() || (additional && additional->isObject()))
            return {Outcome::value, object(gathered, depth)};
        return {Outcome::value, std::move(*candidate)};
    }
    if (type == "array") {
        if (!m_random || !candidate || gathered.has("items") || gathered.has("prefixItems"))
            return {Outcome::value, array(gathered, depth)};
        return {Outcome::value, std::move(*candidate)};
    }
    if (type == "string")
        return {Outcome::value, OpenAPIValue::string(stringValue(gathered, name))};
    if (type == "integer")
        return {Outcome::value, OpenAPIValue::number(integerValue(gathered))};
    if (type == "number")
        return {Outcome::value, OpenAPIValue::number(numberValue(gathered))};
    if (type == "boolean")
        return {Outcome::value, OpenAPIValue::boolean(m_random ? m_random->boolean() : true)};
    if (type == "null")
        return {Outcome::value, OpenAPIValue::null()};
    return {Outcome::value, candidate ? std::move(*candidate) : OpenAPIValue::null()};
}

std::vector<std::string> SampleBuilder::types(const Shape& shape) const
{
    std::vector<std::string> list;
    if (const auto* type = shape.keywordValue("type")) {
        if (const auto* single = type->stringValue()) {
            list.push_back(*single);
        } else if (const auto* several = type->arrayValue()) {
            for (const auto& item : *several) {
                if (const auto* name = item.stringValue())
                    list.push_back(*name);
            }
        }
    }
    // null moves to the end because value builds the front type: ["null", "string"] is sampled as
    // a string.
    if (list.size() >= 2) {
        const auto null = std::find(list.begin(), list.end(), "null");
        if (null != list.end()) {
            list.erase(null);
            list.emplace_back("null");
        }
    }
    if (!list.empty())
        return list;
    // With no usable type the keywords decide, in a fixed order: a schema with both properties and
    // items counts as an object, one with just "minimum" as a number. If none of them is there,
    // the list is empty and value falls back to the candidate or an empty object.
    if (!shape.properties.empty() || shape.has("additionalProperties") || shape.has("discriminator"))
        return {"object"};
    if (shape.has("items") || shape.has("prefixItems"))
        return {"array"};
    if (shape.has("format") || shape.has("minLength") || shape.has("maxLength") || shape.has("pattern"))
        return {"string"};
    if (shape.has("minimum") || shape.has("maximum") || shape.has("multipleOf"))
        return {"number"};
    return {};
}

std::optional<OpenAPIValue> SampleBuilder::valueFromText(const std::string& text, const std::string* type)
{
    if (!type || *type == "string")
        return OpenAPIValue::string(text);
    if (*type == "integer") {
        // An empty text or a lone sign has no digits and is refused whatever decimalInteger gives
        // for it. The number is written from the parsed integer, not copied from the text.
        if (const auto integer = KelvorPlatform::NumberText::decimalInteger(text); integer && !text.empty() && text != "+" && text != "-")
            return OpenAPIValue::number(std::to_string(*integer));
        return std::nullopt;
    }
    if (*type == "number") {
        // A text that isn't written as JSON takes its shortest number text, so that the value
        // stays a JSON number ("+5" becomes 5.0).
        if (auto number = numericText(text))
            return OpenAPIValue::number(std::move(*number));
        return std::nullopt;
    }
    if (*type == "boolean") {
        if (text == "true" || text == "false")
            return OpenAPIValue::boolean(text == "true");
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> SampleBuilder::randomElement(const std::vector<std::string_view>& list)
{
    if (list.empty() || !m_random)
        return std::nullopt;
    return std::string(list[static_cast<std::size_t>(m_random->uniform(0, static_cast<std::int64_t>(list.size()) - 1))]);
}

std::optional<OpenAPISchema> SampleBuilder::follow(const OpenAPISchema& schema)
{
    // A reference that can't be resolved gives nothing. A schema without one is its own result,
    // upgraded first in a 2.0 document so that its keywords are read in the newer form.
    if (schema.value.isObject() && schema.value.value("$ref")) {
        const auto* target = m_document.cache.followed().target(m_document, schema);
        return target ? std::optional<OpenAPISchema>(*target) : std::nullopt;
    }
    if (m_document.version == "2.0")
        return OpenAPISchema{DocumentBuilder::upgradeSwaggerSchema(schema.value), schema.place};
    return schema;
}

// MARK: Shapes

SampleBuilder::Shape SampleBuilder::shape(const std::vector<OpenAPISchema>& schemas)
{
    Shape result;
    // Just the first schema starts out as own; the others add their keywords without their places
    // being marked that way.
    for (std::size_t i = 0; i < schemas.size(); ++i)
        collect(schemas[i], result, 0, i == 0);
    return result;
}

void SampleBuilder::collect(const OpenAPISchema& schema, Shape& into, int depth, bool own)
{
    if (depth >= maxCompositionDepth)
        return;
    if (schema.value.isObject() && schema.value.value("$ref")) {
        // In 2.0 and 3.0 the keywords beside a $ref are ignored; in later versions they count.
        // They are merged before the target, and merge keeps the first value of a keyword, so a
        // "description" beside the $ref wins over the target's.
        const bool siblings = m_document.version != "2.0" && !m_document.version.starts_with("3.0") && schema.value.objectValue()->size() > 1;
        if (siblings) {
            OrderedObject copy = *schema.value.objectValue();
            copy.setValue(std::nullopt, "$ref");
            merge(OpenAPIValue::object(std::move(copy)), schema.place, into, depth);
        }
        const auto target = follow(schema);
        // A target goes into a shape once, so a schema whose allOf leads back to itself, or a base
        // shared by two parts, isn't merged again.
        if (!target || !into.visited.insert(target->place).second)
            return;
        if (own)
            into.own.insert(target->place);
        if (!into.named)
            into.named = target->place;
        if (target->value.isObject())
            merge(target->value, target->place, into, depth);
        return;
    }
    const auto followed = follow(schema);
    if (!followed || !into.visited.insert(followed->place).second)
        return;
    if (own)
        into.own.insert(followed->place);
    // A schema may also be plain true or false, which has no keywords to merge.
    if (followed->value.isObject())
        merge(followed->value, followed->place, into, depth);
}

void SampleBuilder::merge(const OpenAPIValue& object, const OpenAPIPlace& place, Shape& into, int depth)
{
    for (const auto& [key, member] : *object.objectValue()) {
        // Composition waits until the object's own keywords are in, since the first value of a
        // keyword wins.
        if (key == "$ref" || key == "allOf" || key == "oneOf" || key == "anyOf")
            continue;
        if (key == "properties") {
            if (!member.isObject())
                continue;
            const std::string base = extendPointer(place.pointer, "properties");
            for (const auto& [name, schema] : *member.objectValue()) {
                // A property declared in several parts keeps one entry with all its schemas: "id"
                // in two allOf members becomes "id" with a list of two, the form value takes. New
                // names go to the end, so the order of first appearance holds.
                OpenAPISchema property{schema, OpenAPIPlace{place.file, extendPointer(base, name)}};
                auto existing = std::find_if(into.properties.begin(), into.properties.end(), [&](const auto& entry) { return entry.first == name; });
                if (existing != into.properties.end())
                    existing->second.push_back(std::move(property));
                else
                    into.properties.emplace_back(name, std::vector<OpenAPISchema>{std::move(property)});
            }
            continue;
        }
        if (key == "required") {
            if (const auto* names = member.arrayValue()) {
                for (const auto& name : *names) {
                    if (const auto* text = name.stringValue())
                        into.required.insert(*text);
                }
            }
            continue;
        }
        // An existing keyword is left alone: maxLength 5 here stays 5 when an allOf member says
        // 10. The place goes with it, so that the keyword can be traced to the schema it came
        // from.
        into.keywords.try_emplace(key, Keyword{member, place, key});
    }
    if (const auto* allOf = object.value("allOf"); allOf && allOf->isArray()) {
        const auto& members = *allOf->arrayValue();
        for (std::size_t i = 0; i < members.size(); ++i)
            collect(OpenAPISchema{members[i], OpenAPIPlace{place.file, placeToken(place.pointer, "allOf", i)}}, into, depth + 1, false);
    }
    // At most one alternative is taken from this object. oneOf goes first, and anyOf is looked at
    // just when oneOf gives no usable entry.
    for (const std::string_view keyword : {"oneOf", "anyOf"}) {
        const auto* list = object.value(keyword);
        if (!list || !list->isArray() || list->arrayValue()->empty())
            continue;
        const auto& members = *list->arrayValue();
        std::vector<OpenAPISchema> alternatives;
        alternatives.reserve(members.size());
        for (std::size_t i = 0; i < members.size(); ++i)
            alternatives.push_back(OpenAPISchema{members[i], OpenAPIPlace{place.file, placeToken(place.pointer, keyword, i)}});
        const auto index = chooseAlternative(alternatives, into.visited);
        if (!index)
            continue;
        const auto& alternative = alternatives[*index];
        if (alternative.value.isObject() && alternative.value.value("$ref")) {
            // The target is marked as own here because collect is called with own false; value
            // then checks it against m_path. As this comes before collect, a referenced
            // alternative picked further in replaces chosen.
            if (const auto target = follow(alternative)) {
                into.chosen = target->place;
                into.own.insert(target->place);
            }
        }
        collect(alternative, into, depth + 1, false);
        return;
    }
}

// Follows the alternatives to leave out those that can't be resolved, are on m_path or are already
// part of this shape. For a null schema, Pet and Cat with Pet on the path, regular is {2} and
// nulls {0}, so the result is 2. A null schema is picked when no other is left, and nothing is
// returned when both lists are empty.
std::optional<std::size_t> SampleBuilder::chooseAlternative(const std::vector<OpenAPISchema>& alternatives,
                                                            const std::unordered_set<OpenAPIPlace>& visited)
{
    std::vector<std::size_t> regular;
    std::vector<std::size_t> nulls;
    for (std::size_t i = 0; i < alternatives.size(); ++i) {
        const auto resolved = follow(alternatives[i]);
        if (!resolved || m_path.contains(resolved->place) || visited.contains(resolved->place))
            continue;
        const auto* type = resolved->value.value("type");
        const bool isNull = type
            && ((type->isString() && *type->stringValue() == "null")
                || (type->isArray() && type->arrayValue()->size() == 1 && type->arrayValue()->front() == OpenAPIValue::string("null")));
        (isNull ? nulls : regular).push_back(i);
    }
    const auto& list = regular.empty() ? nulls : regular;
    if (list.empty())
        return std::nullopt;
    if (!m_random)
        return list.front();
    return list[static_cast<std::size_t>(m_random->uniform(0, static_cast<std::int64_t>(list.size()) - 1))];
}

} // namespace Davazure
