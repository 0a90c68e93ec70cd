#pragma once
// The programs the window benchmark starts and the keys it presses: commands run to their end
// with their output kept, the real kelvortrevix started in a HOME, runtime folder and session
// bus of its own on the benchmark's display, xdotool and xclip, and the wait for the program
// to have finished what an action started.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace KtBench {

struct Ran {
    int status = -1;   // the exit status; -1 when the command did not run or was signalled
    std::string out;   // what it wrote to its standard output
    bool ok() const { return status == 0; }
};

// Runs a command (looked up on PATH) to its end in this process's environment plus `extra`
// (NAME=value words); `input` goes to its standard input; its errors are shown on ours unless
// `quiet`.
Ran run(const std::vector<std::string>& command, const std::vector<std::string>& extra = {}, const std::string* input = nullptr,
        bool quiet = false);

// Retries `condition` every 100 ms until it holds or `limit` passes.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// Presses keys, types and clicks with xdotool; false when xdotool failed.
bool keys(const std::vector<std::string>& names);
bool typeText(const std::string& text);
// Clicks at a point of `window` (its client area).
bool click(std::uint32_t window, int x, int y, int button = 1);
// Puts bytes on the clipboard (xclip keeps serving them until another owner takes it).
bool setClipboard(const std::string& bytes);
std::optional<std::string> clipboard();

// The name shown in a window's title bar.
std::string windowName(std::uint32_t window);
// Whether the window is still mapped on the display (false once it is hidden or gone).
bool windowShown(std::uint32_t window);

// The real program, started on the display of $DISPLAY in `home` with its own runtime folder
// and no session bus; ended (with all it started) when destroyed.
class App {
public:
    App(std::string program, std::filesystem::path home, std::vector<std::string> extra = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Starts it, waits for its main window (the widest visible window of the program) and
    // answers the alert of problems met while the space opened, if one shows. Empty on
    // success, else what went wrong.
    std::string start();
    // How many alerts the last start() answered (a space that opened cleanly shows none).
    int alertsAtStart() const { return m_alertsAtStart; }
    // Ends the program and all it started at once, with SIGKILL, as a crash or a power cut
    // would; start() then starts it again in the same HOME.
    void kill9();
    pid_t pid() const { return m_pid; }
    std::uint32_t mainWindow() const { return m_main; }
    bool alive() const;
    // Gives the main window the keyboard.
    bool activate() const;
    // The program's visible dialog windows (alerts and sheets).
    std::vector<std::uint32_t> dialogs() const;
    // The CPU time the program has used so far (all its threads), in milliseconds.
    double cpuMs() const;
    // Waits until the program has used less than 10% of one core for 1.5 s in a row (the work
    // an action started has ended), up to `limit`; false when it never did.
    bool settle(std::chrono::seconds limit) const;
    const std::filesystem::path& home() const { return m_home; }
    std::string log() const;

private:
    std::string m_program;
    std::filesystem::path m_home;
    std::vector<std::string> m_extra;
    pid_t m_pid = -1;
    std::uint32_t m_main = 0;
    int m_alertsAtStart = 0;
};

// The environment a started program gets: a clean one with PATH, the display and `home`.
std::vector<std::string> cleanEnvironment(const std::filesystem::path& home);

} // namespace KtBench
