#pragma once
// A keyring of a test's own, for tests that need it locked or its unlock prompt shown.
#include <tests/support/PeerProcess.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace KtTest {

// A D-Bus session with an unlocked gnome-keyring of its own, made this process's session bus;
// with a display, an X server of its own on which the keyring's unlock prompt shows and waits.
class KeyringSession {
public:
    KeyringSession(const std::filesystem::path& folder, bool display)
        : m_folder(folder)
        , m_session({"bash", "-c", script, "kt-keyring", folder.string(), display ? "1" : "0"})
    {
        const std::string address = waitForLine(folder / "address");
        if (!address.empty()) {
            m_address = address;
            ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
        }
    }
    bool started() const { return !m_address.empty(); }

    // Locks the default collection over D-Bus; its items stay listed, locked.
    bool lockDefaultCollection() const
    {
        return ask("--object-path /org/freedesktop/secrets --method org.freedesktop.Secret.Service.Lock "
                   "\"['/org/freedesktop/secrets/aliases/default']\"")
            .has_value();
    }
    // Replaces the keyring by one that reads the login collection from disk and is told no
    // password, over D-Bus; true once its collection answers locked.
    bool restartLocked() const
    {
        std::ofstream(m_folder / "restart").put('\n');
        if (waitForLine(m_folder / "restarted").empty())
            return false;
        const auto locked = ask("--object-path /org/freedesktop/secrets/collection/login --method org.freedesktop.DBus.Properties.Get "
                                "org.freedesktop.Secret.Collection Locked");
        return locked && locked->find("true") != std::string::npos;
    }
    // The keyring's unlock prompt, when it shows on the session's display: its window.
    std::string promptWindow() const
    {
        const auto found = onDisplay("xdotool search --onlyvisible --class gcr-prompter");
        return found ? found->substr(0, found->find('\n')) : std::string();
    }
    bool promptShowing() const { return !promptWindow().empty(); }
    // Escape in the prompt, as a user who dismisses it.
    void dismissPrompt() const
    {
        if (const std::string window = promptWindow(); !window.empty())
            onDisplay("xdotool windowfocus --sync " + window + " key Escape");
    }

private:
    static std::string waitForLine(const std::filesystem::path& file)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));   // the script renames each file in place once it is whole
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    }
    std::optional<std::string> onDisplay(const std::string& command) const
    {
        const std::filesystem::path out = m_folder / ("x-" + std::to_string(m_asks++));
        const std::string line = "DISPLAY=:" + waitForLine(m_folder / "display") + " " + command + " >" + out.string() + " 2>/dev/null";
        if (std::system(line.c_str()) != 0)
            return std::nullopt;
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::optional<std::string> ask(const std::string& call, bool secrets = true) const
    {
        const std::filesystem::path out = m_folder / ("gdbus-" + std::to_string(m_asks++));
        const std::string command = "gdbus call --session " + std::string(secrets ? "--dest org.freedesktop.secrets " : "") + call
            + " >" + out.string() + " 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            return std::nullopt;
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The prompter is started by the bus, with the bus's environment: the display is set
    // before the bus starts. An accessibility bus would only slow the prompt down.
    static constexpr const char* script = R"script(
        dir="$1"
        export HOME="$dir" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/run"
        export NO_AT_BRIDGE=1
        unset DISPLAY WAYLAND_DISPLAY
        mkdir -p "$dir/run" && chmod 700 "$dir/run"
        if [ "$2" = 1 ]; then
            Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 3>"$dir/display" >/dev/null 2>&1 &
            for _ in $(seq 600); do [ -s "$dir/display" ] && break; sleep 0.05; done
            export DISPLAY=":$(head -n1 "$dir/display")"
        fi
        exec dbus-run-session -- bash -c '
            printf "kt-test\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || exit 1
            printf "%s\n" "$DBUS_SESSION_BUS_ADDRESS" > "$0/address.new" && mv "$0/address.new" "$0/address"
            while [ ! -e "$0/restart" ]; do sleep 0.05; done
            gnome-keyring-daemon --replace --components=secrets >/dev/null 2>&1
            printf "done\n" > "$0/restarted.new" && mv "$0/restarted.new" "$0/restarted"
            exec sleep infinity' "$dir"
    )script";
    std::filesystem::path m_folder;
    PeerProcess m_session;
    std::string m_address;
    mutable std::atomic<int> m_asks = 0;
};

} // namespace KtTest
