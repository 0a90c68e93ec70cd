#include <KelvorTrevix/model/app/Relauncher.h>

#include <platform/Log.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <unistd.h>

namespace KelvorTrevix {

bool relaunchAfterExit(const std::vector<std::string>& arguments, int polls, std::chrono::milliseconds interval)
{
    // Everything the child needs is made before fork: between fork and exec it may only call
    // async-signal-safe functions, as other threads of this process may hold locks.
    std::vector<std::string> copies = arguments.empty() ? std::vector<std::string> {"kelvortrevix"} : arguments;
    std::vector<char*> argv;
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    timespec pause {};
    pause.tv_sec = static_cast<time_t>(interval.count() / 1000);
    pause.tv_nsec = static_cast<long>(interval.count() % 1000) * 1'000'000L;
    sigset_t none;
    sigemptyset(&none);

    const pid_t child = fork();
    if (child < 0) {
        KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::error,
                            std::string("Relaunch failed: ") + std::strerror(errno));
        return false;
    }
    if (child > 0)
        return true;

    // The child: its own session, so the end of this process's terminal or group leaves it be.
    setsid();
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Once this process has gone the child is handed to another parent.
    for (int poll = 0; poll < polls && getppid() == parent; ++poll)
        nanosleep(&pause, nullptr);
    execv("/proc/self/exe", argv.data());
    _exit(127);
}

} // namespace KelvorTrevix
