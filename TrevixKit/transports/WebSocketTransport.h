#pragma once
#include <TrevixKit/connections/ConnectionTransport.h>
#include <TrevixKit/execution/HTTPHeader.h>

#include <boost/system/error_code.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace KelvorPlatform {
class IoRuntime;
}

namespace TrevixKit {

class HTTPClient;

// The client side of one WebSocket connection attempt (ws:// or wss://), on Beast over the
// shared io runtime. Everything it holds lives on its own strand: the handshake, the receive
// loop, the ping loop and one write queue (Beast allows one write at a time). The handshake
// carries the client's cookies and stores the ones it receives; a refused handshake is
// explained by one plain HTTP request to the same address on the first attempt.
// Reads of the resolved connection: url, headers, settings (handshakeTimeout, verifyTLS),
// options (WebSocketSettings) and attempt.
class WebSocketTransport final : public ConnectionTransport {
public:
    // The client sends the refusal probe and keeps the cookie jar; it must outlive the transport.
    WebSocketTransport(KelvorPlatform::IoRuntime& runtime, HTTPClient& client);
    // Drops the connection without a close frame when the caller never closed it.
    ~WebSocketTransport() override;

    void open(ResolvedConnection connection, TransportEventSink events) override;   // any thread
    KelvorPlatform::Task<void> send(ConnectionPayload payload) override;
    bool queuesSends() const override { return true; }
    void queue(ConnectionPayload payload, std::uint64_t ticket) override;   // any thread
    // Sends close 1000 and waits up to a second for the server's answer, then drops the socket.
    // The event stream ends without an ending event.
    KelvorPlatform::Task<void> close() override;

    // The sentence of an error that stopped the attempt before it opened.
    static std::string failureText(const boost::system::error_code& error);
    // The sentence of an error that broke an open connection.
    static std::string lossText(const boost::system::error_code& error);
    // "A message was larger than 16 MB, …": `megabytes` written in the locale's number format
    // (ICU locale name; none: the user's locale).
    static std::string tooLargeText(double megabytes, const char* locale = nullptr);
    // "No answer to the ping within 30 s."
    static std::string pingLossText(double interval);
    // What the log shows of the body behind a refused handshake: the text of the first 64 KiB
    // (an ellipsis line when cut), or the byte count when it is not text; none when empty.
    static std::optional<std::string> refusalBodyText(std::span<const std::uint8_t> body);
    // Response headers sorted by name in the user's order ignoring case, equal names kept in order.
    static std::vector<HTTPHeader> sortedHeaders(std::vector<HTTPHeader> headers);

    static constexpr std::size_t refusalBodyLimit = 65536;

private:
    struct Impl;
    static KelvorPlatform::Task<void> sendOnStrand(std::shared_ptr<Impl> impl, ConnectionPayload payload);
    static KelvorPlatform::Task<void> closeOnStrand(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> m_impl;
};

} // namespace TrevixKit
