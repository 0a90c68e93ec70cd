#pragma once
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/connections/ConnectionPayload.h>
#include <TrevixKit/connections/GRPCCall.h>
#include <TrevixKit/connections/ResolvedConnection.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/model/Auth.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace TrevixKit {

// The connection snippet targets, in the order the code sheet lists them.
enum class ConnectionCodeGenerator { websocat, nodeWS, pythonWebsockets, nodeSocketIO, pythonSocketIO, mosquitto, nodeMQTT, pythonPaho, grpcurl };

// What the connection tab knows beyond the connection (read by the gRPC target only).
struct ConnectionCodeContext {
    std::optional<GRPCCallKind> callKind;
    std::optional<std::string> protoFolder;
    bool hasClientIdentity = false;
};

// Snippets that open a live connection with an outside client and send the composed message.
// Pure functions of their inputs; every failure is text. Any thread.
namespace ConnectionCodeGeneration {

inline constexpr std::array allCases {ConnectionCodeGenerator::websocat,    ConnectionCodeGenerator::nodeWS,
                                      ConnectionCodeGenerator::pythonWebsockets, ConnectionCodeGenerator::nodeSocketIO,
                                      ConnectionCodeGenerator::pythonSocketIO, ConnectionCodeGenerator::mosquitto,
                                      ConnectionCodeGenerator::nodeMQTT,    ConnectionCodeGenerator::pythonPaho,
                                      ConnectionCodeGenerator::grpcurl};
std::string_view rawValue(ConnectionCodeGenerator);
std::optional<ConnectionCodeGenerator> generator(std::string_view rawValue);
std::string_view title(ConnectionCodeGenerator);
bool isJavaScript(ConnectionCodeGenerator);
std::vector<ConnectionCodeGenerator> generators(Connection::Kind kind);

// The snippet of a target for a connection: empty for a target its kind does not offer, the
// resolver's error text when the connection can't be resolved.
std::string code(ConnectionCodeGenerator, const Connection&, const std::optional<Auth>&, const VariableContext&,
                 const ConnectionCodeContext&);

// The message a snippet sends once connected.
struct Problem {
    std::string reason;
};
struct NoMessage {};
using Outgoing = std::variant<NoMessage, Problem, ConnectionPayload>;
Outgoing outgoing(const Connection&, const VariableContext&);

// WebSocket.
std::pair<std::vector<HTTPHeader>, std::vector<std::string>> splitSubprotocols(const std::vector<HTTPHeader>& headers);
std::optional<std::string> singleLineMessage(std::string_view text);
std::string websocatText(const ResolvedConnection&, const Outgoing&);
std::string nodeWSText(const ResolvedConnection&, const Outgoing&);
std::string pythonWebsocketsText(const ResolvedConnection&, const Outgoing&);

// Socket.IO.
struct SocketIOTarget {
    std::string server;
    std::string nameSpace;   // "namespace"
    std::string namespaceURL;
    std::string path;
};
std::optional<std::vector<std::string>> listenedEvents(const Connection&);   // none: every event
std::optional<SocketIOTarget> socketIOTarget(const ResolvedConnection&);
std::string pythonJSON(std::string_view json);
std::string nodeSocketIOText(const ResolvedConnection&, const Outgoing&, const std::optional<std::vector<std::string>>& events);
std::string pythonSocketIOText(const ResolvedConnection&, const Outgoing&, const std::optional<std::vector<std::string>>& events);

// gRPC.
std::string grpcurlText(const ResolvedConnection&, const Connection&, const VariableContext&, const ConnectionCodeContext&);

// MQTT.
struct MQTTTarget {
    std::string host;
    int port = 1883;
    bool secure = false;
    bool webSocket = false;
    std::string url;
    std::string path;
};
std::optional<MQTTTarget> mqttTarget(const ResolvedConnection&);
std::optional<std::string> mqttClientID(const ResolvedConnection&, const MQTTConnect&);
bool hasMessageProperties(const MQTTPublish&);
std::string mosquittoText(const ResolvedConnection&, const Outgoing&, bool binary);
std::string nodeMQTTText(const ResolvedConnection&, const Outgoing&, bool binary);
std::string pythonPahoText(const ResolvedConnection&, const Outgoing&, bool binary);

} // namespace ConnectionCodeGeneration
} // namespace TrevixKit
