/*
 * Carries a signal's number from the handler to the callback through a pipe. The constructor opens
 * the pipe, sets the write end and connects the notifier before it installs the handlers; the
 * destructor first takes the handlers away and then closes the pipe, so no handler writes to a
 * closed descriptor. The write end is a file-level variable because a signal handler is given no
 * object.
 */
#include <KelvorTrevix/ui/shell/SignalPipe.h>

#include <platform/Log.h>

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace KelvorTrevix::ui {
namespace {

int writeEnd = -1;

void handle(int signal)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(writeEnd, &number, 1);
    errno = saved;
}

} // namespace

SignalPipe::SignalPipe(std::function<void(int)> received, QObject* parent)
    : QObject(parent)
    , m_received(std::move(received))
{
    int ends[2];
    // Non-blocking, so the handler never waits on a full pipe and the read loop below ends once
    // the pipe is empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::error,
                            std::string("No signal pipe: ") + std::strerror(errno));
        return;
    }
    writeEnd = ends[1];
    m_notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char number = 0;
        while (::read(static_cast<int>(m_notifier->socket()), &number, 1) == 1) {
            if (m_received)
                m_received(number);
        }
    });
    struct sigaction action {};
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

SignalPipe::~SignalPipe()
{
    // Without a notifier the pipe was never made and no handler was installed.
    if (!m_notifier)
        return;
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::close(static_cast<int>(m_notifier->socket()));
    ::close(writeEnd);
    writeEnd = -1;
}

} // namespace KelvorTrevix::ui
