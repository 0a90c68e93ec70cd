#pragma once
// The socket pieces both ends of the askpass link share, with the link's own limits.
#include <askpass/AskPass.h>
#include <platform/LineSocket.h>

#include <optional>
#include <string>
#include <string_view>
#include <sys/un.h>

namespace AskPass {

// The address of a socket path; none when its UTF-8 bytes exceed maxSocketPathBytes.
inline std::optional<sockaddr_un> unixAddress(const std::string& path)
{
    return KelvorPlatform::unixAddress(path, maxSocketPathBytes);
}

// One line from a blocking socket: the bytes before the first line feed (what follows it in
// the same read is dropped), or what came before the stream ended; none when nothing came,
// on an error, or once `limit` bytes held no line feed.
inline std::optional<std::string> readLine(int fd, std::size_t limit)
{
    return KelvorPlatform::readLine(fd, readChunk, limit, true);
}

// The text and one line feed; throws HelperError::badAnswer when a write fails.
inline void writeLine(int fd, std::string_view text)
{
    if (KelvorPlatform::writeLine(fd, text) != 0)
        throw HelperError::badAnswer();
}

using KelvorPlatform::gatherLine;

} // namespace AskPass
