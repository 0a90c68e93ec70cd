#include <mock/MockLog.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace TrevixMock {

MockCall::MockCall(const MockListenerExchange& exchange, std::int64_t id)
    : id(id)
    , date(exchange.date)
    , duration(exchange.duration)
    , request{exchange.request.method, exchange.request.target, exchange.request.headers, keptBody(exchange.request.body)}
    , requestBodySize(exchange.requestBodySize)
    , status(exchange.status)
    , responseHeaders(exchange.headers)
    , responseBody(keptBody(exchange.body))
    , responseBodySize(static_cast<std::int64_t>(exchange.body.size()))
    , outcome(exchange.outcome)
    , operation(exchange.operation)
{
}

MockCall::MockCall(MockListenerExchange&& exchange, std::int64_t id)
    : id(id)
    , date(exchange.date)
    , duration(exchange.duration)
    , request(std::move(exchange.request))
    , requestBodySize(exchange.requestBodySize)
    , status(exchange.status)
    , responseHeaders(std::move(exchange.headers))
    , responseBodySize(static_cast<std::int64_t>(exchange.body.size()))
    , outcome(std::move(exchange.outcome))
    , operation(std::move(exchange.operation))
{
    if (request.body.size() > keptBodyLimit)
        request.body.resize(keptBodyLimit);
    if (exchange.body.size() > keptBodyLimit)
        exchange.body.resize(keptBodyLimit);
    responseBody = std::move(exchange.body);
}

Bytes MockCall::keptBody(const Bytes& body)
{
    if (body.size() <= keptBodyLimit)
        return body;
    return Bytes(body.begin(), body.begin() + keptBodyLimit);
}

void MockLog::append(MockCall call)
{
    if (call.operation)
        ++counts[*call.operation];
    lastID = std::max(lastID, call.id);
    // From the end: a new call nearly always belongs last.
    auto place = calls.end();
    while (place != calls.begin() && std::prev(place)->id > call.id)
        --place;
    calls.insert(place, std::move(call));
    while (calls.size() > capacity)
        calls.pop_front();
}

void MockLog::append(const std::vector<MockCall>& batch)
{
    const auto kept = batch.size() > capacity ? batch.end() - static_cast<std::ptrdiff_t>(capacity) : batch.begin();
    for (auto call = batch.begin(); call != batch.end(); ++call) {
        if (call >= kept) {
            append(*call);
            continue;
        }
        if (call->operation)
            ++counts[*call->operation];
        lastID = std::max(lastID, call->id);
    }
}

MockCallInbox::~MockCallInbox()
{
    for (Node* node = m_head.load(); node;)
        delete std::exchange(node, node->next);
}

bool MockCallInbox::push(MockCall call)
{
    auto* node = new Node {std::move(call), m_head.load(std::memory_order_relaxed)};
    // Acquire on success: a take that emptied the list is seen with its cleared flag.
    while (!m_head.compare_exchange_weak(node->next, node, std::memory_order_acq_rel, std::memory_order_relaxed)) {
    }
    // Read first: while a take is asked for, pushes leave the shared flag alone.
    if (m_takeAsked.load(std::memory_order_relaxed))
        return false;
    return !m_takeAsked.exchange(true, std::memory_order_acq_rel);
}

std::vector<MockCall> MockCallInbox::take()
{
    // The flag first: a call pushed from here on asks for a take of its own.
    m_takeAsked.store(false, std::memory_order_seq_cst);
    Node* node = m_head.exchange(nullptr, std::memory_order_acq_rel);
    std::vector<MockCall> calls;
    for (; node; delete std::exchange(node, node->next))
        calls.push_back(std::move(node->call));
    // Newest push first; ids are drawn before the push, so two threads may cross. Ids are unique.
    std::reverse(calls.begin(), calls.end());
    std::sort(calls.begin(), calls.end(), [](const MockCall& a, const MockCall& b) { return a.id < b.id; });
    return calls;
}

void MockLog::clear()
{
    calls.clear();
    counts.clear();
}

} // namespace TrevixMock
