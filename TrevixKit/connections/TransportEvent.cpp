/*
 * Puts the end of a connection into words, judges whether it was a failure, and hashes the
 * reported values. The kind of an ending decides which of its optional fields mean something: a
 * code and reason from the server, a text for a failure, a status for a call. Each switch reads
 * only the fields of its kind and copes with their absence.
 */
#include <TrevixKit/connections/TransportEvent.h>

#include <TrevixKit/connections/Hash.h>
#include <TrevixKit/execution/HTTPStatus.h>
#include <platform/OutsideMarks.h>
#include <platform/Translate.h>

namespace TrevixKit {

std::string HandshakeResponse::statusLine() const
{
    return std::to_string(status) + " " + HTTPStatus::text(status);
}

std::string ConnectionEnding::text() const
{
    using KelvorPlatform::tr;
    switch (m_kind) {
    case Kind::byServer: {
        // Grows with what the server gave: code 1000 and reason "bye" read as Closed by the server
        // · 1000 · “bye”. A missing code or an absent or empty reason is left out together with
        // its separator.
        std::string text = tr("Closed by the server");
        if (m_code)
            text += " \u00B7 " + std::to_string(*m_code);
        if (m_text && !m_text->empty())
            text += " \u00B7 \u201C" + KelvorPlatform::markedName(*m_text) + "\u201D";
        return text;
    }
    case Kind::failed: return m_text.value_or("");
    case Kind::call: return m_status ? m_status->summary() : std::string();
    case Kind::byYou: return tr("Closed by you");
    case Kind::lost: return tr("Connection lost");
    case Kind::cancelled: return tr("Cancelled by you \u00B7 1 CANCELLED");
    }
    // Reached only by a value outside the enum, since each kind returns above.
    return {};
}

std::string ConnectionEnding::shortTitle() const
{
    using KelvorPlatform::tr;
    switch (m_kind) {
    case Kind::byServer:
        return m_code ? tr("Closed \u00B7 %1", {std::to_string(*m_code)}) : tr("Closed by the server");
    case Kind::failed: return tr("Couldn\u2019t connect");
    case Kind::call: return m_status ? GRPCStatus::codeText(m_status->code) : std::string();
    case Kind::byYou: return tr("Closed");
    case Kind::lost: return tr("Connection lost");
    case Kind::cancelled: return tr("Cancelled");
    }
    return {};
}

bool ConnectionEnding::isFailure() const
{
    switch (m_kind) {
    case Kind::failed:
    case Kind::lost: return true;
    // Status code 0 is OK in gRPC, so only another code is a failure; a call without a status is
    // not one.
    case Kind::call: return m_status && m_status->code != 0;
    case Kind::byServer:
    case Kind::byYou:
    case Kind::cancelled: return false;
    }
    return false;
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::HandshakeResponse>::operator()(const TrevixKit::HandshakeResponse& response) const noexcept
{
    // The presence flag tells a missing body from an empty one, which both hash as "".
    std::size_t seed = TrevixKit::hashCombine(std::hash<int>()(response.status), response.body.value_or(""),
                                              response.body.has_value());
    for (const auto& header : response.headers)
        seed = TrevixKit::hashCombine(seed, header.name, header.value);
    return seed;
}

std::size_t std::hash<TrevixKit::TransportClosure>::operator()(const TrevixKit::TransportClosure& closure) const noexcept
{
    // The flag also keeps a missing code apart from a real -1. A missing and an empty reason do
    // share a hash, which costs only a collision, as equality still tells them apart.
    std::size_t seed = TrevixKit::hashCombine(std::hash<int>()(closure.code.value_or(-1)), closure.code.has_value(),
                                              closure.reason.value_or(""), closure.lost);
    if (closure.status)
        seed = TrevixKit::hashCombine(seed, *closure.status);
    for (const auto& header : closure.trailers)
        seed = TrevixKit::hashCombine(seed, header.name, header.value);
    return seed;
}

std::size_t std::hash<TrevixKit::ConnectionEnding>::operator()(const TrevixKit::ConnectionEnding& ending) const noexcept
{
    // A missing code hashes as -1 and a missing text as "", so such endings may collide without
    // comparing equal.
    std::size_t seed = TrevixKit::hashCombine(static_cast<std::size_t>(ending.kind()), ending.code().value_or(-1),
                                              ending.reason().value_or(""));
    if (ending.status())
        seed = TrevixKit::hashCombine(seed, *ending.status());
    return seed;
}
