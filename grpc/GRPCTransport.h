#pragma once
#include <TrevixKit/connections/ConnectionTransport.h>

#include <memory>
#include <optional>
#include <string>

namespace TrevixGRPC {

// The transport of gRPC connections: one open runs exactly one call, the one the resolved
// connection carries, on an HTTP/2 connection of its own that closes when the call ends: a
// unary call with its request as one batch out and one back, a server stream with its request
// as one batch out and one read per message, every other kind as a bidirectional stream.
//
// Events: opened at once (before any connection exists), then the response headers, one
// received per response message (JSON from the call's reader, or Base64 with a detail line
// when it does not decode), and closed with the status and trailers; or failed (always
// final) with a sentence when the call cannot start or the connection fails. Closing by
// the caller ends the call without a last event.
class GRPCTransport final : public TrevixKit::ConnectionTransport {
public:
    GRPCTransport();
    // Cancels a running call.
    ~GRPCTransport() override;

    void open(TrevixKit::ResolvedConnection connection, TrevixKit::TransportEventSink events) override;
    // Queues one message on the running call; the user's sentence when it cannot.
    KelvorPlatform::Task<void> send(TrevixKit::ConnectionPayload payload) override;
    // The same without a task: a refusal comes back as a sent outcome with its sentence.
    bool queuesSends() const override { return true; }
    void queue(TrevixKit::ConnectionPayload payload, std::uint64_t ticket) override;   // any thread
    KelvorPlatform::Task<void> endStream() override;
    KelvorPlatform::Task<void> close() override;

private:
    struct State;
    // Hands one message to the running call; the user's sentence when it can't.
    std::optional<std::string> write(const TrevixKit::ConnectionPayload& payload);

    std::shared_ptr<State> m_state;
};

} // namespace TrevixGRPC
