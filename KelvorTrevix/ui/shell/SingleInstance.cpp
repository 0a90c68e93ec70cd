#include <KelvorTrevix/ui/shell/SingleInstance.h>

#include <platform/AppPaths.h>
#include <platform/Log.h>

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace KelvorTrevix::ui {
namespace {

void logApp(const std::string& line)
{
    KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::notice, line);
}

bool ownedFolder(const fs::path& folder)
{
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

// The user's own 0700 folder, made when missing; false when it is not the user's.
bool prepareFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (!ownedFolder(folder))
        return false;
    ::chmod(folder.c_str(), 0700);
    return true;
}

bool fillAddress(sockaddr_un& address, const fs::path& path)
{
    address = {};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

fs::path SingleInstance::defaultFolder(const std::string& bundleIdentifier)
{
    // The session's runtime folder first, so a session of its own (a test's, a nested desktop)
    // has an instance of its own. The AI bridge may start the application without the variable:
    // /run/user/<uid>, the folder a desktop session names, then finds the same instance.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/' && ownedFolder(runtime))
        return fs::path(runtime) / bundleIdentifier;
    const fs::path run = fs::path("/run/user") / std::to_string(::getuid());
    if (ownedFolder(run))
        return run / bundleIdentifier;
    return KelvorPlatform::AppPaths::dataFolder();
}

SingleInstance::SingleInstance(std::string bundleIdentifier, fs::path folder)
    : m_folder(folder.empty() ? defaultFolder(bundleIdentifier) : std::move(folder))
{
}

SingleInstance::~SingleInstance()
{
    stop();
    if (m_lock >= 0)
        ::close(m_lock);
}

bool SingleInstance::forwardToRunning(bool activate)
{
    if (!prepareFolder(m_folder)) {
        logApp("Single instance: " + m_folder.string() + " is not this user's folder; starting without the link");
        return false;
    }
    m_lock = ::open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lock < 0) {
        logApp("Single instance: no lock file (" + std::string(std::strerror(errno)) + "); starting without the link");
        return false;
    }
    // flock ends with its owner, so a lock left by a process that is gone is free again.
    if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0)
        return false;
    ::close(m_lock);
    m_lock = -1;

    const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    if (peer >= 0 && fillAddress(address, socketPath())
        && ::connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        const char message = activate ? 'A' : 'B';
        [[maybe_unused]] const auto written = ::write(peer, &message, 1);
        char answer = 0;
        [[maybe_unused]] const auto read = ::read(peer, &answer, 1);
    } else {
        logApp("Single instance: the running application did not answer");
    }
    if (peer >= 0)
        ::close(peer);
    return true;
}

void SingleInstance::listen(std::function<void(bool)> reopen)
{
    if (m_lock < 0)
        return;
    m_reopen = std::move(reopen);
    const fs::path path = socketPath();
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        // Only our own stale socket is replaced; anything else stays as it is.
        if (!S_ISSOCK(info.st_mode) || info.st_uid != ::getuid()) {
            logApp("Single instance: " + path.string() + " is not this application's socket; starting without the link");
            return;
        }
        ::unlink(path.c_str());
    }
    sockaddr_un address {};
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listener < 0 || !fillAddress(address, path)) {
        logApp("Single instance: no socket; starting without the link");
        stop();
        return;
    }
    const mode_t previous = ::umask(0177);
    const bool bound = ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::umask(previous);
    if (!bound || ::listen(m_listener, 4) != 0) {
        logApp("Single instance: cannot listen on " + path.string() + " (" + std::strerror(errno) + ")");
        stop();
        return;
    }
    auto* notifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    m_notifier = notifier;
    connect(notifier, &QSocketNotifier::activated, this, [this] { acceptPeers(); });
}

void SingleInstance::acceptPeers()
{
    while (m_listener >= 0) {
        const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0)
            return;
        ucred credentials {};
        socklen_t size = sizeof(credentials);
        const bool sameUser = ::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::getuid();
        if (!sameUser) {
            logApp("Single instance: refused a peer of another user");
            ::close(peer);
            continue;
        }
        if (m_waiting.size() >= maxWaiting) {
            // Launches that stay silent can't make the loop keep more than a few sockets.
            ::close(peer);
            continue;
        }
        // The message comes when it comes: the loop goes on meanwhile.
        auto* notifier = new QSocketNotifier(peer, QSocketNotifier::Read, this);
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        m_waiting[peer] = Waiting {notifier, timer};
        connect(notifier, &QSocketNotifier::activated, this, [this, peer] { readPeer(peer); });
        connect(timer, &QTimer::timeout, this, [this, peer] { dropPeer(peer); });
        timer->start(m_messageWait);
    }
}

void SingleInstance::readPeer(int peer)
{
    char message = 0;
    const auto read = ::recv(peer, &message, 1, MSG_DONTWAIT);
    if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (read == 1) {
        [[maybe_unused]] const auto written = ::send(peer, "k", 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    dropPeer(peer);
    if (read == 1 && m_reopen)
        m_reopen(message == 'A');
}

void SingleInstance::dropPeer(int peer)
{
    const auto found = m_waiting.find(peer);
    if (found == m_waiting.end())
        return;
    // Called from the notifier's or the timer's own signal: they go once it has returned, and
    // the socket with the notifier, so that its number is not reused while a notifier watches it.
    found->second.notifier->setEnabled(false);
    connect(found->second.notifier, &QObject::destroyed, [peer] { ::close(peer); });
    found->second.notifier->deleteLater();
    found->second.timer->stop();
    found->second.timer->deleteLater();
    m_waiting.erase(found);
}

void SingleInstance::stop()
{
    while (!m_waiting.empty())
        dropPeer(m_waiting.begin()->first);
    delete m_notifier;
    m_notifier = nullptr;
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
        ::unlink(socketPath().c_str());
    }
}

} // namespace KelvorTrevix::ui
