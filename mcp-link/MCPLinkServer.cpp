#include <mcp-link/MCPLinkServer.h>

#include <platform/Files.h>
#include <platform/LineSocket.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace asio = boost::asio;
using stream = asio::local::stream_protocol;
namespace fs = std::filesystem;

namespace {

// One call and its answer on one accepted connection; lives while an operation of it is
// pending or its reply is held.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(stream::socket socket, MCPLinkServer::Handler handler)
        : m_socket(std::move(socket))
        , m_handler(std::move(handler))
        , m_chunk(MCPLink::readChunk, '\0')
    {
    }

    void start()
    {
        // Only this user's processes are answered; any other peer is closed unanswered.
        ucred peer {};
        socklen_t size = sizeof peer;
        if (::getsockopt(m_socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid())
            return;
        readLine();
    }

private:
    void readLine()
    {
        if (m_line.size() >= MCPLink::lineLimit)
            return;   // no line feed in 64 MiB: closed without an answer
        m_socket.async_read_some(asio::buffer(m_chunk), [self = shared_from_this()](boost::system::error_code error, std::size_t count) {
            if (error)
                return;   // the stream ended before a line: no answer
            if (!KelvorPlatform::gatherLine(self->m_line, std::string_view(self->m_chunk.data(), count)))
                return self->readLine();
            self->lineRead();
        });
    }

    void lineRead()
    {
        auto call = MCPLink::Call::decode(m_line);
        m_line.clear();
        m_line.shrink_to_fit();
        if (!call)
            return;
        watchHangUp();
        // The reply may come from any thread, or never: a dropped reply closes unanswered.
        auto once = std::make_shared<Once>(shared_from_this());
        m_handler(std::move(*call), m_cancel, [once](MCPLink::Answer answer) { once->reply(std::move(answer)); });
    }

    // Whatever the caller sends after its line is read and dropped; the end of its stream
    // (or an error) before the answer is out means it has gone, and cancels the call.
    void watchHangUp()
    {
        m_socket.async_read_some(asio::buffer(m_chunk), [self = shared_from_this()](boost::system::error_code error, std::size_t) {
            if (!error)
                return self->watchHangUp();
            if (!self->m_answered)
                self->m_cancel.cancel();
        });
    }

    void close()
    {
        m_answered = true;
        boost::system::error_code ignored;
        m_socket.shutdown(stream::socket::shutdown_both, ignored);
        m_socket.close(ignored);
    }

    // The rest of an answer the replying thread could not write at once.
    void writeRest(std::string line, std::size_t written)
    {
        m_out = std::move(line);
        asio::async_write(m_socket, asio::buffer(m_out.data() + written, m_out.size() - written),
                          [self = shared_from_this()](boost::system::error_code, std::size_t) { self->close(); });
    }

    // On the replying thread: the answer goes out from here as far as the socket takes it
    // without waiting, so the caller does not wait for an io thread to wake; the socket's own
    // executor writes the rest, if any, and closes.
    void reply(MCPLink::Answer answer)
    {
        m_answered = true;
        std::string line = answer.encode() + "\n";
        std::size_t written = 0;
        while (written < line.size()) {
            const ssize_t count = ::send(m_socket.native_handle(), line.data() + written, line.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (count < 1) {
                written = line.size();   // the caller has gone: nothing more to write
                break;
            }
            written += static_cast<std::size_t>(count);
        }
        auto self = shared_from_this();
        if (written == line.size())
            asio::post(m_socket.get_executor(), [self] { self->close(); });
        else
            asio::post(m_socket.get_executor(), [self, line = std::move(line), written]() mutable { self->writeRest(std::move(line), written); });
    }

    struct Once {
        explicit Once(std::shared_ptr<Connection> connection) : connection(std::move(connection)) {}
        ~Once()
        {
            // Dropped unanswered: close, so the caller is not left waiting.
            if (connection)
                asio::post(connection->m_socket.get_executor(), [target = std::move(connection)] { target->close(); });
        }
        void reply(MCPLink::Answer answer)
        {
            std::shared_ptr<Connection> target;
            {
                std::lock_guard lock(mutex);
                target = std::move(connection);
            }
            if (target)
                target->reply(std::move(answer));
        }
        std::mutex mutex;
        std::shared_ptr<Connection> connection;
    };

    stream::socket m_socket;
    MCPLinkServer::Handler m_handler;
    std::string m_chunk;
    std::string m_line;
    std::string m_out;
    KelvorPlatform::CancelToken m_cancel;
    std::atomic<bool> m_answered {false};   // set by the replying thread, read on the socket's executor
};

// Makes the missing folders of the path with 0700 and sets the last one to 0700.
void makePrivateFolder(const fs::path& folder)
{
    fs::path built;
    for (const auto& part : folder) {
        built /= part;
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST)
            throw KelvorPlatform::FileError::fromErrno(errno, KelvorPlatform::FileError::Kind::writeFailed, built);
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        throw KelvorPlatform::FileError::fromErrno(errno, KelvorPlatform::FileError::Kind::writeFailed, folder);
    if (!S_ISDIR(info.st_mode))
        throw KelvorPlatform::FileError::notFolder(folder);
    if ((info.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        throw KelvorPlatform::FileError::fromErrno(errno, KelvorPlatform::FileError::Kind::writeFailed, folder);
}

} // namespace

MCPLinkServer::MCPLinkServer(asio::io_context& context, std::string socketPath, Handler handler)
    : m_context(context)
    , m_socketPath(std::move(socketPath))
    , m_handler(std::move(handler))
    , m_acceptor(context)
{
}

std::shared_ptr<MCPLinkServer> MCPLinkServer::create(asio::io_context& context, std::string socketPath, Handler handler)
{
    std::shared_ptr<MCPLinkServer> server(new MCPLinkServer(context, std::move(socketPath), std::move(handler)));
    server->start();
    return server;
}

void MCPLinkServer::start()
{
    if (m_socketPath.size() > MCPLink::maxPathBytes)
        throw MCPLink::LinkError::pathTooLong();
    makePrivateFolder(fs::path(m_socketPath).parent_path());

    // A file at the path: a live server answering there keeps it; anything else is stale.
    struct stat info {};
    if (::lstat(m_socketPath.c_str(), &info) == 0) {
        try {
            ::close(MCPLink::detail::connectTo(m_socketPath));
            throw MCPLink::LinkError::inUse();
        } catch (const MCPLink::LinkError& error) {
            if (error.kind() == MCPLink::LinkError::Kind::inUse)
                throw;
        }
        ::unlink(m_socketPath.c_str());
    }

    // No umask change (other threads create files): the socket is made private before anyone
    // can connect, inside a folder only this user may enter.
    if (const auto error = KelvorPlatform::listenPrivately(m_acceptor, m_socketPath))
        throw MCPLink::LinkError::broken(error.value());
    m_listening = true;
    accept();
}

void MCPLinkServer::accept()
{
    m_acceptor.async_accept([weak = weak_from_this()](boost::system::error_code error, stream::socket socket) {
        auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard lock(self->m_lock);
            if (self->m_stopped)
                return;
        }
        if (!error)
            std::make_shared<Connection>(std::move(socket), self->m_handler)->start();
        else if (error == asio::error::operation_aborted)
            return;
        self->accept();
    });
}

void MCPLinkServer::stop()
{
    {
        std::lock_guard lock(m_lock);
        if (m_stopped)
            return;
        m_stopped = true;
    }
    // Nobody can connect once the file is gone; the acceptor closes on its own context.
    ::unlink(m_socketPath.c_str());
    asio::post(m_context, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            boost::system::error_code ignored;
            self->m_acceptor.close(ignored);
        }
    });
}

MCPLinkServer::~MCPLinkServer()
{
    bool wasStopped;
    {
        std::lock_guard lock(m_lock);
        wasStopped = m_stopped;
        m_stopped = true;
    }
    boost::system::error_code ignored;
    m_acceptor.close(ignored);
    if (!wasStopped && m_listening)
        ::unlink(m_socketPath.c_str());
}
