#pragma once
// The gRPC values a live connection carries: the call to make, its messages and its status.
#include <platform/Bytes.h>
#include <platform/UUID.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace TrevixKit {

enum class GRPCCallKind { unary, serverStreaming, clientStreaming, bidirectional };

// "unary", "serverStreaming", "clientStreaming", "bidirectional".
std::string_view rawValue(GRPCCallKind);
// The kind whose raw value is exactly the text (case-sensitive, untrimmed), else none.
std::optional<GRPCCallKind> grpcCallKindFrom(std::string_view rawValue);
// The client sends a stream of messages (client streaming and bidirectional).
bool sendsStream(GRPCCallKind);
// "Unary", "Server streaming", "Client streaming", "Bidirectional".
std::string title(GRPCCallKind);

// A protobuf message as its encoded bytes and as JSON text.
struct GRPCMessage {
    KelvorPlatform::Bytes bytes;
    std::string json;
    bool operator==(const GRPCMessage&) const = default;
};

// Turns the bytes of one response message into JSON text for display. The creator of a call
// hands it to the transport, which calls it off the main thread, one message at a time, so
// the function must not touch main-thread state. Copies share one identity: equality goes
// by the id made with the reader, never by what the function does.
class GRPCResponseReader {
public:
    using Read = std::function<std::string(const KelvorPlatform::Bytes&)>;   // throws when the bytes do not decode

    GRPCResponseReader() : GRPCResponseReader(Read()) {}
    explicit GRPCResponseReader(Read read)
        : m_id(KelvorPlatform::UUID::random()), m_read(std::make_shared<const Read>(std::move(read))) {}

    const KelvorPlatform::UUID& id() const { return m_id; }
    // The JSON text of one message; a reader made without a function gives "{}".
    std::string read(const KelvorPlatform::Bytes& bytes) const { return *m_read ? (*m_read)(bytes) : "{}"; }

    bool operator==(const GRPCResponseReader& other) const { return m_id == other.m_id; }

private:
    KelvorPlatform::UUID m_id;
    std::shared_ptr<const Read> m_read;
};

struct GRPCStatus {
    int code = 0;
    std::optional<std::string> message;   // an absent message differs from an empty one

    // "UNAVAILABLE": the standard name of a code, empty for any other number.
    static std::string_view codeName(int code);
    // "14 UNAVAILABLE": the code and its standard name, or the bare number.
    static std::string codeText(int code);
    std::string codeText() const { return codeText(code); }
    // The code text, then " · “message”" when there is a message that is not empty.
    std::string summary() const;

    bool operator==(const GRPCStatus&) const = default;
};

// One gRPC call to make; the gRPC views put it into a resolved connection.
struct GRPCCall {
    std::string path;   // "/" service "/" method
    GRPCCallKind kind = GRPCCallKind::unary;
    std::optional<GRPCMessage> request;   // sent as soon as the call starts
    GRPCResponseReader responses;
    double deadline = 10;                 // seconds for the whole call; 0: none
    long long maxMessageBytes = 4 * 1024 * 1024;   // either direction
    std::optional<std::string> serverName;   // for TLS and :authority; blank: the address's host
    std::optional<std::string> identity;     // the keyring reference of the client identity

    bool operator==(const GRPCCall&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::GRPCCallKind> { std::size_t operator()(TrevixKit::GRPCCallKind) const noexcept; };
template<>
struct std::hash<TrevixKit::GRPCMessage> { std::size_t operator()(const TrevixKit::GRPCMessage&) const noexcept; };
template<>
struct std::hash<TrevixKit::GRPCResponseReader> { std::size_t operator()(const TrevixKit::GRPCResponseReader&) const noexcept; };
template<>
struct std::hash<TrevixKit::GRPCStatus> { std::size_t operator()(const TrevixKit::GRPCStatus&) const noexcept; };
template<>
struct std::hash<TrevixKit::GRPCCall> { std::size_t operator()(const TrevixKit::GRPCCall&) const noexcept; };
