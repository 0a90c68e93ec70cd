// The Swagger 2.0 reading: the same document model as OpenAPI 3.x, with host, basePath and
// schemes turned into servers, consumes and produces into media types, body and formData
// parameters into request bodies and securityDefinitions into security schemes.
#include <Davazure/DocumentBuilder.h>

#include <Davazure/JSONStrings.h>
#include <Davazure/ReadingRules.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>
#include <unordered_set>

namespace Davazure {

using KelvorPlatform::tr;
using namespace ReadingRules;

namespace {

// The match is exact and in lower case, so "GET" isn't taken, and neither are "parameters" or
// extension keys beside the methods.
bool isSwaggerMethod(std::string_view key)
{
    static const std::unordered_set<std::string_view> methods{"get", "put", "post", "delete", "options", "head", "patch"};
    return methods.contains(key);
}

// False also when the member is absent or isn't a string, so callers need no check first.
bool isStringMember(const OpenAPIValue& value, std::string_view key, std::string_view expected)
{
    const auto* member = value.value(key);
    return member && member->stringValue() && *member->stringValue() == expected;
}

// The length of a blank (tab or Unicode space separator) that ends or starts the text, or 0.
std::size_t leadingBlank(std::string_view text)
{
    if (text.empty())
        return 0;
    // The result is a length in bytes, not characters: 1 for a space or a tab, and the size of the
    // encoded separator for the others.
    if (text[0] == ' ' || text[0] == '\t')
        return 1;
    static const std::string_view separators[] = {
        "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
        "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};
    for (auto separator : separators) {
        if (text.starts_with(separator))
            return separator.size();
    }
    return 0;
}

// A separator takes up to three bytes in UTF-8, so tails of one, two and three bytes are tried.
// The tail must be one blank exactly: for text ending in U+00A0 the last byte alone isn't a blank,
// but the last two are, and 2 is returned.
std::size_t trailingBlank(std::string_view text)
{
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        const auto tail = text.substr(text.size() - length);
        if (leadingBlank(tail) == length)
            return length;
    }
    return 0;
}

// The media type of a consumes entry: its first non-empty piece between ";", without blanks
// around it, in lower case.
std::string formMediaType(std::string_view entry)
{
    // "; Multipart/Form-Data ; x=1" gives "multipart/form-data": the piece before the first ";" is
    // empty and skipped, the next is taken, trimmed and lowered. An entry with no such piece gives
    // empty text.
    std::string_view piece;
    std::size_t start = 0;
    while (start <= entry.size()) {
        auto end = entry.find(';', start);
        if (end == std::string_view::npos)
            end = entry.size();
        if (end > start) {
            piece = entry.substr(start, end - start);
            break;
        }
        start = end + 1;
    }
    // Repeated until no blank is left, since each call measures one. The loop ends on an empty
    // piece because its blank length is 0.
    while (auto length = leadingBlank(piece))
        piece.remove_prefix(length);
    while (auto length = trailingBlank(piece))
        piece.remove_suffix(length);
    return KelvorPlatform::asciiLowercased(piece);
}

} // namespace

// The defaults of the root must be complete before the paths are read, because each operation
// falls back on them for what it doesn't give itself. The root is the first file, so m_files must
// not be empty, and the places made here use file 0.
OpenAPIDocument DocumentBuilder::buildSwagger()
{
    const OpenAPIValue root = m_files.front().value;
    SwaggerDefaults defaults;
    defaults.host = swaggerHost(root.value("host"), 0, "/host");
    defaults.basePath = text(root, "basePath").value_or("");
    // Needs the host and the base path read just above. Absent schemes become an empty list, which
    // swaggerServers turns into a URL without a scheme.
    defaults.servers = swaggerServers(defaults.host, defaults.basePath, stringList(root.value("schemes")).value_or(std::vector<std::string>{}));
    defaults.consumes = stringList(root.value("consumes")).value_or(std::vector<std::string>{});
    defaults.produces = stringList(root.value("produces")).value_or(std::vector<std::string>{});
    if (const auto* security = root.value("security"))
        defaults.security = securityRequirements(security);

    auto allOperations = pathOperations(root, [&](const std::string& path, const OpenAPIValue& item, const OpenAPIPointer& pointer,
                                                  std::vector<OpenAPIOperation>& into) {
        // The defaults are captured by reference, so they must stay alive and unchanged while
        // pathOperations runs.
        swaggerOperations(path, item, 0, pointer, defaults, into);
    });
    auto schemes = swaggerSecuritySchemes(root.value("securityDefinitions"), 0, "/securityDefinitions");
    std::vector<OpenAPIServer> servers = defaults.servers;
    return finish("2.0", root.value("info"), std::move(servers), std::move(allOperations), std::move(schemes));
}

// Nothing is returned for an absent, empty or non-string host, nor for one left empty by the
// trimming. swaggerServers relies on this to tell a host from none.
std::optional<std::string> DocumentBuilder::swaggerHost(const OpenAPIValue* value, std::int64_t file, const OpenAPIPointer& pointer)
{
    const auto* given = value ? value->stringValue() : nullptr;
    if (!given || given->empty())
        return std::nullopt;
    std::string host = *given;
    if (const auto scheme = host.find("://"); scheme != std::string::npos) {
        addIssue(file, pointer, tr("«host» should be a name and a port, with no scheme"));
        // The issue is noted but the host is still used: everything up to and including "://"
        // goes, and so do trailing slashes, leaving "shop:8080" as a name and a port.
        host.erase(0, scheme + 3);
    }
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (host.empty())
        return std::nullopt;
    return host;
}

// With host "shop" and base "v1/", the schemes http and https give two servers ending in
// "shop/v1". With no host the base alone gives the server "/v1", and with neither the list is
// empty.
std::vector<OpenAPIServer> DocumentBuilder::swaggerServers(const std::optional<std::string>& host, const std::string& basePathText,
                                                           const std::vector<std::string>& schemes)
{
    std::string base = basePathText;
    // The base is brought to one form, a slash in front and none at the end, so it can be joined
    // to the host directly. "v1/" becomes "/v1", and "/" becomes empty.
    if (!base.empty() && base.front() != '/')
        base.insert(base.begin(), '/');
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    std::vector<std::string> urls;
    if (host) {
        // Without schemes the URL starts with "//", which leaves the scheme to whoever resolves
        // it.
        if (schemes.empty())
            urls.push_back("//" + *host + base);
        for (const auto& scheme : schemes)
            urls.push_back(scheme + "://" + *host + base);
    } else if (!base.empty()) {
        urls.push_back(base);
    }
    std::vector<OpenAPIServer> servers;
    for (auto& url : urls)
        servers.push_back(OpenAPIServer{url, url, basePath(url), std::nullopt});
    return servers;
}

// Absent and empty are kept apart: nothing is returned for a missing value or one of the wrong
// kind, so the caller falls back on its default, while an empty array is a list and replaces that
// default. A single string counts as a list of one.
std::optional<std::vector<std::string>> DocumentBuilder::stringList(const OpenAPIValue* value)
{
    if (!value)
        return std::nullopt;
    if (const auto* single = value->stringValue())
        return std::vector<std::string>{*single};
    if (value->isArray())
        return textList(value);
    return std::nullopt;
}

// Places are built from the target, not from the item passed in: when a path item is a reference,
// its parameters and operations belong to the file and pointer it leads to.
void DocumentBuilder::swaggerOperations(const std::string& path, const OpenAPIValue& item, std::int64_t file,
                                        const OpenAPIPointer& pointer, const SwaggerDefaults& defaults,
                                        std::vector<OpenAPIOperation>& into)
{
    const auto target = followObject(item, file, pointer, tr("a path item should be an object"));
    if (!target)
        return;
    const auto* members = target->value.objectValue();
    const auto targetFile = target->place.file;
    const auto& targetPointer = target->place.pointer;
    const auto* parametersMember = target->value.value("parameters");
    // Read once for the path item and handed to each of its operations, so an issue in a shared
    // parameter isn't noted again for every method.
    const auto pathParameters = parametersMember ? swaggerParameters(parametersMember, targetFile, at(targetPointer, "parameters"))
                                                 : std::vector<SwaggerParameter>{};
    for (const auto& entry : *members) {
        if (!isSwaggerMethod(entry.key))
            continue;
        swaggerOperation(KelvorPlatform::asciiUppercased(entry.key), path, entry.value, targetFile, at(targetPointer, entry.key),
                         pathParameters, defaults, into);
    }
}

// A parameter that can't be followed, or that lacks "name" or "in", is left out and the rest are
// kept. The later steps can therefore rely on both texts being there.
std::vector<DocumentBuilder::SwaggerParameter> DocumentBuilder::swaggerParameters(const OpenAPIValue* value, std::int64_t file,
                                                                                  const OpenAPIPointer& pointer)
{
    std::vector<SwaggerParameter> list;
    const auto* elements = value ? value->arrayValue() : nullptr;
    if (!elements)
        return list;
    for (std::size_t i = 0; i < elements->size(); ++i) {
        // The issue and the kept place below use the followed target, so a shared parameter is
        // pointed at where it is defined.
        const auto target = m_resolver.follow((*elements)[i], file, at(pointer, i));
        if (!target)
            continue;
        auto name = text(target->value, "name");
        auto location = text(target->value, "in");
        if (!name || !location) {
            addIssue(target->place.file, target->place.pointer, tr("a parameter needs «name» and «in»"));
            continue;
        }
        list.push_back(SwaggerParameter{std::move(*name), std::move(*location), target->value, target->place});
    }
    return list;
}

// Merges the parameters, sorts them into body, form and the rest, and then fills in what the
// operation gives itself or takes from the defaults. Nothing is added to the list when the value
// can't be followed to an object.
void DocumentBuilder::swaggerOperation(const std::string& method, const std::string& path, const OpenAPIValue& value,
                                       std::int64_t file, const OpenAPIPointer& pointer,
                                       const std::vector<SwaggerParameter>& pathParameters, const SwaggerDefaults& defaults,
                                       std::vector<OpenAPIOperation>& into)
{
    const auto target = followObject(value, file, pointer, tr("an operation should be an object"));
    if (!target)
        return;
    const OpenAPIValue& object = target->value;
    const auto targetFile = target->place.file;
    const auto& targetPointer = target->place.pointer;

    // A copy, because the path's parameters are shared with the other methods and the operation's
    // own ones are laid over them here.
    std::vector<SwaggerParameter> merged = pathParameters;
    if (const auto* own = object.value("parameters"))
        overrideParameters(merged, swaggerParameters(own, targetFile, at(targetPointer, "parameters")));

    // A reference into the list itself: nothing may be added to the list until the operation is
    // filled, or the reference could dangle.
    OpenAPIOperation& operation = into.emplace_back();
    operation.method = method;
    operation.path = path;
    std::optional<SwaggerParameter> body;
    std::vector<SwaggerParameter> form;
    // Order decides between the kinds: whichever of body and formData comes first in the merged
    // list is kept, and the other is left out with an issue. So at most one of body and form is
    // filled after the loop.
    for (const auto& parameter : merged) {
        if (parameter.location == "body") {
            if (body)
                addIssue(parameter.place.file, parameter.place.pointer, tr("an operation has one body parameter at most: this one is left out"));
            else if (!form.empty())
                addIssue(parameter.place.file, parameter.place.pointer,
                         tr("body and formData parameters can't be used together: this one is left out"));
            else
                body = parameter;
        } else if (parameter.location == "formData") {
            if (body)
                addIssue(parameter.place.file, parameter.place.pointer,
                         tr("body and formData parameters can't be used together: this one is left out"));
            else
                form.push_back(parameter);
        } else {
            operation.parameters.push_back(convertParameter(parameter));
        }
    }

    // A list given by the operation replaces the root's and isn't joined with it. An empty one
    // replaces it too, and the body builders then choose a media type themselves.
    const auto consumes = stringList(object.value("consumes")).value_or(defaults.consumes);
    const auto produces = stringList(object.value("produces")).value_or(defaults.produces);
    if (body)
        operation.requestBody = bodyRequestBody(*body, consumes);
    else if (!form.empty())
        operation.requestBody = formRequestBody(form, consumes);

    // Response places start from the operation's target, so the file passed along must be the
    // target's as well.
    operation.responses = responses(object.value("responses"), targetPointer, [&](const std::string& status, const OpenAPIValue& made, const OpenAPIPointer& at) {
        return swaggerResponse(status, made, targetFile, at, produces);
    });
    operation.operationID = text(object, "operationId");
    operation.summary = text(object, "summary");
    operation.description = text(object, "description");
    operation.tags = textList(object.value("tags"));
    operation.deprecated = flag(object, "deprecated").value_or(false);
    const auto* security = object.value("security");
    // The test is for the member being there, not for its content, so an empty "security" still
    // replaces the root's requirements.
    operation.security = security ? securityRequirements(security) : defaults.security;
    // Other schemes change just the start of the URLs; the host and the base path still come from
    // the root. Without own schemes the ready list is copied.
    if (const auto schemes = stringList(object.value("schemes")))
        operation.servers = swaggerServers(defaults.host, defaults.basePath, *schemes);
    else
        operation.servers = defaults.servers;
    operation.place = target->place;
}

// MARK: Conversions

OpenAPIParameter DocumentBuilder::convertParameter(const SwaggerParameter& parameter)
{
    const OpenAPIValue& value = parameter.value;
    OpenAPIParameter converted;
    converted.name = parameter.name;
    converted.location = parameter.location;
    // collectionFormat is read for arrays only; other parameters keep the default style of the new
    // object.
    if (isStringMember(value, "type", "array")) {
        const auto style = parameterStyle(text(value, "collectionFormat"), parameter.location);
        converted.style = style.style;
        converted.explode = style.explode;
    }
    const auto* schema = value.value("schema");
    // A "type" on the parameter wins over "schema". Without it the schema is upgraded and placed
    // under the parameter; otherwise the keywords stand on the parameter itself and the schema
    // takes the parameter's place.
    if (!value.value("type") && schema)
        converted.schema = OpenAPISchema{upgradeSwaggerSchema(*schema), {parameter.place.file, parameter.place.pointer + "/schema"}};
    else
        converted.schema = OpenAPISchema{keywordSchema(value, false), parameter.place};
    // A path parameter is required whatever the file says, since the path can't be formed without
    // it.
    converted.required = parameter.location == "path" || flag(value, "required").value_or(false);
    converted.place = parameter.place;
    return converted;
}

// An absent format means csv. For a query array of 1 and 2 named "ids", csv gives form without
// explode, "ids=1,2", and multi gives form with explode, "ids=1&ids=2". An unknown format ends in
// the last line like csv.
DocumentBuilder::Style DocumentBuilder::parameterStyle(const std::optional<std::string>& collectionFormat, const std::string& location)
{
    const std::string format = collectionFormat.value_or("csv");
    if (format == "multi")
        return {"form", true};
    if (format == "ssv")
        return {"spaceDelimited", false};
    if (format == "pipes")
        return {"pipeDelimited", false};
    if (format == "tsv")
        return {"tabDelimited", false};
    return {location == "path" || location == "header" ? "simple" : "form", false};
}

// A missing schema is noted as an issue, but the body is still made, with media types that have no
// schema.
OpenAPIRequestBody DocumentBuilder::bodyRequestBody(const SwaggerParameter& parameter, const std::vector<std::string>& consumes)
{
    std::optional<OpenAPISchema> schema;
    if (const auto* member = parameter.value.value("schema"))
        schema = OpenAPISchema{upgradeSwaggerSchema(*member), {parameter.place.file, parameter.place.pointer + "/schema"}};
    else
        addIssue(parameter.place.file, parameter.place.pointer, tr("a body parameter needs a «schema»"));
    OpenAPIRequestBody body;
    body.description = text(parameter.value, "description");
    body.required = flag(parameter.value, "required").value_or(false);
    // JSON is assumed when neither the operation nor the root names a type. Each type gets its own
    // entry with the same schema and place.
    const std::vector<std::string> types = consumes.empty() ? std::vector<std::string>{"application/json"} : consumes;
    for (const auto& type : types) {
        OpenAPIMediaType media;
        media.type = type;
        media.schema = schema;
        media.place = parameter.place;
        body.content.push_back(std::move(media));
    }
    body.place = parameter.place;
    return body;
}

// Turns the form parameters into one object schema with a property for each. The list must not be
// empty, as the place is taken from its first parameter; swaggerOperation checks that before the
// call.
OpenAPIRequestBody DocumentBuilder::formRequestBody(const std::vector<SwaggerParameter>& parameters, const std::vector<std::string>& consumes)
{
    OrderedObject properties;
    OpenAPIArray required;
    std::vector<OpenAPIEncoding> encodings;
    bool anyFile = false;
    for (const auto& parameter : parameters) {
        // setValue takes the value first and the name second.
        properties.setValue(keywordSchema(parameter.value, true), parameter.name);
        if (flag(parameter.value, "required").value_or(false))
            required.push_back(OpenAPIValue::string(parameter.name));
        if (isStringMember(parameter.value, "type", "array")) {
            // An encoding is recorded for arrays only, because it carries the style that
            // collectionFormat stands for.
            const auto style = parameterStyle(text(parameter.value, "collectionFormat"), "formData");
            encodings.push_back(OpenAPIEncoding{parameter.name, std::nullopt, style.style, style.explode});
        }
        anyFile = anyFile || isStringMember(parameter.value, "type", "file");
    }
    OrderedObject schema;
    schema.setValue(OpenAPIValue::string("object"), "type");
    schema.setValue(OpenAPIValue::object(std::move(properties)), "properties");
    // Read before the list is moved into the schema, since its content can't be relied on
    // afterwards. It is needed again for the body, which is required as soon as one field is.
    const bool anyRequired = !required.empty();
    if (anyRequired)
        schema.setValue(OpenAPIValue::array(std::move(required)), "required");

    std::vector<std::string> types;
    for (const auto& entry : consumes) {
        const auto type = formMediaType(entry);
        // The cleaned type is used for the comparison only and the entry is kept as written, so
        // parameters after ";" survive. Types that can't carry a form, such as application/json,
        // are dropped.
        if (type == "multipart/form-data" || type == "application/x-www-form-urlencoded")
            types.push_back(entry);
    }
    // With no form type left, one file field is enough to choose multipart, since the urlencoded
    // form isn't meant for file content.
    if (types.empty())
        types.push_back(anyFile ? "multipart/form-data" : "application/x-www-form-urlencoded");

    // The object schema is put together here and stands nowhere in the file, so it borrows the
    // place of the first form parameter.
    const OpenAPIPlace& place = parameters.front().place;
    const OpenAPISchema placedSchema{OpenAPIValue::object(std::move(schema)), place};
    OpenAPIRequestBody body;
    body.required = anyRequired;
    for (const auto& type : types) {
        OpenAPIMediaType media;
        media.type = type;
        media.schema = placedSchema;
        media.encoding = encodings;
        media.place = place;
        body.content.push_back(std::move(media));
    }
    body.place = place;
    return body;
}

// A response that can't be followed gives nothing, while one that isn't an object still gives its
// status and place, so the status isn't lost.
std::optional<OpenAPIResponse> DocumentBuilder::swaggerResponse(const std::string& status, const OpenAPIValue& value, std::int64_t file,
                                                                const OpenAPIPointer& pointer, const std::vector<std::string>& produces)
{
    const auto target = m_resolver.follow(value, file, pointer);
    if (!target)
        return std::nullopt;
    OpenAPIResponse response;
    response.status = status;
    response.place = target->place;
    const OpenAPIValue& object = target->value;
    if (!object.isObject())
        return response;
    const auto targetFile = target->place.file;
    const auto& targetPointer = target->place.pointer;

    std::optional<OpenAPISchema> schema;
    if (const auto* member = object.value("schema"))
        schema = OpenAPISchema{upgradeSwaggerSchema(*member), {targetFile, at(targetPointer, "schema")}};
    static const OrderedObject noExamples;
    const auto* examplesMember = object.value("examples");
    const OrderedObject& examples = examplesMember && examplesMember->isObject() ? *examplesMember->objectValue() : noExamples;

    std::vector<std::string> types;
    if (schema) {
        if (!produces.empty())
            types = produces;
        else if (!examples.empty())
            types = examples.keys();
        else
            types = {"*/*"};
    }
    // An example of a type not yet listed adds that type at the end: with produces of
    // application/json and an example for application/xml, the response has both, and both carry
    // the schema.
    for (const auto& entry : examples) {
        if (std::find(types.begin(), types.end(), entry.key) == types.end())
            types.push_back(entry.key);
    }

    if (const auto* headers = object.value("headers"); headers && headers->isObject()) {
        const auto base = at(targetPointer, "headers");
        for (const auto& entry : *headers->objectValue()) {
            OpenAPIHeader header;
            header.name = entry.key;
            // A header holds its keywords directly, with no "schema" member, so the schema is
            // placed at the header itself.
            header.schema = OpenAPISchema{keywordSchema(entry.value, false), {targetFile, at(base, entry.key)}};
            response.headers.push_back(std::move(header));
        }
    }
    response.description = text(object, "description");
    for (const auto& type : types) {
        OpenAPIMediaType media;
        media.type = type;
        media.schema = schema;
        // Examples are found by the exact text of the type, so a type written differently in
        // produces gets no example and stands beside the example's own entry.
        if (const auto* example = examples.value(type))
            media.example = *example;
        media.place = target->place;
        response.content.push_back(std::move(media));
    }
    return response;
}

std::vector<OpenAPISecurityScheme> DocumentBuilder::swaggerSecuritySchemes(const OpenAPIValue* value, std::int64_t file,
                                                                           const OpenAPIPointer& pointer)
{
    // Swagger's "basic" becomes type "http" with scheme "basic", as OpenAPI 3 writes it. Other
    // types keep their name along with "in" and "name", which stay empty when the scheme doesn't
    // give them.
    return securitySchemes(value, file, pointer, [](const std::string& name, std::string type, const OpenAPIValue& scheme) {
        if (type == "basic")
            return OpenAPISecurityScheme{name, "http", "basic", std::nullopt, std::nullopt};
        return OpenAPISecurityScheme{name, std::move(type), std::nullopt, text(scheme, "in"), text(scheme, "name")};
    });
}

} // namespace Davazure
