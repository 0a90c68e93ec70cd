#pragma once
// A layer under a Beast WebSocket stream that sends the frames of messages already waiting in
// one write instead of one each: while its owner says another write follows at once
// (holdNext), a write is copied aside and reported done straight away; the next write that is
// not held goes out together with everything set aside. Nothing waits for a later message
// that may never come: only the owner, who already has the next one in hand, holds a write.
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <boost/system/error_code.hpp>

#include <cstddef>
#include <utility>
#include <vector>

namespace TrevixKit {

template<class NextLayer>
class WebSocketWriteJoin {
public:
    using executor_type = typename NextLayer::executor_type;
    // Bytes set aside at most; a write that would pass it sends everything.
    static constexpr std::size_t heldLimit = 64 * 1024;

    template<class... Args>
    explicit WebSocketWriteJoin(Args&&... args) : m_next(std::forward<Args>(args)...)
    {
    }

    executor_type get_executor() noexcept { return m_next.get_executor(); }
    NextLayer& next_layer() noexcept { return m_next; }
    const NextLayer& next_layer() const noexcept { return m_next; }

    // The next write may be set aside: the caller starts another write right after it.
    void holdNext() { m_holdNext = true; }
    // Bytes of finished writes are set aside, not yet sent.
    bool holding() const { return !m_held.empty(); }

    template<class Buffers, class Token>
    auto async_read_some(const Buffers& buffers, Token&& token)
    {
        return m_next.async_read_some(buffers, std::forward<Token>(token));
    }

    template<class Buffers, class Token>
    auto async_write_some(const Buffers& buffers, Token&& token)
    {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](auto handler, const Buffers& source) {
                const auto size = boost::asio::buffer_size(source);
                const bool hold = std::exchange(m_holdNext, false) && m_held.size() + size <= heldLimit;
                if (!hold && m_held.empty()) {
                    m_next.async_write_some(source, std::move(handler));
                    return;
                }
                append(source);
                auto executor = boost::asio::get_associated_executor(handler, m_next.get_executor());
                if (hold) {
                    boost::asio::post(executor, [handler = std::move(handler), size]() mutable {
                        std::move(handler)(boost::system::error_code(), size);
                    });
                    return;
                }
                m_sending.swap(m_held);
                boost::asio::async_write(
                    m_next, boost::asio::buffer(m_sending),
                    boost::asio::bind_executor(executor, [this, size, handler = std::move(handler)](
                                                             boost::system::error_code error, std::size_t) mutable {
                        m_sending.clear();
                        std::move(handler)(error, error ? 0 : size);
                    }));
            },
            token, buffers);
    }

    // Blocking writes (Beast's own, when it fails the connection) send what is set aside first.
    template<class Buffers>
    std::size_t write_some(const Buffers& buffers, boost::system::error_code& error)
    {
        if (!m_held.empty()) {
            boost::asio::write(m_next, boost::asio::buffer(m_held), error);
            m_held.clear();
            if (error)
                return 0;
        }
        return m_next.write_some(buffers, error);
    }
    template<class Buffers>
    std::size_t read_some(const Buffers& buffers, boost::system::error_code& error)
    {
        return m_next.read_some(buffers, error);
    }

private:
    template<class Buffers>
    void append(const Buffers& buffers)
    {
        for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers); ++it) {
            const boost::asio::const_buffer buffer(*it);
            const auto* bytes = static_cast<const char*>(buffer.data());
            m_held.insert(m_held.end(), bytes, bytes + buffer.size());
        }
    }

    NextLayer m_next;
    bool m_holdNext = false;
    std::vector<char> m_held;      // finished writes not yet sent
    std::vector<char> m_sending;   // the joined write under way
};

// Closing the WebSocket closes the layer below.
template<class NextLayer>
void teardown(boost::beast::role_type role, WebSocketWriteJoin<NextLayer>& stream, boost::system::error_code& error)
{
    using boost::beast::websocket::teardown;
    teardown(role, stream.next_layer(), error);
}

template<class NextLayer, class Handler>
void async_teardown(boost::beast::role_type role, WebSocketWriteJoin<NextLayer>& stream, Handler&& handler)
{
    using boost::beast::websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

} // namespace TrevixKit
