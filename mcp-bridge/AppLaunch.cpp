/*
 * Chooses how to start the application in the background and returns that as a function to call
 * later. With a display in the environment the program is spawned directly; without one,
 * systemd-run is asked to start it under the user's service manager. The choice is made once, in
 * makeLauncher, and both ways share spawnDetached, which throws when the spawn fails.
 */
#include <mcp-bridge/AppLaunch.h>

#include <platform/Error.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace MCPHelper {

namespace fs = std::filesystem;

namespace {

bool hasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as no display.
        if (value && *value)
            return true;
    }
    return false;
}

// The user's runtime folder when systemd made it for this user.
std::optional<std::string> userRuntimeFolder()
{
    const std::string folder = "/run/user/" + std::to_string(::getuid());
    struct stat info {};
    // lstat does not follow links, so the path itself must be a directory, and it must belong to
    // this user.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return std::nullopt;
    return folder;
}

// Starts the program in a new session with /dev/null for its standard descriptors and no
// other descriptor of ours. Returns its pid; throws on failure.
pid_t spawnDetached(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The child runs these actions in order, so descriptors 0 to 2 are replaced before those from
    // 3 up are closed.
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // A blocked or ignored signal stays so across exec. The empty mask and the default SIGPIPE
    // keep the new program from inheriting our settings.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    for (const auto& extra : extraEnvironment)
        environment.push_back(extra);
    // The pointers refer to the strings in environment, so they are taken only once that vector
    // has stopped growing.
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = argv;
    std::vector<char*> args;
    for (auto& argument : arguments)
        args.push_back(argument.data());
    args.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn returns the error number itself, which is why strerror gets result and not
    // errno. args[0] is used as a path without a search, so argv must not be empty.
    const int result = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0)
        throw KelvorPlatform::MessageError(std::string("can't start ") + argv[0] + ": " + std::strerror(result));
    return pid;
}

} // namespace

std::function<void()> makeLauncher(const fs::path& app)
{
    if (hasDisplay()) {
        // The path is captured by copy because the call comes after makeLauncher has returned.
        // Success means only that the process was started.
        return [app] {
            const pid_t pid = spawnDetached({app.string(), "--background"}, {});
            // The application lives on after us; reap it should it end first.
            std::thread([pid] {
                int status = 0;
                ::waitpid(pid, &status, 0);
            }).detach();
        };
    }
    const auto runtime = userRuntimeFolder();
    // An empty function tells the caller that there is no way to launch, so it must be tested
    // before being called.
    if (!runtime || ::access("/usr/bin/systemd-run", X_OK) != 0)
        return {};
    return [app, runtime = *runtime] {
        const pid_t pid = spawnDetached({"/usr/bin/systemd-run", "--user", "--collect", "--quiet", app.string(), "--background"},
                                        {"XDG_RUNTIME_DIR=" + runtime});
        int status = 0;
        // Here the wait blocks, since the exit status of systemd-run tells whether the start was
        // accepted. A signal may interrupt the wait, which is then repeated.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw KelvorPlatform::MessageError("systemd-run could not start KelvorTrevix");
    };
}

} // namespace MCPHelper
