#include <KelvorTrevix/model/ai/AILinkServer.h>

#include <boost/asio/io_context.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using KelvorTrevix::AILinkServer;
namespace fs = std::filesystem;

// The problem texts name what stands in the way in words and end with one full stop.
TEST(AILinkServer, ProblemsThatStopTheLinkAreSentences)
{
    std::string pattern = (fs::temp_directory_path() / "ailink-XXXXXX").string();
    const fs::path temp = ::mkdtemp(pattern.data());
    std::ofstream(temp / "file") << "x";
    fs::create_directories(temp / "app" / "mcp.sock");

    struct Row {
        const char* why;
        fs::path socket;
        std::string problem;
    };
    const Row rows[] = {
        {"a file where the socket's folder goes", temp / "file" / "mcp.sock",
         "KelvorTrevix can\u2019t listen for the AI apps: \u201c" + (temp / "file").string() + "\u201d is not a folder."},
        {"a folder where the socket goes", temp / "app" / "mcp.sock",
         "KelvorTrevix can\u2019t listen for the AI apps: there\u2019s a folder at \u201c" + (temp / "app" / "mcp.sock").string()
             + "\u201d, where its socket goes. Remove that folder, then turn this off and on again."},
    };
    boost::asio::io_context context;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        AILinkServer link(context, row.socket.string());
        EXPECT_EQ(link.update(true, true), row.problem);
        EXPECT_FALSE(link.isListening());
    }
    fs::remove_all(temp);
}
