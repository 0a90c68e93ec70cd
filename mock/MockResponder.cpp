/*
 * Turns a request into the mock's answer from the API document alone. respond() routes it, tests
 * credentials, optionally checks the request, and hands what is left to answer(), which picks a
 * response, a media type, a body and headers. Notes on wishes that couldn't be met are gathered in
 * one vector, passed by reference through body() and usualBody(), and end in the outcome. The
 * document, router and security rules sit in a shared constant state, and randomness comes from
 * the caller, so responding changes nothing in the responder. automaticChoice() serves both
 * answer() and automaticAnswer(), which keeps the announced default and the sent one together.
 */
#include <mock/MockResponder.h>

#include <Davazure/OpenAPIRequest.h>
#include <Davazure/RequestChecker.h>
#include <Davazure/SampleBuilder.h>
#include <mock/MockProblem.h>
#include <platform/NumberText.h>

#include <boost/algorithm/string/join.hpp>

#include <algorithm>

namespace TrevixMock {

using Davazure::OpenAPIDocument;
using Davazure::OpenAPIMediaType;
using Davazure::OpenAPIOperation;
using Davazure::OpenAPIResponse;
using Davazure::OpenAPIRouter;
using Davazure::OpenAPISampleOptions;
using Davazure::OpenAPIValue;
using Davazure::OrderedObject;
using Davazure::SampleRandom;

namespace {

OpenAPIValue stringArray(const std::vector<std::string>& texts)
{
    Davazure::OpenAPIArray array;
    for (const auto& text : texts)
        array.push_back(OpenAPIValue::string(text));
    return OpenAPIValue::array(std::move(array));
}

// The common form of the answers the mock writes itself. The operation key is not set here;
// respond() adds it when a route matched.
MockResponse problemAnswer(int status, const std::optional<std::string>& title, const std::optional<std::string>& detail,
                           const std::vector<std::pair<std::string, OpenAPIValue>>& members, MockOutcome outcome)
{
    MockResponse response;
    response.status = status;
    response.headers.push_back({"Content-Type", problemContentType});
    response.body = problemDocument(status, title, detail, members);
    response.outcome = std::move(outcome);
    return response;
}

// "2XX", "4xx": the range's first digit, 1 to 5.
std::optional<int> rangeDigit(std::string_view status)
{
    // The size is tested first, so the indexing that follows stays in range. "4Xx" gives 4, while
    // "404", "6XX" and "default" give nullopt.
    if (status.size() != 3 || (status[1] != 'X' && status[1] != 'x') || (status[2] != 'X' && status[2] != 'x'))
        return std::nullopt;
    if (status[0] < '1' || status[0] > '5')
        return std::nullopt;
    return status[0] - '0';
}

// Either letter case of the X counts: "2XX" and "2xx" both match the digit '2'.
bool isUpperRange(std::string_view status, char digit)
{
    return status.size() == 3 && status[0] == digit && rangeDigit(status).has_value();
}

MockNote note(MockNote::Value value)
{
    return MockNote{std::move(value)};
}

// These names go into the notes that tell the user what could have been asked for. The media
// type's single example has no name of its own and is listed as "example". External examples are
// listed too.
std::vector<std::string> availableExamples(const OpenAPIMediaType& mediaType)
{
    std::vector<std::string> available;
    if (mediaType.example)
        available.emplace_back("example");
    for (const auto& example : mediaType.examples)
        available.push_back(example.name);
    return available;
}

} // namespace

// The parameter document is moved from in the first initializer, so the router and the security
// rules must be built from this->document, the member.
MockResponder::State::State(std::shared_ptr<const OpenAPIDocument> document, std::string fileName)
    : document(std::move(document)), fileName(std::move(fileName)), router(*this->document), security(*this->document)
{
}

MockResponder::MockResponder(std::shared_ptr<const OpenAPIDocument> document, std::optional<std::string> fileName)
{
    // The name appears in messages such as "The request doesn't match the file". A given name
    // wins, then the file name of the document's first file, then this text. It must be worked out
    // before document is moved into the state below.
    std::string name = "the file";
    if (fileName)
        name = *fileName;
    else if (!document->files.empty() && document->files.front().url)
        name = document->files.front().url->filename().string();
    m_state = std::make_shared<const State>(std::move(document), std::move(name));
}

MockResponder::MockResponder(OpenAPIDocument document, std::optional<std::string> fileName)
    : MockResponder(std::make_shared<const OpenAPIDocument>(std::move(document)), std::move(fileName))
{
}

// Method and path as the file writes them, such as "GET /pets/{id}", without the base path that
// labels carry. settings.forced is looked up by this key, so entries must be stored under exactly
// this text.
std::string MockResponder::operationKey(const OpenAPIOperation& operation)
{
    return operation.method + " " + operation.path;
}

MockResponse MockResponder::respond(const MockRequest& request, const MockSettings& settings, SampleRandom& random) const
{
    // 1. Target and origin.
    const auto target = splitTarget(request.target);
    const auto origin = request.header("Origin");

    // 2. A CORS preflight is answered before anything else.
    if (request.method == "OPTIONS" && origin && request.header("Access-Control-Request-Method")) {
        // Returning here skips routing, credentials and the CORS step at the end, which would add
        // the allow headers a second time. An OPTIONS request without
        // Access-Control-Request-Method is no preflight and is routed like any other method.
        MockResponse response;
        response.status = 204;
        response.headers = preflightHeaders(request, *origin);
        response.outcome.value = MockOutcome::Preflight{};
        return response;
    }

    // 3. Routing; HEAD falls back to the GET operation.
    std::vector<MockNote> notes;
    // An operation the file declares for HEAD itself wins. When GET has no route either, the first
    // result stays, so the 405 or 404 still speaks of HEAD.
    auto result = router().match(request.method, target.path);
    if (request.method == "HEAD" && !std::holds_alternative<OpenAPIRouter::Route>(result)) {
        auto asGet = router().match("GET", target.path);
        if (std::holds_alternative<OpenAPIRouter::Route>(asGet)) {
            result = std::move(asGet);
            notes.push_back(note(MockNote::HeadAsGet{}));
        }
    }

    MockResponse response;
    if (const auto* wrong = std::get_if<OpenAPIRouter::MethodNotAllowed>(&result)) {
        // One joined text serves both the detail and the Allow header, which HTTP requires on a
        // 405.
        const auto allowed = boost::algorithm::join(wrong->allowed, ", ");
        response = problemAnswer(405, std::nullopt,
                                 request.method + " " + target.path + " isn't in the file; this path has " + allowed + ".", {},
                                 MockOutcome{MockOutcome::MethodNotAllowed{wrong->allowed}});
        response.headers.push_back({"Allow", allowed});
    } else if (std::holds_alternative<OpenAPIRouter::NotFound>(result)) {
        // Lists what the document does offer, each with its first server's base path, for example
        // "GET /v1/pets". An operation without servers is listed by its path alone.
        std::vector<std::string> operations;
        for (const auto& operation : document().operations)
            operations.push_back(operation.method + " " + (operation.servers.empty() ? "" : operation.servers.front().basePath) +
                                 operation.path);
        response = problemAnswer(404, "No operation for " + request.method + " " + target.path, std::nullopt,
                                 {{"operations", stringArray(operations)}}, MockOutcome{MockOutcome::NoOperation{}});
    } else {
        // The order decides which error wins: a request with neither credentials nor a valid body
        // gets the 401. The check is skipped when settings.checkRequests is off. The notes are
        // handed to answer() alone, so a 401, 415 or 422 from here carries none.
        const auto& route = std::get<OpenAPIRouter::Route>(result);
        const auto& operation = *route.operation;
        const auto label = operation.method + " " + route.basePath + operation.path;
        OpenAPISampleOptions options{OpenAPISampleOptions::Direction::response, route.pathParameters, 32, 10000};
        // 4. Credentials, 5. the request check, 6. the answer.
        if (auto unmet = security().unmetRequirements(operation, request, target.query))
            response = unauthorized(operation, label, *unmet, options, random);
        else if (auto invalid = settings.checkRequests ? checked(route, request, target, label) : std::nullopt)
            response = std::move(*invalid);
        else
            response = answer(route, request, target, settings, std::move(notes), random);
        // 7. Every answer of a matched operation carries its key.
        response.operation = operationKey(operation);
    }

    // 8. The 204 and 304 rule.
    if (response.status == 204 || response.status == 304) {
        // HTTP allows no body on these two, whichever branch chose the status. The other headers
        // stay.
        response.body.clear();
        std::erase_if(response.headers, [](const MockHeader& header) { return sameHeaderName(header.name, "Content-Type"); });
    }
    // 9. CORS headers after all others.
    if (origin) {
        // corsHeaders() has to see the final list, since it exposes names from it: a 405 exposes
        // Allow, a 401 WWW-Authenticate.
        auto cors = corsHeaders(*origin, response.headers);
        response.headers.insert(response.headers.end(), cors.begin(), cors.end());
    }
    return response;
}

// Prefers the 401 the file describes and falls back to a problem document. Both ways carry the
// challenges, and the flag in the outcome tells which was taken: true for the file's own response.
// Samples are built with dynamic off, whatever the settings say.
MockResponse MockResponder::unauthorized(const OpenAPIOperation& operation, const std::string& label,
                                         const std::vector<Davazure::OpenAPISecurityRequirement>& unmet,
                                         const OpenAPISampleOptions& options, SampleRandom& random) const
{
    const auto challenges = security().challenges(unmet);
    // An exact 401 is needed; a "4XX" or "default" response is not used here.
    auto fileResponse = std::find_if(operation.responses.begin(), operation.responses.end(),
                                     [](const OpenAPIResponse& response) { return response.statusCode() == 401; });
    if (fileResponse != operation.responses.end()) {
        // body() needs somewhere to put its notes, but the Unauthorized outcome holds none, so
        // they end here.
        std::vector<MockNote> dropped;
        auto built = body(preferredMediaType(fileResponse->content), std::nullopt, options, false, dropped, random);
        // A 401 without content, or with content that gives no bytes, would tell the client
        // nothing, so the problem document below is used.
        if (!built.data.empty()) {
            MockResponse response;
            response.status = 401;
            if (built.contentType)
                response.headers.push_back({"Content-Type", *built.contentType});
            auto own = responseHeaders(*fileResponse, options, false, random);
            response.headers.insert(response.headers.end(), own.begin(), own.end());
            for (const auto& challenge : challenges)
                response.headers.push_back({"WWW-Authenticate", challenge});
            response.body = std::move(built.data);
            response.outcome.value = MockOutcome::Unauthorized{label, true};
            return response;
        }
    }
    auto response = problemAnswer(401, std::nullopt, label + " needs " + security().describe(unmet) + ". Any value works in the mock.",
                                  {}, MockOutcome{MockOutcome::Unauthorized{label, false}});
    for (const auto& challenge : challenges)
        response.headers.push_back({"WWW-Authenticate", challenge});
    return response;
}

// Returns nullopt when the request passes, which lets respond() go on to answer(). Otherwise the
// result is a finished 415 or 422 listing the violations.
std::optional<MockResponse> MockResponder::checked(const OpenAPIRouter::Route& route, const MockRequest& request,
                                                   const SplitTarget& target, const std::string& label) const
{
    Davazure::OpenAPIRequest checkedRequest;
    checkedRequest.pathParameters = route.pathParameters;
    // Query items that steer the mock itself are left out, so the check judges just those meant
    // for the API.
    for (const auto& item : target.query)
        if (!MockPreferences::controlParameters().contains(item.name))
            checkedRequest.query.push_back({item.name, item.value});
    for (const auto& header : request.headers)
        checkedRequest.headers.push_back({header.name, header.value});
    checkedRequest.body = request.body;
    auto violations = Davazure::RequestChecker::check(checkedRequest, *route.operation, document(), violationLimit);
    if (violations.empty())
        return std::nullopt;
    // One media type violation among several is enough for 415; without one the status is 422.
    const bool mediaType = std::any_of(violations.begin(), violations.end(), [](const auto& violation) {
        return violation.kind.kind() == Davazure::OpenAPIViolation::Kind::Case::mediaType;
    });
    // Built before the return, where the violations themselves are moved into the outcome.
    Davazure::OpenAPIArray errors;
    for (const auto& violation : violations) {
        OrderedObject error;
        error.setValue(OpenAPIValue::string(violation.at), "at");
        error.setValue(OpenAPIValue::string(violation.message), "message");
        errors.push_back(OpenAPIValue::object(std::move(error)));
    }
    std::optional<std::string> detail;
    // A count that reaches violationLimit is taken as a list cut short, and the detail says so.
    if (static_cast<std::int64_t>(violations.size()) >= violationLimit)
        detail = "Only the first " + std::to_string(violationLimit) + " errors are listed.";
    return problemAnswer(mediaType ? 415 : 422, "The request doesn't match " + fileName(), detail,
                         {{"errors", OpenAPIValue::array(std::move(errors))}},
                         MockOutcome{MockOutcome::InvalidRequest{label, std::move(violations)}});
}

// Three sources are tried in order for the response: the forced entry, the code the request asks
// for, the automatic choice. The first to set chosen wins, and the later ones are skipped. Media
// type, body and headers then follow from that response.
MockResponse MockResponder::answer(const OpenAPIRouter::Route& route, const MockRequest& request, const SplitTarget& target,
                                   const MockSettings& settings, std::vector<MockNote> notes, SampleRandom& random) const
{
    const auto& operation = *route.operation;
    const auto label = operation.method + " " + route.basePath + operation.path;
    const OpenAPISampleOptions options{OpenAPISampleOptions::Direction::response, route.pathParameters, 32, 10000};

    // 1. The request's wishes; its dynamic flag wins over the setting.
    const MockPreferences wishes(request, target.query);
    const bool dynamic = wishes.dynamic.value_or(settings.dynamic);

    // Null means undecided. Once set, it points into the operation's own response list, so nothing
    // here owns or copies the response.
    const OpenAPIResponse* chosen = nullptr;
    int code = 200;
    auto choice = MockAnswered::Choice::automatic;
    std::optional<MockAnswer::Body> wish;
    // Used by the asked-for and automatic ways. A forced answer brings its own body instead, so
    // the request's example wish has no effect there.
    auto exampleWish = [&]() -> std::optional<MockAnswer::Body> {
        if (wishes.example)
            return MockAnswer::Body::example(*wishes.example);
        return std::nullopt;
    };

    // 2. A forced answer.
    if (auto forced = settings.forced.find(operationKey(operation)); forced != settings.forced.end()) {
        const auto& entry = forced->second;
        // Compared as text, so an entry for "2XX" finds a response written "2XX" and not one
        // written "200". If the file no longer has it, a note is left and the choice goes on as if
        // nothing were forced.
        auto found = std::find_if(operation.responses.begin(), operation.responses.end(),
                                  [&](const OpenAPIResponse& response) { return response.status == entry.status; });
        if (found != operation.responses.end()) {
            chosen = &*found;
            code = statusCode(entry.status, operation);
            choice = MockAnswered::Choice::forced;
            wish = entry.body;
        } else {
            notes.push_back(note(MockNote::ForcedAnswerGone{entry}));
        }
    }

    // 3. An asked-for code.
    if (!chosen && wishes.code) {
        // The closest response supplies the content: the exact code, then its range, then
        // "default". With "4XX" and "default" in the file, 404 gives 404 / 100 = 4 and takes
        // "4XX", with a note that 404 itself isn't there.
        const int asked = *wishes.code;
        const auto& responses = operation.responses;
        auto exact = std::find_if(responses.begin(), responses.end(), [&](const auto& response) { return response.statusCode() == asked; });
        auto range = std::find_if(responses.begin(), responses.end(), [&](const auto& response) {
            auto digit = rangeDigit(response.status);
            return digit && *digit == asked / 100;
        });
        auto fallback = std::find_if(responses.begin(), responses.end(), [](const auto& response) { return response.status == "default"; });
        if (exact != responses.end()) {
            chosen = &*exact;
        } else if (range != responses.end()) {
            chosen = &*range;
            notes.push_back(note(MockNote::StatusNotInFile{asked, range->status}));
        } else if (fallback != responses.end()) {
            chosen = &*fallback;
            notes.push_back(note(MockNote::StatusNotInFile{asked, std::string("default")}));
        } else {
            // With no response to borrow from, the asked code is still sent, with a problem
            // document that explains it.
            notes.push_back(note(MockNote::StatusNotInFile{asked, std::nullopt}));
            const auto number = std::to_string(asked);
            return problemAnswer(asked, std::nullopt,
                                 "The file has no " + number + " response for " + label + ": the mock sends " + number + " as asked.", {},
                                 MockOutcome{MockAnswered{label, MockAnswered::Choice::requested,
                                                          MockAnswer{number, MockAnswer::Body::none()}, false, std::move(notes)}});
        }
        // The client gets the number it asked for, even when the content comes from a range or
        // "default": 404 through "4XX" is sent as 404, not 400.
        code = asked;
        choice = MockAnswered::Choice::requested;
        wish = exampleWish();
    }

    // 4. The automatic choice.
    if (!chosen) {
        auto automatic = automaticChoice(operation);
        if (!automatic) {
            // The operation has nothing to send, so the answer is an empty 200 with this note.
            notes.push_back(note(MockNote::NoSuccessResponse{}));
            MockResponse response;
            response.status = 200;
            response.outcome.value = MockAnswered{label, MockAnswered::Choice::automatic,
                                                  MockAnswer{"200", MockAnswer::Body::none()}, false, std::move(notes)};
            return response;
        }
        chosen = automatic->first;
        code = automatic->second;
        // The note is left out just when the response has an exact 2xx code. "2XX" and "default"
        // are sent as 200 but have no code of their own, so they are noted, as is a lone 404.
        if (!(code >= 200 && code <= 299 && chosen->statusCode()))
            notes.push_back(note(MockNote::NoSuccessResponse{}));
        // Asking for an example counts as a request, even though the status was picked
        // automatically.
        choice = wishes.example ? MockAnswered::Choice::requested : MockAnswered::Choice::automatic;
        wish = exampleWish();
    }

    // 5. The media type; only an Accept header can rule every type out.
    const OpenAPIMediaType* mediaType = nullptr;
    // A response without content leaves mediaType null, which body() turns into an empty body.
    // Thus 406 arises just where the file has content and none of it is accepted.
    if (!chosen->content.empty()) {
        mediaType = chooseMediaType(chosen->content, MockAccept::read(request));
        if (!mediaType) {
            std::vector<std::string> available;
            for (const auto& entry : chosen->content)
                available.push_back(entry.type);
            return problemAnswer(406, std::nullopt,
                                 label + " answers with " + boost::algorithm::join(available, ", ") + "; the request accepts " +
                                     boost::algorithm::join(request.headerValues("Accept"), ", ") + ".",
                                 {{"available", stringArray(available)}},
                                 MockOutcome{MockOutcome::NotAcceptable{label, available}});
        }
    }

    // 6. The body, 7. the headers, 8. the answer.
    auto built = body(mediaType, wish, options, dynamic, notes, random);
    // Content-Type comes from the body that was built, not from the file's header definitions,
    // which responseHeaders() skips for that name. It therefore appears at most once.
    MockResponse response;
    response.status = code;
    if (built.contentType)
        response.headers.push_back({"Content-Type", *built.contentType});
    auto own = responseHeaders(*chosen, options, dynamic, random);
    response.headers.insert(response.headers.end(), own.begin(), own.end());
    response.body = std::move(built.data);
    // The status text is the file's, such as "4XX", while response.status holds the number sent.
    // The notes are moved here, after body() has added its own.
    response.outcome.value = MockAnswered{label, choice, MockAnswer{chosen->status, built.used}, built.dynamic, std::move(notes)};
    return response;
}

// Tries in turn the lowest exact 2xx, a "2XX" range sent as 200, "default" sent as 200, and the
// lowest exact code of any kind. Responses 404, 201, 200 give 200; 404 with "default" gives
// "default" as 200; 500 with 404 gives 404; a lone "4XX" gives nullopt.
std::optional<std::pair<const OpenAPIResponse*, int>> MockResponder::automaticChoice(const OpenAPIOperation& operation)
{
    const OpenAPIResponse* lowestSuccess = nullptr;
    const OpenAPIResponse* lowest = nullptr;
    std::int64_t lowestSuccessCode = 0;
    std::int64_t lowestCode = 0;
    for (const auto& response : operation.responses) {
        auto code = response.statusCode();
        if (!code)
            continue;
        // The strict comparison keeps the first response when two have the same code.
        if (*code >= 200 && *code <= 299 && (!lowestSuccess || *code < lowestSuccessCode)) {
            lowestSuccess = &response;
            lowestSuccessCode = *code;
        }
        if (!lowest || *code < lowestCode) {
            lowest = &response;
            lowestCode = *code;
        }
    }
    if (lowestSuccess)
        return std::pair{lowestSuccess, static_cast<int>(lowestSuccessCode)};
    for (const auto& response : operation.responses)
        if (isUpperRange(response.status, '2'))
            return std::pair{&response, 200};
    for (const auto& response : operation.responses)
        if (response.status == "default")
            return std::pair{&response, 200};
    // Codes outside what a status line can carry are not sent.
    if (lowest && lowestCode >= 100 && lowestCode <= 999)
        return std::pair{lowest, static_cast<int>(lowestCode)};
    return std::nullopt;
}

int MockResponder::statusCode(std::string_view status, const OpenAPIOperation& operation)
{
    // An exact code in the range of a status line is taken as it is. A range becomes its lowest
    // code, so "4XX" gives 400. What remains, "default" above all, is decided from the other
    // responses below.
    if (auto code = KelvorPlatform::NumberText::decimalInteger(status); code && *code >= 100 && *code <= 999)
        return static_cast<int>(*code);
    if (auto digit = rangeDigit(status))
        return *digit * 100;
    if (operation.responses.empty())
        return 200;
    // Beside a success response, "default" stands for the failures and becomes 500. Without one it
    // has to serve as the success, so it becomes 200, the same number automaticChoice() gives it.
    for (const auto& response : operation.responses) {
        auto code = response.statusCode();
        if ((code && *code >= 200 && *code <= 299) || isUpperRange(response.status, '2'))
            return 500;
    }
    return 200;
}

// Tries the wished body first and falls back to usualBody() when it can't be had, so a wish that
// fails never leaves the answer without a body the file could give. An empty Built, without data
// or content type, results from a null media type or a wish for no body.
MockResponder::Built MockResponder::body(const OpenAPIMediaType* mediaType, const std::optional<MockAnswer::Body>& wish,
                                         const OpenAPISampleOptions& options, bool dynamic, std::vector<MockNote>& notes,
                                         SampleRandom& random) const
{
    if (!mediaType)
        return {};
    if (wish) {
        switch (wish->kind()) {
        case MockAnswer::Body::Kind::none:
            return {};
        case MockAnswer::Body::Kind::schema:
            // A type that can't be sampled from its schema falls through to the usual body without
            // a note.
            if (auto built = schemaBody(*mediaType, options, dynamic, random))
                return std::move(*built);
            break;
        case MockAnswer::Body::Kind::example:
            // A wish without a name means the media type's single example. The same note covers
            // one that is absent and one that can't be encoded.
            if (!wish->exampleName()) {
                if (mediaType->example) {
                    if (auto encoded = encodeBody(*mediaType->example, mediaType->type))
                        return Built{std::move(encoded->data), std::move(encoded->contentType), MockAnswer::Body::example(), false};
                }
                notes.push_back(note(MockNote::ExampleNotInFile{"example", availableExamples(*mediaType)}));
                break;
            }
            const auto& name = *wish->exampleName();
            auto found = std::find_if(mediaType->examples.begin(), mediaType->examples.end(),
                                      [&](const auto& example) { return example.name == name; });
            // An unknown name is noted together with the names that exist, and the usual body is
            // sent.
            if (found == mediaType->examples.end()) {
                notes.push_back(note(MockNote::ExampleNotInFile{name, availableExamples(*mediaType)}));
                break;
            }
            if (auto built = exampleBody(*found, *mediaType))
                return std::move(*built);
            // The example exists but its content lies outside the document, and the mock doesn't
            // fetch it.
            if (found->externalValue)
                notes.push_back(note(MockNote::ExternalExampleSkipped{name}));
            break;
        }
    }
    return usualBody(*mediaType, options, dynamic, notes, random);
}

// The order is the single example, the named examples as the file lists them, then a sample of the
// schema. answers() lists bodies in the same order, which is why its first entry for a status
// describes this default.
MockResponder::Built MockResponder::usualBody(const OpenAPIMediaType& mediaType, const OpenAPISampleOptions& options, bool dynamic,
                                              std::vector<MockNote>& notes, SampleRandom& random) const
{
    if (mediaType.example) {
        if (auto encoded = encodeBody(*mediaType.example, mediaType.type))
            return Built{std::move(encoded->data), std::move(encoded->contentType), MockAnswer::Body::example(), false};
    }
    // The first usable example ends the search. With an external example first and an inline one
    // second, the first leaves a note and the second is sent.
    for (const auto& example : mediaType.examples) {
        if (auto built = exampleBody(example, mediaType))
            return std::move(*built);
        if (example.externalValue)
            notes.push_back(note(MockNote::ExternalExampleSkipped{example.name}));
    }
    if (auto built = schemaBody(mediaType, options, dynamic, random))
        return std::move(*built);
    return {};
}

std::optional<MockResponder::Built> MockResponder::exampleBody(const Davazure::OpenAPIExample& example, const OpenAPIMediaType& mediaType)
{
    // Text already serialized in the file goes out byte for byte and wins over value, which would
    // have to be encoded.
    if (example.serializedValue) {
        std::optional<std::string> type;
        if (mediaType.type.find('*') == std::string::npos)
            type = mediaType.type;
        return Built{bytesOf(*example.serializedValue), std::move(type), MockAnswer::Body::example(example.name), false};
    }
    if (example.value) {
        if (auto encoded = encodeBody(*example.value, mediaType.type))
            return Built{std::move(encoded->data), std::move(encoded->contentType), MockAnswer::Body::example(example.name), false};
    }
    return std::nullopt;
}

OpenAPIValue MockResponder::sample(const Davazure::OpenAPISchema& schema, const OpenAPISampleOptions& options, bool dynamic,
                                   SampleRandom& random) const
{
    // The caller's generator is touched just when dynamic is on; otherwise its state stays as it
    // was.
    if (dynamic)
        return Davazure::SampleBuilder::sample(schema, document(), options, random);
    return Davazure::SampleBuilder::sample(schema, document(), options);
}

std::optional<MockResponder::Built> MockResponder::schemaBody(const OpenAPIMediaType& mediaType, const OpenAPISampleOptions& options,
                                                              bool dynamic, SampleRandom& random) const
{
    // Samples are made for JSON and text types; an image/png schema gives nullopt. answers()
    // repeats this condition, and the two must change together, or it would offer schema bodies
    // that can't be built.
    if (!mediaType.schema || !(isJSONMediaType(mediaType.type) || mediaTypeEssence(mediaType.type).starts_with("text/")))
        return std::nullopt;
    auto encoded = encodeBody(sample(*mediaType.schema, options, dynamic, random), mediaType.type);
    if (!encoded)
        return std::nullopt;
    // The flag travels with the body into the outcome. Bodies from examples report false, even
    // when dynamic was asked for.
    return Built{std::move(encoded->data), std::move(encoded->contentType), MockAnswer::Body::schema(), dynamic};
}

std::vector<MockHeader> MockResponder::responseHeaders(const OpenAPIResponse& response, const OpenAPISampleOptions& options,
                                                       bool dynamic, SampleRandom& random) const
{
    std::vector<MockHeader> headers;
    for (const auto& definition : response.headers) {
        // The type is set from the chosen body, so a definition in the file must not add a second
        // one.
        if (sameHeaderName(definition.name, "Content-Type"))
            continue;
        // The file's example wins over a schema sample. A header with neither, or whose value has
        // no header text, is left out.
        std::optional<OpenAPIValue> value = definition.example;
        if (!value && definition.schema)
            value = sample(*definition.schema, options, dynamic, random);
        if (!value)
            continue;
        if (auto text = headerText(*value))
            headers.push_back({definition.name, std::move(*text)});
    }
    return headers;
}

// Lists the answers that can be picked for an operation, in the file's order and for the preferred
// media type of each response. A 200 with a single example, two named ones and a JSON schema gives
// four entries; a 204 without content gives one.
std::vector<MockAnswer> MockResponder::answers(const OpenAPIOperation& operation)
{
    std::vector<MockAnswer> answers;
    for (const auto& response : operation.responses) {
        const auto before = answers.size();
        if (const auto* mediaType = preferredMediaType(response.content)) {
            if (mediaType->example)
                answers.push_back({response.status, MockAnswer::Body::example()});
            // External examples are left out, since exampleBody() can't build them.
            for (const auto& example : mediaType->examples)
                if (example.value || example.serializedValue)
                    answers.push_back({response.status, MockAnswer::Body::example(example.name)});
            if (mediaType->schema && (isJSONMediaType(mediaType->type) || mediaTypeEssence(mediaType->type).starts_with("text/")))
                answers.push_back({response.status, MockAnswer::Body::schema()});
        }
        // Nothing was added for this response, so it gets an entry without a body. Each response
        // thus appears at least once and can be forced.
        if (answers.size() == before)
            answers.push_back({response.status, MockAnswer::Body::none()});
    }
    return answers;
}

std::optional<MockAnswer> MockResponder::automaticAnswer(const OpenAPIOperation& operation)
{
    auto automatic = automaticChoice(operation);
    if (!automatic)
        return std::nullopt;
    // Takes the first entry with the chosen status text, the one that matches the order of
    // usualBody(). It is returned by value, because the list lives just as long as the loop.
    for (auto& answer : answers(operation))
        if (answer.status == automatic->first->status)
            return answer;
    return std::nullopt;
}

} // namespace TrevixMock
