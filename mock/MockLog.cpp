#include <mock/MockLog.h>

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
    calls.push_back(std::move(call));
    while (calls.size() > capacity)
        calls.pop_front();
}

void MockLog::clear()
{
    calls.clear();
    counts.clear();
}

} // namespace TrevixMock
