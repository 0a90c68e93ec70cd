/*
 * Tests loopback ports by trying to connect to them, IPv4 first and then IPv6. inUse() and
 * firstFree() both rest on probe(), which closes its socket before it returns. A result holds only
 * for the moment of the probe: another program can take the port before the caller binds it.
 */
#include <mock/MockPort.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace TrevixMock::MockPort {

bool probe(bool ipv6, int port, std::chrono::milliseconds timeout)
{
    // Close-on-exec: a probe racing a program start must not leak the socket into it.
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int result = -1;
    if (ipv6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(static_cast<std::uint16_t>(port));
        address.sin6_addr = in6addr_loopback;
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    bool used = false;
    if (result == 0) {
        used = true;
    } else if (errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        // poll() waits without end on a negative timeout, so that is raised to 0; the upper bound
        // keeps the cast to int in range.
        const auto milliseconds = std::clamp<std::int64_t>(timeout.count(), 0, INT_MAX);
        const int ready = ::poll(&waiting, 1, static_cast<int>(milliseconds));
        if (ready == 0) {
            used = true;   // nothing answered in time: counted as in use
        } else if (ready > 0) {
            // Ready means the attempt has ended, not that it succeeded: a refused connection wakes
            // poll() too, and SO_ERROR tells the two apart.
            int error = 0;
            socklen_t length = sizeof error;
            used = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    ::close(fd);
    return used;
}

bool inUse(std::int64_t port, std::chrono::milliseconds timeout)
{
    // Checked before the port is narrowed to 16 bits in probe(), where 65537 would wrap to 1.
    if (port < 1 || port > 65535)
        return false;
    return probe(false, static_cast<int>(port), timeout) || probe(true, static_cast<int>(port), timeout);
}

std::optional<int> firstFree(std::int64_t from, const std::set<int>& excluding, std::int64_t count)
{
    std::int64_t candidate = std::max<std::int64_t>(from, 1);
    // From 4010 with a count of 3 and 4010 excluded, only 4011 and 4012 can be probed.
    for (std::int64_t turn = 0; turn < count; ++turn, ++candidate) {
        if (candidate >= 65536)
            return std::nullopt;
        if (excluding.contains(static_cast<int>(candidate)))
            continue;
        if (!probe(false, static_cast<int>(candidate), probeTimeout) && !probe(true, static_cast<int>(candidate), probeTimeout))
            return static_cast<int>(candidate);
    }
    return std::nullopt;
}

} // namespace TrevixMock::MockPort
