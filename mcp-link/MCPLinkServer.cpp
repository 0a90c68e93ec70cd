#include <mcp-link/MCPLinkServer.h>

#include <platform/Files.h>
#include <platform/LineSocket.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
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

// The buffer of a line's first read: one per io thread, used only within one synchronous
// read, whose bytes are copied out at once.
std::string& readBuffer()
{
    thread_local std::string buffer(MCPLink::readChunk, '\0');
    return buffer;
}

// One call and its answer on one accepted connection; lives while an operation of it is
// pending or its reply is held. Its socket's operations run on a strand of its own, so with
// several io threads the reading, the hang-up watch and the closing never overlap.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(stream::socket socket, MCPLinkServer::Handler handler, uid_t user)
        : m_socket(std::move(socket))
        , m_handler(std::move(handler))
        , m_user(user)
    {
    }

    stream::socket::executor_type executor() { return m_socket.get_executor(); }

    // On the socket's strand.
    void start()
    {
        // Only this user's processes are answered; any other peer is closed unanswered.
        ucred peer {};
        socklen_t size = sizeof peer;
        if (::getsockopt(m_socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != m_user)
            return;
        // The caller writes its line as soon as it has connected, so it is mostly here already:
        // read without waiting, it goes to the handler before anything else is set up.
        for (;;) {
            std::string& chunk = readBuffer();
            const ssize_t count = ::recv(m_socket.native_handle(), chunk.data(), chunk.size(), MSG_DONTWAIT);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return readLine();
            if (count <= 0)
                return;   // the stream ended before a line: no answer
            if (KelvorPlatform::gatherLine(m_line, std::string_view(chunk.data(), static_cast<std::size_t>(count))))
                return lineRead();
            if (m_line.size() >= MCPLink::lineLimit)
                return;   // no line feed in 64 MiB: closed without an answer
        }
    }

private:
    void readLine()
    {
        if (m_line.size() >= MCPLink::lineLimit)
            return;   // no line feed in 64 MiB: closed without an answer
        // A buffer of its own: the read may end on another io thread than the one it began on.
        if (m_chunk.empty())
            m_chunk.assign(MCPLink::readChunk, '\0');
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
        // The reply may come from any thread, or never: a dropped reply closes unanswered. The
        // call goes first; the hang-up watch is set up after it, still on this strand, which
        // the closing after a reply waits for.
        auto once = std::make_shared<Once>(shared_from_this());
        m_handler(std::move(*call), m_cancel, [once](MCPLink::Answer answer) { once->reply(std::move(answer)); });
        watchHangUp();
    }

    // Whatever the caller sends after its line is read and dropped; the end of its stream
    // (or an error) before the answer is out means it has gone, and cancels the call. A read,
    // not a mere wait: a read looks at once, so an end that came before the watch is seen.
    void watchHangUp()
    {
        if (m_closed)
            return;
        m_socket.async_read_some(asio::buffer(m_drain), [self = shared_from_this()](boost::system::error_code error, std::size_t) {
            if (!error)
                return self->watchHangUp();
            if (!self->m_answered)
                self->m_cancel.cancel();
        });
    }

    void close()
    {
        m_answered = true;
        m_closed = true;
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
    // strand writes the rest, if any, and closes.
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
    uid_t m_user;
    std::string m_chunk;   // made when a line does not come in the first read
    std::string m_line;
    std::string m_out;
    char m_drain[512];
    KelvorPlatform::CancelToken m_cancel;
    std::atomic<bool> m_answered {false};   // set by the replying thread, read on the socket's strand
    bool m_closed = false;                  // the socket's strand only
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
    , m_user(::getuid())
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
    // Each connection's socket is made on a strand of its own.
    m_acceptor.async_accept(asio::make_strand(m_context), [weak = weak_from_this()](boost::system::error_code error, stream::socket socket) {
        auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard lock(self->m_lock);
            if (self->m_stopped)
                return;
        }
        if (!error) {
            // Served before the next accept is asked for, so the call reaches its handler first.
            // Dispatched: on an io thread and an idle new strand it runs here and now.
            auto connection = std::make_shared<Connection>(std::move(socket), self->m_handler, self->m_user);
            asio::dispatch(connection->executor(), [connection] { connection->start(); });
        } else if (error == asio::error::operation_aborted) {
            return;
        }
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
