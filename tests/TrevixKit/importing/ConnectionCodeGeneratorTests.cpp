/*
 * Checks the snippets generated for connections such as WebSocket, gRPC and MQTT. All snippets are
 * compared with a stored fixture, which the same test can rewrite on request. The other tests
 * cover which target accepts which kind of connection, and the small text helpers that the
 * snippets are built from.
 */
#include "ConnectionSnippetCases.h"
#include "ImportPeerSupport.h"

#include <TrevixKit/importing/ConnectionSnippetText.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

using namespace TrevixKit;

TEST(ConnectionCodeGenerator, GoldenTexts)
{
    const std::string path = std::string(KT_SOURCE_DIR) + "/tests/fixtures/snippets/connections.txt";
    const std::string produced = ImportTest::allSnippets();
    // Setting this variable, even to an empty value, rewrites the fixture from the current output.
    // The test is then skipped, since comparing the output with itself would prove nothing.
    if (std::getenv("KT_WRITE_SNIPPETS")) {
        std::ofstream(path, std::ios::binary) << produced;
        GTEST_SKIP() << "written";
    }
    std::ifstream file(path, std::ios::binary);
    std::stringstream golden;
    golden << file.rdbuf();
    ImportTest::expectSameSections(produced, golden.str());
}

TEST(ConnectionCodeGenerator, TargetsAndDispatch)
{
    using G = ConnectionCodeGenerator;
    EXPECT_EQ(ConnectionCodeGeneration::allCases.size(), 9u);
    for (auto target : ConnectionCodeGeneration::allCases)
        EXPECT_EQ(ConnectionCodeGeneration::generator(ConnectionCodeGeneration::rawValue(target)), target);
    EXPECT_EQ(ConnectionCodeGeneration::title(G::pythonSocketIO), "Python \u2013 python-socketio");
    EXPECT_TRUE(ConnectionCodeGeneration::isJavaScript(G::nodeMQTT));
    EXPECT_FALSE(ConnectionCodeGeneration::isJavaScript(G::mosquitto));

    const VariableContext variables;
    const Connection ws(Connection::Kind::websocket, "ws://h.test");
    Connection grpc(Connection::Kind::grpc, "grpc://h.test");
    grpc.service = "S";
    grpc.method = "M";
    // A target asked for a kind of connection it does not serve returns empty text instead of an
    // error.
    EXPECT_EQ(ConnectionCodeGeneration::code(G::grpcurl, ws, std::nullopt, variables, {}), "");
    EXPECT_EQ(ConnectionCodeGeneration::code(G::websocat, grpc, std::nullopt, variables, {}), "");

    // The default client id is written only when the session is kept.
    Connection mqtt(Connection::Kind::mqtt, "mqtt://h.test");
    EXPECT_EQ(ConnectionCodeGeneration::code(G::nodeMQTT, mqtt, std::nullopt, variables, {}).find("clientId"), std::string::npos);
    // Turning cleanStart off keeps the session, which the broker finds again by client id, so the
    // id must now be in the snippet.
    mqtt.setSetting(JSONValue(false), "cleanStart");
    EXPECT_NE(ConnectionCodeGeneration::code(G::nodeMQTT, mqtt, std::nullopt, variables, {}).find("clientId: \"trevix-"), std::string::npos);
}

TEST(ConnectionCodeGenerator, SharedTextRules)
{
    using namespace ConnectionSnippetText;
    EXPECT_EQ(hexPairs({0, 255}), (std::vector<std::string> {"00", "ff"}));
    // Names match without regard to case. The first spelling and position win, and the values are
    // joined with a comma.
    const auto merged = mergedHeaders({{"Accept", "a"}, {"X-One", "1"}, {"accept", "b"}});
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0], (HTTPHeader {"Accept", "a, b"}));
    EXPECT_EQ(merged[1], (HTTPHeader {"X-One", "1"}));
    EXPECT_EQ(jsObjectLiteral({}, 1), "{\n  }");
    EXPECT_EQ(pythonHeaderDict({{"a", "b"}}, 1), "{\n        \"a\": \"b\",\n    }");
    // The line feed becomes a space; otherwise "two" would stand outside the comment and be run as
    // a command.
    EXPECT_EQ(shellComments({"one\ntwo", "three"}), "# one two\n# three\n");
    EXPECT_EQ(commandLine({"a", "b", "c"}), "a \\\n  b \\\n  c");
    // The number keeps its spelling, 1.50, while false and null become Python's False and None.
    EXPECT_EQ(ConnectionCodeGeneration::pythonJSON("{\"a\": [1.50, false, null]}"), "{\"a\": [1.50, False, None]}");
    // Text that is not valid JSON cannot become a Python literal, so it is passed as a string to
    // json.loads.
    EXPECT_EQ(ConnectionCodeGeneration::pythonJSON("{oops"), "json.loads(\"{oops\")");
    // U+2028 counts as a line break, and plain text cannot be joined without changing it. The JSON
    // below can, because its whitespace has no meaning.
    EXPECT_EQ(ConnectionCodeGeneration::singleLineMessage("a\u2028b"), std::nullopt);
    EXPECT_EQ(ConnectionCodeGeneration::singleLineMessage("[1,\n 2]"), "[1,2]");
}
