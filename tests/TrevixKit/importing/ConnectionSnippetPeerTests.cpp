/*
 * Runs generated snippets for real, with node, bash and the mosquitto clients, against servers on
 * the loopback address, and compares what arrives with what was put in. The values are full of
 * shell and JavaScript metacharacters and try to create a marker file, so both a changed value and
 * an executed one show up. The fixture gives its tests a scratch folder and the marker path, and
 * checks the marker on the way out. The last test needs only bash, so it stays outside the fixture
 * and does its own setup and cleanup.
 */
#include "ImportPeerSupport.h"

#include <TrevixKit/importing/ConnectionCodeGenerator.h>
#include <tests/support/MosquittoPeer.h>
#include <tests/support/PeerProcess.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using namespace TrevixKit;
using Kind = Connection::Kind;
using Format = ConnectionMessage::Format;

namespace {

const std::string peers = std::string(KT_SOURCE_DIR) + "/tests/peers";

// Runs the JavaScript snippets as ES modules from a folder that sees the pinned npm packages,
// and checks that no value in them ran a command.
class ConnectionSnippetPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!KtTest::programExists("node") || !std::filesystem::exists(peers + "/node_modules/mqtt")
            || !std::filesystem::exists(peers + "/node_modules/socket.io-client")) {
            // Under CI a missing program is a failure, so that these tests can't drop out
            // unnoticed; elsewhere it is a skip. Either way the function returns with m_folder
            // still empty.
            if (KtTest::underCI())
                FAIL() << "node or the npm peers are missing";
            GTEST_SKIP() << "node or the npm peers are not installed";
        }
        // The process id keeps test processes that run side by side apart. Tests within one
        // process reuse the name, which works because TearDown removes the folder; a leftover link
        // would make the symlink call below throw.
        m_folder = std::filesystem::temp_directory_path() / ("connection-snippets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        // Node looks for bare package names in node_modules beside the module and then in the
        // parent folders, so the link must sit next to snippet.mjs.
        std::filesystem::create_directory_symlink(peers + "/node_modules", m_folder / "node_modules");
        m_marker = (m_folder / "MARKER").string();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped or failed SetUp too; the path is empty then
        // and there is nothing to check or delete.
        if (!m_folder.empty()) {
            // Must come before the removal, which would delete the evidence. remove_all deletes
            // the node_modules link itself and does not follow it into the shared packages.
            EXPECT_FALSE(std::filesystem::exists(m_marker)) << "a value ran a command";
            std::filesystem::remove_all(m_folder);
        }
    }

    // The first quote would end a single-quoted string, $( ) and backticks run inside double
    // quotes, the semicolon and bar split a command, and the backslash and double quotes test the
    // other escapes. It contains m_marker, so it is only useful after SetUp.
    std::string hostile() const { return "it's $(touch " + m_marker + ") `touch " + m_marker + "`; | \\ \"q\""; }

    std::string runNode(const std::string& code, std::string_view needle)
    {
        const auto file = m_folder / "snippet.mjs";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before node reads it. The .mjs ending makes node treat it as an ES module.
        std::ofstream(file) << code;
        return ImportTest::runUntil("node", {file.string()}, needle);
    }

    std::string snippet(ConnectionCodeGenerator target, const Connection& connection)
    {
        return ConnectionCodeGeneration::code(target, connection, connection.auth, VariableContext(), {});
    }

    std::filesystem::path m_folder;
    std::string m_marker;
};

} // namespace

TEST_F(ConnectionSnippetPeer, NodeWSSendsTheMessage)
{
    const auto port = KtTest::freeLoopbackPort();
    KtTest::PeerProcess server({"node", peers + "/ws-server.js", std::to_string(port)});
    // The snippet connects as soon as it runs, so the server must be listening first.
    ASSERT_TRUE(server.waitForPort(port));
    Connection connection(Kind::websocket, "ws://127.0.0.1:" + std::to_string(port) + "/echo",
                          {KeyValue("X-Evil", hostile()), KeyValue("Sec-WebSocket-Protocol", "chat")}, std::nullopt,
                          ConnectionMessage("", Format::text, hostile(), ConnectionMessage::Encoding::hex));
    const std::string output = runNode(snippet(ConnectionCodeGenerator::nodeWS, connection), hostile());
    EXPECT_NE(output.find(hostile()), std::string::npos) << output;
}

TEST_F(ConnectionSnippetPeer, NodeSocketIOEmitsAndGetsTheAck)
{
    const auto port = KtTest::freeLoopbackPort();
    KtTest::PeerProcess server({"node", peers + "/socketio-server.js", std::to_string(port)});
    ASSERT_TRUE(server.waitForPort(port));
    // The format is left at its default here, while the second argument sets it to JSON.
    MessageArgument text;
    text.text = hostile();
    MessageArgument json;
    json.format = Format::json;
    json.text = "{\"n\": 1.50}";
    ConnectionMessage message("", std::string("echo"), {text, json}, true);
    Connection connection(Kind::socketio, "http://127.0.0.1:" + std::to_string(port) + "/chat", {KeyValue("X-Evil", hostile())},
                          std::nullopt, message);
    connection.handshakePayload = "{\"who\": \"snippet\"}";
    const std::string output = runNode(snippet(ConnectionCodeGenerator::nodeSocketIO, connection), "Ack:");
    // The acknowledgement brings both arguments back in order. console.log prints a top-level
    // string bare and an object in node's own notation, so the number 1.50 reads as 1.5 and the
    // nested string below gets single quotes.
    EXPECT_NE(output.find("Ack: " + hostile() + " { n: 1.5 }"), std::string::npos) << output;
    EXPECT_NE(output.find("handshake { who: 'snippet' }"), std::string::npos) << output;
}

TEST_F(ConnectionSnippetPeer, MQTTSnippetsPublishAndReceive)
{
    if (!KtTest::MosquittoPeer::available() || !KtTest::programExists("mosquitto_sub")) {
        if (KtTest::underCI())
            FAIL() << "mosquitto is missing";
        GTEST_SKIP() << "mosquitto is not installed";
    }
    KtTest::MosquittoPeer broker;
    const std::string address = "mqtt://127.0.0.1:" + std::to_string(broker.port());

    // mqtt.js: subscribes, publishes with properties and gets its own message back.
    ConnectionMessage message("", Format::text, hostile(), ConnectionMessage::Encoding::hex);
    message.topic = "snippets/js";
    message.qos = 1;
    message.properties.contentType = "text/plain";
    message.properties.userProperties = {KeyValue("a", "1"), KeyValue("a", "2")};
    Connection js(Kind::mqtt, address, {}, std::nullopt, message);
    // The wildcard also matches "snippets/js", so the client receives what it publishes itself.
    js.topics = {MQTTTopic {"snippets/#", 1, true}};
    const std::string output = runNode(snippet(ConnectionCodeGenerator::nodeMQTT, js), hostile());
    EXPECT_NE(output.find("snippets/js " + hostile()), std::string::npos) << output;

    // mosquitto: the publish (retained, so no race with the subscriber) and then the receive
    // command, each run by bash as written; the receiver is told to stop after one message.
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        // The binary payload is a zero byte, a byte that is not valid UTF-8, a single quote and a
        // newline: bytes easily lost in C strings, text conversion, shell quoting or command
        // substitution.
        ConnectionMessage published("", binary ? Format::binary : Format::text, binary ? "00 ff 27 0a" : hostile(),
                                    ConnectionMessage::Encoding::hex);
        published.topic = binary ? "snippets/bin" : "snippets/text";
        published.retain = true;
        Connection shell(Kind::mqtt, address, {}, std::nullopt, published);
        shell.topics = {MQTTTopic {published.topic.value(), 0, true}};
        shell.setSetting(JSONValue(5), "keepAlive");   // the Debian clients take 5 s or more
        const std::string text = snippet(ConnectionCodeGenerator::mosquitto, shell);
        // The snippet holds the receive command first and the send command after this comment
        // line, so the line is where the text is cut in two. Without it the substr below would
        // throw.
        const auto send = text.find("# Send, from another terminal.\n");
        ASSERT_NE(send, std::string::npos) << text;
        // The script goes in through standard input, and the two options keep the user's startup
        // files from changing the shell.
        const auto sent = ImportTest::run("bash", {"--norc", "--noprofile", "-s"}, text.substr(send) + "\n");
        ASSERT_EQ(sent.exitCode, 0) << text << sent.error;
        std::string receive = text.substr(0, send);
        // With a newline left at the end, the options added below would start a command of their
        // own instead of extending mosquitto_sub. They stop it after one message or after 20
        // seconds, and a timeout gives a nonzero exit code.
        while (receive.ends_with('\n'))
            receive.pop_back();
        const auto received = ImportTest::run("bash", {"--norc", "--noprofile", "-s"}, receive + " -C 1 -W 20\n");
        ASSERT_EQ(received.exitCode, 0) << text << received.error;
        // The length is given because the literal contains a zero byte, where a plain C string
        // would end: 13 characters up to the blank, 4 payload bytes and the newline mosquitto_sub
        // adds make 18.
        const std::string expected = binary ? std::string("snippets/bin \0\xff'\n\n", 18) : "snippets/text " + hostile() + "\n";
        EXPECT_EQ(received.output, expected);
    }
}

// websocat and grpcurl are not in Debian: bash runs their commands with each program standing
// in as a function that prints its arguments, which must hold the hostile values as written.
TEST(ConnectionShellSnippets, ValuesStayData)
{
    KT_REQUIRE_PROGRAM("bash");
    const auto folder = std::filesystem::temp_directory_path() / ("shell-snippets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string marker = (folder / "MARKER").string();
    // Unlike the fixture's value this one ends in a newline, so a multi-line value is covered as
    // well.
    const std::string hostile = "it's $(touch " + marker + ") `touch " + marker + "`; | \\ \"q\"\n";

    Connection ws(Kind::websocket, "ws://127.0.0.1:1/a", {KeyValue("X-Evil", hostile)}, std::nullopt,
                  ConnectionMessage("", Format::text, hostile, ConnectionMessage::Encoding::hex));
    // The same value goes into the header, the message, the server name and the service, each of
    // which the generator has to quote.
    Connection grpc(Kind::grpc, "grpc://127.0.0.1:1", {KeyValue("x-evil", hostile)}, std::nullopt,
                    ConnectionMessage("", Format::text, hostile, ConnectionMessage::Encoding::hex), {},
                    {{"serverName", JSONValue(hostile)}});
    grpc.service = hostile;
    grpc.method = "M";
    for (const auto& [target, connection] : {std::pair {ConnectionCodeGenerator::websocat, &ws}, std::pair {ConnectionCodeGenerator::grpcurl, &grpc}}) {
        const std::string code = ConnectionCodeGeneration::code(target, *connection, std::nullopt, VariableContext(), {});
        // Bash finds a function before a program on the PATH, so nothing is sent and neither tool
        // has to be installed. Each argument is printed with a zero byte after it, which keeps
        // arguments with newlines in them apart.
        const std::string script = "websocat() { printf '%s\\0' \"$@\"; }\ngrpcurl() { printf '%s\\0' \"$@\"; }\n" + code + "\n";
        const auto result = ImportTest::run("bash", {"--norc", "--noprofile", "-s"}, script);
        EXPECT_EQ(result.exitCode, 0) << code;
        // The final newline is left out of the search, so the check holds whether or not the
        // command keeps it.
        EXPECT_NE(result.output.find(hostile.substr(0, hostile.size() - 1)), std::string::npos) << code;
        EXPECT_FALSE(std::filesystem::exists(marker)) << code;
    }
    std::filesystem::remove_all(folder);
}
