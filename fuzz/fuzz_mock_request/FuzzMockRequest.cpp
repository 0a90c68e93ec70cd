// Bytes from a client through the mock's request reader (llhttp and our handlers), in pieces
// whose size the first byte picks, and every complete request through the responder and the
// call texts: no crash, memory bounded, and the reader's promises hold.
#include <mock/MockLog.h>
#include <mock/MockRequestReader.h>
#include <mock/MockResponder.h>
#include <mock/MockText.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace TrevixMock;

namespace {

// Feeds the input to a single MockRequestReader in small pieces, as a connection might deliver it,
// and keeps unconsumed bytes in a pending buffer for the next step. A complete request goes to
// answer(), which asks a shared responder for a response, wraps both in a MockCall and renders its
// texts. Broken promises surface through check(), which aborts, while a request the reader rejects
// simply ends the run.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

const MockResponder& responder()
{
    // Built once on first use, so later inputs skip parsing the document. It offers a GET with
    // path and query parameters and examples, and a POST with a cookie key, a required body member
    // and both "2XX" and "default" responses.
    static const MockResponder shared(Davazure::OpenAPIDocument::read(
        R"({"openapi":"3.1.0","info":{"title":"t","version":"1"},"servers":[{"url":"/api"}],
            "components":{"securitySchemes":{"key":{"type":"apiKey","in":"cookie","name":"k"}}},
            "paths":{"/pets/{id}":{"get":{"parameters":[{"name":"id","in":"path","required":true,"schema":{"type":"integer"}},
                                                         {"name":"q","in":"query","schema":{"type":"array","items":{"type":"string"}}}],
                                          "responses":{"200":{"description":"x","content":{"application/json":{"schema":{"type":"object","properties":{"id":{"type":"integer"}}},
                                                                                                            "examples":{"a":{"value":{"id":1}}}},
                                                                                       "text/plain":{"example":"t"}}}}},
                                   "post":{"security":[{"key":[]}],"requestBody":{"content":{"application/json":{"schema":{"type":"object","required":["n"]}}}},
                                           "responses":{"2XX":{"description":"x"},"default":{"description":"d"}}}}}})",
        std::nullopt));
    return shared;
}

void answer(const MockRequest& request)
{
    // A fresh generator with a fixed seed for each request keeps a finding reproducible, whatever
    // ran before it.
    Davazure::SeededRandom random(1);
    MockSettings settings;
    settings.checkRequests = true;
    auto response = responder().respond(request, settings, random);
    check(response.status >= 100 && response.status <= 999);
    MockListenerExchange exchange;
    exchange.request = request;
    exchange.requestBodySize = static_cast<std::int64_t>(request.body.size());
    exchange.status = response.status;
    exchange.headers = response.headers;
    exchange.body = response.body;
    exchange.outcome = response.outcome;
    MockCall call(exchange, 1);
    (void)MockText::requestText(call);
    (void)MockText::responseText(call);
    (void)MockText::summary(call.outcome);
    (void)MockText::explanation(call);
    (void)MockText::client(call.request);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Gives 1 to 64, never 0, so each append moves forward: a first byte of 63 gives 64, and 64
    // gives 1 again.
    const std::size_t piece = 1 + data[0] % 64;
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    MockRequestReader reader;
    std::string pending;
    std::size_t offset = 0;
    // The cap ends the run even if the reader kept reporting events without consuming anything.
    for (int steps = 0; steps < 100000; ++steps) {
        const auto step = reader.feed(pending);
        // Must come before the erase, which clamps its count to the string's length and would hide
        // a consumed count that is too large.
        check(step.consumed <= pending.size());
        pending.erase(0, step.consumed);
        if (step.event == MockRequestReader::Event::failed)
            return 0;
        if (step.event == MockRequestReader::Event::head) {
            check(reader.request().target.size() <= MockRequestReader::headLimit);
            (void)reader.keepsAlive();
            (void)reader.expectsContinue();
            (void)reader.declaredLength();
            // Goes back to the reader without adding input, so whatever is already pending, such
            // as a second request in the same piece, is handled first.
            continue;
        }
        if (step.event == MockRequestReader::Event::request) {
            check(reader.bodySize() >= 0);
            check(static_cast<std::int64_t>(reader.request().body.size()) <= MockRequestReader::bodyLimit);
            answer(reader.takeRequest());
            continue;
        }
        // The offset can pass the end, and substr throws for a start beyond it. With 10 bytes in
        // pieces of 4 it runs 0, 4, 8, 12; the third piece holds 2 bytes and 12 stops the loop.
        if (offset >= input.size())
            break;
        pending.append(input.substr(offset, piece));
        offset += piece;
    }
    return 0;
}
