// The socket.io-client and python-socketio snippets of a Socket.IO connection.
#include <TrevixKit/importing/ConnectionCodeGenerator.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/importing/ConnectionSnippetText.h>
#include <TrevixKit/importing/SnippetText.h>
#include <TrevixKit/model/JSONSource.h>
#include <TrevixKit/model/TextScan.h>
#include <TrevixKit/connections/SocketIOAddress.h>
#include <platform/NumberText.h>
#include <platform/PercentEncoding.h>

#include <cmath>
#include <functional>

namespace TrevixKit::ConnectionCodeGeneration {

using namespace ConnectionSnippetText;

namespace {

// Gives the emit only if the message holds an event payload. A Problem or a payload of another
// kind gives null, and the generators then write no emit. The result points at what the payload
// refers to, so the message must outlive it.
const SocketIOEmit* emitOf(const Outgoing& message)
{
    const auto* payload = std::get_if<ConnectionPayload>(&message);
    return payload && payload->kind() == ConnectionPayload::Kind::event ? &payload->emit() : nullptr;
}

// Writes a parsed JSON value as Python source by recursion. JSON text can't be pasted as it is,
// because true, false and null are not Python names: {"a":[true,null]} becomes {"a": [True,
// None]}.
std::string pythonLiteral(const JSONSource::Node& node)
{
    switch (node.kind()) {
    case JSONSource::Kind::object: {
        std::vector<std::string> members;
        for (std::size_t i = 0; i < node.size(); ++i) {
            const auto member = node.memberAt(i);
            members.push_back(jsonStringLiteral(member.key()) + ": " + pythonLiteral(member.value));
        }
        return "{" + TextScan::join(members, ", ") + "}";
    }
    case JSONSource::Kind::array: {
        std::vector<std::string> elements;
        for (std::size_t i = 0; i < node.size(); ++i)
            elements.push_back(pythonLiteral(node.element(i)));
        return "[" + TextScan::join(elements, ", ") + "]";
    }
    case JSONSource::Kind::string:
        return jsonStringLiteral(node.string());
    case JSONSource::Kind::number:
        // The number is copied as text, so its digits are not rounded here by a conversion.
        return std::string(node.number());
    case JSONSource::Kind::boolean:
        return node.boolean() ? "True" : "False";
    case JSONSource::Kind::null:
        return "None";
    }
    return "None";
}

std::string invalidSocketIOAddress(const ResolvedConnection& connection)
{
    return ConnectionError::invalidURL(connection.url).description();
}

} // namespace

// No value means "listen to everything": the setting is missing, is not a boolean, or is true.
// Only an explicit false gives a list, and that list may be empty, which the generators treat
// differently: they then write no event listener at all.
std::optional<std::vector<std::string>> listenedEvents(const Connection& connection)
{
    const auto found = connection.settings.find("allEvents");
    if (found == connection.settings.end() || !found->second.isBool() || *found->second.asBool())
        return std::nullopt;
    std::vector<std::string> names;
    // Disabled and unnamed events are skipped and the first of equal names wins, so a, b, a gives
    // a, b in that order and no event is printed twice.
    for (const auto& event : connection.events)
        if (event.isEnabled && !event.name.empty() && std::find(names.begin(), names.end(), event.name) == names.end())
            names.push_back(event.name);
    return names;
}

// Splits the address into the parts the two clients take: the server without a namespace, the
// namespace by itself, the URL with both, and the connection path. An address that can't be used
// gives no value, and the generators then return an error description in place of a snippet.
std::optional<SocketIOTarget> socketIOTarget(const ResolvedConnection& connection)
{
    std::optional<SocketIOAddress> address;
    try {
        address.emplace(connection.url, connection.handshakePath);
    } catch (const KelvorPlatform::Error&) {
        return std::nullopt;
    }
    auto parts = URLComponents::parse(connection.url);
    if (!parts)
        return std::nullopt;
    parts->scheme = parts->scheme == "https" || parts->scheme == "wss" ? "https" : "http";
    // Drops the parameters that belong to the Socket.IO transport, which the client library adds
    // itself, and keeps the others unchanged and in order: EIO=4&token=x&t=1 becomes token=x. If
    // none is left, the query is removed altogether, so that the URL doesn't end in a bare "?".
    if (parts->query) {
        std::vector<std::string> kept;
        for (const auto& item : TextScan::split(*parts->query, "&")) {
            const std::string name = item.substr(0, item.find('='));
            if (name != "EIO" && name != "transport" && name != "sid" && name != "t")
                kept.push_back(item);
        }
        parts->query = kept.empty() ? std::nullopt : std::optional(TextScan::join(kept, "&"));
    }
    // The same parts are written out twice, so the order matters: server is taken while the path
    // is empty, namespaceURL after the namespace has become the path. With the namespace /chat and
    // the query x=1, server ends in ?x=1 and namespaceURL in /chat?x=1. For "/" the two are equal.
    parts->path.clear();
    SocketIOTarget target;
    target.server = parts->text();
    target.nameSpace = address->nameSpace;
    if (target.nameSpace != "/")
        parts->path = KelvorPlatform::percentEncoded(target.nameSpace, [](unsigned char byte) {
            // "?" and "#" are not in this list, so they are encoded; left as they are, they would
            // end the path and start a query or fragment.
            static constexpr std::string_view allowed = "!$&'()*+,;=:@/";
            return KelvorPlatform::isUnreservedURLByte(byte) || allowed.find(static_cast<char>(byte)) != std::string_view::npos;
        });
    target.namespaceURL = parts->text();
    target.path = address->path;
    return target;
}

// JSON that parses becomes a Python literal. Text that doesn't is passed to json.loads when the
// snippet runs, and pythonSocketIOText looks for that call to decide whether the script needs
// "import json".
std::string pythonJSON(std::string_view json)
{
    try {
        return pythonLiteral(JSONSource::parse(json).root());
    } catch (const JSONSource::ParseError&) {
        return "json.loads(" + jsonStringLiteral(json) + ")";
    }
}

std::string nodeSocketIOText(const ResolvedConnection& connection, const Outgoing& message,
                             const std::optional<std::vector<std::string>>& events)
{
    const auto target = socketIOTarget(connection);
    if (!target)
        return invalidSocketIOAddress(connection);
    std::vector<std::string> options;
    if (target->path != "/socket.io/")
        options.push_back("path: " + jsonStringLiteral(target->path));
    options.push_back("transports: [\"websocket\"]");
    if (!connection.headers.empty())
        options.push_back("extraHeaders: " + jsHeaderObject(mergedHeaders(connection.headers), 1));
    // The payload is pasted without quotes, since JSON text can stand as a JavaScript expression.
    // The Python snippet has to convert it first.
    if (connection.handshakePayload)
        options.push_back("auth: " + *connection.handshakePayload);
    if (verificationOff(connection))
        options.push_back("rejectUnauthorized: false");

    // The JavaScript client reads the namespace from the URL's path, which is why namespaceURL is
    // used here and the connection path goes into the options.
    std::vector<std::string> lines {"// npm install socket.io-client", "import { io } from \"socket.io-client\";", "",
                                    "const socket = io(" + jsonStringLiteral(target->namespaceURL) + ", " + jsObjectLiteral(options, 0) + ");", ""};
    if (const auto* problem = std::get_if<Problem>(&message))
        lines.push_back("// Not sent: " + commentText(problem->reason));
    else if (const auto* emit = emitOf(message)) {
        // The event name comes first, then the arguments in order. Binary ones are written as hex
        // that the script turns into a Buffer, so they are sent as bytes and not as a string.
        std::vector<std::string> arguments {jsonStringLiteral(emit->event)};
        for (const auto& argument : emit->arguments)
            arguments.push_back(argument.kind == SocketIOArgument::Kind::json
                                    ? argument.json
                                    : "Buffer.from(" + jsonStringLiteral(hexText(argument.bytes)) + ", \"hex\")");
        const std::string list = TextScan::join(arguments, ", ");
        // "connect" fires again after a reconnection, so the script then emits the message again.
        lines.push_back("socket.on(\"connect\", () => {");
        if (!emit->ackTimeout)
            lines.push_back("  socket.emit(" + list + ");");
        else {
            // The timeout is held in seconds, while socket.timeout takes milliseconds. Rounding
            // goes to the nearest one: 1.5 gives 1500 and 1.2346 gives 1235, where a plain cast
            // would give 1234.
            const auto milliseconds = static_cast<long long>(std::llround(*emit->ackTimeout * 1000));
            lines.push_back("  socket.timeout(" + std::to_string(milliseconds) + ").emit(" + list + ", (error, ...response) => {");
            lines.push_back("    if (error) console.error(\"No Ack within " + KelvorPlatform::numberText(*emit->ackTimeout) + " s\");");
            lines.push_back("    else console.log(\"Ack:\", ...response);");
            lines.push_back("  });");
        }
        lines.push_back("});");
    }
    if (!events)
        lines.push_back("socket.onAny((event, ...args) => console.log(event, ...args));");
    else
        for (const auto& name : *events)
            lines.push_back("socket.on(" + jsonStringLiteral(name) + ", (...args) => console.log(" + jsonStringLiteral(name) + ", ...args));");
    lines.push_back("socket.on(\"connect_error\", (error) => console.error(error.message));");
    lines.push_back("socket.on(\"disconnect\", (reason) => console.log(\"Disconnected:\", reason));");
    return joinLines(lines);
}

// The order of the script matters: handlers are registered before sio.connect, so that no early
// event is missed, and the emit follows it because it needs the connection.
std::string pythonSocketIOText(const ResolvedConnection& connection, const Outgoing& message,
                               const std::optional<std::vector<std::string>>& events)
{
    const auto target = socketIOTarget(connection);
    if (!target)
        return invalidSocketIOAddress(connection);
    // python-socketio registers handlers and emits per namespace, with "/" as the default. Any
    // other namespace must therefore be repeated in each on, emit and call, or they would apply to
    // "/".
    const std::string suffix = target->nameSpace == "/" ? "" : ", namespace=" + jsonStringLiteral(target->nameSpace);
    std::vector<std::string> lines {"# pip install \"python-socketio[client]\"", "import socketio", "",
                                    verificationOff(connection) ? "sio = socketio.Client(ssl_verify=False)" : "sio = socketio.Client()"};
    if (!events)
        lines.push_back("sio.on(\"*\", lambda event, *args: print(event, *args)" + suffix + ")");
    else
        for (const auto& name : *events)
            lines.push_back("sio.on(" + jsonStringLiteral(name) + ", lambda *args: print(" + jsonStringLiteral(name) + ", *args)" + suffix + ")");
    lines.push_back("");
    lines.push_back("sio.connect(");
    // Unlike the Node snippet, this one connects to the bare server URL and names the namespace in
    // an argument of its own.
    std::vector<std::string> arguments {jsonStringLiteral(target->server)};
    if (target->nameSpace != "/")
        arguments.push_back("namespaces=[" + jsonStringLiteral(target->nameSpace) + "]");
    if (target->path != "/socket.io/")
        arguments.push_back("socketio_path=" + jsonStringLiteral(target->path));
    arguments.push_back("transports=[\"websocket\"]");
    if (!connection.headers.empty())
        arguments.push_back("headers=" + pythonHeaderDict(mergedHeaders(connection.headers), 1));
    if (connection.handshakePayload)
        arguments.push_back("auth=" + pythonJSON(*connection.handshakePayload));
    for (const auto& argument : arguments)
        lines.push_back("    " + argument + ",");
    lines.push_back(")");
    if (const auto* problem = std::get_if<Problem>(&message))
        lines.push_back("# Not sent: " + commentText(problem->reason));
    else if (const auto* emit = emitOf(message)) {
        std::vector<std::string> values;
        for (const auto& argument : emit->arguments)
            values.push_back(argument.kind == SocketIOArgument::Kind::json
                                 ? pythonJSON(argument.json)
                                 : "bytes.fromhex(" + jsonStringLiteral(hexText(argument.bytes)) + ")");
        // emit takes a single data value, and python-socketio spreads a tuple into separate
        // arguments. So 1 and 2 are written as (1, 2), while one array argument [1, 2] stays a
        // list and arrives as one argument. Without arguments only the event name is passed.
        std::string call = jsonStringLiteral(emit->event);
        if (values.size() == 1)
            call += ", " + values.front();
        else if (values.size() > 1)
            call += ", (" + TextScan::join(values, ", ") + ")";
        if (!emit->ackTimeout)
            lines.push_back("sio.emit(" + call + suffix + ")");
        else {
            // sio.call blocks until the acknowledgement arrives and returns it. Its timeout is in
            // seconds, so the value needs no conversion.
            lines.push_back("response = sio.call(" + call + suffix + ", timeout=" + KelvorPlatform::numberText(*emit->ackTimeout) + ")");
            lines.push_back("print(\"Ack:\", response)");
        }
    }
    // Keeps the script running to receive events; without it the script would reach its end right
    // after the emit.
    lines.push_back("sio.wait()");
    // Whether json is needed is known only once all lines exist, as both auth and the emit's
    // arguments can call json.loads. The import goes in at index 1, right below the pip comment.
    // The loop must stop after the insertion, which invalidates its iterators.
    for (const auto& line : lines) {
        if (line.find("json.loads(") != std::string::npos) {
            lines.insert(lines.begin() + 1, "import json");
            break;
        }
    }
    return joinLines(lines);
}

} // namespace TrevixKit::ConnectionCodeGeneration
