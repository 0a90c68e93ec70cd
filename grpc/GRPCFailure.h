#pragma once
#include <grpc/GRPCChannel.h>

#include <TrevixKit/execution/HTTPHeader.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixGRPC {

// How a failed call ends for the user: a plain sentence (the connection, the name, TLS or
// HTTP/2 went wrong), a gRPC status with its trailers, or nothing (the caller cancelled).
struct GRPCFailure {
    enum class Kind { text, status, cancelled };

    Kind kind = Kind::cancelled;
    std::string text;                              // text
    int code = 0;                                  // status
    std::string message;                           // status: the server's, or the deadline sentence
    std::vector<TrevixKit::HTTPHeader> trailers;   // status

    static GRPCFailure sentence(std::string text) { return {Kind::text, std::move(text), 0, {}, {}}; }
    static GRPCFailure cancelled() { return {}; }

    // Sorts the end of a call. grpc++ gives a status and no chain of causes: UNAVAILABLE
    // without trailers whose message names a connection problem becomes a sentence, a passed
    // deadline the deadline sentence, anything else the status itself.
    static GRPCFailure classify(int code, std::string message, std::vector<TrevixKit::HTTPHeader> trailers,
                                const GRPCChannel& channel, double deadline, bool cancelledByCaller);

    // The sentence for grpc's message of a connection that failed, by the fragments grpc
    // writes (refused, reset, unreachable, timed out, unknown name, certificate not verified,
    // our certificate refused, wrong TLS version, closed before HTTP/2, not HTTP/2); none
    // when no fragment matches.
    static std::optional<std::string> connectionText(std::string_view message, const GRPCChannel& channel);
    // "No answer within 250 ms (Deadline in Settings)."
    static std::string deadlineText(double deadline);
};

} // namespace TrevixGRPC
