/*
 * Pins the MQTT wire format byte by byte for versions 3.1.1 and 5. Packets are encoded and
 * compared with hexadecimal dumps, dumps are decoded and compared with packet values, and damaged
 * dumps must fail with a given text. MQTTFrames is tested as the step before decoding: received
 * chunks are appended to its buffer, and next() cuts one whole packet off the front or returns
 * nothing until more bytes arrive. The reason texts at the end depend on the version and on
 * whether the code came in a CONNACK.
 */
#include <TrevixKit/transports/MQTTPacket.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace TrevixKit;
using KelvorPlatform::Bytes;

namespace {

// Bytes must be separated by spaces. Each token becomes one byte, so "3001" written together would
// be cut down to 01 and not give two bytes.
Bytes hex(std::string_view text)
{
    Bytes bytes;
    std::istringstream stream {std::string(text)};
    std::string token;
    while (stream >> token)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(token, nullptr, 16)));
    return bytes;
}

// Gives the bare characters. The two-byte length that MQTT puts before strings is not added, so
// the dumps have to spell it out.
Bytes text(std::string_view value) { return Bytes(value.begin(), value.end()); }

// In the dumps these values appear as 00 02 63 31 for the ID, flag 02 for the clean start and 00
// 3C for 60 seconds. A session expiry of 0 writes no property at all.
MQTTConnect connectC1(std::uint32_t sessionExpiry = 0)
{
    MQTTConnect connect;
    connect.clientID = "c1";
    connect.cleanStart = true;
    connect.keepAlive = 60;
    connect.sessionExpiry = sessionExpiry;
    return connect;
}

// Gives the text of the error, or "(decoded)" when the bytes were accepted, so a decoder that has
// become too lenient fails on the comparison.
std::string malformedText(const Bytes& bytes, MQTT::Version version)
{
    try {
        MQTTPacket::decode(bytes, version);
    } catch (const MQTTProtocolError& error) {
        EXPECT_EQ(error.kind(), MQTTProtocolError::Kind::malformed);
        return error.text();
    }
    return "(decoded)";
}

} // namespace

TEST(MQTTPacket, EncodesClientPackets)
{
    MQTTPublish qos0("t", text("hi"), 0, false);
    struct Row { const char* name; MQTTPacket packet; MQTT::Version version; const char* bytes; };
    // A version 5 packet differs mostly by its property block, which starts with its own length,
    // even when that is 00; this is why the plain CONNECT is one byte longer than under 3.1.1.
    // With the session expiry the block reads 05 11 00 00 0E 10: five bytes, property 0x11, value
    // 3600. Acknowledgements are the exception: with reason 0 they end after the identifier in
    // both versions, and 3.1.1 leaves out any other reason too.
    const Row rows[] = {
        {"connect v5", MQTTPacket::connect(connectC1()), MQTT::Version::v5,
         "10 0F 00 04 4D 51 54 54 05 02 00 3C 00 00 02 63 31"},
        {"connect 3.1.1", MQTTPacket::connect(connectC1()), MQTT::Version::v311,
         "10 0E 00 04 4D 51 54 54 04 02 00 3C 00 02 63 31"},
        {"connect v5 with session expiry", MQTTPacket::connect(connectC1(3600)), MQTT::Version::v5,
         "10 14 00 04 4D 51 54 54 05 02 00 3C 05 11 00 00 0E 10 00 02 63 31"},
        {"subscribe v5", MQTTPacket::subscribe(1, {{"a/b", 1}}), MQTT::Version::v5, "82 09 00 01 00 00 03 61 2F 62 01"},
        {"subscribe 3.1.1", MQTTPacket::subscribe(1, {{"a/b", 1}}), MQTT::Version::v311, "82 08 00 01 00 03 61 2F 62 01"},
        {"puback", MQTTPacket::puback({7, 0, {}}), MQTT::Version::v5, "40 02 00 07"},
        {"puback with reason", MQTTPacket::puback({7, 0x10, {}}), MQTT::Version::v5, "40 03 00 07 10"},
        {"puback reason dropped in 3.1.1", MQTTPacket::puback({7, 0x10, {}}), MQTT::Version::v311, "40 02 00 07"},
        {"pubrel", MQTTPacket::pubrel({7, 0, {}}), MQTT::Version::v5, "62 02 00 07"},
        {"unsubscribe v5", MQTTPacket::unsubscribe(2, {"a"}), MQTT::Version::v5, "A2 06 00 02 00 00 01 61"},
        {"disconnect", MQTTPacket::disconnect({}), MQTT::Version::v5, "E0 00"},
        {"disconnect with will", MQTTPacket::disconnect({0x04, {}, {}}), MQTT::Version::v5, "E0 01 04"},
        {"pingreq", MQTTPacket::pingreq(), MQTT::Version::v5, "C0 00"},
        // A QoS 0 publish carries no identifier even when one is given.
        {"publish qos 0 with id", MQTTPacket::publish(9, qos0), MQTT::Version::v311, "30 05 00 01 74 68 69"},
        {"publish qos 0 v5", MQTTPacket::publish(std::nullopt, qos0), MQTT::Version::v5, "30 06 00 01 74 00 68 69"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.packet.encoded(row.version), hex(row.bytes));
    }
}

TEST(MQTTPacket, EncodesConnectFlagsWillAndPublishProperties)
{
    MQTTConnect connect = connectC1();
    connect.username = "u";
    connect.password = "p";
    MQTTPublish will("w", text("x"), 1, true);
    will.contentType = "text/plain";
    connect.will = will;
    // Index 9 holds the flags because the type, one length byte, the six bytes of the protocol
    // name and the version come before it. That holds while the remaining length is below 128;
    // here it is 41.
    const Bytes bytes = MQTTPacket::connect(connect).encoded(MQTT::Version::v5);
    // flags: user name, password, will retain, will QoS 1, will, clean start
    EXPECT_EQ(bytes[9], 0x80 | 0x40 | 0x20 | 0x08 | 0x04 | 0x02);
    // The fields after the CONNECT properties must follow in this order: client ID, will
    // properties, will topic, will payload, user name, password. 0D is the 13 bytes of the will's
    // content type: the property number, a two-byte length and ten characters.
    const Bytes tail = hex("00 02 63 31 0D 03 00 0A 74 65 78 74 2F 70 6C 61 69 6E 00 01 77 00 01 78 00 01 75 00 01 70");
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(Bytes(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);

    // The first byte 3C is 30 for PUBLISH plus 08 for duplicate and 04 for QoS 2. The property
    // block is 0x1B, 27 bytes: 5 of expiry, 4 of response topic, 4 of correlation data and 7 for
    // each user property. The two properties named k must both be written, in order.
    MQTTPublish publish("t", {}, 2, false);
    publish.duplicate = true;
    publish.messageExpiry = 10;
    publish.responseTopic = "r";
    publish.correlationData = text("c");
    publish.userProperties = {{"k", "v"}, {"k", "w"}};
    EXPECT_EQ(MQTTPacket::publish(5, publish).encoded(MQTT::Version::v5),
              hex("3C 21 00 01 74 00 05 1B 02 00 00 00 0A 08 00 01 72 09 00 01 63 26 00 01 6B 00 01 76 26 00 01 6B 00 01 77"));
}

TEST(MQTTPacket, DecodedPacketsKeepWhatTheBrokerSent)
{
    // CONNACK v5 of remaining length 2: every optional field none.
    auto connack = MQTTPacket::decode(hex("20 02 01 00"), MQTT::Version::v5);
    EXPECT_EQ(connack, MQTTPacket::connack({.sessionPresent = true}));

    // CONNACK v5 with properties: keep alive, maximum packet size, retain off, user property dropped.
    auto withProperties = MQTTPacket::decode(
        hex("20 14 00 00 11 13 00 1E 27 00 00 10 00 25 00 26 00 01 61 00 01 62"), MQTT::Version::v5);
    // A reference into withProperties, which therefore has to outlive it. std::get throws if the
    // decoder produced another kind of packet.
    const auto& value = std::get<MQTTPacket::Connack>(withProperties.value()).connack;
    EXPECT_EQ(value.serverKeepAlive, 30);
    EXPECT_EQ(value.maximumPacketSize, 4096u);
    EXPECT_EQ(value.retainAvailable, false);
    // A property the broker did not send stays empty and is not filled with the protocol's
    // default, so a caller can tell the two apart.
    EXPECT_EQ(value.maximumQoS, std::nullopt);

    // PUBLISH QoS 1 v5 with subscription identifiers and user properties collected in order.
    auto publish = MQTTPacket::decode(hex("32 13 00 01 74 00 05 0B 0B 01 0B 02 26 00 01 6B 00 01 76 68 69"), MQTT::Version::v5);
    // In the dump the first 0B is the length of the property block, 11 bytes. The two after it are
    // the property number of a subscription identifier, which may repeat, so the values are
    // collected into a list.
    const auto& received = std::get<MQTTPacket::Publish>(publish.value());
    EXPECT_EQ(received.id, 5);
    EXPECT_EQ(received.publish.subscriptionIdentifiers, (std::vector<std::int64_t> {1, 2}));
    EXPECT_EQ(received.publish.userProperties, (std::vector<MQTTUserProperty> {{"k", "v"}}));
    EXPECT_EQ(received.publish.payload, text("hi"));

    // QoS 0 PUBLISH: no identifier; retain and duplicate flags read from the first byte.
    auto qos0 = MQTTPacket::decode(hex("39 05 00 01 74 68 69"), MQTT::Version::v311);
    // 39 is 30 for PUBLISH plus 08 for duplicate and 01 for retain. With QoS 0 the bytes after the
    // topic are payload straight away; reading an identifier there would swallow the "hi".
    const auto& plain = std::get<MQTTPacket::Publish>(qos0.value());
    EXPECT_EQ(plain.id, std::nullopt);
    EXPECT_TRUE(plain.publish.retain);
    EXPECT_TRUE(plain.publish.duplicate);

    EXPECT_EQ(MQTTPacket::decode(hex("40 02 00 07"), MQTT::Version::v5), MQTTPacket::puback({7, 0, {}}));
    EXPECT_EQ(MQTTPacket::decode(hex("50 03 00 07 10"), MQTT::Version::v5), MQTTPacket::pubrec({7, 0x10, {}}));
    // The same bytes as above, but 3.1.1 has no reason in a PUBREC, so the trailing 10 is ignored
    // and the reason stays 0.
    EXPECT_EQ(MQTTPacket::decode(hex("50 03 00 07 10"), MQTT::Version::v311), MQTTPacket::pubrec({7, 0, {}}));
    // The version decides how the bytes after the identifier are read: here 00 is an empty
    // property block and 01 the granted QoS, while under 3.1.1 below the codes follow at once.
    EXPECT_EQ(MQTTPacket::decode(hex("90 04 00 01 00 01"), MQTT::Version::v5), MQTTPacket::suback({1, 0, {}}, {1}));
    EXPECT_EQ(MQTTPacket::decode(hex("90 03 00 01 80"), MQTT::Version::v311), MQTTPacket::suback({1, 0, {}}, {0x80}));
    // An UNSUBACK that ends after its property block gives an empty list of codes, not an error.
    EXPECT_EQ(MQTTPacket::decode(hex("B0 03 00 02 00"), MQTT::Version::v5), MQTTPacket::unsuback({2, 0, {}}, {}));
    EXPECT_EQ(MQTTPacket::decode(hex("D0 00"), MQTT::Version::v5), MQTTPacket::pingresp());
    EXPECT_EQ(MQTTPacket::decode(hex("E0 08 9C 06 1C 00 03 68 2F 32"), MQTT::Version::v5),
              MQTTPacket::disconnect({0x9C, {}, "h/2"}));
    // A Topic Alias is accepted and dropped.
    EXPECT_EQ(MQTTPacket::decode(hex("40 07 00 07 00 03 23 00 05"), MQTT::Version::v5), MQTTPacket::puback({7, 0, {}}));
}

TEST(MQTTPacket, MalformedPacketsNameWhatIsWrong)
{
    struct Row { const char* bytes; MQTT::Version version; const char* text; };
    // Where two things are wrong, the text shows which check comes first: the QoS 3 packet also
    // lacks its identifier, yet the QoS is reported. Property numbers are read as variable-length
    // integers, so 80 02 is 0 + 2 × 128 = 256. Types 1 and 15 are refused as packets this decoder
    // does not take. A length that runs past the end is reported as ending too early, whether it
    // belongs to the packet or to its property block.
    const Row rows[] = {
        {"20", MQTT::Version::v5, "a packet ends too early"},
        {"20 80", MQTT::Version::v5, "a packet ends too early"},
        {"20 FF FF FF FF 01", MQTT::Version::v5, "a length longer than four bytes"},
        {"20 03 00 00", MQTT::Version::v5, "a packet of the wrong length"},
        {"F0 00", MQTT::Version::v5, "a packet of type 15"},   // AUTH
        {"10 00", MQTT::Version::v5, "a packet of type 1"},
        {"36 03 00 01 74", MQTT::Version::v311, "QoS 3"},
        {"90 02 00 01", MQTT::Version::v5, "a packet ends too early"},   // SUBACK v5 needs its property block
        {"40 05 00 07 00 01 00", MQTT::Version::v5, "an unknown property 0"},
        {"40 05 00 07 00 01 2B", MQTT::Version::v5, "an unknown property 43"},
        {"40 05 00 07 00 03 23", MQTT::Version::v5, "a packet ends too early"},   // property block longer than the packet
        {"40 08 00 07 00 04 FF FF FF FF", MQTT::Version::v5, "a length longer than four bytes"},
        {"40 06 00 07 00 02 80 02", MQTT::Version::v5, "an unknown property 256"},
        {"40 08 00 07 00 04 1F 00 01 FF", MQTT::Version::v5, "text that isn\u2019t UTF-8"},
        {"30 04 00 01 FF 61", MQTT::Version::v311, "text that isn\u2019t UTF-8"},
        {"40 01 00", MQTT::Version::v5, "a packet ends too early"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(malformedText(hex(row.bytes), row.version), row.text);
    }
}

TEST(MQTTFrames, SplitsReceivedBytesIntoPackets)
{
    MQTTFrames frames;
    // A header that isn't complete yet is no error: next() returns nothing and leaves the buffer
    // as it was, so the bytes can be read again once more have arrived.
    frames.buffer = hex("30");
    EXPECT_EQ(frames.next(), std::nullopt);
    frames.buffer = hex("30 80 80");
    EXPECT_EQ(frames.next(), std::nullopt);
    EXPECT_EQ(frames.buffer, hex("30 80 80"));
    // Three length bytes with the high bit set may still be ended by a fourth. Only when the
    // fourth also has it set, as in the next case, is the length known to be wrong.
    frames.buffer = hex("30 FF FF FF");
    EXPECT_EQ(frames.next(), std::nullopt);

    frames.buffer = hex("30 FF FF FF FF");
    try {
        frames.next();
        // Without this line the test would pass when next() returns normally, since the checks on
        // the error sit in the catch block.
        ADD_FAILURE() << "expected a length error";
    } catch (const MQTTProtocolError& error) {
        EXPECT_EQ(error.text(), "a length longer than four bytes");
    }
    EXPECT_EQ(frames.buffer, hex("30 FF FF FF FF"));

    // Two packets in one chunk, then one split over two chunks.
    frames.buffer = hex("D0 00 40 02 00 07 40 02");
    EXPECT_EQ(frames.next(), hex("D0 00"));
    EXPECT_EQ(frames.next(), hex("40 02 00 07"));
    EXPECT_EQ(frames.next(), std::nullopt);
    const Bytes rest = hex("00 08");
    frames.append(rest.data(), rest.size());
    EXPECT_EQ(frames.next(), hex("40 02 00 08"));
    EXPECT_TRUE(frames.buffer.empty());
}

TEST(MQTTFrames, ManyPacketsInOneChunkWithATailCompletedLater)
{
    // Ten thousand acknowledgements in one chunk, the last one cut after its length byte.
    Bytes chunk;
    // The identifier is written high byte first: 300 becomes 01 2C.
    for (int id = 1; id <= 10'000; ++id)
        for (std::uint8_t byte : {std::uint8_t {0x40}, std::uint8_t {0x02}, std::uint8_t(id >> 8), std::uint8_t(id & 0xFF)})
            chunk.push_back(byte);
    // Takes off the identifier of the last packet, leaving 39,998 of the 40,000 bytes.
    chunk.resize(chunk.size() - 2);
    MQTTFrames frames;
    frames.append(chunk.data(), chunk.size());
    // Stops before 10,000, the packet that was cut. The assertions inside end the test at the
    // first mismatch, before an empty result is dereferenced and before thousands of further
    // failures are printed.
    for (int id = 1; id < 10'000; ++id) {
        auto packet = frames.next();
        ASSERT_TRUE(packet);
        ASSERT_EQ(*packet, (Bytes {0x40, 0x02, std::uint8_t(id >> 8), std::uint8_t(id & 0xFF)}));
    }
    EXPECT_EQ(frames.next(), std::nullopt);
    const Bytes tail {std::uint8_t(10'000 >> 8), std::uint8_t(10'000 & 0xFF)};
    frames.append(tail.data(), tail.size());
    EXPECT_EQ(frames.next(), (Bytes {0x40, 0x02, tail[0], tail[1]}));
    EXPECT_EQ(frames.next(), std::nullopt);
    EXPECT_TRUE(frames.buffer.empty());
}

TEST(MQTTFrames, SixteenMebibytesIsTheLimitKnownFromTheHeader)
{
    // 1 + 4 length bytes + remaining = 16,777,216 exactly is waited for.
    const std::int64_t remaining = MQTTFrames::maximumPacketSize - 5;
    // Builds only a PUBLISH header: seven bits per byte, lowest first, with the high bit set while
    // more follow. 200 becomes C8 01, and the 16,777,211 used below becomes FB FF FF 07, four
    // bytes as the 5 in the line above assumes.
    auto lengthBytes = [](std::int64_t value) {
        Bytes bytes {0x30};
        do {
            std::uint8_t digit = value % 128;
            value /= 128;
            if (value > 0)
                digit |= 0x80;
            bytes.push_back(digit);
        } while (value > 0);
        return bytes;
    };
    MQTTFrames frames;
    frames.buffer = lengthBytes(remaining);
    EXPECT_EQ(frames.next(), std::nullopt);

    // The header alone is enough for the refusal; none of the payload has been received, so an
    // oversized packet is never collected first. The reported size is the whole packet, 16,777,217
    // bytes, which still formats as 16 MB, hence the same figure twice in the text.
    frames.buffer = lengthBytes(remaining + 1);
    try {
        frames.next();
        ADD_FAILURE() << "expected tooLarge";
    } catch (const MQTTProtocolError& error) {
        EXPECT_EQ(error.kind(), MQTTProtocolError::Kind::tooLarge);
        EXPECT_EQ(error.size(), MQTTFrames::maximumPacketSize + 1);
        EXPECT_EQ(error.description(), "The broker sent a 16 MB message, more than the 16 MB the app accepts.");
    }
    EXPECT_EQ(MQTTProtocolError::malformed("QoS 3").description(), "The broker sent something that isn\u2019t MQTT: QoS 3.");
}

TEST(MQTTReasonText, DependsOnVersionAndConnack)
{
    struct Row { std::uint8_t code; MQTT::Version version; bool connack; const char* text; };
    // A 3.1.1 CONNACK has its own small set of codes, where 5 means "Not authorized" and 0x87
    // means nothing, so it falls back to the decimal "Return code 135". In the other cases the
    // version 5 texts apply, even under 3.1.1, and an unlisted code is shown as two hexadecimal
    // digits.
    const Row rows[] = {
        {0x87, MQTT::Version::v311, true, "Return code 135"},
        {5, MQTT::Version::v311, true, "Not authorized"},
        {0, MQTT::Version::v311, true, "Connection accepted"},
        {0x87, MQTT::Version::v5, true, "Not authorized"},
        {0x87, MQTT::Version::v5, false, "Not authorized"},
        {3, MQTT::Version::v311, false, "Reason code 0x03"},
        {0xA3, MQTT::Version::v5, false, "Reason code 0xA3"},
        {0x80, MQTT::Version::v311, false, "Unspecified error"},
        {0xA2, MQTT::Version::v5, true, "Wildcard subscriptions not supported"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(MQTT::reasonText(row.code, row.version, row.connack), row.text);
    }
}
