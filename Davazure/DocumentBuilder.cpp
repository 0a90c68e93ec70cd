/*
 * Turns the parsed files of one read into the document model, starting from the root of the first
 * file and going down through path items, operations, parameters, bodies and responses to media
 * types and examples. Most steps first follow a reference through the resolver and then carry on
 * with the file and pointer of the target, so that nested pointers and issues name the place where
 * the text stands. Broken input doesn't stop the build: the part is skipped or left bare, often
 * with an issue in the shared list. Servers, security and parameters are handed down from document
 * to path item to operation, and each level decides whether its own replace them. The last step
 * merges the resolver's issues and moves the builder's members into the result, so a builder can
 * be used once.
 */
#include <Davazure/DocumentBuilder.h>

#include <Davazure/FileLoader.h>
#include <Davazure/JSONStrings.h>
#include <Davazure/ReadingRules.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>
#include <array>
#include <unordered_set>

namespace Davazure {

using KelvorPlatform::tr;
using namespace ReadingRules;

namespace {

// Matching is by exact lower-case key, so "get" counts while "GET" or "parameters" doesn't. The
// same test sizes the operation list and picks the members to read, which keeps the two in step.
bool isFixedMethod(std::string_view key)
{
    static const std::unordered_set<std::string_view> methods{"get", "put", "post", "delete", "options", "head", "patch", "trace", "query"};
    return methods.contains(key);
}

// The members of an object that a part of the model reads, found in one pass over its members
// (a look-up each would scan them again for every key). A member a key doesn't name is null.
template<std::size_t N>
class Members {
public:
    // The position of a key in the list is the index to ask for later, so a caller's enum must
    // have the same order as its keys. The found members are pointers into the value, which has to
    // outlive this object. A value that isn't an object leaves each entry null, so callers may
    // pass one without testing it first.
    Members(const OpenAPIValue& value, const std::array<std::string_view, N>& keys)
    {
        const auto* object = value.objectValue();
        if (!object)
            return;
        for (const auto& entry : *object) {
            for (std::size_t i = 0; i < N; ++i) {
                if (entry.key == keys[i]) {
                    m_found[i] = &entry.value;
                    break;
                }
            }
        }
    }
    const OpenAPIValue* operator[](std::size_t i) const { return m_found[i]; }
    // The member as ReadingRules read it.
    std::optional<std::string> text(std::size_t i) const
    {
        // A member of another type reads as missing: a number under "summary" gives nothing, not
        // its digits.
        if (const auto* member = m_found[i]; member && member->isString())
            return *member->stringValue();
        return std::nullopt;
    }
    std::optional<bool> flag(std::size_t i) const { return m_found[i] ? m_found[i]->boolValue() : std::nullopt; }
    std::optional<OpenAPIValue> any(std::size_t i) const { return m_found[i] ? std::optional<OpenAPIValue>(*m_found[i]) : std::nullopt; }

private:
    // The braces set the pointers to null. The constructor can return early or find only some
    // keys, and the accessors rely on null for the rest.
    std::array<const OpenAPIValue*, N> m_found{};
};

void replaceAll(std::string& text, std::string_view pattern, std::string_view substitute)
{
    std::size_t at = 0;
    // The pattern must not be empty, as an empty one is found at every position. The caller passes
    // a name in braces, which has at least two characters.
    while ((at = text.find(pattern, at)) != std::string::npos) {
        text.replace(at, pattern.size(), substitute);
        // Going on behind the inserted text keeps it from being searched again. With "{a}"
        // replaced by "x{a}", a search from the old position would find the new "{a}" and never
        // end.
        at += substitute.size();
    }
}

} // namespace

// The resolver is built from the members and not from the parameters, which have been moved from
// by then. Members are initialised in the order the class declares them, so the files, index and
// schema IDs have to stay declared before the resolver.
DocumentBuilder::DocumentBuilder(std::vector<OpenAPIFile> files, OpenAPIFileIndex fileIndex, OpenAPISchemaIDs schemaIDs,
                                 std::vector<OpenAPIIssue> loaderIssues)
    : m_files(std::move(files))
    , m_fileIndex(std::move(fileIndex))
    , m_schemaIDs(std::move(schemaIDs))
    , m_resolver(m_files, m_fileIndex, &m_schemaIDs)
{
    for (auto& issue : loaderIssues)
        m_issues.add(std::move(issue));
}

void DocumentBuilder::addIssue(std::int64_t file, std::string pointer, std::string message)
{
    std::optional<std::filesystem::path> url;
    // The file is an index into the read's files. An index outside them, such as -1, still gives
    // an issue, only without a location for the file.
    if (file >= 0 && static_cast<std::size_t>(file) < m_files.size())
        url = m_files[static_cast<std::size_t>(file)].url;
    m_issues.add(OpenAPIIssue{std::move(url), std::move(pointer), std::move(message)});
}

// MARK: Document

OpenAPIDocument DocumentBuilder::build(const std::string& version)
{
    // Only this exact text takes the Swagger path; any other version is read with the 3.x shapes.
    if (version == "2.0")
        return buildSwagger();
    // The first file is the root document, so the builder needs at least one. The pointers taken
    // below, such as the one to "info", point into this local copy and stay valid until the
    // function returns.
    const OpenAPIValue root = m_files.front().value;
    // At this level there is nothing to inherit, so a missing or empty list simply becomes an
    // empty one.
    auto documentServers = servers(root.value("servers"), 0, "/servers").value_or(std::vector<OpenAPIServer>{});
    const auto* securityMember = root.value("security");
    const auto security = securityMember ? securityRequirements(securityMember) : std::vector<OpenAPISecurityRequirement>{};

    // The operations that inherit the document's servers share one list.
    const OpenAPIServerList inherited(documentServers);
    auto allOperations = pathOperations(root, [&](const std::string& path, const OpenAPIValue& item, const OpenAPIPointer& pointer,
                                                  std::vector<OpenAPIOperation>& into) {
        operations(path, item, 0, pointer, inherited, security, into);
    });
    const auto* components = root.value("components");
    auto schemes = securitySchemes(components ? components->value("securitySchemes") : nullptr, 0, "/components/securitySchemes");
    return finish(version, root.value("info"), std::move(documentServers), std::move(allOperations), std::move(schemes));
}

OpenAPIDocument DocumentBuilder::finish(std::string version, const OpenAPIValue* info, std::vector<OpenAPIServer> servers,
                                        std::vector<OpenAPIOperation> operations, std::vector<OpenAPISecurityScheme> schemes)
{
    // Reference issues come after the builder's own.
    for (const auto& issue : m_resolver.issues())
        m_issues.add(issue);
    OpenAPIDocument document;
    document.version = std::move(version);
    if (info && info->isObject()) {
        document.title = textOrNumber(info->value("title"));
        document.apiVersion = textOrNumber(info->value("version"));
    }
    document.servers = std::move(servers);
    document.operations = std::move(operations);
    document.securitySchemes = std::move(schemes);
    // The issues are taken and the members moved out only here, at the end. Adding an issue looks
    // up the file's location in m_files, so nothing that may report one can run after these moves.
    document.issues = m_issues.take();
    document.files = std::move(m_files);
    document.fileIndex = std::move(m_fileIndex);
    document.schemaIDs = std::move(m_schemaIDs);
    return document;
}

std::vector<OpenAPIOperation> DocumentBuilder::pathOperations(const OpenAPIValue& root, const PathOperations& operationsOf)
{
    std::vector<OpenAPIOperation> all;
    const auto* paths = root.value("paths");
    // A document without "paths" is no error and has no operations; only a "paths" of the wrong
    // type is reported.
    if (!paths)
        return all;
    const auto* items = paths->objectValue();
    if (!items) {
        addIssue(0, "/paths", tr("«paths» should be an object"));
        return all;
    }
    // Room for the operations of the path items written in place, so that none is moved on the way.
    std::size_t expected = 0;
    // This is an estimate, not a limit. A path item with "get" and "post" adds 2, while one behind
    // a reference or with additional operations adds nothing for those, so the list may still grow
    // later.
    for (const auto& entry : *items) {
        if (const auto* members = entry.value.objectValue()) {
            for (const auto& member : *members)
                expected += isFixedMethod(member.key) ? 1 : 0;
        }
    }
    all.reserve(expected);
    const OpenAPIPointer base("/paths");
    for (const auto& entry : *items) {
        if (entry.key.starts_with("x-"))
            continue;
        operationsOf(entry.key, entry.value, at(base, entry.key), all);
    }
    return all;
}

std::optional<ReferenceResolver::Target> DocumentBuilder::followObject(const OpenAPIValue& value, std::int64_t file,
                                                                       const OpenAPIPointer& pointer, const std::string& message)
{
    auto target = m_resolver.follow(value, file, pointer);
    // The issue goes to the place the reference led to, since that is where the wrong value
    // stands. When the reference itself can't be followed, nothing is added here; the resolver's
    // own issues are merged at the end.
    if (target && !target->value.isObject()) {
        addIssue(target->place.file, target->place.pointer, message);
        return std::nullopt;
    }
    return target;
}

std::vector<OpenAPISecurityScheme> DocumentBuilder::securitySchemes(const OpenAPIValue* value, std::int64_t file,
                                                                    const OpenAPIPointer& pointer)
{
    // This overload supplies the 3.x reading of a scheme, while the loop, the following of
    // references and the check for a type are in the overload below.
    return securitySchemes(value, file, pointer, [](const std::string& name, std::string type, const OpenAPIValue& scheme) {
        return OpenAPISecurityScheme{name, std::move(type), text(scheme, "scheme"), text(scheme, "in"), text(scheme, "name")};
    });
}

std::vector<OpenAPISecurityScheme> DocumentBuilder::securitySchemes(const OpenAPIValue* value, std::int64_t file,
                                                                    const OpenAPIPointer& pointer, const MakeScheme& make)
{
    std::vector<OpenAPISecurityScheme> schemes;
    eachFollowedMember(value, file, pointer, [&](const std::string& name, ReferenceResolver::Target target) {
        auto type = text(target.value, "type");
        // A scheme without a text type is reported and left out, so the maker can rely on having
        // one.
        if (!type)
            addIssue(target.place.file, target.place.pointer, tr("a security scheme needs a «type»"));
        else
            schemes.push_back(make(name, std::move(*type), target.value));
    });
    return schemes;
}

// MARK: Servers and security

std::optional<std::vector<OpenAPIServer>> DocumentBuilder::servers(const OpenAPIValue* value, std::int64_t file,
                                                                   const OpenAPIPointer& pointer)
{
    const auto* elements = value ? value->arrayValue() : nullptr;
    // Nothing, as opposed to an empty list, tells the caller to inherit. Missing, not an array and
    // [] all mean that. An array whose elements all lack a url gives an empty list instead, which
    // does replace the inherited servers.
    if (!elements || elements->empty())
        return std::nullopt;
    std::vector<OpenAPIServer> list;
    for (std::size_t i = 0; i < elements->size(); ++i) {
        if (auto made = server((*elements)[i], i, file, pointer))
            list.push_back(std::move(*made));
    }
    return list;
}

std::optional<OpenAPIServer> DocumentBuilder::server(const OpenAPIValue& element, std::size_t index, std::int64_t file,
                                                     const OpenAPIPointer& pointer)
{
    auto url = text(element, "url");
    if (!url) {
        // The pointer is made only when there is something to report, which is why the index is
        // passed in and not a finished pointer.
        addIssue(file, at(pointer, index), tr("a server needs a «url»"));
        return std::nullopt;
    }
    std::string resolved = *url;
    if (const auto* variables = element.value("variables"); variables && variables->isObject()) {
        for (const auto& variable : *variables->objectValue()) {
            // A variable without a default is replaced by empty text. For "/{stage}/v{n}" with the
            // defaults "dev" and "2", the result is first "/dev/v{n}" and then "/dev/v2". The
            // variables are taken in the order of the object, so a default that contains the
            // placeholder of a later variable gets that one filled in too.
            const auto substitute = textOrNumber(variable.value.value("default")).value_or("");
            replaceAll(resolved, "{" + variable.key + "}", substitute);
        }
    }
    // The path has to be worked out before the next line moves the resolved text away.
    auto path = basePath(resolved);
    return OpenAPIServer{std::move(*url), std::move(resolved), std::move(path), text(element, "description")};
}

// Gives the path part of a server url, without a query, fragment or closing slash.
// "//host/v1/?a=1" becomes "/v1/?a=1" once the host is gone, then "/v1/", then "/v1". A relative
// "v1" becomes "/v1", and both "/" and a bare "//host" become empty.
std::string DocumentBuilder::basePath(std::string_view url)
{
    std::string base;
    const auto pathAfterHost = [](std::string_view rest) {
        const auto slash = rest.find('/');
        return slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash));
    };
    if (const auto scheme = url.find("://"); scheme != std::string_view::npos)
        base = pathAfterHost(url.substr(scheme + 3));
    else if (url.starts_with("//"))
        base = pathAfterHost(url.substr(2));
    else if (url.starts_with("/"))
        base = std::string(url);
    else
        base = "/" + std::string(url);
    // The query and fragment go before the slashes are trimmed. The other way round, "/v1/?a=1"
    // would keep the slash in front of the question mark.
    if (const auto cut = base.find_first_of("?#"); cut != std::string::npos)
        base.resize(cut);
    // With no slash left at the end, a path that starts with one can be appended without doubling
    // it.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

std::vector<OpenAPISecurityRequirement> DocumentBuilder::securityRequirements(const OpenAPIValue* value)
{
    std::vector<OpenAPISecurityRequirement> requirements;
    const auto* elements = value ? value->arrayValue() : nullptr;
    if (!elements)
        return requirements;
    for (const auto& element : *elements) {
        const auto* object = element.objectValue();
        // Elements that aren't objects are skipped without an issue. An empty object is kept as a
        // requirement without entries, which in OpenAPI means that access without credentials is
        // allowed.
        if (!object)
            continue;
        OpenAPISecurityRequirement requirement;
        // The entries of one object stay together in one requirement because they apply jointly;
        // separate elements of the array are alternatives.
        for (const auto& entry : *object)
            requirement.entries.push_back({entry.key, textList(&entry.value)});
        requirements.push_back(std::move(requirement));
    }
    return requirements;
}

// MARK: Path items, operations, parameters

void DocumentBuilder::operations(const std::string& path, const OpenAPIValue& item, std::int64_t file, const OpenAPIPointer& pointer,
                                 const OpenAPIServerList& documentServers, const std::vector<OpenAPISecurityRequirement>& security,
                                 std::vector<OpenAPIOperation>& into)
{
    // Once the reference is followed, the file and pointer of the target replace those passed in,
    // so members of a path item in another file get places in that file. The path text stays that
    // of the entry under "paths".
    const auto target = followObject(item, file, pointer, tr("a path item should be an object"));
    if (!target)
        return;
    // This can't be null here, as only objects get past the check above.
    const auto* members = target->value.objectValue();
    const auto targetFile = target->place.file;
    const auto& targetPointer = target->place.pointer;
    const auto* serversMember = target->value.value("servers");
    auto ownServers = serversMember ? servers(serversMember, targetFile, at(targetPointer, "servers")) : std::nullopt;
    // Without servers of its own, the path item takes the document's list as it is. Its operations
    // are then given this list in the same way.
    const OpenAPIServerList pathServers = ownServers ? OpenAPIServerList(std::move(*ownServers)) : documentServers;
    const auto* parametersMember = target->value.value("parameters");
    // The shared parameters are read once here and then copied into each operation, so an issue in
    // one of them isn't raised again for each method.
    const auto pathParameters = parametersMember ? parameters(parametersMember, targetFile, at(targetPointer, "parameters"))
                                                 : std::vector<OpenAPIParameter>{};
    for (const auto& entry : *members) {
        // This passes over the other members of a path item, such as "servers", "parameters",
        // "summary" and extensions.
        if (!isFixedMethod(entry.key))
            continue;
        operation(KelvorPlatform::asciiUppercased(entry.key), path, entry.value, targetFile, at(targetPointer, entry.key), pathServers,
                  pathParameters, security, into);
    }
    // Here the keys are the method names as they are to be sent, so they are neither upper-cased
    // nor checked against the fixed methods. They inherit the same servers, parameters and
    // security.
    if (const auto* additional = target->value.value("additionalOperations"); additional && additional->isObject()) {
        const auto base = at(targetPointer, "additionalOperations");
        for (const auto& entry : *additional->objectValue())
            operation(entry.key, path, entry.value, targetFile, at(base, entry.key), pathServers, pathParameters, security, into);
    }
}

void DocumentBuilder::operation(const std::string& method, const std::string& path, const OpenAPIValue& value, std::int64_t file,
                                const OpenAPIPointer& pointer, const OpenAPIServerList& pathServers,
                                const std::vector<OpenAPIParameter>& pathParameters,
                                const std::vector<OpenAPISecurityRequirement>& security, std::vector<OpenAPIOperation>& into)
{
    // The target isn't const, because its place is moved into the operation at the end.
    auto target = followObject(value, file, pointer, tr("an operation should be an object"));
    if (!target)
        return;
    const OpenAPIValue& object = target->value;
    const auto targetFile = target->place.file;
    const auto& targetPointer = target->place.pointer;
    enum { parametersKey, responsesKey, operationIdKey, summaryKey, descriptionKey, tagsKey, deprecatedKey, requestBodyKey,
           securityKey, serversKey };
    // The order of these names must match the enum above, since the enum values are used as
    // positions in this list.
    const Members<10> members(object, {"parameters", "responses", "operationId", "summary", "description", "tags", "deprecated",
                                       "requestBody", "security", "servers"});
    // Made in its place in the list: an operation is large, and moving it costs.
    OpenAPIOperation& operation = into.emplace_back();
    operation.method = method;
    operation.path = path;

    if (const auto* own = members[parametersKey]) {
        auto ownParameters = parameters(own, targetFile, at(targetPointer, "parameters"));
        // The sum is the most that can be needed, reached when no own parameter replaces an
        // inherited one.
        operation.parameters.reserve(pathParameters.size() + ownParameters.size());
        operation.parameters.assign(pathParameters.begin(), pathParameters.end());
        // A replacement keeps the position of the inherited parameter. With "id" in path and "q"
        // in query inherited, and "q" and "r" in query as its own, the result is "id", the own
        // "q", then "r".
        overrideParameters(operation.parameters, std::move(ownParameters));
    } else {
        operation.parameters = pathParameters;
    }

    // Inside this lambda, "at" is the finished pointer of one response and hides the member
    // function of the same name.
    operation.responses = responses(members[responsesKey], targetPointer, [&](const std::string& status, const OpenAPIValue& made, const OpenAPIPointer& at) {
        return response(status, made, targetFile, at);
    });
    operation.operationID = members.text(operationIdKey);
    operation.summary = members.text(summaryKey);
    operation.description = members.text(descriptionKey);
    operation.tags = textList(members[tagsKey]);
    operation.deprecated = members.flag(deprecatedKey).value_or(false);
    if (const auto* body = members[requestBodyKey])
        operation.requestBody = requestBody(*body, targetFile, at(targetPointer, "requestBody"));
    const auto* securityMember = members[securityKey];
    // The presence of the member decides, not its content: "security": [] gives an operation
    // without requirements even when the document has some.
    operation.security = securityMember ? securityRequirements(securityMember) : security;
    const auto* serversMember = members[serversKey];
    // This differs from security: an empty "servers" array counts as absent, so the operation
    // keeps the path item's list.
    auto ownServers = serversMember ? servers(serversMember, targetFile, at(targetPointer, "servers")) : std::nullopt;
    operation.servers = ownServers ? OpenAPIServerList(std::move(*ownServers)) : pathServers;
    // This must stay last, as targetPointer refers to the pointer inside this place and is used by
    // the steps above.
    operation.place = std::move(target->place);
}

std::vector<OpenAPIParameter> DocumentBuilder::parameters(const OpenAPIValue* value, std::int64_t file, const OpenAPIPointer& pointer)
{
    std::vector<OpenAPIParameter> list;
    const auto* elements = value ? value->arrayValue() : nullptr;
    if (!elements)
        return list;
    list.reserve(elements->size());
    for (std::size_t i = 0; i < elements->size(); ++i) {
        // The pointer uses the index in the source array, so a parameter that is left out doesn't
        // shift the places of those after it.
        if (auto made = parameter((*elements)[i], file, at(pointer, i)))
            list.push_back(std::move(*made));
    }
    return list;
}

std::optional<OpenAPIParameter> DocumentBuilder::parameter(const OpenAPIValue& value, std::int64_t file, const OpenAPIPointer& pointer)
{
    // There is no separate test for an object. A value of another type leaves all members null and
    // so ends in the issue about the missing «name» and «in».
    const auto target = m_resolver.follow(value, file, pointer);
    if (!target)
        return std::nullopt;
    enum { nameKey, inKey, requiredKey, deprecatedKey, schemaKey, styleKey, explodeKey, contentKey, exampleKey, examplesKey };
    const Members<10> members(target->value,
                              {"name", "in", "required", "deprecated", "schema", "style", "explode", "content", "example", "examples"});
    auto name = members.text(nameKey);
    auto location = members.text(inKey);
    if (!name || !location) {
        addIssue(target->place.file, target->place.pointer, tr("a parameter needs «name» and «in»"));
        return std::nullopt;
    }
    const auto targetFile = target->place.file;
    const auto& targetPointer = target->place.pointer;
    OpenAPIParameter parameter;
    // A path parameter is required whatever the document says. The test has to come before the
    // location is moved from, two lines below.
    parameter.required = *location == "path" || members.flag(requiredKey).value_or(false);
    parameter.name = std::move(*name);
    parameter.location = std::move(*location);
    parameter.deprecated = members.flag(deprecatedKey).value_or(false);
    if (const auto* schema = members[schemaKey])
        parameter.schema = placedSchema(*schema, targetFile, targetPointer, "schema");
    parameter.style = members.text(styleKey);
    // This stays empty when not written, because in OpenAPI the default depends on the style;
    // false would be a different statement.
    parameter.explode = members.flag(explodeKey);
    if (const auto* content = members[contentKey])
        parameter.content = mediaTypes(content, targetFile, at(targetPointer, "content"));
    parameter.example = members.any(exampleKey);
    if (const auto* examplesMember = members[examplesKey])
        parameter.examples = examples(examplesMember, targetFile, at(targetPointer, "examples"));
    parameter.place = target->place;
    return parameter;
}

// MARK: Bodies, responses, media types, examples

std::optional<OpenAPIRequestBody> DocumentBuilder::requestBody(const OpenAPIValue& value, std::int64_t file, const OpenAPIPointer& pointer)
{
    const auto target = m_resolver.follow(value, file, pointer);
    if (!target)
        return std::nullopt;
    OpenAPIRequestBody body;
    body.place = target->place;
    // A body that isn't an object is still returned with just its place, so the operation shows
    // that it has one. Only a reference that can't be followed gives nothing.
    if (!target->value.isObject())
        return body;
    body.description = text(target->value, "description");
    body.required = flag(target->value, "required").value_or(false);
    if (const auto* content = target->value.value("content"))
        body.content = mediaTypes(content, target->place.file, at(target->place.pointer, "content"));
    return body;
}

std::optional<OpenAPIResponse> DocumentBuilder::response(const std::string& status, const OpenAPIValue& value, std::int64_t file,
                                                         const OpenAPIPointer& pointer)
{
    const auto target = m_resolver.follow(value, file, pointer);
    if (!target)
        return std::nullopt;
    OpenAPIResponse response;
    // The status and place are set before the type is tested, so a response with a wrong value
    // still appears under its status.
    response.status = status;
    response.place = target->place;
    if (!target->value.isObject())
        return response;
    enum { headersKey, descriptionKey, contentKey };
    const Members<3> members(target->value, {"headers", "description", "content"});
    if (const auto* headers = members[headersKey]) {
        // Each header may come from a reference of its own, so its schema is placed under the
        // header's file and pointer, not under those of the response.
        eachFollowedMember(headers, target->place.file, at(target->place.pointer, "headers"), [&](const std::string& name, ReferenceResolver::Target header) {
            OpenAPIHeader made;
            made.name = name;
            // A header that isn't an object is kept with its name alone.
            if (header.value.isObject()) {
                made.required = flag(header.value, "required").value_or(false);
                if (const auto* schema = header.value.value("schema"))
                    made.schema = placedSchema(*schema, header.place.file, header.place.pointer, "schema");
                made.example = anyValue(header.value, "example");
            }
            response.headers.push_back(std::move(made));
        });
    }
    response.description = members.text(descriptionKey);
    if (const auto* content = members[contentKey])
        response.content = mediaTypes(content, target->place.file, at(target->place.pointer, "content"));
    return response;
}

std::vector<OpenAPIMediaType> DocumentBuilder::mediaTypes(const OpenAPIValue* value, std::int64_t file, const OpenAPIPointer& pointer)
{
    std::vector<OpenAPIMediaType> list;
    // This only reserves room. A null value or one that isn't an object is dealt with by the loop
    // below, which then does nothing.
    if (const auto* members = value ? value->objectValue() : nullptr)
        list.reserve(members->size());
    eachFollowedMember(value, file, pointer, [&](const std::string& name, ReferenceResolver::Target target) {
        // The entry is added before its value is looked at, so a media type whose value isn't an
        // object remains in the list with its type and place.
        OpenAPIMediaType& media = list.emplace_back();
        media.type = name;
        media.place = target.place;
        const OpenAPIValue& object = target.value;
        if (object.isObject()) {
            const auto targetFile = target.place.file;
            const auto& targetPointer = target.place.pointer;
            enum { schemaKey, itemSchemaKey, exampleKey, examplesKey, encodingKey };
            const Members<5> members(object, {"schema", "itemSchema", "example", "examples", "encoding"});
            if (const auto* schema = members[schemaKey])
                media.schema = placedSchema(*schema, targetFile, targetPointer, "schema");
            if (const auto* itemSchema = members[itemSchemaKey])
                media.itemSchema = placedSchema(*itemSchema, targetFile, targetPointer, "itemSchema");
            media.example = members.any(exampleKey);
            if (const auto* examplesMember = members[examplesKey])
                media.examples = examples(examplesMember, targetFile, at(targetPointer, "examples"));
            if (const auto* encoding = members[encodingKey]; encoding && encoding->isObject()) {
                for (const auto& property : *encoding->objectValue()) {
                    OpenAPIEncoding made;
                    made.property = property.key;
                    // Encodings are read as written, without following references. A property with
                    // a value of another type is listed by name only.
                    if (property.value.isObject()) {
                        made.contentType = text(property.value, "contentType");
                        made.style = text(property.value, "style");
                        made.explode = flag(property.value, "explode");
                    }
                    media.encoding.push_back(std::move(made));
                }
            }
        }
    });
    return list;
}

std::vector<OpenAPIExample> DocumentBuilder::examples(const OpenAPIValue* value, std::int64_t file, const OpenAPIPointer& pointer)
{
    std::vector<OpenAPIExample> list;
    eachFollowedMember(value, file, pointer, [&](const std::string& name, ReferenceResolver::Target target) {
        OpenAPIExample example;
        example.name = name;
        // As with headers, the name is kept even when there is nothing more to read.
        if (target.value.isObject()) {
            example.summary = text(target.value, "summary");
            example.value = exampleValue(target.value, target.place.file, target.place.pointer);
            example.serializedValue = text(target.value, "serializedValue");
            example.externalValue = text(target.value, "externalValue");
        }
        list.push_back(std::move(example));
    });
    return list;
}

// Finds the data of an example, going on when that data is itself a reference to a named example.
// Each round takes the value of the current example and either returns it or makes the referenced
// example the current one. If the chain breaks or closes, the last value reached is returned as it
// stands, along with an issue.
std::optional<OpenAPIValue> DocumentBuilder::exampleValue(const OpenAPIValue& example, std::int64_t file, const OpenAPIPointer& pointer)
{
    // The start counts as visited, so that a chain leading back to it ends there. If A's value
    // refers to B and B's to A, B is followed, A is refused, and the result is B's value, the
    // reference to A.
    std::unordered_set<OpenAPIPlace> visited{OpenAPIPlace{file, pointer}};
    OpenAPIValue current = example;
    OpenAPIPlace place{file, pointer};
    while (true) {
        if (!current.isObject())
            return std::nullopt;
        // When both are present, "dataValue" wins over "value".
        const OpenAPIValue* candidate = current.value("dataValue");
        if (!candidate)
            candidate = current.value("value");
        if (!candidate)
            return std::nullopt;
        const auto* object = candidate->objectValue();
        // Only an object whose single member is "$ref" is taken for a reference. With any other
        // member beside it, the object is ordinary example data and is returned unchanged.
        if (!object || object->size() != 1 || !object->value("$ref"))
            return *candidate;
        const auto* reference = object->value("$ref")->stringValue();
        // A reference to anywhere else is treated as data too, so an example may show a "$ref"
        // object as its content without raising an issue.
        if (!reference || !reference->starts_with("#/components/examples/"))
            return *candidate;
        // Dropping the "#" leaves the pointer, and percent escapes are then decoded:
        // "#/components/examples/a%20b" becomes "/components/examples/a b". Text that can't be
        // decoded is used as written.
        const auto raw = std::string_view(*reference).substr(1);
        const auto targetPointer = KelvorPlatform::percentDecoded(raw).value_or(std::string(raw));
        bool followed = false;
        // The insert fails for a place already seen, which is what ends a circular chain.
        if (visited.insert(OpenAPIPlace{place.file, targetPointer}).second) {
            // The look-up is in the file where the current example stands, which after a followed
            // reference need not be the root file.
            if (const auto* found = m_files[static_cast<std::size_t>(place.file)].value.valueAtPointer(targetPointer)) {
                if (auto target = m_resolver.follow(*found, place.file, targetPointer); target && target->value.isObject()) {
                    // This assignment replaces the value that candidate, object and reference
                    // point into, so none of them may be used afterwards in this round. The branch
                    // below uses them only when nothing was followed, and then the current value
                    // is untouched.
                    current = std::move(target->value);
                    place = std::move(target->place);
                    followed = true;
                }
            }
        }
        if (!followed) {
            // The issue is placed at the example that holds the broken reference, which can be
            // several steps along the chain from the one asked for.
            addIssue(place.file, place.pointer, tr("the example's value %1 can't be followed", {*reference}));
            return *candidate;
        }
    }
}

} // namespace Davazure
