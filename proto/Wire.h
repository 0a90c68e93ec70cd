#pragma once
#include <platform/Error.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TrevixProto {

using Bytes = std::vector<std::uint8_t>;
// A view into bytes owned elsewhere; field payloads share the input's storage.
using ByteSlice = std::span<const std::uint8_t>;

enum class WireType : int {
    varint = 0,
    fixed64 = 1,
    lengthDelimited = 2,
    startGroup = 3,
    endGroup = 4,
    fixed32 = 5,
};

// The wire type of a raw number, or none for 6, 7 and anything else.
std::optional<WireType> wireTypeFromRaw(std::int64_t raw);

// One field as read off the wire.
struct WireField {
    int number = 0;
    WireType type = WireType::varint;
    std::uint64_t integer = 0;   // varint, fixed64 and fixed32 values
    ByteSlice bytes;             // length-delimited payload or group body
};

class ProtoWireError final : public KelvorPlatform::Error {
public:
    explicit ProtoWireError(std::string reason) : m_reason(std::move(reason)) {}
    const std::string& reason() const { return m_reason; }
    std::string description() const override;   // "The protobuf bytes aren’t valid: <reason>."
    bool operator==(const ProtoWireError& other) const { return m_reason == other.m_reason; }

    // The reasons, as localised texts.
    static ProtoWireError numberCutOff();
    static ProtoWireError numberTooLong();
    static ProtoWireError unknownWireType(int type);
    static ProtoWireError fieldNumberOutOfRange(std::uint64_t number);
    static ProtoWireError fieldCutOff();
    static ProtoWireError groupsNestedTooDeep();
    static ProtoWireError groupClosesWrong();
    static ProtoWireError groupNotClosed();
    static ProtoWireError messagesNestedTooDeep();
    static ProtoWireError groupEndsNeverStarted();

private:
    std::string m_reason;
};

// Reads one field at a time off a byte slice. Nothing is copied: payloads are
// sub-slices of the input.
struct WireReader {
    ByteSlice bytes;
    std::size_t position = 0;

    WireReader() = default;
    explicit WireReader(ByteSlice input) : bytes(input) {}

    bool atEnd() const { return position >= bytes.size(); }
    // Callers pass 0; the depth grows only inside groups (at most 100 levels).
    WireField readField(int depth = 0);
    std::uint64_t readVarint();
    // The next n bytes; fails with "a field is cut off" when n is negative or too large.
    ByteSlice readBytes(std::int64_t n);
};

void appendVarint(std::uint64_t value, Bytes& out);

// Whole-message helpers used by the codec and the descriptor reader.
std::uint32_t loadFixed32(const std::uint8_t* p);
std::uint64_t loadFixed64(const std::uint8_t* p);
void appendFixed32(std::uint32_t value, Bytes& out);
void appendFixed64(std::uint64_t value, Bytes& out);
inline void appendKey(int number, WireType type, Bytes& out)
{
    appendVarint((static_cast<std::uint64_t>(number) << 3) | static_cast<std::uint64_t>(type), out);
}

} // namespace TrevixProto
