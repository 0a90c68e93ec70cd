/*
 * Pins down the fixed surface of the MCP link: the tool list with its JSON schemas, the exact
 * texts, the socket path, and the two stored settings that decide access. Schemas are both parsed
 * with JSONReader and searched as raw text, so their meaning and their line layout are each held
 * in place. One test changes the process environment and another writes a defaults file into a
 * temporary folder; the catalogue and text tests only read constants.
 */
#include <mcp-link/TrevixMCP.h>

#include <json/JSONReader.h>
#include <platform/UserDefaults.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(TrevixMCPCatalogue, FourToolsInOrderAndOnlySendChangesAnything)
{
    const auto& tools = TrevixMCP::tools();
    // A wrong size has to end the test here, since the loop and the checks after it index four
    // entries directly.
    ASSERT_EQ(tools.size(), 4u);
    const std::pair<const char*, bool> expected[] = {
        {"list_requests", true}, {"get_request", true}, {"list_variables", true}, {"send_request", false}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(tools[i].name);
        EXPECT_EQ(tools[i].name, expected[i].first);
        EXPECT_EQ(tools[i].readOnly, expected[i].second);
        const auto schema = KelvorJSON::JSONReader::read(tools[i].inputSchema);
        ASSERT_TRUE(schema.isObject());
        EXPECT_EQ(*schema.member("type")->asString(), "object");
        ASSERT_TRUE(schema.member("properties") && schema.member("properties")->isObject());
        const auto* required = schema.member("required");
        const bool needsRequest = tools[i].name == "get_request" || tools[i].name == "send_request";
        // A tool that needs no request has no "required" member at all, rather than an empty list.
        // The same flag then decides whether the list is examined, so the pointer is used only
        // when it is set.
        ASSERT_EQ(required != nullptr, needsRequest);
        if (required) {
            ASSERT_EQ(required->asArray()->size(), 1u);
            EXPECT_EQ(*(*required->asArray())[0].asString(), "request");
        }
    }
    // Only send_request's schema is spread over lines.
    EXPECT_EQ(tools[0].inputSchema.find('\n'), std::string::npos);
    // The two positions agree when the first whitespace is a space, or when the text has neither a
    // space nor a newline. A newline ahead of the first space would make the left side smaller and
    // fail.
    EXPECT_EQ(tools[2].inputSchema.find_first_of("\n "), tools[2].inputSchema.find(' '));
    EXPECT_NE(tools[3].inputSchema.find("\"properties\":{\n\"request\""), std::string::npos);
    EXPECT_NE(tools[3].inputSchema.find("},\n\"required\":[\"request\"]}"), std::string::npos);
    const auto send = KelvorJSON::JSONReader::read(tools[3].inputSchema);
    // Query parameters are an open map: their names aren't listed in the schema, but each value
    // has to be a string.
    const auto* query = send.member("properties")->member("query");
    EXPECT_EQ(*query->member("additionalProperties")->member("type")->asString(), "string");
}

TEST(TrevixMCPCatalogue, TextsAreByteForByte)
{
    EXPECT_EQ(TrevixMCP::accessOffText, "AI access is off. Turn it on in KelvorTrevix \xE2\x80\xBA Settings \xE2\x80\xBA AI, then try again.");
    EXPECT_EQ(TrevixMCP::termsChangedText,
              "KelvorTrevix's terms of use have changed. Open KelvorTrevix and accept them, then try again.");
    EXPECT_EQ(TrevixMCP::version, "0.1.0");
    EXPECT_EQ(TrevixMCP::aiAccessKey, "aiAccess");
    EXPECT_NE(TrevixMCP::instructions.find("they show as {{name}}, or [hidden] when written in a request."), std::string::npos);
    EXPECT_EQ(TrevixMCP::instructions.find("\xE2\x80\x99"), std::string::npos);   // plain ASCII apostrophes only
}

TEST(TrevixMCPCatalogue, SocketPathComesFromHomeAlone)
{
    const char* oldHome = std::getenv("HOME");
    // Copied into a string before setenv runs, because the text behind getenv's pointer may change
    // once the variable is set again.
    const std::string saved = oldHome ? oldHome : "";
    ::setenv("HOME", "/home/tester", 1);
    ::setenv("XDG_DATA_HOME", "/elsewhere", 1);
    // XDG_DATA_HOME points elsewhere at this moment, so the result shows that the variable has no
    // say in the path.
    EXPECT_EQ(TrevixMCP::socketPath("com.example.app"), "/home/tester/.local/share/com.example.app/mcp.sock");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", saved.c_str(), 1);
}

TEST(TrevixMCPCatalogue, AccessAndTermsReadFromTheDefaults)
{
    // The process id keeps two test runs on the same machine from sharing one defaults file.
    const fs::path folder = fs::temp_directory_path() / ("trevixmcp-defaults-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "defaults.json";
    KelvorPlatform::UserDefaults writer(file);
    // A second object on the same file, opened read-only. The test never asks it to reload, so
    // each value set through the writer must reach the reader by itself.
    KelvorPlatform::UserDefaults reader(file, KelvorPlatform::UserDefaults::Access::readOnly);
    EXPECT_FALSE(TrevixMCP::accessIsOn(reader));   // absent reads as off
    EXPECT_FALSE(TrevixMCP::termsAccepted(reader));
    writer.setBool("aiAccess", true);
    writer.setString("termsAcceptedVersion", "2025-01-01");
    EXPECT_TRUE(TrevixMCP::accessIsOn(reader));
    EXPECT_FALSE(TrevixMCP::termsAccepted(reader));   // an older version does not count
    writer.setString("termsAcceptedVersion", "2026-12-02");
    EXPECT_TRUE(TrevixMCP::termsAccepted(reader));
    fs::remove_all(folder);
}
