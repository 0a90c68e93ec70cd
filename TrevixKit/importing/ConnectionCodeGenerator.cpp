/*
 * Offers the snippet targets of each connection kind and routes a connection to the writer of the
 * chosen one. code first checks the target against generators, then resolves the connection, then
 * lets outgoing compose the message, and hands both results to the writer. Failures take two ways:
 * an unresolvable connection replaces the whole snippet with its error text, while a message that
 * cannot be composed travels on as a Problem for the writer to handle.
 */
#include <TrevixKit/importing/ConnectionCodeGenerator.h>

#include <TrevixKit/connections/ConnectionBuilder.h>
#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/importing/ConnectionSnippetText.h>

namespace TrevixKit::ConnectionCodeGeneration {

std::string_view rawValue(ConnectionCodeGenerator target)
{
    switch (target) {
    case ConnectionCodeGenerator::websocat: return "websocat";
    case ConnectionCodeGenerator::nodeWS: return "nodeWS";
    case ConnectionCodeGenerator::pythonWebsockets: return "pythonWebsockets";
    case ConnectionCodeGenerator::nodeSocketIO: return "nodeSocketIO";
    case ConnectionCodeGenerator::pythonSocketIO: return "pythonSocketIO";
    case ConnectionCodeGenerator::mosquitto: return "mosquitto";
    case ConnectionCodeGenerator::nodeMQTT: return "nodeMQTT";
    case ConnectionCodeGenerator::pythonPaho: return "pythonPaho";
    case ConnectionCodeGenerator::grpcurl: return "grpcurl";
    }
    return {};
}

// Looks through allCases for an exact, case-sensitive match with rawValue, so a target missing
// from that array could never be found.
std::optional<ConnectionCodeGenerator> generator(std::string_view raw)
{
    for (auto target : allCases)
        if (rawValue(target) == raw)
            return target;
    return std::nullopt;
}

// Views of string literals, valid for the whole run and not translated.
std::string_view title(ConnectionCodeGenerator target)
{
    switch (target) {
    case ConnectionCodeGenerator::websocat: return "websocat";
    case ConnectionCodeGenerator::nodeWS: return "JavaScript \u2013 ws";
    case ConnectionCodeGenerator::pythonWebsockets: return "Python \u2013 websockets";
    case ConnectionCodeGenerator::nodeSocketIO: return "JavaScript \u2013 socket.io-client";
    case ConnectionCodeGenerator::pythonSocketIO: return "Python \u2013 python-socketio";
    case ConnectionCodeGenerator::mosquitto: return "mosquitto";
    case ConnectionCodeGenerator::nodeMQTT: return "JavaScript \u2013 mqtt";
    case ConnectionCodeGenerator::pythonPaho: return "Python \u2013 paho-mqtt";
    case ConnectionCodeGenerator::grpcurl: return "grpcurl";
    }
    return {};
}

bool isJavaScript(ConnectionCodeGenerator target)
{
    return target == ConnectionCodeGenerator::nodeWS || target == ConnectionCodeGenerator::nodeSocketIO
        || target == ConnectionCodeGenerator::nodeMQTT;
}

// Each target belongs to exactly one kind, and code rejects it for the others. The order within a
// list is the order callers receive.
std::vector<ConnectionCodeGenerator> generators(Connection::Kind kind)
{
    using G = ConnectionCodeGenerator;
    switch (kind) {
    case Connection::Kind::websocket: return {G::websocat, G::nodeWS, G::pythonWebsockets};
    case Connection::Kind::socketio: return {G::nodeSocketIO, G::pythonSocketIO};
    case Connection::Kind::mqtt: return {G::mosquitto, G::nodeMQTT, G::pythonPaho};
    case Connection::Kind::grpc: return {G::grpcurl};
    }
    return {};
}

// Decides between nothing to send, a message and a failure. The check looks at the text as typed,
// before variables are applied, so a text made only of a variable counts as a message even if its
// value is empty.
Outgoing outgoing(const Connection& connection, const VariableContext& variables)
{
    using ConnectionSnippetText::trimmed;
    const auto& message = connection.message;
    bool sends = false;
    switch (connection.kind()) {
    case Connection::Kind::websocket:
        sends = !trimmed(message.text).empty();
        break;
    case Connection::Kind::socketio:
        // One non-blank argument is enough: a blank event name with arguments goes on to
        // composedPayload instead of being dropped silently.
        sends = !trimmed(message.event.value_or("")).empty();
        for (const auto& argument : message.args)
            sends = sends || !trimmed(argument.text).empty();
        break;
    case Connection::Kind::mqtt:
        // The payload is not trimmed here, unlike WebSocket text, so a single space counts as a
        // message to publish.
        sends = !trimmed(message.topic.value_or("")).empty() || !message.text.empty();
        break;
    // grpcurlText receives the connection itself, so the gRPC message does not pass through this
    // function.
    case Connection::Kind::grpc:
        break;
    }
    if (!sends)
        return NoMessage {};
    try {
        return composedPayload(connection, variables);
    } catch (const KelvorPlatform::Error& error) {
        return Problem {error.description()};
    }
}

std::string code(ConnectionCodeGenerator target, const Connection& connection, const std::optional<Auth>& auth,
                 const VariableContext& variables, const ConnectionCodeContext& context)
{
    // Guards the writers below, which expect a connection of their own kind.
    const auto offered = generators(connection.kind());
    if (std::find(offered.begin(), offered.end(), target) == offered.end())
        return {};
    ResolvedConnection resolved;
    try {
        resolved = ConnectionBuilder::resolve(connection, auth, variables);
    } catch (const KelvorPlatform::Error& error) {
        return error.description();
    }
    // Handled before outgoing, because this writer needs the original connection, the variables
    // and the context instead of a composed message.
    if (target == ConnectionCodeGenerator::grpcurl)
        return grpcurlText(resolved, connection, variables, context);
    const Outgoing message = outgoing(connection, variables);
    // Only the three MQTT writers take this flag.
    const bool binary = connection.message.format == ConnectionMessage::Format::binary;
    switch (target) {
    case ConnectionCodeGenerator::websocat: return websocatText(resolved, message);
    case ConnectionCodeGenerator::nodeWS: return nodeWSText(resolved, message);
    case ConnectionCodeGenerator::pythonWebsockets: return pythonWebsocketsText(resolved, message);
    case ConnectionCodeGenerator::nodeSocketIO: return nodeSocketIOText(resolved, message, listenedEvents(connection));
    case ConnectionCodeGenerator::pythonSocketIO: return pythonSocketIOText(resolved, message, listenedEvents(connection));
    case ConnectionCodeGenerator::mosquitto: return mosquittoText(resolved, message, binary);
    case ConnectionCodeGenerator::nodeMQTT: return nodeMQTTText(resolved, message, binary);
    case ConnectionCodeGenerator::pythonPaho: return pythonPahoText(resolved, message, binary);
    // Already answered above; the label keeps the switch complete without a default.
    case ConnectionCodeGenerator::grpcurl: break;
    }
    return {};
}

} // namespace TrevixKit::ConnectionCodeGeneration
