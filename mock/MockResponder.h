#pragma once
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/OpenAPIRouter.h>
#include <Davazure/OpenAPISampleOptions.h>
#include <Davazure/SampleRandom.h>
#include <mock/MockExchange.h>
#include <mock/MockPreferences.h>
#include <mock/MockSecurity.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TrevixMock {

// Turns one request into one answer from a read document, the mock's settings and a random
// source: preflight, routing, credentials, the optional request check, content negotiation and
// the choice of the answer with its body. A plain value, cheap to copy (the document, router and
// schemes are shared and never change); any number of threads may answer at once.
class MockResponder {
public:
    // The largest number of violations a request check reports.
    static constexpr std::int64_t violationLimit = 50;

    // `fileName` names the file in messages; without it, the last component of the document's
    // own file, or "the file".
    MockResponder(std::shared_ptr<const Davazure::OpenAPIDocument> document, std::optional<std::string> fileName = std::nullopt);
    MockResponder(Davazure::OpenAPIDocument document, std::optional<std::string> fileName = std::nullopt);

    const Davazure::OpenAPIDocument& document() const { return *m_state->document; }
    const std::shared_ptr<const Davazure::OpenAPIDocument>& sharedDocument() const { return m_state->document; }
    const std::string& fileName() const { return m_state->fileName; }
    const Davazure::OpenAPIRouter& router() const { return m_state->router; }
    const MockSecurity& security() const { return m_state->security; }

    // Never fails. `random` is used only for dynamic samples.
    MockResponse respond(const MockRequest& request, const MockSettings& settings, Davazure::SampleRandom& random) const;

    // The body of an answer; no body is empty data, no type, `none`, not dynamic.
    struct Built {
        Bytes data;
        std::optional<std::string> contentType;
        MockAnswer::Body used = MockAnswer::Body::none();
        bool dynamic = false;
    };

    // The answer for a matched route (credentials and the check passed), without `operation`.
    MockResponse answer(const Davazure::OpenAPIRouter::Route& route, const MockRequest& request, const SplitTarget& target,
                        const MockSettings& settings, std::vector<MockNote> notes, Davazure::SampleRandom& random) const;

    // The response answered when nothing is forced or asked for, with its status code: the lowest
    // 2xx, then "2XX", then "default" (both as 200), then the lowest integer status.
    static std::optional<std::pair<const Davazure::OpenAPIResponse*, int>> automaticChoice(const Davazure::OpenAPIOperation&);
    // The code sent for a forced answer's status text.
    static int statusCode(std::string_view status, const Davazure::OpenAPIOperation&);

    Built body(const Davazure::OpenAPIMediaType* mediaType, const std::optional<MockAnswer::Body>& wish,
               const Davazure::OpenAPISampleOptions& options, bool dynamic, std::vector<MockNote>& notes,
               Davazure::SampleRandom& random) const;
    static std::optional<Built> exampleBody(const Davazure::OpenAPIExample&, const Davazure::OpenAPIMediaType&);
    std::optional<Built> schemaBody(const Davazure::OpenAPIMediaType&, const Davazure::OpenAPISampleOptions& options, bool dynamic,
                                    Davazure::SampleRandom& random) const;
    std::vector<MockHeader> responseHeaders(const Davazure::OpenAPIResponse&, const Davazure::OpenAPISampleOptions& options,
                                            bool dynamic, Davazure::SampleRandom& random) const;

    // Every answer an operation offers, response by response (for the mock views).
    static std::vector<MockAnswer> answers(const Davazure::OpenAPIOperation&);
    static std::optional<MockAnswer> automaticAnswer(const Davazure::OpenAPIOperation&);

    // "GET /pets/{petId}": method, one space, path template.
    static std::string operationKey(const Davazure::OpenAPIOperation&);

private:
    struct State {
        State(std::shared_ptr<const Davazure::OpenAPIDocument> document, std::string fileName);
        std::shared_ptr<const Davazure::OpenAPIDocument> document;
        std::string fileName;
        Davazure::OpenAPIRouter router;
        MockSecurity security;
    };

    MockResponse unauthorized(const Davazure::OpenAPIOperation&, const std::string& label,
                              const std::vector<Davazure::OpenAPISecurityRequirement>& unmet,
                              const Davazure::OpenAPISampleOptions& options, Davazure::SampleRandom& random) const;
    std::optional<MockResponse> checked(const Davazure::OpenAPIRouter::Route& route, const MockRequest& request,
                                        const SplitTarget& target, const std::string& label) const;
    Built usualBody(const Davazure::OpenAPIMediaType& mediaType, const Davazure::OpenAPISampleOptions& options, bool dynamic,
                    std::vector<MockNote>& notes, Davazure::SampleRandom& random) const;
    Davazure::OpenAPIValue sample(const Davazure::OpenAPISchema& schema, const Davazure::OpenAPISampleOptions& options, bool dynamic,
                                  Davazure::SampleRandom& random) const;

    std::shared_ptr<const State> m_state;
};

} // namespace TrevixMock
