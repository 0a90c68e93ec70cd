// Example values, parameter texts and request bodies of the collection built from an OpenAPI
// document.
#include <TrevixKit/importing/OpenAPICollectionBuilder.h>

#include <Davazure/ReferenceResolver.h>
#include <Davazure/SampleBuilder.h>
#include <Davazure/ValueTexts.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>

namespace TrevixKit {

using Davazure::OpenAPIValue;

namespace {

// The text of a value inside an array or object parameter: scalars as written, nested
// containers as compact JSON.
std::string itemText(const OpenAPIValue& value)
{
    if (value.kind() == OpenAPIValue::Kind::object || value.kind() == OpenAPIValue::Kind::array)
        return value.jsonText(false);
    return Davazure::scalarText(value).value_or(std::string());
}

std::optional<OpenAPIValue> firstExampleValue(const std::vector<Davazure::OpenAPIExample>& examples)
{
    for (const auto& example : examples)
        if (example.value)
            return example.value;
    return std::nullopt;
}

// The type lower-cased, cut at the first ";" (empty pieces skipped), spaces and tabs trimmed.
std::string essence(std::string_view type)
{
    const std::string lower = KelvorPlatform::lowercased(type);
    std::string_view rest(lower);
    std::string_view first;
    // For ";Text/HTML ; charset=utf-8" the empty piece before the first semicolon is skipped and
    // the result is "text/html". The views point into lower, so the result is copied out before
    // that string is destroyed.
    while (!rest.empty()) {
        const auto semicolon = rest.find(';');
        first = rest.substr(0, semicolon);
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        if (!first.empty())
            break;
    }
    const auto start = first.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    const auto end = first.find_last_not_of(" \t");
    return std::string(first.substr(start, end - start + 1));
}

std::vector<std::string> schemaTypes(const OpenAPIValue& schema)
{
    std::vector<std::string> types;
    if (const auto* type = schema.value("type")) {
        // The type may be one name or a list such as ["string", "null"]. List elements that are
        // not strings are skipped, and a schema without a type gives an empty list.
        if (const auto* text = type->stringValue())
            types.push_back(*text);
        else if (const auto* list = type->arrayValue())
            for (const auto& element : *list)
                if (const auto* text = element.stringValue())
                    types.push_back(*text);
    }
    return types;
}

bool contains(const std::vector<std::string>& list, std::string_view text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

} // namespace

const Davazure::OpenAPISampleOptions& OpenAPICollectionBuilder::parameterSampleOptions()
{
    // Parameters are sampled in the response direction, bodies in the request direction. The
    // static is built on the first call and lives until the program ends, so the returned
    // reference stays valid.
    static const Davazure::OpenAPISampleOptions options {Davazure::OpenAPISampleOptions::Direction::response, {}, 32, 200};
    return options;
}

const Davazure::OpenAPISampleOptions& OpenAPICollectionBuilder::bodySampleOptions()
{
    static const Davazure::OpenAPISampleOptions options {Davazure::OpenAPISampleOptions::Direction::request, {}, 32, 2000};
    return options;
}

std::string OpenAPICollectionBuilder::percentEncoded(std::string_view text, std::string_view keep)
{
    // Bytes from 0x80 up are never kept, so non-ASCII text is escaped byte by byte. pathCharacters
    // holds no slash, so "a/b" becomes "a%2Fb" and a value cannot split its path piece;
    // queryCharacters leaves out "&", "=" and "+" for the same reason in a query.
    return KelvorPlatform::percentEncoded(text, [keep](unsigned char byte) { return byte < 0x80 && keep.find(static_cast<char>(byte)) != std::string_view::npos; });
}

bool OpenAPICollectionBuilder::isJSONMediaType(std::string_view type)
{
    const std::string base = essence(type);
    return base == "application/json" || base.ends_with("+json") || base.ends_with("/json");
}

std::optional<OpenAPIValue> OpenAPICollectionBuilder::parameterExample(const Davazure::OpenAPIParameter& parameter) const
{
    // The document's own examples come before a generated sample, and example before examples. A
    // schema ends the search, so content is read only when the parameter has none.
    if (parameter.example)
        return parameter.example;
    if (auto value = firstExampleValue(parameter.examples))
        return value;
    if (parameter.schema)
        return Davazure::SampleBuilder::sample(*parameter.schema, m_document, parameterSampleOptions());
    if (!parameter.content.empty()) {
        const auto& media = parameter.content.front();
        std::optional<OpenAPIValue> value = media.example;
        if (!value)
            value = firstExampleValue(media.examples);
        if (!value && media.schema)
            value = Davazure::SampleBuilder::sample(*media.schema, m_document, parameterSampleOptions());
        // A parameter described by content is sent as serialized text, so its value becomes one
        // string: the object {"id":1} turns into the text {"id":1}. valueText() and queryRows()
        // then treat it as a scalar and do not spread it over rows.
        if (value)
            return OpenAPIValue::string(value->jsonText(false));
    }
    return std::nullopt;
}

std::optional<std::string> OpenAPICollectionBuilder::parameterDescription(const Davazure::OpenAPIParameter& parameter) const
{
    const auto file = parameter.place.file;
    // The description is looked up in the source by file number and pointer. The number is signed,
    // so it is tested against zero before the cast, and a place outside the list of files gives
    // none.
    if (file < 0 || static_cast<std::size_t>(file) >= m_document.files.size())
        return std::nullopt;
    const auto* value = m_document.files[static_cast<std::size_t>(file)].value.valueAtPointer(parameter.place.pointer);
    if (!value)
        return std::nullopt;
    // The node may be a reference, so the description is taken from the resolved target.
    const auto target = Davazure::ReferenceResolver::resolve(m_document, *value, file, parameter.place.pointer);
    if (!target)
        return std::nullopt;
    if (const auto* description = target->value.value("description"); description && description->isString())
        return *description->stringValue();
    return std::nullopt;
}

// Writes one text for path, header and cookie parameters and for query objects that are not
// exploded. [1,2] gives "1,2"; {"a":1,"b":2} gives "a=1,b=2" when exploded and "a,1,b,2"
// otherwise. Nothing is percent-encoded here; that is left to the code that builds path and query
// values.
std::string OpenAPICollectionBuilder::valueText(const std::optional<OpenAPIValue>& value, bool explode)
{
    if (!value)
        return {};
    if (const auto* list = value->arrayValue()) {
        std::string text;
        for (std::size_t i = 0; i < list->size(); ++i)
            text += (i ? "," : "") + itemText((*list)[i]);
        return text;
    }
    if (const auto* object = value->objectValue()) {
        std::string text;
        bool first = true;
        for (const auto& [key, member] : *object) {
            text += (first ? "" : ",") + key + (explode ? "=" : ",") + itemText(member);
            first = false;
        }
        return text;
    }
    return itemText(*value);
}

std::vector<KeyValue> OpenAPICollectionBuilder::queryRows(const Davazure::OpenAPIParameter& parameter,
                                                          const std::optional<OpenAPIValue>& value) const
{
    const std::string style = parameter.style.value_or("form");
    // Only form explodes by default. For ids with [1,2], form gives the rows ids=1 and ids=2, or
    // one row ids=1,2 when explode is false. The space and pipe styles give one row whatever
    // explode says, and their separator is escaped with the rest, as in "1%7C2".
    const bool explode = parameter.explode.value_or(style == "form");
    const auto description = parameterDescription(parameter);
    std::vector<KeyValue> rows;
    auto add = [&](std::string key, std::string_view text) {
        // The text is encoded but the key is not, so "filter[min]" keeps its brackets. Optional
        // parameters start disabled.
        KeyValue row(std::move(key), percentEncoded(text, queryCharacters), description);
        row.isEnabled = parameter.required;
        rows.push_back(std::move(row));
    };
    auto joinedItems = [](const Davazure::OpenAPIArray& list, std::string_view separator) {
        std::string text;
        for (std::size_t i = 0; i < list.size(); ++i)
            text += (i ? std::string(separator) : std::string()) + itemText(list[i]);
        return text;
    };

    const auto* list = value ? value->arrayValue() : nullptr;
    const auto* object = value ? value->objectValue() : nullptr;
    if (list && !list->empty()) {
        if (style == "spaceDelimited")
            add(parameter.name, joinedItems(*list, " "));
        else if (style == "pipeDelimited")
            add(parameter.name, joinedItems(*list, "|"));
        else if (explode)
            for (const auto& element : *list)
                add(parameter.name, itemText(element));
        else
            add(parameter.name, joinedItems(*list, ","));
    } else if (object && !object->empty()) {
        // deepObject writes the member min of filter as filter[min]. An exploded object uses the
        // member names alone, and the parameter's own name does not appear.
        if (style == "deepObject")
            for (const auto& [key, member] : *object)
                add(parameter.name + "[" + key + "]", itemText(member));
        else if (explode)
            for (const auto& [key, member] : *object)
                add(key, itemText(member));
        else
            add(parameter.name, valueText(value, false));
    } else
        add(parameter.name, value ? itemText(*value) : std::string());
    return rows;
}

std::pair<RequestBody, std::optional<std::string>> OpenAPICollectionBuilder::body(const Davazure::OpenAPIRequestBody& requestBody) const
{
    RequestBody body;
    if (requestBody.content.empty())
        return {body, std::nullopt};
    // Without a JSON type the first entry is used; otherwise the first JSON type wins wherever it
    // stands in the list.
    const Davazure::OpenAPIMediaType* chosen = &requestBody.content.front();
    for (const auto& media : requestBody.content) {
        if (isJSONMediaType(media.type)) {
            chosen = &media;
            break;
        }
    }
    std::optional<OpenAPIValue> example = chosen->example;
    if (!example)
        example = firstExampleValue(chosen->examples);
    const std::string type = KelvorPlatform::lowercased(chosen->type);

    if (isJSONMediaType(type) || type.find('*') != std::string::npos) {
        body.mode = RequestBody::Mode::raw;
        body.language = RequestBody::Language::json;
        if (example)
            body.raw = example->jsonText(true);
        else if (chosen->schema)
            body.raw = Davazure::SampleBuilder::sample(*chosen->schema, m_document, bodySampleOptions()).jsonText(true);
        // No type is returned for plain application/json, which the body's language already says,
        // or for a wildcard, which names no concrete type to send. Others, such as
        // "application/problem+json" or a JSON type with a charset, are returned as the document
        // spells them.
        if (type == "application/json" || type.find('*') != std::string::npos)
            return {body, std::nullopt};
        return {body, chosen->type};
    }
    if (type == "application/x-www-form-urlencoded") {
        body.mode = RequestBody::Mode::urlencoded;
        body.urlencoded = formRows(*chosen, example, false);
        return {body, std::nullopt};
    }
    if (type == "multipart/form-data") {
        body.mode = RequestBody::Mode::formdata;
        body.formdata = formRows(*chosen, example, true);
        return {body, std::nullopt};
    }
    if (type.starts_with("text/") || type.ends_with("/xml") || type.ends_with("+xml")) {
        const bool xml = type.ends_with("xml");
        body.mode = RequestBody::Mode::raw;
        if (example && example->isString())
            body.raw = *example->stringValue();
        // A sample from the schema is used for text types only. An XML body stays empty unless the
        // example is a string, because a sample is a value and not markup.
        if (body.raw.empty() && !xml && chosen->schema) {
            const auto sample = Davazure::SampleBuilder::sample(*chosen->schema, m_document, bodySampleOptions());
            if (sample.isString())
                body.raw = *sample.stringValue();
        }
        body.language = xml ? RequestBody::Language::xml
            : type == "text/html" ? RequestBody::Language::html
                                  : RequestBody::Language::text;
        // The type is returned only when it differs from the one the language stands for:
        // "text/xml" is returned because XML stands for "application/xml" here, while "text/html"
        // is not.
        const std::string_view defaultType = xml ? "application/xml" : type == "text/html" ? "text/html" : "text/plain";
        if (type == defaultType)
            return {body, std::nullopt};
        return {body, chosen->type};
    }
    // Any remaining type becomes a file body with no content filled in, so the type has to travel
    // as a Content-Type.
    body.mode = RequestBody::Mode::file;
    return {body, chosen->type};
}

std::vector<KeyValue> OpenAPICollectionBuilder::formRows(const Davazure::OpenAPIMediaType& mediaType,
                                                         const std::optional<OpenAPIValue>& example, bool multipart) const
{
    std::optional<Davazure::OpenAPISchema> resolved;
    std::optional<OpenAPIValue> value = example;
    if (mediaType.schema) {
        resolved = Davazure::ReferenceResolver::resolveSchema(m_document, *mediaType.schema);
        if (!value)
            value = Davazure::SampleBuilder::sample(*mediaType.schema, m_document, bodySampleOptions());
    }
    if (!value || !value->isObject())
        return {};

    // The resolved schema of one property of the form's schema, when it has one.
    auto propertySchema = [&](const std::string& key) -> std::optional<Davazure::OpenAPISchema> {
        if (!resolved)
            return std::nullopt;
        const auto* properties = resolved->value.value("properties");
        const auto* property = properties ? properties->value(key) : nullptr;
        if (!property)
            return std::nullopt;
        const std::string tokens[] = {"properties", key};
        // The property's schema carries its file and a pointer extended by, for example,
        // "/properties/photo", so that a reference inside it is resolved from its own place.
        return Davazure::ReferenceResolver::resolveSchema(
            m_document, Davazure::OpenAPISchema {*property, {resolved->place.file, resolved->place.pointer + Davazure::jsonPointer(tokens)}});
    };
    auto fileRow = [](const std::string& key) {
        KeyValue row(key, "");
        row.type = "file";
        return row;
    };

    std::vector<KeyValue> rows;
    for (const auto& [key, member] : *value->objectValue()) {
        if (multipart && resolved) {
            // A file property becomes one empty file row and its example text is left out. The
            // schema is needed for this, because an example alone does not show that a string
            // stands for a file.
            if (const auto schema = propertySchema(key); schema && isFileSchema(*schema)) {
                rows.push_back(fileRow(key));
                continue;
            }
        }
        // An array repeats its key: tags with ["a","b"] gives two rows, and an empty array gives
        // none.
        if (const auto* list = member.arrayValue())
            for (const auto& element : *list)
                rows.emplace_back(key, itemText(element));
        else
            rows.emplace_back(key, itemText(member));
    }
    // File properties that the value leaves out are added at the end, so the form still shows
    // where a file belongs; other missing properties are not added. The search through rows
    // prevents a second row for a key already written.
    if (multipart && resolved) {
        if (const auto* properties = resolved->value.value("properties"); properties && properties->isObject()) {
            for (const auto& [key, property] : *properties->objectValue()) {
                bool present = false;
                for (const auto& row : rows)
                    present = present || row.key == key;
                if (present)
                    continue;
                if (const auto schema = propertySchema(key); schema && isFileSchema(*schema))
                    rows.push_back(fileRow(key));
            }
        }
    }
    return rows;
}

bool OpenAPICollectionBuilder::isFileSchema(const Davazure::OpenAPISchema& resolved) const
{
    // Array items are followed; a self-referencing items chain ends at this depth.
    const Davazure::OpenAPISchema* schema = &resolved;
    std::optional<Davazure::OpenAPISchema> items;
    for (int depth = 0; depth < 64; ++depth) {
        // A list of files counts as a file: for an array whose items have the format binary, the
        // first round moves on to the items and the second returns true. An array without items,
        // or with items that cannot be resolved, is judged by its own format and type.
        const auto types = schemaTypes(schema->value);
        if (contains(types, "array")) {
            if (const auto* value = schema->value.value("items")) {
                const std::string tokens[] = {"items"};
                // The next schema gets a variable of its own because schema may point into items
                // and is still read here; items is overwritten only once that is done.
                auto next = Davazure::ReferenceResolver::resolveSchema(
                    m_document, Davazure::OpenAPISchema {*value, {schema->place.file, schema->place.pointer + Davazure::jsonPointer(tokens)}});
                if (next) {
                    items = std::move(next);
                    schema = &*items;
                    continue;
                }
            }
        }
        const auto* format = schema->value.value("format");
        const auto* formatText = format ? format->stringValue() : nullptr;
        if (formatText && (*formatText == "binary" || *formatText == "base64"))
            return true;
        // contentMediaType counts whatever its value is, and "file" is the type name Swagger uses
        // for uploads.
        return schema->value.value("contentMediaType") != nullptr || contains(types, "file");
    }
    return false;
}

} // namespace TrevixKit
