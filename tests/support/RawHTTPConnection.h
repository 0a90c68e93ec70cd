#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KtTest {

// A bare HTTP/1.1 client over one Asio TCP connection, for tests that need what ordinary clients
// won't do: pipelined requests, malformed lines, heads sent a byte at a time, or never reading.
// Blocking, with time limits; one thread.
class RawHTTPConnection {
public:
    struct Response {
        int status = 0;
        std::string statusLine;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::optional<std::string> header(std::string_view name) const;   // the first, any case
    };

    // Connects to address:port; throws boost::system::system_error when refused.
    explicit RawHTTPConnection(unsigned short port, const std::string& address = "127.0.0.1");

    void send(std::string_view bytes);
    // One response: the head, then Content-Length body bytes (none for HEAD, 1xx, 204 and 304;
    // to the end of the stream without a length). None when the time runs out or the peer closes first.
    std::optional<Response> readResponse(bool toHead = false, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Whether the peer closes the connection within the limit (what it still sends is dropped).
    bool closedByPeer(std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    // Reads more bytes into m_buffer; false at the end of the stream or the deadline.
    bool fill(std::chrono::steady_clock::time_point deadline);

    boost::asio::io_context m_context;
    boost::asio::ip::tcp::socket m_socket;
    std::string m_buffer;
    bool m_closed = false;
};

} // namespace KtTest
