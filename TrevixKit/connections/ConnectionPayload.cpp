/*
 * Measures, renders, labels and hashes a message according to its kind. The log takes its text,
 * size, binary flag and label from here, so displayText() and displaysAsBinary() have to reach the
 * same verdict on whether bytes are shown as text. The kind is the variant's index, which means
 * the Kind values and the variant's types must stay in the same order.
 */
#include <TrevixKit/connections/ConnectionPayload.h>

#include <TrevixKit/connections/Hash.h>
#include <platform/ByteCount.h>
#include <platform/Text.h>
#include <platform/Translate.h>

namespace TrevixKit {

std::string hexPreview(const KelvorPlatform::Bytes& bytes, std::size_t limit)
{
    static constexpr char digits[] = "0123456789abcdef";
    // With the default limit this gives at most 65,536 pairs, or 196,607 characters before the
    // closing note, however large the message is.
    const std::size_t shown = std::min(bytes.size(), limit);
    std::string text;
    text.reserve(shown * 3);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            text += ' ';
        // The high half of the byte comes first: 0x3f gives 3 and then 15, written "3f".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    if (bytes.size() > limit)
        text += " \u2026 " + KelvorPlatform::tr("%1 more", {KelvorPlatform::formatByteCount(static_cast<std::int64_t>(bytes.size() - limit))});
    return text;
}

namespace {
// A view without a copy; it is valid only as long as the bytes are.
std::string_view asText(const KelvorPlatform::Bytes& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
} // namespace

std::int64_t ConnectionPayload::size() const
{
    switch (kind()) {
    case Kind::text: return static_cast<std::int64_t>(textValue().size());
    case Kind::binary: return static_cast<std::int64_t>(binaryValue().size());
    case Kind::event: return emit().size();
    case Kind::publish: return static_cast<std::int64_t>(publishValue().payload.size());
    case Kind::grpc: return static_cast<std::int64_t>(grpcValue().bytes.size());
    }
    return 0;
}

bool ConnectionPayload::displaysAsBinary() const
{
    switch (kind()) {
    case Kind::binary: return true;
    // Publish payloads carry no text flag here, so valid UTF-8 decides. An empty payload counts as
    // text.
    case Kind::publish: return !KelvorPlatform::isValidUTF8(asText(publishValue().payload));
    default: return false;
    }
}

std::string ConnectionPayload::displayText() const
{
    switch (kind()) {
    case Kind::text: return textValue();
    case Kind::binary: return hexPreview(binaryValue());
    case Kind::event: return SocketIO::argumentsText(emit().arguments);
    case Kind::publish: {
        const auto& payload = publishValue().payload;
        if (KelvorPlatform::isValidUTF8(asText(payload)))
            return std::string(asText(payload));
        return hexPreview(payload);
    }
    // Shows the JSON form, while size() counts the encoded bytes, so the two lengths need not
    // agree.
    case Kind::grpc: return grpcValue().json;
    }
    return {};
}

std::optional<MessageLabel> ConnectionPayload::label() const
{
    if (kind() == Kind::event)
        return MessageLabel::event(emit().event);
    if (kind() == Kind::publish)
        return MessageLabel::topic(publishValue().topic);
    return std::nullopt;
}

// Only an acknowledgement gets a prefix. The log folds this title into its search text, so
// searching for the prefix finds acknowledgements too.
std::string MessageLabel::title() const
{
    if (kind == Kind::ack)
        return KelvorPlatform::tr("Ack \u00B7 ") + name;
    return name;
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::ConnectionPayload>::operator()(const TrevixKit::ConnectionPayload& payload) const noexcept
{
    using Kind = TrevixKit::ConnectionPayload::Kind;
    // Starting from the kind lets a text and a binary message with the same bytes hash
    // differently, in line with operator==, which treats them as unequal.
    const std::size_t seed = static_cast<std::size_t>(payload.kind());
    switch (payload.kind()) {
    case Kind::text: return TrevixKit::hashCombine(seed, payload.textValue());
    case Kind::binary: return TrevixKit::hashMix(seed, TrevixKit::hashBytes(payload.binaryValue()));
    case Kind::event: return TrevixKit::hashCombine(seed, payload.emit());
    case Kind::publish: return TrevixKit::hashCombine(seed, payload.publishValue());
    case Kind::grpc: return TrevixKit::hashCombine(seed, payload.grpcValue());
    }
    return seed;
}
