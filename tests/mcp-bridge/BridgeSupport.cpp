/*
 * Sets up the surroundings of the bridge tests and runs the bridge inside them. Home holds the
 * defaults file and names the socket; App listens there and records each call before passing it to
 * the test's handler. runBridge feeds a whole input and waits for the end, while Session keeps the
 * pipes open for send and receive until finish collects the exit status. App's records are shared
 * by the handler and the test, so both reach them through its mutex.
 */
#include "BridgeSupport.h"

#include <mcp-link/TrevixMCP.h>

#include <json/JSONReader.h>
#include <platform/UserDefaults.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace BridgeTest {

Home::Home()
{
    // mkdtemp fills in the six X in place, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "mcpbridge-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
}

Home::~Home()
{
    // The error_code form keeps a failed clean-up from throwing out of a destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

fs::path Home::defaultsFile() const
{
    return path / ".config" / "com.kelvor.kelvortrevix" / "defaults.json";
}

std::string Home::socketPath() const
{
    return (path / ".local/share/com.kelvor.kelvortrevix/mcp.sock").string();
}

void Home::setDefaults(bool aiAccess, const std::string& termsVersion)
{
    fs::create_directories(defaultsFile().parent_path());
    KelvorPlatform::UserDefaults defaults(defaultsFile());
    defaults.setBool(TrevixMCP::aiAccessKey, aiAccess);
    defaults.setString(TrevixMCP::termsAcceptedVersionKey, termsVersion);
}

App::App(const std::string& socketPath, Decide decide)
{
    if (!decide)
        decide = [](const MCPLink::Call& call, KelvorPlatform::CancelToken, MCPLinkServer::Reply reply) {
            reply(MCPLink::Answer {call.tool + "|" + call.arguments + "|" + call.client, false});
        };
    server = MCPLinkServer::create(runtime.context(), socketPath,
                                   [this, decide](MCPLink::Call call, KelvorPlatform::CancelToken cancel, MCPLinkServer::Reply reply) {
                                       {
                                           // Recorded before decide runs, so a test that sees an
                                           // answer also finds its call. The lock ends before
                                           // decide, which may itself ask for calls() and would
                                           // otherwise block on this mutex.
                                           std::lock_guard lock(mutex);
                                           m_calls.push_back(call);
                                           m_tokens.push_back(cancel);
                                       }
                                       decide(call, cancel, std::move(reply));
                                   });
}

App::~App()
{
    // The server works on the runtime's context and its handler uses this object, so it is stopped
    // and dropped before the runtime ends.
    server->stop();
    server.reset();
    runtime.stop();
}

std::vector<MCPLink::Call> App::calls()
{
    std::lock_guard lock(mutex);
    return m_calls;
}

std::vector<KelvorPlatform::CancelToken> App::tokens()
{
    std::lock_guard lock(mutex);
    return m_tokens;
}

KelvorPlatform::Process::Result runBridge(const std::vector<std::string>& arguments, const std::string& input, const fs::path& home,
                                          const std::string& program)
{
    KelvorPlatform::Process::Options options;
    options.program = program;
    options.arguments = arguments;
    // What an AI app passes: little more than HOME and PATH.
    options.environment.inherit = false;
    options.environment.set = {{"HOME", home.string()}, {"PATH", "/usr/bin:/bin"}};
    options.standardInput = input;
    options.timeLimit = std::chrono::seconds(120);
    return KelvorPlatform::Process::run(options);
}

Session::Session(const std::vector<std::string>& arguments, const fs::path& home, const std::string& program)
{
    int in[2], out[2];
    // With O_CLOEXEC the bridge keeps just the two ends copied to 0 and 1. If it inherited in[1],
    // its own input would never end.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> argv {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These pointers lead into argv, which must stay unchanged until the spawn is done.
    std::vector<char*> args;
    for (auto& argument : argv)
        args.push_back(argument.data());
    args.push_back(nullptr);
    std::string homeVariable = "HOME=" + home.string();
    std::string pathVariable = "PATH=/usr/bin:/bin";
    char* environment[] = {homeVariable.data(), pathVariable.data(), nullptr};
    const int result = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, args.data(), environment);
    // The parent then closes the child's ends; while it held out[1], reading the output would
    // never reach an end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_input = in[1];
    m_output = out[0];
    if (result != 0)
        throw std::runtime_error("spawn");
    ::signal(SIGPIPE, SIG_IGN);
}

Session::~Session()
{
    // finish resets m_pid, so a session already ended is neither killed nor waited for again.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        finish();
    }
}

void Session::send(const std::string& lines)
{
    std::size_t written = 0;
    while (written < lines.size()) {
        // SIGPIPE is ignored since the constructor, so a bridge that has gone gives an error here
        // instead of ending the test program.
        const ssize_t count = ::write(m_input, lines.data() + written, lines.size() - written);
        if (count <= 0)
            throw std::runtime_error("write");
        written += static_cast<std::size_t>(count);
    }
}

KelvorJSON::JSONValue Session::receive()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        // One read may bring half a line or several lines; what follows the first newline stays in
        // m_pending for the next call.
        const auto feed = m_pending.find('\n');
        if (feed != std::string::npos) {
            const std::string line = m_pending.substr(0, feed);
            m_pending.erase(0, feed + 1);
            return KelvorJSON::JSONReader::read(line);
        }
        // The deadline is fixed once, so output arriving in small pieces can't stretch the minute.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd poller {m_output, POLLIN, 0};
        if (left <= 0 || ::poll(&poller, 1, static_cast<int>(left)) <= 0)
            throw std::runtime_error("no message from the bridge");
        char buffer[65536];
        const ssize_t count = ::read(m_output, buffer, sizeof buffer);
        if (count <= 0)
            throw std::runtime_error("the bridge's output ended");
        m_pending.append(buffer, static_cast<std::size_t>(count));
    }
}

int Session::finish()
{
    if (m_input >= 0)
        ::close(m_input);
    m_input = -1;
    char buffer[4096];
    // Drains the output first: a bridge blocked on a full pipe would never exit, and waitpid would
    // hang. Messages not yet received are lost here.
    while (::read(m_output, buffer, sizeof buffer) > 0) {
    }
    ::close(m_output);
    m_output = -1;
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    // -1 means the bridge was ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<KelvorJSON::JSONValue> messages(const std::string& output)
{
    std::vector<KelvorJSON::JSONValue> list;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        list.push_back(KelvorJSON::JSONReader::read(line));
    return list;
}

} // namespace BridgeTest
