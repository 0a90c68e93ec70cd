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

// A peer program started by a test and stopped (SIGTERM, then SIGKILL) by its pid when the
// object goes. Output goes to /dev/null.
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
    int pid() const { return m_pid; }

private:
    int m_pid = -1;
};

} // namespace KtTest
