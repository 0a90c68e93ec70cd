#include <askpass/AskPassSocket.h>

#include <askpass/AskPass.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace AskPass {

std::optional<sockaddr_un> unixAddress(const std::string& path)
{
    sockaddr_un address {};
    static_assert(sizeof(address.sun_path) > maxSocketPathBytes);
    if (path.size() > maxSocketPathBytes)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

bool gatherLine(std::string& line, std::string_view chunk)
{
    const auto feed = chunk.find('\n');
    line.append(chunk.substr(0, feed));
    return feed != std::string_view::npos;
}

std::optional<std::string> readLine(int fd, std::size_t limit)
{
    std::string line;
    char buffer[readChunk];
    while (line.size() < limit) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return line.empty() ? std::nullopt : std::optional<std::string>(std::move(line));
        if (gatherLine(line, std::string_view(buffer, static_cast<std::size_t>(count))))
            return line;
    }
    return std::nullopt;
}

void writeLine(int fd, std::string_view text)
{
    std::string line(text);
    line += '\n';
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t count = ::send(fd, line.data() + written, line.size() - written, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            throw HelperError::badAnswer();
        written += static_cast<std::size_t>(count);
    }
}

} // namespace AskPass
