/*
 * Reads and writes the protobuf wire format. WireReader takes a key, then the payload that the
 * key's type calls for, moving its position forward as it goes; a group makes readField call
 * itself until the matching end key. Bad input is thrown as a ProtoWireError, whose reason is
 * already translated when the error is made. The append functions write the same forms the reader
 * takes in.
 */
#include <proto/Wire.h>

#include <proto/Texts.h>

#include <platform/Translate.h>

namespace TrevixProto {

using KelvorPlatform::tr;

std::optional<WireType> wireTypeFromRaw(std::int64_t raw)
{
    if (raw < 0 || raw > 5)
        return std::nullopt;
    return static_cast<WireType>(raw);
}

std::string ProtoWireError::description() const
{
    return trFormat("The protobuf bytes aren’t valid: %1.", {m_reason});
}

ProtoWireError ProtoWireError::numberCutOff() { return ProtoWireError(tr("a number is cut off")); }
ProtoWireError ProtoWireError::numberTooLong() { return ProtoWireError(tr("a number is too long")); }
ProtoWireError ProtoWireError::unknownWireType(int type)
{
    return ProtoWireError(trFormat("unknown wire type %1", {std::to_string(type)}));
}
ProtoWireError ProtoWireError::fieldNumberOutOfRange(std::uint64_t number)
{
    return ProtoWireError(trFormat("field number %1 is out of range", {std::to_string(number)}));
}
ProtoWireError ProtoWireError::fieldCutOff() { return ProtoWireError(tr("a field is cut off")); }
ProtoWireError ProtoWireError::groupsNestedTooDeep() { return ProtoWireError(tr("groups nested too deep")); }
ProtoWireError ProtoWireError::groupClosesWrong() { return ProtoWireError(tr("a group closes with the wrong number")); }
ProtoWireError ProtoWireError::groupNotClosed() { return ProtoWireError(tr("a group isn’t closed")); }
ProtoWireError ProtoWireError::messagesNestedTooDeep() { return ProtoWireError(tr("messages nested too deep")); }
ProtoWireError ProtoWireError::groupEndsNeverStarted() { return ProtoWireError(tr("a group ends that never started")); }

// Takes seven bits from each byte, lowest first. The position moves past the bytes already taken
// even when a later one fails, so a reader that has thrown doesn't stand at the start of a field.
std::uint64_t WireReader::readVarint()
{
    const std::size_t size = bytes.size();
    if (position >= size)
        throw ProtoWireError::numberCutOff();
    // Fast path: one byte.
    const std::uint8_t first = bytes[position];
    if (first < 0x80) {
        ++position;
        return first;
    }
    std::uint64_t value = 0;
    for (int k = 0; k < 10; ++k) {
        if (position >= size)
            throw ProtoWireError::numberCutOff();
        const std::uint8_t byte = bytes[position];
        if (k == 9) {
            // The tenth byte supplies bit 63 only, and ends the number whatever its high bit says.
            if (byte > 1)
                throw ProtoWireError::numberTooLong();
            ++position;
            return value | (static_cast<std::uint64_t>(byte) << 63);
        }
        // AC 02 reads as 0x2C + (2 << 7) = 44 + 256 = 300.
        value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * k);
        ++position;
        if (byte < 0x80)
            return value;
    }
    return value;   // not reached
}

ByteSlice WireReader::readBytes(std::int64_t n)
{
    // Comparing with what is left, not adding n to the position, keeps a huge n from overflowing.
    // It relies on the position never being past the end.
    if (n < 0 || static_cast<std::uint64_t>(n) > bytes.size() - position)
        throw ProtoWireError::fieldCutOff();
    ByteSlice out = bytes.subspan(position, static_cast<std::size_t>(n));
    position += static_cast<std::size_t>(n);
    return out;
}

std::uint32_t loadFixed32(const std::uint8_t* p)
{
    // Built byte by byte, so neither the host's byte order nor the alignment of p matters. The
    // caller must provide four bytes.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
        | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t loadFixed64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(loadFixed32(p)) | static_cast<std::uint64_t>(loadFixed32(p + 4)) << 32;
}

WireField WireReader::readField(int depth)
{
    const std::uint64_t key = readVarint();
    const int rawType = static_cast<int>(key & 7);
    if (rawType > 5)
        throw ProtoWireError::unknownWireType(rawType);
    // A key below 8 means field number 0; a key within 32 bits keeps the number at or below
    // 536,870,911, which fits the int. Key 0x08 is field 1 as a varint.
    if (key < 8 || key > 0xFFFFFFFFull)
        throw ProtoWireError::fieldNumberOutOfRange(key >> 3);
    WireField field;
    field.number = static_cast<int>(key >> 3);
    field.type = static_cast<WireType>(rawType);
    switch (field.type) {
    case WireType::varint:
        field.integer = readVarint();
        break;
    case WireType::fixed64:
        field.integer = loadFixed64(readBytes(8).data());
        break;
    case WireType::fixed32:
        field.integer = loadFixed32(readBytes(4).data());
        break;
    case WireType::lengthDelimited: {
        const std::uint64_t length = readVarint();
        // readBytes takes a signed count, so a length that wouldn't fit is refused before the
        // cast.
        if (length >= (1ull << 63))
            throw ProtoWireError::fieldCutOff();
        field.bytes = readBytes(static_cast<std::int64_t>(length));
        break;
    }
    case WireType::startGroup: {
        // Depths 0 to 99 may open a group, which bounds the recursion at 100 nested groups.
        if (depth > 99)
            throw ProtoWireError::groupsNestedTooDeep();
        const std::size_t start = position;
        while (position < bytes.size()) {
            // Remembered so that the body stops before the end key. The inner fields are parsed
            // just to find that key; the body is handed back undecoded.
            const std::size_t keyStart = position;
            const WireField inner = readField(depth + 1);
            if (inner.type != WireType::endGroup)
                continue;
            if (inner.number != field.number)
                throw ProtoWireError::groupClosesWrong();
            field.bytes = bytes.subspan(start, keyStart - start);
            return field;
        }
        throw ProtoWireError::groupNotClosed();
    }
    // The end key has no payload. At depth 0 it comes back like another field, so the caller has
    // to notice it.
    case WireType::endGroup:
        break;
    }
    return field;
}

void appendVarint(std::uint64_t value, Bytes& out)
{
    // 300 is written as AC 02: the cast keeps the low byte, with the high bit marking that more
    // follows. Zero still takes one byte.
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

void appendFixed32(std::uint32_t value, Bytes& out)
{
    // Lowest byte first, the order loadFixed32 reads.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void appendFixed64(std::uint64_t value, Bytes& out)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace TrevixProto
