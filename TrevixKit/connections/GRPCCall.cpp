/*
 * Turns gRPC call kinds and status codes into text, reads kinds back from text, and hashes the
 * call values. The raw names are the fixed form that grpcCallKindFrom compares and the hash of a
 * kind uses, while title gives the translated form for display. The hashes draw on the parts that
 * equality compares, so equal values hash alike. The hash of a whole call builds on those of its
 * kind, request and reader through hashCombine.
 */
#include <TrevixKit/connections/GRPCCall.h>

#include <TrevixKit/connections/Hash.h>
#include <platform/OutsideMarks.h>
#include <platform/Translate.h>

#include <array>

namespace TrevixKit {

// The list grpcCallKindFrom searches. A new kind must be added here as well as in rawValue, or its
// text reads back as none.
static constexpr std::array allCallKinds {GRPCCallKind::unary, GRPCCallKind::serverStreaming,
                                          GRPCCallKind::clientStreaming, GRPCCallKind::bidirectional};

std::string_view rawValue(GRPCCallKind kind)
{
    switch (kind) {
    case GRPCCallKind::unary: return "unary";
    case GRPCCallKind::serverStreaming: return "serverStreaming";
    case GRPCCallKind::clientStreaming: return "clientStreaming";
    case GRPCCallKind::bidirectional: return "bidirectional";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "unary";
}

std::optional<GRPCCallKind> grpcCallKindFrom(std::string_view text)
{
    for (auto kind : allCallKinds) {
        if (rawValue(kind) == text)
            return kind;
    }
    return std::nullopt;
}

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

std::string_view GRPCStatus::codeName(int code)
{
    static constexpr std::array<std::string_view, 17> names {
        "OK",           "CANCELLED",         "UNKNOWN",        "INVALID_ARGUMENT", "DEADLINE_EXCEEDED", "NOT_FOUND",
        "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION", "ABORTED",  "OUT_OF_RANGE",
        "UNIMPLEMENTED", "INTERNAL",         "UNAVAILABLE",    "DATA_LOSS",        "UNAUTHENTICATED"};
    // The code itself is the index, so the order of the names must hold: 16 gives UNAUTHENTICATED.
    // 17 and -1 give an empty view, for which codeText writes the bare number.
    if (code >= 0 && code < static_cast<int>(names.size()))
        return names[static_cast<std::size_t>(code)];
    return {};
}

std::string GRPCStatus::codeText(int code)
{
    const std::string_view name = codeName(code);
    return name.empty() ? std::to_string(code) : std::to_string(code) + " " + std::string(name);
}

std::string GRPCStatus::summary() const
{
    std::string text = codeText();
    if (message && !message->empty())
        text += " \u00B7 \u201C" + KelvorPlatform::markedName(*message) + "\u201D";
    return text;
}

} // namespace TrevixKit

using TrevixKit::hashCombine;

std::size_t std::hash<TrevixKit::GRPCCallKind>::operator()(TrevixKit::GRPCCallKind kind) const noexcept
{
    return std::hash<std::string_view>()(TrevixKit::rawValue(kind));
}

std::size_t std::hash<TrevixKit::GRPCMessage>::operator()(const TrevixKit::GRPCMessage& message) const noexcept
{
    return hashCombine(TrevixKit::hashBytes(message.bytes), message.json);
}

std::size_t std::hash<TrevixKit::GRPCResponseReader>::operator()(const TrevixKit::GRPCResponseReader& reader) const noexcept
{
    // Follows operator==, which compares ids only; a std::function has no hash of its own.
    return std::hash<KelvorPlatform::UUID>()(reader.id());
}

std::size_t std::hash<TrevixKit::GRPCStatus>::operator()(const TrevixKit::GRPCStatus& status) const noexcept
{
    // The flag keeps an absent message apart from an empty one, which value_or alone would hash
    // the same.
    return hashCombine(std::hash<int>()(status.code), status.message.has_value(), status.message.value_or(""));
}

std::size_t std::hash<TrevixKit::GRPCCall>::operator()(const TrevixKit::GRPCCall& call) const noexcept
{
    // The fields in declaration order, a presence flag before each optional one.
    std::size_t seed = hashCombine(std::hash<std::string>()(call.path), call.kind, call.request.has_value());
    if (call.request)
        seed = hashCombine(seed, *call.request);
    // The deadline compares as a double, and std::hash gives 0.0 and -0.0 the same result, in step
    // with that equality.
    seed = hashCombine(seed, call.responses, call.deadline, call.maxMessageBytes, call.serverName.has_value());
    if (call.serverName)
        seed = hashCombine(seed, *call.serverName);
    seed = hashCombine(seed, call.identity.has_value());
    if (call.identity)
        seed = hashCombine(seed, *call.identity);
    return seed;
}
