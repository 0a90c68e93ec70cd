/*
 * Runs outside commands and the benchmarked program itself on the X display. The free helpers pass
 * through run(), which spawns a command, feeds and drains its pipes, then collects its exit
 * status, so each of them blocks until its command has ended. App instead spawns the program in a
 * process group of its own with its output in app.log. App::start() has to come first: it sets
 * m_pid and m_main, on which the signals, the /proc readings and the window calls depend.
 */
#include "Desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace KtBench {

namespace fs = std::filesystem;

namespace {

// The result points into the strings of `words`, so that vector must stay alive and unchanged
// while the array is in use. The null at the end is how argv and envp mark their length.
std::vector<char*> pointers(std::vector<std::string>& words)
{
    std::vector<char*> result;
    for (auto& word : words)
        result.push_back(word.data());
    result.push_back(nullptr);
    return result;
}

// Writes `input` and reads the output at once, so that neither side waits on a full pipe.
std::string exchange(int in, int out, const std::string* input)
{
    std::string result;
    std::size_t written = 0;
    // With nothing to send, the write end closes at once, so a command that reads its standard
    // input sees end-of-file instead of waiting.
    if (in >= 0 && (!input || input->empty())) {
        ::close(in);
        in = -1;
    }
    // A side that is finished becomes -1, and poll() skips negative descriptors and clears their
    // revents, so both slots can stay in the array until the two sides are done.
    while (out >= 0 || in >= 0) {
        pollfd ready[2] {{out, POLLIN, 0}, {in, POLLOUT, 0}};
        if (::poll(ready, 2, -1) < 0)
            break;
        // A hang-up may come without POLLIN, and it still has to lead to a read: the read that
        // returns 0 is what closes this side and lets the loop end.
        if (out >= 0 && (ready[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char chunk[65536];
            const ssize_t got = ::read(out, chunk, sizeof chunk);
            if (got <= 0) {
                ::close(out);
                out = -1;
            } else {
                result.append(chunk, static_cast<std::size_t>(got));
            }
        }
        if (in >= 0 && (ready[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t put = ::write(in, input->data() + written, std::min<std::size_t>(input->size() - written, 65536));
            // Closing right after the last byte gives the command its end-of-file; a failed write
            // also ends this side, while the output is still read.
            if (put <= 0 || (written += static_cast<std::size_t>(put)) == input->size()) {
                ::close(in);
                in = -1;
            }
        }
    }
    return result;
}

// A descriptor of -1 means /dev/null for the input, but the caller's own stream for output and
// errors. dup2 clears close-on-exec on the copy, so descriptors opened with O_CLOEXEC reach the
// child only as its streams 0, 1 and 2. Returns -1 when the spawn failed.
pid_t spawn(std::vector<std::string> command, std::vector<std::string> environment, int in, int out, int err, bool ownGroup)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    if (err >= 0)
        posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 means a new group whose number is the child's own pid. That is what lets App signal
    // the program together with its helpers through kill(-m_pid).
    if (ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    auto argv = pointers(command);
    auto envp = pointers(environment);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so success is 0 and every other value is a
    // failure.
    if (posix_spawnp(&pid, command.front().c_str(), &actions, &attributes, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

Ran run(const std::vector<std::string>& command, const std::vector<std::string>& extra, const std::string* input, bool quiet)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    environment.insert(environment.end(), extra.begin(), extra.end());
    int out[2], in[2];
    // Without close-on-exec the child would inherit the write end of its own input pipe and could
    // never see end-of-file there.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    if (::pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return {};
    }
    const int err = quiet ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    // Once the child has its copies, its ends of the pipes are closed here. If out[1] stayed open
    // in this process, exchange() would never reach the end of the output.
    const pid_t pid = spawn(command, environment, in[0], out[1], err, false);
    ::close(out[1]);
    ::close(in[0]);
    if (err >= 0)
        ::close(err);
    Ran result;
    // The output is drained before waitpid(): a command that fills the pipe cannot exit until
    // somebody reads. The read lasts until the last holder of the write end is gone, including a
    // background process that inherited it.
    result.out = exchange(in[1], out[0], input);
    int status = 0;
    // A command that was killed by a signal fails WIFEXITED and keeps the status -1, so ok() is
    // false for it as for one that never started.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

// The condition is tried before the clock is looked at, so it runs at least once even with a zero
// limit. A slow condition is not interrupted and can carry the wait past the limit.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool keys(const std::vector<std::string>& names)
{
    std::vector<std::string> command {"xdotool", "key", "--delay", "40"};
    command.insert(command.end(), names.begin(), names.end());
    return run(command, {}, nullptr, true).ok();
}

// The text goes to whichever window has the keyboard, so the target must be active beforehand.
bool typeText(const std::string& text)
{
    return run({"xdotool", "type", "--delay", "5", text}, {}, nullptr, true).ok();
}

bool click(std::uint32_t window, int x, int y, int button)
{
    // The move and the click are chained in one xdotool call, with the point counted from the
    // window's top left corner.
    const bool done = run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y), "click",
                           std::to_string(button)},
                          {}, nullptr, true)
                          .ok();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return done;
}

bool setClipboard(const std::string& bytes)
{
    // xclip stays behind to serve the selection: its output is not ours to wait on.
    const fs::path file = fs::temp_directory_path() / ("kt-bench-clip-" + std::to_string(::getpid()));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before xclip opens it. The path then travels as $0 rather than as part of the script
    // text, so the shell does not split or interpret it.
    std::ofstream(file, std::ios::binary) << bytes;
    const bool done = run({"sh", "-c", "xclip -selection clipboard -i \"$0\" >/dev/null 2>&1", file.string()}).ok();
    std::error_code ignored;
    fs::remove(file, ignored);
    return done;
}

// nullopt means that xclip failed, which is different from a clipboard that was read and held an
// empty string.
std::optional<std::string> clipboard()
{
    const Ran read = run({"xclip", "-selection", "clipboard", "-o"}, {}, nullptr, true);
    if (!read.ok())
        return std::nullopt;
    return read.out;
}

std::string windowName(std::uint32_t window)
{
    std::string name = run({"xdotool", "getwindowname", std::to_string(window)}, {}, nullptr, true).out;
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

bool windowShown(std::uint32_t window)
{
    // xwininfo reports IsViewable only if the window and all its ancestors are mapped. The other
    // states, IsUnMapped and IsUnviewable, do not contain this exact spelling.
    const Ran state = run({"xwininfo", "-id", std::to_string(window)}, {}, nullptr, true);
    return state.ok() && state.out.find("IsViewable") != std::string::npos;
}

std::vector<std::string> cleanEnvironment(const fs::path& home)
{
    // The list starts from nothing, so a variable of the calling shell gets through only if it is
    // named below and set. HOME moves the per-user settings and GIT_CONFIG_NOSYSTEM makes git skip
    // the system-wide ones, which keeps the machine's own configuration out of the measurements.
    std::vector<std::string> environment {"HOME=" + home.string(), "LANG=C.UTF-8", "XDG_RUNTIME_DIR=" + (home / "run").string(),
                                          "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "run/no-bus").string(),
                                          "GIT_CONFIG_NOSYSTEM=1"};
    for (const char* name : {"PATH", "DISPLAY", "XAUTHORITY"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    return environment;
}

App::App(std::string program, fs::path home, std::vector<std::string> extra)
    : m_program(std::move(program)), m_home(std::move(home)), m_extra(std::move(extra))
{
}

void App::kill9()
{
    if (m_pid <= 0)
        return;
    // The group is the program's while it has not been waited for (see ~App).
    ::kill(-m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    // Clearing the pid makes a second kill9() and the destructor do nothing, and leaves the object
    // ready for another start().
    m_pid = -1;
    m_main = 0;
}

App::~App()
{
    if (m_pid <= 0)
        return;
    // The program and what it started are in a group of their own, which nothing else joins
    // while the program has not been waited for.
    ::kill(-m_pid, SIGTERM);
    // 250 tries of 20 ms give the program about 5 s to end after SIGTERM. When it does end, the
    // SIGKILL to the group takes the helpers that outlived it.
    for (int tries = 0; tries < 250; ++tries) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            ::kill(-m_pid, SIGKILL);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
}

std::string App::log() const
{
    std::ifstream in(m_home / "app.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool App::alive() const
{
    // waitpid() gives 0 only for a child that is still running.
    return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0;
}

std::vector<std::uint32_t> App::dialogs() const
{
    std::vector<std::uint32_t> found;
    std::istringstream ids(run({"xdotool", "search", "--onlyvisible", "--class", "kelvortrevix"}, {}, nullptr, true).out);
    // Ids come one per line. A window that closes between the search and its xprop call yields no
    // type and is simply left out.
    for (std::string id; ids >> id;) {
        if (run({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"}, {}, nullptr, true).out.find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos)
            found.push_back(static_cast<std::uint32_t>(std::stoul(id)));
    }
    return found;
}

bool App::activate() const
{
    return waitFor([this] { return run({"xdotool", "windowactivate", "--sync", std::to_string(m_main)}, {}, nullptr, true).ok(); },
                   std::chrono::seconds(5));
}

std::string App::start()
{
    fs::create_directories(m_home / "run");
    // The XDG rules require the runtime folder to be accessible to its owner alone (0700).
    fs::permissions(m_home / "run", fs::perms::owner_all, fs::perm_options::replace);
    auto environment = cleanEnvironment(m_home);
    environment.insert(environment.end(), m_extra.begin(), m_extra.end());
    const int logFile = ::open((m_home / "app.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Both streams share one open file and therefore one write position, so output and errors land
    // in app.log in the order they were written.
    m_pid = spawn({m_program}, environment, -1, logFile, logFile, true);
    ::close(logFile);
    if (m_pid <= 0)
        return "the program did not start";
    const bool shown = waitFor(
        [this] {
            if (!alive())
                return false;
            std::istringstream ids(run({"xdotool", "search", "--onlyvisible", "--class", "kelvortrevix"}, {}, nullptr, true).out);
            // Each try measures afresh. With windows 300 and 1200 wide, m_main ends as the second
            // and the try succeeds; a lone 300 wide window is noted but fails the 400 test, so the
            // search goes on.
            int widest = 0;
            for (std::string id; ids >> id;) {
                const std::string geometry = run({"xdotool", "getwindowgeometry", id}, {}, nullptr, true).out;
                const auto at = geometry.find("Geometry: ");
                // 10 is the length of "Geometry: ", and atoi stops at the x: "Geometry: 1200x800"
                // gives 1200.
                const int width = at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + 10);
                if (width > widest) {
                    widest = width;
                    m_main = static_cast<std::uint32_t>(std::stoul(id));
                }
            }
            return widest > 400;
        },
        std::chrono::seconds(120));
    if (!shown)
        return alive() ? "no main window showed in 2 min" : "the program ended: " + log();
    // The space is read before the window shows: an alert about it follows the window at once.
    std::vector<std::uint32_t> alerts;
    // A start without alerts spends the whole 4 s here; otherwise the wait ends with the first
    // look that finds one.
    waitFor([&] { return !(alerts = dialogs()).empty(); }, std::chrono::seconds(4));
    m_alertsAtStart = static_cast<int>(alerts.size());
    for (int tries = 0; tries < 10 && !alerts.empty(); ++tries) {
        run({"xdotool", "windowactivate", "--sync", std::to_string(alerts.front())}, {}, nullptr, true);
        keys({"Return"});
        // This wait also refreshes `alerts`, so the next round addresses a dialog that was there
        // at the last look.
        waitFor([&] { return (alerts = dialogs()).empty(); }, std::chrono::seconds(2));
    }
    if (!alerts.empty())
        return "an alert stayed over the window at start";
    // Answering alerts moved the keyboard to them, so the main window is activated last.
    return activate() ? std::string() : "the main window never became active";
}

double App::cpuMs() const
{
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's name, which is in parentheses and may hold spaces.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Skipping the parenthesis and the space lands on field 3, the state, hence the index below
    // starts at 3. Fields 14 and 15 are user and system time in ticks: at 100 ticks per second,
    // 120 and 30 make 1500 ms.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            user = std::stoull(field);
        if (index == 15) {
            system = std::stoull(field);
            break;
        }
    }
    return double(user + system) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

bool App::settle(std::chrono::seconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Every busy sample moves this start forward, so the 1.5 s must be quiet without a break. A
    // program idle from the outset still takes about six samples to pass.
    auto quietSince = std::chrono::steady_clock::now();
    double before = cpuMs();
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const double now = cpuMs();
        if (now - before > 25)   // more than 10% of a core over the last 250 ms
            quietSince = std::chrono::steady_clock::now();
        else if (std::chrono::steady_clock::now() - quietSince >= std::chrono::milliseconds(1500))
            return true;
        before = now;
    }
    return false;
}

} // namespace KtBench
