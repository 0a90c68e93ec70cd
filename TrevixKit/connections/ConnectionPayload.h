#pragma once
#include <TrevixKit/connections/GRPCCall.h>
#include <TrevixKit/connections/MessageLabel.h>
#include <TrevixKit/protocols/MQTTValues.h>
#include <TrevixKit/protocols/SocketIO.h>
#include <platform/Bytes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace TrevixKit {

// The number of bytes hexPreview renders unless told otherwise.
inline constexpr std::size_t hexPreviewLimit = 65536;

// Bytes as lower-case hexadecimal pairs separated by spaces; past `limit` bytes, " … " and
// the rest as a byte count with " more". The work is bounded by the limit.
std::string hexPreview(const KelvorPlatform::Bytes& bytes, std::size_t limit = hexPreviewLimit);

// One message on a live connection, in either direction: a text or binary frame, a
// Socket.IO event, an MQTT publish or a gRPC message. Transports build them of what they
// receive and send what the session gives them.
class ConnectionPayload {
public:
    enum class Kind { text, binary, event, publish, grpc };

    static ConnectionPayload text(std::string text) { return ConnectionPayload(std::move(text)); }
    static ConnectionPayload binary(KelvorPlatform::Bytes bytes) { return ConnectionPayload(std::move(bytes)); }
    static ConnectionPayload event(SocketIOEmit emit) { return ConnectionPayload(std::move(emit)); }
    static ConnectionPayload publish(MQTTPublish publish) { return ConnectionPayload(std::move(publish)); }
    static ConnectionPayload grpc(GRPCMessage message) { return ConnectionPayload(std::move(message)); }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    // Each accessor is for its own kind only (the others throw std::bad_variant_access).
    const std::string& textValue() const { return std::get<0>(m_value); }
    const KelvorPlatform::Bytes& binaryValue() const { return std::get<1>(m_value); }
    const SocketIOEmit& emit() const { return std::get<2>(m_value); }
    const MQTTPublish& publishValue() const { return std::get<3>(m_value); }
    const GRPCMessage& grpcValue() const { return std::get<4>(m_value); }

    // Bytes: UTF-8 of a text, the bytes, the emit's wire size, a publish's payload (topic and
    // properties not counted), a gRPC message's encoded bytes.
    std::int64_t size() const;
    // The payload as one text for the log.
    std::string displayText() const;
    // The text is a hexadecimal rendering of bytes, not the message's own text.
    bool displaysAsBinary() const;
    // The event of an emit, the topic of a publish; none for the others.
    std::optional<MessageLabel> label() const;

    bool operator==(const ConnectionPayload&) const = default;

private:
    using Value = std::variant<std::string, KelvorPlatform::Bytes, SocketIOEmit, MQTTPublish, GRPCMessage>;
    template<class T>
    explicit ConnectionPayload(T value) : m_value(std::in_place_type<T>, std::move(value)) {}
    Value m_value;
    friend struct std::hash<ConnectionPayload>;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::ConnectionPayload> { std::size_t operator()(const TrevixKit::ConnectionPayload&) const noexcept; };
