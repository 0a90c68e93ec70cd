#pragma once
// What a transport reports to its session, and how a connection ended.
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/connections/ConnectionPayload.h>
#include <TrevixKit/connections/GRPCCall.h>
#include <TrevixKit/connections/MessageLabel.h>
#include <TrevixKit/execution/HTTPHeader.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace TrevixKit {

// The HTTP answer a transport got to its handshake request.
struct HandshakeResponse {
    int status = 0;
    std::vector<HTTPHeader> headers;   // in the order received, duplicates kept
    std::optional<std::string> body;

    // "101 Switching Protocols"; the space stays when the phrase is unknown.
    std::string statusLine() const;

    bool operator==(const HandshakeResponse&) const = default;
};

// How a transport closed without failing.
struct TransportClosure {
    std::optional<int> code;            // the close code the peer gave
    std::optional<std::string> reason;  // the close reason the peer gave
    bool lost = false;                  // the connection broke rather than being closed
    std::optional<GRPCStatus> status;   // the final status of a gRPC call
    std::vector<HTTPHeader> trailers;   // a gRPC call's trailing metadata

    bool operator==(const TransportClosure&) const = default;
};

// How a connection ended.
class ConnectionEnding {
public:
    enum class Kind { byServer, failed, call, byYou, lost, cancelled };

    static ConnectionEnding byServer(std::optional<int> code, std::optional<std::string> reason)
    {
        return ConnectionEnding(Kind::byServer, code, std::move(reason));
    }
    static ConnectionEnding failed(std::string text) { return ConnectionEnding(Kind::failed, std::nullopt, std::move(text)); }
    static ConnectionEnding call(GRPCStatus status)
    {
        ConnectionEnding ending(Kind::call, std::nullopt, std::nullopt);
        ending.m_status = std::move(status);
        return ending;
    }
    static ConnectionEnding byYou() { return ConnectionEnding(Kind::byYou, std::nullopt, std::nullopt); }
    static ConnectionEnding lost() { return ConnectionEnding(Kind::lost, std::nullopt, std::nullopt); }
    static ConnectionEnding cancelled() { return ConnectionEnding(Kind::cancelled, std::nullopt, std::nullopt); }

    Kind kind() const { return m_kind; }
    const std::optional<int>& code() const { return m_code; }
    // The reason of byServer, or the failure text of failed.
    const std::optional<std::string>& reason() const { return m_text; }
    const std::optional<GRPCStatus>& status() const { return m_status; }

    // The user's sentence of the ending.
    std::string text() const;
    // The few words a status line has room for: "Closed · 1000", "Couldn’t connect",
    // "14 UNAVAILABLE", "Closed", "Connection lost", "Cancelled".
    std::string shortTitle() const;
    bool isFailure() const;

    bool operator==(const ConnectionEnding&) const = default;

private:
    ConnectionEnding(Kind kind, std::optional<int> code, std::optional<std::string> text)
        : m_kind(kind), m_code(code), m_text(std::move(text)) {}
    Kind m_kind;
    std::optional<int> m_code;
    std::optional<std::string> m_text;
    std::optional<GRPCStatus> m_status;
};

// Handed to the application when a connection ends.
struct ConnectionSummary {
    std::string url;     // the resolved address, secret values masked
    Connection::Kind kind = Connection::Kind::websocket;
    double duration = 0; // seconds from the first opening to the end; 0 when it never opened
    int messages = 0;    // sent and received
    ConnectionEnding ending = ConnectionEnding::byYou();
};

// One report of a transport. The outcome of an attempt (opened or failed) and everything
// after it arrive in the order the transport sent them.
struct TransportEvent {
    // The connection is open (gRPC: the call started).
    struct Opened {
        std::vector<std::string> details;
        std::optional<HandshakeResponse> response;
    };
    // A message arrived; the label and size are the transport's when it knows them.
    struct Received {
        ConnectionPayload payload;
        std::vector<std::string> details;
        std::optional<MessageLabel> label;
        std::optional<std::int64_t> size;
    };
    // A log line of that kind; it changes no state.
    struct Note {
        LogEntryKind kind;
        std::string text;
        std::vector<std::string> details;
    };
    // The response headers of a gRPC call.
    struct Metadata {
        std::vector<HTTPHeader> headers;
    };
    // Outcomes of payloads handed over with ConnectionTransport::queue, in the order they were
    // queued; only those with something to say (detail lines or an error) are reported.
    struct Sent {
        struct Outcome {
            std::uint64_t ticket = 0;
            std::vector<std::string> details;   // for the sent message's log entry
            std::optional<std::string> error;   // why it could not be sent, as the user reads it
        };
        std::vector<Outcome> outcomes;
    };
    // The connection or call ended without a failure of the transport.
    struct Closed {
        TransportClosure closure;
    };
    // The attempt or the open connection failed; final: trying again is pointless.
    struct Failed {
        std::string text;
        std::vector<std::string> details;
        std::optional<HandshakeResponse> response;
        bool final = false;
    };

    std::variant<Opened, Received, Note, Metadata, Sent, Closed, Failed> value;

    static TransportEvent opened(std::vector<std::string> details, std::optional<HandshakeResponse> response = {})
    {
        return {Opened {std::move(details), std::move(response)}};
    }
    static TransportEvent received(ConnectionPayload payload, std::vector<std::string> details = {},
                                   std::optional<MessageLabel> label = {}, std::optional<std::int64_t> size = {})
    {
        return {Received {std::move(payload), std::move(details), std::move(label), size}};
    }
    static TransportEvent note(LogEntryKind kind, std::string text, std::vector<std::string> details = {})
    {
        return {Note {kind, std::move(text), std::move(details)}};
    }
    static TransportEvent metadata(std::vector<HTTPHeader> headers) { return {Metadata {std::move(headers)}}; }
    static TransportEvent sent(std::vector<Sent::Outcome> outcomes) { return {Sent {std::move(outcomes)}}; }
    static TransportEvent closed(TransportClosure closure) { return {Closed {std::move(closure)}}; }
    static TransportEvent failed(std::string text, std::vector<std::string> details = {},
                                 std::optional<HandshakeResponse> response = {}, bool final = false)
    {
        return {Failed {std::move(text), std::move(details), std::move(response), final}};
    }
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::HandshakeResponse> { std::size_t operator()(const TrevixKit::HandshakeResponse&) const noexcept; };
template<>
struct std::hash<TrevixKit::TransportClosure> { std::size_t operator()(const TrevixKit::TransportClosure&) const noexcept; };
template<>
struct std::hash<TrevixKit::ConnectionEnding> { std::size_t operator()(const TrevixKit::ConnectionEnding&) const noexcept; };
