#pragma once
// A loopback HTTP server for git that accepts every connection and never writes, or (asking)
// answers a request without credentials with 401 and a Basic challenge and stays silent once it
// has them. Serves on a thread of its own until destroyed.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace KtTest {

class SilentGitServer {
public:
    explicit SilentGitServer(bool asking = false);
    ~SilentGitServer();
    SilentGitServer(const SilentGitServer&) = delete;
    SilentGitServer& operator=(const SilentGitServer&) = delete;

    // A repository address on this server.
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/team.git"; }
    int accepted() const { return m_accepted; }
    // Connections the client has not closed yet (git's process group holds them).
    int open() const { return m_open; }
    // Requests that came with credentials.
    int authorized() const { return m_authorized; }

private:
    struct Client {
        int fd;
        std::string received;
        bool answered = false;
    };
    void serve();

    bool m_asking;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    int m_port = 0;
    std::vector<Client> m_clients;
    std::atomic<int> m_accepted {0};
    std::atomic<int> m_open {0};
    std::atomic<int> m_authorized {0};
    std::thread m_thread;
};

} // namespace KtTest
