#pragma once
#include <mcp-link/MCPLink.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

// The application's end of the AI link: listens on the socket, answers each connection's one
// call through the handler, served on the shared IoRuntime.
class MCPLinkServer : public std::enable_shared_from_this<MCPLinkServer> {
public:
    using Reply = std::function<void(MCPLink::Answer)>;
    // Answers one call of a process of this user; called on an io thread, must not block.
    // Replies once, from any thread, when it has the answer. The token is cancelled when the
    // caller hangs up (the end of its stream) before the answer is written.
    using Handler = std::function<void(MCPLink::Call, KelvorPlatform::CancelToken, Reply)>;

    // Makes the socket's folder (0700), replaces a stale socket, binds (0600 before listening)
    // and starts accepting. Throws MCPLink::LinkError (pathTooLong, inUse, broken) or the
    // folder's FileError; a failure leaves no socket file of its own.
    static std::shared_ptr<MCPLinkServer> create(boost::asio::io_context& context, std::string socketPath, Handler handler);
    ~MCPLinkServer();
    MCPLinkServer(const MCPLinkServer&) = delete;
    MCPLinkServer& operator=(const MCPLinkServer&) = delete;

    const std::string& socketPath() const { return m_socketPath; }

    // Stops listening and removes the socket file; calls being answered run to their end.
    // A second call does nothing. Any thread.
    void stop();

private:
    MCPLinkServer(boost::asio::io_context& context, std::string socketPath, Handler handler);
    void start();
    void accept();

    boost::asio::io_context& m_context;
    std::string m_socketPath;
    Handler m_handler;
    boost::asio::local::stream_protocol::acceptor m_acceptor;
    std::mutex m_lock;
    bool m_stopped = false;
    bool m_listening = false;   // the socket file is ours to remove
    uid_t m_user;               // the only user whose processes are answered
};
