#include <grpc/GRPCFailure.h>

#include <TrevixKit/connections/ConnectionSession.h>
#include <platform/Translate.h>

#include <cmath>

namespace TrevixGRPC {

using KelvorPlatform::tr;

namespace {

std::string with(std::string text, std::string_view placeholder, std::string_view value)
{
    if (const auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

bool contains(std::string_view message, std::string_view fragment)
{
    return message.find(fragment) != std::string_view::npos;
}

// The reason OpenSSL gave, as grpc quotes it after "SSL_ERROR_SSL: error:...:".
std::string tlsReason(std::string_view message)
{
    const auto ssl = message.find("SSL_ERROR_SSL: ");
    if (ssl == std::string_view::npos) {
        // "... ipv4:127.0.0.1:50051: Peer name x is not in peer certificate": the last part.
        const auto last = message.rfind(": ");
        return std::string(last == std::string_view::npos ? message : message.substr(last + 2));
    }
    std::string_view rest = message.substr(ssl + 15);
    // "error:0A000086:SSL routines::certificate verify failed" -> the text after the last "::" or ":".
    if (const auto routines = rest.find("::"); routines != std::string_view::npos)
        rest = rest.substr(routines + 2);
    else if (const auto colon = rest.rfind(':'); colon != std::string_view::npos)
        rest = rest.substr(colon + 1);
    if (const auto end = rest.find_first_of("\n\"}"); end != std::string_view::npos)
        rest = rest.substr(0, end);
    while (!rest.empty() && rest.back() == '.')
        rest.remove_suffix(1);
    return std::string(rest);
}

} // namespace

std::optional<std::string> GRPCFailure::connectionText(std::string_view message, const GRPCChannel& channel)
{
    const std::string target = channel.target();
    struct Row {
        std::string_view fragment;
        std::string_view sentence;   // %target, %host, %reason
    };
    // Checked in order: the TLS rows name OpenSSL's reasons, which grpc quotes inside
    // wider messages that also say "connection".
    static const Row rows[] = {
        {"certificate verify failed",
         KT_TR_NOOP("The server’s certificate couldn’t be verified (%reason). You can turn off verification, or set the Server "
         "name, in Settings.")},
        {"Peer name", KT_TR_NOOP("The server’s certificate couldn’t be verified (%reason). You can turn off verification, or set "
                      "the Server name, in Settings.")},
        {"tlsv13 alert certificate required",
         KT_TR_NOOP("The server refused this computer’s certificate (%reason). Choose a client certificate in Settings.")},
        {"sslv3 alert bad certificate",
         KT_TR_NOOP("The server refused this computer’s certificate (%reason). Choose a client certificate in Settings.")},
        {"alert unknown ca",
         KT_TR_NOOP("The server refused this computer’s certificate (%reason). Choose a client certificate in Settings.")},
        {"wrong version number",
         KT_TR_NOOP("The TLS handshake failed (%reason). Is this a TLS port? Plain gRPC uses grpc://.")},
        {"packet length too long",
         KT_TR_NOOP("The TLS handshake failed (%reason). Is this a TLS port? Plain gRPC uses grpc://.")},
        {"SSL_ERROR_SSL", KT_TR_NOOP("The TLS handshake failed: %reason.")},
        {"Connection refused",
         KT_TR_NOOP("Nothing answers on %target: the connection was refused. Check the address and the port.")},
        {"Connection reset by peer", KT_TR_NOOP("The server on %target ended the connection.")},
        {"Broken pipe", KT_TR_NOOP("The server on %target ended the connection.")},
        {"Network is unreachable", KT_TR_NOOP("The network can’t reach %target. Check your connection.")},
        {"No route to host", KT_TR_NOOP("The network can’t reach %target. Check your connection.")},
        {"Connection timed out", KT_TR_NOOP("The connection to %target timed out.")},
        {"DNS resolution failed", KT_TR_NOOP("Couldn’t find “%host”. Check the address.")},
        {"Name or service not known", KT_TR_NOOP("Couldn’t find “%host”. Check the address.")},
        {"Trying to connect an http1.x server", KT_TR_NOOP("The server on %target doesn’t speak HTTP/2: is it a gRPC server?")},
        // With TLS 1.3 a server checks the client's certificate after the handshake and drops
        // the connection; grpc only sees the read fail.
        {"Endpoint read failed", "ENDED"},
        {"Connection Closed", "CLOSED"},
        {"Socket closed", "CLOSED"},
        {"Endpoint closing", "CLOSED"},
    };
    for (const auto& row : rows) {
        if (!contains(message, row.fragment))
            continue;
        std::string sentence;
        if (row.sentence == "ENDED") {
            sentence = channel.secure ? tr("The server refused this computer’s certificate (it closed the connection "
                                           "after the TLS handshake). Choose a client certificate in Settings.")
                                      : tr("The server on %target ended the connection.");
        } else if (row.sentence == "CLOSED") {
            sentence = channel.secure
                ? tr("The server on %target closed the connection during TLS.")
                : tr("The server on %target closed the connection before HTTP/2. Is it a TLS port? Then use grpcs://.");
        } else {
            sentence = tr(row.sentence);
        }
        sentence = with(std::move(sentence), "%target", target);
        sentence = with(std::move(sentence), "%host", channel.host);
        return with(std::move(sentence), "%reason", tlsReason(message));
    }
    return std::nullopt;
}

std::string GRPCFailure::deadlineText(double deadline)
{
    const std::string amount = deadline < 1 ? tr("%1 ms", {std::to_string(std::llround(deadline * 1000))})
                                            : TrevixKit::durationText(deadline);
    return with(tr("No answer within %1 (Deadline in Settings)."), "%1", amount);
}

GRPCFailure GRPCFailure::classify(int code, std::string message, std::vector<TrevixKit::HTTPHeader> trailers,
                                  const GRPCChannel& channel, double deadline, bool cancelledByCaller)
{
    if (cancelledByCaller)
        return cancelled();
    if (code == 14 && trailers.empty()) {
        if (auto sentence = connectionText(message, channel))
            return GRPCFailure::sentence(std::move(*sentence));
        if (contains(message, "connect") || contains(message, "resolve"))
            return GRPCFailure::sentence(std::move(message));
    }
    GRPCFailure failure;
    failure.kind = Kind::status;
    failure.code = code;
    failure.message = code == 4 && deadline > 0 ? deadlineText(deadline) : std::move(message);
    failure.trailers = std::move(trailers);
    return failure;
}

} // namespace TrevixGRPC
