/*
 * Turns finished exchanges into logged calls and carries them from the serving threads to the log.
 * Threads push into the inbox under its mutex; the push that returns true asks its caller to
 * arrange a take(), whose batch MockLog::append() accepts. Counts are kept apart from the calls on
 * both sides, so trimming to capacity loses calls but no count. MockLog itself takes no lock.
 */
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

// The response size is read in the initializer list, before the body below cuts and moves
// exchange.body. requestBodySize comes from the exchange, since the request body may already be
// shorter than what was sent.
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
    insert(std::move(call));
}

void MockLog::insert(MockCall call)
{
    // A maximum, not an assignment: a late call must not set the id back.
    lastID = std::max(lastID, call.id);
    // From the end: a new call nearly always belongs last.
    auto place = calls.end();
    // Strictly greater, so a call goes after one with an equal id. With ids 5, 7 and 9, a late 8
    // lands before the 9.
    while (place != calls.begin() && std::prev(place)->id > call.id)
        --place;
    calls.insert(place, std::move(call));
    // A late call older than all those in a full log is inserted at the front and dropped here at
    // once.
    while (calls.size() > capacity)
        calls.pop_front();
}

void MockLog::append(const std::vector<MockCall>& batch)
{
    // With 600 calls and a capacity of 500, kept is begin + 100: the first 100 are counted and
    // raise lastID but are not copied.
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

void MockLog::append(const MockCallBatch& batch)
{
    for (const auto& [operation, count] : batch.counts)
        counts[operation] += count;
    const auto kept = batch.calls.size() > capacity ? batch.calls.end() - static_cast<std::ptrdiff_t>(capacity) : batch.calls.begin();
    for (auto call = batch.calls.begin(); call != batch.calls.end(); ++call) {
        // insert() and not append(): the batch's counts already include these calls, and append()
        // would count them twice.
        if (call >= kept)
            insert(*call);
        else
            lastID = std::max(lastID, call->id);
    }
}

bool MockCallInbox::push(MockCall call)
{
    std::optional<MockCall> dropped;   // freed after the lock
    std::lock_guard lock(m_mutex);
    if (call.operation)
        ++m_counts[*call.operation];
    m_calls.push_back(std::move(call));
    if (m_calls.size() > m_capacity) {
        dropped.emplace(std::move(m_calls.front()));
        m_calls.pop_front();
    }
    return !std::exchange(m_takeAsked, true);
}

namespace {

void sortByID(std::vector<MockCall>& calls)
{
    // Ids are drawn before the push, so two threads may cross.
    std::sort(calls.begin(), calls.end(), [](const MockCall& a, const MockCall& b) { return a.id < b.id; });
}

} // namespace

MockCallBatch MockCallInbox::take()
{
    MockCallBatch batch;
    std::deque<MockCall> calls;
    {
        // Flag, calls and counts change under one lock: a push lands either wholly in this batch
        // or after it, and then asks for a new take.
        std::lock_guard lock(m_mutex);
        m_takeAsked = false;
        calls.swap(m_calls);
        batch.counts.swap(m_counts);
    }
    batch.calls.assign(std::make_move_iterator(calls.begin()), std::make_move_iterator(calls.end()));
    sortByID(batch.calls);
    return batch;
}

MockCallBatch MockCallInbox::peek() const
{
    MockCallBatch batch;
    {
        std::lock_guard lock(m_mutex);
        batch.calls.assign(m_calls.begin(), m_calls.end());
        batch.counts = m_counts;
    }
    sortByID(batch.calls);
    return batch;
}

void MockLog::clear()
{
    calls.clear();
    counts.clear();
}

} // namespace TrevixMock
