#pragma once
#include <mock/MockExchange.h>

#include <atomic>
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
    // Takes the texts over instead of copying them.
    MockCall(MockListenerExchange&& exchange, std::int64_t id);
    static Bytes keptBody(const Bytes& body);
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
    // Empties calls and counts; ids go on from lastID.
    void clear();
};

// Calls handed over from the serving threads, without a lock: a push is one atomic exchange on
// a list the reader takes whole. The reader asks for a take when a push says so.
class MockCallInbox {
public:
    MockCallInbox() = default;
    MockCallInbox(const MockCallInbox&) = delete;
    MockCallInbox& operator=(const MockCallInbox&) = delete;
    ~MockCallInbox();

    // Any thread. True for the first push since the last take: the caller arranges a take.
    bool push(MockCall call);
    // Everything pushed so far, in id order; a push from here on says true again. One taker at
    // a time.
    std::vector<MockCall> take();
    // Calls the visitor with each call not yet taken, newest push first. The caller keeps
    // take() from running meanwhile.
    template<class Visitor>
    void visit(Visitor&& visitor) const
    {
        for (const Node* node = m_head.load(std::memory_order_acquire); node; node = node->next)
            visitor(node->call);
    }

private:
    struct Node {
        MockCall call;
        Node* next = nullptr;
    };
    std::atomic<Node*> m_head {nullptr};
    std::atomic<bool> m_takeAsked {false};
};

} // namespace TrevixMock
