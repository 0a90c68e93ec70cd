#pragma once
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/OpenAPIRequest.h>
#include <Davazure/OpenAPIViolation.h>
#include <Davazure/ParameterShape.h>
#include <Davazure/SchemaValidator.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Davazure {

// Whether a request fits the operation it was routed to: its declared parameters (read by style),
// the body's presence, Content-Type, syntax and content. Undeclared parameters, headers and
// cookies are never reported. Made for one check; any thread.
class RequestChecker {
public:
    // The violations of the request, at most `limit` of them, in the order found.
    static std::vector<OpenAPIViolation> check(const OpenAPIRequest& request, const OpenAPIOperation& operation,
                                               const OpenAPIDocument& document, std::int64_t limit);

    // Header parameters the mock deals with itself: never checked.
    static const std::set<std::string>& ignoredHeaderNames();

private:
    RequestChecker(const OpenAPIDocument& document, const OpenAPIRequest& request, std::int64_t limit)
        : m_document(document), m_request(request), m_limit(limit)
    {
    }

    void checkOperation(const OpenAPIOperation& operation);
    void checkParameter(const OpenAPIParameter& parameter, const std::vector<OpenAPIRequest::Field>& cookies,
                        const std::set<std::string>& otherQueryNames);
    void checkBody(const OpenAPIRequestBody& body);
    std::vector<OpenAPIViolation> validated(const OpenAPIValue& value, const OpenAPISchema& schema, OpenAPIViolation::Location location,
                                            const std::string& at);
    void validate(const OpenAPIValue& value, const OpenAPISchema& schema, OpenAPIViolation::Location location, const std::string& at);
    ParameterShape shape(const OpenAPISchema& schema, OpenAPIViolation::Location location);
    SchemaValidator& validator(OpenAPIViolation::Location location);
    void record(OpenAPIViolation violation);
    bool full() const { return static_cast<std::int64_t>(m_found.size()) >= m_limit; }

    const OpenAPIDocument& m_document;
    const OpenAPIRequest& m_request;
    std::int64_t m_limit;
    std::vector<OpenAPIViolation> m_found;
    // By location: one validator for each location checked.
    std::optional<SchemaValidator> m_validators[static_cast<int>(OpenAPIViolation::Location::body) + 1];
};

// The first media type of the list that takes the Content-Type: the same type, then its major
// type with "/*", then "*/*".
const OpenAPIMediaType* matchingMediaType(std::string_view contentType, const std::vector<OpenAPIMediaType>& content);

} // namespace Davazure
