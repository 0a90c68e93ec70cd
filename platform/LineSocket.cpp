/*
 * Carries single text lines over Unix-domain sockets. The reading side collects chunks through
 * gatherLine until a line feed turns up; the writing side sends text and feed from one buffer,
 * resuming after partial sends. listenPrivately prepares the server end as an Asio acceptor, which
 * owns the descriptor once it is assigned.
 */
#include <platform/LineSocket.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KelvorPlatform {

std::optional<sockaddr_un> unixAddress(const std::string& path, std::size_t maxBytes)
{
    sockaddr_un address {};
    // The strict comparison with sun_path leaves room for a closing zero byte, which the zeroed
    // address already supplies.
    if (path.size() > maxBytes || path.size() >= sizeof(address.sun_path))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

bool gatherLine(std::string& line, std::string_view chunk)
{
    const auto feed = chunk.find('\n');
    // With no feed found, substr takes npos as its count and so appends the whole chunk.
    line.append(chunk.substr(0, feed));
    return feed != std::string_view::npos;
}

std::optional<std::string> readLine(int fd, std::size_t chunkSize, std::size_t limit, bool keepUnterminated)
{
    std::string line;
    std::string chunk(chunkSize, '\0');
    // The limit is tested before each read, not within one: with limit 10 and chunks of 8, a
    // second read may still complete a line of 15 bytes.
    while (line.size() < limit) {
        const ssize_t count = ::read(fd, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return keepUnterminated && !line.empty() ? std::optional<std::string>(std::move(line)) : std::nullopt;
        if (gatherLine(line, std::string_view(chunk.data(), static_cast<std::size_t>(count))))
            return line;
    }
    return std::nullopt;
}

int writeLine(int fd, std::string_view text)
{
    std::string line(text);
    line += '\n';
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t count = ::send(fd, line.data() + written, line.size() - written, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 1)
            return count < 0 ? errno : EPIPE;
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

boost::system::error_code listenPrivately(boost::asio::local::stream_protocol::acceptor& acceptor, const std::string& path)
{
    using stream = boost::asio::local::stream_protocol;
    boost::system::error_code error;
    // Close-on-exec from the start: programs the application runs (git, the askpass helper's
    // callers) must not inherit the listener.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {errno, boost::system::system_category()};
    acceptor.assign(stream(), fd, error);
    // After a failed assign the descriptor is still ours to close; after a successful one,
    // acceptor.close does it.
    if (error) {
        ::close(fd);
        return error;
    }
    acceptor.bind(stream::endpoint(path), error);
    // If bind failed, a file at path was made by someone else, perhaps another listener, and must
    // not be unlinked below.
    const bool bound = !error;
    if (!error && ::chmod(path.c_str(), 0600) != 0)
        error.assign(errno, boost::system::system_category());
    if (!error)
        acceptor.listen(16, error);
    if (error) {
        boost::system::error_code ignored;
        acceptor.close(ignored);
        if (bound)
            ::unlink(path.c_str());
    }
    return error;
}

} // namespace KelvorPlatform
