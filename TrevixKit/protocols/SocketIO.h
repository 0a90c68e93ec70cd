#pragma once
// Socket.IO over Engine.IO 4 as text and values: packets, the Engine.IO open packet, the
// event packet of an emit, received arguments rendered for the log, and the JSON helpers
// used by the connection model. Pure functions; no input or output. Any thread.
#include <platform/Bytes.h>
#include <platform/Error.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace TrevixKit {

// One argument of an outgoing event: a JSON text, or bytes sent as a binary attachment.
struct SocketIOArgument {
    enum class Kind { json, binary };
    Kind kind = Kind::json;
    std::string json;
    KelvorPlatform::Bytes bytes;

    static SocketIOArgument makeJSON(std::string text) { return {Kind::json, std::move(text), {}}; }
    static SocketIOArgument makeBinary(KelvorPlatform::Bytes data) { return {Kind::binary, {}, std::move(data)}; }

    bool operator==(const SocketIOArgument&) const = default;
};

namespace SocketIO {
struct Packet;
}

// One Socket.IO event to send. ackTimeout (seconds) is present when an acknowledgement is
// asked for.
struct SocketIOEmit {
    std::string event;
    std::vector<SocketIOArgument> arguments;
    std::optional<double> ackTimeout;

    // The event packet and its binary attachments in order.
    std::pair<SocketIO::Packet, std::vector<KelvorPlatform::Bytes>> packet(std::string_view nameSpace,
                                                                            std::optional<std::int64_t> id) const;
    // The bytes the emit takes on the wire: the Engine.IO message type, the packet text on
    // the main namespace without an id, and the attachments.
    std::int64_t size() const;

    bool operator==(const SocketIOEmit&) const = default;
};

namespace SocketIO {

inline constexpr std::string_view defaultPath = "/socket.io/";

enum class PacketType { connect = 0, disconnect = 1, event = 2, ack = 3, connectError = 4, binaryEvent = 5, binaryAck = 6 };

// A packet the server sent that cannot be read.
class ProtocolError final : public KelvorPlatform::Error {
public:
    explicit ProtocolError(std::string packetText) : m_packetText(std::move(packetText)) {}
    const std::string& packetText() const { return m_packetText; }
    // Shows at most the first 80 characters of the packet.
    std::string description() const override;
    bool operator==(const ProtocolError& other) const { return m_packetText == other.m_packetText; }

private:
    std::string m_packetText;
};

struct Packet {
    PacketType type = PacketType::event;
    std::string nameSpace = "/";   // "namespace" in the protocol; a C++ keyword
    std::optional<std::int64_t> id;
    std::optional<std::string> data;   // the JSON exactly as written
    std::int64_t attachments = 0;      // binary types only

    // The text form: type, attachment count and "-", namespace and "," (not for "/"), id, data.
    std::string encoded() const;
    // Throws ProtocolError with the whole text.
    static Packet parse(std::string_view text);

    bool operator==(const Packet&) const = default;
};

// The payload of the Engine.IO open packet; ping times in milliseconds.
struct EngineOpen {
    std::string sid;
    std::vector<std::string> upgrades;
    double pingInterval = 0;
    double pingTimeout = 0;
    std::optional<std::int64_t> maxPayload;

    // The text of an Engine.IO packet starting with "0". Throws ProtocolError.
    static EngineOpen parse(std::string_view text);

    bool operator==(const EngineOpen&) const = default;
};

// What the log shows of a received event or acknowledgement.
struct Arguments {
    std::optional<std::string> event;   // none for acknowledgements
    std::string text;                   // a JSON array text, binary parts as previews

    // Throws ProtocolError with the packet's text form.
    static Arguments read(const Packet& packet, const std::vector<KelvorPlatform::Bytes>& attachments);

    bool operator==(const Arguments&) const = default;
};

struct Reason {
    std::string text;
    std::vector<std::string> details;
    bool operator==(const Reason&) const = default;
};

// The event names an app may not emit; compared exactly.
const std::set<std::string, std::less<>>& reservedEvents();

// The reason of a disconnect or connect-error packet.
Reason reason(const Packet& packet);
// The first `count` Unicode scalars of a text, invalid UTF-8 repaired first.
std::string prefixScalars(std::string_view text, std::size_t count);
// "<n bytes: 01 02 …>": the first 32 bytes in hexadecimal.
std::string binaryPreview(const KelvorPlatform::Bytes& bytes);
// The arguments as one JSON array text; binary ones as a string of their preview.
std::string argumentsText(const std::vector<SocketIOArgument>& arguments);
// The JSON without a byte-order mark and without whitespace outside strings; none when
// the text is not JSON.
std::optional<std::string> compactJSON(std::string_view text);
bool isJSONObject(std::string_view text);

} // namespace SocketIO
} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::SocketIOArgument> { std::size_t operator()(const TrevixKit::SocketIOArgument&) const noexcept; };
template<>
struct std::hash<TrevixKit::SocketIOEmit> { std::size_t operator()(const TrevixKit::SocketIOEmit&) const noexcept; };
