// Swagger 2.0 schemas put into the form the 3.x readers understand.
#include <Davazure/DocumentBuilder.h>

namespace Davazure {

// Keys that keywordSchema may carry over. "x-nullable" has to be among them, or it would be
// filtered out before upgradeSwaggerSchema could turn it into "nullable".
const std::unordered_set<std::string_view>& DocumentBuilder::swaggerSchemaKeywords()
{
    static const std::unordered_set<std::string_view> keywords{
        "type", "format", "items", "default", "maximum", "exclusiveMaximum", "minimum", "exclusiveMinimum", "maxLength",
        "minLength", "pattern", "maxItems", "minItems", "uniqueItems", "enum", "multipleOf", "x-nullable"};
    return keywords;
}

// Rewrites the top level of the schema only; nested schemas are carried over as they stand, so a
// caller has to visit them itself, as keywordSchema does for "items". A value that isn't an object
// comes back as it is.
OpenAPIValue DocumentBuilder::upgradeSwaggerSchema(const OpenAPIValue& schema, const std::optional<OpenAPIValue>& nullable)
{
    const auto* object = schema.objectValue();
    if (!object)
        return schema;
    const auto* type = object->value("type");
    const bool fileType = type && type->stringValue() && *type->stringValue() == "file";
    const auto* discriminator = object->value("discriminator");
    const bool namedDiscriminator = discriminator && discriminator->isString();
    const bool marked = object->value("x-nullable") != nullptr;
    if (!nullable && !fileType && !namedDiscriminator && !marked)
        return schema;   // unchanged, not copied

    const bool hasNullable = object->value("nullable") != nullptr;
    const bool hasFormat = object->value("format") != nullptr;
    std::vector<std::pair<std::string, OpenAPIValue>> pairs;
    pairs.reserve(object->size() + 1);
    for (const auto& entry : *object) {
        if (entry.key == "x-nullable") {
            // With both keys present "nullable" wins and "x-nullable" is dropped, so this branch
            // doesn't add a second "nullable".
            if (!hasNullable)
                pairs.emplace_back("nullable", entry.value);
        } else if (entry.key == "type" && fileType) {
            // {"type": "file"} becomes {"type": "string", "format": "binary"}; a format that is
            // already there is kept, copied by the last branch.
            pairs.emplace_back("type", OpenAPIValue::string("string"));
            if (!hasFormat)
                pairs.emplace_back("format", OpenAPIValue::string("binary"));
        } else if (entry.key == "discriminator" && namedDiscriminator) {
            // "petType" becomes {"propertyName": "petType"}; a discriminator that is already an
            // object is copied below.
            pairs.emplace_back("discriminator", OpenAPIValue::object(OrderedObject({{"propertyName", entry.value}})));
        } else {
            pairs.emplace_back(entry.key, entry.value);
        }
    }
    OrderedObject upgraded(std::move(pairs));
    if (nullable)
        upgraded.setValue(*nullable, "nullable");
    return OpenAPIValue::object(std::move(upgraded));
}

OpenAPIValue DocumentBuilder::keywordSchema(const OpenAPIValue& value, bool keepDescription)
{
    const auto* object = value.objectValue();
    if (!object)
        return value;
    // A reference stands alone: its sibling keys are dropped.
    if (const auto* reference = object->value("$ref"))
        return OpenAPIValue::object(OrderedObject({{"$ref", *reference}}));
    std::vector<std::pair<std::string, OpenAPIValue>> kept;
    for (const auto& entry : *object) {
        // Tested before the keyword set, which has "items" too: the general branch would copy the
        // nested schema without filtering or upgrading it.
        if (entry.key == "items")
            kept.emplace_back(entry.key, keywordSchema(entry.value, false));
        else if (swaggerSchemaKeywords().contains(entry.key) || (keepDescription && entry.key == "description"))
            kept.emplace_back(entry.key, entry.value);
    }
    return upgradeSwaggerSchema(OpenAPIValue::object(OrderedObject(std::move(kept))));
}

} // namespace Davazure
