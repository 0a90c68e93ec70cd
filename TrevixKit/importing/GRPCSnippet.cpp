// The grpcurl command of a gRPC connection.
#include <TrevixKit/importing/ConnectionCodeGenerator.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/model/ConnectionSettings.h>
#include <TrevixKit/importing/ConnectionSnippetText.h>
#include <TrevixKit/importing/SnippetText.h>
#include <TrevixKit/protocols/SocketIO.h>
#include <platform/NumberText.h>
#include <platform/Translate.h>

#include <algorithm>
#include <cmath>

namespace TrevixKit::ConnectionCodeGeneration {

using namespace ConnectionSnippetText;

// The command is gathered as a list of parts that commandLine joins at the end, with any notes
// placed above it as shell comments. Two cases return early with a message in place of a command:
// no service or method chosen, and an address without a usable host.
std::string grpcurlText(const ResolvedConnection& connection, const Connection& stored, const VariableContext& variables,
                        const ConnectionCodeContext& context)
{
    using KelvorPlatform::tr;
    if (stored.service.empty() || stored.method.empty())
        return "# " + tr("Choose a method to see the command.");
    const auto parts = URLComponents::parse(connection.url);
    if (!parts || parts->hostWithoutBrackets().empty())
        return ConnectionError::invalidURL(connection.url).description();
    const bool secure = isSecureScheme(parts->scheme);
    const auto settings = GRPCSettings::parse(connection.options);

    std::string first = "grpcurl";
    // grpcurl uses TLS unless told otherwise, so a scheme that is not secure needs -plaintext.
    // -insecure keeps TLS but skips the certificate check, so the two are never written together.
    if (!secure)
        first += " -plaintext";
    else if (!connection.settings.verifyTLS)
        first += " -insecure";
    std::vector<std::string> commandParts {first};
    for (const auto& header : connection.headers)
        commandParts.push_back("-H " + shellQuoted(header.name + ": " + header.value));
    // A server name of only spaces and tabs counts as none. The npos test must come before substr,
    // which throws when its start lies past the end. For " api.test " start is 1, the last kept
    // index 8 and the length 8.
    const auto authority = [&] {
        std::string text = variables.resolve(settings.serverName, 0);
        const auto start = text.find_first_not_of(" \t");
        return start == std::string::npos ? std::string() : text.substr(start, text.find_last_not_of(" \t") - start + 1);
    }();
    if (!authority.empty())
        commandParts.push_back("-authority " + shellQuoted(authority));
    if (settings.deadline > 0)
        commandParts.push_back("-max-time " + KelvorPlatform::numberText(settings.deadline));
    // The setting counts mebibytes and is capped at 4096, which gives 4294967296 bytes and so
    // needs 64 bits. Fractions work too: 0.5 becomes 524288.
    const auto maxBytes = static_cast<std::int64_t>(std::trunc(std::min(settings.maxMessageSize, 4096.0) * 1048576));
    // 4194304 bytes, a setting of 4, is grpcurl's own default, so the option is left out.
    if (maxBytes != 4194304)
        commandParts.push_back("-max-msg-sz " + std::to_string(maxBytes));
    // Without -proto options grpcurl asks the server's reflection service for the schema.
    if (!stored.protoFiles.empty() && context.protoFolder) {
        commandParts.push_back("-import-path " + shellQuoted(*context.protoFolder));
        for (const auto& file : stored.protoFiles)
            commandParts.push_back("-proto " + shellQuoted(file));
    }
    std::vector<std::string> notes;
    if (secure && context.hasClientIdentity)
        notes.push_back(tr("The client certificate is in the keyring: export it and add -cert client.pem -key client-key.pem."));
    const std::string request = variables.resolve(stored.message.text, 0);
    // Trimming serves only this test. A message that compactJSON cannot handle is passed on just
    // as it was written.
    if (!trimmed(request).empty()) {
        if (context.callKind && sendsStream(*context.callKind))
            notes.push_back(tr("A stream from the client: put the next messages after this one in -d."));
        commandParts.push_back("-d " + shellQuoted(SocketIO::compactJSON(request).value_or(request)));
    }
    const std::string host = parts->hostWithoutBrackets();
    const int port = parts->port.value_or(secure ? 443 : 80);
    // A colon in the host means IPv6, whose brackets were removed above and are needed again
    // before the port: "::1" with port 50051 becomes "[::1]:50051".
    const std::string address = (host.find(':') != std::string::npos ? "[" + host + "]:" : host + ":") + std::to_string(port);
    // The address and the method are positional, and grpcurl stops reading options at the first
    // positional argument, so this part goes last.
    commandParts.push_back(shellQuoted(address) + " " + shellQuoted(stored.service + "/" + stored.method));
    return shellComments(notes) + commandLine(commandParts);
}

} // namespace TrevixKit::ConnectionCodeGeneration
