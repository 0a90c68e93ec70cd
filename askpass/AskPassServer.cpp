#include <askpass/AskPassServer.h>

#include <askpass/AskPassSocket.h>

#include <platform/AppPaths.h>
#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/UUID.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace asio = boost::asio;
using stream = asio::local::stream_protocol;
namespace fs = std::filesystem;

namespace {

// One question and its answer on one accepted connection; lives while an operation of it is
// pending or its reply function is held.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(stream::socket socket, std::string token, AskPassServer::Handler handler)
        : m_socket(std::move(socket))
        , m_token(std::move(token))
        , m_handler(std::move(handler))
    {
    }

    void start()
    {
        // Only this user's processes are answered; any other peer is closed unanswered.
        ucred peer {};
        socklen_t size = sizeof peer;
        if (::getsockopt(m_socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid())
            return;
        read();
    }

private:
    void read()
    {
        m_socket.async_read_some(asio::buffer(m_chunk), [self = shared_from_this()](boost::system::error_code error, std::size_t count) {
            if (error)
                return self->lineEnded(!self->m_line.empty());
            if (AskPass::gatherLine(self->m_line, std::string_view(self->m_chunk.data(), count)))
                return self->lineEnded(true);
            if (self->m_line.size() >= AskPass::lineLimit)
                return;   // no line feed in a mebibyte: closed without an answer
            self->read();
        });
    }

    void lineEnded(bool haveLine)
    {
        if (!haveLine)
            return;
        const auto question = AskPass::Question::decode(m_line);
        if (!question)
            return;
        if (question->token != m_token) {
            write(AskPass::Answer::cancel());
            return;
        }
        // The reply may come from any thread, or never: a dropped reply is the cancel answer.
        auto once = std::make_shared<Once>(shared_from_this());
        m_handler(*question, [once](AskPass::Answer answer) { once->reply(std::move(answer)); });
    }

    void write(AskPass::Answer answer)
    {
        m_out = answer.encode() + "\n";
        asio::async_write(m_socket, asio::buffer(m_out), [self = shared_from_this()](boost::system::error_code, std::size_t) {
            boost::system::error_code ignored;
            self->m_socket.shutdown(stream::socket::shutdown_both, ignored);
            self->m_socket.close(ignored);
        });
    }

    struct Once {
        explicit Once(std::shared_ptr<Connection> connection) : connection(std::move(connection)) {}
        ~Once()
        {
            if (connection)
                send(AskPass::Answer::cancel());
        }
        void reply(AskPass::Answer answer)
        {
            std::lock_guard lock(mutex);
            if (connection)
                send(std::move(answer));
            connection.reset();
        }
        void send(AskPass::Answer answer)
        {
            auto target = connection;
            asio::post(target->m_socket.get_executor(), [target, answer = std::move(answer)]() mutable { target->write(std::move(answer)); });
        }
        std::mutex mutex;
        std::shared_ptr<Connection> connection;
    };

    stream::socket m_socket;
    std::string m_token;
    AskPassServer::Handler m_handler;
    std::array<char, AskPass::readChunk> m_chunk {};
    std::string m_line;
    std::string m_out;
};


// A folder's name is "sa-", the id of the process that made it, "-" and a random part.
constexpr std::string_view folderPrefix = "sa-";

std::string folderPrefixOfThisProcess() { return std::string(folderPrefix) + std::to_string(::getpid()) + "-"; }

// Whether the process that made the folder `name` (its id in the name) has ended. A folder
// named without an id, by an earlier version, counts as ended when nobody listens on its
// socket any more.
bool ownerHasEnded(int parentFd, const std::string& name)
{
    const std::string_view rest = std::string_view(name).substr(folderPrefix.size());
    const auto dash = rest.find('-');
    pid_t pid = 0;
    if (dash != std::string_view::npos && dash > 0
        && std::from_chars(rest.data(), rest.data() + dash, pid).ptr == rest.data() + dash && pid > 0)
        return ::kill(pid, 0) != 0 && errno == ESRCH;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    // Reached through the folder's descriptor, so that no link on the way is followed.
    const auto path = "/proc/self/fd/" + std::to_string(parentFd) + "/" + name + "/s";
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    bool ended = false;
    if (path.size() < sizeof address.sun_path) {
        path.copy(address.sun_path, path.size());
        // Refused: the socket is there and nobody listens. (A folder still without its socket
        // may be one being made.)
        ended = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED;
    }
    ::close(socket);
    return ended;
}

// Removes the folder `name` of `parentFd` with what a server puts in it (files and sockets),
// provided it is a folder of this user and not a link; a folder holding a folder stays.
void removeServerFolder(int parentFd, const std::string& name)
{
    const int folder = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    struct stat info {};
    if (::fstat(folder, &info) != 0 || info.st_uid != ::geteuid()) {
        ::close(folder);
        return;
    }
    DIR* entries = ::fdopendir(::dup(folder));
    std::vector<std::string> names;
    if (entries) {
        while (const dirent* entry = ::readdir(entries))
            if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        ::closedir(entries);
    }
    for (const auto& child : names)
        ::unlinkat(folder, child.c_str(), 0);   // a folder inside is refused, and so is its parent below
    ::close(folder);
    ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

} // namespace

fs::path& AskPassServer::parentFolder()
{
    static fs::path parent = KelvorPlatform::AppPaths::runtimeFolder();
    return parent;
}

AskPassServer::AskPassServer(asio::io_context& context, Handler handler)
    : m_context(context)
    , m_handler(std::move(handler))
    , m_acceptor(context)
{
}

void AskPassServer::removeLeftovers(const fs::path& parent)
{
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return;
    std::vector<std::string> names;
    if (DIR* entries = ::fdopendir(::dup(parentFd))) {
        while (const dirent* entry = ::readdir(entries))
            if (std::string_view(entry->d_name).starts_with(folderPrefix))
                names.emplace_back(entry->d_name);
        ::closedir(entries);
    }
    for (const auto& name : names) {
        struct stat info {};
        if (::fstatat(parentFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::geteuid())
            continue;
        if (ownerHasEnded(parentFd, name))
            removeServerFolder(parentFd, name);
    }
    ::close(parentFd);
}

std::shared_ptr<AskPassServer> AskPassServer::create(asio::io_context& context, Handler handler)
{
    {
        static std::mutex lock;
        static std::set<fs::path> cleaned;
        std::lock_guard guard(lock);
        if (cleaned.insert(parentFolder()).second)
            removeLeftovers(parentFolder());
    }
    std::shared_ptr<AskPassServer> server(new AskPassServer(context, std::move(handler)));
    server->start();
    return server;
}

void AskPassServer::start()
{
    m_token = KelvorPlatform::uppercased(KelvorPlatform::UUID::random().string());
    m_folder = KelvorPlatform::createExclusivePrivateFolder(parentFolder(), folderPrefixOfThisProcess()).string();
    m_socketPath = m_folder + "/s";
    try {
        if (!AskPass::unixAddress(m_socketPath))
            throw AskPass::HelperError::noSocket();
        // Only this user may connect, before anyone can: the folder is 0700 and the socket 0600.
        const auto error = KelvorPlatform::listenPrivately(m_acceptor, m_socketPath);
        if (error)
            throw AskPass::HelperError::connect(error.value());
    } catch (...) {
        tearDown();
        throw;
    }
    accept();
}

void AskPassServer::accept()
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
            std::make_shared<Connection>(std::move(socket), self->m_token, self->m_handler)->start();
        self->accept();
    });
}

std::map<std::string, std::string> AskPassServer::environment() const
{
    return {{std::string(AskPass::socketVariable), m_socketPath}, {std::string(AskPass::tokenVariable), m_token}};
}

void AskPassServer::stop()
{
    {
        std::lock_guard lock(m_lock);
        if (m_stopped)
            return;
        m_stopped = true;
    }
    tearDown();
}

void AskPassServer::tearDown()
{
    // Closing from another thread than the io threads: hand the close to the context, and
    // remove the socket's file and folder now so nobody can connect any more.
    asio::post(m_context, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            boost::system::error_code ignored;
            self->m_acceptor.close(ignored);
        }
    });
    std::error_code ignored;
    if (!m_socketPath.empty())
        fs::remove(m_socketPath, ignored);
    if (!m_folder.empty())
        fs::remove_all(m_folder, ignored);
}

AskPassServer::~AskPassServer()
{
    {
        std::lock_guard lock(m_lock);
        m_stopped = true;
    }
    boost::system::error_code ignored;
    m_acceptor.close(ignored);
    std::error_code removeError;
    if (!m_socketPath.empty())
        fs::remove(m_socketPath, removeError);
    if (!m_folder.empty())
        fs::remove_all(m_folder, removeError);
}
