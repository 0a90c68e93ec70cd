// The websocat, ws and websockets snippets of a WebSocket connection.
#include <TrevixKit/importing/ConnectionCodeGenerator.h>

#include <TrevixKit/importing/ConnectionSnippetText.h>
#include <TrevixKit/importing/SnippetText.h>
#include <TrevixKit/model/TextScan.h>
#include <TrevixKit/protocols/SocketIO.h>
#include <platform/Text.h>

#include <platform/Base64.h>

namespace TrevixKit::ConnectionCodeGeneration {

using namespace ConnectionSnippetText;

namespace {

// Gives the payload only if the message holds one of the wanted kind, so that the generators can
// test one kind after another; a Problem gives null. The pointer leads into the message, which
// must outlive it.
const ConnectionPayload* payloadOf(const Outgoing& message, ConnectionPayload::Kind kind)
{
    const auto* payload = std::get_if<ConnectionPayload>(&message);
    return payload && payload->kind() == kind ? payload : nullptr;
}

} // namespace

// Takes the subprotocols out of the headers, because the three clients expect them in an option or
// argument of their own. The header name is compared without regard to case, and several such
// headers add to one list in order. The other headers keep their order and repeats.
std::pair<std::vector<HTTPHeader>, std::vector<std::string>> splitSubprotocols(const std::vector<HTTPHeader>& headers)
{
    std::pair<std::vector<HTTPHeader>, std::vector<std::string>> result;
    for (const auto& header : headers) {
        if (!KelvorPlatform::asciiEqualIgnoringCase(header.name, "Sec-WebSocket-Protocol")) {
            result.first.push_back(header);
            continue;
        }
        for (const auto& piece : TextScan::split(header.value, ",")) {
            // Spaces and tabs around a name are cut off and blank pieces skipped, so "chat, ,v2 "
            // gives chat and v2.
            const auto start = piece.find_first_not_of(" \t");
            if (start == std::string::npos)
                continue;
            result.second.push_back(piece.substr(start, piece.find_last_not_of(" \t") - start + 1));
        }
    }
    return result;
}

// Text without a line break is returned unchanged. Otherwise the result is that of compactJSON,
// since JSON can often be written on one line with the same meaning. No value tells websocatText
// to end messages with a null character instead.
std::optional<std::string> singleLineMessage(std::string_view text)
{
    for (char32_t c : TextScan::scalars(text))
        if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029)
            return SocketIO::compactJSON(text);
    return std::string(text);
}

std::string websocatText(const ResolvedConnection& connection, const Outgoing& message)
{
    std::vector<std::string> notes;
    std::string first = "websocat";
    if (const auto* problem = std::get_if<Problem>(&message))
        notes.push_back("Not sent: " + commentText(problem->reason));
    else if (const auto* text = payloadOf(message, ConnectionPayload::Kind::text)) {
        // websocat reads one message per line, so printf adds the line break that ends it. The
        // text is an argument and not the format, which keeps a "%" in it literal. With -n the
        // connection isn't closed when printf ends, so replies can still arrive.
        if (const auto line = singleLineMessage(text->textValue()))
            first = "printf '%s\\n' " + shellQuoted(*line) + " | websocat -n";
        else {
            notes.push_back("The message has line breaks: with -0 a null character ends each message.");
            first = "printf '%s\\0' " + shellQuoted(text->textValue()) + " | websocat -n -0";
        }
    } else if (const auto* binary = payloadOf(message, ConnectionPayload::Kind::binary)) {
        notes.push_back("Bytes travel as Base64 after B: (binary messages that arrive too).");
        // The "B:" put before the data must match the one given to --binary-prefix, by which
        // websocat tells binary messages from text.
        first = "printf '%s\\n' " + shellQuoted("B:" + KelvorPlatform::base64Encoded(binary->binaryValue())) + " | websocat -n --base64 --binary-prefix B:";
    }
    const auto [headers, subprotocols] = splitSubprotocols(connection.headers);
    std::vector<std::string> parts {first};
    // The "=" ties the value to its -H. Written with a space, one -H may take the arguments after
    // it as further headers, the URL included.
    for (const auto& header : headers)
        parts.push_back("-H=" + shellQuoted(header.name + ": " + header.value));
    if (!subprotocols.empty())
        parts.push_back("--protocol " + shellQuoted(TextScan::join(subprotocols, ", ")));
    if (verificationOff(connection))
        parts.push_back("-k");
    parts.push_back(shellQuoted(connection.url));
    return shellComments(notes) + commandLine(parts);
}

std::string nodeWSText(const ResolvedConnection& connection, const Outgoing& message)
{
    const auto [headers, subprotocols] = splitSubprotocols(connection.headers);
    std::vector<std::string> arguments {jsonStringLiteral(connection.url)};
    if (!subprotocols.empty()) {
        std::vector<std::string> literals;
        for (const auto& subprotocol : subprotocols)
            literals.push_back(jsonStringLiteral(subprotocol));
        arguments.push_back("[" + TextScan::join(literals, ", ") + "]");
    }
    std::vector<std::string> options;
    if (!headers.empty())
        options.push_back("headers: " + jsHeaderObject(mergedHeaders(headers), 1));
    if (verificationOff(connection))
        options.push_back("rejectUnauthorized: false");
    // Without subprotocols the options become the second argument, which ws accepts, so no empty
    // placeholder is needed.
    if (!options.empty())
        arguments.push_back(jsObjectLiteral(options, 0));

    std::vector<std::string> lines {"// npm install ws", "import WebSocket from \"ws\";", "",
                                    "const ws = new WebSocket(" + TextScan::join(arguments, ", ") + ");", ""};
    if (const auto* problem = std::get_if<Problem>(&message))
        lines.push_back("// Not sent: " + commentText(problem->reason));
    else if (const auto* text = payloadOf(message, ConnectionPayload::Kind::text)) {
        // ws throws if send is called while the connection is still being set up, so the message
        // waits for "open".
        lines.push_back("ws.on(\"open\", () => {");
        lines.push_back("  ws.send(" + jsonStringLiteral(text->textValue()) + ");");
        lines.push_back("});");
    } else if (const auto* binary = payloadOf(message, ConnectionPayload::Kind::binary)) {
        lines.push_back("ws.on(\"open\", () => {");
        // A Buffer is sent as a binary message, whereas a string would go out as text.
        lines.push_back("  ws.send(Buffer.from(" + jsonStringLiteral(hexText(binary->binaryValue())) + ", \"hex\"));");
        lines.push_back("});");
    }
    lines.push_back("ws.on(\"message\", (data, isBinary) => {");
    // ws delivers text messages as a Buffer too, so only isBinary tells whether to decode the
    // data.
    lines.push_back("  console.log(isBinary ? data : data.toString());");
    lines.push_back("});");
    lines.push_back("ws.on(\"close\", (code, reason) => console.log(\"Closed:\", code, reason.toString()));");
    lines.push_back("ws.on(\"error\", (error) => console.error(error.message));");
    return joinLines(lines);
}

std::string pythonWebsocketsText(const ResolvedConnection& connection, const Outgoing& message)
{
    // Used in three places that belong together: the ssl import, the context built in main, and
    // the keyword that passes it to connect.
    const bool insecure = verificationOff(connection);
    const auto [headers, subprotocols] = splitSubprotocols(connection.headers);
    std::vector<std::string> lines {"# pip install websockets", "import asyncio"};
    if (insecure)
        lines.push_back("import ssl");
    lines.insert(lines.end(), {"", "from websockets.asyncio.client import connect", "", "", "async def main():"});
    // check_hostname has to be switched off first: Python raises a ValueError if verify_mode is
    // set to CERT_NONE while it is still on.
    if (insecure)
        lines.insert(lines.end(), {"    ssl_context = ssl.create_default_context()", "    ssl_context.check_hostname = False",
                                   "    ssl_context.verify_mode = ssl.CERT_NONE"});
    std::vector<std::string> keywords;
    if (!headers.empty())
        keywords.push_back("additional_headers=" + pythonHeaderDict(mergedHeaders(headers), 2));
    if (!subprotocols.empty()) {
        std::vector<std::string> literals;
        for (const auto& subprotocol : subprotocols)
            literals.push_back(jsonStringLiteral(subprotocol));
        keywords.push_back("subprotocols=[" + TextScan::join(literals, ", ") + "]");
    }
    if (insecure)
        keywords.push_back("ssl=ssl_context");
    // With the URL alone the call stays on one line; otherwise each argument gets its own line,
    // and Python allows the comma after the last.
    if (keywords.empty())
        lines.push_back("    async with connect(" + jsonStringLiteral(connection.url) + ") as websocket:");
    else {
        lines.push_back("    async with connect(");
        lines.push_back("        " + jsonStringLiteral(connection.url) + ",");
        for (const auto& keyword : keywords)
            lines.push_back("        " + keyword + ",");
        lines.push_back("    ) as websocket:");
    }
    // The eight spaces put the send inside the "async with" block, where the connection is open. A
    // str is sent as a text message, bytes as a binary one.
    if (const auto* problem = std::get_if<Problem>(&message))
        lines.push_back("        # Not sent: " + commentText(problem->reason));
    else if (const auto* text = payloadOf(message, ConnectionPayload::Kind::text))
        lines.push_back("        await websocket.send(" + jsonStringLiteral(text->textValue()) + ")");
    else if (const auto* binary = payloadOf(message, ConnectionPayload::Kind::binary))
        lines.push_back("        await websocket.send(bytes.fromhex(" + jsonStringLiteral(hexText(binary->binaryValue())) + "))");
    // The loop prints incoming messages until the connection closes, which keeps the script
    // running after the send.
    lines.insert(lines.end(), {"        async for message in websocket:", "            print(message)", "", "", "asyncio.run(main())"});
    return joinLines(lines);
}

} // namespace TrevixKit::ConnectionCodeGeneration
