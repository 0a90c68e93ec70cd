#pragma once
#include <Davazure/OpenAPIDocument.h>
#include <mock/MockExchange.h>
#include <mock/MockPreferences.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace TrevixMock {

// An operation's security requirements honoured as far as presence goes: a credential of the
// right kind in the right place, whatever its value. Values are never compared, so no timing
// can tell anything about them. Immutable once made; any thread.
class MockSecurity {
public:
    explicit MockSecurity(const Davazure::OpenAPIDocument& document);

    // Nothing when the request may pass; otherwise the operation's whole requirement list.
    std::optional<std::vector<Davazure::OpenAPISecurityRequirement>> unmetRequirements(
        const Davazure::OpenAPIOperation& operation, const MockRequest& request, const std::vector<QueryItem>& query) const;
    bool isSatisfied(const std::string& scheme, const MockRequest& request, const std::vector<QueryItem>& query) const;

    // An Authorization header of the form "<scheme word> <credentials>"; an empty scheme takes any word.
    static bool hasAuthorization(const MockRequest& request, std::string_view scheme);
    static std::set<std::string> cookieNames(const MockRequest& request);

    // "auth: Authorization: Bearer …", "apiKey (X-Key: …) or basicAuth (Authorization: Basic …)".
    std::string describe(const std::vector<Davazure::OpenAPISecurityRequirement>& requirements) const;
    std::optional<std::string> hint(const std::string& scheme) const;
    // The WWW-Authenticate challenges, each once, in order of first appearance.
    std::vector<std::string> challenges(const std::vector<Davazure::OpenAPISecurityRequirement>& requirements) const;

    const std::map<std::string, Davazure::OpenAPISecurityScheme>& schemes() const { return m_schemes; }

private:
    const Davazure::OpenAPISecurityScheme* scheme(const std::string& name) const;
    std::map<std::string, Davazure::OpenAPISecurityScheme> m_schemes;
};

} // namespace TrevixMock
