/*
 * Sends bytes over a blocking socket exactly as given and parses the replies by hand. fill() does
 * all the reading and appends what arrives to m_buffer; readResponse() cuts one response off the
 * front and leaves the rest, so pipelined replies come out in order. Once m_closed is set, fill()
 * reads no more. closedByPeer() drops buffered bytes as more arrive, so it belongs after the last
 * response a test wants.
 */
#include "RawHTTPConnection.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>

#include <poll.h>

#include <algorithm>
#include <cctype>

namespace KtTest {

namespace asio = boost::asio;

std::optional<std::string> RawHTTPConnection::Response::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        // The size check comes first because std::equal takes no end for the second range and
        // would read past a shorter name.
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return value;
    }
    return std::nullopt;
}

RawHTTPConnection::RawHTTPConnection(unsigned short port, const std::string& address) : m_socket(m_context)
{
    m_socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address(address), port));
    // Otherwise Nagle's algorithm could hold back a small write and merge pieces that a test sends
    // separately.
    m_socket.set_option(asio::ip::tcp::no_delay(true));
}

void RawHTTPConnection::send(std::string_view bytes)
{
    asio::write(m_socket, asio::buffer(bytes.data(), bytes.size()));
}

bool RawHTTPConnection::fill(std::chrono::steady_clock::time_point deadline)
{
    if (m_closed)
        return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // Less than a millisecond rounds down to 0 and counts as expired. A negative timeout must not
    // reach poll(), which would wait without limit.
    if (left <= 0)
        return false;
    pollfd waiting{m_socket.native_handle(), POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(left)) <= 0)
        return false;
    char chunk[65536];
    boost::system::error_code error;
    const auto count = m_socket.read_some(asio::buffer(chunk), error);
    // The end of the stream arrives as an error too, so an orderly close and a reset both set
    // m_closed.
    if (error) {
        m_closed = true;
        return false;
    }
    m_buffer.append(chunk, count);
    return true;
}

std::optional<RawHTTPConnection::Response> RawHTTPConnection::readResponse(bool toHead, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::size_t headEnd;
    while ((headEnd = m_buffer.find("\r\n\r\n")) == std::string::npos)
        if (!fill(deadline))
            return std::nullopt;
    Response response;
    const std::string head = m_buffer.substr(0, headEnd);
    // The 4 covers the blank line's "\r\n\r\n". With "HTTP/1.1 200 OK\r\nA: b\r\n\r\nxy", headEnd
    // is 21, 25 bytes go and "xy" stays as body.
    m_buffer.erase(0, headEnd + 4);
    std::size_t lineEnd = head.find("\r\n");
    response.statusLine = head.substr(0, lineEnd);
    const auto space = response.statusLine.find(' ');
    // In "HTTP/1.1 404 Not Found" the space is at 8, and atoi() reads from 9 up to the next space,
    // giving 404. Without a space the status stays 0, which returns below with no body.
    if (space != std::string::npos)
        response.status = std::atoi(response.statusLine.c_str() + space + 1);
    while (lineEnd != std::string::npos) {
        const auto start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const auto line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        auto value = line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        response.headers.emplace_back(line.substr(0, colon), value);
    }
    if (toHead || response.status < 200 || response.status == 204 || response.status == 304)
        return response;
    if (auto length = response.header("Content-Length")) {
        const auto size = std::stoull(*length);
        // Part or all of the body may have come with the head, so the buffer is checked before
        // reading. Bytes past size belong to the next response.
        while (m_buffer.size() < size)
            if (!fill(deadline))
                return std::nullopt;
        response.body = m_buffer.substr(0, size);
        m_buffer.erase(0, size);
        return response;
    }
    while (fill(deadline)) {
    }
    response.body = std::move(m_buffer);
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    m_buffer.clear();
    return response;
}

bool RawHTTPConnection::closedByPeer(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (fill(deadline))
        m_buffer.clear();
    // The loop ends on a close or at the deadline; m_closed tells which.
    return m_closed;
}

} // namespace KtTest
