#include <mcp-link/MCPLinkServer.h>

#include <platform/Files.h>
#include <platform/LineSocket.h>
#include <platform/Translate.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace asio = boost::asio;
using stream = asio::local::stream_protocol;
namespace fs = std::filesystem;

namespace {

// How long the accepting thread waits for a caller's first bytes, in milliseconds.
constexpr int firstLineWait = 5;

// Shuts a connection down in both directions and closes it.
void hangUp(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// Writes the answer line as far as the socket takes it without waiting; how much went out,
// all of it when the caller has gone.
std::size_t sendAnswer(int fd, const std::string& line)
{
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t count = ::send(fd, line.data() + written, line.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (count < 1)
            return line.size();   // the caller has gone: nothing more to write
        written += static_cast<std::size_t>(count);
    }
    return written;
}

// A call answered at once, owned by whoever holds its reply: the answer is written from the
// replying thread, which then closes; a reply dropped unanswered closes unanswered. An answer
// the socket cannot take whole at once goes to the io runtime to finish.
class AtOnce {
public:
    AtOnce(int fd, asio::io_context& context) : m_fd(fd), m_context(context) {}
    AtOnce(const AtOnce&) = delete;
    AtOnce& operator=(const AtOnce&) = delete;
    ~AtOnce()
    {
        if (m_fd >= 0)
            hangUp(m_fd);
    }

    void reply(MCPLink::Answer answer)
    {
        int fd;
        {
            std::lock_guard lock(m_mutex);
            fd = std::exchange(m_fd, -1);
        }
        if (fd < 0)
            return;
        std::string line = answer.encode() + "\n";
        const std::size_t written = sendAnswer(fd, line);
        if (written == line.size())
            return hangUp(fd);
        finishLater(fd, std::move(line), written);
    }

private:
    void finishLater(int fd, std::string line, std::size_t written);

    std::mutex m_mutex;
    int m_fd;
    asio::io_context& m_context;
};

// One call and its answer on one accepted connection; lives while an operation of it is
// pending or its reply is held. Its socket's operations run on a strand of its own, so with
// several io threads the reading, the hang-up watch and the closing never overlap.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(stream::socket socket, MCPLinkServer::Handler handler)
        : m_socket(std::move(socket))
        , m_handler(std::move(handler))
    {
    }

    stream::socket::executor_type executor() { return m_socket.get_executor(); }

    // On the socket's strand: reads on from what the first read brought.
    void start(std::string line)
    {
        m_line = std::move(line);
        readLine();
    }

    // On the accepting thread, before anything of it is on the strand: the call goes at once;
    // the hang-up watch follows on the strand, which a close after the reply also waits for.
    void startWith(MCPLink::Call call)
    {
        giveToHandler(std::move(call));
        asio::post(m_socket.get_executor(), [self = shared_from_this()] { self->watchHangUp(); });
    }

    // The rest of an answer the replying thread could not write at once, then the close.
    void finish(std::string line, std::size_t written)
    {
        m_answered = true;
        asio::post(m_socket.get_executor(), [self = shared_from_this(), line = std::move(line), written]() mutable {
            self->writeRest(std::move(line), written);
        });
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
        // The call goes first; the hang-up watch is set up after it, still on this strand,
        // which the closing after a reply waits for.
        giveToHandler(std::move(*call));
        watchHangUp();
    }

    void giveToHandler(MCPLink::Call call)
    {
        // The reply may come from any thread, or never: a dropped reply closes unanswered.
        auto once = std::make_shared<Once>(shared_from_this());
        m_handler(std::move(call), m_cancel, [once](MCPLink::Answer answer) { once->reply(std::move(answer)); });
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
        const std::size_t written = sendAnswer(m_socket.native_handle(), line);
        if (written == line.size())
            asio::post(m_socket.get_executor(), [self = shared_from_this()] { self->close(); });
        else
            finish(std::move(line), written);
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

// Hands an accepted connection to the io runtime: with its call, which goes to the handler
// from here, or with the start of its line, which is read on there.
void serveOnRuntime(asio::io_context& context, const MCPLinkServer::Handler& handler, int fd, std::string start,
                    std::optional<MCPLink::Call> call)
{
    stream::socket socket(asio::make_strand(context));
    boost::system::error_code error;
    socket.assign(stream(), fd, error);
    if (error)
        return hangUp(fd);
    auto connection = std::make_shared<Connection>(std::move(socket), handler);
    if (call)
        return connection->startWith(std::move(*call));
    asio::post(connection->executor(), [connection, start = std::move(start)]() mutable { connection->start(std::move(start)); });
}

void AtOnce::finishLater(int fd, std::string line, std::size_t written)
{
    stream::socket socket(asio::make_strand(m_context));
    boost::system::error_code error;
    socket.assign(stream(), fd, error);
    if (error)
        return hangUp(fd);
    std::make_shared<Connection>(std::move(socket), MCPLinkServer::Handler())->finish(std::move(line), written);
}

} // namespace

std::string SocketPathTaken::description() const
{
    if (m_isFolder)
        return KelvorPlatform::tr("there\u2019s a folder at \u201c%1\u201d, where its socket goes. Remove that folder, then turn this off and on again.",
                                  {m_path});
    return KelvorPlatform::tr("\u201c%1\u201d stands where its socket goes and can\u2019t be removed (%2). Remove it, then turn this off and on again.",
                              {m_path, std::strerror(m_number)});
}

MCPLinkServer::MCPLinkServer(asio::io_context& context, std::string socketPath, Handler handler, AnswersAtOnce answersAtOnce)
    : m_context(context)
    , m_socketPath(std::move(socketPath))
    , m_handler(std::move(handler))
    , m_answersAtOnce(std::move(answersAtOnce))
    , m_user(::getuid())
    , m_chunk(MCPLink::readChunk, '\0')
{
}

std::shared_ptr<MCPLinkServer> MCPLinkServer::create(asio::io_context& context, std::string socketPath, Handler handler,
                                                     AnswersAtOnce answersAtOnce)
{
    std::shared_ptr<MCPLinkServer> server(new MCPLinkServer(context, std::move(socketPath), std::move(handler), std::move(answersAtOnce)));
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
        // A folder (or anything else that stays) would only make the bind fail with a bare
        // errno; it is the user's to remove, so say what is there instead.
        if (::unlink(m_socketPath.c_str()) != 0 && errno != ENOENT) {
            const int error = errno;
            struct stat now {};
            const bool isFolder = ::lstat(m_socketPath.c_str(), &now) == 0 && S_ISDIR(now.st_mode);
            throw SocketPathTaken(m_socketPath, isFolder, error);
        }
    }

    // No umask change (other threads create files): the socket is made private before anyone
    // can connect, inside a folder only this user may enter. The accepting thread waits in
    // accept itself, so the listening socket leaves the io runtime.
    stream::acceptor acceptor(m_context);
    if (const auto error = KelvorPlatform::listenPrivately(acceptor, m_socketPath))
        throw MCPLink::LinkError::broken(error.value());
    boost::system::error_code error;
    m_listener = acceptor.release(error);
    if (error) {
        boost::system::error_code ignored;
        acceptor.close(ignored);
        ::unlink(m_socketPath.c_str());
        throw MCPLink::LinkError::broken(error.value());
    }
    ::fcntl(m_listener, F_SETFD, FD_CLOEXEC);
    m_listening = true;
    try {
        m_thread = std::thread([this] { acceptLoop(); });
    } catch (const std::system_error& failure) {
        ::close(std::exchange(m_listener, -1));
        ::unlink(m_socketPath.c_str());
        m_listening = false;
        throw MCPLink::LinkError::broken(failure.code().value());
    }
}

bool MCPLinkServer::stopped()
{
    std::lock_guard lock(m_lock);
    return m_stopped;
}

void MCPLinkServer::acceptLoop()
{
    ::pthread_setname_np(::pthread_self(), "MCPLinkServer");
    while (!stopped()) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            if (stopped()) {
                hangUp(fd);
                break;
            }
            serve(fd);
            continue;
        }
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));   // tried again once some are free
        // Any other failure is tried again at once; a stop ends the wait with one.
    }
}

void MCPLinkServer::serve(int fd)
{
    // Only this user's processes are answered; any other peer is closed unanswered.
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != m_user)
        return hangUp(fd);

    // The caller writes its line right after it has connected: mostly it is here already, else
    // it comes within moments, worth a short wait here rather than a hand-over to the io
    // runtime. A caller slower than that is read on there.
    std::string line;
    bool waited = false;
    for (;;) {
        const ssize_t count = ::recv(fd, m_chunk.data(), m_chunk.size(), MSG_DONTWAIT);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waited)
                break;
            waited = true;
            pollfd readable {fd, POLLIN, 0};
            if (::poll(&readable, 1, firstLineWait) > 0)
                continue;
            break;
        }
        if (count <= 0)
            return hangUp(fd);   // the stream ended before a line: no answer
        if (KelvorPlatform::gatherLine(line, std::string_view(m_chunk.data(), static_cast<std::size_t>(count)))) {
            auto call = MCPLink::Call::decode(line);
            if (!call)
                return hangUp(fd);
            if (m_answersAtOnce && m_answersAtOnce(*call)) {
                auto once = std::make_shared<AtOnce>(fd, m_context);
                return m_handler(std::move(*call), KelvorPlatform::CancelToken(), [once](MCPLink::Answer answer) { once->reply(std::move(answer)); });
            }
            return serveOnRuntime(m_context, m_handler, fd, {}, std::move(*call));
        }
        if (line.size() >= MCPLink::lineLimit)
            return hangUp(fd);   // no line feed in 64 MiB: closed without an answer
    }
    serveOnRuntime(m_context, m_handler, fd, std::move(line), std::nullopt);
}

void MCPLinkServer::stop()
{
    {
        std::lock_guard lock(m_lock);
        if (m_stopped)
            return;
        m_stopped = true;
    }
    // Nobody can connect once the file is gone; the shutdown ends the accepting thread's wait.
    ::unlink(m_socketPath.c_str());
    ::shutdown(m_listener, SHUT_RDWR);
}

MCPLinkServer::~MCPLinkServer()
{
    bool wasStopped;
    {
        std::lock_guard lock(m_lock);
        wasStopped = m_stopped;
        m_stopped = true;
    }
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();   // never this thread: the handler does not own the server
    if (m_listener >= 0)
        ::close(m_listener);
    if (!wasStopped && m_listening)
        ::unlink(m_socketPath.c_str());
}
