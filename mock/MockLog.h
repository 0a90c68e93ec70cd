#pragma once
#include <mock/MockExchange.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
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
    // Takes the texts over instead of copying them.
    MockCall(MockListenerExchange&& exchange, std::int64_t id);
    static Bytes keptBody(const Bytes& body);
};

// Calls handed over at once with how many calls they stand for, per operation key: more than
// the calls when older ones were dropped on the way.
struct MockCallBatch {
    std::vector<MockCall> calls;                  // in id order
    std::map<std::string, std::int64_t> counts;   // every call of the batch, also those dropped
};

// The newest calls of one mock and, per operation key, how many calls it answered since the log
// was made or cleared. A plain value; its owner guards it.
struct MockLog {
    std::size_t capacity = 500;
    std::deque<MockCall> calls;                   // oldest first
    std::map<std::string, std::int64_t> counts;   // never lowered when calls drop out
    std::int64_t lastID = 0;

    // A call that came late (its id below the newest) goes in its place.
    void append(MockCall call);
    // Counts every call of the batch; copies only those that stay in the log.
    void append(const std::vector<MockCall>& batch);
    // Adds the batch's counts; copies only those of its calls that stay in the log.
    void append(const MockCallBatch& batch);
    // Empties calls and counts; ids go on from lastID.
    void clear();

private:
    void insert(MockCall call);
};

// Calls handed over from the serving threads. It keeps what a log keeps, no more: the newest
// `capacity` calls and the count of every one, so a burst between two takes costs no memory
// beyond one log's. A push holds a short lock and frees a dropped call after it.
class MockCallInbox {
public:
    explicit MockCallInbox(std::size_t capacity = MockLog{}.capacity)
        : m_capacity(capacity)
    {
    }
    MockCallInbox(const MockCallInbox&) = delete;
    MockCallInbox& operator=(const MockCallInbox&) = delete;

    // Any thread. True for the first push since the last take: the caller arranges a take.
    bool push(MockCall call);
    // Everything pushed since the last take: the newest calls, in id order, and the counts of
    // all. A push from here on says true again.
    MockCallBatch take();
    // What take() would return, copied; the inbox keeps it.
    MockCallBatch peek() const;

private:
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::deque<MockCall> m_calls;   // in push order
    std::map<std::string, std::int64_t> m_counts;
    bool m_takeAsked = false;
};

} // namespace TrevixMock
