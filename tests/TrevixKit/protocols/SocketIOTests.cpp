/*
 * Exercises the Socket.IO text protocol from raw packets up to what a log shows, and the address
 * splitting a connection starts from. Packet::parse is the shared entry: its result goes on to
 * Arguments::read and SocketIO::reason, so a change in parsing can surface in their tests too.
 * Binary data travels apart from the packet text, which holds numbered placeholders instead; the
 * emit tests produce these and the argument tests resolve them.
 */
#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/protocols/SocketIO.h>
#include <TrevixKit/connections/SocketIOAddress.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using SocketIO::Packet;
using SocketIO::PacketType;
using Bytes = KelvorPlatform::Bytes;

TEST(SocketIOPacket, ParsesEveryForm)
{
    struct Row {
        std::string_view text;
        PacketType type;
        std::string nameSpace;
        std::optional<std::int64_t> id;
        std::optional<std::string> data;
        std::int64_t attachments;
    };
    // The fields have a fixed order: type digit, attachment count ending in "-", namespace ending
    // in a comma, id digits, data. In "62-/x,9[1]" the type is 6, with 2 attachments, namespace
    // /x, id 9 and data [1]. Parsing doesn't check that the data is JSON, as "2123abc" shows with
    // id 123 and data "abc".
    const Row rows[] = {
        {R"(2["chat","hi"])", PacketType::event, "/", std::nullopt, R"(["chat","hi"])", 0},
        {"3/admin,7[]", PacketType::ack, "/admin", 7, "[]", 0},
        {"1", PacketType::disconnect, "/", std::nullopt, std::nullopt, 0},
        {"0/admin", PacketType::connect, "/admin", std::nullopt, std::nullopt, 0},   // no comma
        {R"(51-["a"])", PacketType::binaryEvent, "/", std::nullopt, R"(["a"])", 1},
        {"62-/x,9[1]", PacketType::binaryAck, "/x", 9, "[1]", 2},
        {"2123abc", PacketType::event, "/", 123, "abc", 0},
        {"299999999999999999999[1]", PacketType::event, "/", std::nullopt, "[1]", 0},   // id too large: dropped
        {"2/,[1]", PacketType::event, "/", std::nullopt, "[1]", 0},
        {R"(4{"message":"x"})", PacketType::connectError, "/", std::nullopt, R"({"message":"x"})", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto packet = Packet::parse(row.text);
        EXPECT_EQ(packet.type, row.type);
        EXPECT_EQ(packet.nameSpace, row.nameSpace);
        EXPECT_EQ(packet.id, row.id);
        EXPECT_EQ(packet.data, row.data);
        EXPECT_EQ(packet.attachments, row.attachments);
    }
}

TEST(SocketIOPacket, RefusesWhatIsNoPacket)
{
    // Types above 6 are refused. Types 5 and 6 must carry a count, digits followed by "-", so a
    // bare "6" fails where a bare "1" is a full packet.
    for (std::string_view text : {"", "7", "x", R"(5["a"])", R"(5-["a"])", R"(5x-["a"])", "6"}) {
        SCOPED_TRACE(text);
        try {
            Packet::parse(text);
            // ADD_FAILURE doesn't leave the function, so the remaining texts are still tried.
            ADD_FAILURE() << "parsed";
        } catch (const SocketIO::ProtocolError& error) {
            EXPECT_EQ(error.packetText(), text);
        }
    }
}

TEST(SocketIOPacket, ErrorShowsAtMostEightyCharacters)
{
    // The text has 101 characters, so the message shows the "9" and the first 79 letters.
    const std::string text = "9" + std::string(100, 'a');
    try {
        Packet::parse(text);
        FAIL();
    } catch (const SocketIO::ProtocolError& error) {
        EXPECT_EQ(error.description(), "The server sent a packet this app can\u2019t read: " + text.substr(0, 80));
    }
}

TEST(SocketIOPacket, EncodesAndNeverWritesTheMainNamespace)
{
    Packet event {PacketType::event, "/", std::nullopt, R"(["chat",1])", 0};
    EXPECT_EQ(event.encoded(), R"(2["chat",1])");
    event.nameSpace = "/admin";
    event.id = 12;
    EXPECT_EQ(event.encoded(), R"(2/admin,12["chat",1])");
    // A namespace is closed with a comma even when nothing follows, although parsing also accepts
    // it without one.
    EXPECT_EQ((Packet {PacketType::connect, "/admin", std::nullopt, std::nullopt, 0}).encoded(), "0/admin,");
    EXPECT_EQ(Packet::parse("2/,[1]").encoded(), "2[1]");
    const std::string binary = R"(51-["file",{"_placeholder":true,"num":0}])";
    EXPECT_EQ(Packet::parse(binary).encoded(), binary);
}

TEST(SocketIOEngineOpen, DecodesAndClampsPingTimes)
{
    const auto open = SocketIO::EngineOpen::parse(
        R"(0{"sid":"a","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
    EXPECT_EQ(open.sid, "a");
    EXPECT_TRUE(open.upgrades.empty());
    EXPECT_EQ(open.pingInterval, 25000);
    EXPECT_EQ(open.pingTimeout, 20000);
    EXPECT_EQ(open.maxPayload, 1000000);

    // Times out of range are pulled to the nearest limit instead of refused: -5 becomes 0 and
    // 1e300 becomes 31536000000. A missing maxPayload stays empty, so it can be told from 0.
    const auto clamped = SocketIO::EngineOpen::parse(R"(0{"sid":"b","pingInterval":-5,"pingTimeout":1e300})");
    EXPECT_EQ(clamped.pingInterval, 0);
    EXPECT_EQ(clamped.pingTimeout, 31536000000.0);
    EXPECT_FALSE(clamped.maxPayload);

    // The leading 0, a text sid and both ping times are required, and what follows the 0 must be
    // an object. Upgrades and maxPayload may be missing.
    for (std::string_view bad : {R"(0{"pingInterval":1,"pingTimeout":1})", R"(0{"sid":"a","pingInterval":1})",
                                 R"(4{"sid":"a","pingInterval":1,"pingTimeout":1})", "", "0", "0[]",
                                 R"(0{"sid":1,"pingInterval":1,"pingTimeout":1})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SocketIO::EngineOpen::parse(bad), SocketIO::ProtocolError);
    }
}

TEST(SocketIOEmit, BuildsEventPacketsWithPlaceholders)
{
    SocketIOEmit emit {"name",
                       {SocketIOArgument::makeJSON("1"), SocketIOArgument::makeBinary({0xAA}),
                        SocketIOArgument::makeBinary({0xBB, 0xCC})},
                       std::nullopt};
    // Binary arguments turn the event into type 5, and the 2 in "52-" counts them. Placeholders
    // are numbered among binary arguments only, so the JSON argument 1 takes no number and the
    // first binary one gets num 0. The attachments must come out in that same order.
    auto [packet, attachments] = emit.packet("/", std::nullopt);
    EXPECT_EQ(packet.encoded(), R"(52-["name",1,{"_placeholder":true,"num":0},{"_placeholder":true,"num":1}])");
    EXPECT_EQ(attachments, (std::vector<Bytes> {{0xAA}, {0xBB, 0xCC}}));
    // 1 (message type) + packet text + 3 attachment bytes.
    EXPECT_EQ(emit.size(), 1 + static_cast<std::int64_t>(packet.encoded().size()) + 3);

    SocketIOEmit plain {"a\"b", {SocketIOArgument::makeJSON("{}")}, 5.0};
    auto [textPacket, none] = plain.packet("/chat", 4);
    EXPECT_EQ(textPacket.encoded(), R"(2/chat,4["a\"b",{}])");
    EXPECT_TRUE(none.empty());
    // size() is given no namespace or id, so it counts the bare event text plus 1, not the longer
    // "/chat,4" form encoded above.
    EXPECT_EQ(plain.size(), static_cast<std::int64_t>(std::string(R"(2["a\"b",{}])").size()) + 1);
}

TEST(SocketIOArguments, RendersReceivedArgumentsForTheLog)
{
    const Bytes forty(40, 0x01);
    struct Row {
        std::string_view packet;
        std::vector<Bytes> attachments;
        std::optional<std::string> event;
        std::string text;
    };
    const std::string preview40 = SocketIO::binaryPreview(forty);
    // For an event the first element becomes the name and leaves the text, even when it is the
    // number 5; an ack has no name and keeps all its elements. A placeholder is replaced, also
    // inside nested values, only if its flag is the boolean true and num is a whole number. A num
    // without an attachment is reported in place and doesn't throw.
    const std::vector<Row> rows = {
        {R"(2["chat", {"a" : 1}, "x"])", {}, "chat", R"([{"a" : 1},"x"])"},   // spacing kept byte for byte
        {R"(2[5,"x"])", {}, "5", R"(["x"])"},
        {R"(3/admin,7[1,2])", {}, std::nullopt, "[1,2]"},
        {R"(51-["up",{"_placeholder":true,"num":0}])", {forty}, "up", "[\"" + preview40 + "\"]"},
        {R"(51-["up",{"_placeholder":true,"num":0}])", {}, "up", R"(["<missing binary part 0>"])"},
        {R"(51-["up",[{"k":{"_placeholder":true,"num":-1}}]])", {forty}, "up", R"([[{"k":"<missing binary part -1>"}]])"},
        {R"(2["e",{"_placeholder":"true","num":0},{"_placeholder":true,"num":1.5}])", {forty}, "e",
         R"([{"_placeholder":"true","num":0},{"_placeholder":true,"num":1.5}])"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.packet);
        const auto arguments = SocketIO::Arguments::read(Packet::parse(row.packet), row.attachments);
        EXPECT_EQ(arguments.event, row.event);
        EXPECT_EQ(arguments.text, row.text);
    }
    // An event needs a non-empty array whose first element can serve as a name, and an object
    // can't.
    for (std::string_view bad : {"2[]", R"(2[{"a":1}])", "2", "2{}", "2[1,"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SocketIO::Arguments::read(Packet::parse(bad), {}), SocketIO::ProtocolError);
    }
}

TEST(SocketIO, ReasonOfADisconnect)
{
    struct Row {
        std::string_view packet;
        std::string reason;
        std::vector<std::string> details;
    };
    // An object gives its "message" as the reason and its "data" as a detail, with the spacing
    // kept. Any other readable value is the reason itself, a string without its quotes. Missing
    // data, a missing message and broken JSON all end in the fallback text, not in an exception.
    const Row rows[] = {
        {R"(4{"message":"Not allowed","data":{"code": 7}})", "Not allowed", {R"(data: {"code": 7})"}},
        {R"(4{"data":1})", "no reason given", {"data: 1"}},
        {R"(4"bye")", "bye", {}},
        {"4-42", "-42", {}},   // digits right after the type would read as an id
        {"4", "no reason given", {}},
        {"4{oops", "no reason given", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.packet);
        const auto reason = SocketIO::reason(Packet::parse(row.packet));
        EXPECT_EQ(reason.text, row.reason);
        EXPECT_EQ(reason.details, row.details);
    }
}

TEST(SocketIO, BinaryPreviewAndArgumentsText)
{
    EXPECT_EQ(SocketIO::binaryPreview({0x0A}), "<1 byte: 0a>");
    EXPECT_EQ(SocketIO::binaryPreview({}), "<0 bytes: >");
    const std::string hex32 = [] {
        std::string text;
        for (int i = 0; i < 32; ++i)
            text += (i ? " " : "") + std::string("ff");
        return text;
    }();
    // The limit is 32 shown bytes: the 33rd is replaced by an ellipsis, while the count still
    // gives the full size.
    EXPECT_EQ(SocketIO::binaryPreview(Bytes(32, 0xFF)), "<32 bytes: " + hex32 + ">");
    EXPECT_EQ(SocketIO::binaryPreview(Bytes(33, 0xFF)), "<33 bytes: " + hex32 + " \u2026>");
    // The preview is written as a JSON string, so the whole stays a readable array.
    EXPECT_EQ(SocketIO::argumentsText({SocketIOArgument::makeJSON("1"), SocketIOArgument::makeBinary({1, 2})}),
              R"([1,"<2 bytes: 01 02>"])");
    EXPECT_EQ(SocketIO::argumentsText({}), "[]");
}

TEST(SocketIO, CompactJSONAndObjectTest)
{
    // The byte order mark and the whitespace between tokens go, but spaces inside strings stay,
    // even after an escaped quote. Text that isn't JSON gives an empty result.
    EXPECT_EQ(SocketIO::compactJSON("\xEF\xBB\xBF{\n  \"a b\" : \"x \\\" y\",\r\n\t\"c\": [1, 2]\n}"),
              "{\"a b\":\"x \\\" y\",\"c\":[1,2]}");
    EXPECT_FALSE(SocketIO::compactJSON("{oops"));
    EXPECT_TRUE(SocketIO::isJSONObject(" {\"a\":1} "));
    EXPECT_FALSE(SocketIO::isJSONObject("[1, 2]"));
    EXPECT_FALSE(SocketIO::isJSONObject("{"));
    // Reserved names are matched with their case, so "Connect" is free to use.
    EXPECT_TRUE(SocketIO::reservedEvents().contains("connect"));
    EXPECT_FALSE(SocketIO::reservedEvents().contains("Connect"));
}

TEST(SocketIOAddress, SplitsIntoEngineAndPollingURLs)
{
    // The path of the address is the namespace, not the path that is requested. The caller's EIO
    // and t are dropped and the fixed EIO=4 and transport are appended, while other items such as
    // room stay in front.
    const SocketIOAddress address("http://example.test:3000/chat/?room=abc&EIO=3&t=1#top", "");
    EXPECT_EQ(address.nameSpace, "/chat");
    EXPECT_EQ(address.path, "/socket.io/");
    EXPECT_EQ(address.engineURL, "ws://example.test:3000/socket.io/?room=abc&EIO=4&transport=websocket");
    EXPECT_EQ(address.pollingURL, "http://example.test:3000/socket.io/?room=abc&EIO=4&transport=polling");

    // User information is kept in both addresses, and the extra slashes of the handshake path
    // shrink to one.
    const SocketIOAddress secure("wss://user:pw@example.test/", "/io///");
    EXPECT_EQ(secure.engineURL, "wss://user:pw@example.test/io/?EIO=4&transport=websocket");
    EXPECT_EQ(secure.pollingURL, "https://user:pw@example.test/io/?EIO=4&transport=polling");
    EXPECT_EQ(secure.nameSpace, "/");
    EXPECT_EQ(SocketIOAddress("https://example.test", "x").engineURL.substr(0, 6), "wss://");
}

TEST(SocketIOAddress, NamespaceAndHandshakePathRules)
{
    struct Row {
        std::string_view url;
        std::string_view path;
        std::string nameSpace;
        std::string normalised;
    };
    // A URL path of /socket.io counts as the handshake path and leaves the main namespace. The
    // given path is trimmed and set between slashes; an empty one means the default, but "/" stays
    // "/".
    const Row rows[] = {
        {"http://h.test/socket.io", "", "/", "/socket.io/"},
        {"http://h.test/socket.io/", "", "/", "/socket.io/"},
        {"http://h.test/caf%C3%A9", "", "/caf\u00e9", "/socket.io/"},
        {"http://h.test/bad%FF", "", "/bad%FF", "/socket.io/"},   // not UTF-8 once decoded: left as written
        {"http://h.test", "  io\t", "/", "/io/"},
        {"http://h.test/a//", "/", "/a", "/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        const SocketIOAddress address(row.url, row.path);
        EXPECT_EQ(address.nameSpace, row.nameSpace);
        EXPECT_EQ(address.path, row.normalised);
    }
}

TEST(SocketIOAddress, RefusesAddressesWithoutSchemeOrHost)
{
    for (std::string_view url : {"example.test/chat", "http://", "not a url", ""}) {
        SCOPED_TRACE(url);
        try {
            SocketIOAddress(url, "");
            ADD_FAILURE() << "accepted";
        } catch (const ConnectionError& error) {
            EXPECT_EQ(error.kind(), ConnectionError::Kind::invalidURL);
            EXPECT_EQ(error.value(), url);
        }
    }
}
