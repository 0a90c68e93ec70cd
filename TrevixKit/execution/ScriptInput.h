#pragma once
#include <TrevixKit/execution/HTTPHeader.h>
#include <TrevixKit/execution/HTTPResponse.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/model/Event.h>
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/model/Request.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace TrevixKit {

// One gRPC message as scripts see it.
struct ScriptMessage {
    std::string json;
    std::chrono::system_clock::time_point date;   // when it was sent or received

    bool operator==(const ScriptMessage&) const = default;
};

// The end of a gRPC call.
struct GRPCScriptResponse {
    int statusCode = 0;
    std::string statusMessage;
    std::vector<HTTPHeader> metadata;   // the response headers
    std::vector<HTTPHeader> trailers;
    std::vector<ScriptMessage> messages;   // received
    double responseTime = 0;               // seconds
};

// The gRPC call that gRPC scripts see.
struct GRPCScriptCall {
    std::string url;
    std::string methodPath;
    std::vector<KeyValue> metadata;
    std::vector<ScriptMessage> messages;   // sent
    std::optional<std::string> authType;
    std::optional<GRPCScriptResponse> response;   // once the call has ended
    std::optional<ScriptMessage> message;         // the one just received, for "onIncomingMessage"
};

// What one script run may see and change.
struct ScriptInput {
    Event::Listen listen;
    std::string requestID;
    std::string requestName;
    Request request;                        // an empty GET for gRPC runs
    std::optional<HTTPResponse> response;   // absent before the request was sent
    VariableContext variables;
    std::optional<std::string> environmentName;
    std::optional<GRPCScriptCall> grpc;     // absent for HTTP requests
};

} // namespace TrevixKit

template<> struct std::hash<TrevixKit::ScriptMessage> {
    std::size_t operator()(const TrevixKit::ScriptMessage& message) const noexcept
    {
        const std::size_t a = std::hash<std::string>{}(message.json);
        const std::size_t b = std::hash<long long>{}(message.date.time_since_epoch().count());
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
