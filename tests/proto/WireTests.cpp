/*
 * Feeds hand-written protobuf wire bytes to WireReader and appendVarint, and checks the decoded
 * fields, the read position and the wording of failures. The two helpers wrap a single field read:
 * firstField turns a ProtoWireError into a string, and reasonOf reduces the outcome to one text,
 * so malformed input can be checked from a table. Tests that look at the position or read several
 * values build a reader themselves. Field payloads are views, so the input must outlive any use of
 * them.
 */
#include "ProtoTestSupport.h"

#include <proto/Wire.h>

#include <gtest/gtest.h>

using namespace TrevixProto;
using ProtoTestSupport::bytes;

namespace {

// Reads the first field, or returns the failure's reason.
std::variant<WireField, std::string> firstField(const Bytes& input)
{
    WireReader reader{ByteSlice(input)};
    try {
        return reader.readField(0);
    } catch (const ProtoWireError& error) {
        return error.reason();
    }
}

// A successful read becomes "(no failure)", so a missing failure shows up as a plain text mismatch
// rather than an exception from std::get.
std::string reasonOf(const Bytes& input)
{
    auto result = firstField(input);
    return std::holds_alternative<std::string>(result) ? std::get<std::string>(result) : "(no failure)";
}

} // namespace

TEST(Wire, ReadsEachWireType)
{
    // A key is the field number shifted left by 3, plus the wire type: 0x08 is field 1, type 0.
    // The value holds 7 bits a byte, lowest group first: 0x16 + (0x01 << 7) = 22 + 128 = 150.
    const Bytes varint = bytes({0x08, 0x96, 0x01});
    WireReader reader{ByteSlice(varint)};
    WireField f = reader.readField(0);
    EXPECT_EQ(f.number, 1);
    EXPECT_EQ(f.type, WireType::varint);
    EXPECT_EQ(f.integer, 150u);
    EXPECT_TRUE(reader.atEnd());

    const Bytes text = bytes({0x0A, 0x03, 'a', 'b', 'c'});
    f = std::get<WireField>(firstField(text));
    EXPECT_EQ(f.type, WireType::lengthDelimited);
    EXPECT_EQ(std::string(f.bytes.begin(), f.bytes.end()), "abc");
    EXPECT_EQ(f.bytes.data(), text.data() + 2);   // a view into the input, not a copy

    // 0x11 is field 2 with type 1 (eight bytes), 0x1D is field 3 with type 5 (four bytes). Both
    // values are little-endian, so the first byte ends up lowest.
    const Bytes fixed = bytes({0x11, 1, 2, 3, 4, 5, 6, 7, 8, 0x1D, 0xAA, 0xBB, 0xCC, 0xDD});
    WireReader fixedReader{ByteSlice(fixed)};
    f = fixedReader.readField(0);
    EXPECT_EQ(f.type, WireType::fixed64);
    EXPECT_EQ(f.integer, 0x0807060504030201ull);
    f = fixedReader.readField(0);
    EXPECT_EQ(f.type, WireType::fixed32);
    EXPECT_EQ(f.integer, 0xDDCCBBAAull);
    EXPECT_TRUE(f.bytes.empty());
}

TEST(Wire, GroupsAreReadWhole)
{
    // 0x0B opens group 1, 0x10 0x01 is a field inside it and 0x0C closes it. The trailing 0x10
    // 0x05 lies outside and must stay unread.
    const Bytes group = bytes({0x0B, 0x10, 0x01, 0x0C, 0x10, 0x05});
    WireReader reader{ByteSlice(group)};
    const WireField f = reader.readField(0);
    EXPECT_EQ(f.type, WireType::startGroup);
    EXPECT_EQ(ProtoTestSupport::hex(Bytes(f.bytes.begin(), f.bytes.end())), "10 01");
    EXPECT_EQ(reader.position, 4u);   // just after the end key

    // A lone end key is returned; whether it is allowed is the caller's decision.
    const WireField end = std::get<WireField>(firstField(bytes({0x0C})));
    // The input was a temporary that is gone by now, so only the number and type may be looked at,
    // not the bytes view.
    EXPECT_EQ(end.type, WireType::endGroup);
    EXPECT_EQ(end.number, 1);

    auto nested = [](int levels) {
        Bytes b;
        for (int i = 0; i < levels; ++i)
            b.push_back(0x0B);
        for (int i = 0; i < levels; ++i)
            b.push_back(0x0C);
        return b;
    };
    // These two calls pin the nesting limit from both sides: 100 levels pass, 101 fail.
    EXPECT_EQ(reasonOf(nested(100)), "(no failure)");
    EXPECT_EQ(reasonOf(nested(101)), "groups nested too deep");
}

TEST(Wire, MalformedInputFailsWithItsReason)
{
    struct Row {
        const char* name;
        Bytes input;
        const char* reason;
    };
    // After the key come nine bytes that all announce another one. They supply 9 * 7 = 63 bits, so
    // a tenth byte has room for bit 63 only: 0x01 fits, while the 0x02 added below would be bit
    // 64.
    const Bytes nineFF = bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Bytes tooLong = nineFF;
    tooLong.push_back(0x02);
    const Row rows[] = {
        {"payload shorter than its length", bytes({0x0A, 0x05, 0x61}), "a field is cut off"},
        {"key 0 is field number 0", bytes({0x00}), "field number 0 is out of range"},
        {"wire type is tested before the number", bytes({0x0F}), "unknown wire type 7"},
        {"wire type 6", bytes({0x0E}), "unknown wire type 6"},
        {"key above 32 bits", bytes({0x80, 0x80, 0x80, 0x80, 0x10}), "field number 536870912 is out of range"},
        {"varint value cut off", nineFF, "a number is cut off"},
        {"tenth byte above 1", tooLong, "a number is too long"},
        {"empty input", Bytes{}, "a number is cut off"},
        {"fixed64 cut off", bytes({0x09, 1, 2, 3}), "a field is cut off"},
        {"fixed32 cut off", bytes({0x0D, 1, 2}), "a field is cut off"},
        {"length of 2^63", bytes({0x0A, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
         "a field is cut off"},
        {"group closed by another number", bytes({0x0B, 0x14}), "a group closes with the wrong number"},
        {"group never closed", bytes({0x0B, 0x10, 0x01}), "a group isn’t closed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(reasonOf(row.input), row.reason);
    }
    EXPECT_EQ(ProtoWireError("a field is cut off").description(), "The protobuf bytes aren’t valid: a field is cut off.");
}

TEST(Wire, VarintLimits)
{
    struct Row {
        Bytes input;
        std::optional<std::uint64_t> value;
    };
    const Row rows[] = {
        {bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), 18446744073709551615ull},
        {bytes({0x80, 0x00}), 0},   // over-long forms are accepted
        {bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}), std::nullopt},
    };
    for (const Row& row : rows) {
        WireReader reader{ByteSlice(row.input)};
        if (row.value) {
            EXPECT_EQ(reader.readVarint(), *row.value);
            EXPECT_TRUE(reader.atEnd());
        } else {
            EXPECT_THROW(reader.readVarint(), ProtoWireError);
        }
    }
    // The tenth byte ends the number even with its high bit clear and bytes following.
    const Bytes followed = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x07});
    WireReader reader{ByteSlice(followed)};
    reader.readVarint();
    EXPECT_EQ(reader.position, 10u);

    const Bytes three = bytes({1, 2, 3});
    WireReader slicer{ByteSlice(three)};
    // Neither failing call may move the position, or the read of all three bytes after them would
    // fail too.
    EXPECT_THROW(slicer.readBytes(-1), ProtoWireError);
    EXPECT_THROW(slicer.readBytes(4), ProtoWireError);
    EXPECT_EQ(slicer.readBytes(3).size(), 3u);
}

TEST(Wire, AppendVarint)
{
    struct Row {
        std::uint64_t value;
        const char* hex;
    };
    // 300 is 2 * 128 + 44: the low group 0x2C gets the continuation bit and becomes 0xAC, then
    // 0x02 follows.
    const Row rows[] = {
        {0, "00"},
        {127, "7f"},
        {300, "ac 02"},
        {18446744073709551615ull, "ff ff ff ff ff ff ff ff ff 01"},
    };
    for (const Row& row : rows) {
        Bytes out = bytes({0xEE});   // appends, keeping what is there
        appendVarint(row.value, out);
        EXPECT_EQ(ProtoTestSupport::hex(out), std::string("ee ") + row.hex);
        WireReader reader{ByteSlice(out).subspan(1)};
        EXPECT_EQ(reader.readVarint(), row.value);
    }
}
