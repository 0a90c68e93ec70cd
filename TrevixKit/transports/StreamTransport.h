#pragma once
#include <TrevixKit/connections/ConnectionTransport.h>
#include <platform/IoRuntime.h>

#include <boost/system/error_code.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace TrevixKit {

// A raw byte stream to a broker over TCP, or TLS on TCP, without framing of its own: bytes
// are reported as they arrive, in chunks cut anywhere, and sent as they are given. The MQTT
// transport runs its packet codec on top of it. One object serves one attempt: open is called
// once. All work runs on a strand of the shared io runtime; no time-out of its own (the
// session's handshake time-out covers a connection that never opens).
//
// Events: at most one opened ("TCP" or the TLS version, then the elapsed time), then received
// binary chunks of 1 to 262,144 bytes, then at most one ending: failed before opening, closed
// (lost) after. Closing by the caller ends the stream without an ending event.
class StreamTransport final : public ConnectionTransport {
public:
    static constexpr std::size_t maximumReadSize = 262144;
    static constexpr unsigned short plainPort = 1883;
    static constexpr unsigned short securePort = 8883;

    // Where an address leads.
    struct Target {
        std::string host;   // as written (percent-encoded), without IPv6 brackets
        unsigned short port = 0;
        bool secure = false;

        // "host:port", the address in the refusal sentence.
        std::string text() const;
        bool operator==(const Target&) const = default;
    };

    explicit StreamTransport(KelvorPlatform::IoRuntime& runtime);
    // Closes the connection, if any, without an event.
    ~StreamTransport() override;
    StreamTransport(const StreamTransport&) = delete;
    StreamTransport& operator=(const StreamTransport&) = delete;

    void open(ResolvedConnection connection, TransportEventSink events) override;
    // Binary payloads only; returns once the bytes were handed to the network. Sends keep
    // their order, one write at a time.
    KelvorPlatform::Task<void> send(ConnectionPayload payload) override;
    // The same write queue without a task: a payload it can't send, or a write that fails,
    // comes back as a sent outcome with send()'s sentence.
    bool queuesSends() const override { return true; }
    void queue(ConnectionPayload payload, std::uint64_t ticket) override;   // any thread
    KelvorPlatform::Task<void> close() override;

    // Whether a URL scheme uses TLS: mqtts, ssl and tls, in any letter case.
    static bool isSecureScheme(std::string_view scheme);
    // Host, port (the default of the scheme when none, clamped to 0...65,535) and security of
    // an address; none when it has no usable host.
    static std::optional<Target> target(std::string_view url);
    // "TLS 1.0" to "TLS 1.3" for an OpenSSL protocol version number, "TLS" for any other.
    static std::string tlsVersionName(int version);
    // The user's sentence for an error of connecting, reading or writing; `address` is the
    // target's text, empty when the sentence should not name it.
    static std::string errorText(const boost::system::error_code& error, std::string_view address);
    // The user's sentence for a failed TLS handshake; `certificateError` is OpenSSL's
    // verification result (X509_V_OK when the chain was not at fault).
    static std::string handshakeErrorText(const boost::system::error_code& error, std::string_view address,
                                          long certificateError);

private:
    class Link;
    std::shared_ptr<Link> m_link;
};

} // namespace TrevixKit
