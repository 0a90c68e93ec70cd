// Objects and arrays of samples.
#include <Davazure/SampleBuilder.h>

#include <Davazure/ReferenceResolver.h>
#include <platform/Text.h>

#include <algorithm>

namespace Davazure {

// Turns a gathered shape into an object or array value. Both makers call value() one level deeper
// for their members, and its outcome decides whether a member is stored, left out, replaced by a
// placeholder or ends the list. While members are made, the shape's own places sit in m_path and
// an object also has a frame in m_people; both are undone before returning. An object takes its
// properties first, then the discriminator text, then additional properties. Path parameter values
// go to the object at depth 0 only.
OpenAPIValue SampleBuilder::object(const Shape& shape, std::int64_t depth)
{
    // Tested before m_path and m_people change, so this return has nothing to undo.
    if (depth >= m_options.maxDepth || m_count >= m_options.maxValues)
        return OpenAPIValue::object({});
    std::vector<OpenAPIPlace> added;
    for (const auto& place : shape.own) {
        // Remembers just the places this call added. One already in the set belongs to an
        // enclosing call, and erasing it on the way out would drop that call's mark too early.
        if (m_path.insert(place).second)
            added.push_back(place);
    }
    // A nested object gets its own frame, so its person is drawn apart from the parent's. Fixed
    // mode pushes an empty frame to match the pop below.
    m_people.push_back(m_random ? personFrame(shape) : PersonFrame{});

    OrderedObject result;
    const auto texts = depth == 0 ? pathValues(shape) : std::unordered_map<std::string, std::string>{};
    for (const auto& [name, schemas] : shape.properties) {
        const auto text = texts.find(name);
        auto member = value(schemas, &name, depth + 1, text == texts.end() ? nullptr : &text->second);
        switch (member.outcome) {
        case Outcome::value: result.setValue(std::move(member.value), name); break;
        case Outcome::omitted: break;
        case Outcome::none:
            if (shape.required.contains(name))
                result.setValue(placeholder(schemas), name);
            break;
        }
    }

    if (const auto found = shape.keywords.find("discriminator"); found != shape.keywords.end()) {
        const auto* propertyName = found->second.value.value("propertyName");
        if (propertyName && propertyName->isString()) {
            const std::string& property = *propertyName->stringValue();
            if (const auto text = discriminatorValue(shape, found->second)) {
                bool keep = false;
                const auto declared = std::find_if(shape.properties.begin(), shape.properties.end(),
                                                   [&](const auto& entry) { return entry.first == property; });
                if (declared != shape.properties.end()) {
                    // An enum that lacks the text wins: with enum ["cat"] and text "Cat" the
                    // property stays as the loop above left it. Without an enum the text is
                    // written.
                    if (const auto values = enumValues(declared->second)) {
                        keep = std::none_of(values->begin(), values->end(),
                                            [&](const OpenAPIValue& v) { return v.isString() && *v.stringValue() == *text; });
                    }
                }
                if (!keep)
                    result.setValue(OpenAPIValue::string(*text), property);
            }
        }
    }

    const auto* additional = shape.keywordValue("additionalProperties");
    // Only for pure maps: declared properties rule out extra members, and a boolean
    // additionalProperties has no schema to sample.
    if (shape.properties.empty() && additional && additional->isObject()) {
        const std::int64_t count = m_random ? m_random->uniform(1, 3) : 1;
        const OpenAPISchema schema = shape.keywords.at("additionalProperties").schema();
        for (std::int64_t i = 1; i <= count; ++i) {
            auto member = value({schema}, nullptr, depth + 1, nullptr);
            if (member.outcome != Outcome::value)
                break;
            result.setValue(std::move(member.value), "property" + std::to_string(i));
        }
    }

    for (const auto& place : added)
        m_path.erase(place);
    m_people.pop_back();
    return OpenAPIValue::object(std::move(result));
}

// Exact names are matched first. The fallback serves a shape that says "id" where the path says
// petId: petId = 7 then gives id = 7, unless a parameter called "id" already did.
std::unordered_map<std::string, std::string> SampleBuilder::pathValues(const Shape& shape) const
{
    std::unordered_map<std::string, std::string> texts;
    const auto& parameters = m_options.pathParameters;
    if (parameters.empty())
        return texts;
    std::vector<std::string> matched;
    for (const auto& [name, schemas] : shape.properties) {
        if (const auto found = parameters.find(name); found != parameters.end()) {
            texts[name] = found->second;
            matched.push_back(name);
        }
    }
    const bool hasID = std::any_of(shape.properties.begin(), shape.properties.end(), [](const auto& entry) { return entry.first == "id"; });
    if (!texts.contains("id") && hasID) {
        const std::string* only = nullptr;
        std::size_t candidates = 0;
        for (const auto& [name, text] : parameters) {
            if (std::find(matched.begin(), matched.end(), name) != matched.end() || name.size() < 3)
                continue;
            const auto tail = name.substr(name.size() - 2);
            if ((tail[0] == 'i' || tail[0] == 'I') && (tail[1] == 'd' || tail[1] == 'D')) {
                ++candidates;
                only = &text;
            }
        }
        // With two leftovers, say petId and ownerId, nothing tells which is meant, so id gets no
        // path value.
        if (candidates == 1)
            texts["id"] = *only;
    }
    return texts;
}

OpenAPIValue SampleBuilder::placeholder(const std::vector<OpenAPISchema>& schemas)
{
    const auto typeList = types(shape(schemas));
    if (!typeList.empty() && typeList.front() == "array")
        return OpenAPIValue::array({});
    return OpenAPIValue::object({});
}

// The value names the chosen oneOf/anyOf alternative if there is one, else the named schema. A
// mapping key that leads to it is preferred; otherwise the last part of its pointer serves, so
// #/components/schemas/Cat gives "Cat" unless a mapping calls it, say, "feline". Without a target
// there is no value.
std::optional<std::string> SampleBuilder::discriminatorValue(const Shape& shape, const Keyword& discriminator)
{
    const auto& target = shape.chosen ? shape.chosen : shape.named;
    if (!target)
        return std::nullopt;
    const auto component = lastPointerComponent(target->pointer);
    if (const auto* mapping = discriminator.value.value("mapping"); mapping && mapping->isObject()) {
        for (const auto& [key, mapped] : *mapping->objectValue()) {
            const auto* text = mapped.stringValue();
            if (!text)
                continue;
            // A slash, hash or dot marks a reference, resolved from the discriminator's own file
            // and compared by place. Other text is compared as a component name.
            if (text->find_first_of("/#.") != std::string::npos) {
                const auto place = ReferenceResolver::target(*text, discriminator.place().file, m_document.files, m_document.fileIndex);
                if (place && *place == *target)
                    return key;
            } else if (component && *text == *component) {
                return key;
            }
        }
    }
    return component;
}

std::optional<std::vector<OpenAPIValue>> SampleBuilder::enumValues(const std::vector<OpenAPISchema>& schemas)
{
    const Shape gathered = shape(schemas);
    if (const auto* members = gathered.keywordValue("enum"); members && members->isArray())
        return *members->arrayValue();
    return std::nullopt;
}

OpenAPIValue SampleBuilder::array(const Shape& shape, std::int64_t depth)
{
    if (depth >= m_options.maxDepth || m_count >= m_options.maxValues)
        return OpenAPIValue::array({});
    std::vector<OpenAPIPlace> added;
    for (const auto& place : shape.own) {
        if (m_path.insert(place).second)
            added.push_back(place);
    }
    // Each return after this point must call leave(), or the places stay in m_path once the array
    // is done.
    const auto leave = [&] {
        for (const auto& place : added)
            m_path.erase(place);
    };

    std::int64_t low = 0;
    if (const auto minItems = shape.intKeyword("minItems"); minItems && *minItems >= 0)
        low = *minItems;
    const std::int64_t base = std::max<std::int64_t>(low, 1);
    const auto maxItems = shape.intKeyword("maxItems");
    // minItems wins a conflict: minItems 5 with maxItems 2 gives a top of 5.
    const std::optional<std::int64_t> top = maxItems ? std::optional<std::int64_t>(std::max(low, *maxItems)) : std::nullopt;
    std::int64_t n = base;
    if (m_random) {
        // minItems 2 alone draws 2 to 6 items, with maxItems 20 it draws 2 to 11. maxItems 0
        // without minItems brings both ends to 0, so the range stays valid.
        const std::int64_t cap = top ? *top : base + 4;
        const std::int64_t upper = std::min(base + 9, cap);
        const std::int64_t lower = std::min(upper, base);
        n = m_random->uniform(lower, upper);
    }
    if (top)
        n = std::min(n, *top);

    OpenAPIArray items;
    if (const auto found = shape.keywords.find("prefixItems"); found != shape.keywords.end() && found->second.value.isArray()) {
        const auto& prefix = *found->second.value.arrayValue();
        const OpenAPIPlace place = found->second.place();
        // The prefix list sets the length here, not n. Position carries meaning, so the first
        // entry without a value ends the array; skipping it would shift the later ones.
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            auto item = value({OpenAPISchema{prefix[i], OpenAPIPlace{place.file, place.pointer + "/" + std::to_string(i)}}}, nullptr, depth + 1,
                              nullptr);
            if (item.outcome != Outcome::value)
                break;
            items.push_back(std::move(item.value));
        }
        leave();
        return OpenAPIValue::array(std::move(items));
    }
    const auto found = shape.keywords.find("items");
    if (found == shape.keywords.end() || !found->second.value.isObject() || n <= 0) {
        leave();
        return OpenAPIValue::array({});
    }
    const OpenAPISchema itemSchema = found->second.schema();
    const auto* unique = shape.keywordValue("uniqueItems");
    const bool distinct = unique && unique->boolValue() == true;
    while (m_count < m_options.maxValues) {
        auto item = value({itemSchema}, nullptr, depth + 1, nullptr);
        if (item.outcome != Outcome::value)
            break;
        // A duplicate ends the array instead of being drawn again, so the loop can't spin on a
        // schema with few possible values, such as a boolean.
        if (distinct && std::find(items.begin(), items.end(), item.value) != items.end())
            break;
        items.push_back(std::move(item.value));
        if (static_cast<std::int64_t>(items.size()) >= n)
            break;
    }
    leave();
    return OpenAPIValue::array(std::move(items));
}

} // namespace Davazure
