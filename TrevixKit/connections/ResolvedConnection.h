#pragma once
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/model/ConnectionSettings.h>
#include <TrevixKit/connections/GRPCCall.h>
#include <TrevixKit/execution/HTTPHeader.h>
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/protocols/MQTTValues.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace TrevixKit {

// A connection with its variables substituted, its authorization applied and its settings
// read: the only input of a transport, and what a session runs.
struct ResolvedConnection {
    Connection::Kind kind = Connection::Kind::websocket;
    // The address after substitution, authorization and encoding.
    std::string url;
    // Sent with the handshake, in order, duplicates kept (gRPC: the call's metadata).
    std::vector<HTTPHeader> headers;
    ConnectionSettings settings;
    // The settings dictionary exactly as stored; transports read their kind's settings here.
    std::map<std::string, JSONValue> options;
    // 0 after resolving; the session sets the attempt number in the copy a transport gets.
    int attempt = 0;
    // Socket.IO: the compact JSON object sent with the namespace connect.
    std::optional<std::string> handshakePayload;
    // Socket.IO: the Engine.IO path as written (substituted); "/socket.io/" for other kinds.
    std::string handshakePath = "/socket.io/";
    // MQTT: the CONNECT parameters.
    std::optional<MQTTConnect> mqtt;
    // gRPC: the call, set by the gRPC views after resolving.
    std::optional<GRPCCall> grpc;
    // The address as logs and the console show it: every secret value and every credential
    // the address carries masked.
    std::string displayURL;
    // Header fields (lower-case names) and query keys the authorization added: credentials
    // whatever their names, hidden wherever the connection is shown.
    std::set<std::string> credentialHeaderNames;
    std::set<std::string> credentialQueryKeys;

    ResolvedConnection() = default;
    ResolvedConnection(Connection::Kind kind, std::string url, std::vector<HTTPHeader> headers,
                       ConnectionSettings settings)
        : kind(kind), url(url), headers(std::move(headers)), settings(settings), displayURL(std::move(url)) {}

    bool operator==(const ResolvedConnection&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::ResolvedConnection> { std::size_t operator()(const TrevixKit::ResolvedConnection&) const noexcept; };
