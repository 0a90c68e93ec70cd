/*
 * Checks how saved messages are located among a collection's files and turned into
 * ConnectionMessage values. The helper find builds a folder index over path and text pairs written
 * in the test, then resolves a request's messages value against it, while read parses the text of
 * one message for a given connection kind. The first two tests cover which files are picked, how
 * they are named and how they are sorted. The others cover the fields each connection kind takes
 * from much the same YAML keys, including the defaults and limits that apply when a key is missing
 * or odd.
 */
#include "V3Support.h"

#include <TrevixKit/v3/YAMLMapping.h>

using namespace TrevixKit;
using V3Test::yaml;

namespace {

std::vector<std::string> names(const std::vector<SavedMessage>& messages)
{
    std::vector<std::string> result;
    for (const auto& message : messages)
        result.push_back(message.name);
    return result;
}

// The value is pasted behind "messages: ", so "~" arrives as null, "''" as an empty text, and a
// value that starts with a line break as a nested block. The stem only forms the default folder:
// Ping gives .resources/Ping.resources/messages, looked up below requestFolder.
std::vector<SavedMessage> find(std::string_view messagesValue, std::string_view requestFolder, std::string_view stem,
                               const CollectionV3::FolderFiles& files)
{
    const auto index = CollectionV3::FolderIndex::of(files);
    const YAML root = yaml("messages: " + std::string(messagesValue) + "\n");
    return YAMLMapping::savedMessages(root["messages"], requestFolder, ".resources/" + std::string(stem) + ".resources/messages", files, index);
}

// The name travels beside the parsed text, so a message without a name key of its own ends up as
// "M".
ConnectionMessage read(std::string_view text, Connection::Kind kind, std::string name = "M")
{
    return YAMLMapping::message({yaml(text), std::move(name)}, kind);
}

} // namespace

TEST(V3SavedMessages, FindsTheMessagesFolder)
{
    // The default folder of Ping exists both below api and at the root, so only the request folder
    // can tell A from Top. The last two entries differ from S just in their suffix, .yml and upper
    // case, and no lookup may return them.
    const CollectionV3::FolderFiles files = {
        {"api/.resources/Ping.resources/messages/A.message.yaml", "content: a\n"},
        {".resources/Ping.resources/messages/Top.message.yaml", "content: top\n"},
        {"shared/S.message.yaml", "content: s\n"},
        {"shared/deeper/D.message.yaml", "content: d\n"},   // folders below are not read
        {"shared/notes.message.yml", "content: n\n"},
        {"shared/CAPS.MESSAGE.YAML", "content: c\n"},
    };
    EXPECT_EQ(names(find("~", "api", "Ping", files)), std::vector<std::string>({"A"}));
    EXPECT_EQ(names(find("''", "", "Ping", files)), std::vector<std::string>({"Top"}));
    // A relative path starts at the request folder: api plus ../shared gives shared. Of the four
    // files in or below it only S has the exact suffix and lies directly inside.
    EXPECT_EQ(names(find("../shared", "api", "Ping", files)), std::vector<std::string>({"S"}));
    EXPECT_EQ(names(find("./.resources/Ping.resources/messages", "api", "Ping", files)), std::vector<std::string>({"A"}));
    EXPECT_EQ(names(find("{a: b}", "api", "Ping", files)), std::vector<std::string>({"A"}));   // a mapping means the default
    // A path that leads to no files gives an empty list; it does not fall back to the default
    // folder, which would have given A.
    EXPECT_TRUE(find("nowhere", "api", "Ping", files).empty());
}

TEST(V3SavedMessages, OrderNamesAndUnreadableFiles)
{
    const std::string folder = ".resources/R.resources/messages/";
    // The last three files cannot become messages: one is unclosed YAML, one has a list at its
    // root, one holds a byte that is not valid UTF-8. They are left out without stopping the other
    // five from loading.
    const CollectionV3::FolderFiles files = {
        {folder + "two.message.yaml", "order: 2\n"},
        {folder + "none.message.yaml", "content: x\n"},
        {folder + "one.message.yaml", "order: 1\n"},
        {folder + "ten.message.yaml", "order: 5\nname: Item 10\n"},
        {folder + "nine.message.yaml", "order: 5\nname: item 9\n"},
        {folder + "broken.message.yaml", "a: [\n"},
        {folder + "list.message.yaml", "- a\n"},
        {folder + "binary.message.yaml", "name: \xff\n"},
    };
    // Messages sort by order, and one without an order goes last. Nine and ten share order 5, so
    // their names decide: case is ignored and digits compare as numbers, which puts "item 9"
    // before "Item 10". A plain byte comparison would swap them. Files without a name key are
    // named after the file, less its .message.yaml suffix.
    EXPECT_EQ(names(find("~", "", "R", files)), std::vector<std::string>({"one", "two", "item 9", "Item 10", "none"}));

    // Inline items have no file name to fall back on, so the unnamed one and the bare scalar both
    // get an empty name. The scalar still counts as a message, which keeps three items as three
    // results.
    auto inline_ = find("\n  - name: b\n    order: 2\n  - order: 1\n  - scalar\n", "", "R", files);
    EXPECT_EQ(names(inline_), std::vector<std::string>({"b", "", ""}));   // file order, not sorted
}

TEST(V3SavedMessages, FormatsAndWebSocketMessages)
{
    using F = ConnectionMessage::Format;
    using E = ConnectionMessage::Encoding;
    struct Row { std::optional<std::string> word; F format; E encoding; };
    // Words match by exact case, so "JSON" ends up as text just like a missing word. Only base64
    // changes the encoding; hex is the value for all the other rows, even where the format is not
    // binary.
    const Row rows[] = {
        {"json", F::json, E::hex}, {"xml", F::xml, E::hex}, {"hex", F::binary, E::hex}, {"base64", F::binary, E::base64},
        {"text", F::text, E::hex}, {"JSON", F::text, E::hex}, {std::nullopt, F::text, E::hex},
    };
    for (const auto& [word, format, encoding] : rows) {
        SCOPED_TRACE(word.value_or("none"));
        EXPECT_EQ(YAMLMapping::messageFormat(word), std::make_pair(format, encoding));
    }

    // The text sets topic and eventName on purpose: a WebSocket message has neither, so both must
    // come back unset. The base64 content stays as written, QUJD, and is not decoded on reading.
    // With no key for it, the acknowledgement timeout is 5.
    auto message = read("contentType: base64\ncontent: QUJD\ntopic: t\neventName: e\n", Connection::Kind::websocket);
    EXPECT_EQ(message.name, "M");
    EXPECT_EQ(message.format, F::binary);
    EXPECT_EQ(message.encoding, E::base64);
    EXPECT_EQ(message.text, "QUJD");
    EXPECT_EQ(message.topic, std::nullopt);
    EXPECT_EQ(message.event, std::nullopt);
    EXPECT_EQ(message.ackTimeout, 5);
}

TEST(V3SavedMessages, MQTTMessages)
{
    // Fractions are cut, not rounded: qos 2.7 gives 2 and an expiry of 12.9 gives 12. An unquoted
    // yes counts as true. The block text keeps its final line break, and the contentType below
    // properties is a separate value from the one at the top, which names the format.
    auto message = read("content: |\n  {\"a\": 1}\ncontentType: json\nqos: 2.7\nretain: yes\n"
                        "properties:\n  contentType: application/json\n  responseTopic: back\n  correlationData: c1\n"
                        "  messageExpiryInterval: 12.9\n  userProperties:\n    first: '1'\n    second: '2'\n",
                        Connection::Kind::mqtt);
    EXPECT_EQ(message.text, "{\"a\": 1}\n");
    // For MQTT a missing topic is an empty text, while the WebSocket test above expects no value
    // at all.
    EXPECT_EQ(message.topic, std::optional<std::string>(""));
    EXPECT_EQ(message.qos, 2);
    EXPECT_TRUE(message.retain);
    EXPECT_EQ(message.properties.contentType, "application/json");
    EXPECT_EQ(message.properties.responseTopic, "back");
    EXPECT_EQ(message.properties.correlationData, "c1");
    EXPECT_EQ(message.properties.messageExpiry, 12);
    ASSERT_EQ(message.properties.userProperties.size(), 2u);
    EXPECT_EQ(message.properties.userProperties[0].key, "first");
    EXPECT_TRUE(message.properties.userProperties[1].isEnabled);

    struct Row { std::string_view text; int qos; std::optional<std::int64_t> expiry; };
    // Numbers outside the range are pulled to its nearest end: qos -1 gives 0, an expiry of -5
    // gives 0, and 5000000000 gives 4294967295, the largest unsigned 32-bit value. "inf" does
    // parse as a number and so lands on the upper qos limit 2, while "x" gives 0. An expiry that
    // is not a number is dropped instead of becoming 0.
    const Row rows[] = {
        {"qos: -1\nproperties:\n  messageExpiryInterval: -5\n", 0, 0},
        {"qos: x\nproperties:\n  messageExpiryInterval: 5000000000\n", 0, 4294967295},
        {"qos: .inf\nproperties:\n  messageExpiryInterval: nan\n", 0, std::nullopt},   // ".inf" is no number for strtod
        {"qos: inf\n", 2, std::nullopt},
        {"qos: 1\n", 1, std::nullopt},
    };
    for (const auto& [text, qos, expiry] : rows) {
        SCOPED_TRACE(std::string(text));
        auto read_ = read(text, Connection::Kind::mqtt);
        EXPECT_EQ(read_.qos, qos);
        EXPECT_EQ(read_.properties.messageExpiry, expiry);
    }
}

TEST(V3SavedMessages, SocketIOMessages)
{
    // Socket.IO takes its payload from args alone, so the content and contentType at the top must
    // leave text empty and the format at its default.
    auto message = read("eventName: chat\nacknowledgement: true\ncontent: ignored\ncontentType: json\n"
                        "args:\n  - content: '{}'\n    contentType: json\n  - content: AB\n    contentType: hex\n  - plain\n",
                        Connection::Kind::socketio);
    EXPECT_EQ(message.event, std::optional<std::string>("chat"));
    EXPECT_TRUE(message.ack);
    EXPECT_EQ(message.ackTimeout, 5);
    EXPECT_EQ(message.text, "");
    EXPECT_EQ(message.format, ConnectionMessage::Format::text);
    // The third item is a bare scalar. It yields an empty text argument instead of vanishing, so
    // three items stay three arguments.
    const std::vector<MessageArgument> args = {
        {ConnectionMessage::Format::json, "{}", ConnectionMessage::Encoding::hex},
        {ConnectionMessage::Format::binary, "AB", ConnectionMessage::Encoding::hex},
        {ConnectionMessage::Format::text, "", ConnectionMessage::Encoding::hex},
    };
    EXPECT_EQ(message.args, args);

    // Without eventName the event is an empty text, not unset, and a lone content does not turn
    // into an argument.
    auto bare = read("content: only\n", Connection::Kind::socketio);
    EXPECT_EQ(bare.event, std::optional<std::string>(""));
    EXPECT_TRUE(bare.args.empty());
    EXPECT_FALSE(bare.ack);
    EXPECT_EQ(bare.topic, std::nullopt);
}
