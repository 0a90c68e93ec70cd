/*
 * Checks how requests are matched against security schemes, using a small document held as text
 * and no responder. The cases build up from one scheme, to requirements that combine several, to
 * the texts and challenges made for a refusal. The query is passed next to the request as already
 * split parts, so the tests split the target themselves.
 */
#include <mock/MockSecurity.h>

#include "MockFixtures.h"

#include <gtest/gtest.h>

using namespace TrevixMock;
using Davazure::OpenAPIDocument;
using MockTest::request;

namespace {

// Has one scheme for each kind and place of credential. The operation itself requires nothing;
// tests that need requirements make their own.
OpenAPIDocument securedDocument()
{
    return OpenAPIDocument::read(R"({"openapi":"3.1.0","info":{"title":"t","version":"1"},
        "components":{"securitySchemes":{
            "bearer":{"type":"http","scheme":"bearer"},
            "anyHTTP":{"type":"http"},
            "header":{"type":"apiKey","in":"header","name":"X-Key"},
            "query":{"type":"apiKey","in":"query","name":"key"},
            "cookie":{"type":"apiKey","in":"cookie","name":"key"},
            "basic":{"type":"http","scheme":"basic"},
            "oauth":{"type":"oauth2","flows":{}},
            "oidc":{"type":"openIdConnect","openIdConnectUrl":"https://example.com"}
        }},
        "paths":{"/p":{"get":{"responses":{"200":{"description":"x"}}}}}})",
                                 std::nullopt);
}

TEST(MockSecurity, EachSchemeNeedsItsCredentialInItsPlace)
{
    MockSecurity security(securedDocument());
    struct Row {
        const char* scheme;
        std::vector<MockHeader> headers;
        const char* target;
        bool satisfied;
    };
    // Header names match in any case, query and cookie names exactly. An empty query value is
    // enough, an empty header or a bare "Bearer" isn't. An HTTP scheme without a type takes any
    // Authorization word, and a name the document doesn't define blocks nothing.
    const Row rows[] = {
        {"bearer", {{"Authorization", "Bearer x"}}, "/", true},
        {"bearer", {{"authorization", "bearer x"}}, "/", true},
        {"bearer", {{"Authorization", "Bearer"}}, "/", false},
        {"bearer", {{"Authorization", "Bearer   "}}, "/", false},
        {"bearer", {{"Authorization", "Basic x"}}, "/", false},
        {"anyHTTP", {{"Authorization", "Whatever creds"}}, "/", true},
        {"header", {{"x-key", "1"}}, "/", true},
        {"header", {{"X-Key", ""}}, "/", false},
        {"query", {}, "/?key=", true},
        {"query", {}, "/?Key=1", false},
        {"cookie", {{"Cookie", "a=1; key=2"}}, "/", true},
        {"cookie", {{"Cookie", "Key=2"}}, "/", false},
        {"oauth", {{"Authorization", "Bearer t"}}, "/", true},
        {"oidc", {}, "/", false},
        {"undefined", {}, "/", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.scheme) + " " + row.target);
        const auto incoming = request("GET", row.target, row.headers);
        EXPECT_EQ(security.isSatisfied(row.scheme, incoming, splitTarget(row.target).query), row.satisfied);
    }
}

TEST(MockSecurity, RequirementsAreAlternativesOfSchemesThatAllMustHold)
{
    auto document = securedDocument();
    MockSecurity security(document);
    // A copy, so the requirements set below change neither the document nor what security was
    // built from.
    auto operation = document.operations.front();
    using Requirement = Davazure::OpenAPISecurityRequirement;
    // Reads as: basic, or else header and query together.
    operation.security = {Requirement{{{"basic", {}}}}, Requirement{{{"header", {}}, {"query", {}}}}};
    const auto keyAndQuery = request("GET", "/?key=1", {{"X-Key", "k"}});
    // An empty result means that the request may pass; here the second alternative holds in full.
    EXPECT_FALSE(security.unmetRequirements(operation, keyAndQuery, splitTarget("/?key=1").query));
    // Meets half of the second alternative, which isn't enough.
    const auto keyOnly = request("GET", "/", {{"X-Key", "k"}});
    auto unmet = security.unmetRequirements(operation, keyOnly, {});
    ASSERT_TRUE(unmet);
    // Every alternative is described in full, including the X-Key the request did send: "or"
    // stands between requirements, "and" between the schemes of one.
    EXPECT_EQ(security.describe(*unmet), "basic (Authorization: Basic \u2026) or header (X-Key: \u2026) and query (?key=\u2026)");
    // An empty requirement lets everything through.
    operation.security.push_back(Requirement{});
    EXPECT_FALSE(security.unmetRequirements(operation, keyOnly, {}));
}

TEST(MockSecurity, ChallengesOncePerWordInOrder)
{
    MockSecurity security(securedDocument());
    using Requirement = Davazure::OpenAPISecurityRequirement;
    // bearer comes before oauth, which uses the same word, so Bearer appears once, at its first
    // place. The API key and the undefined "nope" add no challenge.
    const std::vector<Requirement> requirements{Requirement{{{"basic", {}}, {"bearer", {}}}}, Requirement{{{"oauth", {}}, {"oidc", {}}}},
                                                Requirement{{{"header", {}}, {"nope", {}}}}};
    EXPECT_EQ(security.challenges(requirements), (std::vector<std::string>{"Basic realm=\"mock\"", "Bearer realm=\"mock\""}));
    EXPECT_EQ(security.describe({Requirement{{{"cookie", {}}}}}), "cookie: Cookie: key=\u2026");
    // An undefined scheme has no hint, as there is no place to name for its credential.
    EXPECT_EQ(security.hint("nope"), std::nullopt);
}

} // namespace
