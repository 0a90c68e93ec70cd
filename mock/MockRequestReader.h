#pragma once
#include <mock/MockExchange.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

struct llhttp__internal_s;
struct llhttp_settings_s;

namespace TrevixMock {

// Reads HTTP/1.1 requests from a connection's bytes with llhttp, one at a time: it stops after
// each head (so the caller can answer "Expect: 100-continue") and after each complete request
// (so pipelined requests wait until the answer is written). Memory is bounded: a head over
// headLimit is a failure, and body bytes past bodyLimit are counted and dropped.
// Confined to one connection.
class MockRequestReader {
public:
    static constexpr std::int64_t bodyLimit = 33554432;   // 32 MiB
    static constexpr std::size_t headLimit = 64 * 1024;

    enum class Event {
        needMore,       // every byte given was used: read more
        head,           // a request head is complete (the body, if any, follows)
        request,        // a request is complete
        failed,         // the bytes are no HTTP/1.1 request, or the head is too large
    };
    struct Step {
        Event event;
        std::size_t consumed;   // bytes of the input used
    };

    MockRequestReader();
    ~MockRequestReader();
    MockRequestReader(const MockRequestReader&) = delete;
    MockRequestReader& operator=(const MockRequestReader&) = delete;

    // Parses from the start of `data` until the next event. After `head` or `request`, call again
    // with the unused bytes (an empty view is fine: a request without body completes without input).
    Step feed(std::string_view data);
    // The client closed its side: completes a request whose body runs to the end, if any.
    Step finish();

    // The request being read: method, target and headers after `head`, the body (within the
    // limit) after `request`.
    const MockRequest& request() const { return m_request; }
    MockRequest takeRequest() { return std::move(m_request); }
    std::int64_t bodySize() const { return m_bodySize; }
    int versionMajor() const { return m_major; }
    int versionMinor() const { return m_minor; }
    // Whether the request keeps the connection by the HTTP/1.1 rules (Connection header and version).
    bool keepsAlive() const;
    // "Expect: 100-continue" (any case, any member of the list).
    bool expectsContinue() const;
    // The first Content-Length as a decimal number, when it reads as one.
    std::optional<std::int64_t> declaredLength() const;

private:
    struct Callbacks;
    friend struct Callbacks;

    Step step(int error, const char* start, std::size_t length);
    int addHead(std::string& into, const char* at, std::size_t length);

    std::unique_ptr<llhttp__internal_s> m_parser;
    std::unique_ptr<llhttp_settings_s> m_settings;
    MockRequest m_request;
    std::int64_t m_bodySize = 0;
    int m_major = 1;
    int m_minor = 1;
    bool m_inValue = false;
    bool m_paused = false;
    bool m_upgraded = false;
    bool m_inHead = true;
    std::size_t m_headBytes = 0;    // every byte of the current head so far
    std::size_t m_headPieces = 0;   // the bytes of its method, target and header texts
    Event m_pausedAt = Event::needMore;
};

} // namespace TrevixMock
