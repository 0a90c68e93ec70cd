/*
 * One thread polls a stop pipe, the listener and the client sockets together. The constructor sets
 * up the descriptors before it starts that thread; the destructor writes to the pipe and joins.
 * The client list belongs to the thread until the join, while other threads see only the atomic
 * counters.
 */
#include <tests/support/SilentGitServer.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace KtTest {

SilentGitServer::SilentGitServer(bool asking) : m_asking(asking)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0)
        throw std::runtime_error("silent server: no listener");
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    if (::pipe2(m_stop, O_CLOEXEC) != 0)
        throw std::runtime_error("silent server: no pipe");
    m_thread = std::thread([this] { serve(); });
}

SilentGitServer::~SilentGitServer()
{
    // The poll has no timeout, so this byte is what wakes it; the descriptors may be closed only
    // after the join.
    const char byte = 0;
    (void)!::write(m_stop[1], &byte, 1);
    m_thread.join();
    for (const auto& client : m_clients)
        ::close(client.fd);
    ::close(m_listener);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
}

void SilentGitServer::serve()
{
    while (true) {
        std::vector<pollfd> fds {{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const auto& client : m_clients)
            fds.push_back({client.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents)
            return;
        if (fds[1].revents) {
            // A new client goes to the end of the list and has no entry in fds until the next
            // round, so index - 2 still matches below.
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                m_clients.push_back({fd, {}});
                ++m_accepted;
            }
        }
        for (std::size_t index = 2; index < fds.size(); ++index) {
            if (!fds[index].revents)
                continue;
            auto& client = m_clients[index - 2];
            char buffer[4096];
            const ssize_t count = ::read(client.fd, buffer, sizeof buffer);
            if (count <= 0) {
                ::close(client.fd);
                // Only marked here: erasing inside the loop would shift the later clients against
                // their fds entries.
                client.fd = -1;
                continue;
            }
            client.received.append(buffer, static_cast<std::size_t>(count));
            // A request can arrive in pieces, so the blank line that ends its headers is sought in
            // everything received so far.
            if (!m_asking || client.answered || client.received.find("\r\n\r\n") == std::string::npos)
                continue;
            client.answered = true;
            if (client.received.find("\nAuthorization: Basic ") != std::string::npos) {
                ++m_authorized;   // and nothing ever comes back
                continue;
            }
            const std::string challenge = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"team\"\r\n"
                                          "Content-Length: 0\r\nConnection: close\r\n\r\n";
            (void)!::write(client.fd, challenge.data(), challenge.size());
            ::close(client.fd);
            client.fd = -1;
        }
        std::erase_if(m_clients, [](const Client& client) { return client.fd < 0; });
        // With asking on, a client that is refused, then reconnects with credentials and waits,
        // leaves accepted 2, open 1 and authorized 1.
        m_open = static_cast<int>(m_clients.size());
    }
}

} // namespace KtTest
