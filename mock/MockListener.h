#pragma once
#include <mock/MockExchange.h>
#include <mock/MockLog.h>
#include <mock/MockRequestReader.h>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include <functional>
#include <memory>

namespace TrevixMock {

// The HTTP/1.1 server of one running mock, on 127.0.0.1 only. It reads every request whole,
// hands it to `respond`, reports the answer to `record` just before writing it, and writes it
// with its own framing headers. Keep-alive and pipelining: a connection's requests are answered
// one at a time, in order; connections are served side by side, each on its own strand, so a
// slow or delayed answer stalls nobody else.
class MockListener {
public:
    // The request as read (its body cut to MockCall::keptBodyLimit bytes; the full size is
    // requestBodySize) with the answer exactly as written.
    using Exchange = MockListenerExchange;
    static constexpr std::int64_t bodyLimit = MockRequestReader::bodyLimit;

    // Called on the connection's strand, a worker thread of the mocks (never an io thread: it may
    // take long), for different connections at the same time. Throwing
    // (or being cancelled while the listener stops) writes nothing and closes the connection.
    using Respond = std::function<boost::asio::awaitable<MockResponse>(MockRequest)>;
    // Called for every answer written, the listener's own 413 included, before it is written.
    using Record = std::function<void(Exchange)>;

    // Binds 127.0.0.1:port (0: the system chooses) and starts accepting. Throws MockServerError:
    // portInUse when the address is taken, cannotListen otherwise; nothing stays open then.
    // The io_context must keep running until stop() has returned.
    static std::shared_ptr<MockListener> start(boost::asio::io_context& context, std::int64_t port, Respond respond,
                                               Record record);

    // Stops, as stop() does.
    ~MockListener();
    MockListener(const MockListener&) = delete;
    MockListener& operator=(const MockListener&) = delete;

    int port() const { return m_port; }

    // Any thread but the context's: stops accepting, cancels every connection (an answer still
    // waiting fails, so its request gets nothing) and waits until all have ended. The port is
    // free when it returns. A second call does nothing.
    void stop();

    struct Shared;

private:
    MockListener() = default;
    std::shared_ptr<Shared> m_shared;
    int m_port = 0;
};

// The status line's phrase: HTTP's own for the codes it names, else reasonPhrase().
std::string statusLinePhrase(int status);

} // namespace TrevixMock
