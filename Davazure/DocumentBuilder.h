#pragma once
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/ReferenceResolver.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Davazure {

// Builds the document model out of the parsed files of one read: OpenAPI 3.0 to 3.2 directly,
// Swagger 2.0 converted into the same shapes. Never fails: what is wrong becomes an issue at its
// place, or is left out. Value arguments are members as OpenAPIValue::value gives them (nullptr
// when missing). Runs on the caller's thread; one builder per read.
class DocumentBuilder {
public:
    DocumentBuilder(std::vector<OpenAPIFile> files, OpenAPIFileIndex fileIndex, OpenAPISchemaIDs schemaIDs,
                    std::vector<OpenAPIIssue> loaderIssues);
    DocumentBuilder(const DocumentBuilder&) = delete;
    DocumentBuilder& operator=(const DocumentBuilder&) = delete;

    // Consumes the builder.
    OpenAPIDocument build(const std::string& version);

    void addIssue(std::int64_t file, std::string pointer, std::string message);

    // Servers, base paths and security requirements.
    std::optional<std::vector<OpenAPIServer>> servers(const OpenAPIValue* value, std::int64_t file, const OpenAPIPointer& pointer);
    std::optional<OpenAPIServer> server(const OpenAPIValue& element, std::size_t index, std::int64_t file, const OpenAPIPointer& pointer);
    static std::string basePath(std::string_view url);
    static std::vector<OpenAPISecurityRequirement> securityRequirements(const OpenAPIValue* value);

    // Path items, operations and parameters.
    // The operations of a path item and each operation, appended to `into`.
    void operations(const std::string& path, const OpenAPIValue& item, std::int64_t file, const OpenAPIPointer& pointer,
                    const OpenAPIServerList& servers, const std::vector<OpenAPISecurityRequirement>& security,
                    std::vector<OpenAPIOperation>& into);
    void operation(const std::string& method, const std::string& path, const OpenAPIValue& value, std::int64_t file,
                   const OpenAPIPointer& pointer, const OpenAPIServerList& servers, const std::vector<OpenAPIParameter>& parameters,
                   const std::vector<OpenAPISecurityRequirement>& security, std::vector<OpenAPIOperation>& into);
    std::vector<OpenAPIParameter> parameters(const OpenAPIValue* value, std::int64_t file, const OpenAPIPointer& pointer);
    std::optional<OpenAPIParameter> parameter(const OpenAPIValue& value, std::int64_t file, const OpenAPIPointer& pointer);

    // Request bodies, responses, media types and examples.
    std::optional<OpenAPIRequestBody> requestBody(const OpenAPIValue& value, std::int64_t file, const OpenAPIPointer& pointer);
    std::optional<OpenAPIResponse> response(const std::string& status, const OpenAPIValue& value, std::int64_t file,
                                            const OpenAPIPointer& pointer);
    std::vector<OpenAPIMediaType> mediaTypes(const OpenAPIValue* value, std::int64_t file, const OpenAPIPointer& pointer);
    std::vector<OpenAPIExample> examples(const OpenAPIValue* value, std::int64_t file, const OpenAPIPointer& pointer);
    std::optional<OpenAPIValue> exampleValue(const OpenAPIValue& example, std::int64_t file, const OpenAPIPointer& pointer);

    std::vector<OpenAPISecurityScheme> securitySchemes(const OpenAPIValue* value, std::int64_t file, const OpenAPIPointer& pointer);

    // Swagger 2.0.
    struct SwaggerDefaults {
        std::optional<std::string> host;
        std::string basePath;
        OpenAPIServerList servers;
        std::vector<std::string> consumes;
        std::vector<std::string> produces;
        std::vector<OpenAPISecurityRequirement> security;
    };
    struct SwaggerParameter {
        std::string name;
        std::string location;
        OpenAPIValue value;   // always an object
        OpenAPIPlace place;
    };

    OpenAPIDocument buildSwagger();
    std::optional<std::string> swaggerHost(const OpenAPIValue* value, std::int64_t file, const OpenAPIPointer& pointer);
    static std::vector<OpenAPIServer> swaggerServers(const std::optional<std::string>& host, const std::string& basePath,
                                                     const std::vector<std::string>& schemes);
    static std::optional<std::vector<std::string>> stringList(const OpenAPIValue* value);
    void swaggerOperations(const std::string& path, const OpenAPIValue& item, std::int64_t file, const OpenAPIPointer& pointer,
                           const SwaggerDefaults& defaults, std::vector<OpenAPIOperation>& into);
    std::vector<SwaggerParameter> swaggerParameters(const OpenAPIValue* value, std::int64_t file, const OpenAPIPointer& pointer);
    void swaggerOperation(const std::string& method, const std::string& path, const OpenAPIValue& value, std::int64_t file,
                          const OpenAPIPointer& pointer, const std::vector<SwaggerParameter>& pathParameters,
                          const SwaggerDefaults& defaults, std::vector<OpenAPIOperation>& into);

    static OpenAPIParameter convertParameter(const SwaggerParameter& parameter);
    struct Style {
        std::string style;
        bool explode = false;
    };
    static Style parameterStyle(const std::optional<std::string>& collectionFormat, const std::string& location);
    OpenAPIRequestBody bodyRequestBody(const SwaggerParameter& parameter, const std::vector<std::string>& consumes);
    static OpenAPIRequestBody formRequestBody(const std::vector<SwaggerParameter>& parameters,
                                              const std::vector<std::string>& consumes);
    std::optional<OpenAPIResponse> swaggerResponse(const std::string& status, const OpenAPIValue& value, std::int64_t file,
                                                   const OpenAPIPointer& pointer, const std::vector<std::string>& produces);
    std::vector<OpenAPISecurityScheme> swaggerSecuritySchemes(const OpenAPIValue* value, std::int64_t file,
                                                              const OpenAPIPointer& pointer);

    // Swagger 2.0 schemas into the 3.x form (shallow; pure).
    static OpenAPIValue upgradeSwaggerSchema(const OpenAPIValue& schema, const std::optional<OpenAPIValue>& nullable = std::nullopt);
    static OpenAPIValue keywordSchema(const OpenAPIValue& value, bool keepDescription);
    static const std::unordered_set<std::string_view>& swaggerSchemaKeywords();

private:
    // The operations of each path item under "paths" (extension members skipped); an issue when
    // "paths" is not an object.
    using PathOperations = std::function<void(const std::string& path, const OpenAPIValue& item, const OpenAPIPointer& pointer,
                                              std::vector<OpenAPIOperation>& into)>;
    std::vector<OpenAPIOperation> pathOperations(const OpenAPIValue& root, const PathOperations& operationsOf);
    // The value with its reference followed, when that is an object; otherwise the message as an issue.
    std::optional<ReferenceResolver::Target> followObject(const OpenAPIValue& value, std::int64_t file, const OpenAPIPointer& pointer,
                                                          const std::string& message);
    // Each member of an object value with its reference followed; members that can't be followed are skipped.
    template<class Each>
    void eachFollowedMember(const OpenAPIValue* value, std::int64_t file, const OpenAPIPointer& pointer, Each&& each)
    {
        const auto* members = value ? value->objectValue() : nullptr;
        if (!members)
            return;
        for (const auto& entry : *members) {
            if (auto target = m_resolver.follow(entry.value, file, at(pointer, entry.key)))
                each(entry.key, std::move(*target));
        }
    }
    // The responses of an operation (its "responses" member) by status, extension members skipped;
    // make returns one or nothing.
    template<class Make>
    std::vector<OpenAPIResponse> responses(const OpenAPIValue* responses, const OpenAPIPointer& pointer, Make&& make)
    {
        std::vector<OpenAPIResponse> list;
        if (responses && responses->isObject()) {
            const auto base = at(pointer, "responses");
            list.reserve(responses->objectValue()->size());
            for (const auto& entry : *responses->objectValue()) {
                if (entry.key.starts_with("x-"))
                    continue;
                if (auto made = make(entry.key, entry.value, at(base, entry.key)))
                    list.push_back(std::move(*made));
            }
        }
        return list;
    }
    // The named security schemes, each with a text "type"; make turns one into the model.
    using MakeScheme = std::function<OpenAPISecurityScheme(const std::string& name, std::string type, const OpenAPIValue& value)>;
    std::vector<OpenAPISecurityScheme> securitySchemes(const OpenAPIValue* value, std::int64_t file, const OpenAPIPointer& pointer,
                                                       const MakeScheme& make);

    // An operation's own parameters take the place of inherited ones with the same name and location.
    template<class Parameter>
    static void overrideParameters(std::vector<Parameter>& inherited, std::vector<Parameter> own)
    {
        for (auto& parameter : own) {
            auto same = std::find_if(inherited.begin(), inherited.end(), [&parameter](const Parameter& p) {
                return p.name == parameter.name && p.location == parameter.location;
            });
            if (same != inherited.end())
                *same = std::move(parameter);
            else
                inherited.push_back(std::move(parameter));
        }
    }

    // Pointer texts of this read's places, made side by side in the read's blocks.
    OpenAPIPointer at(std::string_view parent, std::string_view token) { return m_pointers.child(parent, token); }
    OpenAPIPointer at(std::string_view parent, std::size_t index) { return m_pointers.child(parent, index); }
    OpenAPISchema placedSchema(const OpenAPIValue& value, std::int64_t file, const OpenAPIPointer& pointer, std::string_view key)
    {
        return OpenAPISchema{value, OpenAPIPlace{file, at(pointer, key)}};
    }

    OpenAPIDocument finish(std::string version, const OpenAPIValue* info, std::vector<OpenAPIServer> servers,
                           std::vector<OpenAPIOperation> operations, std::vector<OpenAPISecurityScheme> schemes);

    std::vector<OpenAPIFile> m_files;
    OpenAPIFileIndex m_fileIndex;
    OpenAPISchemaIDs m_schemaIDs;
    ReferenceResolver m_resolver;
    OpenAPIIssueList m_issues;
    OpenAPIPointerStore m_pointers;
};

} // namespace Davazure
