#include <TrevixKit/connections/GRPCCall.h>

#include <TrevixKit/connections/Hash.h>
#include <platform/Translate.h>

#include <array>

namespace TrevixKit {

bool sendsStream(GRPCCallKind kind)
{
    return kind == GRPCCallKind::clientStreaming || kind == GRPCCallKind::bidirectional;
}

std::string title(GRPCCallKind kind)
{
    using KelvorPlatform::tr;
    switch (kind) {
    case GRPCCallKind::unary: return tr("Unary");
    case GRPCCallKind::serverStreaming: return tr("Server streaming");
    case GRPCCallKind::clientStreaming: return tr("Client streaming");
    case GRPCCallKind::bidirectional: return tr("Bidirectional");
    }
    return {};
}

std::string GRPCStatus::codeText(int code)
{
    static constexpr std::array<std::string_view, 17> names {
        "OK",           "CANCELLED",         "UNKNOWN",        "INVALID_ARGUMENT", "DEADLINE_EXCEEDED", "NOT_FOUND",
        "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION", "ABORTED",  "OUT_OF_RANGE",
        "UNIMPLEMENTED", "INTERNAL",         "UNAVAILABLE",    "DATA_LOSS",        "UNAUTHENTICATED"};
    if (code >= 0 && code < static_cast<int>(names.size()))
        return std::to_string(code) + " " + std::string(names[static_cast<std::size_t>(code)]);
    return std::to_string(code);
}

std::string GRPCStatus::summary() const
{
    std::string text = codeText(code);
    if (message && !message->empty())
        text += " \u00B7 \u201C" + *message + "\u201D";
    return text;
}

} // namespace TrevixKit

using TrevixKit::hashCombine;

std::size_t std::hash<TrevixKit::GRPCMessage>::operator()(const TrevixKit::GRPCMessage& message) const noexcept
{
    return hashCombine(TrevixKit::hashBytes(message.bytes), message.json);
}

std::size_t std::hash<TrevixKit::GRPCStatus>::operator()(const TrevixKit::GRPCStatus& status) const noexcept
{
    return hashCombine(std::hash<int>()(status.code), status.message.value_or(""), status.message.has_value());
}

std::size_t std::hash<TrevixKit::GRPCCall>::operator()(const TrevixKit::GRPCCall& call) const noexcept
{
    std::size_t seed = hashCombine(std::hash<std::string>()(call.path), static_cast<int>(call.kind), call.deadline,
                                   call.maxMessageBytes, call.serverName.value_or(""));
    if (call.request)
        seed = hashCombine(seed, std::hash<TrevixKit::GRPCMessage>()(*call.request));
    if (call.identity)
        seed = hashCombine(seed, TrevixKit::hashBytes(*call.identity));
    return seed;
}
