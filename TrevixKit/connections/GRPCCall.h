#pragma once
// The gRPC values a live connection carries: the call to make, its messages and its status.
#include <platform/Bytes.h>

#include <optional>
#include <string>
#include <string_view>

namespace TrevixKit {

enum class GRPCCallKind { unary, serverStreaming, clientStreaming, bidirectional };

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

struct GRPCStatus {
    int code = 0;
    std::optional<std::string> message;

    // "14 UNAVAILABLE": the code and its standard name, or the bare number.
    static std::string codeText(int code);
    // The code text, then " · “message”" when there is a message.
    std::string summary() const;

    bool operator==(const GRPCStatus&) const = default;
};

// One gRPC call to make; the gRPC views put it into a resolved connection.
struct GRPCCall {
    std::string path;   // "/" service "/" method
    GRPCCallKind kind = GRPCCallKind::unary;
    std::optional<GRPCMessage> request;
    double deadline = 10;
    long long maxMessageBytes = 4 * 1024 * 1024;
    std::optional<std::string> serverName;
    std::optional<KelvorPlatform::Bytes> identity;

    bool operator==(const GRPCCall&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::GRPCMessage> { std::size_t operator()(const TrevixKit::GRPCMessage&) const noexcept; };
template<>
struct std::hash<TrevixKit::GRPCStatus> { std::size_t operator()(const TrevixKit::GRPCStatus&) const noexcept; };
template<>
struct std::hash<TrevixKit::GRPCCall> { std::size_t operator()(const TrevixKit::GRPCCall&) const noexcept; };
