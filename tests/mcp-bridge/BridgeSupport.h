#pragma once
// A temporary home with the application's defaults file and a link server answering on the
// socket the bridge is told to use.
#include <mcp-link/MCPLinkServer.h>

#include <json/JSONValue.h>
#include <platform/IoRuntime.h>
#include <platform/Process.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace BridgeTest {

inline const std::string bridge = KT_BINARY_DIR "/bin/kelvortrevix-mcp";

struct Home {
    Home();
    ~Home();
    // The defaults the bridge reads: AI access and the accepted terms version.
    void setDefaults(bool aiAccess, const std::string& termsVersion);
    std::filesystem::path defaultsFile() const;
    std::string socketPath() const;

    std::filesystem::path path;
};

// A link server whose handler answers "<tool>|<arguments>|<client>", or as a test decides.
struct App {
    using Decide = std::function<void(const MCPLink::Call&, KelvorPlatform::CancelToken, MCPLinkServer::Reply)>;
    App(const std::string& socketPath, Decide decide = {});
    ~App();
    std::vector<MCPLink::Call> calls();
    std::vector<KelvorPlatform::CancelToken> tokens();

    KelvorPlatform::IoRuntime runtime {1};
    std::shared_ptr<MCPLinkServer> server;
    std::mutex mutex;
    std::vector<MCPLink::Call> m_calls;
    std::vector<KelvorPlatform::CancelToken> m_tokens;
};

// Runs the bridge with these lines on its standard input and HOME as given.
KelvorPlatform::Process::Result runBridge(const std::vector<std::string>& arguments, const std::string& input,
                                          const std::filesystem::path& home, const std::string& program = bridge);

// The bridge left running with pipes, as an AI app keeps it: standard input stays open until
// finish(), so calls are not cancelled by the end of input.
class Session {
public:
    Session(const std::vector<std::string>& arguments, const std::filesystem::path& home, const std::string& program = bridge);
    ~Session();
    void send(const std::string& lines);
    // The next message; throws when none comes within a minute.
    KelvorJSON::JSONValue receive();
    // Ends the input and gives the exit status.
    int finish();

private:
    int m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_pending;
};

// The messages of the bridge's standard output, one per line.
std::vector<KelvorJSON::JSONValue> messages(const std::string& output);

template<class F>
bool eventually(F condition);

} // namespace BridgeTest

#include <chrono>
#include <thread>

template<class F>
bool BridgeTest::eventually(F condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}
