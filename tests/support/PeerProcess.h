#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace KtTest {

// A free TCP port on 127.0.0.1 (bound and released, so a peer may take it right after). No other
// test process gets the same port while this one runs.
unsigned short freeLoopbackPort();

// Whether a program can be found on PATH.
bool programExists(const std::string& name);

// Whether the tests run under CI (CI=true), where a missing peer is a failure, never a skip.
bool underCI();

// A peer program started by a test in a process group of its own, and stopped with everything it
// started (SIGTERM, then SIGKILL) when the object goes: a shell's or a launcher's children end
// with it rather than outliving the test. Output goes to /dev/null.
class PeerProcess {
public:
    // Starts `arguments[0]` found on PATH. Throws std::runtime_error when it cannot start.
    explicit PeerProcess(std::vector<std::string> arguments);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Waits until this process (or one it started) accepts TCP connections on 127.0.0.1:port;
    // false when the process ended or the time ran out.
    bool waitForPort(unsigned short port, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Ends the process, its group and every process below it, and returns once none is left.
    void stop();
    int pid() const { return m_pid; }
    // The group the peer and its children run in (the peer's pid; it stays after the peer ended).
    int processGroup() const { return m_group; }

private:
    int m_pid = -1;
    int m_group = -1;
};

} // namespace KtTest
