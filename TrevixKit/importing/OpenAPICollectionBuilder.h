#pragma once
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/model/RequestBody.h>
#include <TrevixKit/model/VariableEnvironment.h>

#include <Davazure/OpenAPIDocument.h>
#include <Davazure/OpenAPISampleOptions.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TrevixKit {

struct OpenAPIImport {
    Collection collection;
    std::vector<std::string> credentialVariables;
};

// Builds a collection a user can send at once from a read OpenAPI document: one request per
// operation in folders by tag, a {{baseUrl}} variable, authorization and credential rows that
// name variables (never secrets), and example values for parameters and bodies. Reads no file
// and never fails. A plain value for one caller at a time; the document must outlive it.
class OpenAPICollectionBuilder {
public:
    // What one operation's first security requirement contributes.
    struct Credentials {
        std::optional<Auth> auth;
        std::vector<KeyValue> headers;
        std::vector<KeyValue> query;
        std::vector<std::string> cookies;   // "name=value"
        bool operator==(const Credentials&) const = default;
    };

    static constexpr std::string_view baseURLVariable = "baseUrl";
    static const Davazure::OpenAPISampleOptions& parameterSampleOptions();
    static const Davazure::OpenAPISampleOptions& bodySampleOptions();
    static constexpr std::string_view pathCharacters
        = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~!$&'()*+,;=:@";
    static constexpr std::string_view queryCharacters
        = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~!$'()*,;:@/?";

    explicit OpenAPICollectionBuilder(const Davazure::OpenAPIDocument& document) : m_document(document) {}

    const Davazure::OpenAPIDocument& document() const { return m_document; }
    // The variables the built requests use for credentials, each once, in order of first use.
    std::vector<std::string> credentialVariables;

    Collection build(const std::optional<std::string>& name);
    static OpenAPIImport makeImport(const Davazure::OpenAPIDocument& document, const std::optional<std::string>& name);
    // The environment of a mock: baseUrl = the address, then a placeholder per credential variable.
    static VariableEnvironment mockEnvironment(std::string name, std::string address,
                                               const std::vector<std::string>& credentialVariables);
    static std::string requestName(const Davazure::OpenAPIOperation& operation);
    // A line that starts with the key openapi or swagger (optionally quoted) and a colon.
    static bool looksLikeOpenAPI(std::string_view text);

    // Example values and bodies.
    std::optional<Davazure::OpenAPIValue> parameterExample(const Davazure::OpenAPIParameter& parameter) const;
    std::optional<std::string> parameterDescription(const Davazure::OpenAPIParameter& parameter) const;
    static std::string valueText(const std::optional<Davazure::OpenAPIValue>& value, bool explode);
    std::vector<KeyValue> queryRows(const Davazure::OpenAPIParameter& parameter,
                                    const std::optional<Davazure::OpenAPIValue>& value) const;
    // The body and the Content-Type to add (none when the body's own type says it).
    std::pair<RequestBody, std::optional<std::string>> body(const Davazure::OpenAPIRequestBody& requestBody) const;
    std::vector<KeyValue> formRows(const Davazure::OpenAPIMediaType& mediaType,
                                   const std::optional<Davazure::OpenAPIValue>& example, bool multipart) const;
    bool isFileSchema(const Davazure::OpenAPISchema& resolved) const;
    static bool isJSONMediaType(std::string_view type);
    static std::string percentEncoded(std::string_view text, std::string_view keep);

    // Steps of the build, for tests.
    std::optional<std::string> baseURL() const;
    // None when the operation has no requirement with an entry.
    std::optional<Credentials> credentials(const Davazure::OpenAPIOperation& operation);
    std::string apiKeyVariable(const Davazure::OpenAPISecurityScheme& scheme) const;
    static std::optional<Auth> mostCommonAuth(const std::vector<std::optional<Credentials>>& credentials);
    Item request(const Davazure::OpenAPIOperation& operation, const std::optional<Credentials>& credentials,
                 const std::optional<Auth>& collectionAuth) const;

private:
    void addVariable(const std::string& name);
    const Davazure::OpenAPIDocument& m_document;
};

} // namespace TrevixKit
