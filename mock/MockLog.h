#pragma once
#include <mock/MockExchange.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TrevixMock {

// One request with its answer exactly as the listener wrote it (MockListener::Exchange).
struct MockListenerExchange {
    MockRequest request;
    std::int64_t requestBodySize = 0;   // every body byte sent, also past the limit
    std::chrono::system_clock::time_point date;
    std::chrono::steady_clock::duration duration{};
    int status = 0;
    std::vector<MockHeader> headers;   // as written, Content-Length and Connection included
    Bytes body;                        // as written: empty for HEAD and statuses without body
    MockOutcome outcome;
    std::optional<std::string> operation;
};

// One logged call: bodies kept up to 65,536 bytes, their full sizes beside them.
struct MockCall {
    static constexpr std::size_t keptBodyLimit = 65536;

    std::int64_t id = 0;
    std::chrono::system_clock::time_point date;
    std::chrono::steady_clock::duration duration{};
    MockRequest request;
    std::int64_t requestBodySize = 0;
    int status = 0;
    std::vector<MockHeader> responseHeaders;
    Bytes responseBody;
    std::int64_t responseBodySize = 0;
    MockOutcome outcome;
    std::optional<std::string> operation;

    MockCall() = default;
    MockCall(const MockListenerExchange& exchange, std::int64_t id);
    static Bytes keptBody(const Bytes& body);
};

// The newest calls of one mock and, per operation key, how many calls it answered since the log
// was made or cleared. A plain value; its owner guards it.
struct MockLog {
    std::size_t capacity = 500;
    std::deque<MockCall> calls;                   // oldest first
    std::map<std::string, std::int64_t> counts;   // never lowered when calls drop out
    std::int64_t lastID = 0;

    void append(MockCall call);
    // Empties calls and counts; ids go on from lastID.
    void clear();
};

} // namespace TrevixMock
