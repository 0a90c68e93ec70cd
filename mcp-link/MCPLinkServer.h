#pragma once
#include <mcp-link/MCPLink.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <sys/types.h>

// The application's end of the AI link: a thread of its own accepts each connection, checks
// its peer, reads its one call and hands it to the handler. A call the handler answers at once
// is then the replying thread's alone: the answer is written and the connection closed there,
// no other thread woken. Any other call is served on the shared IoRuntime, which watches for
// the caller hanging up.
// Something that can't be removed stands at the socket path (a folder, most often), so the
// link has nowhere to listen.
class SocketPathTaken final : public KelvorPlatform::Error {
public:
    SocketPathTaken(std::string path, bool isFolder, int number)
        : m_path(std::move(path))
        , m_isFolder(isFolder)
        , m_number(number)
    {
    }
    const std::string& path() const { return m_path; }
    bool isFolder() const { return m_isFolder; }
    // What is there, in words, and what to do about it.
    std::string description() const override;

private:
    std::string m_path;
    bool m_isFolder;
    int m_number;   // errno of the failed removal
};

class MCPLinkServer {
public:
    using Reply = std::function<void(MCPLink::Answer)>;
    // Answers one call of a process of this user; called on the server's thread or an io
    // thread, must not block. Replies once, from any thread, when it has the answer. The token
    // is cancelled when the caller hangs up (the end of its stream) before the answer is
    // written.
    using Handler = std::function<void(MCPLink::Call, KelvorPlatform::CancelToken, Reply)>;
    // The calls the handler answers without waiting for anything: a hang-up before their
    // answer changes nothing, so nothing watches for one and their token is never cancelled.
    using AnswersAtOnce = std::function<bool(const MCPLink::Call&)>;

    // Makes the socket's folder (0700), replaces a stale socket, binds (0600 before listening)
    // and starts accepting. Throws MCPLink::LinkError (pathTooLong, inUse, broken), the
    // folder's FileError, or SocketPathTaken; a failure leaves no socket file of its own.
    static std::shared_ptr<MCPLinkServer> create(boost::asio::io_context& context, std::string socketPath, Handler handler,
                                                 AnswersAtOnce answersAtOnce = {});
    // Stops, and waits for the accepting thread to end.
    ~MCPLinkServer();
    MCPLinkServer(const MCPLinkServer&) = delete;
    MCPLinkServer& operator=(const MCPLinkServer&) = delete;

    const std::string& socketPath() const { return m_socketPath; }

    // Stops listening and removes the socket file; calls being answered run to their end.
    // A second call does nothing. Any thread.
    void stop();

private:
    MCPLinkServer(boost::asio::io_context& context, std::string socketPath, Handler handler, AnswersAtOnce answersAtOnce);
    void start();
    void acceptLoop();
    void serve(int fd);
    bool stopped();

    boost::asio::io_context& m_context;
    std::string m_socketPath;
    Handler m_handler;
    AnswersAtOnce m_answersAtOnce;
    int m_listener = -1;   // the accepting thread's; closed by the destructor
    std::thread m_thread;
    std::mutex m_lock;
    bool m_stopped = false;
    bool m_listening = false;   // the socket file is ours to remove
    uid_t m_user;               // the only user whose processes are answered
    std::string m_chunk;        // the accepting thread's read buffer
};
