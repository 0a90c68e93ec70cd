/*
 * Checks how a connection's saved messages are written, either as one file each in a messages
 * folder or inline in the request file. Most tests build an item, save it over an in-memory file
 * map and compare the resulting changes, where a path without a value means that the file is
 * deleted. New requests start from an empty map, while edits start from existing text whose
 * comments and unknown keys must survive. The last tests call the lower-level steps directly:
 * order numbers, content types, argument lists and the normalized form of a message.
 */
#include "V3Support.h"

#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/MessagesWriter.h>
#include <TrevixKit/v3/WriteError.h>

#include <cmath>
#include <limits>

using namespace TrevixKit;
using CollectionV3::ChangeMap;
using CollectionV3::FolderFiles;
using CollectionV3::WriteError;

namespace {

// The two paths belong together: the messages folder is derived from the request's directory and
// its file name without the suffix. The folder ends in a slash so that file names can be appended
// directly.
const std::string requestPath = "api/Ping.request.yaml";
const std::string folder = "api/.resources/Ping.resources/messages/";

ConnectionMessage textMessage(std::string name, std::string text)
{
    return ConnectionMessage(std::move(name), ConnectionMessage::Format::text, std::move(text), ConnectionMessage::Encoding::hex);
}

// The item is named Ping to match the request path, so the expected request texts need no name
// key.
Item webSocket(std::vector<ConnectionMessage> messages)
{
    Connection connection(Connection::Kind::websocket, "wss://a");
    connection.messages = std::move(messages);
    return Item("Ping", std::move(connection));
}

// The change map of saving the item over the files (the request file included).
ChangeMap saved(const Item& item, const FolderFiles& files)
{
    return CollectionV3::editRequestFile(item, requestPath, files);
}

// A path missing from the changes and a path marked for deletion both give "(no bytes)", so a
// mismatch shows up as a failed comparison instead of an exception. Where a deletion has to be
// told apart, the tests look at the map itself.
std::string bytes(const ChangeMap& changes, const std::string& path)
{
    const auto found = changes.find(path);
    if (found == changes.end() || !found->second)
        return "(no bytes)";
    return *found->second;
}

// The files after applying the changes.
FolderFiles applied(FolderFiles files, const ChangeMap& changes)
{
    // An entry with a value replaces or adds the file, and one without removes it. The map was
    // taken by value, so the caller's files stay as they were.
    for (const auto& [path, data] : changes) {
        if (data)
            files[path] = *data;
        else
            files.erase(path);
    }
    return files;
}

} // namespace

TEST(V3MessagesWriter, NewWebSocketRequestWritesItsMessageFiles)
{
    const Item item = webSocket({textMessage("Hello", "hi"), textMessage("a/b", "x")});
    const auto changes = CollectionV3::newRequestFile(item, requestPath, {}, 1000);
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_EQ(bytes(changes, folder + "Hello.message.yaml"), "$kind: websocket-message\ncontent: hi\ncontentType: text\norder: 1000\n");
    // A slash cannot be part of a file name, so it becomes a dash, and the real name is kept in a
    // name key. Order numbers go up by 1000 per position: 1000 for the first message, 2000 for the
    // second.
    EXPECT_EQ(bytes(changes, folder + "a-b.message.yaml"), "$kind: websocket-message\nname: a/b\ncontent: x\ncontentType: text\norder: 2000\n");
    EXPECT_EQ(bytes(changes, requestPath), "$kind: websocket-request\nurl: wss://a\nmessages: ./.resources/Ping.resources/messages\norder: 1000\n");

    // Saving again writes nothing, not even a missing messages key.
    FolderFiles files = applied({}, changes);
    EXPECT_TRUE(saved(item, files).empty());
    files[requestPath] = "$kind: websocket-request\nurl: wss://a\n";
    EXPECT_TRUE(saved(item, files).empty());
}

TEST(V3MessagesWriter, MQTTMessages)
{
    Connection connection(Connection::Kind::mqtt, "mqtt://a");
    connection.topics.clear();
    ConnectionMessage message = textMessage("Order", "{}");
    message.topic = "orders";
    message.qos = 1;
    connection.messages = {message};
    const auto changes = CollectionV3::newRequestFile(Item("Ping", connection), requestPath, {}, 1000);
    EXPECT_EQ(bytes(changes, folder + "Order.message.yaml"),
              "$kind: mqtt-message\ntopic: orders\nqos: 1\nretain: false\ncontent: '{}'\ncontentType: text\norder: 1000\n");
    EXPECT_EQ(bytes(changes, requestPath), "$kind: mqtt-request\nurl: mqtt://a\nmessages: .resources/Ping.resources/messages\norder: 1000\n");

    // Properties: an expiry removed loses its key, a cleared response topic too.
    const std::string file = "$kind: mqtt-message\ntopic: orders\ncontent: x\nproperties:\n  # kept\n  messageExpiryInterval: 60\n  responseTopic: back\norder: 1000\n";
    // The stored file has no qos, retain or contentType key. The plain message matches what their
    // absence reads as, so the save adds none of them. Once both properties are gone the mapping
    // stays as {}, and the comment inside it goes with them.
    FolderFiles files {{requestPath, bytes(changes, requestPath)}, {folder + "Order.message.yaml", file}};
    ConnectionMessage plain = textMessage("Order", "x");
    plain.topic = "orders";
    connection.messages = {plain};
    EXPECT_EQ(bytes(saved(Item("Ping", connection), files), folder + "Order.message.yaml"),
              "$kind: mqtt-message\ntopic: orders\ncontent: x\nproperties: {}\norder: 1000\n");
}

TEST(V3MessagesWriter, FileNames)
{
    const auto twice = CollectionV3::newRequestFile(webSocket({textMessage("Hello", "1"), textMessage("Hello", "2")}), requestPath, {}, 1000);
    // The first Hello takes the plain file name and the second gets the suffix -1. As Hello-1 no
    // longer matches the message's name, the name key is needed. The content is quoted because a
    // bare 2 would read back as a number.
    EXPECT_EQ(bytes(twice, folder + "Hello-1.message.yaml"), "$kind: websocket-message\nname: Hello\ncontent: '2'\ncontentType: text\norder: 2000\n");
    const auto unnamed = CollectionV3::newRequestFile(webSocket({textMessage("", "1")}), requestPath, {}, 1000);
    // An empty name cannot make a file name, so the file is called Untitled and the empty name is
    // stored explicitly; otherwise the message would take its name from the file.
    EXPECT_EQ(bytes(unnamed, folder + "Untitled.message.yaml"), "$kind: websocket-message\nname: ''\ncontent: '1'\ncontentType: text\norder: 1000\n");

    const std::string request = "$kind: websocket-request\nurl: wss://a\nmessages: ./.resources/Ping.resources/messages\n";
    // A rename moves the file with its comments and unknown keys.
    const FolderFiles files {{requestPath, request},
                             {folder + "Hello.message.yaml", "# greeting\n$kind: websocket-message\ncontent: hi\nx-note: kept\norder: 1000\n"}};
    const auto renamed = saved(webSocket({textMessage("Bye", "hi")}), files);
    EXPECT_EQ(renamed.size(), 2u);
    // Checked with at(), since the old file must be present in the map as a deletion and not
    // merely be absent from it.
    EXPECT_EQ(renamed.at(folder + "Hello.message.yaml"), std::nullopt);
    EXPECT_EQ(bytes(renamed, folder + "Bye.message.yaml"), "# greeting\n$kind: websocket-message\ncontent: hi\nx-note: kept\norder: 1000\n");
    // A change of case only keeps the file's name and writes the name into it.
    const FolderFiles lower {{requestPath, request}, {folder + "hello.message.yaml", "$kind: websocket-message\ncontent: hi\norder: 1000\n"}};
    // On a file system that ignores case, hello and Hello are the same file, so writing one and
    // deleting the other could lose the message. One change is expected, with no deletion.
    const auto cased = saved(webSocket({textMessage("Hello", "hi")}), lower);
    EXPECT_EQ(cased.size(), 1u);
    EXPECT_EQ(bytes(cased, folder + "hello.message.yaml"), "$kind: websocket-message\nname: Hello\ncontent: hi\norder: 1000\n");
}

TEST(V3MessagesWriter, RemovingEveryMessage)
{
    const std::string request = "$kind: websocket-request\nurl: wss://a\nmessages: ./.resources/Ping.resources/messages\norder: 1\n";
    const FolderFiles files {{requestPath, request},
                             {folder + "A.message.yaml", "content: a\norder: 1000\n"},
                             {folder + "B.message.yaml", "content: b\norder: 2000\n"},
                             {folder + "C.message.yaml", "- not a message\n"}};
    // C holds a list and not a mapping, so it is not taken for a message and must not be deleted.
    // Comparing the whole map proves that it is left alone. The request loses its messages key
    // because no message remains.
    const auto changes = saved(webSocket({}), files);
    EXPECT_EQ(changes, (ChangeMap {{folder + "A.message.yaml", std::nullopt},
                                   {folder + "B.message.yaml", std::nullopt},
                                   {requestPath, "$kind: websocket-request\nurl: wss://a\norder: 1\n"}}));
}

TEST(V3MessagesWriter, OrderKeys)
{
    const std::string request = "$kind: websocket-request\nurl: wss://a\nmessages: ./.resources/Ping.resources/messages\n";
    auto filesWith = [&](std::string first, std::string second) {
        return FolderFiles {{requestPath, request},
                            {folder + "A.message.yaml", "content: a\norder: " + first + "\n"},
                            {folder + "B.message.yaml", "content: b\norder: " + second + "\n"}};
    };
    const Item inserted = webSocket({textMessage("A", "a"), textMessage("New", "n"), textMessage("B", "b")});
    // No whole number lies between 1000 and 1001, so the list is renumbered to 1000, 2000, 3000. A
    // already has 1000, which leaves New and B to write.
    const auto tight = saved(inserted, filesWith("1000", "1001"));
    EXPECT_EQ(bytes(tight, folder + "New.message.yaml"), "$kind: websocket-message\ncontent: 'n'\ncontentType: text\norder: 2000\n");
    EXPECT_EQ(bytes(tight, folder + "B.message.yaml"), "content: b\norder: 3000\n");
    EXPECT_EQ(tight.count(folder + "A.message.yaml"), 0u);   // unchanged bytes are not written

    // Here the gap is wide enough: New gets the midpoint, (1000 + 2000) / 2 = 1500, and neither
    // neighbour is rewritten.
    const auto roomy = saved(inserted, filesWith("1000", "2000"));
    EXPECT_EQ(roomy.size(), 1u);
    EXPECT_EQ(bytes(roomy, folder + "New.message.yaml"), "$kind: websocket-message\ncontent: 'n'\ncontentType: text\norder: 1500\n");

    // One case for fillOrders: the orders as read, with no value where the key is missing, whether
    // equal neighbours are accepted, and the expected result.
    struct Row {
        std::vector<std::optional<double>> orders;
        bool equal;
        std::vector<double> filled;
    };
    // A missing first order becomes half of the next one (1000 gives 500), and a missing last one
    // is the previous plus 1000. Whatever cannot be kept is renumbered from 1000 in steps of 1000:
    // two gaps below 1.5, falling orders, an infinite order, or equal orders when the flag is
    // false. With the flag true, 5 and 5 stay.
    const Row rows[] = {
        {{std::nullopt, 1000}, false, {500, 1000}},
        {{1000, std::nullopt}, false, {1000, 2000}},
        {{std::nullopt, std::nullopt, 1.5}, false, {1000, 2000, 3000}},
        {{2000, 1000}, false, {1000, 2000}},
        {{5, 5}, true, {5, 5}},
        {{5, 5}, false, {1000, 2000}},
        {{std::numeric_limits<double>::infinity(), 1}, false, {1000, 2000}},
        {{}, false, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CollectionV3::fillOrders(row.orders, row.equal), row.filled);
}

TEST(V3MessagesWriter, RefusalsAndInlineLists)
{
    const std::string request = "$kind: websocket-request\nurl: wss://a\nmessages: ./.resources/Ping.resources/messages\n";
    // The file's mapping is in flow style, within braces on one line. The message's content
    // differs from it, so the save has to edit the file and is refused.
    const FolderFiles flow {{requestPath, request}, {folder + "A.message.yaml", "{content: a, order: 1000}\n"}};
    try {
        saved(webSocket({textMessage("A", "changed")}), flow);
        ADD_FAILURE() << "written";
    } catch (const WriteError& error) {
        EXPECT_EQ(error.reason(), WriteError::Reason::unreadable);
        EXPECT_EQ(error.detail(), "A.message.yaml uses YAML the app doesn\u2019t edit");
    }
    // The path is resolved from the request's directory: from api, the first .. reaches the root
    // of the file map and the second leaves it.
    const FolderFiles outside {{requestPath, "$kind: websocket-request\nmessages: ../../elsewhere\n"}};
    try {
        saved(webSocket({textMessage("A", "a")}), outside);
        ADD_FAILURE() << "written";
    } catch (const WriteError& error) {
        EXPECT_EQ(error.detail(), "the messages folder lies outside the collection");
    }

    // A messages key that holds a list, even an empty one, keeps the messages inside the request
    // file. Each entry carries its own name, as there is no file name to take it from, and no
    // order key, as its place in the list gives the order.
    const FolderFiles inline_ {{requestPath, "$kind: websocket-request\nurl: wss://a\nmessages: []\n"}};
    const auto changes = saved(webSocket({textMessage("Hello", "hi")}), inline_);
    EXPECT_EQ(changes, (ChangeMap {{requestPath, "$kind: websocket-request\nurl: wss://a\nmessages:\n  - $kind: websocket-message\n    name: Hello\n    content: hi\n    contentType: text\n"}}));
    // Feeds the first result back in as the stored file, so the second save must find the entry
    // and change only its content.
    const FolderFiles edited {{requestPath, *changes.at(requestPath)}};
    EXPECT_EQ(bytes(saved(webSocket({textMessage("Hello", "bye")}), edited), requestPath),
              "$kind: websocket-request\nurl: wss://a\nmessages:\n  - $kind: websocket-message\n    name: Hello\n    content: bye\n    contentType: text\n");
}

TEST(V3MessagesWriter, ContentTypes)
{
    using Format = ConnectionMessage::Format;
    using Encoding = ConnectionMessage::Encoding;
    const YAMLTree capitals = YAMLTree::str("JSON");   // reads as text
    // A node that already reads as the wanted type is returned as it was, spelling included, so an
    // untouched message does not change its file. Once the type really differs, the lower-case
    // name is written.
    EXPECT_EQ(MessagesWriter::contentTypeNode(Format::text, Encoding::hex, &capitals), capitals);
    EXPECT_EQ(MessagesWriter::contentTypeNode(Format::json, Encoding::hex, &capitals), YAMLTree::str("json"));
    const YAMLTree hex = YAMLTree::str("hex");
    // For binary content the node holds the encoding, so going from hex to base64 changes it
    // although the format stays binary.
    EXPECT_EQ(MessagesWriter::contentTypeNode(Format::binary, Encoding::base64, &hex), YAMLTree::str("base64"));
    const YAMLTree null = YAMLTree::scalar("", YAMLTree::nullTag);
    // A null content type also reads as text and is kept. The base64 encoding plays no part
    // because the format is not binary.
    EXPECT_EQ(MessagesWriter::contentTypeNode(Format::text, Encoding::base64, &null), null);
}

TEST(V3MessagesWriter, ArgumentLists)
{
    using Format = ConnectionMessage::Format;
    using Encoding = ConnectionMessage::Encoding;
    // The entries differ on purpose: one with an unknown key, one without a content type, and one
    // that is a bare scalar. The bare one reads as empty text, which is why an argument with empty
    // content leaves it unchanged below.
    const YAMLTree old = *YAMLTree::parse("- content: a\n  contentType: text\n  x: kept\n- content: b\n- bare\n");
    const auto& items = old.items();
    const MessageArgument a {Format::text, "a", Encoding::hex};
    const MessageArgument b {Format::text, "b", Encoding::hex};
    const MessageArgument bare {Format::text, "bare", Encoding::hex};
    // Only the content of the first changes: its unknown key stays.
    const auto changed = CollectionV3::argumentsNode({{Format::text, "A", Encoding::hex}, b, {Format::text, "", Encoding::hex}}, items);
    EXPECT_EQ(YAMLTree::list(changed).text(), "- content: A\n  contentType: text\n  x: kept\n- content: b\n- bare\n");
    // The middle one removed.
    EXPECT_EQ(YAMLTree::list(CollectionV3::argumentsNode({a, {Format::text, "", Encoding::hex}}, items)).text(),
              "- content: a\n  contentType: text\n  x: kept\n- bare\n");
    // A bare scalar entry that changes becomes a map.
    EXPECT_EQ(YAMLTree::list(CollectionV3::argumentsNode({a, b, {Format::json, "{}", Encoding::hex}}, items)).text(),
              "- content: a\n  contentType: text\n  x: kept\n- content: b\n- content: '{}'\n  contentType: json\n");
    (void)bare;
}

TEST(V3MessagesWriter, StoredForms)
{
    using Format = ConnectionMessage::Format;
    using Encoding = ConnectionMessage::Encoding;
    using Kind = Connection::Kind;
    // Base64 has a meaning only for binary content, so the encoding of an XML message falls back
    // to hex. The xml format itself survives for websocket but becomes text for grpc and mqtt.
    ConnectionMessage xml("X", Format::xml, "<a/>", Encoding::base64);
    EXPECT_EQ(xml.normalized(Kind::websocket).format, Format::xml);
    EXPECT_EQ(xml.normalized(Kind::websocket).encoding, Encoding::hex);
    EXPECT_EQ(xml.normalized(Kind::grpc).format, Format::text);
    EXPECT_EQ(xml.normalized(Kind::mqtt).format, Format::text);
    ConnectionMessage binary("B", Format::binary, "00", Encoding::base64);
    EXPECT_EQ(binary.normalized(Kind::mqtt).encoding, Encoding::base64);
    // A socketio message carries its content in its arguments, so the encoding of the message
    // itself is reset even for binary.
    EXPECT_EQ(binary.normalized(Kind::socketio).encoding, Encoding::hex);

    ConnectionMessage mqtt("M", Format::text, "t", Encoding::hex);
    // The values lie outside the permitted ranges on purpose. The qos is clamped to 0 through 2,
    // so 5 becomes 2 and -1 becomes 0, and the expiry is capped at 4294967295, the largest
    // unsigned 32-bit number.
    mqtt.qos = 5;
    mqtt.properties.messageExpiry = 5000000000;
    mqtt.properties.userProperties = {KeyValue("a", "1", "", true, "file"), KeyValue("b", "2", std::nullopt, true, "secret")};
    mqtt.ackTimeout = 30;
    const auto stored = mqtt.normalized(Kind::mqtt);
    EXPECT_EQ(stored.qos, 2);
    EXPECT_EQ(stored.topic, std::optional<std::string>(""));
    EXPECT_EQ(stored.properties.messageExpiry, std::optional<std::int64_t>(4294967295));
    // The type "file" is dropped while "secret" is kept, and an empty description becomes no
    // description.
    EXPECT_EQ(stored.properties.userProperties[0].type, std::nullopt);
    EXPECT_EQ(stored.properties.userProperties[0].description, std::nullopt);
    EXPECT_EQ(stored.properties.userProperties[1].type, std::optional<std::string>("secret"));
    EXPECT_EQ(stored.ackTimeout, 5);
    mqtt.qos = -1;
    EXPECT_EQ(mqtt.normalized(Kind::mqtt).qos, 0);
    // For websocket the MQTT-only fields go back to their defaults, so values left over from
    // another kind do not survive.
    EXPECT_EQ(mqtt.normalized(Kind::websocket).qos, 0);
    EXPECT_EQ(mqtt.normalized(Kind::websocket).properties, MQTTMessageProperties());

    ConnectionMessage socket("S", std::nullopt, {{Format::xml, "<a/>", Encoding::base64}}, true);
    // Leftover text must be cleared, since the arguments hold the content here. The missing event
    // becomes an empty string, and the argument is normalized too, from xml with base64 to text
    // with hex.
    socket.text = "leftover";
    const auto io = socket.normalized(Kind::socketio);
    EXPECT_EQ(io.event, std::optional<std::string>(""));
    EXPECT_TRUE(io.ack);
    EXPECT_EQ(io.text, "");
    EXPECT_EQ(io.args, (std::vector<MessageArgument> {{Format::text, "<a/>", Encoding::hex}}));
    EXPECT_EQ(io.normalized(Kind::socketio), io);   // twice gives the same
}
