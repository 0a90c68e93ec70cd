#pragma once
// A layer under a Beast WebSocket client stream that reads the server's bytes as they pass,
// only to remember the code of the first close frame. Beast refuses a close frame whose
// reason is not UTF-8 and then reports neither its code nor its reason; the connection
// still closed with that code, and the user should see it.
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <boost/system/error_code.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace TrevixKit {

// The byte reader: first the HTTP response head, then server frames (unmasked, no extension
// in use). Payloads are skipped, except a close frame's first two bytes.
class WebSocketCloseScanner {
public:
    void feed(const std::uint8_t* data, std::size_t size);
    // The code of the first close frame that carried one.
    std::optional<int> closeCode() const { return m_closeCode; }

private:
    void endOfFrame();

    bool m_inHead = true;
    int m_headMatched = 0;           // bytes of "\r\n\r\n" matched so far
    std::uint8_t m_header[14] {};
    std::size_t m_headerSize = 0;
    std::size_t m_headerNeeded = 2;
    std::uint64_t m_remaining = 0;   // payload bytes of the current frame still to come
    bool m_inClose = false;
    std::string m_closeStart;        // the first two payload bytes of a close frame
    bool m_closeSeen = false;
    std::optional<int> m_closeCode;
};

template<class NextLayer>
class WebSocketCloseWatch {
public:
    using executor_type = typename NextLayer::executor_type;

    template<class... Args>
    explicit WebSocketCloseWatch(Args&&... args) : m_next(std::forward<Args>(args)...)
    {
    }

    executor_type get_executor() noexcept { return m_next.get_executor(); }
    NextLayer& next_layer() noexcept { return m_next; }
    const NextLayer& next_layer() const noexcept { return m_next; }
    std::optional<int> closeCode() const { return m_scanner.closeCode(); }

    template<class Buffers, class Token>
    auto async_read_some(const Buffers& buffers, Token&& token)
    {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](auto handler, const Buffers& target) {
                auto executor = boost::asio::get_associated_executor(handler, m_next.get_executor());
                m_next.async_read_some(
                    target, boost::asio::bind_executor(executor, [this, target, handler = std::move(handler)](
                                                                     boost::system::error_code error, std::size_t count) mutable {
                        scan(target, count);
                        std::move(handler)(error, count);
                    }));
            },
            token, buffers);
    }

    template<class Buffers, class Token>
    auto async_write_some(const Buffers& buffers, Token&& token)
    {
        return m_next.async_write_some(buffers, std::forward<Token>(token));
    }

    template<class Buffers>
    std::size_t read_some(const Buffers& buffers, boost::system::error_code& error)
    {
        const auto count = m_next.read_some(buffers, error);
        scan(buffers, count);
        return count;
    }
    template<class Buffers>
    std::size_t read_some(const Buffers& buffers)
    {
        const auto count = m_next.read_some(buffers);
        scan(buffers, count);
        return count;
    }
    template<class Buffers>
    std::size_t write_some(const Buffers& buffers, boost::system::error_code& error)
    {
        return m_next.write_some(buffers, error);
    }
    template<class Buffers>
    std::size_t write_some(const Buffers& buffers)
    {
        return m_next.write_some(buffers);
    }

private:
    template<class Buffers>
    void scan(const Buffers& buffers, std::size_t count)
    {
        for (auto it = boost::asio::buffer_sequence_begin(buffers); count > 0 && it != boost::asio::buffer_sequence_end(buffers); ++it) {
            const boost::asio::mutable_buffer buffer(*it);
            const auto size = std::min(count, buffer.size());
            m_scanner.feed(static_cast<const std::uint8_t*>(buffer.data()), size);
            count -= size;
        }
    }

    NextLayer m_next;
    WebSocketCloseScanner m_scanner;
};

// Closing the WebSocket closes the layer below.
template<class NextLayer>
void teardown(boost::beast::role_type role, WebSocketCloseWatch<NextLayer>& stream, boost::system::error_code& error)
{
    using boost::beast::websocket::teardown;
    teardown(role, stream.next_layer(), error);
}

template<class NextLayer, class Handler>
void async_teardown(boost::beast::role_type role, WebSocketCloseWatch<NextLayer>& stream, Handler&& handler)
{
    using boost::beast::websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

} // namespace TrevixKit
